// OSA distance: Hyyrö's transposition-aware bit-parallel step, on one word
// for short queries and carried across 64-bit words for longer ones, on the
// backend's long pair step from a few words (edit_windows.h).
#include "metrics/osa.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "metrics/block_patterns.h"
#include "metrics/edit_band.h"
#include "metrics/edit_windows.h"
#include "metrics/pattern_map.h"
#include "metrics/word_ops.h"

namespace quendril::metrics {

namespace {

// One-word OSA over any pattern store; 1 <= |q| <= 64, |t| >= 1.
template <class T>
std::uint64_t osa_word(const WordPatterns<T>& patterns, std::size_t query_length, const T* target,
                       std::size_t target_length) {
    std::uint64_t vp = query_length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << query_length) - 1;
    std::uint64_t vn = 0;
    std::uint64_t d0_prev = 0;
    std::uint64_t p_prev = 0;
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t p = patterns.get(target[j]);
        // Transposition: the previous and current target symbols match the
        // query swapped, at a column the previous step did not already match.
        const std::uint64_t tr = ((~d0_prev & p) << 1) & p_prev;
        // P & VP = X & VP (VP and VN never share a bit), so the sum does not
        // wait for X; HP is kept complemented (NHP = ~HP), which takes two
        // NOTs off the chain from VP to the next VP.
        const std::uint64_t d0 = (((p & vp) + vp) ^ vp) | p | vn | tr;
        const std::uint64_t nhps = ((d0 | vp) & ~vn) << 1;  // ~((HP << 1) | 1)
        const std::uint64_t hn = d0 & vp;
        vp = (hn << 1) | (nhps & ~d0);
        vn = d0 & ~nhps;
        d0_prev = d0;
        p_prev = p;
    }
    // The score is read once, at the end: the last column's vertical deltas
    // sum to D(m, n) - n.
    const std::uint64_t mask = query_length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << query_length) - 1;
    return target_length + static_cast<std::uint64_t>(popcount64(vp & mask)) -
           static_cast<std::uint64_t>(popcount64(vn & mask));
}

// What ripples from one word of a column step to the word above: the sum's
// carry, the top bits of HP (complemented) and HN, and the top bit of the
// transposition's shifted term. The top boundary (the row above grows by one
// per column) enters word 0 as HP 1, so NHP 0, and everything else 0.
struct Ripple {
    unsigned char carry = 0;
    std::uint64_t nhp = 0, hn = 0, tr = 0;
};

// One word of an OSA column step on the pattern word `p`; the word's VP, VN,
// previous D0 and previous pattern are updated in place. Returns the
// horizontal delta at `last_bit` (+1, -1 or 0). HP is kept complemented
// (NHP = ~HP), which takes two NOTs off the chain from VP to the next VP.
[[gnu::always_inline]] inline int osa_word_step(std::uint64_t p, std::uint64_t& vp_word, std::uint64_t& vn_word,
                                                std::uint64_t& d0_word, std::uint64_t& p_word, Ripple& in,
                                                std::uint64_t last_bit) noexcept {
    const std::uint64_t vp = vp_word, vn = vn_word;
    std::uint64_t sum;
    // (P | VN) & VP = P & VP: VP and VN never share a bit.
    in.carry = add_with_carry(in.carry, vp & p, vp, sum);
    // TR = ((~D0prev & P) << 1) & Pprev, the shift carried across words.
    const std::uint64_t moved = ~d0_word & p;
    const std::uint64_t tr = ((moved << 1) | in.tr) & p_word;
    in.tr = moved >> 63;
    const std::uint64_t d0 = (sum ^ vp) | p | vn | tr;
    const std::uint64_t nhp = (d0 | vp) & ~vn;
    const std::uint64_t hn = vp & d0;
    const int delta = static_cast<int>((~nhp & last_bit) != 0) - static_cast<int>((hn & last_bit) != 0);
    const std::uint64_t nhps = (nhp << 1) | in.nhp;
    const std::uint64_t hns = (hn << 1) | in.hn;
    in.nhp = nhp >> 63;
    in.hn = hn >> 63;
    vp_word = hns | (nhps & ~d0);
    vn_word = d0 & ~nhps;
    d0_word = d0;
    p_word = p;
    return delta;
}

