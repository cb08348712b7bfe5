// Multi-word bit-parallel LCS: V starts all ones and V' = (V + (V & M)) |
// (V & ~M), the addition's carry running from word to word; every zero bit
// of V is one LCS symbol. Bits above the query in the top word never meet a
// pattern bit, so they stay ones and need no mask.
#include "metrics/indel_multiword.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "metrics/block_patterns.h"
#include "metrics/edit_band.h"
#include "metrics/word_ops.h"

namespace quendril::metrics {

namespace {

// s[0..N) += u[0..N) as one number from a carry of 0 (N <= 4): the fixed
// kernels need neither a carry in nor out, which add_words sets and reads.
template <std::size_t N>
[[gnu::always_inline]] inline void add_from_zero(std::uint64_t* s, const std::uint64_t* u) noexcept {
    static_assert(N >= 1 && N <= 4);
    if constexpr (N == 1) {
        s[0] += u[0];
    } else if constexpr (N == 2) {
        asm("addq %[u0], %[s0]\n\tadcq %[u1], %[s1]"
            : [s0] "+r"(s[0]), [s1] "+r"(s[1])
            : [u0] "r"(u[0]), [u1] "r"(u[1])
            : "cc");
    } else if constexpr (N == 3) {
        asm("addq %[u0], %[s0]\n\tadcq %[u1], %[s1]\n\tadcq %[u2], %[s2]"
            : [s0] "+r"(s[0]), [s1] "+r"(s[1]), [s2] "+r"(s[2])
            : [u0] "r"(u[0]), [u1] "r"(u[1]), [u2] "r"(u[2])
            : "cc");
    } else {
        asm("addq %[u0], %[s0]\n\tadcq %[u1], %[s1]\n\tadcq %[u2], %[s2]\n\tadcq %[u3], %[s3]"
            : [s0] "+r"(s[0]), [s1] "+r"(s[1]), [s2] "+r"(s[2]), [s3] "+r"(s[3])
            : [u0] "r"(u[0]), [u1] "r"(u[1]), [u2] "r"(u[2]), [u3] "r"(u[3])
            : "cc");
    }
}

// One column over N words of V in memory (N <= 4), the carry in and out
// through the flags: loads, masks, one ADC chain, stores. Word by word each
// carry went through setc and a byte add.
template <std::size_t N>
[[gnu::always_inline]] inline unsigned char step_chunk(unsigned char carry, std::uint64_t* __restrict v,
                                                       const std::uint64_t* __restrict p) noexcept {
    std::uint64_t s[N], u[N], r[N];
    for (std::size_t w = 0; w < N; ++w) {
        s[w] = v[w];
        u[w] = s[w] & p[w];
        r[w] = s[w] ^ u[w];
    }
    carry = add_words<N>(carry, s, u);
    for (std::size_t w = 0; w < N; ++w) v[w] = s[w] | r[w];
    return carry;
}

// One column over words [0, count) of V in memory, from a carry of 0.
[[gnu::always_inline]] inline void step_span(std::uint64_t* __restrict v, const std::uint64_t* __restrict p,
                                             std::size_t count) noexcept {
    unsigned char carry = 0;
    std::size_t w = 0;
    for (; w + 4 <= count; w += 4) carry = step_chunk<4>(carry, v + w, p + w);
    switch (count - w) {
        case 3: step_chunk<3>(carry, v + w, p + w); break;
        case 2: step_chunk<2>(carry, v + w, p + w); break;
        case 1: step_chunk<1>(carry, v + w, p + w); break;
        default: break;
    }
}

// The whole matrix for W <= 4 words, V held in registers. Not vectorised:
// vector ORs after the scalar ADC chain sent every word through the stack.
template <std::size_t W, class Patterns>
[[gnu::optimize("no-tree-slp-vectorize", "no-tree-loop-vectorize")]] std::uint64_t lcs_fixed(
    Patterns& patterns, std::size_t target_length) {
    std::uint64_t v[W];
    for (std::size_t w = 0; w < W; ++w) v[w] = ~std::uint64_t{0};
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t* p = patterns.acquire(j);
        std::uint64_t u[W], rest[W];
        for (std::size_t w = 0; w < W; ++w) {
            u[w] = v[w] & p[w];
            rest[w] = v[w] ^ u[w];
        }
        add_from_zero<W>(v, u);
        for (std::size_t w = 0; w < W; ++w) v[w] |= rest[w];
        patterns.release(j);
    }
    std::uint64_t lcs = 0;
    for (std::size_t w = 0; w < W; ++w) lcs += static_cast<std::uint64_t>(popcount64(~v[w]));
    return lcs;
}

// Five to eight words: the low four in registers, the high ones on the
// stack, stepped in chunks (with all eight in registers the masks spilled
// every column).
template <std::size_t W, class Patterns>
[[gnu::optimize("no-tree-slp-vectorize", "no-tree-loop-vectorize")]] std::uint64_t lcs_fixed_split(
    Patterns& patterns, std::size_t target_length) {
    static_assert(W > 4 && W <= 8);
    std::uint64_t v[W];
    for (std::size_t w = 0; w < W; ++w) v[w] = ~std::uint64_t{0};
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t* p = patterns.acquire(j);
        const unsigned char carry = step_chunk<4>(0, v, p);
        step_chunk<W - 4>(carry, v + 4, p + 4);
        patterns.release(j);
    }
    std::uint64_t lcs = 0;
    for (std::size_t w = 0; w < W; ++w) lcs += static_cast<std::uint64_t>(popcount64(~v[w]));
    return lcs;
}

