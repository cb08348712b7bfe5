// OSA pair cores on Python objects.
#include "metrics/edit_cores.h"
#include "metrics/edit_dispatch.h"
#include "metrics/edit_inputs.h"
#include "metrics/levenshtein.h"
#include "metrics/osa.h"

namespace quendril::metrics {

namespace {

using edit_dispatch::NoExtra;

// Error text handed to the visit table below for a pair whose preprocessed token widths do not
// match.
constexpr char kOsaMismatch[] = "damerau_levenshtein: mismatched token widths from preprocess";

// One slot for each token width, each bound to the osa_distance kernel of that width, so the table
// stays in step with the four declarations in osa.h.
constexpr auto osa_visit_table =
    edit_dispatch::make_visit_table<std::uint64_t, NoExtra, kOsaMismatch,
                                    vector_slot<std::uint64_t, std::uint8_t, osa_distance_u8>,
                                    vector_slot<std::uint64_t, std::uint16_t, osa_distance_u16>,
                                    vector_slot<std::uint64_t, std::uint32_t, osa_distance_u32>,
                                    vector_slot<std::uint64_t, std::uint64_t, osa_distance_u64>>();

// Both public scores go through here: byte input goes straight to osa_distance_u8 through
// byte_slot, and wider tokens go through the visit table.
edit_dispatch::PairOutcome<std::uint64_t> osa_pair(nb::handle query, nb::handle target) {
    return edit_dispatch::edit_pair<std::uint64_t, NoExtra>(query, target, NoExtra{},
                                                            byte_slot<std::uint64_t, osa_distance_u8>, osa_visit_table);
}

}  // namespace

std::int64_t damerau_levenshtein_score_impl(nb::handle query, nb::handle target) {
    // The kernel's unsigned distance is narrowed to the signed type the caller returns.
    return static_cast<std::int64_t>(osa_pair(query, target).value);
}

double damerau_levenshtein_normalized_score_impl(nb::handle query, nb::handle target) {
    const auto r = osa_pair(query, target);
    // The lengths come from the pair outcome, not from the Python objects.
    return levenshtein::true_damerau_levenshtein_normalized(r.value, r.query_length, r.target_length);
}

}  // namespace quendril::metrics
