// OSA distance: Hyyrö's transposition-aware bit-parallel step, on one word
// for short queries and carried across 64-bit words for longer ones.
#include "metrics/osa.h"

#include <vector>

#include <x86intrin.h>  // _addcarry_u64: the baseline ADC instruction

#include "metrics/block_patterns.h"
#include "metrics/pattern_map.h"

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
    std::uint64_t score = query_length;
    const std::uint64_t last_bit = std::uint64_t{1} << (query_length - 1);
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t p = patterns.get(target[j]);
        // Transposition: the previous and current target symbols match the
        // query swapped, at a column the previous step did not already match.
        const std::uint64_t tr = ((~d0_prev & p) << 1) & p_prev;
        const std::uint64_t d0 = (((p & vp) + vp) ^ vp) | p | vn | tr;
        const std::uint64_t hp = vn | ~(d0 | vp);
        const std::uint64_t hn = d0 & vp;
        if (hp & last_bit) {
            ++score;
        } else if (hn & last_bit) {
            --score;
        }
        const std::uint64_t hps = (hp << 1) | 1;
        vp = (hn << 1) | ~(d0 | hps);
        vn = hps & d0;
        d0_prev = d0;
        p_prev = p;
    }
    return score;
}

// What ripples from one word of a column step to the word above: the sum's
// carry, the top bits of HP and HN, and the top bit of the transposition's
// shifted term. The top boundary (the row above grows by one per column)
// enters word 0 as HP 1, everything else 0.
struct Ripple {
    unsigned char carry = 0;
    std::uint64_t hp = 1, hn = 0, tr = 0;
};

// One word of an OSA column step on the pattern word `p`; the word's VP, VN,
// previous D0 and previous pattern are updated in place. Returns the
// horizontal delta at `last_bit` (+1, -1 or 0).
inline int osa_word_step(std::uint64_t p, std::uint64_t& vp_word, std::uint64_t& vn_word, std::uint64_t& d0_word,
                         std::uint64_t& p_word, Ripple& in, std::uint64_t last_bit) noexcept {
    const std::uint64_t vp = vp_word, vn = vn_word;
    const std::uint64_t x = p | vn;
    unsigned long long sum = 0;
    in.carry = _addcarry_u64(in.carry, vp & x, vp, &sum);
    // TR = ((~D0prev & P) << 1) & Pprev, the shift carried across words.
    const std::uint64_t moved = ~d0_word & p;
    const std::uint64_t tr = ((moved << 1) | in.tr) & p_word;
    in.tr = moved >> 63;
    const std::uint64_t d0 = (sum ^ vp) | x | tr;
    const std::uint64_t hp = vn | ~(d0 | vp);
    const std::uint64_t hn = vp & d0;
    const int delta = static_cast<int>((hp & last_bit) != 0) - static_cast<int>((hn & last_bit) != 0);
    const std::uint64_t hps = (hp << 1) | in.hp;
    const std::uint64_t hns = (hn << 1) | in.hn;
    in.hp = hp >> 63;
    in.hn = hn >> 63;
    vp_word = hns | ~(d0 | hps);
    vn_word = d0 & hps;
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
    const std::uint64_t last_bit = std::uint64_t{1} << ((query_length - 1) % 64);
    std::uint64_t score = query_length;
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t* p = patterns.acquire(j);
        Ripple in;
        for (std::size_t w = 0; w + 1 < W; ++w) osa_word_step(p[w], vp[w], vn[w], d0[w], pp[w], in, 0);
        score += static_cast<std::uint64_t>(static_cast<std::int64_t>(
            osa_word_step(p[W - 1], vp[W - 1], vn[W - 1], d0[W - 1], pp[W - 1], in, last_bit)));
        patterns.release(j);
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

template <class T>
std::uint64_t osa_distance(const T* query, std::size_t query_length, const T* target, std::size_t target_length) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    if (query_length <= 64)
        return osa_word(WordPatterns<T>(query, query_length), query_length, target, target_length);
    if constexpr (sizeof(T) == 1) {
        return osa_blocks_bytes(ByteTable(query, query_length), target, target_length);
    } else {
        TokenPatterns<T> patterns(query, query_length, target, target_length);
        return osa_blocks(patterns, query_length, target_length);
    }
}

}  // namespace

std::uint64_t osa_blocks_bytes(const ByteTable& table, const std::uint8_t* target, std::size_t target_length) {
    if (table.length == 0) return target_length;
    if (target_length == 0) return table.length;
    ByteColumns patterns(table, target);
    return osa_blocks(patterns, table.length, target_length);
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
