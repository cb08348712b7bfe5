// Batch, top-k and pinned striped score drivers.
#include "align/drivers/batch_drivers.h"

#include <utility>

#include "align/drivers/portable_affine.h"
#include "align/drivers/portable_linear.h"
#include "align/drivers/score_drivers.h"
#include "align/drivers/sw_pair_scores.h"
#include "align/drivers/wide_route.h"
#include "align/kernels/batch_scores.h"
#include "align/kernels/sw_kernels.h"
#include "batch/top_k.h"
#include "bindings/backend.h"
#include "bindings/errors.h"
#include "input/alignment_batch.h"
#include "input/farrar_preprocess.h"
#include "input/token_arrays.h"

namespace quendril {

namespace {

// The targets, read once into a fast sequence that every road then shares:
// a generator is never asked twice and the item count cannot change under
// the scorer.
class TargetItems {
public:
    explicit TargetItems(nb::handle targets) {
        reject_single_text_targets(targets.type());
        sequence_ = nb::steal(PySequence_Fast(targets.ptr(), "targets must be a sequence of target sequences"));
        if (!sequence_.is_valid()) throw nb::python_error();
        items_ = PySequence_Fast_ITEMS(sequence_.ptr());
        count_ = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(sequence_.ptr()));
    }
    PyObject* const* items() const noexcept { return items_; }
    std::size_t size() const noexcept { return count_; }

private:
    nb::object sequence_;
    PyObject** items_ = nullptr;
    std::size_t count_ = 0;
};

// Positive gap scores leave the striped batch kernels for the pair roads; so
// do linear gaps in the portable build, which scores target by target.
bool takes_batch_road(std::int64_t gap_open, std::int64_t gap_extend) {
    if (gap_open == gap_extend && backend_portable_alignment()) return false;
    return gap_open <= 0 && gap_extend <= 0;
}

// The batch roads: one alignment batch, then the batch kernels of the gap
// model. An explicit width runs the striped batch loops at that width.
std::vector<std::int64_t> local_batch_scores(nb::handle query, const TargetItems& targets, std::int64_t match,
                                             std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                             std::int32_t width) {
    if (auto wide = wide_batch_scores(false, query, targets.items(), targets.size(), match, mismatch, gap_open,
                                      gap_extend, width)) {
        return std::move(*wide);
    }
    AlignmentBatch batch =
        prepare_alignment_batch(query, targets.items(), targets.size(), match, mismatch, gap_open, gap_extend, width);
    // An automatic width leaves the lanes to the driver: a first pass on
    // saturating 8-bit lanes (across targets when there are enough of them),
    // the batch's width only for the high scores.
    if (width == 0) {
        if (auto scores = sw_batch_scores_across_targets(batch, match, mismatch, gap_open, gap_extend)) {
            return std::move(*scores);
        }
        if (gap_open == gap_extend) return sw_linear_batch_scores_narrow_first(batch, match, mismatch, gap_open);
        return sw_affine_batch_scores_narrow_first(batch, match, mismatch, gap_open, gap_extend);
    }
    if (gap_open == gap_extend) return sw_linear_batch_scores(batch, match, mismatch, gap_open);
    return sw_affine_batch_scores(batch, match, mismatch, gap_open, gap_extend);
}

std::vector<std::int64_t> global_batch_scores(nb::handle query, const TargetItems& targets, std::int64_t match,
                                              std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                              std::int32_t width) {
    if (auto wide = wide_batch_scores(true, query, targets.items(), targets.size(), match, mismatch, gap_open,
                                      gap_extend, width)) {
        return std::move(*wide);
    }
    AlignmentBatch batch =
        prepare_alignment_batch(query, targets.items(), targets.size(), match, mismatch, gap_open, gap_extend, width);
    // An automatic width leaves the lanes to the driver: a batch of enough
    // targets is scored across targets, a vector of targets per query symbol.
    if (width == 0) {
        if (auto scores = nw_batch_scores_across_targets(batch, match, mismatch, gap_open, gap_extend)) {
            return std::move(*scores);
        }
    }
    if (gap_open == gap_extend) return nw_linear_batch_scores(batch, match, mismatch, gap_open);
    return nw_affine_batch_scores(batch, match, mismatch, gap_open, gap_extend);
}

using LinearPairScore = std::int64_t (*)(nb::handle, nb::handle, std::int64_t, std::int64_t, std::int64_t,
                                         std::int32_t);
using AffinePairScore = std::int64_t (*)(nb::handle, nb::handle, std::int64_t, std::int64_t, std::int64_t,
                                         std::int64_t, std::int32_t);

// The per-target road: the pair function of the gap model on every target,
// the processor tested before each one (so no targets need no AVX2).
std::vector<std::int64_t> per_target_scores(nb::handle query, const TargetItems& targets, std::int64_t match,
                                            std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                            std::int32_t width, LinearPairScore linear, AffinePairScore affine) {
    std::vector<std::int64_t> scores;
    scores.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        require_backend();
        const nb::handle target = targets.items()[i];
        scores.push_back(gap_open == gap_extend ? linear(query, target, match, mismatch, gap_open, width)
                                                : affine(query, target, match, mismatch, gap_open, gap_extend, width));
    }
    return scores;
}

