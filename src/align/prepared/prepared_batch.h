// Prepared Farrar batch objects: one query and many targets turned into the
// batch context of one lane width, scored again and again.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "align/context/batch_context.h"
#include "align/prepared/prepared_farrar.h"
#include "input/alignment_batch.h"

namespace quendril::farrar_fixed_kernel::detail {

using SwLinearBatchContextVariant =
    std::variant<SwLinearBatchContext<std::int8_t>, SwLinearBatchContext<std::int16_t>,
                 SwLinearBatchContext<std::int32_t>, SwLinearBatchContext<std::int64_t>>;
using AffineBatchContextVariant = std::variant<AffineBatchContext<std::int8_t>, AffineBatchContext<std::int16_t>,
                                               AffineBatchContext<std::int32_t>, AffineBatchContext<std::int64_t>>;

// The linear batch keeps the closed-form scores of the mode that built it,
// so it only scores in that mode.
enum class PreparedBatchMode : std::uint8_t { local, global };

// How a prepared batch is scored, besides its striped context:
// - per_target: positive gap scores; the one-shot batch functions score such
//   batches target by target with their pair functions, which the striped
//   batch kernels do not match.
// - automatic: an automatic lane width leaves the lanes to the one-shot
//   roads: the kernels across targets (a vector of targets per query symbol)
//   where they take the batch, else (local) a first pass on saturating 8-bit
//   lanes; both outrun the striped loop of the batch's width.
enum class PreparedBatchRoad : std::uint8_t { striped, per_target, automatic };

// The converted batch and scores for the two other roads; no tokens kept on
// the striped road.
struct KeptBatch {
    PreparedBatchRoad road = PreparedBatchRoad::striped;
    AlignmentBatch batch;
    std::int64_t match = 0;
    std::int64_t mismatch = 0;
    std::int64_t gap_open = 0;
    std::int64_t gap_extend = 0;
    std::int32_t width = 0;  // as asked for; 0 automatic
};

// Linear gaps, local or global (the mode is the builder's).
template <class Ops>
struct PreparedScoreBatch {
    SwLinearBatchContextVariant context;
    PreparedBatchMode mode = PreparedBatchMode::local;
    KeptBatch kept;
};

// Affine gaps; every object scores in both modes (the global builder caches
// the first-column templates, the global kernels make them otherwise).
template <class Ops>
struct PreparedAffineScoreBatch {
    AffineBatchContextVariant context;
    KeptBatch kept;
};

using PreparedScoreBatchAvx2 = PreparedScoreBatch<backend_avx2::SimdOps>;
using PreparedAffineScoreBatchAvx2 = PreparedAffineScoreBatch<backend_avx2::SimdOps>;

// Builders: the context of the batch's lane width (8 -> 0, 16 -> 1, 32 -> 2,
// 64 -> 3); another width raises RuntimeError "unsupported prepared batch
// Farrar score width" / "unsupported prepared batch affine Farrar score
// width". The roads other than the striped one keep the converted batch.
PreparedScoreBatchAvx2 build_prepared_score_batch_sw(const AlignmentBatch& batch, std::int64_t match,
                                                     std::int64_t mismatch, std::int64_t gap, std::int32_t width);
PreparedScoreBatchAvx2 build_prepared_score_batch_nw(const AlignmentBatch& batch, std::int64_t match,
                                                     std::int64_t mismatch, std::int64_t gap, std::int32_t width);
PreparedAffineScoreBatchAvx2 build_prepared_affine_score_batch_sw(const AlignmentBatch& batch, std::int64_t match,
                                                                  std::int64_t mismatch, std::int64_t gap_open,
                                                                  std::int64_t gap_extend, std::int32_t width);
PreparedAffineScoreBatchAvx2 build_prepared_affine_score_batch_nw(const AlignmentBatch& batch, std::int64_t match,
                                                                  std::int64_t mismatch, std::int64_t gap_open,
                                                                  std::int64_t gap_extend, std::int32_t width);

// The batch loops of the held width on the stored context: one score per
// target, in target order. A valueless object raises std::bad_variant_access.
std::vector<std::int64_t> visit_prepared_score_batch_sw(PreparedScoreBatchAvx2& prepared);
std::vector<std::int64_t> visit_prepared_score_batch_nw(PreparedScoreBatchAvx2& prepared);
std::vector<std::int64_t> visit_prepared_affine_score_batch_sw(PreparedAffineScoreBatchAvx2& prepared);
std::vector<std::int64_t> visit_prepared_affine_score_batch_nw(PreparedAffineScoreBatchAvx2& prepared);

}  // namespace quendril::farrar_fixed_kernel::detail
