// The general local CIGAR that the trade CIGAR falls back to.
#pragma once

#include <cstdint>
#include <string>

#include <nanobind/nanobind.h>

namespace quendril::traceback {

// CIGAR text of the local alignment, the text smith_waterman_cigar returns
// for these arguments (empty when the best local score is 0 or less). Tests
// AVX2 first and raises the input errors of the alignment pair.
std::string smith_waterman_cigar_core(nanobind::handle query, nanobind::handle target, std::int64_t match,
                                      std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                      std::int32_t width);

}  // namespace quendril::traceback
