// Bit-parallel Levenshtein kernels: one word for short byte queries, 64-bit
// blocks for long ones, a hash-map pattern store for wide tokens.
#include "metrics/levenshtein.h"

#include <unordered_map>

namespace quendril::levenshtein {

namespace {

// Early exit: each unread target symbol lowers the score by at most 1, so
// once remaining + cutoff < score the final distance exceeds the cutoff.
// Wrap-around sum, unsigned comparison.
inline bool exceeds_cutoff(std::int64_t cutoff, std::size_t remaining, std::uint64_t score) noexcept {
    return cutoff != -1 && static_cast<std::uint64_t>(remaining) + static_cast<std::uint64_t>(cutoff) < score;
}

inline std::uint64_t capped(std::int64_t cutoff) noexcept { return static_cast<std::uint64_t>(cutoff) + 1; }

// VP all ones over the query's bits, VN zero.
inline std::uint64_t low_bits(std::size_t m) noexcept { return m >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << m) - 1; }

// One column step over `words` words for the pattern `p` of the target
// symbol; updates VP, VN and the score at the last query symbol. HP is
// shifted in with 1 (the top row of the matrix grows by one per column), HN
// with 0; the carries of the addition, HP and HN move from word to word.
inline void column_step(const std::uint64_t* p, std::uint64_t* vp, std::uint64_t* vn, std::size_t words,
                        std::uint64_t last_bit, std::uint64_t& score) noexcept {
    std::uint64_t carry = 0, hp_in = 1, hn_in = 0;
    for (std::size_t w = 0; w < words; ++w) {
        std::uint64_t x = p[w] | vn[w];
        std::uint64_t sum = 0;
        std::uint64_t carry_out = __builtin_add_overflow(vp[w] & x, vp[w], &sum);
        carry_out |= __builtin_add_overflow(sum, carry, &sum);
        carry = carry_out;
        std::uint64_t d0 = (sum ^ vp[w]) | x;
        std::uint64_t hp = vn[w] | ~(d0 | vp[w]);
        std::uint64_t hn = vp[w] & d0;
        if (w + 1 == words) {
            if (hp & last_bit)
                ++score;
            else if (hn & last_bit)
                --score;
        }
        std::uint64_t hps = (hp << 1) | hp_in;
        std::uint64_t hns = (hn << 1) | hn_in;
        hp_in = hp >> 63;
        hn_in = hn >> 63;
        vp[w] = hns | ~(d0 | hps);
        vn[w] = d0 & hps;
    }
}

// The multi-word loop shared by the block byte kernel and the token kernels:
// `pattern_of(symbol)` gives the W words of a target symbol.
template <class T, class PatternOf>
std::uint64_t block_loop(std::size_t query_length, const T* target, std::size_t target_length, std::int64_t cutoff,
                         PatternOf pattern_of) {
    std::size_t words = (query_length + 63) / 64;
    std::vector<std::uint64_t> vp, vn;
    levenshtein_init_bit_vectors(vp, vn, query_length);
    std::uint64_t last_bit = std::uint64_t{1} << ((query_length - 1) % 64);
    std::uint64_t score = query_length;
    for (std::size_t j = 0; j < target_length; ++j) {
        column_step(pattern_of(target[j]), vp.data(), vn.data(), words, last_bit, score);
        if (exceeds_cutoff(cutoff, target_length - j - 1, score)) return capped(cutoff);
    }
    return score;
}

// Token kernel: patterns of the query's distinct tokens in one flat vector,
// found through a hash map; tokens absent from the query share a zero row.
template <class T>
std::uint64_t bitparallel_tokens(const T* query, std::size_t query_length, const T* target, std::size_t target_length,
                                 std::int64_t cutoff) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    std::size_t words = (query_length + 63) / 64;
    std::unordered_map<T, std::size_t> row_of;  // token -> offset of its row
    std::vector<std::uint64_t> rows(words, 0);  // row 0: the shared zero pattern
    for (std::size_t i = 0; i < query_length; ++i) {
        auto [it, inserted] = row_of.try_emplace(query[i], rows.size());
        if (inserted) rows.resize(rows.size() + words, 0);
        rows[it->second + i / 64] |= std::uint64_t{1} << (i % 64);
    }
    const std::uint64_t* base = rows.data();
    return block_loop(query_length, target, target_length, cutoff, [&](T symbol) {
        auto it = row_of.find(symbol);
        return it == row_of.end() ? base : base + it->second;
    });
}

}  // namespace

