// Jaro similarity: a scalar window scan for any lengths and a bit-parallel
// form for byte runs of at most 64; common prefixes for Jaro-Winkler.
#include "metrics/jaro.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "metrics/jaro_multiword.h"
#include "metrics/word_ops.h"

namespace quendril::metrics {

// Callers return 0.0 before reaching here when there are no matches, because (m - t) / m divides
// by m; three matches, two differing pairs and lengths 4 and 5 give (0.75 + 0.6 + 2/3) / 3 ≈
// 0.672.
double jaro_value(std::size_t matches, std::size_t differing, std::size_t a_length,
                  std::size_t b_length) {
    const double m = static_cast<double>(matches);
    // Integer division halves the count of differing pairs, so an odd count rounds down before
    // conversion.
    const double t = static_cast<double>(differing / 2);
    return ((m / static_cast<double>(a_length) + m / static_cast<double>(b_length)) + (m - t) / m) / 3.0;
}

namespace {

// Two empty inputs score 1.0 and one empty input scores 0.0; inputs where either side exceeds 64
// go to jaro_multiword, so the scan below only sees short inputs.
template <class T>
double jaro_scalar(const T* a, std::size_t a_length, const T* b, std::size_t b_length) {
    if (a_length == 0 && b_length == 0) return 1.0;
    if (a_length == 0 || b_length == 0) return 0.0;
    // Above one word the bit-parallel search over several words is faster.
    if (a_length > 64 || b_length > 64) return jaro_multiword(a, a_length, b, b_length);
    // For lengths 6 and 8 the radius is 8 / 2 - 1 = 3, so query position i searches target
    // positions i - 3 to i + 3, clipped to the target.
    const std::size_t window = jaro_match_radius(a_length, b_length);
    std::vector<std::uint8_t> a_flags(a_length, 0);
    std::vector<std::uint8_t> b_flags(b_length, 0);
    std::size_t matches = 0;
    // Each query position claims the first free equal target position in its window.
    for (std::size_t i = 0; i < a_length; ++i) {
        // lo is clamped at 0 so the unsigned subtraction cannot wrap, and hi is clamped to the
        // last target index.
        const std::size_t lo = i > window ? i - window : 0;
        const std::size_t hi = std::min(b_length - 1, i + window);
        for (std::size_t k = lo; k <= hi; ++k) {
            if (!b_flags[k] && b[k] == a[i]) {
                a_flags[i] = 1;
                b_flags[k] = 1;
                ++matches;
                break;
            }
        }
    }
    // No matches means no transposition pass and no division by zero in jaro_value.
    if (matches == 0) return 0.0;
    // The n-th matched query symbol pairs with the n-th matched target symbol.
    std::size_t differing = 0;
    // k walks the target flags in order; the number of flagged targets equals matches, so the
    // inner while never passes b_length.
    std::size_t k = 0;
    for (std::size_t i = 0; i < a_length; ++i) {
        if (!a_flags[i]) continue;
        while (!b_flags[k]) ++k;
        if (a[i] != b[k]) ++differing;
        ++k;
    }
    return jaro_value(matches, differing, a_length, b_length);
}

// The loop stops at the first unequal position or at min(cap, a_length, b_length), whichever comes
// first.
template <class T>
std::uint64_t common_prefix(const T* a, std::size_t a_length, const T* b, std::size_t b_length, std::uint64_t cap) {
    const std::uint64_t limit = std::min<std::uint64_t>(cap, std::min(a_length, b_length));
    std::uint64_t i = 0;
    while (i < limit && a[i] == b[i]) ++i;
    return i;
}

// Bits lo..hi set (lo <= hi <= 63).
std::uint64_t bit_range(std::size_t lo, std::size_t hi) {
    // hi of 63 is handled apart because shifting by 64 is undefined; lo 2 and hi 4 give 0b11111
    // with 0b11 cleared, which is 0b11100.
    const std::uint64_t upto = hi >= 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (hi + 1)) - 1;
    return upto & ~((std::uint64_t{1} << lo) - 1);
}

}  // namespace

// Each width wrapper runs jaro_scalar, so even short byte inputs take the scalar scan here, unlike
// jaro_bytes.
double jaro_kernel_u8(const std::uint8_t* a, std::size_t a_length, const std::uint8_t* b, std::size_t b_length) {
    return jaro_scalar(a, a_length, b, b_length);
}
double jaro_kernel_u16(const std::uint16_t* a, std::size_t a_length, const std::uint16_t* b, std::size_t b_length) {
    return jaro_scalar(a, a_length, b, b_length);
}
double jaro_kernel_u32(const std::uint32_t* a, std::size_t a_length, const std::uint32_t* b, std::size_t b_length) {
    return jaro_scalar(a, a_length, b, b_length);
}
double jaro_kernel_u64(const std::uint64_t* a, std::size_t a_length, const std::uint64_t* b, std::size_t b_length) {
    return jaro_scalar(a, a_length, b, b_length);
}

