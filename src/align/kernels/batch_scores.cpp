// Batch loops of the striped kernels and their lane-width dispatchers; the
// narrow first passes of local batches and the batches scored across targets.
#include "align/kernels/batch_scores.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <type_traits>

#include "align/context/striped_profile.h"
#include "align/drivers/narrow_first.h"
#include "align/kernels/context_kernels.h"
#include "align/kernels/batch_roads.h"
#include "align/kernels/nw_kernels.h"
#include "align/kernels/sw_kernels.h"
#include "bindings/errors.h"
#include "input/alignment_batch.h"

namespace quendril {

namespace {

// Loads target i into the embedded linear context: length, closed-form
// answer and a copy of its offsets (the context's storage is reused).
template <class T>
void load_linear_target(SwLinearBatchContext<T>& batch_context, std::size_t i) {
    SwLinearContext<T>& context = batch_context.context;
    context.target_length = batch_context.target_lengths[i];
    context.known_score = batch_context.target_known_scores[i].score;
    context.solved = batch_context.target_known_scores[i].solved;
    if (i < batch_context.target_column_offsets.size()) {
        const auto& offsets = batch_context.target_column_offsets[i];
        context.column_offsets.assign(offsets.begin(), offsets.end());
    } else {
        context.column_offsets.clear();
    }
}

template <class T>
std::vector<std::int64_t> linear_loop(SwLinearBatchContext<T>& batch_context,
                                      std::int64_t (*kernel)(SwLinearContext<T>&)) {
    std::vector<std::int64_t> scores;
    scores.reserve(batch_context.target_lengths.size());
    for (std::size_t i = 0; i < batch_context.target_lengths.size(); ++i) {
        load_linear_target(batch_context, i);
        scores.push_back(kernel(batch_context.context));
    }
    return scores;
}

// The local affine kernel reads each target's offsets in place.
template <class T>
std::vector<std::int64_t> sw_affine_loop(AffineBatchContext<T>& context,
                                         std::int64_t (*kernel)(AffinePairContext<T>&, const std::uint64_t*,
                                                                std::uint64_t)) {
    std::vector<std::int64_t> scores;
    scores.reserve(context.target_lengths.size());
    for (std::size_t i = 0; i < context.target_lengths.size(); ++i) {
        context.target_length = context.target_lengths[i];
        if (i < context.target_column_offsets.size()) {
            const auto& offsets = context.target_column_offsets[i];
            scores.push_back(kernel(context, offsets.data(), offsets.size()));
        } else {
            scores.push_back(kernel(context, nullptr, 0));
        }
    }
    return scores;
}

// The global affine kernels read column_offsets, so each target's list is
// copied in; the form follows from the lengths as for one pair.
template <class T>
std::vector<std::int64_t> nw_affine_loop(AffineBatchContext<T>& context) {
    std::vector<std::int64_t> scores;
    scores.reserve(context.target_lengths.size());
    for (std::size_t i = 0; i < context.target_lengths.size(); ++i) {
        context.target_length = context.target_lengths[i];
        if (i < context.target_column_offsets.size()) {
            const auto& offsets = context.target_column_offsets[i];
            context.column_offsets.assign(offsets.begin(), offsets.end());
        } else {
            context.column_offsets.clear();
        }
        scores.push_back(nw_striped_score(context));
    }
    return scores;
}

// Builds a context with `build`, runs `loop` on it and releases it on every
// path out.
template <class Context, class Build, class Loop, class Destroy>
std::vector<std::int64_t> scored(Build build, Loop loop, Destroy destroy) {
    Context context;
    struct Release {
        Context& context;
        Destroy destroy;
        ~Release() { destroy(context); }
    } release{context, destroy};
    build(context);
    return loop(context);
}

}  // namespace

std::vector<std::int64_t> sw_linear_batch_scores_i8(SwLinearBatchContext<std::int8_t>& context) {
    return linear_loop(context, sw_linear_striped_score_i8);
}
std::vector<std::int64_t> sw_linear_batch_scores_i16(SwLinearBatchContext<std::int16_t>& context) {
    return linear_loop(context, sw_linear_striped_score_i16);
}
std::vector<std::int64_t> sw_linear_batch_scores_i32(SwLinearBatchContext<std::int32_t>& context) {
    return linear_loop(context, sw_linear_striped_score_i32);
}
std::vector<std::int64_t> sw_linear_batch_scores_i64(SwLinearBatchContext<std::int64_t>& context) {
    return linear_loop(context, sw_linear_striped_score_i64);
}
std::vector<std::int64_t> nw_linear_batch_scores_i8(SwLinearBatchContext<std::int8_t>& context) {
    return linear_loop(context, nw_linear_striped_score_i8);
}
std::vector<std::int64_t> nw_linear_batch_scores_i16(SwLinearBatchContext<std::int16_t>& context) {
    return linear_loop(context, nw_linear_striped_score_i16);
}
std::vector<std::int64_t> nw_linear_batch_scores_i32(SwLinearBatchContext<std::int32_t>& context) {
    return linear_loop(context, nw_linear_striped_score_i32);
}
std::vector<std::int64_t> nw_linear_batch_scores_i64(SwLinearBatchContext<std::int64_t>& context) {
    return linear_loop(context, nw_linear_striped_score_i64);
}
std::vector<std::int64_t> sw_affine_batch_scores_i8(AffineBatchContext<std::int8_t>& context) {
    return sw_affine_loop(context, sw_affine_striped_score_i8);
}
std::vector<std::int64_t> sw_affine_batch_scores_i16(AffineBatchContext<std::int16_t>& context) {
    return sw_affine_loop(context, sw_affine_striped_score_i16);
}
std::vector<std::int64_t> sw_affine_batch_scores_i32(AffineBatchContext<std::int32_t>& context) {
    return sw_affine_loop(context, sw_affine_striped_score_i32);
}
std::vector<std::int64_t> sw_affine_batch_scores_i64(AffineBatchContext<std::int64_t>& context) {
    return sw_affine_loop(context, sw_affine_striped_score_i64);
}
std::vector<std::int64_t> nw_affine_batch_scores_i8(AffineBatchContext<std::int8_t>& context) {
    return nw_affine_loop(context);
}
std::vector<std::int64_t> nw_affine_batch_scores_i16(AffineBatchContext<std::int16_t>& context) {
    return nw_affine_loop(context);
}
std::vector<std::int64_t> nw_affine_batch_scores_i32(AffineBatchContext<std::int32_t>& context) {
    return nw_affine_loop(context);
}
std::vector<std::int64_t> nw_affine_batch_scores_i64(AffineBatchContext<std::int64_t>& context) {
    return nw_affine_loop(context);
}

// Every caller passes profile mode 0, blocks of 64 and lazy_f_mode 0.
#define QUENDRIL_LINEAR_CASE(KIND, BITS, T)                                                                      \
    case BITS:                                                                                                   \
        return scored<SwLinearBatchContext<T>>(                                                                  \
            [&](SwLinearBatchContext<T>& context) {                                                              \
                KIND##_linear_batch_context_i##BITS(context, batch, match_score, mismatch_score, gap_score, 0, 64, 0); \
            },                                                                                                   \
            KIND##_linear_batch_scores_i##BITS, destroy_sw_linear_batch_context_i##BITS);

#define QUENDRIL_AFFINE_CASE(KIND, BITS, T)                                                                   \
    case BITS:                                                                                                \
        return scored<AffineBatchContext<T>>(                                                                 \
            [&](AffineBatchContext<T>& context) {                                                             \
                KIND##_affine_batch_context_i##BITS(context, batch, match_score, mismatch_score, gap_open,    \
                                                    gap_extend);                                              \
            },                                                                                                \
            KIND##_affine_batch_scores_i##BITS, destroy_affine_batch_context_i##BITS);

std::vector<std::int64_t> sw_linear_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                                 std::int64_t mismatch_score, std::int64_t gap_score) {
    switch (batch.width) {
        QUENDRIL_LINEAR_CASE(sw, 8, std::int8_t)
        QUENDRIL_LINEAR_CASE(sw, 16, std::int16_t)
        QUENDRIL_LINEAR_CASE(sw, 32, std::int32_t)
        QUENDRIL_LINEAR_CASE(sw, 64, std::int64_t)
        default: throw_runtime_error("unsupported batch Farrar score width");
    }
}

std::vector<std::int64_t> nw_linear_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                                 std::int64_t mismatch_score, std::int64_t gap_score) {
    switch (batch.width) {
        QUENDRIL_LINEAR_CASE(nw, 8, std::int8_t)
        QUENDRIL_LINEAR_CASE(nw, 16, std::int16_t)
        QUENDRIL_LINEAR_CASE(nw, 32, std::int32_t)
        QUENDRIL_LINEAR_CASE(nw, 64, std::int64_t)
        default: throw_runtime_error("unsupported batch Farrar score width");
    }
}

