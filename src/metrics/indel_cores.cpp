// Indel pair and batch cores on Python objects.
#include "metrics/edit_cores.h"
#include "metrics/edit_dispatch.h"
#include "metrics/edit_inputs.h"
#include "metrics/indel.h"

namespace quendril::metrics {

namespace {

using edit_dispatch::NoExtra;

constexpr char kIndelMismatch[] = "indel: mismatched token widths from preprocess";

constexpr auto indel_visit_table =
    edit_dispatch::make_visit_table<std::uint64_t, NoExtra, kIndelMismatch,
                                    vector_slot<std::uint64_t, std::uint8_t, indel_distance_u8>,
                                    vector_slot<std::uint64_t, std::uint16_t, indel_distance_u16>,
                                    vector_slot<std::uint64_t, std::uint32_t, indel_distance_u32>,
                                    vector_slot<std::uint64_t, std::uint64_t, indel_distance_u64>>();

}  // namespace

std::int64_t indel_pair_distance(nb::handle query, nb::handle target) {
    return static_cast<std::int64_t>(
        edit_dispatch::edit_pair<std::uint64_t, NoExtra>(
            query, target, NoExtra{}, byte_slot<std::uint64_t, indel_distance_bytes>, indel_visit_table)
            .value);
}

double indel_normalized_pair(nb::handle query, nb::handle target) {
    const auto d = static_cast<std::uint64_t>(indel_pair_distance(query, target));
    const std::uint64_t query_length = python_length(query);
    return indel_normalized_from_distance(d, query_length, python_length(target));
}

std::vector<std::int64_t> indel_batch_distances(nb::handle query, nb::handle targets) {
    const TargetSequence items(targets);
    return score_targets<std::int64_t>(query, items, indel_pair_distance);
}

std::vector<double> indel_normalized_batch(nb::handle query, nb::handle targets) {
    const TargetSequence items(targets);
    const std::vector<std::int64_t> distances = score_targets<std::int64_t>(query, items, indel_pair_distance);
    const std::uint64_t query_length = python_length(query);
    std::vector<double> out(items.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = indel_normalized_from_distance(static_cast<std::uint64_t>(distances[i]), query_length,
                                                python_length(items[i]));
    }
    return out;
}

}  // namespace quendril::metrics
