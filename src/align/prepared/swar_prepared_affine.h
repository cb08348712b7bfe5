// The portable module's prepared affine score object (Python class
// _PreparedAffineScore there): one converted pair laid out for the packed-word
// kernels at 8, 16 or 32 bits, or a plain copy of the pair for the scalar
// 64-bit kernels. Every object scores both locally and globally.
#pragma once

#include <cstdint>
#include <variant>

#include <nanobind/nanobind.h>

#include "align/context/affine_context.h"
#include "input/alignment_pair.h"

namespace quendril::backend_swar::detail {

namespace nb = nanobind;

// The width-64 alternative: the pair and its four scores.
struct ScalarAffinePair {
    AlignmentPair pair;
    std::int64_t match = 0;
    std::int64_t mismatch = 0;
    std::int64_t gap_open = 0;
    std::int64_t gap_extend = 0;
};

// Alternatives 0 to 2: contexts of 8-, 16- and 32-bit lanes; 3: the scalar
// pair. A variant left valueless by a failed copy reads as tag 255 and
// scoring it raises "std::visit: variant is valueless". Copying deep-copies
// every vector; moving takes them over.
using SwarAffineScoreVariant = std::variant<AffinePairContext<std::int8_t>, AffinePairContext<std::int16_t>,
                                            AffinePairContext<std::int32_t>, ScalarAffinePair>;

struct PreparedAffineScore {
    SwarAffineScoreVariant context;
};

std::uint8_t prepared_affine_score_tag(const PreparedAffineScore& prepared) noexcept;

// The object of a prepared pair; RuntimeError "unsupported SWAR affine score
// width" for a width other than 8, 16, 32 or 64.
PreparedAffineScore swar_build_prepared_affine_score(const AlignmentPair& pair, std::int64_t match,
                                                     std::int64_t mismatch, std::int64_t gap_open,
                                                     std::int64_t gap_extend);

// The three prepare functions: the alignment pair of the inputs (its errors
// unchanged), then the object. Equal open and extend scores are accepted.
PreparedAffineScore swar_prepare_affine_score(nb::handle query, nb::handle target, std::int64_t match,
                                              std::int64_t mismatch, std::int64_t gap_open,
                                              std::int64_t gap_extend, std::int32_t width);

// Local and global scores of one object; only its work vectors change.
std::int64_t swar_prepared_affine_local_score(PreparedAffineScore& prepared);
std::int64_t swar_prepared_affine_global_score(PreparedAffineScore& prepared);

void register_swar_prepared_affine_score_class(nb::module_& m);

}  // namespace quendril::backend_swar::detail
