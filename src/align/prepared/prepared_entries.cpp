// Python-facing bodies of the prepared-object functions and their classes.
#include "align/prepared/prepared_entries.h"

#include <optional>
#include <utility>
#include <vector>

#include "align/drivers/batch_drivers.h"
#include "align/kernels/batch_scores.h"
#include "align/prepared/swar_prepared_affine.h"
#include "align/drivers/score_drivers.h"
#include "align/prepared/swar_prepared_linear.h"
#include "bindings/backend.h"
#include "bindings/errors.h"
#include "input/alignment_batch.h"
#include "input/alignment_pair.h"
#include "input/farrar_preprocess.h"
#include "input/input_views.h"

namespace quendril::prepared {

namespace {

// Converts the inputs, builds with `build`, and frees the pair on every exit.
template <class Build>
auto make_from_pair(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                    std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width, Build build) {
    // The pair is a local value, so its converted buffers are released when this returns or when
    // `build` throws; the cast hands the builder a read-only view, and every builder here takes
    // the pair by const reference.
    AlignmentPair pair = prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width);
    return build(static_cast<const AlignmentPair&>(pair), match, mismatch, gap_open, gap_extend);
}

// Reads `targets` once into a fast sequence, converts the batch, builds with
// `build`; the converted batch is freed on every exit.
template <class Build>
auto make_from_batch(nb::handle query, nb::handle targets, std::int64_t match, std::int64_t mismatch,
                     std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width, Build build) {
    // PySequence_Fast gives a new reference to a list or tuple, or null with a TypeError carrying
    // this message when `targets` cannot be iterated; `steal` takes that reference, so it is
    // released on every exit.
    const nb::object items =
        nb::steal(PySequence_Fast(targets.ptr(), "targets must be a sequence of target sequences"));
    // A null result leaves the Python error set, and python_error rethrows it unchanged.
    if (!items.is_valid()) throw nb::python_error();
    // The item array points into `items`, which stays alive until this function returns, so the
    // batch is converted while the borrowed items are still valid.
    const AlignmentBatch batch = prepare_alignment_batch(
        query, PySequence_Fast_ITEMS(items.ptr()), static_cast<std::size_t>(PySequence_Fast_GET_SIZE(items.ptr())),
        match, mismatch, gap_open, gap_extend, width);
    // Unlike the pair builders, batch builders also receive the lane width, which the linear
    // lambdas pass on as `w`.
    return build(batch, match, mismatch, gap_open, gap_extend, width);
}

using farrar_fixed_kernel::detail::KeptBatch;
using farrar_fixed_kernel::detail::PreparedBatchMode;
using farrar_fixed_kernel::detail::PreparedBatchRoad;

using PairScore = std::int64_t (*)(nb::handle, nb::handle, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                                   std::int32_t);

// The road of the one-shot batch functions for positive gap scores: the pair
// function on every target. Scores depend only on which symbols are equal,
// so the kept tokens stand in for the inputs.
std::vector<std::int64_t> per_target_scores(const KeptBatch& kept, PairScore pair_score) {
    // Wraps the kept query tokens as one bytes object and reuses it for every call; each target is
    // wrapped in turn, so the pair function converts the tokens again as fresh input. For three
    // kept targets this makes three calls and returns three scores in target order.
    const std::vector<std::uint8_t>& query_tokens = kept.batch.query_tokens;
    const nb::bytes query(query_tokens.data(), query_tokens.size());
    std::vector<std::int64_t> scores;
    // Reserves one slot per target, so an empty batch gives an empty vector without calling the
    // pair function.
    scores.reserve(kept.batch.target_tokens.size());
    for (const auto& tokens : kept.batch.target_tokens) {
        const nb::bytes target(tokens.data(), tokens.size());
        scores.push_back(
            pair_score(query, target, kept.match, kept.mismatch, kept.gap_open, kept.gap_extend, kept.width));
    }
    return scores;
}

// Passes silently when the object was built for the requested mode; otherwise the TypeError names
// the functions that suit the mode the object was built for.
void require_batch_mode(const PreparedScoreBatchAvx2& prepared, PreparedBatchMode mode) {
    if (prepared.mode == mode) return;
    if (prepared.mode == PreparedBatchMode::local) {
        throw_type_error(
            "_PreparedScoreBatch was prepared for local alignment; use _smith_waterman_scores_prepared or "
            "_smith_waterman_farrar_scores_prepared");
    }
    // Every mode other than local reaches this point, so the message always speaks of global
    // alignment.
    throw_type_error("_PreparedScoreBatch was prepared for global alignment; use _needleman_wunsch_scores_prepared");
}

// The automatic-width roads of the one-shot functions on the kept batch;
// empty where they would run the striped loop of the batch's width, which
// the prepared context holds.
std::optional<std::vector<std::int64_t>> local_automatic(const KeptBatch& kept) {
    // Tries the across-targets driver first and returns its scores when it gives any. When it does
    // not, the narrow-first drivers are used, or an empty result leaves the work to the prepared
    // context.
    const AlignmentBatch& batch = kept.batch;
    auto scores = sw_batch_scores_across_targets(batch, kept.match, kept.mismatch, kept.gap_open, kept.gap_extend);
    if (scores) return scores;
    // The first pass on saturating 8-bit lanes, as its dispatchers take it.
    for (const std::int64_t score : {kept.match, kept.mismatch, kept.gap_open, kept.gap_extend}) {
        // Each score must lie in -127..127, so -128 is refused as well; for example a match of 200
        // gives an empty result and the caller visits the stored context.
        if (score < -127 || score > 127) return std::nullopt;
    }
    // The narrow first pass would run at 8 bits, which is this batch's own width, so the stored
    // 8-bit context serves instead.
    if (batch.width == 8) return std::nullopt;
    // Equal open and extend scores take the linear narrow-first driver with that single gap score;
    // any other pair takes the affine driver with both.
    if (kept.gap_open == kept.gap_extend) {
        return sw_linear_batch_scores_narrow_first(batch, kept.match, kept.mismatch, kept.gap_open);
    }
    return sw_affine_batch_scores_narrow_first(batch, kept.match, kept.mismatch, kept.gap_open, kept.gap_extend);
}

// The global road has no narrow-first step: when the across-targets driver gives nothing, the
// caller visits the stored context.
std::optional<std::vector<std::int64_t>> global_automatic(const KeptBatch& kept) {
    return nw_batch_scores_across_targets(kept.batch, kept.match, kept.mismatch, kept.gap_open, kept.gap_extend);
}

using AutomaticScores = std::optional<std::vector<std::int64_t>> (*)(const KeptBatch&);

// Picks one road in a fixed order. The per-target road runs the pair function, then the automatic
// road is tried, and the visit of the stored striped context handles everything left, including a
// striped road, an empty automatic result and a valueless context.
template <class Prepared, class Visit>
Int64Array batch_scores(Prepared& prepared, Visit visit, PairScore pair_score, AutomaticScores automatic) {
    const KeptBatch& kept = prepared.kept;
    // A valueless object fails in the visit whatever its road.
    if (kept.road != PreparedBatchRoad::striped && !prepared.context.valueless_by_exception()) {
        // The per-target road skips the automatic drivers entirely, so positive gap scores are
        // scored target by target with the one-shot pair function.
        if (kept.road == PreparedBatchRoad::per_target) {
            return vector_to_ndarray_i64(per_target_scores(kept, pair_score));
        }
        // An empty optional falls through to the visit below rather than returning.
        if (auto scores = automatic(kept)) return vector_to_ndarray_i64(std::move(*scores));
    }
    // The visit receives the whole prepared object, so it can read the context variant the builder
    // filled.
    return vector_to_ndarray_i64(visit(prepared));
}

}  // namespace