inline std::uint64_t top_vp(std::size_t query_length) noexcept {
    return query_length % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (query_length % 64)) - 1;
}

// The whole matrix for a query of exactly W words (W small), its state held
// in registers. |q| >= 1, |t| >= 1.
template <std::size_t W, class Patterns>
std::uint64_t osa_fixed(Patterns& patterns, std::size_t query_length, std::size_t target_length) {
    std::uint64_t vp[W], vn[W], d0[W], pp[W];
    for (std::size_t w = 0; w < W; ++w) {
        vp[w] = ~std::uint64_t{0};
        vn[w] = d0[w] = pp[w] = 0;
    }
    vp[W - 1] = top_vp(query_length);
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t* p = patterns.acquire(j);
        Ripple in;
        for (std::size_t w = 0; w < W; ++w) osa_word_step(p[w], vp[w], vn[w], d0[w], pp[w], in, 0);
        patterns.release(j);
    }
    // The last column's vertical deltas sum to D(m, n) - n.
    std::uint64_t score = target_length;
    for (std::size_t w = 0; w < W; ++w) {
        const std::uint64_t mask = w + 1 == W ? top_vp(query_length) : ~std::uint64_t{0};
        score += static_cast<std::uint64_t>(popcount64(vp[w] & mask));
        score -= static_cast<std::uint64_t>(popcount64(vn[w] & mask));
    }
    return score;
}

// Any number of words; the state of word w at 4 w .. 4 w + 3.
template <class Patterns>
std::uint64_t osa_blocks(Patterns& patterns, std::size_t query_length, std::size_t target_length) {
    const std::size_t words = patterns.words();
    switch (words) {
        case 1: return osa_fixed<1>(patterns, query_length, target_length);
        case 2: return osa_fixed<2>(patterns, query_length, target_length);
        case 3: return osa_fixed<3>(patterns, query_length, target_length);
        case 4: return osa_fixed<4>(patterns, query_length, target_length);
        case 5: return osa_fixed<5>(patterns, query_length, target_length);
        case 6: return osa_fixed<6>(patterns, query_length, target_length);
        case 7: return osa_fixed<7>(patterns, query_length, target_length);
        case 8: return osa_fixed<8>(patterns, query_length, target_length);
        default: break;
    }
    std::vector<std::uint64_t> state(4 * words, 0);
    std::uint64_t* __restrict s = state.data();
    for (std::size_t w = 0; w < words; ++w) s[4 * w] = ~std::uint64_t{0};
    s[4 * (words - 1)] = top_vp(query_length);
    const std::uint64_t last_bit = std::uint64_t{1} << ((query_length - 1) % 64);
    std::uint64_t score = query_length;
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t* __restrict p = patterns.acquire(j);
        Ripple in;
        for (std::size_t w = 0; w + 1 < words; ++w)
            osa_word_step(p[w], s[4 * w], s[4 * w + 1], s[4 * w + 2], s[4 * w + 3], in, 0);
        const std::size_t w = words - 1;
        score += static_cast<std::uint64_t>(static_cast<std::int64_t>(
            osa_word_step(p[w], s[4 * w], s[4 * w + 1], s[4 * w + 2], s[4 * w + 3], in, last_bit)));
        patterns.release(j);
    }
    return score;
}