// Shared steps of the three score entry points: the road by the gap scores,
// the AVX2 test before the batch road, `targets` read once.
template <class BatchRoad>
std::vector<std::int64_t> scores_entry(nb::handle query, nb::handle targets, std::int64_t match,
                                       std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                       std::int32_t width, BatchRoad batch_road, LinearPairScore linear,
                                       AffinePairScore affine) {
    if (backend_portable_alignment()) {
        // The portable module scores target by target on every road.
        const TargetItems items(targets);
        return per_target_scores(query, items, match, mismatch, gap_open, gap_extend, width, linear, affine);
    }
    if (takes_batch_road(gap_open, gap_extend)) {
        require_backend();
        const TargetItems items(targets);
        return batch_road(query, items, match, mismatch, gap_open, gap_extend, width);
    }
    const TargetItems items(targets);
    return per_target_scores(query, items, match, mismatch, gap_open, gap_extend, width, linear, affine);
}

}  // namespace

std::vector<std::int64_t> smith_waterman_scores(nb::handle query, nb::handle targets, std::int64_t match_score,
                                                std::int64_t mismatch_score, std::int64_t gap_open,
                                                std::int64_t gap_extend, std::int32_t width) {
    return scores_entry(query, targets, match_score, mismatch_score, gap_open, gap_extend, width, local_batch_scores,
                        smith_waterman_linear_score, smith_waterman_affine_score);
}

std::vector<std::int64_t> smith_waterman_farrar_scores(nb::handle query, nb::handle targets,
                                                       std::int64_t match_score, std::int64_t mismatch_score,
                                                       std::int64_t gap_open, std::int64_t gap_extend,
                                                       std::int32_t width) {
    return scores_entry(query, targets, match_score, mismatch_score, gap_open, gap_extend, width, local_batch_scores,
                        sw_linear_farrar_score, sw_affine_farrar_score);
}

std::vector<std::int64_t> needleman_wunsch_scores(nb::handle query, nb::handle targets, std::int64_t match_score,
                                                  std::int64_t mismatch_score, std::int64_t gap_open,
                                                  std::int64_t gap_extend, std::int32_t width) {
    return scores_entry(query, targets, match_score, mismatch_score, gap_open, gap_extend, width,
                        global_batch_scores, needleman_wunsch_linear_score, needleman_wunsch_affine_score);
}

nb::list smith_waterman_top_k(nb::handle query, nb::handle targets, std::uint64_t k, std::int64_t match_score,
                              std::int64_t mismatch_score, std::int64_t gap_score, nb::handle gap_open_score,
                              nb::handle gap_extend_score, nb::handle width) {
    const TargetItems items(targets);
    const std::int32_t lane_width = read_width(width);
    const auto [gap_open, gap_extend] = optional_int_pair(gap_score, gap_open_score, gap_extend_score);
    std::vector<std::int64_t> scores;
    if (takes_batch_road(gap_open, gap_extend) && !backend_portable_alignment()) {
        require_backend();
        scores = local_batch_scores(query, items, match_score, mismatch_score, gap_open, gap_extend, lane_width);
    } else {
        scores = per_target_scores(query, items, match_score, mismatch_score, gap_open, gap_extend, lane_width,
                                   smith_waterman_linear_score, smith_waterman_affine_score);
    }
    return batch::select_top_k_int(items.items(), scores, k, true);
}

std::int64_t sw_linear_farrar_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                    std::int64_t mismatch_score, std::int64_t gap_score, std::int32_t width) {
    if (backend_portable_alignment()) {
        return swar_sw_linear_farrar_score(query, target, match_score, mismatch_score, gap_score, width);
    }
    const AlignmentPair pair =
        prepare_alignment_pair(query, target, match_score, mismatch_score, gap_score, gap_score, width);
    return sw_linear_pair_score(pair, match_score, mismatch_score, gap_score);
}

std::int64_t sw_affine_farrar_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                    std::int64_t mismatch_score, std::int64_t gap_open, std::int64_t gap_extend,
                                    std::int32_t width) {
    if (backend_portable_alignment()) {
        return swar_sw_affine_farrar_score(query, target, match_score, mismatch_score, gap_open, gap_extend, width);
    }
    const AlignmentPair pair =
        prepare_alignment_pair(query, target, match_score, mismatch_score, gap_open, gap_extend, width);
    return sw_affine_pair_score(pair, match_score, mismatch_score, gap_open, gap_extend);
}

std::int64_t smith_waterman_farrar_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                         std::int64_t mismatch_score, std::int64_t gap_open,
                                         std::int64_t gap_extend, std::int32_t width) {
    if (gap_open == gap_extend) {
        return sw_linear_farrar_score(query, target, match_score, mismatch_score, gap_open, width);
    }
    return sw_affine_farrar_score(query, target, match_score, mismatch_score, gap_open, gap_extend, width);
}

}  // namespace quendril
