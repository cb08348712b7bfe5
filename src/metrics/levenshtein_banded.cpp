// Levenshtein block kernels: full, banded (cutoff) and band doubling, on the
// backend's long pair step from a few words (edit_windows.h) and on the
// word-by-word loops below that.
//
// Banded loop: with a bound k, any alignment of cost at most k stays inside
// the band of edit_band.h; only the words holding its rows are stepped.
// A word entered from above takes the row over it as growing by one per
// column (HP shift-in 1, as at the top boundary), and a word added below
// starts with every vertical delta +1: both overestimate the true cells,
// never underestimate them. So every computed cell is at least the true
// distance, and is exact along any alignment of cost at most k (its cells all
// lie in the band). Words are also dropped by their values when no cell of
// theirs can lie on such an alignment (see banded_blocks), which keeps both
// properties. Hence the last cell is the distance when it is at most k, and
// above k otherwise: the result min(distance, k + 1) is the cutoff rule's.
#include "metrics/levenshtein_banded.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "metrics/block_patterns.h"
#include "metrics/edit_band.h"
#include "metrics/edit_pair_kernels.h"
#include "metrics/edit_windows.h"
#include "metrics/levenshtein.h"
#include "metrics/myers_step.h"
#include "metrics/word_ops.h"

namespace quendril::levenshtein {

namespace {

using detail::capped;
using detail::column_step;
using detail::exceeds_cutoff;
using detail::word_step;

// The low m mod 64 bits: the query's rows in its top word.
inline std::uint64_t vp_top_mask(std::size_t query_length) {
    return (std::uint64_t{1} << (query_length % 64)) - 1;
}

// The whole matrix for a query of exactly W words (W small), its vectors
// held in registers.
template <std::size_t W, class Patterns>
std::uint64_t full_fixed(Patterns& patterns, std::size_t query_length, std::size_t target_length,
                         std::int64_t cutoff) {
    std::uint64_t vp[W], vn[W];
    for (std::size_t w = 0; w < W; ++w) {
        vp[w] = ~std::uint64_t{0};
        vn[w] = 0;
    }
    if (query_length % 64 != 0) vp[W - 1] = (std::uint64_t{1} << (query_length % 64)) - 1;
    if (cutoff == -1) {
        // Without a cutoff the score is read once, at the end: the last
        // column's vertical deltas sum to D(m, n) - n.
        for (std::size_t j = 0; j < target_length; ++j) {
            const std::uint64_t* p = patterns.acquire(j);
            unsigned char carry = 0;
            std::uint64_t nhp_in = 0, hn_in = 0;
            for (std::size_t w = 0; w < W; ++w) word_step(p[w], vp[w], vn[w], carry, nhp_in, hn_in, 0);
            patterns.release(j);
        }
        std::uint64_t score = target_length;
        const std::uint64_t top_mask = query_length % 64 == 0 ? ~std::uint64_t{0} : vp_top_mask(query_length);
        for (std::size_t w = 0; w < W; ++w) {
            const std::uint64_t mask = w + 1 == W ? top_mask : ~std::uint64_t{0};
            score += static_cast<std::uint64_t>(metrics::popcount64(vp[w] & mask));
            score -= static_cast<std::uint64_t>(metrics::popcount64(vn[w] & mask));
        }
        return score;
    }
    const std::uint64_t last_bit = std::uint64_t{1} << ((query_length - 1) % 64);
    std::uint64_t score = query_length;
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t* p = patterns.acquire(j);
        unsigned char carry = 0;
        std::uint64_t nhp_in = 0, hn_in = 0;
        for (std::size_t w = 0; w + 1 < W; ++w) word_step(p[w], vp[w], vn[w], carry, nhp_in, hn_in, 0);
        score += static_cast<std::uint64_t>(
            static_cast<std::int64_t>(word_step(p[W - 1], vp[W - 1], vn[W - 1], carry, nhp_in, hn_in, last_bit)));
        patterns.release(j);
        if (exceeds_cutoff(cutoff, target_length - j - 1, score)) return capped(cutoff);
    }
    return score;
}

// The whole matrix, W words per column, with the early-exit cutoff test.
template <class Patterns>
std::uint64_t full_blocks(Patterns& patterns, std::size_t query_length, std::size_t target_length,
                          std::int64_t cutoff) {
    const std::size_t words = patterns.words();
    switch (words) {
        case 1: return full_fixed<1>(patterns, query_length, target_length, cutoff);
        case 2: return full_fixed<2>(patterns, query_length, target_length, cutoff);
        case 3: return full_fixed<3>(patterns, query_length, target_length, cutoff);
        case 4: return full_fixed<4>(patterns, query_length, target_length, cutoff);
        case 5: return full_fixed<5>(patterns, query_length, target_length, cutoff);
        case 6: return full_fixed<6>(patterns, query_length, target_length, cutoff);
        case 7: return full_fixed<7>(patterns, query_length, target_length, cutoff);
        case 8: return full_fixed<8>(patterns, query_length, target_length, cutoff);
        default: break;
    }
    std::vector<std::uint64_t> vp, vn;
    levenshtein_init_bit_vectors(vp, vn, query_length);
    const std::uint64_t last_bit = std::uint64_t{1} << ((query_length - 1) % 64);
    std::uint64_t score = query_length;
    for (std::size_t j = 0; j < target_length; ++j) {
        column_step(patterns.acquire(j), vp.data(), vn.data(), words, last_bit, score);
        patterns.release(j);
        if (exceeds_cutoff(cutoff, target_length - j - 1, score)) return capped(cutoff);
    }
    return score;
}

using metrics::band_of;
using metrics::band_words;
using metrics::Band;

bool band_fits(std::size_t query_length, std::size_t target_length, std::uint64_t k) {
    return metrics::length_gap(query_length, target_length) <= k;
}

// min(distance, k + 1); query and target non-empty.
//
// Besides the diagonal band, the stepped words follow the cell values
// (Ukkonen's cut): a word whose every cell c satisfies c + |d + j - i| > k
// (the rest of any alignment from row i costs at least that) is dropped, at
// the bottom after every column and at the top every few columns; a word
// below is (re)opened only while a path of cost at most k could enter it.
// Dropped words keep nothing: a reopened word starts with vertical deltas
// +1 under the bottom cell above it, an overestimate as for new words.
// `reached` receives the number of columns stepped before the run gave up.
template <class Patterns>
std::uint64_t banded_blocks(Patterns& patterns, std::size_t query_length, std::size_t target_length,
                            std::uint64_t k, std::size_t& reached) {
    reached = 0;
    // The length gap alone costs more than k.
    if (!band_fits(query_length, target_length, k)) return k + 1;
    const Band band = band_of(query_length, target_length, k);
    const auto m = static_cast<std::int64_t>(query_length);
    const auto d = m - static_cast<std::int64_t>(target_length);
    const auto bound = static_cast<std::int64_t>(k);
    const std::size_t words = patterns.words();
    const std::uint64_t top_last_bit = std::uint64_t{1} << ((query_length - 1) % 64);
    // Query bits of each block: all 64 but in the top word.
    const std::uint64_t top_mask = query_length % 64 == 0 ? ~std::uint64_t{0} : top_last_bit * 2 - 1;
    std::vector<std::uint64_t> vp(words), vn(words);
    auto bottom = [&](std::size_t b) { return std::min<std::int64_t>(64 * static_cast<std::int64_t>(b) + 64, m); };
    // Vertical sum of a block's deltas: its bottom cell minus the cell above it.
    auto rise = [&](std::size_t b) {
        const std::uint64_t mask = b + 1 == words ? top_mask : ~std::uint64_t{0};
        return static_cast<std::int64_t>(metrics::popcount64(vp[b] & mask)) -
               static_cast<std::int64_t>(metrics::popcount64(vn[b] & mask));
    };
    auto block_of = metrics::block_of_row;
    std::size_t first = 0;
    std::size_t last = 0;
    // The cells of the current column at the last block's bottom row and at
    // the row just above the first block.
    std::int64_t score = 0;
    std::int64_t above = 0;
    auto open_block = [&](std::size_t b) {
        const std::int64_t rows = bottom(b) - 64 * static_cast<std::int64_t>(b);
        vp[b] = rows == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << rows) - 1;
        vn[b] = 0;
        score += rows;
    };
    open_block(0);
    for (std::size_t j = 1; j <= target_length; ++j) {
        const auto col = static_cast<std::int64_t>(j);
        const std::int64_t c = d + col;
        // A path enters the block below in this column through the bottom
        // cell of the previous column (diagonally, or down from this
        // column's cell, which is at least that minus 1).
        const std::size_t want_last = block_of(std::min(m, col + band.hi));
        while (last < want_last) {
            const std::int64_t entry = bottom(last) + 1;
            if (score + (c > entry ? c - entry : entry - c) > bound) break;
            open_block(++last);
        }
        if (col + band.lo > 1) {
            const std::size_t want_first = block_of(col + band.lo);
            if (want_first > last) {
                reached = j;
                return k + 1;
            }
            for (; first < want_first; ++first) above += rise(first);
        }
        const std::uint64_t* p = patterns.acquire(j - 1);
        unsigned char carry = 0;
        std::uint64_t nhp_in = 0, hn_in = 0;
        for (std::size_t b = first; b < last; ++b) word_step(p[b], vp[b], vn[b], carry, nhp_in, hn_in, 0);
        const std::uint64_t bit = last + 1 == words ? top_last_bit : std::uint64_t{1} << 63;
        score += word_step(p[last], vp[last], vn[last], carry, nhp_in, hn_in, bit);
        patterns.release(j - 1);
        // The row above the first block grows by one per column.
        ++above;
        // A block's cells are at least its bottom cell minus the rows between.
        while (score - bottom(last) + metrics::least_detour(metrics::first_path_row(last), c) > bound) {
            if (last == first) {
                reached = j;
                return k + 1;
            }
            score -= rise(last--);
        }
        if ((j & 7) == 0) {
            while (first < last) {
                const std::int64_t cell = above + rise(first);
                if (cell - bottom(first) + metrics::least_detour(metrics::first_path_row(first), c) <= bound) break;
                above = cell;
                ++first;
            }
        }
    }
    reached = target_length;
    if (last + 1 != words) return k + 1;
    const auto result = static_cast<std::uint64_t>(score);
    return result <= k ? result : k + 1;
}

