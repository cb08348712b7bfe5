// True Damerau-Levenshtein: full matrix with a sentinel border and the map of
// the last query row holding each symbol.
#include "metrics/true_damerau.h"

#include <algorithm>
#include <array>
#include <new>
#include <unordered_map>
#include <vector>

namespace quendril::metrics {

namespace {

// Last query row (1-based) holding each target symbol; 0 while the symbol
// has not occurred. Only target symbols are ever looked up, so wide tokens
// are numbered densely over the target once and the inner loop indexes a
// vector instead of hashing.
template <class T>
class LastRow {
public:
    LastRow(const T* query, std::size_t query_length, const T* target, std::size_t target_length)
        : target_ids_(target_length), query_ids_(query_length) {
        std::unordered_map<T, std::size_t> ids;
        for (std::size_t j = 0; j < target_length; ++j) {
            target_ids_[j] = ids.try_emplace(target[j], ids.size()).first->second;
        }
        for (std::size_t i = 0; i < query_length; ++i) {
            auto it = ids.find(query[i]);
            query_ids_[i] = it == ids.end() ? kAbsent : it->second;
        }
        rows_.assign(ids.size(), 0);
    }
    // Row of target symbol j (0-based).
    std::size_t of_target(std::size_t j) const { return rows_[target_ids_[j]]; }
    // Query row i (1-based) holds its symbol.
    void set_query_row(std::size_t i) {
        const std::size_t id = query_ids_[i - 1];
        if (id != kAbsent) rows_[id] = i;
    }

private:
    static constexpr std::size_t kAbsent = ~std::size_t{0};
    std::vector<std::size_t> target_ids_;
    std::vector<std::size_t> query_ids_;
    std::vector<std::size_t> rows_;
};

template <>
class LastRow<std::uint8_t> {
public:
    LastRow(const std::uint8_t* query, std::size_t, const std::uint8_t* target, std::size_t)
        : query_(query), target_(target) {}
    std::size_t of_target(std::size_t j) const { return rows_[target_[j]]; }
    void set_query_row(std::size_t i) { rows_[query_[i - 1]] = i; }

private:
    const std::uint8_t* query_;
    const std::uint8_t* target_;
    std::array<std::size_t, 256> rows_{};
};

template <class T>
std::uint64_t true_damerau_levenshtein(const T* query, std::size_t query_length, const T* target,
                                       std::size_t target_length) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    const std::size_t rows = query_length + 2;
    const std::size_t cols = target_length + 2;
    std::size_t cells = 0;
    // A matrix that cannot be sized is reported as exhausted memory.
    if (rows < query_length || cols < target_length || __builtin_mul_overflow(rows, cols, &cells) ||
        cells > std::vector<std::uint64_t>().max_size()) {
        throw std::bad_alloc();
    }
    // D[r][c] at r * cols + c; row i + 1 / column j + 1 stand for prefixes of
    // length i / j, row 0 and column 0 hold the sentinel that never wins.
    std::vector<std::uint64_t> d(cells);
    const std::uint64_t maxdist = query_length + target_length;
    auto at = [&](std::size_t r, std::size_t c) -> std::uint64_t& { return d[r * cols + c]; };
    at(0, 0) = maxdist;
    for (std::size_t i = 0; i <= query_length; ++i) {
        at(i + 1, 0) = maxdist;
        at(i + 1, 1) = i;
    }
    for (std::size_t j = 0; j <= target_length; ++j) {
        at(0, j + 1) = maxdist;
        at(1, j + 1) = j;
    }
    LastRow<T> last_row(query, query_length, target, target_length);
    for (std::size_t i = 1; i <= query_length; ++i) {
        const T a = query[i - 1];
        std::size_t db = 0;
        for (std::size_t j = 1; j <= target_length; ++j) {
            const T b = target[j - 1];
            const std::size_t k = last_row.of_target(j - 1);
            const std::size_t l = db;
            std::uint64_t cost = 1;
            if (a == b) {
                cost = 0;
                db = j;
            }
            // Transposition: the last earlier row holding b and the last
            // earlier column of this row holding a, with the gap between
            // them inserted or deleted.
            const std::uint64_t transpose = at(k, l) + (i - k - 1) + 1 + (j - l - 1);
            at(i + 1, j + 1) =
                std::min({at(i, j) + cost, at(i + 1, j) + 1, at(i, j + 1) + 1, transpose});
        }
        last_row.set_query_row(i);
    }
    return at(query_length + 1, target_length + 1);
}

}  // namespace

std::uint64_t true_damerau_levenshtein_u8(const std::uint8_t* query, std::size_t query_length,
                                          const std::uint8_t* target, std::size_t target_length) {
    return true_damerau_levenshtein(query, query_length, target, target_length);
}
std::uint64_t true_damerau_levenshtein_u16(const std::uint16_t* query, std::size_t query_length,
                                           const std::uint16_t* target, std::size_t target_length) {
    return true_damerau_levenshtein(query, query_length, target, target_length);
}
std::uint64_t true_damerau_levenshtein_u32(const std::uint32_t* query, std::size_t query_length,
                                           const std::uint32_t* target, std::size_t target_length) {
    return true_damerau_levenshtein(query, query_length, target, target_length);
}
std::uint64_t true_damerau_levenshtein_u64(const std::uint64_t* query, std::size_t query_length,
                                           const std::uint64_t* target, std::size_t target_length) {
    return true_damerau_levenshtein(query, query_length, target, target_length);
}

}  // namespace quendril::metrics