// min(distance, k + 1) within the band of bound k (see edit_band.h and the
// banded Levenshtein kernel, whose argument this follows): words entered from
// above take the row over them as growing by one per column, words opened
// below start with every vertical delta +1, and a transposition term whose
// previous column was not computed is left out. Each only raises cells, so
// every computed cell is at least the true distance. One word more than the
// band is stepped below it, so a word entering the band has its previous
// column (D0 and pattern) at hand; and a transposition into the top word
// reads the word below only when that word was stepped in the previous
// column, which it always was when the pair lies in the band. So the cells
// along any alignment of cost at most k are exact.
template <class Patterns>
std::uint64_t osa_banded(Patterns& patterns, std::size_t query_length, std::size_t target_length, std::uint64_t k) {
    if (length_gap(query_length, target_length) > k) return k + 1;
    const Band band = band_of(query_length, target_length, k);
    const auto m = static_cast<std::int64_t>(query_length);
    const std::size_t words = patterns.words();
    const auto d = m - static_cast<std::int64_t>(target_length);
    const std::uint64_t top_last_bit = std::uint64_t{1} << ((query_length - 1) % 64);
    // Query bits of each word: all 64 but in the top word.
    const std::uint64_t top_mask = query_length % 64 == 0 ? ~std::uint64_t{0} : top_last_bit * 2 - 1;
    std::vector<std::uint64_t> state(4 * words, 0);
    std::uint64_t* __restrict s = state.data();
    std::size_t first = 0;
    std::size_t last = 0;
    // The cell of the last stepped word's bottom row in the current column.
    std::uint64_t score = 0;
    auto open_word = [&](std::size_t b) {
        const std::int64_t rows = std::min<std::int64_t>(64 * static_cast<std::int64_t>(b) + 64, m) -
                                  64 * static_cast<std::int64_t>(b);
        s[4 * b] = rows == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << rows) - 1;
        s[4 * b + 1] = s[4 * b + 2] = s[4 * b + 3] = 0;
        score += static_cast<std::uint64_t>(rows);
    };
    open_word(0);
    for (std::size_t j = 1; j <= target_length; ++j) {
        const auto col = static_cast<std::int64_t>(j);
        const std::size_t want = std::min(words - 1, block_of_row(std::min(m, col + band.hi)) + 1);
        while (last < want) open_word(++last);
        std::size_t top = first;
        if (col + band.lo > 1) top = std::max(first, block_of_row(col + band.lo));
        const std::uint64_t* p = patterns.acquire(j - 1);
        Ripple in;
        if (top > first) {
            // Word top - 1 was stepped in the previous column.
            in.tr = (~s[4 * (top - 1) + 2] & p[top - 1]) >> 63;
        }
        first = top;
        for (std::size_t w = first; w < last; ++w)
            osa_word_step(p[w], s[4 * w], s[4 * w + 1], s[4 * w + 2], s[4 * w + 3], in, 0);
        const std::uint64_t bit = last + 1 == words ? top_last_bit : std::uint64_t{1} << 63;
        score += static_cast<std::uint64_t>(static_cast<std::int64_t>(
            osa_word_step(p[last], s[4 * last], s[4 * last + 1], s[4 * last + 2], s[4 * last + 3], in, bit)));
        patterns.release(j - 1);
        if ((j & 7) == 0) {
            // Stop once no stepped cell can lie on an alignment of cost at
            // most k: a cell is at least the bottom cell of its word minus
            // the rows between (a deletion costs 1), and from row i the rest
            // costs at least |d + j - i|.
            const std::int64_t c = d + col;
            std::int64_t best = INT64_MAX;
            auto cell = static_cast<std::int64_t>(score);
            for (std::size_t b = last + 1; b-- > first;) {
                const std::int64_t bottom = std::min<std::int64_t>(64 * static_cast<std::int64_t>(b) + 64, m);
                best = std::min(best, cell - bottom + least_detour(first_path_row(b), c));
                const std::uint64_t mask = b + 1 == words ? top_mask : ~std::uint64_t{0};
                cell -= popcount64(s[4 * b] & mask) - popcount64(s[4 * b + 1] & mask);
            }
            if (best > static_cast<std::int64_t>(k)) return k + 1;
        }
    }
    return score <= k ? score : k + 1;
}