// The bound of the next band run after one of bound k gave up at column
// `reached` of n: the distance extrapolated from the columns stepped (the
// pair diverging at an even rate) with a margin, at least doubling k and at
// most `most` times k.
inline std::uint64_t next_bound(std::uint64_t k, std::size_t reached, std::size_t n, double margin, double most) {
    const double rate = static_cast<double>(k) / static_cast<double>(std::max<std::size_t>(reached, 1));
    const double guess = margin * rate * static_cast<double>(n) + 64;
    const double bound = std::min(most * static_cast<double>(k), std::max(2.0 * static_cast<double>(k), guess));
    return bound >= 0x1p63 ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(bound);
}

// Runs over bands of growing bounds, starting one word past the length gap
// (each run stops early once its bound is exceeded), while `worth(k)`; a
// cutoff caps every bound and a run at the cutoff decides the result (it
// takes the band whenever the band is narrower than the query: such a run
// also gives up early). Past that, the whole matrix. `band(k, reached)` and
// `full()` run them; `next(k, reached)` is the bound after a failed run.
template <class Worth, class Next, class Band, class Full>
std::uint64_t band_then_full(std::size_t query_length, std::size_t target_length, std::size_t words,
                             std::int64_t cutoff, Worth&& worth, Next&& next, Band&& band, Full&& full) {
    const std::uint64_t limit = cutoff >= 0 ? static_cast<std::uint64_t>(cutoff) : ~std::uint64_t{0};
    if (!band_fits(query_length, target_length, limit)) return limit + 1;
    std::uint64_t k = std::min(limit, metrics::first_doubling_bound(query_length, target_length, words));
    for (;;) {
        if (k < limit && !worth(k)) {
            // Growing runs no longer pay; a cutoff still gets its band.
            if (cutoff < 0) break;
            k = limit;
        }
        if (k == limit && band_words(band_of(query_length, target_length, k)) >= words) break;
        std::size_t reached = 0;
        const std::uint64_t r = band(k, reached);
        if (r <= k || k == limit) return r;
        k = std::min(limit, next(k, reached));
    }
    return full();
}

