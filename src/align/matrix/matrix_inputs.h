// Checks shared by the substitution-matrix functions: matrix size, alphabet
// indices, the entry range and the score bound.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/input_views.h"

namespace quendril::matrix {

// The TypeErrors of pair inputs that are not byte-compatible.
inline constexpr const char* kPairMessage =
    "matrix-mode alignment expects byte-compatible inputs (bytes or 1-byte unicode); use "
    "SubstitutionMatrix.encode to map sequences to alphabet indices.";
inline constexpr const char* kAffinePairMessage =
    "matrix-mode affine alignment expects byte-compatible inputs (bytes or 1-byte unicode); use "
    "SubstitutionMatrix.encode to map sequences to alphabet indices.";

// A stride x stride matrix of signed bytes, row = query index, column =
// target index, with its smallest entry (the fill value of padding slots).
struct MatrixScores {
    const std::int8_t* entries = nullptr;
    std::uint64_t stride = 0;
    std::int8_t smallest = 0;  // 0 for an empty matrix
    std::int8_t largest = 0;   // 0 for an empty matrix
    std::uint64_t magnitude = 0;  // largest |entry|, 0 to 128
};

// ValueError "matrix buffer size %zu does not match stride * stride = %s"
// unless `length` is exactly stride x stride (a square past 64 bits matches
// no length and is printed exactly).
void check_matrix_size(std::size_t length, std::uint64_t stride);

// ValueError when an index of `indices` is at or above `stride`: such an
// index would address entries outside the matrix.
void check_indices(ByteView indices, std::uint64_t stride);

// The matrix of a checked buffer, with its smallest and largest-magnitude entries.
MatrixScores matrix_scores(ByteView matrix, std::uint64_t stride);

// (length sum) x max(largest |entry|, |gap_open|, |gap_extend|), saturating
// at 2^64 - 1. Positive gap scores count with their magnitude too: a gap of
// k symbols never scores more than k times the larger one.
std::uint64_t matrix_score_bound(std::uint64_t length_sum, const MatrixScores& matrix, std::int64_t gap_open,
                                 std::int64_t gap_extend) noexcept;

// Lane width (8, 16, 32, 64) of a bound; OverflowError "alignment score bound
// exceeds the 64-bit kernel capacity" at 2^63 or more.
std::uint8_t matrix_lane_width(std::uint64_t score_bound);

// The path-statistics cells are plain 64-bit integers (the affine ones keep
// values at or below -2^60 for minus infinity): OverflowError, with the same
// message, when a score of the pair could leave that range.
void check_path_bound(std::uint64_t score_bound, bool affine);

}  // namespace quendril::matrix