std::uint64_t levenshtein_myers_word(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                                     std::size_t target_length, std::int64_t cutoff) noexcept {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    std::uint64_t peq[256] = {};
    for (std::size_t i = 0; i < query_length; ++i) peq[query[i]] |= std::uint64_t{1} << i;
    std::uint64_t vp = low_bits(query_length);
    std::uint64_t vn = 0;
    std::uint64_t score = query_length;
    const std::uint64_t last_bit = std::uint64_t{1} << (query_length - 1);
    for (std::size_t j = 0; j < target_length; ++j) {
        std::uint64_t x = peq[target[j]] | vn;
        std::uint64_t d0 = (((x & vp) + vp) ^ vp) | x;
        std::uint64_t hp = vn | ~(d0 | vp);
        std::uint64_t hn = vp & d0;
        if (hp & last_bit)
            ++score;
        else if (hn & last_bit)
            --score;
        hp = (hp << 1) | 1;
        hn <<= 1;
        vp = hn | ~(d0 | hp);
        vn = d0 & hp;
        if (exceeds_cutoff(cutoff, target_length - j - 1, score)) return capped(cutoff);
    }
    return score;
}

std::vector<std::uint64_t> levenshtein_block_table(const std::uint8_t* query, std::size_t query_length) {
    std::size_t words = (query_length + 63) / 64;
    std::vector<std::uint64_t> table(256 * words, 0);
    for (std::size_t i = 0; i < query_length; ++i) table[query[i] * words + i / 64] |= std::uint64_t{1} << (i % 64);
    return table;
}

std::uint64_t levenshtein_distance_bytes(const std::uint8_t* query, std::size_t query_length,
                                         const std::uint8_t* target, std::size_t target_length, std::int64_t cutoff) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    if (query_length <= 64) return levenshtein_myers_word(query, query_length, target, target_length, cutoff);
    std::size_t words = (query_length + 63) / 64;
    std::vector<std::uint64_t> table = levenshtein_block_table(query, query_length);
    const std::uint64_t* base = table.data();
    return block_loop(query_length, target, target_length, cutoff,
                      [&](std::uint8_t symbol) { return base + symbol * words; });
}

std::uint64_t levenshtein_bitparallel_u16(const std::uint16_t* query, std::size_t query_length,
                                          const std::uint16_t* target, std::size_t target_length, std::int64_t cutoff) {
    return bitparallel_tokens(query, query_length, target, target_length, cutoff);
}

std::uint64_t levenshtein_bitparallel_u32(const std::uint32_t* query, std::size_t query_length,
                                          const std::uint32_t* target, std::size_t target_length, std::int64_t cutoff) {
    return bitparallel_tokens(query, query_length, target, target_length, cutoff);
}

std::uint64_t levenshtein_bitparallel_u64(const std::uint64_t* query, std::size_t query_length,
                                          const std::uint64_t* target, std::size_t target_length, std::int64_t cutoff) {
    return bitparallel_tokens(query, query_length, target, target_length, cutoff);
}

void levenshtein_init_bit_vectors(std::vector<std::uint64_t>& vp, std::vector<std::uint64_t>& vn, std::size_t m) {
    std::size_t words = (m + 63) / 64;
    vp.assign(words, ~std::uint64_t{0});
    vn.assign(words, 0);
    if (m % 64 != 0) vp.back() = (std::uint64_t{1} << (m % 64)) - 1;
}

std::uint64_t levenshtein_myers_blocks(std::size_t words, const std::uint8_t* target, std::size_t target_length,
                                       const std::uint64_t* table, std::size_t stride, std::uint64_t* vp,
                                       std::uint64_t* vn, std::uint64_t last_bit, std::uint64_t score,
                                       std::int64_t cutoff) noexcept {
    for (std::size_t j = 0; j < target_length; ++j) {
        column_step(table + target[j] * stride, vp, vn, words, last_bit, score);
        if (exceeds_cutoff(cutoff, target_length - j - 1, score)) return capped(cutoff);
    }
    return score;
}

double true_damerau_levenshtein_normalized(std::uint64_t d, std::uint64_t a, std::uint64_t b) noexcept {
    std::uint64_t m = a > b ? a : b;
    if (m == 0) return 1.0;
    double x = static_cast<double>(d) / static_cast<double>(m);
    return x >= 1.0 ? 0.0 : 1.0 - x;
}

}  // namespace quendril::levenshtein