// When require_linear_gaps returns, gap_open is passed as both open and extend, and the lambda
// ignores the extend argument, so the single gap score the linear builder sees is always gap_open.
PreparedScoreAvx2 prepare_smith_waterman_farrar_score(nb::handle query, nb::handle target, std::int64_t match,
                                                      std::int64_t mismatch, std::int64_t gap_open,
                                                      std::int64_t gap_extend, std::int32_t width) {
    if (gap_open != gap_extend) require_linear_gaps();
    // The lambda changes the builder's five-argument call into the four-argument linear builder.
    return make_from_pair(query, target, match, mismatch, gap_open, gap_open, width,
                          [](const AlignmentPair& pair, std::int64_t m, std::int64_t x, std::int64_t gap,
                             std::int64_t) { return farrar_fixed_kernel::detail::build_prepared_score(pair, m, x, gap); });
}

// The affine builder already has the five-argument shape make_from_pair calls, so it is passed
// directly.
PreparedAffineScoreAvx2 prepare_smith_waterman_affine_score(nb::handle query, nb::handle target,
                                                            std::int64_t match, std::int64_t mismatch,
                                                            std::int64_t gap_open, std::int64_t gap_extend,
                                                            std::int32_t width) {
    return make_from_pair(query, target, match, mismatch, gap_open, gap_extend, width,
                          farrar_fixed_kernel::detail::build_prepared_affine_score_sw);
}

// Same as the local builder but with the global builder, whose contexts come from the global make
// functions.
PreparedAffineScoreAvx2 prepare_needleman_wunsch_affine_score(nb::handle query, nb::handle target,
                                                              std::int64_t match, std::int64_t mismatch,
                                                              std::int64_t gap_open, std::int64_t gap_extend,
                                                              std::int32_t width) {
    return make_from_pair(query, target, match, mismatch, gap_open, gap_extend, width,
                          farrar_fixed_kernel::detail::build_prepared_affine_score_nw);
}

