// Building the prepared affine CIGAR record and checking its mode.
#include "align/prepared/prepared_affine_cigar.h"

#include <utility>

#include "align/drivers/score_drivers.h"
#include "bindings/backend.h"
#include "bindings/errors.h"
#include "input/farrar_preprocess.h"

namespace quendril::profile_traceback {

// The pair is converted first. If prepare_alignment_pair throws, the exception propagates and no
// record is returned. Otherwise the scores, the given optimum and the mode are copied in, so
// `score` is always engaged in a record built here.
PreparedAffineCigar construct_prepared_affine_cigar(nb::handle query, nb::handle target, std::int64_t match,
                                                    std::int64_t mismatch, std::int64_t gap_open,
                                                    std::int64_t gap_extend, std::int32_t width,
                                                    std::int64_t score, AffineCigarMode mode) {
    PreparedAffineCigar record;
    record.pair = prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width);
    record.match = match;
    record.mismatch = mismatch;
    record.gap_open = gap_open;
    record.gap_extend = gap_extend;
    record.score = score;
    record.mode = mode;
    return record;
}

// The local optimum is computed before the pair is converted, so scoring errors surface ahead of
// conversion errors. The same handles are then read a second time by prepare_alignment_pair.
PreparedAffineCigar prepare_affine_cigar_local(nb::handle query, nb::handle target, std::int64_t match,
                                               std::int64_t mismatch, std::int64_t gap_open,
                                               std::int64_t gap_extend, std::int32_t width) {
    const std::int64_t score =
        smith_waterman_affine_score(query, target, match, mismatch, gap_open, gap_extend, width);
    return construct_prepared_affine_cigar(query, target, match, mismatch, gap_open, gap_extend, width, score,
                                           AffineCigarMode::local);
}

// Same order as the local path: the global optimum first, then the record, tagged global.
PreparedAffineCigar prepare_affine_cigar_global(nb::handle query, nb::handle target, std::int64_t match,
                                                std::int64_t mismatch, std::int64_t gap_open,
                                                std::int64_t gap_extend, std::int32_t width) {
    const std::int64_t score =
        needleman_wunsch_affine_score(query, target, match, mismatch, gap_open, gap_extend, width);
    return construct_prepared_affine_cigar(query, target, match, mismatch, gap_open, gap_extend, width, score,
                                           AffineCigarMode::global);
}

// A matching mode returns at once. Otherwise the message names the mode the record holds and the
// function that accepts it; with two modes, any record not prepared for local gets the global
// message.
void require_prepared_affine_cigar_mode(const PreparedAffineCigar& prepared, AffineCigarMode mode) {
    if (prepared.mode == mode) return;
    if (prepared.mode == AffineCigarMode::local) {
        throw_type_error(
            "_PreparedAffineCigar was prepared for local alignment; use _smith_waterman_affine_cigar_prepared");
    }
    throw_type_error(
        "_PreparedAffineCigar was prepared for global alignment; use _needleman_wunsch_affine_cigar_prepared");
}

}  // namespace quendril::profile_traceback