std::vector<std::int64_t> sw_affine_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                                 std::int64_t mismatch_score, std::int64_t gap_open,
                                                 std::int64_t gap_extend) {
    switch (batch.width) {
        QUENDRIL_AFFINE_CASE(sw, 8, std::int8_t)
        QUENDRIL_AFFINE_CASE(sw, 16, std::int16_t)
        QUENDRIL_AFFINE_CASE(sw, 32, std::int32_t)
        QUENDRIL_AFFINE_CASE(sw, 64, std::int64_t)
        default: throw_runtime_error("unsupported batch affine Farrar score width");
    }
}

std::vector<std::int64_t> nw_affine_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                                 std::int64_t mismatch_score, std::int64_t gap_open,
                                                 std::int64_t gap_extend) {
    switch (batch.width) {
        QUENDRIL_AFFINE_CASE(nw, 8, std::int8_t)
        QUENDRIL_AFFINE_CASE(nw, 16, std::int16_t)
        QUENDRIL_AFFINE_CASE(nw, 32, std::int32_t)
        QUENDRIL_AFFINE_CASE(nw, 64, std::int64_t)
        default: throw_runtime_error("unsupported batch affine Farrar score width");
    }
}

namespace {

bool fits_saturated_lanes(std::initializer_list<std::int64_t> scores) {
    for (const std::int64_t score : scores) {
        if (score < -127 || score > 127) return false;
    }
    return true;
}

std::vector<std::int64_t> sw_wide_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                               std::int64_t mismatch_score, std::int64_t gap_open,
                                               std::int64_t gap_extend);

