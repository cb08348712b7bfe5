// True Damerau-Levenshtein: full matrix with a sentinel border and the map of
// the last query row holding each symbol.
#include "metrics/true_damerau.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "metrics/edit_band.h"

namespace quendril::metrics {

namespace {

// Last query row (1-based) holding each target symbol; 0 while the symbol
// has not occurred. Only target symbols are ever looked up, so wide tokens
// are numbered densely over the target once and the inner loop indexes a
// vector instead of hashing.
template <class T, class Row>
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
    Row of_target(std::size_t j) const { return rows_[target_ids_[j]]; }
    // Query row i (1-based) holds its symbol.
    void set_query_row(std::size_t i) {
        const std::size_t id = query_ids_[i - 1];
        if (id != kAbsent) rows_[id] = static_cast<Row>(i);
    }

private:
    static constexpr std::size_t kAbsent = ~std::size_t{0};
    std::vector<std::size_t> target_ids_;
    std::vector<std::size_t> query_ids_;
    std::vector<Row> rows_;
};

template <class Row>
class LastRow<std::uint8_t, Row> {
public:
    LastRow(const std::uint8_t* query, std::size_t, const std::uint8_t* target, std::size_t)
        : query_(query), target_(target) {}
    Row of_target(std::size_t j) const { return rows_[target_[j]]; }
    void set_query_row(std::size_t i) { rows_[query_[i - 1]] = static_cast<Row>(i); }

private:
    const std::uint8_t* query_;
    const std::uint8_t* target_;
    std::array<Row, 256> rows_{};
};

// The recurrence on a matrix of (|q| + 2) x (|t| + 2) cells of type Cell,
// which holds twice |q| + |t| (a sentinel plus a transposition's gap). Row
// r + 1 / column c + 1 stand for prefixes of length r / c; row 0 and column
// 0 hold the sentinel that never wins. Only the borders are initialised:
// every other cell is written before it is read.
template <class Cell, class T>
std::uint64_t lowrance_wagner(const T* query, std::size_t query_length, const T* target, std::size_t target_length,
                              Cell* d) {
    const std::size_t cols = target_length + 2;
    const auto maxdist = static_cast<Cell>(query_length + target_length);
    for (std::size_t c = 0; c < cols; ++c) d[c] = maxdist;
    d[cols] = maxdist;
    for (std::size_t j = 0; j <= target_length; ++j) d[cols + j + 1] = static_cast<Cell>(j);
    LastRow<T, Cell> last_row(query, query_length, target, target_length);
    for (std::size_t i = 1; i <= query_length; ++i) {
        const Cell* __restrict prev = d + i * cols;
        Cell* __restrict cur = d + (i + 1) * cols;
        cur[0] = maxdist;
        cur[1] = static_cast<Cell>(i);
        const T a = query[i - 1];
        Cell db = 0;
        Cell left = static_cast<Cell>(i);
        for (std::size_t j = 1; j <= target_length; ++j) {
            const Cell k = last_row.of_target(j - 1);
            const Cell l = db;
            Cell best = prev[j] + 1;
            if (a == target[j - 1]) {
                best = prev[j];
                db = static_cast<Cell>(j);
            }
            best = std::min<Cell>(best, std::min<Cell>(left, prev[j + 1]) + 1);
            // Transposition: the last earlier row holding b and the last
            // earlier column of this row holding a, with the gap between
            // them inserted or deleted.
            const Cell transpose = static_cast<Cell>(d[k * cols + l] + (i - k) + (j - l) - 1);
            best = std::min(best, transpose);
            cur[j + 1] = best;
            left = best;
        }
        last_row.set_query_row(i);
    }
    return d[(query_length + 1) * cols + target_length + 1];
}

template <class T>
std::uint64_t true_damerau_levenshtein(const T* query, std::size_t query_length, const T* target,
                                       std::size_t target_length) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    // Common ends cost nothing here as in the other edit distances (an
    // optimal script keeps a shared end symbol aligned with itself).
    strip_common_affixes(query, query_length, target, target_length);
    if (query_length == 0 || target_length == 0) return query_length + target_length;
    const std::size_t rows = query_length + 2;
    const std::size_t cols = target_length + 2;
    std::size_t cells = 0;
    // A matrix that cannot be sized is reported as exhausted memory.
    if (rows < query_length || cols < target_length || __builtin_mul_overflow(rows, cols, &cells) ||
        cells > std::vector<std::uint64_t>().max_size()) {
        throw std::bad_alloc();
    }
    // Small pairs stay on the stack; 32-bit cells while they hold every value.
    constexpr std::size_t kStackCells = 1024;
    if (cells <= kStackCells) {
        std::uint32_t d[kStackCells];
        return lowrance_wagner(query, query_length, target, target_length, d);
    }
    if (query_length + target_length < (std::size_t{1} << 30)) {
        std::unique_ptr<std::uint32_t[]> d(new std::uint32_t[cells]);
        return lowrance_wagner(query, query_length, target, target_length, d.get());
    }
    std::unique_ptr<std::uint64_t[]> d(new std::uint64_t[cells]);
    return lowrance_wagner(query, query_length, target, target_length, d.get());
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
