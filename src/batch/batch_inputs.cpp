// Byte views of the batch entries.
#include "batch/batch_inputs.h"

#include <algorithm>
#include <utility>

#include "bindings/backend.h"
#include "input/input_views.h"

namespace quendril::batch {

bool collect_byte_batch(nb::handle query, const metrics::TargetSequence& targets, std::uint64_t query_min,
                        std::uint64_t query_cap, std::uint64_t target_cap, ByteBatch& out) {
    // A backend without four-lane batches scores every target with the pair kernels.
    if (!backend_four_lane_batches()) return false;
    const TextKind query_kind = classify_text_input(query);
    if (!is_byte_compatible(query_kind)) return false;
    const ByteView q = text_view_of(query, query_kind);
    // The bounds are inclusive: a query of length `query_min` or `query_cap` is accepted, so a
    // `query_min` of 1 turns away only the empty query.
    if (q.size < query_min || q.size > query_cap) return false;

    const std::size_t n = targets.size();
    PyObject* const* items = targets.items();
    // The batch is built locally and moved into `out` only after every target passes, so any early
    // false return leaves `out` as the caller passed it.
    ByteBatch batch;
    batch.query = q.data;
    batch.query_length = q.size;
    batch.data.resize(n);
    batch.lengths.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const TextKind kind = classify_text_input(items[i]);
        if (!is_byte_compatible(kind)) return false;
        const ByteView t = text_view_of(items[i], kind);
        if (t.size > target_cap) return false;
        batch.data[i] = t.data;
        batch.lengths[i] = t.size;
        // `longest` is the maximum target length, the value `jaro_x4` takes as `longest`; it stays
        // 0 when there are no targets.
        batch.longest = std::max<std::uint64_t>(batch.longest, t.size);
    }
    out = std::move(batch);
    return true;
}

}  // namespace quendril::batch