// The backend check runs before any access to the stored context.
std::int64_t smith_waterman_farrar_score_prepared(PreparedScoreAvx2& prepared) {
    require_backend();
    return farrar_fixed_kernel::detail::visit_prepared_score_sw(prepared);
}

std::int64_t smith_waterman_affine_score_prepared(PreparedAffineScoreAvx2& prepared) {
    require_backend();
    // Unlike the Farrar variant below, a pair built with positive gap scores is scored by the
    // scalar kernel on its kept tokens.
    return farrar_fixed_kernel::detail::prepared_affine_local_score(prepared);
}

std::int64_t smith_waterman_affine_farrar_score_prepared(PreparedAffineScoreAvx2& prepared) {
    require_backend();
    // Always the striped kernel, even when positive gap tokens were kept.
    return farrar_fixed_kernel::detail::visit_prepared_affine_score_sw(prepared);
}

std::int64_t needleman_wunsch_affine_score_prepared(PreparedAffineScoreAvx2& prepared) {
    require_backend();
    return farrar_fixed_kernel::detail::visit_prepared_affine_score_nw(prepared);
}

// The open score is passed as both gap scores, as in the linear pair builder, and the lambda
// forwards only the single gap and the width.
PreparedScoreBatchAvx2 prepare_smith_waterman_scores(nb::handle query, nb::handle targets, std::int64_t match,
                                                     std::int64_t mismatch, std::int64_t gap_open,
                                                     std::int64_t gap_extend, std::int32_t width) {
    if (gap_open != gap_extend) require_linear_gaps();
    return make_from_batch(query, targets, match, mismatch, gap_open, gap_open, width,
                           [](const AlignmentBatch& batch, std::int64_t m, std::int64_t x, std::int64_t gap,
                              std::int64_t, std::int32_t w) {
                               return farrar_fixed_kernel::detail::build_prepared_score_batch_sw(batch, m, x, gap, w);
                           });
}

// The same path as the local batch builder, ending in the global batch builder.
PreparedScoreBatchAvx2 prepare_needleman_wunsch_scores(nb::handle query, nb::handle targets, std::int64_t match,
                                                       std::int64_t mismatch, std::int64_t gap_open,
                                                       std::int64_t gap_extend, std::int32_t width) {
    if (gap_open != gap_extend) require_linear_gaps();
    return make_from_batch(query, targets, match, mismatch, gap_open, gap_open, width,
                           [](const AlignmentBatch& batch, std::int64_t m, std::int64_t x, std::int64_t gap,
                              std::int64_t, std::int32_t w) {
                               return farrar_fixed_kernel::detail::build_prepared_score_batch_nw(batch, m, x, gap, w);
                           });
}

// The affine batch builder takes the full six-argument call, gap pair and width included, so it is
// passed directly.
PreparedAffineScoreBatchAvx2 prepare_smith_waterman_affine_scores(nb::handle query, nb::handle targets,
                                                                  std::int64_t match, std::int64_t mismatch,
                                                                  std::int64_t gap_open, std::int64_t gap_extend,
                                                                  std::int32_t width) {
    return make_from_batch(query, targets, match, mismatch, gap_open, gap_extend, width,
                           farrar_fixed_kernel::detail::build_prepared_affine_score_batch_sw);
}

PreparedAffineScoreBatchAvx2 prepare_needleman_wunsch_affine_scores(nb::handle query, nb::handle targets,
                                                                    std::int64_t match, std::int64_t mismatch,
                                                                    std::int64_t gap_open, std::int64_t gap_extend,
                                                                    std::int32_t width) {
    return make_from_batch(query, targets, match, mismatch, gap_open, gap_extend, width,
                           farrar_fixed_kernel::detail::build_prepared_affine_score_batch_nw);
}

// The mode check comes before any scoring, so a globally built object raises TypeError here; the
// per-target road uses smith_waterman_score.
Int64Array smith_waterman_scores_prepared(PreparedScoreBatchAvx2& prepared) {
    require_backend();
    require_batch_mode(prepared, PreparedBatchMode::local);
    return batch_scores(prepared, farrar_fixed_kernel::detail::visit_prepared_score_batch_sw, &smith_waterman_score,
                        local_automatic);
}

// Same stored context and visit as smith_waterman_scores_prepared; only the pair function of the
// per-target road differs.
Int64Array smith_waterman_farrar_scores_prepared(PreparedScoreBatchAvx2& prepared) {
    require_backend();
    require_batch_mode(prepared, PreparedBatchMode::local);
    return batch_scores(prepared, farrar_fixed_kernel::detail::visit_prepared_score_batch_sw,
                        &smith_waterman_farrar_score, local_automatic);
}

