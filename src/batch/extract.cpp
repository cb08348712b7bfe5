// extract and cdist_top_k_one_query.
#include "batch/extract.h"

#include <algorithm>

#include "batch/batch_inputs.h"
#include "batch/edit_batch.h"
#include "batch/top_k.h"
#include "bindings/backend.h"
#include "bindings/errors.h"
#include "cdist/score_bound.h"
#include "cdist/score_order.h"
#include "input/token_arrays.h"
#include "metrics/edit_cores.h"
#include "metrics/edit_inputs.h"
#include "metrics/levenshtein_pair.h"

namespace quendril::batch {

namespace {

// Fixed Winkler parameters of extract's scorer 7.
constexpr std::uint64_t extract_prefix_cap = 4;
constexpr double extract_prefix_weight = 0.1;
constexpr double extract_prefix_threshold = 0.7;

// Checks the range before shifting, so a negative or too-large id yields false without an
// out-of-range shift; id 7, for instance, reads bit 7 of the mask.
bool is_normalized_scorer(std::int32_t scorer) {
    return scorer >= 0 && scorer <= 11 && ((cdist::NORMALIZED_SIMILARITY_SCORERS >> scorer) & 1u) != 0;
}

// Distance scorers: the lowest scores are kept (flag false).
nb::list lower_is_better(const metrics::TargetSequence& targets, const std::vector<std::int64_t>& scores, std::uint64_t k) {
    return select_top_k_int(targets.items(), scores, k, false);
}

nb::list higher_is_better(const metrics::TargetSequence& targets, const std::vector<double>& scores, std::uint64_t k) {
    return select_top_k_float(targets.items(), scores, k, true);
}

// The pairwise counterpart of extract_impl's normalised batch functions; only ids passed by
// is_normalized_scorer reach it, so default stands for id 11.
double pair_score(nb::handle query, nb::handle target, std::int32_t scorer, std::uint64_t prefix_cap,
                  double prefix_weight, double prefix_threshold) {
    switch (scorer) {
        // Cutoff -1: no cutoff.
        case 1: return levenshtein::levenshtein_normalized_score_impl(query, target, -1);
        case 3: return metrics::damerau_levenshtein_normalized_score_impl(query, target);
        case 5: return metrics::hamming_normalized_pair(query, target);
        case 6: return metrics::jaro_pair_similarity(query, target);
        case 7: {
            const double j = metrics::jaro_pair_similarity(query, target);
            // Ordered comparison: a NaN threshold always gives the boost.
            if (prefix_threshold > j) return j;
            const auto prefix = static_cast<double>(metrics::jaro_winkler_prefix_length(query, target, prefix_cap));
            // Winkler boost: with j = 0.8, a prefix of 4 and weight 0.1, this gives 0.8 + 0.4 *
            // 0.2 = 0.88.
            return j + (prefix * prefix_weight) * (1.0 - j);
        }
        case 9: return metrics::indel_normalized_pair(query, target);
        default: return metrics::true_damerau_levenshtein_normalized_pair(query, target);
    }
}

}  // namespace

nb::list extract_impl(nb::handle query, nb::handle targets, std::int32_t scorer, std::uint64_t k) {
    reject_single_text_targets(targets.type());
    const metrics::TargetSequence sequence(targets);
    const nb::handle seq = sequence.object();
    // The id is checked before require_backend, so an unknown id raises ValueError even when no
    // backend is available.
    if (scorer < 0 || scorer > 11) throw_value_error("unknown Scorer value");
    // Every scoring path below may run backend kernels on byte inputs.
    require_backend();
    // Even ids are raw distances and odd ids normalised similarities, except 6 and 7 (Jaro,
    // Jaro-Winkler).
    switch (scorer) {
        case 0: return lower_is_better(sequence, levenshtein_batch_forward(query, seq, -1), k);
        case 1: return higher_is_better(sequence, levenshtein_normalized_batch(query, seq, -1), k);
        case 2: return lower_is_better(sequence, osa_batch_forward(query, seq), k);
        case 3: return higher_is_better(sequence, osa_normalized_batch(query, seq), k);
        case 4: return lower_is_better(sequence, metrics::hamming_batch_distances(query, seq), k);
        case 5: return higher_is_better(sequence, metrics::hamming_normalized_batch(query, seq), k);
        case 6: {
            std::vector<double> v = jaro_batch_forward(query, seq);
            // An empty result means a side is not a byte view; the scalar pair route then scores
            // every target.
            if (v.empty()) v = metrics::jaro_batch_scalar(query, seq);
            return higher_is_better(sequence, v, k);
        }
        case 7: {
            std::vector<double> v = jaro_winkler_batch_similarities(query, seq, extract_prefix_cap,
                                                                    extract_prefix_weight, extract_prefix_threshold);
            if (v.empty())
                v = metrics::jaro_winkler_batch_scalar(query, seq, extract_prefix_cap, extract_prefix_weight,
                                                       extract_prefix_threshold);
            return higher_is_better(sequence, v, k);
        }
        case 8: return lower_is_better(sequence, metrics::indel_batch_distances(query, seq), k);
        case 9: return higher_is_better(sequence, metrics::indel_normalized_batch(query, seq), k);
        case 10: return lower_is_better(sequence, metrics::true_damerau_levenshtein_batch(query, seq), k);
        default: return higher_is_better(sequence, metrics::true_damerau_levenshtein_normalized_batch(query, seq), k);
    }
}

void sort_scored_desc(std::vector<ScoredTarget>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const ScoredTarget& a, const ScoredTarget& b) { return cdist::score_greater_f64(a.score, b.score); });
}

