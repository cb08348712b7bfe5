// All-pairs kernels that score several short queries at once in segments of
// 8, 16, 32 or 64 bits. Declarations and plain records only: seen by
// baseline and AVX2 units alike.
#pragma once

#include <cstdint>

namespace quendril::cdist_simd {

// Longest query a segment holds: a whole 64-bit lane.
inline constexpr std::uint64_t packed_query_cap = 64;

// The metrics with a bit-parallel word step that fits a segment.
enum class PackedMetric : std::uint8_t { levenshtein, osa, indel, hamming };

// Segment width for queries of at most `longest` bytes (1 to 64): 8, 16, 32
// or 64.
inline unsigned packed_width(std::uint64_t longest) noexcept {
    return longest <= 8 ? 8 : longest <= 16 ? 16 : longest <= 32 ? 32 : 64;
}

// Queries per call of a packed kernel: two vectors of segments.
inline unsigned packed_capacity(unsigned width) noexcept { return 512 / width; }

// out_rows[q][j] = the `metric` distance of query q (1 to `width` bytes) and
// target j (at most 256 bytes), for n_queries <= packed_capacity(width)
// queries; with `normalized_rows` instead, normalized_rows[q][j] = its
// normalised similarity and out_rows is not used: 1 - d / max(m, n) for
// Levenshtein and OSA (0.0 once d reaches the longer length), 1 - d / (m + n)
// for Indel, 1 - d / m for Hamming (whose targets have the queries' length,
// m). The queries share the vectors' segments and step through one
// target at a time. Requires AVX2.
void edit_packed(PackedMetric metric, unsigned width, const std::uint8_t* const* queries,
                 const std::uint64_t* query_lens, unsigned n_queries, const std::uint8_t* const* targets,
                 const std::uint64_t* target_lens, std::uint64_t count, std::int64_t* const* out_rows,
                 double* const* normalized_rows);

// out_rows[q][j] = the Jaro similarity of query q (1 to `width` bytes) and
// target j (at most 256 bytes), for n_queries <= packed_capacity(width)
// queries: the queries share the vectors' segments and step through one
// target at a time. Requires AVX2.
void jaro_packed(unsigned width, const std::uint8_t* const* queries, const std::uint64_t* query_lens,
                 unsigned n_queries, const std::uint8_t* const* targets, const std::uint64_t* target_lens,
                 std::uint64_t count, double* const* out_rows);

}  // namespace quendril::cdist_simd
