// What the all-pairs calls share about their worker threads: how many to
// start, the first error any of them met, and the channel that carries row
// progress counts to the calling thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quendril::cdist {

// max(1, min(cpu_count, n_queries)), and never more than a sane ceiling: a
// huge cpu_count must not start thousands of threads.
std::uint64_t worker_count(std::uint64_t cpu_count, std::uint64_t n_queries) noexcept;

// The first exception of any worker. Workers record and stop; the calling
// thread rethrows it after the join, with the GIL held.
class ErrorSlot {
public:
    void record(std::exception_ptr error) noexcept;
    bool failed() const noexcept { return failed_.load(std::memory_order_acquire); }
    void rethrow_if_failed();

private:
    std::mutex mutex_;
    std::exception_ptr first_;
    std::atomic<bool> failed_{false};
};

// Row cell counts from the workers to the calling thread. The caller pops
// until every worker has left and the channel is empty, so a worker that
// stops early (an error, a thread that never started) cannot leave it
// waiting.
class ProgressChannel {
public:
    explicit ProgressChannel(std::uint64_t workers) : live_(workers) {}
    void push(std::uint64_t cells);
    void worker_left();
    // The next count; false once no worker is left and nothing is queued.
    bool pop(std::uint64_t& cells);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::uint64_t> counts_;
    std::uint64_t live_;
};

// Starts `n` threads running body(); a thread that cannot be started is
// recorded in `errors` and `on_not_started` is called once per thread that
// never ran, so the counts of live workers stay true.
template <class Body, class NotStarted>
void start_workers(std::uint64_t n, std::vector<std::thread>& threads, ErrorSlot& errors, Body& body,
                   NotStarted&& on_not_started) {
    threads.reserve(static_cast<std::size_t>(n));
    for (std::uint64_t i = 0; i < n; ++i) {
        try {
            threads.emplace_back([&body] { body(); });
        } catch (...) {
            errors.record(std::current_exception());
            for (std::uint64_t j = i; j < n; ++j) on_not_started();
            return;
        }
    }
}

// Joins every joinable thread in start order.
void join_all(std::vector<std::thread>& threads) noexcept;

}  // namespace quendril::cdist
