// Building and scoring the prepared Farrar batch objects.
#include "align/prepared/prepared_batch.h"

#include "align/kernels/batch_scores.h"
#include "bindings/errors.h"
#include "input/alignment_batch.h"

namespace quendril::farrar_fixed_kernel::detail {

namespace {

// Repeated scoring: the automatic profile, blocks of 64, no lazy-F variant.
constexpr std::int32_t kProfileMode = 0;
constexpr std::uint64_t kBlockLength = 64;
constexpr std::int32_t kLazyFMode = 0;

// Picks the road. Any positive gap score wins first and gives per_target. Failing that, an
// automatic width (0) with both token lists non-empty gives automatic. Anything else returns
// early, leaving the default striped road and an empty batch. For example, gaps -2/-1 at width 16
// keep nothing, while gap_open 1 at width 0 gives per_target even for empty token lists.
void keep_batch(KeptBatch& kept, const AlignmentBatch& batch, std::int64_t match, std::int64_t mismatch,
                std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
    if (gap_open > 0 || gap_extend > 0) {
        kept.road = PreparedBatchRoad::per_target;
    } else if (width == 0 && !batch.query_tokens.empty() && !batch.target_tokens.empty()) {
        kept.road = PreparedBatchRoad::automatic;
    } else {
        return;
    }
    // The batch is copied, so a kept road owns its tokens and does not depend on the caller's
    // batch outliving the object.
    kept.batch = batch;
    kept.match = match;
    kept.mismatch = mismatch;
    kept.gap_open = gap_open;
    kept.gap_extend = gap_extend;
    kept.width = width;
}

template <class Make8, class Make16, class Make32, class Make64>
PreparedScoreBatchAvx2 build_linear(const AlignmentBatch& batch, std::int64_t match, std::int64_t mismatch,
                                    std::int64_t gap, std::int32_t width, PreparedBatchMode mode, Make8 make8,
                                    Make16 make16, Make32 make32, Make64 make64) {
    // The switch reads batch.width, the lane width the batch was converted to. The requested
    // `width` is only stored in kept, so an automatic request still gets a concrete context here.
    PreparedScoreBatchAvx2 prepared;
    prepared.mode = mode;
    switch (batch.width) {
        case 8:
            // emplace<i> builds a fresh context of the i-th lane type in the variant (int8 through
            // int64 in order), and the maker fills it in place.
            make8(prepared.context.emplace<0>(), batch, match, mismatch, gap, kProfileMode, kBlockLength, kLazyFMode);
            break;
        case 16:
            make16(prepared.context.emplace<1>(), batch, match, mismatch, gap, kProfileMode, kBlockLength, kLazyFMode);
            break;
        case 32:
            make32(prepared.context.emplace<2>(), batch, match, mismatch, gap, kProfileMode, kBlockLength, kLazyFMode);
            break;
        case 64:
            make64(prepared.context.emplace<3>(), batch, match, mismatch, gap, kProfileMode, kBlockLength, kLazyFMode);
            break;
        // Any other batch width throws before keep_batch runs, so no prepared object comes back.
        default: throw_runtime_error("unsupported prepared batch Farrar score width");
    }
    // Linear gaps pass the one gap as both open and extend, so a positive gap alone selects the
    // per_target road.
    keep_batch(prepared.kept, batch, match, mismatch, gap, gap, width);
    return prepared;
}

template <class Make8, class Make16, class Make32, class Make64>
PreparedAffineScoreBatchAvx2 build_affine(const AlignmentBatch& batch, std::int64_t match, std::int64_t mismatch,
                                          std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width,
                                          Make8 make8, Make16 make16, Make32 make32, Make64 make64) {
    PreparedAffineScoreBatchAvx2 prepared;
    // Mirrors build_linear without a mode field and without the profile, block and lazy-F
    // arguments, since the affine makers take only the scores.
    switch (batch.width) {
        case 8: make8(prepared.context.emplace<0>(), batch, match, mismatch, gap_open, gap_extend); break;
        case 16: make16(prepared.context.emplace<1>(), batch, match, mismatch, gap_open, gap_extend); break;
        case 32: make32(prepared.context.emplace<2>(), batch, match, mismatch, gap_open, gap_extend); break;
        case 64: make64(prepared.context.emplace<3>(), batch, match, mismatch, gap_open, gap_extend); break;
        default: throw_runtime_error("unsupported prepared batch affine Farrar score width");
    }
    keep_batch(prepared.kept, batch, match, mismatch, gap_open, gap_extend, width);
    return prepared;
}

using Scores = std::vector<std::int64_t>;

// These overloads give each width one name, so the generic lambdas in the visitors resolve to the
// loop of the held width. The linear local and global loops share the SwLinearBatchContext types;
// the function name alone decides which runs.
Scores sw_linear_loop(SwLinearBatchContext<std::int8_t>& c) { return sw_linear_batch_scores_i8(c); }
Scores sw_linear_loop(SwLinearBatchContext<std::int16_t>& c) { return sw_linear_batch_scores_i16(c); }
Scores sw_linear_loop(SwLinearBatchContext<std::int32_t>& c) { return sw_linear_batch_scores_i32(c); }
Scores sw_linear_loop(SwLinearBatchContext<std::int64_t>& c) { return sw_linear_batch_scores_i64(c); }
Scores nw_linear_loop(SwLinearBatchContext<std::int8_t>& c) { return nw_linear_batch_scores_i8(c); }
Scores nw_linear_loop(SwLinearBatchContext<std::int16_t>& c) { return nw_linear_batch_scores_i16(c); }
Scores nw_linear_loop(SwLinearBatchContext<std::int32_t>& c) { return nw_linear_batch_scores_i32(c); }
Scores nw_linear_loop(SwLinearBatchContext<std::int64_t>& c) { return nw_linear_batch_scores_i64(c); }
Scores sw_affine_loop(AffineBatchContext<std::int8_t>& c) { return sw_affine_batch_scores_i8(c); }
Scores sw_affine_loop(AffineBatchContext<std::int16_t>& c) { return sw_affine_batch_scores_i16(c); }
Scores sw_affine_loop(AffineBatchContext<std::int32_t>& c) { return sw_affine_batch_scores_i32(c); }
Scores sw_affine_loop(AffineBatchContext<std::int64_t>& c) { return sw_affine_batch_scores_i64(c); }
Scores nw_affine_loop(AffineBatchContext<std::int8_t>& c) { return nw_affine_batch_scores_i8(c); }
Scores nw_affine_loop(AffineBatchContext<std::int16_t>& c) { return nw_affine_batch_scores_i16(c); }
Scores nw_affine_loop(AffineBatchContext<std::int32_t>& c) { return nw_affine_batch_scores_i32(c); }
Scores nw_affine_loop(AffineBatchContext<std::int64_t>& c) { return nw_affine_batch_scores_i64(c); }

}  // namespace

// The local linear builder tags the object local and uses the local context makers for every
// width.
PreparedScoreBatchAvx2 build_prepared_score_batch_sw(const AlignmentBatch& batch, std::int64_t match,
                                                     std::int64_t mismatch, std::int64_t gap, std::int32_t width) {
    return build_linear(batch, match, mismatch, gap, width, PreparedBatchMode::local, sw_linear_batch_context_i8,
                        sw_linear_batch_context_i16, sw_linear_batch_context_i32, sw_linear_batch_context_i64);
}

// The global linear builder tags the object global and uses the global makers, which build the
// global batch contexts.
PreparedScoreBatchAvx2 build_prepared_score_batch_nw(const AlignmentBatch& batch, std::int64_t match,
                                                     std::int64_t mismatch, std::int64_t gap, std::int32_t width) {
    return build_linear(batch, match, mismatch, gap, width, PreparedBatchMode::global, nw_linear_batch_context_i8,
                        nw_linear_batch_context_i16, nw_linear_batch_context_i32, nw_linear_batch_context_i64);
}

// The local affine builder passes the local affine makers; the object carries no mode.
PreparedAffineScoreBatchAvx2 build_prepared_affine_score_batch_sw(const AlignmentBatch& batch, std::int64_t match,
                                                                  std::int64_t mismatch, std::int64_t gap_open,
                                                                  std::int64_t gap_extend, std::int32_t width) {
    return build_affine(batch, match, mismatch, gap_open, gap_extend, width, sw_affine_batch_context_i8,
                        sw_affine_batch_context_i16, sw_affine_batch_context_i32, sw_affine_batch_context_i64);
}

// The global affine builder passes the global makers, which cache the first-column templates in
// the contexts.
PreparedAffineScoreBatchAvx2 build_prepared_affine_score_batch_nw(const AlignmentBatch& batch, std::int64_t match,
                                                                  std::int64_t mismatch, std::int64_t gap_open,
                                                                  std::int64_t gap_extend, std::int32_t width) {
    return build_affine(batch, match, mismatch, gap_open, gap_extend, width, nw_affine_batch_context_i8,
                        nw_affine_batch_context_i16, nw_affine_batch_context_i32, nw_affine_batch_context_i64);
}

// std::visit dispatches on the held alternative. These visitors read only the context, not kept or
// mode, so they always run the striped loop.
std::vector<std::int64_t> visit_prepared_score_batch_sw(PreparedScoreBatchAvx2& prepared) {
    return std::visit([](auto& context) { return sw_linear_loop(context); }, prepared.context);
}

// Runs the global linear loop on whichever width's context is held.
std::vector<std::int64_t> visit_prepared_score_batch_nw(PreparedScoreBatchAvx2& prepared) {
    return std::visit([](auto& context) { return nw_linear_loop(context); }, prepared.context);
}

// Runs the local affine loop on the held context.
std::vector<std::int64_t> visit_prepared_affine_score_batch_sw(PreparedAffineScoreBatchAvx2& prepared) {
    return std::visit([](auto& context) { return sw_affine_loop(context); }, prepared.context);
}

// Runs the global affine loop on the held context.
std::vector<std::int64_t> visit_prepared_affine_score_batch_nw(PreparedAffineScoreBatchAvx2& prepared) {
    return std::visit([](auto& context) { return nw_affine_loop(context); }, prepared.context);
}

}  // namespace quendril::farrar_fixed_kernel::detail