// Route of a non-empty pair. Its runs take the backend's long step where it
// applies and the cutoff is one the capped distance answers (-1 or >= 0):
// a band run while one that reaches the distance would cost less than the
// whole matrix. Else the word loops: a band while it is at most half the
// query, with bounds growing at most eightfold, so a pair that diverges early
// and then agrees still ends on a band within a small factor of its distance.
template <class Patterns>
std::uint64_t route(Patterns& patterns, std::size_t query_length, std::size_t target_length, std::int64_t cutoff) {
    const std::size_t words = patterns.words();
    if (cutoff >= -1 && words >= edit_pair_kernels::striped_min_words() &&
        metrics::PaddedColumns::fits(patterns.ids(), words, query_length, target_length)) {
        const metrics::PaddedColumns columns(patterns, target_length);
        const auto view = columns.view();
        return band_then_full(
            query_length, target_length, words, cutoff,
            // A window holds about the band's words (the value cut trims
            // about what a chunk adds), and whole strips add a word or two.
            [&](std::uint64_t k) { return metrics::window_pays(3, query_length, target_length, k, words); },
            [&](std::uint64_t k, std::size_t reached) { return next_bound(k, reached, target_length, 1.2, 0x1p63); },
            [&](std::uint64_t k, std::size_t& reached) {
                return metrics::band_windows<false>(view, query_length, target_length, k, reached);
            },
            [&] {
                return detail::capped_rest(metrics::full_windows<false>(view, query_length, target_length), cutoff);
            });
    }
    if (cutoff < -1) return full_blocks(patterns, query_length, target_length, cutoff);
    return band_then_full(
        query_length, target_length, words, cutoff,
        [&](std::uint64_t k) { return metrics::worth_a_band(query_length, target_length, k, words); },
        [&](std::uint64_t k, std::size_t reached) {
            return next_bound(k, reached, target_length, 1.25, cutoff < 0 ? 8.0 : 0x1p63);
        },
        [&](std::uint64_t k, std::size_t& reached) {
            return banded_blocks(patterns, query_length, target_length, k, reached);
        },
        [&] { return full_blocks(patterns, query_length, target_length, cutoff); });
}

