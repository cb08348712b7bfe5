// Working state of the striped affine-gap kernels (local and global) for one
// query and one target at one lane width.
#pragma once

#include <cstdint>
#include <vector>

#include "align/kernels/aligned_storage.h"
#include "input/compact_alphabet.h"

namespace quendril {

struct AlignmentPair;

template <class T>
struct AffinePairContext {
    T gap_open{};                               // score of a gap's first symbol
    T gap_extend{};                             // score of each further symbol
    std::uint64_t query_length = 0;             // query tokens
    std::uint64_t target_length = 0;            // target tokens
    std::uint64_t segment_count = 0;            // ceil(query_length / lanes); 0 when a side is empty
    SymbolRowTable symbol_row{};                // target symbol -> profile row; 0xFFFF absent
    std::vector<std::uint64_t> column_offsets;  // profile row start of each target position
    AlignedVector<T> profile;                   // one striped row per distinct target symbol
    AlignedVector<T> h_prev;                    // H column read as the previous one when a run starts
    AlignedVector<T> h_cur;                     // H column written first
    AlignedVector<T> e;                         // striped E column carried across target positions
    AlignedVector<T> nw_h_boundary;             // cached global H first column; empty here
    AlignedVector<T> nw_e_boundary;             // cached global E first column; empty here
};

// Fills `context` from the pair: gap scores narrowed to T, lengths, and when
// both sides are non-empty the target alphabet, the per-symbol profile, one
// column offset per target position and zeroed work vectors.
template <class T>
void affine_pair_context(AffinePairContext<T>& context, const AlignmentPair& pair, std::int64_t match,
                         std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend);

extern template void affine_pair_context<std::int8_t>(AffinePairContext<std::int8_t>&, const AlignmentPair&,
                                                      std::int64_t, std::int64_t, std::int64_t, std::int64_t);
extern template void affine_pair_context<std::int16_t>(AffinePairContext<std::int16_t>&, const AlignmentPair&,
                                                       std::int64_t, std::int64_t, std::int64_t, std::int64_t);
extern template void affine_pair_context<std::int32_t>(AffinePairContext<std::int32_t>&, const AlignmentPair&,
                                                       std::int64_t, std::int64_t, std::int64_t, std::int64_t);
extern template void affine_pair_context<std::int64_t>(AffinePairContext<std::int64_t>&, const AlignmentPair&,
                                                       std::int64_t, std::int64_t, std::int64_t, std::int64_t);

void affine_pair_context_i8(AffinePairContext<std::int8_t>& context, const AlignmentPair& pair, std::int64_t match,
                            std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend);
void affine_pair_context_i16(AffinePairContext<std::int16_t>& context, const AlignmentPair& pair,
                             std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                             std::int64_t gap_extend);
void affine_pair_context_i32(AffinePairContext<std::int32_t>& context, const AlignmentPair& pair,
                             std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                             std::int64_t gap_extend);
void affine_pair_context_i64(AffinePairContext<std::int64_t>& context, const AlignmentPair& pair,
                             std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                             std::int64_t gap_extend);

// Release nw_e_boundary, nw_h_boundary, e, h_cur, h_prev, profile and then
// column_offsets.
void destroy_affine_pair_context_i8(AffinePairContext<std::int8_t>& context) noexcept;
void destroy_affine_pair_context_i16(AffinePairContext<std::int16_t>& context) noexcept;
void destroy_affine_pair_context_i32(AffinePairContext<std::int32_t>& context) noexcept;
void destroy_affine_pair_context_i64(AffinePairContext<std::int64_t>& context) noexcept;

}  // namespace quendril
