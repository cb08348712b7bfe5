// The linear-gap score roads of the portable build: token pairs, the closed
// form of their token width, else the row DP, for every gap sign; and the
// striped Farrar road on 8-bit codes with its scalar fallbacks. The shared
// entry functions call these first when the installed backend asks for the
// portable roads.
#pragma once

#include <cstdint>

#include <nanobind/nanobind.h>

#include "align/context/linear_context.h"

namespace quendril {

namespace nb = nanobind;

struct AlignmentPair;

// The striped linear kernel of the module's lane policy under the portable
// build's names (the shared kernel and context, built on the SWAR ops).
std::int64_t swar_sw_linear_striped_score_i8(SwLinearContext<std::int8_t>& context);
std::int64_t swar_sw_linear_striped_score_i16(SwLinearContext<std::int16_t>& context);
std::int64_t swar_sw_linear_striped_score_i32(SwLinearContext<std::int32_t>& context);

// A local linear context with the per-symbol profile.
void swar_sw_linear_context_i8(SwLinearContext<std::int8_t>& context, const AlignmentPair& pair, std::int64_t match,
                               std::int64_t mismatch, std::int64_t gap);
void swar_sw_linear_context_i16(SwLinearContext<std::int16_t>& context, const AlignmentPair& pair,
                                std::int64_t match, std::int64_t mismatch, std::int64_t gap);
void swar_sw_linear_context_i32(SwLinearContext<std::int32_t>& context, const AlignmentPair& pair,
                                std::int64_t match, std::int64_t mismatch, std::int64_t gap);

// The striped kernels pad the query with mismatch cells and start every
// column's gaps at 0: with a positive gap or mismatch score they can return
// more than the textbook score, so those pairs take the row DP.
inline bool striped_linear_exact(std::int64_t mismatch, std::int64_t gap) noexcept {
    return mismatch <= 0 && gap <= 0;
}

// Closed form, then the local row DP of the cell width, on 8-bit codes.
// RuntimeError "unsupported Farrar score width" for another width.
std::int64_t sw_linear_scalar_score_by_width(std::uint8_t width, const std::uint8_t* query, std::uint64_t len_q,
                                             const std::uint8_t* target, std::uint64_t len_t, std::int64_t match,
                                             std::int64_t mismatch, std::int64_t gap);

// smith_waterman_score's linear road (and each target of its batch forms).
std::int64_t swar_smith_waterman_linear_score(nb::handle query, nb::handle target, std::int64_t match,
                                              std::int64_t mismatch, std::int64_t gap, std::int32_t width);
// needleman_wunsch_score's linear road (and each target of its batch form).
std::int64_t swar_needleman_wunsch_linear_score(nb::handle query, nb::handle target, std::int64_t match,
                                                std::int64_t mismatch, std::int64_t gap, std::int32_t width);
// smith_waterman_farrar_score's linear road: the alignment pair, then the
// striped kernel of its lane width, or the closed form and the scalar kernel.
std::int64_t swar_sw_linear_farrar_score(nb::handle query, nb::handle target, std::int64_t match,
                                         std::int64_t mismatch, std::int64_t gap, std::int32_t width);

}  // namespace quendril
