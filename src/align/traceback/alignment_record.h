// AlignmentPath records built from an operations string or a CIGAR text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bindings/result_classes.h"

namespace quendril::traceback {

// Fills an AlignmentPath: coordinates copied, CIGAR and statistics derived
// from the operations string (given in alignment order).
AlignmentPath make_alignment_record(std::int64_t score, std::uint64_t query_start, std::uint64_t query_end,
                                    std::uint64_t target_start, std::uint64_t target_end, const char* ops,
                                    std::size_t ops_length);

// The same from a CIGAR text, which is kept unchanged as `cigar`.
AlignmentPath make_alignment_record_from_cigar(std::int64_t score, std::uint64_t query_start,
                                               std::uint64_t query_end, std::uint64_t target_start,
                                               std::uint64_t target_end, const char* cigar,
                                               std::size_t cigar_length);

}  // namespace quendril::traceback