// Keeps a heap of at most k entries under score_greater_f64, so the front holds the lowest kept
// score; targets whose length bound cannot beat that score are skipped without being scored.
std::vector<ScoredTarget> cdist_top_k_per_query(nb::handle query, nb::handle targets, std::int32_t scorer,
                                                std::uint64_t k, std::uint64_t prefix_cap, double prefix_weight,
                                                double prefix_threshold, bool pruning, nb::object& sequence) {
    if (!is_normalized_scorer(scorer))
        throw_type_error(
            "cdist_top_k_per_query: scorer must be a normalised-similarity scorer (LEVENSHTEIN_NORMALIZED, "
            "DAMERAU_LEVENSHTEIN_NORMALIZED, HAMMING_NORMALIZED, INDEL_NORMALIZED, "
            "TRUE_DAMERAU_LEVENSHTEIN_NORMALIZED, JARO, or JARO_WINKLER)");
    reject_single_text_targets(targets.type());
    const metrics::TargetSequence materialised(targets);
    // Hands the materialised targets to the caller, so the borrowed PyObject pointers in the
    // result stay alive after return.
    sequence = nb::borrow(materialised.object());
    const std::size_t n = materialised.size();
    std::vector<ScoredTarget> heap;
    // k 0 or no targets: nothing is scored.
    if (k == 0 || n == 0) return heap;

    const auto comp = [](const ScoredTarget& a, const ScoredTarget& b) {
        return cdist::score_greater_f64(a.score, b.score);
    };
    heap.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(k, n)));
    const std::uint64_t lq = metrics::python_length(query);
    // Used by pruning only once the heap holds k entries; until then pruning never reads it.
    double worst = 0.0;
    PyObject* const* items = materialised.items();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t lt = metrics::python_length(items[i]);
        // The Jaro-Winkler bound holds only while the largest possible boost
        // factor lies in [0, 1]; outside it nothing is skipped for scorer 7.
        bool bounded = true;
        if (scorer == 7) {
            // With weight 0.1, cap 4 and lengths 10 and 3, boost = 0.3, so bounding applies; with
            // weight 0.3 and both lengths at least 4 it is 1.2, and no bound is used for this
            // target.
            const double boost = prefix_weight * static_cast<double>(std::min({prefix_cap, lq, lt}));
            bounded = boost >= 0.0 && boost <= 1.0;
        }
        if (bounded) {
            const double ub = cdist::best_possible_normalized(scorer, lq, lt, prefix_cap, prefix_weight);
            // A target whose best possible score is 0 or below is dropped, with or without
            // pruning.
            if (ub <= 0.0) continue;
            // Skips only when even the best case could not strictly beat the worst kept score.
            if (pruning && heap.size() == k && worst >= ub) continue;
        }
        const double score = pair_score(query, items[i], scorer, prefix_cap, prefix_weight, prefix_threshold);
        if (heap.size() < k) {
            heap.push_back({score, items[i]});
            std::push_heap(heap.begin(), heap.end(), comp);
            // The heap is now full, so its front becomes the bar to beat.
            if (heap.size() == k) worst = heap.front().score;
        } else if (score > worst) {
            // An equal score never enters: the earlier target stays.
            std::pop_heap(heap.begin(), heap.end(), comp);
            // pop_heap moved the worst entry to the back; it is overwritten and sifted back in.
            heap.back() = {score, items[i]};
            std::push_heap(heap.begin(), heap.end(), comp);
            worst = heap.front().score;
        }
    }
    // Heap order is not rank order, so the entries are sorted by descending score before return.
    sort_scored_desc(heap);
    return heap;
}

}  // namespace quendril::batch