// Rescores the targets whose narrow score reached the saturation value
// `limit` with `wide` on a batch of just those targets, at the batch's own
// width.
template <class Wide>
void rescore_saturated(std::vector<std::int64_t>& scores, const AlignmentBatch& batch, Wide wide,
                       std::int64_t limit) {
    std::vector<std::size_t> saturated;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (scores[i] >= limit) saturated.push_back(i);
    }
    if (saturated.empty()) return;
    AlignmentBatch subset;
    subset.width = batch.width;
    subset.alphabet_size = batch.alphabet_size;
    subset.score_bound = batch.score_bound;
    subset.query_tokens = batch.query_tokens;
    subset.target_tokens.reserve(saturated.size());
    for (const std::size_t i : saturated) subset.target_tokens.push_back(batch.target_tokens[i]);
    const std::vector<std::int64_t> rescored = wide(subset);
    for (std::size_t k = 0; k < saturated.size(); ++k) scores[saturated[k]] = rescored[k];
}

}  // namespace

namespace {

// The striped road of a local batch at a lane width above 8 bits: each
// target starts on 8-bit lanes (holding H - 128, see narrow_first.h) and,
// at the first column that may pass 255, hands its state to the lanes of the
// batch's width, which resume at the next column. The narrow profile is the
// batch's, built once; the wide one is widened from it at the first hand-over
// and then serves every target after it, so no target pays a profile and no
// column is scored twice.
template <class T>
void linear_narrow_then_wide(SwLinearBatchContext<std::int8_t>& batch_context, std::int64_t gap, std::int8_t limit,
                             std::vector<std::int64_t>& scores) {
    SwLinearContext<std::int8_t>& narrow = batch_context.context;
    SwLinearContext<T> wide;
    bool widened = false;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        load_linear_target(batch_context, i);
        const NarrowRun run = sw_linear_striped_narrow_u8(narrow, limit);
        if (run.columns >= narrow.column_offsets.size()) {
            scores[i] = run.best;
            continue;
        }
        if (!widened) {
            wide.gap = static_cast<T>(gap);
            narrow_first::widen(narrow, wide);
            widened = true;
        } else {
            wide.target_length = narrow.target_length;
            wide.column_offsets.assign(narrow.column_offsets.begin(), narrow.column_offsets.end());
        }
        narrow_first::hand_over(narrow, wide);
        scores[i] = std::max(run.best, sw_striped_resume(wide, run.columns));
    }
}

template <class T>
void affine_narrow_then_wide(AffineBatchContext<std::int8_t>& narrow, std::int64_t gap_open, std::int64_t gap_extend,
                             std::int8_t limit, std::vector<std::int64_t>& scores) {
    AffinePairContext<T> wide;
    bool widened = false;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        narrow.target_length = narrow.target_lengths[i];
        const std::uint64_t* offsets = nullptr;
        std::uint64_t count = 0;
        if (i < narrow.target_column_offsets.size()) {
            offsets = narrow.target_column_offsets[i].data();
            count = narrow.target_column_offsets[i].size();
        }
        const NarrowRun run = sw_affine_striped_narrow_u8(narrow, offsets, count, limit);
        if (run.columns >= count) {
            scores[i] = run.best;
            continue;
        }
        if (!widened) {
            wide.gap_open = static_cast<T>(gap_open);
            wide.gap_extend = static_cast<T>(gap_extend);
            narrow_first::widen(narrow, wide);
            widened = true;
        }
        wide.target_length = narrow.target_length;
        narrow_first::hand_over(narrow, wide);
        std::int64_t resumed = 0;
        if constexpr (std::is_same_v<T, std::int16_t>) {
            resumed = sw_affine_striped_resume_i16(wide, offsets, count, run.columns);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            resumed = sw_affine_striped_resume_i32(wide, offsets, count, run.columns);
        } else {
            resumed = sw_affine_striped_resume_i64(wide, offsets, count, run.columns);
        }
        scores[i] = std::max(run.best, resumed);
    }
}

// Runs `fn` with a value of the wide lane type of a batch of 16, 32 or 64 bits.
template <class Fn>
void at_wide_width(std::uint8_t width, Fn&& fn) {
    switch (width) {
        case 16: fn(std::int16_t{}); break;
        case 32: fn(std::int32_t{}); break;
        case 64: fn(std::int64_t{}); break;
        default: throw_runtime_error("unsupported batch Farrar score width");
    }
}

}  // namespace

