// Jaro and Jaro-Winkler pair and batch cores on Python objects.
#include "metrics/edit_cores.h"
#include "metrics/edit_dispatch.h"
#include "metrics/edit_inputs.h"
#include "metrics/jaro.h"

namespace quendril::metrics {

namespace {

using edit_dispatch::NoExtra;

// The common-prefix visitor carries the cap.
struct PrefixCap {
    // Passed unchanged as the last argument of every prefix kernel the dispatch selects.
    std::uint64_t cap;
};

// The common-prefix table reuses the Jaro message.
constexpr char kJaroMismatch[] = "jaro: mismatched token widths from preprocess";

// One slot per token width (8, 16, 32 and 64 bits), each running the Jaro kernel of that width on
// token vectors; kJaroMismatch is the table's mismatch message.
constexpr auto jaro_visit_table =
    edit_dispatch::make_visit_table<double, NoExtra, kJaroMismatch, vector_slot<double, std::uint8_t, jaro_kernel_u8>,
                                    vector_slot<double, std::uint16_t, jaro_kernel_u16>,
                                    vector_slot<double, std::uint32_t, jaro_kernel_u32>,
                                    vector_slot<double, std::uint64_t, jaro_kernel_u64>>();

// Adapts a raw-pointer prefix kernel to the vector visitor shape, so one template fills all four
// slots of the prefix table.
template <class T, std::uint64_t (*Kernel)(const T*, std::size_t, const T*, std::size_t, std::uint64_t)>
std::uint64_t common_prefix_visit(const PrefixCap& visitor, const std::vector<T>& query,
                                  const std::vector<T>& target) {
    return Kernel(query.data(), query.size(), target.data(), target.size(), visitor.cap);
}

// Byte views skip the vector form and go straight to the 8-bit prefix kernel with the same cap.
std::uint64_t common_prefix_bytes(const PrefixCap& visitor, const std::uint8_t* query, std::size_t query_length,
                                  const std::uint8_t* target, std::size_t target_length) {
    return common_prefix_length_u8(query, query_length, target, target_length, visitor.cap);
}

// Mirrors jaro_visit_table's four widths, but each slot returns a prefix length and receives
// PrefixCap as its extra argument.
constexpr auto common_prefix_visit_table =
    edit_dispatch::make_visit_table<std::uint64_t, PrefixCap, kJaroMismatch,
                                    common_prefix_visit<std::uint8_t, common_prefix_length_u8>,
                                    common_prefix_visit<std::uint16_t, common_prefix_length_u16>,
                                    common_prefix_visit<std::uint32_t, common_prefix_length_u32>,
                                    common_prefix_visit<std::uint64_t, common_prefix_length_u64>>();

}  // namespace

double jaro_pair_similarity(nb::handle query, nb::handle target) {
    // Byte views of at most 64 on both sides take the bit-parallel form.
    return edit_dispatch::edit_pair<double, NoExtra>(query, target, NoExtra{}, byte_slot<double, jaro_bytes>,
                                                     jaro_visit_table)
        .value;
}

std::uint64_t jaro_winkler_prefix_length(nb::handle query, nb::handle target, std::uint64_t cap) {
    // The cap rides in PrefixCap to whichever kernel edit_pair picks, byte or vector, and only the
    // value of the result is kept.
    return edit_dispatch::edit_pair<std::uint64_t, PrefixCap>(query, target, PrefixCap{cap}, common_prefix_bytes,
                                                              common_prefix_visit_table)
        .value;
}

double jaro_winkler_pair_similarity(nb::handle query, nb::handle target, std::uint64_t prefix_cap,
                                    double prefix_weight, double prefix_threshold) {
    // Both sides are read twice (Jaro, then the prefix): an iterator must
    // not be used up by the first reading.
    const nb::object q = repeatable_input(query, "query");
    const nb::object t = repeatable_input(target, "target");
    const double jaro = jaro_pair_similarity(q, t);
    // The threshold gates the boost: with threshold 0.7, a Jaro of 0.65 is returned as is and the
    // prefix is never measured.
    if (prefix_threshold > jaro) return jaro;
    // The prefix is measured on the same repeatable q and t, so the second reading sees the same
    // tokens as the Jaro pass.
    return jaro_winkler_boost(jaro, jaro_winkler_prefix_length(q, t, prefix_cap), prefix_weight);
}

std::vector<double> jaro_batch_scalar(nb::handle query, nb::handle targets) {
    // Targets are wrapped once, and score_targets calls the pair function for the query and each
    // item.
    const TargetSequence items(targets);
    return score_targets<double>(query, items, jaro_pair_similarity);
}

std::vector<double> jaro_winkler_batch_scalar(nb::handle query, nb::handle targets, std::uint64_t prefix_cap,
                                              double prefix_weight, double prefix_threshold) {
    const TargetSequence items(targets);
    // The lambda captures the three Winkler settings by reference, so every target is scored with
    // the same cap, weight and threshold.
    return score_targets<double>(query, items, [&](nb::handle q, nb::handle item) {
        return jaro_winkler_pair_similarity(q, item, prefix_cap, prefix_weight, prefix_threshold);
    });
}

}  // namespace quendril::metrics
