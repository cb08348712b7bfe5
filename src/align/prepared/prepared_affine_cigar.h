// The prepared affine CIGAR record: one converted pair, its four scores, the
// optimal score of the mode it was prepared for, and that mode.
#pragma once

#include <cstdint>
#include <optional>

#include <nanobind/nanobind.h>

#include "input/alignment_pair.h"

namespace quendril::profile_traceback {

namespace nb = nanobind;

// Which optimum `score` holds: a record serves only the CIGAR function of
// its own mode.
enum class AffineCigarMode : std::uint8_t {
    local = 0,   // _prepare_smith_waterman_affine_cigar
    global = 1,  // _prepare_needleman_wunsch_affine_cigar
};

struct PreparedAffineCigar {
    AlignmentPair pair;                // lane width, query and target tokens over one alphabet
    std::int64_t match = 0;            // match score
    std::int64_t mismatch = 0;         // mismatch score
    std::int64_t gap_open = 0;         // resolved gap open score
    std::int64_t gap_extend = 0;       // resolved gap extend score
    std::optional<std::int64_t> score;  // optimal score of `mode`; engaged in every built record
    AffineCigarMode mode = AffineCigarMode::local;
};

// The record of (query, target): `score` first (smith_waterman_affine_score
// or needleman_wunsch_affine_score, every route open, their errors first),
// then the pair (prepare_alignment_pair's errors). Callers have passed the
// AVX2 gate.
PreparedAffineCigar prepare_affine_cigar_local(nb::handle query, nb::handle target, std::int64_t match,
                                               std::int64_t mismatch, std::int64_t gap_open,
                                               std::int64_t gap_extend, std::int32_t width);
PreparedAffineCigar prepare_affine_cigar_global(nb::handle query, nb::handle target, std::int64_t match,
                                                std::int64_t mismatch, std::int64_t gap_open,
                                                std::int64_t gap_extend, std::int32_t width);

// Stores the pair of (query, target) and the given scores into a record.
PreparedAffineCigar construct_prepared_affine_cigar(nb::handle query, nb::handle target, std::int64_t match,
                                                    std::int64_t mismatch, std::int64_t gap_open,
                                                    std::int64_t gap_extend, std::int32_t width,
                                                    std::int64_t score, AffineCigarMode mode);

// Raises TypeError "_PreparedAffineCigar was prepared for local alignment;
// use _smith_waterman_affine_cigar_prepared" (or the global counterpart)
// unless the record was prepared for `mode`. The CIGAR readers call it first.
void require_prepared_affine_cigar_mode(const PreparedAffineCigar& prepared, AffineCigarMode mode);

}  // namespace quendril::profile_traceback