std::vector<std::int64_t> sw_linear_batch_scores_narrow_first(const AlignmentBatch& batch,
                                                              std::int64_t match_score,
                                                              std::int64_t mismatch_score, std::int64_t gap_score) {
    const std::int64_t largest = std::max(match_score, mismatch_score);
    if (batch.width == 8 ||
        !narrow_first::fits(std::min(match_score, mismatch_score), largest, gap_score, gap_score)) {
        return sw_linear_batch_scores(batch, match_score, mismatch_score, gap_score);
    }
    return scored<SwLinearBatchContext<std::int8_t>>(
        [&](SwLinearBatchContext<std::int8_t>& context) {
            sw_linear_batch_context_i8(context, batch, match_score, mismatch_score, gap_score, 0, 64, 0);
        },
        [&](SwLinearBatchContext<std::int8_t>& context) {
            std::vector<std::int64_t> scores(context.target_lengths.size(), 0);
            at_wide_width(batch.width, [&](auto lane) {
                linear_narrow_then_wide<decltype(lane)>(context, gap_score, narrow_first::lane_limit(largest),
                                                        scores);
            });
            return scores;
        },
        destroy_sw_linear_batch_context_i8);
}

std::vector<std::int64_t> sw_affine_batch_scores_narrow_first(const AlignmentBatch& batch,
                                                              std::int64_t match_score,
                                                              std::int64_t mismatch_score, std::int64_t gap_open,
                                                              std::int64_t gap_extend) {
    const std::int64_t largest = std::max(match_score, mismatch_score);
    if (batch.width == 8 ||
        !narrow_first::fits(std::min(match_score, mismatch_score), largest, gap_open, gap_extend)) {
        return sw_affine_batch_scores(batch, match_score, mismatch_score, gap_open, gap_extend);
    }
    return scored<AffineBatchContext<std::int8_t>>(
        [&](AffineBatchContext<std::int8_t>& context) {
            sw_affine_batch_context_i8(context, batch, match_score, mismatch_score, gap_open, gap_extend);
        },
        [&](AffineBatchContext<std::int8_t>& context) {
            std::vector<std::int64_t> scores(context.target_lengths.size(), 0);
            at_wide_width(batch.width, [&](auto lane) {
                affine_narrow_then_wide<decltype(lane)>(context, gap_open, gap_extend,
                                                        narrow_first::lane_limit(largest), scores);
            });
            return scores;
        },
        destroy_affine_batch_context_i8);
}