// Not vectorised, as below: SSE halves of the chunks went through the stack.
template <class Patterns>
[[gnu::optimize("no-tree-slp-vectorize", "no-tree-loop-vectorize")]] std::uint64_t lcs_blocks(
    Patterns& patterns, std::size_t target_length) {
    const std::size_t words = patterns.words();
    switch (words) {
        case 2: return lcs_fixed<2>(patterns, target_length);
        case 3: return lcs_fixed<3>(patterns, target_length);
        case 4: return lcs_fixed<4>(patterns, target_length);
        case 5: return lcs_fixed_split<5>(patterns, target_length);
        case 6: return lcs_fixed_split<6>(patterns, target_length);
        case 7: return lcs_fixed_split<7>(patterns, target_length);
        case 8: return lcs_fixed_split<8>(patterns, target_length);
        default: break;
    }
    if (words == 1) return lcs_fixed<1>(patterns, target_length);
    std::vector<std::uint64_t> v(words, ~std::uint64_t{0});
    std::uint64_t* __restrict vw = v.data();
    for (std::size_t j = 0; j < target_length; ++j) {
        step_span(vw, patterns.acquire(j), words);
        patterns.release(j);
    }
    std::uint64_t lcs = 0;
    for (std::uint64_t word : v) lcs += static_cast<std::uint64_t>(popcount64(~word));
    return lcs;
}

// Columns between the band's checks of its bound: a check counts the band's
// words, so a rare one costs little, and a failed run learns it at most this
// many columns late.
constexpr std::size_t kCheckColumns = 32;

// The LCS within the band of bound k on the Indel distance, or false once
// that distance must exceed k, with `stop` the column where the run gave up.
// Words below the band keep their last state and words below it have not
// started (all ones); the first word stepped takes a carry of 0, as if the row
// above it stopped growing. Both read the cells outside as no greater than
// they are, so every computed LCS cell is at most the true one and equal
// along any alignment of Indel cost at most k (whose cells lie in the band):
// when m + n - 2 LCS' <= k, LCS' is exact.
template <class Patterns>
[[gnu::optimize("no-tree-slp-vectorize", "no-tree-loop-vectorize")]] bool lcs_banded(
    Patterns& patterns, std::size_t query_length, std::size_t target_length, std::uint64_t k, std::uint64_t& lcs,
    std::size_t& stop) {
    const Band band = band_of(query_length, target_length, k);
    const auto m = static_cast<std::int64_t>(query_length);
    const auto d = m - static_cast<std::int64_t>(target_length);
    const std::size_t words = patterns.words();
    std::vector<std::uint64_t> v(words, ~std::uint64_t{0});
    std::uint64_t* __restrict vw = v.data();
    std::size_t first = 0;
    std::int64_t frozen = 0;  // LCS symbols in the words below `first`
    for (std::size_t j = 1; j <= target_length; ++j) {
        const auto col = static_cast<std::int64_t>(j);
        const std::size_t last = block_of_row(std::min(m, col + band.hi));
        if (col + band.lo > 1) {
            for (const std::size_t top = std::min(block_of_row(col + band.lo), last); first < top; ++first)
                frozen += popcount64(~vw[first]);
        }
        step_span(vw + first, patterns.acquire(j - 1) + first, last + 1 - first);
        patterns.release(j - 1);
        if (j % kCheckColumns == 0) {
            // A cell in block b has Indel cost i + j - 2 LCS(i, j), and
            // LCS(i, j) is at most the LCS up to the block's bottom row.
            const std::int64_t c = d + col;
            std::int64_t best = INT64_MAX;
            std::int64_t below = frozen;
            for (std::size_t b = first; b <= last; ++b) {
                below += popcount64(~vw[b]);
                best = std::min(best, col - 2 * below + least_detour(first_path_row(b), c));
            }
            if (best > static_cast<std::int64_t>(k)) {
                stop = j;
                return false;
            }
        }
    }
    stop = target_length;
    std::uint64_t total = 0;
    for (std::uint64_t word : v) total += static_cast<std::uint64_t>(popcount64(~word));
    if (query_length + target_length - 2 * total > k) return false;
    lcs = total;
    return true;
}

// Up to this many query words the whole matrix runs in registers or in
// chunks on the stack, and a band of half the words costs about as much as
// the whole matrix once a failed run is counted.
constexpr std::size_t kFixedWords = 8;

