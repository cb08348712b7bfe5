// Top-k entries of true Damerau-Levenshtein, Indel and Hamming.
#include "batch/edit_top_k.h"

#include "batch/top_k.h"
#include "input/token_arrays.h"
#include "metrics/edit_cores.h"
#include "metrics/edit_inputs.h"

namespace quendril::batch {

namespace {

// Scores every target with the batch function `scores`, then keeps the k best; the element type of
// the returned vector picks the selection: doubles are similarities, kept highest first (true),
// and integers are distances, kept lowest first (false).
template <class Scores>
nb::list top_k_of(nb::handle query, nb::handle targets, std::uint64_t k, Scores scores) {
    reject_single_text_targets(targets.type());
    const metrics::TargetSequence items(targets);
    // The batch function gets the materialised sequence rather than `targets`, so the input is
    // read only once and each value lines up by index with items().
    const auto values = scores(query, items.object());
    using Value = typename decltype(values)::value_type;
    if constexpr (std::is_same_v<Value, double>) {
        return select_top_k_float(items.items(), values, k, true);
    } else {
        return select_top_k_int(items.items(), values, k, false);
    }
}

}  // namespace

// Each entry below differs only in the batch function it passes.
nb::list true_damerau_levenshtein_top_k(nb::handle query, nb::handle targets, std::uint64_t k) {
    return top_k_of(query, targets, k, metrics::true_damerau_levenshtein_batch);
}
nb::list true_damerau_levenshtein_normalized_top_k(nb::handle query, nb::handle targets, std::uint64_t k) {
    return top_k_of(query, targets, k, metrics::true_damerau_levenshtein_normalized_batch);
}
nb::list indel_top_k(nb::handle query, nb::handle targets, std::uint64_t k) {
    return top_k_of(query, targets, k, metrics::indel_batch_distances);
}
nb::list indel_normalized_top_k(nb::handle query, nb::handle targets, std::uint64_t k) {
    return top_k_of(query, targets, k, metrics::indel_normalized_batch);
}
nb::list hamming_top_k(nb::handle query, nb::handle targets, std::uint64_t k) {
    return top_k_of(query, targets, k, metrics::hamming_batch_distances);
}
nb::list hamming_normalized_top_k(nb::handle query, nb::handle targets, std::uint64_t k) {
    return top_k_of(query, targets, k, metrics::hamming_normalized_batch);
}

}  // namespace quendril::batch