namespace {

// Longest local query scored across targets. With floored gap steps on
// the 16-bit lanes and unsigned biased 8-bit lanes first, scoring across
// targets stays ahead of the striped loops for both gap models at every
// query length measured (up to 4,000 against targets of 50-1,000), its work
// vectors in the second-level cache.
constexpr std::size_t kLongestQueryAcross = 4000;

// What the lanes across targets must hold. A real cell stays within the
// score bound; E and F reach one gap symbol below it (globally) and their
// extensions one more, so: the bound plus two of the largest score (all ones
// when that overflows).
std::uint64_t lane_reach(const AlignmentBatch& batch, std::initializer_list<std::int64_t> scores) {
    std::uint64_t largest = 0;
    for (const std::int64_t score : scores) {
        const std::uint64_t magnitude = score < 0 ? 0 - static_cast<std::uint64_t>(score) : static_cast<std::uint64_t>(score);
        largest = magnitude > largest ? magnitude : largest;
    }
    const std::uint64_t reach = batch.score_bound + 2 * largest;
    return reach < batch.score_bound ? ~std::uint64_t{0} : reach;
}

template <class T>
using InterleavedKernel = void (*)(const T*, std::uint64_t, const T*, const T*, std::uint64_t, T, T, T, T, T*, T*,
                                   std::int64_t*);

// Deals the non-empty targets out `lanes` at a time in ascending order of
// length, so the lanes of one group end close together. For each group,
// `score`(indices, count, columns, width) gets the targets' batch indices and
// their tokens column by column (width columns of `lanes` entries; -1 past a
// target's end) and returns false to stop the dealing. Empty targets are
// left to the caller.
template <class T, class Score>
void deal_groups(const AlignmentBatch& batch, Score score) {
    constexpr std::size_t lanes = kStripedLanes<T>;
    const auto& targets = batch.target_tokens;
    const std::vector<std::size_t> order = nonempty_by_length(targets);
    AlignedVector<T> columns;
    for (std::size_t first = 0; first < order.size(); first += lanes) {
        const std::size_t count = std::min(lanes, order.size() - first);
        const std::size_t width = targets[order[first + count - 1]].size();
        columns.assign(width * lanes, T(-1));
        for (std::size_t l = 0; l < count; ++l) {
            const auto& target = targets[order[first + l]];
            for (std::size_t j = 0; j < target.size(); ++j) columns[j * lanes + l] = static_cast<T>(target[j]);
        }
        if (!score(order.data() + first, count, columns.data(), width)) return;
    }
}

// The query tokens, each splatted over the lanes of one vector.
template <class T>
AlignedVector<T> splat_query(const AlignmentBatch& batch) {
    constexpr std::size_t lanes = kStripedLanes<T>;
    AlignedVector<T> query(batch.query_tokens.size() * lanes);
    for (std::size_t i = 0; i < batch.query_tokens.size(); ++i) {
        std::fill_n(query.begin() + static_cast<std::ptrdiff_t>(i * lanes), lanes, static_cast<T>(batch.query_tokens[i]));
    }
    return query;
}

// A batch of at most 32 distinct symbols as compact indices, and its match
// and mismatch scores as 32-entry rows: the kernels across targets then look
// each cell's score up in a per-column profile instead of comparing tokens.
// Only for 8- and 16-bit lanes and scores that are signed bytes, and for
// queries long enough to repay building a profile per column (measured).
constexpr std::size_t kShortestCompactQuery = 256;

struct CompactScores {
    std::array<std::uint8_t, 256> index{};
    std::uint64_t size = 0;
    std::vector<std::uint8_t> query;
    std::vector<std::int8_t> rows;
};

template <class T>
std::optional<CompactScores> compact_scores(const AlignmentBatch& batch, std::int64_t match, std::int64_t mismatch) {
    if constexpr (!std::is_same_v<T, std::int8_t> && !std::is_same_v<T, std::int16_t>) {
        return std::nullopt;
    } else {
        if (batch.query_tokens.size() < kShortestCompactQuery || batch.alphabet_size > 32 ||
            !fits_saturated_lanes({match, mismatch})) {
            return std::nullopt;
        }
        CompactScores compact;
        std::array<bool, 256> seen{};
        auto mark = [&](const std::vector<std::uint8_t>& tokens) {
            for (const std::uint8_t token : tokens) {
                if (!seen[token]) {
                    seen[token] = true;
                    compact.index[token] = static_cast<std::uint8_t>(compact.size++);
                }
            }
        };
        mark(batch.query_tokens);
        for (const auto& target : batch.target_tokens) mark(target);
        if (compact.size > 32) return std::nullopt;
        compact.query.reserve(batch.query_tokens.size());
        for (const std::uint8_t token : batch.query_tokens) compact.query.push_back(compact.index[token]);
        compact.rows.assign(compact.size * 32, static_cast<std::int8_t>(mismatch));
        for (std::uint64_t x = 0; x < compact.size; ++x) compact.rows[x * 32 + x] = static_cast<std::int8_t>(match);
        return compact;
    }
}

// A group's columns as compact indices (past a target's end the -1 filler
// maps to some index; no score reads it).
template <class T>
const std::uint8_t* compact_columns(const CompactScores& compact, const T* columns, std::size_t entries,
                                    std::vector<std::uint8_t>& out) {
    out.resize(entries);
    for (std::size_t k = 0; k < entries; ++k) out[k] = compact.index[static_cast<std::uint8_t>(columns[k])];
    return out.data();
}

template <class T>
std::vector<std::int64_t> nw_across_targets(const AlignmentBatch& batch, std::int64_t match, std::int64_t mismatch,
                                            std::int64_t gap_open, std::int64_t gap_extend,
                                            InterleavedKernel<T> kernel) {
    constexpr std::size_t lanes = kStripedLanes<T>;
    const std::size_t query_length = batch.query_tokens.size();
    std::vector<std::int64_t> scores(batch.target_tokens.size(), gap_open + static_cast<std::int64_t>(query_length - 1) * gap_extend);
    const std::optional<CompactScores> compact = compact_scores<T>(batch, match, mismatch);
    // The matrix form reads compact indices, not the splatted query.
    const AlignedVector<T> query = compact ? AlignedVector<T>() : splat_query<T>(batch);
    AlignedVector<T> h(query_length * lanes);
    AlignedVector<T> e(query_length * lanes);
    AlignedVector<T> ends(lanes);
    std::int64_t group_scores[lanes];
    AlignedVector<T> profiles(compact ? kInterleavedColumnSlots * compact->size * lanes : 0);
    std::vector<std::uint8_t> compact_group;
    deal_groups<T>(batch, [&](const std::size_t* indices, std::size_t count, const T* columns, std::size_t width) {
        for (std::size_t l = 0; l < lanes; ++l) {
            ends[l] = l < count ? static_cast<T>(batch.target_tokens[indices[l]].size() - 1) : T(-1);
        }
        if constexpr (std::is_same_v<T, std::int16_t>) {
            if (compact) {
                nw_interleaved_matrix_scores_i16(compact->query.data(), query_length,
                                                 compact_columns(*compact, columns, width * lanes, compact_group),
                                                 ends.data(), width, compact->rows.data(), compact->size,
                                                 static_cast<T>(gap_open), static_cast<T>(gap_extend), h.data(),
                                                 e.data(), profiles.data(), group_scores);
                for (std::size_t l = 0; l < count; ++l) scores[indices[l]] = group_scores[l];
                return true;
            }
        }
        kernel(query.data(), query_length, columns, ends.data(), width, static_cast<T>(match),
               static_cast<T>(mismatch), static_cast<T>(gap_open), static_cast<T>(gap_extend), h.data(), e.data(),
               group_scores);
        for (std::size_t l = 0; l < count; ++l) scores[indices[l]] = group_scores[l];
        return true;
    });
    return scores;
}

}  // namespace

