// Bodies of the batch and top-k entries: the order of their checks, the
// fast path with its scalar fallback, and the selection.
#include "batch/batch_entries.h"

#include "batch/batch_inputs.h"
#include "batch/edit_batch.h"
#include "batch/extract.h"
#include "batch/top_k.h"
#include "bindings/backend.h"
#include "bindings/errors.h"
#include "input/token_arrays.h"
#include "metrics/edit_cores.h"

namespace quendril::batch {

namespace {

// The checks every top-k entry makes before scoring: a single text refused,
// `targets` read once, then the CPU.
metrics::TargetSequence top_k_targets(nb::handle targets) {
    // The type of `targets` is checked before `TargetSequence` reads it, and the backend is
    // checked only after that read succeeds, so a bad argument is reported ahead of a missing
    // backend.
    reject_single_text_targets(targets.type());
    metrics::TargetSequence sequence(targets);
    require_backend();
    // Each top-k entry ranks `items()` against scores computed from `object()` of this one
    // sequence, so the i-th score always belongs to the i-th item.
    return sequence;
}

std::vector<double> jaro_scores(nb::handle query, nb::handle sequence) {
    std::vector<double> v = jaro_batch_forward(query, sequence);
    // An empty vector from the forward path means it declined, and the scalar batch recomputes
    // every score; with zero targets the scalar path also runs.
    if (v.empty()) v = metrics::jaro_batch_scalar(query, sequence);
    return v;
}

std::vector<double> jaro_winkler_scores(nb::handle query, nb::handle sequence, double prefix_weight,
                                        double prefix_threshold, std::uint64_t prefix_cap) {
    // The callee takes `prefix_cap` first, then weight and threshold, unlike this function's own
    // parameter order.
    std::vector<double> v =
        jaro_winkler_batch_similarities(query, sequence, prefix_cap, prefix_weight, prefix_threshold);
    if (v.empty()) v = metrics::jaro_winkler_batch_scalar(query, sequence, prefix_cap, prefix_weight, prefix_threshold);
    return v;
}

}  // namespace

std::vector<std::int64_t> levenshtein_scores(nb::handle query, nb::handle targets, std::int64_t cutoff) {
    // The backend is required before any argument is read; `cutoff` passes through unchanged.
    require_backend();
    return levenshtein_batch_forward(query, targets, cutoff);
}

std::vector<double> levenshtein_normalized_scores(nb::handle query, nb::handle targets, std::int64_t cutoff) {
    require_backend();
    return levenshtein_normalized_batch(query, targets, cutoff);
}

nb::list levenshtein_top_k(nb::handle query, nb::handle targets, std::uint64_t k) {
    const metrics::TargetSequence sequence = top_k_targets(targets);
    // A cutoff of -1 is passed; the four-lane kernels treat a negative cutoff as none, so
    // distances are ranked unclamped. The final flag is false for the raw distance entries and
    // true for every normalized and Jaro entry.
    return select_top_k_int(sequence.items(), levenshtein_batch_forward(query, sequence.object(), -1), k, false);
}

nb::list levenshtein_normalized_top_k(nb::handle query, nb::handle targets, std::uint64_t k) {
    const metrics::TargetSequence sequence = top_k_targets(targets);
    return select_top_k_float(sequence.items(), levenshtein_normalized_batch(query, sequence.object(), -1), k, true);
}

std::vector<std::int64_t> damerau_levenshtein_scores(nb::handle query, nb::handle targets) {
    require_backend();
    return osa_batch_forward(query, targets);
}

std::vector<double> damerau_levenshtein_normalized_scores(nb::handle query, nb::handle targets) {
    require_backend();
    return osa_normalized_batch(query, targets);
}

nb::list damerau_levenshtein_top_k(nb::handle query, nb::handle targets, std::uint64_t k) {
    const metrics::TargetSequence sequence = top_k_targets(targets);
    return select_top_k_int(sequence.items(), osa_batch_forward(query, sequence.object()), k, false);
}

nb::list damerau_levenshtein_normalized_top_k(nb::handle query, nb::handle targets, std::uint64_t k) {
    const metrics::TargetSequence sequence = top_k_targets(targets);
    return select_top_k_float(sequence.items(), osa_normalized_batch(query, sequence.object()), k, true);
}

std::vector<double> jaro_similarities(nb::handle query, nb::handle targets) {
    require_backend();
    // Unlike the top-k entries, this path requires the backend first and does not refuse a single
    // text before reading `targets`.
    const metrics::TargetSequence sequence(targets);
    return jaro_scores(query, sequence.object());
}

std::vector<double> jaro_winkler_similarities(nb::handle query, nb::handle targets, double prefix_weight,
                                              double prefix_threshold, std::uint64_t prefix_cap) {
    require_backend();
    const metrics::TargetSequence sequence(targets);
    return jaro_winkler_scores(query, sequence.object(), prefix_weight, prefix_threshold, prefix_cap);
}

nb::list jaro_top_k(nb::handle query, nb::handle targets, std::uint64_t k) {
    const metrics::TargetSequence sequence = top_k_targets(targets);
    return select_top_k_float(sequence.items(), jaro_scores(query, sequence.object()), k, true);
}

nb::list jaro_winkler_top_k(nb::handle query, nb::handle targets, std::uint64_t k, double prefix_weight,
                            double prefix_threshold, std::uint64_t prefix_cap) {
    const metrics::TargetSequence sequence = top_k_targets(targets);
    return select_top_k_float(
        sequence.items(), jaro_winkler_scores(query, sequence.object(), prefix_weight, prefix_threshold, prefix_cap),
        k, true);
}

nb::list cdist_top_k_one_query(nb::handle query, nb::handle targets, std::int32_t scorer, std::uint64_t k,
                               double prefix_weight, double prefix_threshold, std::uint64_t prefix_cap,
                               bool pruning) {
    nb::object sequence;  // owns the kept targets until the list holds them
    // `sequence` is filled by the callee and must outlive `kept`, whose targets are referenced
    // from it; note again `prefix_cap` precedes weight and threshold here.
    const std::vector<ScoredTarget> kept = cdist_top_k_per_query(query, targets, scorer, k, prefix_cap, prefix_weight,
                                                                 prefix_threshold, pruning, sequence);
    nb::list result;
    for (const ScoredTarget& entry : kept)
        result.append(nb::make_tuple(nb::float_(entry.score), nb::borrow(entry.target)));
    return result;
}

}  // namespace quendril::batch