template <class T>
std::uint64_t blocks_tokens(const T* query, std::size_t query_length, const T* target, std::size_t target_length,
                            std::int64_t cutoff) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    metrics::strip_common_affixes(query, query_length, target, target_length);
    if (query_length == 0 || target_length == 0) return detail::capped_rest(query_length + target_length, cutoff);
    // Symmetric distance: the shorter side is the pattern.
    if (target_length < query_length) {
        std::swap(query, target);
        std::swap(query_length, target_length);
    }
    metrics::TokenPatterns<T> patterns(query, query_length, target, target_length);
    return route(patterns, query_length, target_length, cutoff);
}

}  // namespace

std::uint64_t levenshtein_blocks_bytes(const std::uint8_t* query, std::size_t query_length,
                                       const std::uint8_t* target, std::size_t target_length, std::int64_t cutoff) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    std::uint64_t result = 0;
    if (metrics::with_stack_columns(query, query_length, target, [&](auto& patterns) {
            result = route(patterns, query_length, target_length, cutoff);
        }))
        return result;
    return levenshtein_blocks_bytes(metrics::ByteTable(query, query_length), query_length, target, target_length,
                                    cutoff);
}

std::uint64_t levenshtein_blocks_bytes(const metrics::ByteTable& table, std::size_t query_length,
                                       const std::uint8_t* target, std::size_t target_length, std::int64_t cutoff) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    metrics::ByteColumns patterns(table, target);
    return route(patterns, query_length, target_length, cutoff);
}

std::uint64_t levenshtein_blocks_tokens(const std::uint16_t* query, std::size_t query_length,
                                        const std::uint16_t* target, std::size_t target_length, std::int64_t cutoff) {
    return blocks_tokens(query, query_length, target, target_length, cutoff);
}
std::uint64_t levenshtein_blocks_tokens(const std::uint32_t* query, std::size_t query_length,
                                        const std::uint32_t* target, std::size_t target_length, std::int64_t cutoff) {
    return blocks_tokens(query, query_length, target, target_length, cutoff);
}
std::uint64_t levenshtein_blocks_tokens(const std::uint64_t* query, std::size_t query_length,
                                        const std::uint64_t* target, std::size_t target_length, std::int64_t cutoff) {
    return blocks_tokens(query, query_length, target, target_length, cutoff);
}

}  // namespace quendril::levenshtein
