// OSA distance: Hyyrö's transposition-aware bit-parallel step for short
// queries, a three-row programme for longer ones.
#include "metrics/osa.h"

#include <algorithm>
#include <vector>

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

// Three-row programme; cell j of a row is the distance between the first j
// query symbols and the target prefix read so far. |q| >= 1, |t| >= 1.
template <class T>
std::uint64_t osa_rows(const T* query, std::size_t query_length, const T* target, std::size_t target_length) {
    std::vector<std::uint64_t> two_above(query_length + 1);
    std::vector<std::uint64_t> above(query_length + 1);
    std::vector<std::uint64_t> current(query_length + 1);
    for (std::size_t j = 0; j <= query_length; ++j) above[j] = j;
    for (std::size_t i = 1; i <= target_length; ++i) {
        const T b = target[i - 1];
        current[0] = i;
        for (std::size_t j = 1; j <= query_length; ++j) {
            std::uint64_t v = std::min(above[j] + 1, above[j - 1] + (query[j - 1] != b ? 1 : 0));
            v = std::min(v, current[j - 1] + 1);
            if (j > 1 && i > 1 && query[j - 1] == target[i - 2] && query[j - 2] == b) {
                v = std::min(v, two_above[j - 2] + 1);
            }
            current[j] = v;
        }
        std::swap(two_above, above);
        std::swap(above, current);
    }
    return above[query_length];
}

template <class T>
std::uint64_t osa_distance(const T* query, std::size_t query_length, const T* target, std::size_t target_length) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    if (query_length > 64) return osa_rows(query, query_length, target, target_length);
    return osa_word(WordPatterns<T>(query, query_length), query_length, target, target_length);
}

}  // namespace

std::uint64_t osa_bitparallel_word(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                                   std::size_t target_length) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    // A longer query would shift past the word; take the row programme.
    if (query_length > 64) return osa_rows(query, query_length, target, target_length);
    return osa_word(WordPatterns<std::uint8_t>(query, query_length), query_length, target, target_length);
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