// Bands of growing bounds, then the whole matrix. On the backend's long
// step: while a run that reaches the distance would cost less than the whole
// matrix, each bound extrapolated from the columns a failed run stepped,
// with a margin. Else on the word loops: doubling bounds while a band costs
// at most half the whole matrix (one run for most similar pairs).
template <class Patterns>
std::uint64_t osa_route(Patterns& patterns, std::size_t query_length, std::size_t target_length) {
    const std::size_t words = patterns.words();
    if (words >= edit_pair_kernels::striped_min_words() &&
        PaddedColumns::fits(patterns.ids(), words, query_length, target_length)) {
        const PaddedColumns columns(patterns, target_length);
        const auto view = columns.view();
        // A window holds the band, a word past it on each side and the words
        // it reaches within a chunk, in whole strips.
        for (std::uint64_t k = first_doubling_bound(query_length, target_length, words);
             window_pays(5, query_length, target_length, k, words);) {
            std::size_t reached = 0;
            const std::uint64_t r = band_windows<true>(view, query_length, target_length, k, reached);
            if (r <= k) return r;
            const double rate = static_cast<double>(k) / static_cast<double>(std::max<std::size_t>(reached, 1));
            const double guess = std::min(1.2 * rate * static_cast<double>(target_length) + 64, 0x1p62);
            k = std::max<std::uint64_t>(2 * k, static_cast<std::uint64_t>(guess));
        }
        return full_windows<true>(view, query_length, target_length);
    }
    for (std::uint64_t k = first_doubling_bound(query_length, target_length, words);
         worth_a_band(query_length, target_length, k, words); k *= 2) {
        const std::uint64_t r = osa_banded(patterns, query_length, target_length, k);
        if (r <= k) return r;
    }
    return osa_blocks(patterns, query_length, target_length);
}

template <class T>
std::uint64_t osa_distance(const T* query, std::size_t query_length, const T* target, std::size_t target_length) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    strip_common_affixes(query, query_length, target, target_length);
    if (query_length == 0 || target_length == 0) return query_length + target_length;
    // Symmetric distance (every edit has its inverse at the same cost): the
    // shorter side makes the fewer pattern words.
    if (target_length < query_length) {
        std::swap(query, target);
        std::swap(query_length, target_length);
    }
    if (query_length <= 64)
        return osa_word(WordPatterns<T>(query, query_length), query_length, target, target_length);
    if constexpr (sizeof(T) == 1) {
        std::uint64_t result = 0;
        if (with_stack_columns(query, query_length, target,
                               [&](auto& patterns) { result = osa_route(patterns, query_length, target_length); }))
            return result;
        return osa_blocks_bytes(ByteTable(query, query_length), target, target_length);
    } else {
        TokenPatterns<T> patterns(query, query_length, target, target_length);
        return osa_route(patterns, query_length, target_length);
    }
}

}  // namespace

std::uint64_t osa_blocks_bytes(const ByteTable& table, const std::uint8_t* target, std::size_t target_length) {
    if (table.length == 0) return target_length;
    if (target_length == 0) return table.length;
    ByteColumns patterns(table, target);
    return osa_route(patterns, table.length, target_length);
}

std::uint64_t osa_bitparallel_word(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                                   std::size_t target_length) {
    // A longer query would shift past the word; it takes the word blocks.
    return osa_distance(query, query_length, target, target_length);
}

std::uint64_t osa_distance_u8(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                              std::size_t target_length) {
    return osa_distance(query, query_length, target, target_length);
}
std::uint64_t osa_distance_u16(const std::uint16_t* query, std::size_t query_length, const std::uint16_t* target,
                               std::size_t target_length) {
    return osa_distance(query, query_length, target, target_length);
}
std::uint64_t osa_distance_u32(const std::uint32_t* query, std::size_t query_length, const std::uint32_t* target,
                               std::size_t target_length) {
    return osa_distance(query, query_length, target, target_length);
}
std::uint64_t osa_distance_u64(const std::uint64_t* query, std::size_t query_length, const std::uint64_t* target,
                               std::size_t target_length) {
    return osa_distance(query, query_length, target, target_length);
}

}  // namespace quendril::metrics