// The largest bound whose band is worth a run, 0 when none is.
std::uint64_t widest_band_bound(std::size_t query_length, std::size_t target_length, std::size_t words) {
    const std::uint64_t gap = length_gap(query_length, target_length);
    if (!worth_a_band(query_length, target_length, gap, words)) return 0;
    std::uint64_t lo = gap, hi = gap + 128 * static_cast<std::uint64_t>(words);
    while (lo < hi) {  // worth_a_band holds at lo and fails at hi
        const std::uint64_t mid = lo + (hi - lo + 1) / 2;
        if (worth_a_band(query_length, target_length, mid, words)) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// Long pairs: a band of a first bound; when it fails at column j of n the
// distance grows about k per j columns, so the next bound is at least that
// estimate (with a margin) and at least twice the last. Once the estimate
// needs a band costing more than half the full matrix, the full matrix.
template <class Patterns>
std::uint64_t lcs_route(Patterns& patterns, std::size_t query_length, std::size_t target_length) {
    const std::size_t words = patterns.words();
    if (words <= kFixedWords) return lcs_blocks(patterns, target_length);
    const std::uint64_t widest = widest_band_bound(query_length, target_length, words);
    std::uint64_t k = first_doubling_bound(query_length, target_length, words);
    while (k <= widest) {
        std::uint64_t lcs = 0;
        std::size_t stop = target_length;
        const bool ok = lcs_banded(patterns, query_length, target_length, k, lcs, stop);
        if (ok) return lcs;
        const std::uint64_t estimate = k * target_length / std::max<std::size_t>(stop, 1);
        const std::uint64_t next = std::max(2 * k, estimate + estimate / 4);
        // Past the widest band: its run still pays when the estimate fits.
        if (next > widest && k < widest && estimate + estimate / 32 <= widest) k = widest;
        else k = next;
    }
    return lcs_blocks(patterns, target_length);
}

// Two to four query words: a direct table of 256 rows, cleared whole (4 to 8
// KiB, one vector memset) and read without the byte-to-row step.
template <std::size_t W>
class DirectByteColumns {
public:
    DirectByteColumns(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target)
        : target_(target) {
        std::memset(rows_, 0, sizeof rows_);
        for (std::size_t i = 0; i < query_length; ++i) rows_[query[i]][i / 64] |= std::uint64_t{1} << (i % 64);
    }
    DirectByteColumns(const DirectByteColumns&) = delete;
    DirectByteColumns& operator=(const DirectByteColumns&) = delete;
    static constexpr std::size_t words() noexcept { return W; }
    const std::uint64_t* acquire(std::size_t j) const noexcept { return rows_[target_[j]]; }
    void release(std::size_t) const noexcept {}

private:
    const std::uint8_t* target_;
    std::uint64_t rows_[256][W];
};

template <std::size_t W>
std::uint64_t lcs_direct(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                         std::size_t target_length) {
    DirectByteColumns<W> patterns(query, query_length, target);
    return lcs_blocks(patterns, target_length);
}

template <class T>
std::uint64_t lcs_tokens(const T* query, std::size_t query_length, const T* target, std::size_t target_length) {
    if (query_length == 0 || target_length == 0) return 0;
    TokenPatterns<T> patterns(query, query_length, target, target_length);
    return lcs_route(patterns, query_length, target_length);
}

}  // namespace

std::uint64_t lcs_multiword(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                            std::size_t target_length) {
    if (query_length == 0 || target_length == 0) return 0;
    std::uint64_t lcs = 0;
    switch ((query_length + 63) / 64) {
        case 2: return lcs_direct<2>(query, query_length, target, target_length);
        case 3: return lcs_direct<3>(query, query_length, target, target_length);
        case 4: return lcs_direct<4>(query, query_length, target, target_length);
        default: break;
    }
    if (with_stack_columns(query, query_length, target,
                           [&](auto& patterns) { lcs = lcs_route(patterns, query_length, target_length); }))
        return lcs;
    return lcs_multiword(ByteTable(query, query_length), target, target_length);
}
std::uint64_t lcs_multiword(const ByteTable& table, const std::uint8_t* target, std::size_t target_length) {
    if (table.words == 0 || target_length == 0) return 0;
    ByteColumns patterns(table, target);
    return lcs_route(patterns, table.length, target_length);
}
std::uint64_t lcs_multiword(const std::uint16_t* query, std::size_t query_length, const std::uint16_t* target,
                            std::size_t target_length) {
    return lcs_tokens(query, query_length, target, target_length);
}
std::uint64_t lcs_multiword(const std::uint32_t* query, std::size_t query_length, const std::uint32_t* target,
                            std::size_t target_length) {
    return lcs_tokens(query, query_length, target, target_length);
}
std::uint64_t lcs_multiword(const std::uint64_t* query, std::size_t query_length, const std::uint64_t* target,
                            std::size_t target_length) {
    return lcs_tokens(query, query_length, target, target_length);
}

}  // namespace quendril::metrics