std::optional<std::vector<std::int64_t>> nw_batch_scores_across_targets(const AlignmentBatch& batch,
                                                                        std::int64_t match_score,
                                                                        std::int64_t mismatch_score,
                                                                        std::int64_t gap_open,
                                                                        std::int64_t gap_extend) {
    if (batch.query_tokens.empty() || batch.target_tokens.size() < 8) return std::nullopt;
    // Two columns per walk, and no E vector with a linear gap, keep the
    // kernels across targets ahead of the striped ones at every query length
    // measured (up to 4,000).
    const std::uint64_t reach = lane_reach(batch, {match_score, mismatch_score, gap_open, gap_extend});
    if (reach <= 32767) {
        return nw_across_targets<std::int16_t>(batch, match_score, mismatch_score, gap_open, gap_extend,
                                            nw_interleaved_scores_i16);
    }
    if (reach <= 2147483647) {
        return nw_across_targets<std::int32_t>(batch, match_score, mismatch_score, gap_open, gap_extend,
                                            nw_interleaved_scores_i32);
    }
    return std::nullopt;
}

namespace {

template <class T>
using LocalInterleavedKernel = void (*)(const T*, std::uint64_t, const T*, const std::uint64_t*, std::uint64_t, T, T,
                                        T, T, T*, T*, std::int64_t*);

// Local scores across targets on the wide lanes with `kernel` (or its
// matrix form for long queries of few symbols); empty targets score 0.
template <class T>
std::vector<std::int64_t> sw_across_targets(const AlignmentBatch& batch, std::int64_t match, std::int64_t mismatch,
                                            std::int64_t gap_open, std::int64_t gap_extend,
                                            LocalInterleavedKernel<T> kernel) {
    constexpr std::size_t lanes = kStripedLanes<T>;
    const std::size_t query_length = batch.query_tokens.size();
    std::vector<std::int64_t> scores(batch.target_tokens.size(), 0);
    const std::optional<CompactScores> compact = compact_scores<T>(batch, match, mismatch);
    // The matrix form reads compact indices, not the splatted query.
    const AlignedVector<T> query = compact ? AlignedVector<T>() : splat_query<T>(batch);
    AlignedVector<T> h(query_length * lanes);
    AlignedVector<T> e(query_length * lanes);
    std::uint64_t lengths[lanes];
    std::int64_t group_scores[lanes];
    AlignedVector<T> profiles(compact ? kInterleavedColumnSlots * compact->size * lanes : 0);
    std::vector<std::uint8_t> compact_group;
    deal_groups<T>(batch, [&](const std::size_t* indices, std::size_t count, const T* columns, std::size_t width) {
        for (std::size_t l = 0; l < count; ++l) lengths[l] = batch.target_tokens[indices[l]].size();
        if constexpr (std::is_same_v<T, std::int16_t>) {
            if (compact) {
                sw_interleaved_matrix_scores_i16(compact->query.data(), query_length,
                                                 compact_columns(*compact, columns, width * lanes, compact_group),
                                                 lengths, count, compact->rows.data(), compact->size,
                                                 static_cast<T>(gap_open), static_cast<T>(gap_extend), h.data(),
                                                 e.data(), profiles.data(), group_scores);
            }
        }
        if (!compact) {
            kernel(query.data(), query_length, columns, lengths, count, static_cast<T>(match),
                   static_cast<T>(mismatch), static_cast<T>(gap_open), static_cast<T>(gap_extend), h.data(), e.data(),
                   group_scores);
        }
        for (std::size_t l = 0; l < count; ++l) scores[indices[l]] = group_scores[l];
        return true;
    });
    return scores;
}

// Whether a local batch is scored across targets: enough targets to fill the
// lanes and a query short enough.
bool local_across_targets(const AlignmentBatch& batch) {
    return !batch.query_tokens.empty() && batch.target_tokens.size() >= 16 &&
           batch.query_tokens.size() <= kLongestQueryAcross;
}

// The wide scores of a local batch: across targets on 16- or 32-bit lanes
// where the batch allows it, else the striped loops of the batch's width.
std::vector<std::int64_t> sw_wide_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                               std::int64_t mismatch_score, std::int64_t gap_open,
                                               std::int64_t gap_extend) {
    if (local_across_targets(batch)) {
        const std::uint64_t reach = lane_reach(batch, {match_score, mismatch_score, gap_open, gap_extend});
        if (reach <= 32767) {
            return sw_across_targets<std::int16_t>(batch, match_score, mismatch_score, gap_open, gap_extend,
                                                   sw_interleaved_scores_i16);
        }
        if (reach <= 2147483647) {
            return sw_across_targets<std::int32_t>(batch, match_score, mismatch_score, gap_open, gap_extend,
                                                   sw_interleaved_scores_i32);
        }
    }
    if (gap_open == gap_extend) return sw_linear_batch_scores(batch, match_score, mismatch_score, gap_open);
    return sw_affine_batch_scores(batch, match_score, mismatch_score, gap_open, gap_extend);
}