// table row x has bit i set for each query position i holding byte x, so one AND finds every equal
// query position.
double jaro_bitparallel_word(const std::uint8_t* a, std::size_t a_length, const std::uint8_t* b,
                             std::size_t b_length) {
    if (a_length == 0 && b_length == 0) return 1.0;
    if (a_length == 0 || b_length == 0) return 0.0;
    // Masks hold one bit per position; longer runs take the scalar form.
    if (a_length > 64 || b_length > 64) return jaro_scalar(a, a_length, b, b_length);
    const std::size_t window = jaro_match_radius(a_length, b_length);
    std::array<std::uint64_t, 256> table{};
    for (std::size_t i = 0; i < a_length; ++i) table[a[i]] |= std::uint64_t{1} << i;
    std::uint64_t claimed = 0;
    std::uint64_t matched = 0;
    // Each target position claims the lowest free equal query position in its
    // window; with one half-width on both sides this claims the same pairs as
    // the scalar scan.
    for (std::size_t k = 0; k < b_length; ++k) {
        const std::size_t lo = k > window ? k - window : 0;
        // Once the window's start passes the last query position, no later target position can
        // match, so the loop ends early.
        if (lo > a_length - 1) break;
        const std::size_t hi = std::min(a_length - 1, k + window);
        // Candidates are the equal query positions inside the window that no earlier target has
        // claimed.
        const std::uint64_t candidates = table[b[k]] & ~claimed & bit_range(lo, hi);
        if (candidates != 0) {
            matched |= std::uint64_t{1} << k;
            // candidates & (~candidates + 1) keeps only the lowest set bit, for example 0b10100
            // becomes 0b00100, which claims the lowest free query position.
            claimed |= candidates & (~candidates + 1);
        }
    }
    if (claimed == 0) return 0.0;
    // matched gains one bit exactly when claimed gains one, so both masks hold the same number of
    // set bits.
    const auto matches = static_cast<std::size_t>(metrics::popcount64(claimed));
    std::size_t differing = 0;
    std::uint64_t q = claimed;
    std::uint64_t t = matched;
    // Clearing the lowest bit of both masks each round pairs the n-th claimed query position with
    // the n-th matched target position.
    while (q != 0) {
        const int i = std::countr_zero(q);
        const int k = std::countr_zero(t);
        if (a[i] != b[k]) ++differing;
        q &= q - 1;
        t &= t - 1;
    }
    return jaro_value(matches, differing, a_length, b_length);
}

// Inputs where both sides fit in 64 take the bit-parallel form; the rest go to jaro_scalar, which
// passes them on to jaro_multiword.
double jaro_bytes(const std::uint8_t* a, std::size_t a_length, const std::uint8_t* b, std::size_t b_length) {
    if (a_length > 64 || b_length > 64) return jaro_scalar(a, a_length, b, b_length);
    return jaro_bitparallel_word(a, a_length, b, b_length);
}

std::uint64_t common_prefix_length_u8(const std::uint8_t* a, std::size_t a_length, const std::uint8_t* b,
                                      std::size_t b_length, std::uint64_t cap) {
    return common_prefix(a, a_length, b, b_length, cap);
}
std::uint64_t common_prefix_length_u16(const std::uint16_t* a, std::size_t a_length, const std::uint16_t* b,
                                       std::size_t b_length, std::uint64_t cap) {
    return common_prefix(a, a_length, b, b_length, cap);
}
std::uint64_t common_prefix_length_u32(const std::uint32_t* a, std::size_t a_length, const std::uint32_t* b,
                                       std::size_t b_length, std::uint64_t cap) {
    return common_prefix(a, a_length, b, b_length, cap);
}
std::uint64_t common_prefix_length_u64(const std::uint64_t* a, std::size_t a_length, const std::uint64_t* b,
                                       std::size_t b_length, std::uint64_t cap) {
    return common_prefix(a, a_length, b, b_length, cap);
}

// A Jaro value of 0.8 with a prefix of 3 and a weight of 0.1 gives 0.3 × 0.2 + 0.8 = 0.86.
double jaro_winkler_boost(double jaro, std::uint64_t prefix_length, double prefix_weight) {
    return ((static_cast<double>(prefix_length) * prefix_weight) * (1.0 - jaro)) + jaro;
}

}  // namespace quendril::metrics
