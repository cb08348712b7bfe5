// Checks shared by the substitution-matrix functions.
#include "align/matrix/matrix_inputs.h"

#include <string>

#include "bindings/errors.h"

namespace quendril::matrix {

namespace {

// Decimal text of a 128-bit unsigned value.
std::string decimal(unsigned __int128 value) {
    // Digits are produced least significant first and each is inserted at the front. For example,
    // 12 yields '2' and then "12". The do-while loop makes a value of 0 print as "0".
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

}  // namespace

void check_matrix_size(std::size_t length, std::uint64_t stride) {
    // The product is formed in 128 bits, so a large stride cannot wrap into a small 64-bit square
    // that happens to equal the buffer length.
    const unsigned __int128 square = static_cast<unsigned __int128>(stride) * stride;
    if (square == length) return;
    const std::string expected = decimal(square);
    throw_formatted(PyExc_ValueError, "matrix buffer size %zu does not match stride * stride = %s", length,
                    expected.c_str());
}

void check_indices(ByteView indices, std::uint64_t stride) {
    // From 256 on, no byte value can reach the stride, so the scan is skipped.
    if (stride > 0xFF) return;  // every byte is below it
    std::uint8_t largest = 0;
    for (std::size_t i = 0; i < indices.size; ++i) {
        if (indices.data[i] > largest) largest = indices.data[i];
    }
    // The size test covers empty input: with no bytes, largest stays 0, and stride 0 would
    // otherwise report index 0 as out of range.
    if (indices.size != 0 && largest >= stride) {
        throw_formatted(PyExc_ValueError, "alphabet index %u is out of range for stride %llu",
                        static_cast<unsigned>(largest), static_cast<unsigned long long>(stride));
    }
}

MatrixScores matrix_scores(ByteView matrix, std::uint64_t stride) {
    MatrixScores out;
    out.entries = reinterpret_cast<const std::int8_t*>(matrix.data);
    out.stride = stride;
    // An empty buffer keeps smallest, largest and magnitude at their zero defaults and skips the
    // scan.
    if (matrix.size == 0) return out;
    std::int8_t low = 127;
    std::int8_t high = -128;
    for (std::size_t i = 0; i < matrix.size; ++i) {
        const std::int8_t v = out.entries[i];
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
    out.smallest = low;
    out.largest = high;
    // The negation is done in int64, so an entry of -128 gives a magnitude of 128 instead of
    // overflowing int8.
    const std::uint64_t low_magnitude = low < 0 ? static_cast<std::uint64_t>(-std::int64_t{low}) : 0;
    const std::uint64_t high_magnitude = high > 0 ? static_cast<std::uint64_t>(high) : 0;
    out.magnitude = low_magnitude > high_magnitude ? low_magnitude : high_magnitude;
    return out;
}

std::uint64_t matrix_score_bound(std::uint64_t length_sum, const MatrixScores& matrix, std::int64_t gap_open,
                                 std::int64_t gap_extend) noexcept {
    // Only the entry magnitude and the two gap scores contribute; the other terms of
    // alignment_score_bound are passed as 0.
    return alignment_score_bound(length_sum, 0, static_cast<std::int64_t>(matrix.magnitude), 0, gap_open,
                                 gap_extend);
}

std::uint8_t matrix_lane_width(std::uint64_t score_bound) { return automatic_kernel_width(score_bound); }

void check_path_bound(std::uint64_t score_bound, bool affine) {
    // The affine programme stores minus infinity at or below -2^60, so its limit is 2^60 rather
    // than 2^63.
    const std::uint64_t limit = affine ? std::uint64_t{1} << 60 : std::uint64_t{1} << 63;
    if (score_bound >= limit) throw_overflow_error("alignment score bound exceeds the 64-bit kernel capacity");
}

}  // namespace quendril::matrix
