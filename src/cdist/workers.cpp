// Worker counts, the error slot and the progress channel.
#include "cdist/workers.h"

#include <algorithm>

namespace quendril::cdist {

// The ceiling is at least 256 and rises with the hardware thread count. For example, 4 CPUs and 0
// queries give min(4, 0, ceiling) = 0, which the outer max lifts to 1.
std::uint64_t worker_count(std::uint64_t cpu_count, std::uint64_t n_queries) noexcept {
    const std::uint64_t ceiling = std::max<std::uint64_t>(256, std::thread::hardware_concurrency());
    return std::max<std::uint64_t>(1, std::min({cpu_count, n_queries, ceiling}));
}

// Only the first exception is kept and later ones are dropped. The flag is set even when the slot
// was already filled.
void ErrorSlot::record(std::exception_ptr error) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!first_) first_ = std::move(error);
    failed_.store(true, std::memory_order_release);
}

// The lock pairs with record, so reading first_ cannot race a worker that is still storing it.
void ErrorSlot::rethrow_if_failed() {
    if (!failed()) return;
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        error = first_;
    }
    std::rethrow_exception(error);
}

void ProgressChannel::push(std::uint64_t cells) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        counts_.push_back(cells);
    }
    // One waiter is enough for a single new count.
    ready_.notify_one();
}

// Every waiter is woken, because pop must recheck whether live_ has reached zero.
void ProgressChannel::worker_left() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --live_;
    }
    ready_.notify_all();
}

// Queued counts are drained before false is returned, so counts pushed before a worker left are
// never lost.
bool ProgressChannel::pop(std::uint64_t& cells) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return !counts_.empty() || live_ == 0; });
    if (counts_.empty()) return false;
    cells = counts_.front();
    counts_.pop_front();
    return true;
}

void join_all(std::vector<std::thread>& threads) noexcept {
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
}

}  // namespace quendril::cdist
