// Levenshtein distances of several short queries at once: each 64-bit lane
// holds one target and 64 / width queries in segments of `width` bits, so one
// vector step scores 8 to 32 pairs. Declarations and plain records only: seen
// by baseline and AVX2 units alike.
#pragma once

#include <cstdint>

namespace quendril::cdist_simd {

// Targets per kernel group: two vectors of four lanes side by side.
inline constexpr std::uint64_t packed_group_size = 8;
// Segment widths; a query fits the narrowest one that holds its length.
inline constexpr std::uint64_t packed_query_cap = 32;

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

// Segment width for queries of at most `longest` bytes (1 to 32): 8, 16 or 32.
inline unsigned packed_width(std::uint64_t longest) noexcept { return longest <= 8 ? 8 : longest <= 16 ? 16 : 32; }

// out_rows[q][slot_target[s]] = Levenshtein distance of query q (1 to
// `width` bytes) and the target of slot s, for n_queries <= 64 / width
// queries; with `normalized_rows` instead, normalized_rows[q][...] = its
// normalised similarity 1 - d / max(m, n) (1.0 for two empty sides, 0.0 once
// d reaches the longer length) and out_rows is not used. Requires AVX2.
void levenshtein_packed(unsigned width, const std::uint8_t* const* queries, const std::uint64_t* query_lens,
                        unsigned n_queries, const PackedTargetsView& targets, std::int64_t* const* out_rows,
                        double* const* normalized_rows);

}  // namespace quendril::cdist_simd
