// All-pairs kernels that score several short queries at once in segments of
// 8, 16, 32 or 64 bits. Declarations and plain records only: seen by
// baseline and AVX2 units alike.
#pragma once

#include <cstdint>

namespace quendril::cdist_simd {

// Targets per kernel group: two vectors of four lanes side by side.
inline constexpr std::uint64_t packed_group_size = 8;
// Longest query a segment holds: a whole 64-bit lane.
inline constexpr std::uint64_t packed_query_cap = 64;

// The metrics with a bit-parallel word step that fits a segment.
enum class PackedMetric : std::uint8_t { levenshtein, osa, indel };

// Targets sorted by length and stored column-wise, eight to a group: group g
// is `lens[8g + 7]`-or-fewer rows of eight bytes at `columns + offsets[g]`,
// byte l of row t being byte t of the group's target l (0 past its end).
struct PackedTargetsView {
    const std::uint8_t* columns = nullptr;
    const std::uint64_t* offsets = nullptr;  // per group
    const std::uint64_t* rows = nullptr;     // per group: the longest length in it
    const std::uint64_t* lens = nullptr;     // per slot, 8 per group (0 in padding slots)
    const std::uint64_t* slot_target = nullptr;  // per slot: index into the caller's targets
    std::uint64_t groups = 0;
    std::uint64_t count = 0;  // real slots; the rest of the last group is padding
};

// Segment width for queries of at most `longest` bytes (1 to 64): 8, 16, 32
// or 64.
inline unsigned packed_width(std::uint64_t longest) noexcept {
    return longest <= 8 ? 8 : longest <= 16 ? 16 : longest <= 32 ? 32 : 64;
}

// Edit distances: each 64-bit lane holds one target and 64 / width queries,
// so one vector step scores 8 to 64 pairs.
// out_rows[q][slot_target[s]] = the `metric` distance of query q (1 to
// `width` bytes) and the target of slot s, for n_queries <= 64 / width
// queries; with `normalized_rows` instead, normalized_rows[q][...] = its
// normalised similarity and out_rows is not used: 1 - d / max(m, n) for
// Levenshtein and OSA (0.0 once d reaches the longer length), 1 - d / (m + n)
// for Indel, 1.0 for two empty sides. Requires AVX2.
void edit_packed(PackedMetric metric, unsigned width, const std::uint8_t* const* queries,
                 const std::uint64_t* query_lens, unsigned n_queries, const PackedTargetsView& targets,
                 std::int64_t* const* out_rows, double* const* normalized_rows);

// Queries per call of the packed Jaro kernel: two vectors of segments.
inline unsigned jaro_packed_capacity(unsigned width) noexcept { return 512 / width; }

// out_rows[q][j] = the Jaro similarity of query q (1 to `width` bytes) and
// target j (at most 256 bytes), for n_queries <= jaro_packed_capacity(width)
// queries: the queries share the vectors' segments and step through one
// target at a time. Requires AVX2.
void jaro_packed(unsigned width, const std::uint8_t* const* queries, const std::uint64_t* query_lens,
                 unsigned n_queries, const std::uint8_t* const* targets, const std::uint64_t* target_lens,
                 std::uint64_t count, double* const* out_rows);

}  // namespace quendril::cdist_simd
