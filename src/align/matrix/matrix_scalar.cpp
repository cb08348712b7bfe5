// Scalar local score of substitution-matrix mode: one row of H and D at a time.
#include "align/matrix/matrix_scalar.h"

#include <algorithm>
#include <vector>

namespace quendril::matrix {

std::int64_t sw_matrix_scalar_score(const std::uint8_t* query, std::uint64_t query_length,
                                    const std::uint8_t* target, std::uint64_t target_length,
                                    const MatrixScores& matrix, std::int64_t gap_open, std::int64_t gap_extend) {
    if (query_length == 0 || target_length == 0) return 0;
    const std::size_t m = static_cast<std::size_t>(target_length);
    // h[j] = H(i, j), del[j] = D(i, j) (last operation 'D'); row 0 has H = 0
    // and no D, so row 1 opens every vertical gap.
    std::vector<std::int64_t> h(m + 1, 0);
    std::vector<std::int64_t> del(m + 1, 0);
    std::int64_t best = 0;
    for (std::uint64_t i = 1; i <= query_length; ++i) {
        const std::int8_t* scores = matrix.entries + query[i - 1] * matrix.stride;
        std::int64_t diagonal = h[0];  // H(i - 1, 0) = 0
        std::int64_t left = 0;         // H(i, 0)
        std::int64_t ins = 0;          // I(i, j - 1); none before column 1
        for (std::size_t j = 1; j <= m; ++j) {
            const std::int64_t up = h[j];
            const std::int64_t d = i == 1 ? up + gap_open : std::max(up + gap_open, del[j] + gap_extend);
            ins = j == 1 ? left + gap_open : std::max(left + gap_open, ins + gap_extend);
            const std::int64_t v = std::max({std::int64_t{0}, d, ins, diagonal + scores[target[j - 1]]});
            del[j] = d;
            diagonal = up;
            h[j] = v;
            left = v;
            best = std::max(best, v);
        }
    }
    return best;
}

}  // namespace quendril::matrix
