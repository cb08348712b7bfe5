// Indel pair and batch cores on Python objects.
#include "batch/batch_kernels.h"
#include "bindings/backend.h"
#include "input/input_views.h"
#include "metrics/block_patterns.h"
#include "metrics/edit_cores.h"
#include "metrics/edit_dispatch.h"
#include "metrics/edit_inputs.h"
#include "metrics/indel.h"
#include "metrics/indel_multiword.h"

namespace quendril::metrics {

namespace {

using edit_dispatch::NoExtra;

// Error text passed to the visit table below; it names the case where preprocessing yields query
// and target tokens of different widths.
constexpr char kIndelMismatch[] = "indel: mismatched token widths from preprocess";

// Compile-time table that maps each token width (8, 16, 32 or 64 bits) to its indel_distance_uN
// kernel; indel_pair_distance hands it to edit_pair next to the byte slot.
constexpr auto indel_visit_table =
    edit_dispatch::make_visit_table<std::uint64_t, NoExtra, kIndelMismatch,
                                    vector_slot<std::uint64_t, std::uint8_t, indel_distance_u8>,
                                    vector_slot<std::uint64_t, std::uint16_t, indel_distance_u16>,
                                    vector_slot<std::uint64_t, std::uint32_t, indel_distance_u32>,
                                    vector_slot<std::uint64_t, std::uint64_t, indel_distance_u64>>();

// Distances of a batch whose query and targets are all byte views: four
// targets at a time up to eight query words, one byte table of the query past
// them; false (and nothing scored) otherwise. Not every caller is gated:
// without the backend every query takes the table.
bool indel_byte_batch(nb::handle query, const TargetSequence& items, std::vector<std::int64_t>& out) {
    // A query or any target that is not byte-compatible returns false before out is resized, so
    // the caller falls back to pairwise scoring with out still empty.
    const TextKind query_kind = classify_text_input(query);
    if (!is_byte_compatible(query_kind)) return false;
    std::vector<ByteView> views(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TextKind kind = classify_text_input(items[i]);
        if (!is_byte_compatible(kind)) return false;
        views[i] = text_view_of(items[i], kind);
    }
    const ByteView q = text_view_of(query, query_kind);
    out.resize(items.size());
    // The backend kernel takes queries of at most indel_batch_query_cap bytes and reads the
    // targets as parallel pointer and length arrays, so the views are split into those two arrays.
    if (q.size <= indel_batch_query_cap && backend_available()) {
        std::vector<const std::uint8_t*> data(items.size());
        std::vector<std::uint64_t> lengths(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            data[i] = views[i].data;
            lengths[i] = views[i].size;
        }
        batch_kernels::indel_x4(q.data, q.size, data.data(), lengths.data(), items.size(), out.data());
        return true;
    }
    // The query's ByteTable is built once and reused for every target; distance is |q| + |t| - 2
    // LCS, so "abc" against "abd" (LCS 2) gives 3 + 3 - 4 = 2.
    const ByteTable table(q.data, q.size);
    for (std::size_t i = 0; i < items.size(); ++i)
        out[i] = static_cast<std::int64_t>(q.size + views[i].size -
                                           2 * lcs_multiword(table, views[i].data, views[i].size));
    return true;
}

// The byte batch path is tried first; on false each target is scored on its own through
// indel_pair_distance.
std::vector<std::int64_t> indel_distances(nb::handle query, const TargetSequence& items) {
    std::vector<std::int64_t> out;
    if (indel_byte_batch(query, items, out)) return out;
    return score_targets<std::int64_t>(query, items, indel_pair_distance);
}

}  // namespace

// edit_pair routes byte views to indel_distance_bytes and other inputs through the width table;
// the unsigned distance in .value is returned as int64.
std::int64_t indel_pair_distance(nb::handle query, nb::handle target) {
    return static_cast<std::int64_t>(
        edit_dispatch::edit_pair<std::uint64_t, NoExtra>(
            query, target, NoExtra{}, byte_slot<std::uint64_t, indel_distance_bytes>, indel_visit_table)
            .value);
}

// Lengths come from python_length of each object; a distance of 2 between two length-3 inputs
// gives 1 - 2/6 ≈ 0.667.
double indel_normalized_pair(nb::handle query, nb::handle target) {
    const auto d = static_cast<std::uint64_t>(indel_pair_distance(query, target));
    const std::uint64_t query_length = python_length(query);
    return indel_normalized_from_distance(d, query_length, python_length(target));
}

std::vector<std::int64_t> indel_batch_distances(nb::handle query, nb::handle targets) {
    const TargetSequence items(targets);
    return indel_distances(query, items);
}

// Distances come from the same batch path as indel_batch_distances; the query length is read once,
// and each target's length is read as its distance is normalized.
std::vector<double> indel_normalized_batch(nb::handle query, nb::handle targets) {
    const TargetSequence items(targets);
    const std::vector<std::int64_t> distances = indel_distances(query, items);
    const std::uint64_t query_length = python_length(query);
    std::vector<double> out(items.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = indel_normalized_from_distance(static_cast<std::uint64_t>(distances[i]), query_length,
                                                python_length(items[i]));
    }
    return out;
}

}  // namespace quendril::metrics
