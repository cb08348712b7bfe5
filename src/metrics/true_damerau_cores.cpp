// True Damerau-Levenshtein pair and batch cores on Python objects.
#include "metrics/edit_cores.h"
#include "metrics/edit_dispatch.h"
#include "metrics/edit_inputs.h"
#include "metrics/levenshtein.h"
#include "metrics/true_damerau.h"

namespace quendril::metrics {

namespace {

using edit_dispatch::NoExtra;

// Error text the visit table carries for a pair whose token widths differ.
constexpr char kTrueDamerauMismatch[] = "true_damerau_levenshtein: mismatched token widths";

// One slot for each token width, each bound to the true_damerau_levenshtein kernel of the same
// width.
constexpr auto true_damerau_levenshtein_visit_table =
    edit_dispatch::make_visit_table<std::uint64_t, NoExtra, kTrueDamerauMismatch,
                                    vector_slot<std::uint64_t, std::uint8_t, true_damerau_levenshtein_u8>,
                                    vector_slot<std::uint64_t, std::uint16_t, true_damerau_levenshtein_u16>,
                                    vector_slot<std::uint64_t, std::uint32_t, true_damerau_levenshtein_u32>,
                                    vector_slot<std::uint64_t, std::uint64_t, true_damerau_levenshtein_u64>>();

}  // namespace

// The kernels build a full matrix and may throw std::bad_alloc when it cannot be sized or
// allocated, so one very long pair can fail the call.
std::int64_t true_damerau_levenshtein_distance(nb::handle query, nb::handle target) {
    return static_cast<std::int64_t>(
        edit_dispatch::edit_pair<std::uint64_t, NoExtra>(query, target, NoExtra{},
                                                         byte_slot<std::uint64_t, true_damerau_levenshtein_u8>,
                                                         true_damerau_levenshtein_visit_table)
            .value);
}

double true_damerau_levenshtein_normalized_pair(nb::handle query, nb::handle target) {
    // The distance passes through the signed result and back to unsigned before normalising.
    const auto d = static_cast<std::uint64_t>(true_damerau_levenshtein_distance(query, target));
    // Both lengths are taken from the Python objects as given, because the kernel strips common
    // ends only inside itself.
    const std::uint64_t query_length = python_length(query);
    return levenshtein::true_damerau_levenshtein_normalized(d, query_length, python_length(target));
}

std::vector<std::int64_t> true_damerau_levenshtein_batch(nb::handle query, nb::handle targets) {
    // The targets are wrapped once, and then each item is scored with the same pair entry point a
    // single call uses.
    const TargetSequence items(targets);
    return score_targets<std::int64_t>(query, items, true_damerau_levenshtein_distance);
}

std::vector<double> true_damerau_levenshtein_normalized_batch(nb::handle query, nb::handle targets) {
    const TargetSequence items(targets);
    // The query's length is measured once, outside the lambda, so each target only pays for
    // python_length on itself.
    const std::uint64_t query_length = python_length(query);
    return score_targets<double>(query, items, [query_length](nb::handle q, nb::handle item) {
        const auto d = static_cast<std::uint64_t>(true_damerau_levenshtein_distance(q, item));
        return levenshtein::true_damerau_levenshtein_normalized(d, query_length, python_length(item));
    });
}

}  // namespace quendril::metrics
