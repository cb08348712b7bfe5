// The diagonal band of an edit bound, shared by the banded Levenshtein and
// LCS kernels. An alignment of cost at most k (every edit costing 1) passes
// only cells whose diagonal i - j (rows i of the query, columns j of the
// target, both from 1) lies in [min(0, d) - e, max(0, d) + e], d = |q| - |t|,
// e = (k - |d|) / 2: it pays |i - j| to reach a cell and |d - (i - j)| to
// leave it. Requires |d| <= k.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quendril::metrics {

struct Band {
    std::int64_t lo;
    std::int64_t hi;
};

// Drops the common prefix and suffix of two sequences: the Levenshtein, OSA
// and Indel distances are those of what remains (an optimal script keeps a
// shared end symbol aligned with itself).
template <class T>
inline void strip_common_affixes(const T*& a, std::size_t& a_length, const T*& b, std::size_t& b_length) noexcept {
    std::size_t n = std::min(a_length, b_length);
    std::size_t p = 0;
    while (p < n && a[p] == b[p]) ++p;
    a += p;
    b += p;
    a_length -= p;
    b_length -= p;
    n -= p;
    std::size_t s = 0;
    while (s < n && a[a_length - 1 - s] == b[b_length - 1 - s]) ++s;
    a_length -= s;
    b_length -= s;
}

inline std::uint64_t length_gap(std::size_t query_length, std::size_t target_length) {
    return query_length > target_length ? query_length - target_length : target_length - query_length;
}

inline Band band_of(std::size_t query_length, std::size_t target_length, std::uint64_t k) {
    const auto d = static_cast<std::int64_t>(query_length) - static_cast<std::int64_t>(target_length);
    const auto e = static_cast<std::int64_t>((k - length_gap(query_length, target_length)) / 2);
    return {std::min<std::int64_t>(0, d) - e, std::max<std::int64_t>(0, d) + e};
}

// Words stepped per column by a band, at most.
inline std::size_t band_words(const Band& band) { return static_cast<std::size_t>(band.hi - band.lo) / 64 + 2; }

// Block (64 rows) of row i >= 1.
inline std::size_t block_of_row(std::int64_t row) { return static_cast<std::size_t>((row - 1) / 64); }

// The first row a path may hold within block b. Row 0, the boundary above
// every block, belongs to block 0: an alignment that opens with insertions
// runs along it, outside any stepped word, and enters block 0 later. A bound
// on block 0's cells from its bottom cell holds for row 0 too (a column's
// cells differ by at most 1 per row), so block 0 is kept while such a path
// may still be on row 0.
inline std::int64_t first_path_row(std::size_t block) {
    return block == 0 ? 0 : 64 * static_cast<std::int64_t>(block) + 1;
}

// From row i at column j the rest costs at least |c - i|, c = d + j; the
// least of i + |c - i| over the rows i >= top (bounds over a block add the
// row to a bound on its cell).
inline std::int64_t least_detour(std::int64_t top, std::int64_t c) { return top <= c ? c : 2 * top - c; }

// Band doubling starts one or two words past the length gap (an eighth of
// the query's words, within those): a failed run stops as soon as its bound
// is exceeded, so the runs below the distance cost about as much as the last
// one, which is at most twice as wide as the distance needs. A band is worth
// a run while it costs at most half the full matrix.
inline std::uint64_t first_doubling_bound(std::size_t query_length, std::size_t target_length, std::size_t words) {
    return length_gap(query_length, target_length) + std::clamp<std::uint64_t>(8 * words, 64, 128);
}
inline bool worth_a_band(std::size_t query_length, std::size_t target_length, std::uint64_t k, std::size_t words) {
    return 2 * band_words(band_of(query_length, target_length, k)) <= words;
}

// Whether a band run of bound k on the long pair step, whose windows step
// about the band's words and `extra` more per column, costs less than the
// whole matrix (a band wider than the query steps the query's words).
inline bool window_pays(std::size_t extra, std::size_t query_length, std::size_t target_length, std::uint64_t k,
                        std::size_t words) {
    return extra + std::min(words, band_words(band_of(query_length, target_length, k))) < words;
}

}  // namespace quendril::metrics
