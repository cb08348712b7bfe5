// The portable build's prepared linear local score: a striped context of 8-,
// 16- or 32-bit lanes on the SWAR kernels, or the alignment pair itself for
// the scalar kernel (64-bit scores, and positive gap or mismatch scores, for
// which the striped kernels overshoot the textbook score).
#pragma once

#include <cstdint>
#include <variant>

#include <nanobind/nanobind.h>

#include "align/context/linear_context.h"
#include "input/alignment_pair.h"

namespace quendril::backend_swar::detail {

// A pair scored by the closed form and then the local row DP of its width,
// on every call.
struct ScalarLinearPair {
    AlignmentPair pair;
    std::int64_t match = 0;
    std::int64_t mismatch = 0;
    std::int64_t gap = 0;
};

// Alternatives 0 to 2 are the 8-, 16- and 32-bit lane contexts, 3 the scalar
// pair; a variant left valueless by a failed copy reads as index 255.
using SwarLinearScoreVariant = std::variant<SwLinearContext<std::int8_t>, SwLinearContext<std::int16_t>,
                                            SwLinearContext<std::int32_t>, ScalarLinearPair>;

struct PreparedSmithWatermanFarrarScore {
    SwarLinearScoreVariant score;
};

// The object of the pair's width: a context at 8, 16 and 32 bits, the scalar
// pair at 64 bits or when the gap or mismatch score is positive. Another
// width raises RuntimeError "unsupported Farrar score width".
PreparedSmithWatermanFarrarScore swar_build_prepared_score(const AlignmentPair& pair, std::int64_t match,
                                                           std::int64_t mismatch, std::int64_t gap);

// The score of smith_waterman_farrar_score for the same arguments; only the
// contexts' work vectors change. A valueless object raises
// std::bad_variant_access.
std::int64_t swar_prepared_score(PreparedSmithWatermanFarrarScore& prepared);

}  // namespace quendril::backend_swar::detail

namespace quendril::prepared {

namespace nb = nanobind;

// _prepare_smith_waterman_farrar_score of the portable build, entered after
// the gap pair is resolved: refuses different open and extend scores first.
backend_swar::detail::PreparedSmithWatermanFarrarScore swar_prepare_smith_waterman_farrar_score(
    nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
    std::int64_t gap_extend, std::int32_t width);
std::int64_t swar_smith_waterman_farrar_score_prepared(backend_swar::detail::PreparedSmithWatermanFarrarScore& prepared);

// The class under the Python name that _avx2 gives its own prepared score.
void register_swar_prepared_score_class(nb::module_& m);

}  // namespace quendril::prepared
