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

// Last query row (1-based) holding a symbol; 0 when the symbol has not occurred.
template <class T>
class LastRow {
public:
    std::size_t get(T symbol) const {
        auto it = rows_.find(symbol);
        return it == rows_.end() ? 0 : it->second;
    }
    void set(T symbol, std::size_t row) { rows_[symbol] = row; }

private:
    std::unordered_map<T, std::size_t> rows_;
};

template <>
class LastRow<std::uint8_t> {
public:
    std::size_t get(std::uint8_t symbol) const { return rows_[symbol]; }
    void set(std::uint8_t symbol, std::size_t row) { rows_[symbol] = row; }

private:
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
    if (rows < query_length || cols < target_length || __builtin_mul_overflow(rows, cols, &cells)) {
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
    LastRow<T> last_row;
    for (std::size_t i = 1; i <= query_length; ++i) {
        const T a = query[i - 1];
        std::size_t db = 0;
        for (std::size_t j = 1; j <= target_length; ++j) {
            const T b = target[j - 1];
            const std::size_t k = last_row.get(b);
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
        last_row.set(a, i);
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
