// Scalar byte kernels for inputs beyond the four-lane kernels' length classes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "batch/batch_kernels.h"

namespace quendril::batch_scalar {

namespace {

std::int64_t clamp_to_cutoff(std::uint64_t d, std::int64_t cutoff) {
    const auto distance = static_cast<std::int64_t>(d);
    // A negative cutoff returns the distance itself; with d = 5 and cutoff 3 the result is 4, and
    // with cutoff 5 it is 5.
    return cutoff >= 0 && distance > cutoff ? cutoff + 1 : distance;
}

}  // namespace

std::int64_t levenshtein_bytes(const std::uint8_t* a, std::uint64_t m, const std::uint8_t* b, std::uint64_t n,
                               std::int64_t cutoff) {
    // An empty side returns the other length unclamped, matching the kernels' rule that an empty
    // target yields m whatever its cutoff.
    if (m == 0) return static_cast<std::int64_t>(n);
    if (n == 0) return static_cast<std::int64_t>(m);
    std::vector<std::uint64_t> row(m + 1);
    for (std::uint64_t i = 0; i <= m; ++i) row[i] = i;
    for (std::uint64_t j = 1; j <= n; ++j) {
        // One row over the query: `diagonal` carries the previous row's value at i - 1 before it
        // is overwritten, and `up` is the previous row's value at i.
        std::uint64_t diagonal = row[0];
        row[0] = j;
        for (std::uint64_t i = 1; i <= m; ++i) {
            const std::uint64_t up = row[i];
            row[i] = std::min({up + 1, row[i - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return clamp_to_cutoff(row[m], cutoff);
}

std::int64_t osa_bytes(const std::uint8_t* a, std::uint64_t m, const std::uint8_t* b, std::uint64_t n,
                       std::int64_t limit) {
    if (m == 0) return static_cast<std::int64_t>(n);
    if (n == 0) return static_cast<std::int64_t>(m);
    // Rows over the query for target positions i - 2, i - 1 and i.
    std::vector<std::uint64_t> two_back(m + 1), previous(m + 1), current(m + 1);
    for (std::uint64_t j = 0; j <= m; ++j) previous[j] = j;
    for (std::uint64_t i = 1; i <= n; ++i) {
        current[0] = i;
        for (std::uint64_t j = 1; j <= m; ++j) {
            std::uint64_t v = std::min(previous[j] + 1, previous[j - 1] + (a[j - 1] != b[i - 1]));
            v = std::min(v, current[j - 1] + 1);
            // An adjacent swap is taken only when both pairs cross-match, adding 1 to the cell two
            // rows and two columns back, as in "ab" against "ba" giving 1.
            if (j > 1 && i > 1 && a[j - 1] == b[i - 2] && a[j - 2] == b[i - 1]) v = std::min(v, two_back[j - 2] + 1);
            current[j] = v;
        }
        // These two swaps turn the rows so `two_back` holds the old `previous` and `previous`
        // holds the row just computed; `current` keeps stale values that the next pass overwrites
        // in full.
        std::swap(two_back, previous);
        std::swap(previous, current);
    }
    return clamp_to_cutoff(previous[m], limit);
}

double jaro_bytes(const std::uint8_t* a, std::uint64_t m, const std::uint8_t* b, std::uint64_t n) {
    if (m == 0 && n == 0) return 1.0;
    if (m == 0 || n == 0) return 0.0;
    const std::uint64_t big = std::max(m, n);
    // The match window is half the longer length minus one, so lengths 6 and 4 give 2; the `big <
    // 2` test keeps length 1 from wrapping below zero.
    const std::uint64_t window = big < 2 ? 0 : big / 2 - 1;
    std::vector<char> a_flag(m, 0), b_flag(n, 0);
    std::uint64_t matches = 0;
    for (std::uint64_t i = 0; i < m; ++i) {
        const std::uint64_t lo = i > window ? i - window : 0;
        const std::uint64_t hi = std::min(n, i + window + 1);
        for (std::uint64_t k = lo; k < hi; ++k) {
            // Each query byte claims the first unclaimed equal target byte within the window, and
            // a claimed target byte is never matched again.
            if (!b_flag[k] && a[i] == b[k]) {
                a_flag[i] = b_flag[k] = 1;
                ++matches;
                break;
            }
        }
    }
    if (matches == 0) return 0.0;
    std::uint64_t differing = 0;
    for (std::uint64_t i = 0, k = 0; i < m; ++i) {
        if (!a_flag[i]) continue;
        while (!b_flag[k]) ++k;
        if (a[i] != b[k]) ++differing;
        ++k;
    }
    const double md = static_cast<double>(matches);
    // Half of the out-of-order matches are counted, rounded down: 3 differing gives 1
    // transposition.
    const double t = static_cast<double>(differing / 2);
    // "MARTHA" against "MARHTA": 6 matches, 2 differing, t = 1, so (1 + 1 + 5/6) / 3 ≈ 0.944.
    return ((md / static_cast<double>(m) + md / static_cast<double>(n)) + (md - t) / md) / 3.0;
}

std::int64_t indel_bytes(const std::uint8_t* a, std::uint64_t m, const std::uint8_t* b, std::uint64_t n) {
    // `row[m]` ends as the length of the longest common subsequence; with either side empty it
    // stays 0, giving m + n.
    std::vector<std::uint64_t> row(m + 1, 0);
    for (std::uint64_t j = 0; j < n; ++j) {
        std::uint64_t diagonal = 0;
        for (std::uint64_t i = 1; i <= m; ++i) {
            const std::uint64_t up = row[i];
            row[i] = a[i - 1] == b[j] ? diagonal + 1 : std::max(up, row[i - 1]);
            diagonal = up;
        }
    }
    // "abc" against "ac" has a common subsequence of length 2, so 3 + 2 - 4 = 1 deletion.
    return static_cast<std::int64_t>(m + n - 2 * row[m]);
}

}  // namespace quendril::batch_scalar