// A group of 32 targets whose 8-bit run stopped after column `first` goes
// on as two groups of 16 on 16-bit lanes: lanes 0-15 and 16-31 of the 8-bit
// state (values as they are: the biased lanes hold H and E themselves) and
// the targets' tokens from `first` on. Each lane's score is the larger of
// its 8-bit best and its 16-bit best.
class WideHalves {
public:
    WideHalves(const AlignmentBatch& batch, const std::optional<CompactScores>& compact, std::int64_t match,
               std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend)
        : batch_(batch), compact_(compact), match_(match), mismatch_(mismatch), gap_open_(gap_open),
          gap_extend_(gap_extend) {
        const std::size_t query_length = batch.query_tokens.size();
        if (!compact) query_ = splat_query<std::int16_t>(batch);
        h_.resize(query_length * kHalf);
        e_.resize(query_length * kHalf);
        if (compact) profiles_.resize(kInterleavedColumnSlots * compact->size * kHalf);
    }

    void resume(const std::size_t* indices, std::size_t count, const std::uint64_t* lengths, std::uint64_t first,
                const std::uint8_t* h, const std::uint8_t* e, std::int64_t* scores) {
        const std::size_t query_length = batch_.query_tokens.size();
        for (std::size_t base = 0; base < count; base += kHalf) {
            const std::size_t n = std::min(kHalf, count - base);
            const std::uint64_t width = lengths[base + n - 1];
            if (width <= first) continue;  // every lane of the half has ended
            for (std::size_t i = 0; i < query_length; ++i) {
                for (std::size_t k = 0; k < kHalf; ++k) {
                    h_[i * kHalf + k] = h[i * 2 * kHalf + base + k];
                    e_[i * kHalf + k] = e[i * 2 * kHalf + base + k];
                }
            }
            columns_.assign(width * kHalf, std::int16_t{-1});
            for (std::size_t k = 0; k < n; ++k) {
                const std::vector<std::uint8_t>& target = batch_.target_tokens[indices[base + k]];
                for (std::size_t j = first; j < target.size(); ++j) columns_[j * kHalf + k] = target[j];
            }
            std::int64_t half_scores[kHalf];
            if (compact_) {
                sw_interleaved_matrix_scores_i16_from(
                    compact_->query.data(), query_length,
                    compact_columns(*compact_, columns_.data(), width * kHalf, compact_group_), lengths + base, n,
                    compact_->rows.data(), compact_->size, static_cast<std::int16_t>(gap_open_),
                    static_cast<std::int16_t>(gap_extend_), h_.data(), e_.data(), profiles_.data(), half_scores,
                    first);
            } else {
                sw_interleaved_scores_i16_from(query_.data(), query_length, columns_.data(), lengths + base, n,
                                               static_cast<std::int16_t>(match_), static_cast<std::int16_t>(mismatch_),
                                               static_cast<std::int16_t>(gap_open_),
                                               static_cast<std::int16_t>(gap_extend_), h_.data(), e_.data(),
                                               half_scores, first);
            }
            for (std::size_t k = 0; k < n; ++k) scores[base + k] = std::max(scores[base + k], half_scores[k]);
        }
    }

private:
    static constexpr std::size_t kHalf = kStripedLanes<std::int16_t>;
    const AlignmentBatch& batch_;
    const std::optional<CompactScores>& compact_;
    std::int64_t match_, mismatch_, gap_open_, gap_extend_;
    AlignedVector<std::int16_t> query_, h_, e_, profiles_, columns_;
    std::vector<std::uint8_t> compact_group_;
};

