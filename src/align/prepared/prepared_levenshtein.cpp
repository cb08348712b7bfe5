// Prepared Levenshtein query: mask construction and the distance to a target.
#include "align/prepared/prepared_levenshtein.h"

#include <array>

#include "metrics/levenshtein.h"

namespace quendril::levenshtein {

namespace {

// Bit vectors of up to this many words live on the stack during a call.
constexpr std::uint64_t kStackWords = 64;

// One word: Myers' step per target byte, with the early exit of the cutoff.
std::int64_t single_word_distance(const PreparedLevenshteinScoreU8& p, const std::uint8_t* target,
                                  std::uint64_t n_t, std::int64_t cutoff) {
    const std::uint64_t m = p.query_size;
    const std::uint64_t* masks = p.masks.data();
    // vp starts with the low m bits set, because every vertical delta of column 0 is +1 (D(i, 0) =
    // i); shifting by 64 would be undefined, so a full query uses the whole word. For example, m =
    // 3 gives 0b111.
    std::uint64_t vp = m == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << m) - 1;
    std::uint64_t vn = 0;
    // score follows D(m, j), the bottom cell of the current column, and starts at m for the empty
    // target prefix.
    std::uint64_t score = m;
    // Bit m - 1 stands for the last query position, so its horizontal delta is what moves score.
    const std::uint64_t top = std::uint64_t{1} << (m - 1);
    const std::uint64_t c = static_cast<std::uint64_t>(cutoff);
    for (std::uint64_t i = 0; i < n_t; ++i) {
        const std::uint64_t x = masks[target[i]] | vn;
        // The addition carries along runs of matching positions; d0 marks the cells whose diagonal
        // delta is zero.
        const std::uint64_t d0 = (((vp & x) + vp) ^ vp) | x;
        const std::uint64_t hp = vn | ~(d0 | vp);
        const std::uint64_t hn = vp & d0;
        if (hp & top) {
            ++score;
        } else if (hn & top) {
            --score;
        }
        // The 1 shifted in stands for the top row D(0, j) = j, which rises by one in every column.
        const std::uint64_t hp_shifted = (hp << 1) | 1;
        vp = (hn << 1) | ~(d0 | hp_shifted);
        vn = d0 & hp_shifted;
        // Each remaining target byte can lower score by at most one, so the bound can no longer be
        // met. For example, cutoff 2 with 3 bytes left and score 6 gives 5 < 6, and the call
        // returns 3.
        if (cutoff != -1 && c + (n_t - i - 1) < score) return cutoff + 1;
    }
    return static_cast<std::int64_t>(score);
}

}  // namespace

PreparedLevenshteinScoreU8 make_prepared_levenshtein(const std::uint8_t* query, std::uint64_t n) {
    PreparedLevenshteinScoreU8 p;
    // An empty query leaves every field at zero; the distance call then answers with the target
    // length.
    if (n == 0) return p;
    p.query.assign(query, query + n);
    p.query_size = n;
    if (n <= 64) {
        p.words = 1;
        p.single_word = true;
        p.masks.assign(256, 0);
        // For example, query "aba" gives masks['a'] = 0b101 and masks['b'] = 0b010.
        for (std::uint64_t i = 0; i < n; ++i) p.masks[query[i]] |= std::uint64_t{1} << i;
        return p;
    }
    p.words = (n + 63) / 64;
    p.masks.assign(256 * p.words, 0);
    // Row b holds its `words` words next to each other at b * words; position i goes to word i /
    // 64, bit i % 64.
    for (std::uint64_t i = 0; i < n; ++i) p.masks[query[i] * p.words + i / 64] |= std::uint64_t{1} << (i % 64);
    // For example, n = 130 gives words = 3 and bit 130 - 128 - 1 = 1; n = 128 gives words = 2 and
    // bit 63.
    p.last_bit = std::uint64_t{1} << (n - 64 * (p.words - 1) - 1);
    return p;
}

std::int64_t prepared_levenshtein_distance(const PreparedLevenshteinScoreU8& p, const std::uint8_t* target,
                                           std::uint64_t target_length, std::int64_t cutoff) {
    const std::uint64_t m = p.query_size;
    if (m == 0) return static_cast<std::int64_t>(target_length);
    if (target_length == 0) return static_cast<std::int64_t>(m);
    if (p.single_word) return single_word_distance(p, target, target_length, cutoff);
    const std::size_t words = static_cast<std::size_t>(p.words);
    // Up to 64 words, which is queries of at most 4096 bytes, the vectors need no heap.
    if (words <= kStackWords) {
        // The same vectors levenshtein_init_bit_vectors makes, on the stack.
        std::array<std::uint64_t, kStackWords> vp;
        std::array<std::uint64_t, kStackWords> vn;
        for (std::size_t w = 0; w < words; ++w) {
            vp[w] = ~std::uint64_t{0};
            vn[w] = 0;
        }
        // The top word holds only m % 64 positions; when m is a multiple of 64 it stays full.
        if (m % 64 != 0) vp[words - 1] = (std::uint64_t{1} << (m % 64)) - 1;
        return static_cast<std::int64_t>(levenshtein_myers_blocks(words, target, target_length, p.masks.data(),
                                                                  words, vp.data(), vn.data(), p.last_bit, m,
                                                                  cutoff));
    }
    std::vector<std::uint64_t> vp;
    std::vector<std::uint64_t> vn;
    levenshtein_init_bit_vectors(vp, vn, m);
    return static_cast<std::int64_t>(levenshtein_myers_blocks(words, target, target_length, p.masks.data(), words,
                                                              vp.data(), vn.data(), p.last_bit, m, cutoff));
}

}  // namespace quendril::levenshtein