// The global pair function and the across-targets global driver serve the per-target and automatic
// roads.
Int64Array needleman_wunsch_scores_prepared(PreparedScoreBatchAvx2& prepared) {
    require_backend();
    require_batch_mode(prepared, PreparedBatchMode::global);
    return batch_scores(prepared, farrar_fixed_kernel::detail::visit_prepared_score_batch_nw,
                        &needleman_wunsch_score, global_automatic);
}

// No mode check is made for the affine batch class; the local visit and pair function are chosen
// here.
Int64Array smith_waterman_affine_scores_prepared(PreparedAffineScoreBatchAvx2& prepared) {
    require_backend();
    return batch_scores(prepared, farrar_fixed_kernel::detail::visit_prepared_affine_score_batch_sw,
                        &smith_waterman_score, local_automatic);
}

// Differs from the call above only in the per-target pair function, smith_waterman_farrar_score.
Int64Array smith_waterman_affine_farrar_scores_prepared(PreparedAffineScoreBatchAvx2& prepared) {
    require_backend();
    return batch_scores(prepared, farrar_fixed_kernel::detail::visit_prepared_affine_score_batch_sw,
                        &smith_waterman_farrar_score, local_automatic);
}

// The global affine visit with needleman_wunsch_score and the global automatic road.
Int64Array needleman_wunsch_affine_scores_prepared(PreparedAffineScoreBatchAvx2& prepared) {
    require_backend();
    return batch_scores(prepared, farrar_fixed_kernel::detail::visit_prepared_affine_score_batch_nw,
                        &needleman_wunsch_score, global_automatic);
}

// Input that is not byte-compatible returns None instead of raising; otherwise the view over the
// query's bytes is handed to the builder, and the result is moved into the new Python object.
nb::object prepare_levenshtein_score(nb::handle query) {
    const TextKind kind = classify_text_input(query);
    if (!is_byte_compatible(kind)) return nb::none();
    const ByteView view = text_view_of(query, kind);
    return nb::cast(levenshtein::make_prepared_levenshtein(view.data, view.size), nb::rv_policy::move);
}

// The target is classified before score_cutoff is read, so a rejected target returns None without
// reading the cutoff.
nb::object levenshtein_score_prepared(const PreparedLevenshteinScoreU8& prepared, nb::handle target,
                                      nb::handle score_cutoff) {
    const TextKind kind = classify_text_input(target);
    if (!is_byte_compatible(kind)) return nb::none();
    const ByteView view = text_view_of(target, kind);
    const std::int64_t cutoff = read_score_cutoff(score_cutoff);
    // The distance comes back as a Python int.
    return nb::int_(levenshtein::prepared_levenshtein_distance(prepared, view.data, view.size, cutoff));
}

// Registers the type with no methods or properties.
void register_prepared_affine_cigar_class(nb::module_& m) { nb::class_<PreparedAffineCigar>(m, "_PreparedAffineCigar"); }

// A portable backend registers the SWAR class in place of the AVX2 one, and the early return keeps
// both from being registered.
void register_prepared_score_class(nb::module_& m) {
    if (backend_portable_alignment()) {
        register_swar_prepared_score_class(m);
        return;
    }
    nb::class_<PreparedScoreAvx2>(m, "_PreparedSmithWatermanFarrarScore");
}

void register_prepared_affine_score_class(nb::module_& m) {
    // Returning the void call ends the function on the portable backend, in the same way as the
    // early return above.
    if (backend_portable_alignment()) return backend_swar::detail::register_swar_prepared_affine_score_class(m);
    nb::class_<PreparedAffineScoreAvx2>(m, "_PreparedAffineScore");
}

void register_prepared_score_batch_class(nb::module_& m) {
    // Both batch classes are registered only when the module registers the batch prepared entries.
    if (registers(Entry::batch_prepared)) nb::class_<PreparedScoreBatchAvx2>(m, "_PreparedScoreBatch");
}

void register_prepared_affine_score_batch_class(nb::module_& m) {
    if (registers(Entry::batch_prepared)) nb::class_<PreparedAffineScoreBatchAvx2>(m, "_PreparedAffineScoreBatch");
}

// Exposes the query_size and single_word fields as read-only properties; the class has no
// constructor here, so objects come from prepare_levenshtein_score.
void register_prepared_levenshtein_class(nb::module_& m) {
    nb::class_<PreparedLevenshteinScoreU8>(m, "_PreparedLevenshteinScore")
        .def_prop_ro(
            "query_size", [](const PreparedLevenshteinScoreU8& p) { return p.query_size; },
            nb::rv_policy::reference_internal)
        .def_prop_ro(
            "single_word", [](const PreparedLevenshteinScoreU8& p) { return p.single_word; },
            nb::rv_policy::reference_internal);
}

}  // namespace quendril::prepared
