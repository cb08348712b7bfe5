// Batch drivers of the edit family: the four-lane kernel route, chosen once per
// call for all targets, or the pair route through the scalar metrics.
#include "batch/edit_batch.h"

#include <limits>

#include "batch/batch_inputs.h"
#include "batch/batch_kernels.h"
#include "bindings/backend.h"
#include "metrics/block_patterns.h"
#include "metrics/edit_cores.h"
#include "metrics/edit_inputs.h"
#include "metrics/jaro.h"
#include "metrics/jaro_multiword.h"
#include "metrics/levenshtein.h"
#include "metrics/levenshtein_banded.h"
#include "metrics/levenshtein_pair.h"

namespace quendril::batch {

namespace {

constexpr std::uint64_t any_length = std::numeric_limits<std::uint64_t>::max();

// Runs `kernel` without the GIL when the batch is large enough and the backend
// allows it (the portable one keeps it throughout). The byte views
// point into the targets, so the call pins each target with a reference of its
// own: another thread may edit the list meanwhile.
template <class Kernel>
void run_kernel(const metrics::TargetSequence& targets, std::uint64_t query_length, Kernel&& kernel) {
    if (query_length * targets.size() <= gil_release_cells || !backend_releases_gil()) {
        kernel();
        return;
    }
    nb::object pinned = nb::borrow(targets.object());
    if (PyList_Check(pinned.ptr())) {
        pinned = nb::steal(PyList_AsTuple(pinned.ptr()));
        if (!pinned.is_valid()) throw nb::python_error();
    }
    nb::gil_scoped_release unlocked;
    kernel();
}

// 1 - d / max(len(query), len(target)) per target, with the edit family's
// shared rule: 1.0 when both are empty, 0.0 once d reaches the longer length.
std::vector<double> normalize_all(nb::handle query, const metrics::TargetSequence& targets,
                                  const std::vector<std::int64_t>& distances) {
    const std::uint64_t lq = metrics::python_length(query);
    std::vector<double> out(distances.size());
    for (std::size_t i = 0; i < distances.size(); ++i) {
        const auto d = static_cast<std::uint64_t>(distances[i]);
        out[i] = levenshtein::true_damerau_levenshtein_normalized(d, lq, metrics::python_length(targets[i]));
    }
    return out;
}

}  // namespace

std::vector<std::int64_t> levenshtein_scores_batch_impl(nb::handle query, nb::handle targets, std::int64_t cutoff) {
    const metrics::TargetSequence sequence(targets);
    const std::size_t n = sequence.size();
    ByteBatch bytes;
    const std::uint64_t lane_cap = cutoff >= 0 ? levenshtein_batch_query_cap : levenshtein_span_query_cap;
    if (collect_byte_batch(query, sequence, 1, lane_cap, any_length, bytes)) {
        std::vector<std::int64_t> out(n, 0);
        std::vector<std::int64_t> cutoffs;
        if (cutoff >= 0) cutoffs.assign(n, cutoff);
        run_kernel(sequence, bytes.query_length, [&] {
            batch_kernels::levenshtein_x4(bytes.query, bytes.query_length, bytes.data.data(), bytes.lengths.data(), n,
                                          cutoffs.empty() ? nullptr : cutoffs.data(), out.data());
        });
        return out;
    }
    if (collect_byte_batch(query, sequence, lane_cap + 1, any_length, any_length, bytes)) {
        // Queries past the four-lane kernel: one byte table for every target.
        std::vector<std::int64_t> out(n, 0);
        run_kernel(sequence, bytes.query_length, [&] {
            const metrics::ByteTable table(bytes.query, bytes.query_length);
            for (std::size_t i = 0; i < n; ++i)
                out[i] = static_cast<std::int64_t>(levenshtein::levenshtein_blocks_bytes(
                    table, bytes.query_length, bytes.data[i], bytes.lengths[i], cutoff));
        });
        return out;
    }
    return metrics::score_targets<std::int64_t>(query, sequence, [cutoff](nb::handle q, nb::handle t) {
        return levenshtein::levenshtein_score_impl(q, t, cutoff);
    });
}

std::vector<std::int64_t> levenshtein_batch_forward(nb::handle query, nb::handle targets, std::int64_t cutoff) {
    return levenshtein_scores_batch_impl(query, targets, cutoff);
}

std::vector<double> levenshtein_normalized_batch(nb::handle query, nb::handle targets, std::int64_t cutoff) {
    const metrics::TargetSequence sequence(targets);
    return normalize_all(query, sequence, levenshtein_scores_batch_impl(query, sequence.object(), cutoff));
}

std::vector<std::int64_t> osa_batch_distances(nb::handle query, nb::handle targets) {
    const metrics::TargetSequence sequence(targets);
    const std::size_t n = sequence.size();
    ByteBatch bytes;
    // Queries past the four-lane classes are scored inside the kernel call too.
    if (collect_byte_batch(query, sequence, 1, any_length, any_length, bytes)) {
        std::vector<std::int64_t> out(n, 0);
        run_kernel(sequence, bytes.query_length, [&] {
            batch_kernels::osa_x4(bytes.query, bytes.query_length, bytes.data.data(), bytes.lengths.data(), n, nullptr,
                                  out.data());
        });
        return out;
    }
    return metrics::score_targets<std::int64_t>(query, sequence, metrics::damerau_levenshtein_score_impl);
}

std::vector<std::int64_t> osa_batch_forward(nb::handle query, nb::handle targets) {
    return osa_batch_distances(query, targets);
}

std::vector<double> osa_normalized_batch(nb::handle query, nb::handle targets) {
    const metrics::TargetSequence sequence(targets);
    return normalize_all(query, sequence, osa_batch_distances(query, sequence.object()));
}

namespace {

// Inputs past the four-lane classes: the targets within them still go four
// at a time (when the query fits), the others through the multi-word search
// on one byte table of the query.
void jaro_past_lane_classes(const ByteBatch& bytes, std::vector<double>& out) {
    std::vector<std::size_t> lanes;
    std::vector<const std::uint8_t*> lane_data;
    std::vector<std::uint64_t> lane_lengths;
    const metrics::ByteTable table(bytes.query, bytes.query_length);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (bytes.query_length <= jaro_span_length_cap && bytes.lengths[i] <= jaro_span_length_cap) {
            lanes.push_back(i);
            lane_data.push_back(bytes.data[i]);
            lane_lengths.push_back(bytes.lengths[i]);
        } else {
            out[i] = metrics::jaro_multiword(table, bytes.query, bytes.query_length, bytes.data[i], bytes.lengths[i]);
        }
    }
    if (lanes.empty()) return;
    std::vector<double> lane_out(lanes.size());
    batch_kernels::jaro_x4(bytes.query, bytes.query_length, lane_data.data(), lane_lengths.data(), lanes.size(), 0,
                           lane_out.data());
    for (std::size_t l = 0; l < lanes.size(); ++l) out[lanes[l]] = lane_out[l];
}

// Jaro similarities of byte views, with the views they were computed from;
// empty when a side is not a byte view.
std::vector<double> jaro_batch_views(nb::handle query, const metrics::TargetSequence& sequence, ByteBatch& bytes) {
    if (!collect_byte_batch(query, sequence, 0, any_length, any_length, bytes)) return {};
    std::vector<double> out(sequence.size(), 0.0);
    if (bytes.query_length > jaro_batch_length_cap || bytes.longest > jaro_batch_length_cap) {
        jaro_past_lane_classes(bytes, out);
        return out;
    }
    batch_kernels::jaro_x4(bytes.query, bytes.query_length, bytes.data.data(), bytes.lengths.data(), sequence.size(),
                           bytes.longest, out.data());
    return out;
}

}  // namespace

std::vector<double> jaro_batch_similarities(nb::handle query, nb::handle targets) {
    const metrics::TargetSequence sequence(targets);
    ByteBatch bytes;
    return jaro_batch_views(query, sequence, bytes);
}

std::vector<double> jaro_batch_forward(nb::handle query, nb::handle targets) {
    return jaro_batch_similarities(query, targets);
}

std::vector<double> jaro_winkler_batch_similarities(nb::handle query, nb::handle targets, std::uint64_t prefix_cap,
                                                    double prefix_weight, double prefix_threshold) {
    const metrics::TargetSequence sequence(targets);
    ByteBatch bytes;
    std::vector<double> v = jaro_batch_views(query, sequence, bytes);
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Ordered comparison: a NaN on either side gives the boost.
        if (prefix_threshold > v[i]) continue;
        const std::uint64_t prefix = metrics::common_prefix_length_u8(bytes.query, bytes.query_length, bytes.data[i],
                                                                      bytes.lengths[i], prefix_cap);
        v[i] = metrics::jaro_winkler_boost(v[i], prefix, prefix_weight);
    }
    return v;
}

}  // namespace quendril::batch