// Local scores across targets on unsigned saturating 8-bit lanes with a
// bias (see sw_interleaved.h): each score plus `bias`, so a lane holds
// 0..255 and is exact below 255 - bias. Long queries of few symbols look
// their scores up in a profile per column (`compact`), as on the other
// lanes. Targets are dealt in ascending order of length.
//
// Where 16-bit lanes hold the batch, a group stops at the first walk of
// columns after which the next one could reach 255 - bias (each column adds
// at most the largest score to the running best) and goes on from there on
// 16-bit lanes, two groups of 16 (WideHalves): every score is then exact
// and `handed` is set. Otherwise a target that reaches 255 - bias keeps it,
// and once most of one group has, the longer rest are left at that value
// too, for the wide lanes (an 8-bit pass over them would cost more than it
// saves). Empty targets score 0.
std::vector<std::int64_t> sw_biased_across_targets(const AlignmentBatch& batch, std::int64_t match,
                                                   std::int64_t mismatch, std::int64_t gap_open,
                                                   std::int64_t gap_extend, std::int64_t bias, bool& handed) {
    constexpr std::size_t lanes = kStripedLanes<std::int8_t>;
    const std::int64_t limit = 255 - bias;
    const std::int64_t stop =
        limit - 1 - static_cast<std::int64_t>(kInterleavedColumnSlots) * std::max<std::int64_t>({match, mismatch, 0});
    handed = stop >= 0 && lane_reach(batch, {match, mismatch, gap_open, gap_extend}) <= 32767;
    const std::size_t query_length = batch.query_tokens.size();
    std::vector<std::int64_t> scores(batch.target_tokens.size(), limit);
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (batch.target_tokens[i].empty()) scores[i] = 0;
    }
    const std::optional<CompactScores> compact = compact_scores<std::int8_t>(batch, match, mismatch);
    // Unsigned lanes in signed-byte storage (the aligned allocator's types).
    std::vector<std::uint8_t> rows(compact ? compact->rows.size() : 0);
    for (std::size_t k = 0; k < rows.size(); ++k) rows[k] = static_cast<std::uint8_t>(compact->rows[k] + bias);
    const AlignedVector<std::int8_t> query = compact ? AlignedVector<std::int8_t>() : splat_query<std::int8_t>(batch);
    AlignedVector<std::int8_t> h(query_length * lanes);
    AlignedVector<std::int8_t> e(query_length * lanes);
    AlignedVector<std::int8_t> profiles(compact ? kInterleavedColumnSlots * compact->size * lanes : 0);
    auto bytes = [](AlignedVector<std::int8_t>& v) { return reinterpret_cast<std::uint8_t*>(v.data()); };
    std::uint64_t lengths[lanes];
    std::int64_t group_scores[lanes];
    std::vector<std::uint8_t> compact_group;
    std::optional<WideHalves> wide;
    deal_groups<std::int8_t>(batch, [&](const std::size_t* indices, std::size_t count, const std::int8_t* columns,
                                        std::size_t width) {
        for (std::size_t l = 0; l < count; ++l) lengths[l] = batch.target_tokens[indices[l]].size();
        const std::int64_t group_stop = handed ? stop : -1;
        std::uint64_t done = 0;
        if (compact) {
            done = sw_interleaved_matrix_scores_u8_biased_until(
                compact->query.data(), query_length, compact_columns(*compact, columns, width * lanes, compact_group),
                lengths, count, rows.data(), compact->size, static_cast<std::uint8_t>(bias),
                static_cast<std::int8_t>(gap_open), static_cast<std::int8_t>(gap_extend), bytes(h), bytes(e),
                bytes(profiles), group_scores, group_stop);
        } else {
            done = sw_interleaved_scores_u8_biased_until(
                reinterpret_cast<const std::uint8_t*>(query.data()), query_length,
                reinterpret_cast<const std::uint8_t*>(columns), lengths, count,
                static_cast<std::uint8_t>(match + bias), static_cast<std::uint8_t>(mismatch + bias),
                static_cast<std::uint8_t>(bias), static_cast<std::int8_t>(gap_open),
                static_cast<std::int8_t>(gap_extend), bytes(h), bytes(e), group_scores, group_stop);
        }
        if (done < width) {
            if (!wide) wide.emplace(batch, compact, match, mismatch, gap_open, gap_extend);
            wide->resume(indices, count, lengths, done, bytes(h), bytes(e), group_scores);
        }
        std::size_t saturated = 0;
        for (std::size_t l = 0; l < count; ++l) {
            scores[indices[l]] = group_scores[l];
            saturated += group_scores[l] >= limit;
        }
        return handed || 2 * saturated <= count;
    });
    return scores;
}

}  // namespace

std::optional<std::vector<std::int64_t>> sw_batch_scores_across_targets(const AlignmentBatch& batch,
                                                                        std::int64_t match_score,
                                                                        std::int64_t mismatch_score,
                                                                        std::int64_t gap_open,
                                                                        std::int64_t gap_extend) {
    if (!local_across_targets(batch) || !fits_saturated_lanes({match_score, mismatch_score, gap_open, gap_extend})) {
        return std::nullopt;
    }
    // The first pass runs on the biased unsigned lanes: twice the range of
    // signed ones (scores below 255 - bias are exact) at the same 32 targets
    // per vector and cost per cell.
    const std::int64_t bias = std::max<std::int64_t>(0, -std::min(match_score, mismatch_score));
    bool handed = false;
    std::vector<std::int64_t> scores =
        sw_biased_across_targets(batch, match_score, mismatch_score, gap_open, gap_extend, bias, handed);
    if (handed) return scores;
    rescore_saturated(
        scores, batch,
        [&](const AlignmentBatch& subset) {
            return sw_wide_batch_scores(subset, match_score, mismatch_score, gap_open, gap_extend);
        },
        255 - bias);
    return scores;
}

#undef QUENDRIL_LINEAR_CASE
#undef QUENDRIL_AFFINE_CASE

}  // namespace quendril
