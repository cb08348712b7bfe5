// Working state of the striped linear-gap kernels (local and global) for one
// query and one target at one lane width.
#pragma once

#include <cstdint>
#include <vector>

#include "align/kernels/aligned_storage.h"
#include "input/compact_alphabet.h"

namespace quendril {

struct AlignmentPair;

template <class T>
struct SwLinearContext {
    T gap{};                                    // linear gap score in the lane type
    std::int64_t known_score = 0;               // closed-form score, final when `solved`
    bool solved = false;                        // the kernels return known_score without running
    std::uint64_t query_length = 0;             // query tokens
    std::uint64_t target_length = 0;            // target tokens
    std::uint64_t segment_count = 0;            // ceil(query_length / lanes); 0 when solved or a side is empty
    std::int32_t lazy_f_mode = 0;               // stored unchanged; every caller passes 0
    SymbolRowTable symbol_row{};                // target symbol -> alphabet code; 0xFFFF absent
    std::vector<std::uint64_t> column_offsets;  // profile row start of each target position
    AlignedVector<T> profile;                   // striped query profile
    AlignedVector<T> h_prev;                    // H column read as the previous one when a run starts
    AlignedVector<T> h_cur;                     // H column written first
    AlignedVector<T> e;                         // striped E column; empty in global contexts
};

// Fills `context` for a local linear kernel run: closed form first; when it
// does not settle the score and both sides are non-empty, the target alphabet,
// the profile of the chosen form, one column offset per target position and
// three zeroed work vectors. On failure everything built is released.
// profile_mode: 0 automatic, 1 and 4 per symbol, 2 per target position,
// 3 per block of block_size target positions.
template <class T>
void sw_linear_prepared_context(SwLinearContext<T>& context, const AlignmentPair& pair, std::int64_t match,
                                std::int64_t mismatch, std::int64_t gap, std::int32_t profile_mode,
                                std::uint64_t block_size, std::int32_t lazy_f_mode, bool prefer_position_profile);

extern template void sw_linear_prepared_context<std::int8_t>(SwLinearContext<std::int8_t>&, const AlignmentPair&,
                                                             std::int64_t, std::int64_t, std::int64_t, std::int32_t,
                                                             std::uint64_t, std::int32_t, bool);
extern template void sw_linear_prepared_context<std::int16_t>(SwLinearContext<std::int16_t>&, const AlignmentPair&,
                                                              std::int64_t, std::int64_t, std::int64_t,
                                                              std::int32_t, std::uint64_t, std::int32_t, bool);
extern template void sw_linear_prepared_context<std::int32_t>(SwLinearContext<std::int32_t>&, const AlignmentPair&,
                                                              std::int64_t, std::int64_t, std::int64_t,
                                                              std::int32_t, std::uint64_t, std::int32_t, bool);
extern template void sw_linear_prepared_context<std::int64_t>(SwLinearContext<std::int64_t>&, const AlignmentPair&,
                                                              std::int64_t, std::int64_t, std::int64_t,
                                                              std::int32_t, std::uint64_t, std::int32_t, bool);

// Named members; only the 16- and 32-bit ones choose a per-position profile
// automatically, so only they take prefer_position_profile.
void sw_linear_prepared_context_i8(SwLinearContext<std::int8_t>& context, const AlignmentPair& pair,
                                   std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                   std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode);
void sw_linear_prepared_context_i16(SwLinearContext<std::int16_t>& context, const AlignmentPair& pair,
                                    std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                    std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode,
                                    bool prefer_position_profile);
void sw_linear_prepared_context_i32(SwLinearContext<std::int32_t>& context, const AlignmentPair& pair,
                                    std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                    std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode,
                                    bool prefer_position_profile);
void sw_linear_prepared_context_i64(SwLinearContext<std::int64_t>& context, const AlignmentPair& pair,
                                    std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                    std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode);

// Release e, h_cur, h_prev, profile and then column_offsets.
void destroy_sw_linear_context_i8(SwLinearContext<std::int8_t>& context) noexcept;
void destroy_sw_linear_context_i16(SwLinearContext<std::int16_t>& context) noexcept;
void destroy_sw_linear_context_i32(SwLinearContext<std::int32_t>& context) noexcept;
void destroy_sw_linear_context_i64(SwLinearContext<std::int64_t>& context) noexcept;

}  // namespace quendril
