// Striped scores of substitution-matrix mode: the per-thread kernel states,
// their filling and the width dispatch. The kernels themselves are the
// striped ones of the match/mismatch scores, run on matrix profiles. Every
// local kernel leaves padding slots out of its maximum and every global one
// reads the last real query position, so the smallest-entry fill of the
// padding never reaches a score.
#include "align/matrix/matrix_scoring.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "align/drivers/narrow_first.h"
#include "align/kernels/aligned_storage.h"
#include "align/kernels/batch_scores.h"
#include "align/kernels/context_kernels.h"
#include "align/kernels/batch_roads.h"
#include "align/matrix/matrix_scalar.h"
#include "align/matrix/matrix_state.h"

namespace quendril::matrix {

namespace {

template <class T>
void destroy_context(SwLinearContext<T>& context) noexcept {
    if constexpr (std::is_same_v<T, std::int8_t>) destroy_sw_linear_context_i8(context);
    else if constexpr (std::is_same_v<T, std::int16_t>) destroy_sw_linear_context_i16(context);
    else if constexpr (std::is_same_v<T, std::int32_t>) destroy_sw_linear_context_i32(context);
    else destroy_sw_linear_context_i64(context);
}

template <class T>
void destroy_context(AffinePairContext<T>& context) noexcept {
    if constexpr (std::is_same_v<T, std::int8_t>) destroy_affine_pair_context_i8(context);
    else if constexpr (std::is_same_v<T, std::int16_t>) destroy_affine_pair_context_i16(context);
    else if constexpr (std::is_same_v<T, std::int32_t>) destroy_affine_pair_context_i32(context);
    else destroy_affine_pair_context_i64(context);
}

// The eight scoring families; no two share a state.
enum class Family { sw_pair, nw_pair, sw_batch, nw_batch, sw_affine_pair, nw_affine_pair, sw_affine_batch, nw_affine_batch };

template <class Context>
struct MatrixKernelState {
    Context context{};
    ~MatrixKernelState() { destroy_context(context); }
};

// This thread's state of one family and lane width: created on the thread's
// first call of it, kept (with its storage) between calls, freed at thread
// exit. Every call refills what its kernel reads, so nothing left by an
// earlier call reaches a score.
template <Family F, class Context>
Context& thread_state() {
    thread_local MatrixKernelState<Context> state;
    return state.context;
}

// Runs fn with a value of the lane type of `lane_width`.
template <class Fn>
auto at_lane_width(std::uint8_t lane_width, const char* message, Fn&& fn) {
    switch (lane_width) {
        case 8: return fn(std::int8_t{});
        case 16: return fn(std::int16_t{});
        case 32: return fn(std::int32_t{});
        case 64: return fn(std::int64_t{});
        default: throw std::runtime_error(message);
    }
}

// Local scores with a positive gap score take the scalar recurrence: the
// striped local kernels open gaps at the borders with a score of 0, which is
// exact only while no gap score is positive.
bool scalar_local(const GapScores& gaps) { return gaps.open > 0 || gaps.extend > 0; }

// Local batch scores on saturating 8-bit lanes come first wherever the lane
// width is wider: most local scores of unrelated sequences stay below 127,
// and a score there is exact. Entries are signed bytes already; the gap
// scores must be bytes too (no positive ones reach here).
bool narrow_first(std::uint8_t lane_width, const GapScores& gaps) {
    return lane_width > 8 && gaps.open >= -127 && gaps.extend >= -127 && gaps.open <= 0 && gaps.extend <= 0;
}

// Longest query whose narrow pass runs across targets, for either gap
// model: the measured crossover with the striped kernels (up to 1,000 the
// biased lanes across targets stay ahead of the striped road's 8-bit
// start).
constexpr std::uint64_t kLongestQueryAcross = 1500;
constexpr std::size_t kAcrossLanes = 32;

bool narrow_across_targets(std::uint64_t query_length, std::size_t target_count, const MatrixScores& matrix) {
    return query_length > 0 && query_length <= kLongestQueryAcross && target_count >= kAcrossLanes &&
           matrix.stride <= 32;
}

// The matrix as rows of 32 entries per query index (a stride of at most 32;
// indices are below it), the layout the kernels across targets look up.
std::vector<std::int8_t> rows_of_32(const MatrixScores& matrix) {
    std::vector<std::int8_t> rows(static_cast<std::size_t>(matrix.stride * 32), 0);
    for (std::uint64_t x = 0; x < matrix.stride; ++x) {
        for (std::uint64_t y = 0; y < matrix.stride; ++y) rows[x * 32 + y] = matrix.entries[x * matrix.stride + y];
    }
    return rows;
}

// Targets `first` to `first + group` of `order`, column by column (`lanes`
// entries a column, index 0 past a target's end); returns the column count.
std::size_t deal_columns(const MatrixTargets& targets, const std::vector<std::size_t>& order, std::size_t first,
                         std::size_t group, std::size_t lanes, std::vector<std::uint8_t>& columns) {
    const std::size_t width = targets[order[first + group - 1]].size();
    columns.assign(width * lanes, 0);
    for (std::size_t l = 0; l < group; ++l) {
        const std::vector<std::uint8_t>& target = targets[order[first + l]];
        for (std::size_t j = 0; j < target.size(); ++j) columns[j * lanes + l] = target[j];
    }
    return width;
}

// Global batches across targets, 16 per vector on wrapping 16-bit lanes:
// at least eight targets, a stride of at most 32, gap scores of 0 or less,
// and every value of the recurrences (the score bound plus two gap symbols)
// inside the lanes.
bool global_across_targets(std::uint64_t query_length, const MatrixTargets& targets, const MatrixScores& matrix,
                           const GapScores& gaps) {
    if (query_length == 0 || targets.size() < 8 || matrix.stride > 32 || gaps.open > 0 || gaps.extend > 0) {
        return false;
    }
    std::uint64_t longest = 0;
    for (const std::vector<std::uint8_t>& target : targets) longest = std::max<std::uint64_t>(longest, target.size());
    const std::uint64_t bound = matrix_score_bound(query_length + longest, matrix, gaps.open, gaps.extend);
    const std::uint64_t largest = std::max<std::uint64_t>(
        matrix.magnitude, std::max<std::uint64_t>(0 - static_cast<std::uint64_t>(gaps.open),
                                                  0 - static_cast<std::uint64_t>(gaps.extend)));
    return bound <= 32767 && largest <= 32767 && bound + 2 * largest <= 32767;
}

std::vector<std::int64_t> global_scores_across_targets(const std::uint8_t* query, std::uint64_t query_length,
                                                       const MatrixTargets& targets, const MatrixScores& matrix,
                                                       const GapScores& gaps) {
    constexpr std::size_t lanes = 16;
    // An empty target scores one gap over the whole query.
    std::vector<std::int64_t> scores(targets.size(),
                                     gaps.open + static_cast<std::int64_t>(query_length - 1) * gaps.extend);
    const std::vector<std::size_t> order = nonempty_by_length(targets);
    const std::vector<std::int8_t> rows = rows_of_32(matrix);
    AlignedVector<std::int16_t> h(static_cast<std::size_t>(query_length * lanes));
    AlignedVector<std::int16_t> e(static_cast<std::size_t>(query_length * lanes));
    AlignedVector<std::int16_t> profiles(static_cast<std::size_t>(kInterleavedColumnSlots * matrix.stride * lanes));
    AlignedVector<std::int16_t> ends(lanes);
    std::vector<std::uint8_t> columns;
    std::int64_t group_scores[lanes];
    for (std::size_t first = 0; first < order.size(); first += lanes) {
        const std::size_t group = std::min(lanes, order.size() - first);
        const std::size_t width = deal_columns(targets, order, first, group, lanes, columns);
        for (std::size_t l = 0; l < lanes; ++l) {
            ends[l] = l < group ? static_cast<std::int16_t>(targets[order[first + l]].size() - 1) : std::int16_t{-1};
        }
        nw_interleaved_matrix_scores_i16(query, query_length, columns.data(), ends.data(), width, rows.data(),
                                         matrix.stride, static_cast<std::int16_t>(gaps.open),
                                         static_cast<std::int16_t>(gaps.extend), h.data(), e.data(), profiles.data(),
                                         group_scores);
        for (std::size_t l = 0; l < group; ++l) scores[order[first + l]] = group_scores[l];
    }
    return scores;
}

// Longest local query whose wide pass runs across targets, by gap model: the
// measured crossovers with the striped kernels on 16-bit lanes.
constexpr std::uint64_t kLongestLinearQueryWide = 1200;
constexpr std::uint64_t kLongestAffineQueryWide = 500;

// Whether the targets at `indices` (those at 127, reached or not) are scored
// across targets on wrapping 16-bit lanes: enough of them to fill the lanes,
// a stride of at most 32, and the score bound plus two gap symbols inside
// the lanes (E and F never fall more than one gap below 0 locally).
bool wide_across_targets(std::uint64_t query_length, const MatrixTargets& targets,
                         const std::vector<std::size_t>& indices, const MatrixScores& matrix, const GapScores& gaps) {
    const std::uint64_t longest_query = gaps.open == gaps.extend ? kLongestLinearQueryWide : kLongestAffineQueryWide;
    if (indices.size() < 16 || query_length == 0 || query_length > longest_query || matrix.stride > 32) return false;
    std::uint64_t longest = 0;
    for (const std::size_t i : indices) longest = std::max<std::uint64_t>(longest, targets[i].size());
    const std::uint64_t bound = matrix_score_bound(query_length + longest, matrix, gaps.open, gaps.extend);
    const std::uint64_t largest = std::max<std::uint64_t>(
        matrix.magnitude, std::max<std::uint64_t>(0 - static_cast<std::uint64_t>(gaps.open),
                                                  0 - static_cast<std::uint64_t>(gaps.extend)));
    return bound <= 32767 && largest <= 32767 && bound + 2 * largest <= 32767;
}

// The wide pass across targets: the targets at `indices`, 16 per vector in
// ascending order of length, their scores written to `scores` (0 for an
// empty one, which a narrow pass that gave up never reached).
void wide_scores_across_targets(const std::uint8_t* query, std::uint64_t query_length, const MatrixTargets& targets,
                                const std::vector<std::size_t>& indices, const MatrixScores& matrix,
                                const GapScores& gaps, std::vector<std::int64_t>& scores) {
    constexpr std::size_t lanes = 16;
    MatrixTargets subset;
    subset.reserve(indices.size());
    for (const std::size_t i : indices) {
        subset.push_back(targets[i]);
        if (targets[i].empty()) scores[i] = 0;
    }
    const std::vector<std::size_t> order = nonempty_by_length(subset);
    const std::vector<std::int8_t> rows = rows_of_32(matrix);
    AlignedVector<std::int16_t> h(static_cast<std::size_t>(query_length * lanes));
    AlignedVector<std::int16_t> e(static_cast<std::size_t>(query_length * lanes));
    AlignedVector<std::int16_t> profiles(static_cast<std::size_t>(kInterleavedColumnSlots * matrix.stride * lanes));
    std::vector<std::uint8_t> columns;
    std::uint64_t lengths[lanes];
    std::int64_t group_scores[lanes];
    for (std::size_t first = 0; first < order.size(); first += lanes) {
        const std::size_t group = std::min(lanes, order.size() - first);
        deal_columns(subset, order, first, group, lanes, columns);
        for (std::size_t l = 0; l < group; ++l) lengths[l] = subset[order[first + l]].size();
        sw_interleaved_matrix_scores_i16(query, query_length, columns.data(), lengths, group, rows.data(),
                                         matrix.stride, static_cast<std::int16_t>(gaps.open),
                                         static_cast<std::int16_t>(gaps.extend), h.data(), e.data(), profiles.data(),
                                         group_scores);
        for (std::size_t l = 0; l < group; ++l) scores[indices[order[first + l]]] = group_scores[l];
    }
}

// The narrow pass across targets, on unsigned saturating 8-bit lanes with a
// bias (see sw_interleaved.h): every entry plus `bias`, -smallest or 0, so a
// lane holds 0..255 and a score below 255 - bias, the value returned, is
// exact; a target that reaches it keeps it. The non-empty targets are dealt
// 32 at a time in ascending order of length, each group's scores counted as
// they come. Empty targets score 0; targets left when the count gives up
// keep the limit.
std::int64_t narrow_scores_across_targets(const std::uint8_t* query, std::uint64_t query_length,
                                          const MatrixTargets& targets, const MatrixScores& matrix,
                                          const GapScores& gaps, std::vector<std::int64_t>& scores) {
    constexpr std::size_t lanes = kAcrossLanes;
    const std::int64_t bias = matrix.smallest < 0 ? -std::int64_t{matrix.smallest} : 0;
    const std::int64_t limit = 255 - bias;
    scores.assign(targets.size(), limit);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].empty()) scores[i] = 0;
    }
    const std::vector<std::size_t> order = nonempty_by_length(targets);
    const std::uint64_t alphabet = matrix.stride;
    const std::vector<std::int8_t> signed_rows = rows_of_32(matrix);
    std::vector<std::uint8_t> rows(signed_rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) rows[k] = static_cast<std::uint8_t>(signed_rows[k] + bias);
    // Unsigned lanes in signed-byte storage (the aligned allocator's types).
    AlignedVector<std::int8_t> h(static_cast<std::size_t>(query_length * lanes));
    AlignedVector<std::int8_t> e(static_cast<std::size_t>(query_length * lanes));
    AlignedVector<std::int8_t> profiles(static_cast<std::size_t>(kInterleavedColumnSlots * alphabet * lanes));
    auto bytes = [](AlignedVector<std::int8_t>& v) { return reinterpret_cast<std::uint8_t*>(v.data()); };
    std::vector<std::uint8_t> columns;
    std::uint64_t lengths[lanes];
    std::int64_t group_scores[lanes];
    NarrowPass count(lanes, limit);
    for (std::size_t first = 0; first < order.size(); first += lanes) {
        const std::size_t group = std::min(lanes, order.size() - first);
        deal_columns(targets, order, first, group, lanes, columns);
        for (std::size_t l = 0; l < group; ++l) lengths[l] = targets[order[first + l]].size();
        sw_interleaved_matrix_scores_u8_biased(query, query_length, columns.data(), lengths, group, rows.data(),
                                               alphabet, static_cast<std::uint8_t>(bias),
                                               static_cast<std::int8_t>(gaps.open),
                                               static_cast<std::int8_t>(gaps.extend), bytes(h), bytes(e),
                                               bytes(profiles), group_scores);
        bool more = true;
        for (std::size_t l = 0; l < group; ++l) {
            scores[order[first + l]] = group_scores[l];
            more = count.record(group_scores[l]) && more;
        }
        if (!more) break;
    }
    return limit;
}

// A local pair at a lane width above 8 bits starts on 8-bit lanes and goes
// on at its own width from the column where 8 bits may no longer hold it
// (narrow_first.h); `wide` is the state of that width.
template <class Narrow, class Wide>
std::int64_t narrow_then_wide(Narrow& narrow, Wide& wide, const std::uint8_t* query, std::uint64_t query_length,
                              const std::uint8_t* target, std::uint64_t target_length, const MatrixScores& matrix,
                              const GapScores& gaps) {
    matrix_state_init(narrow, query, query_length, target, target_length, matrix, gaps);
    const NarrowRun run = sw_striped_narrow(narrow, narrow_first::lane_limit(matrix.largest));
    if (run.columns >= narrow.column_offsets.size()) return run.best;
    set_gap_scores(wide, gaps);
    narrow_first::widen(narrow, wide);
    narrow_first::hand_over(narrow, wide);
    return std::max(run.best, sw_striped_resume(wide, run.columns));
}

template <Family F, template <class> class Context, bool Local>
std::int64_t pair_score(const std::uint8_t* query, std::uint64_t query_length, const std::uint8_t* target,
                        std::uint64_t target_length, const MatrixScores& matrix, std::uint8_t lane_width,
                        const GapScores& gaps, const char* message) {
    return at_lane_width(lane_width, message, [&](auto lane) {
        using Lane = decltype(lane);
        if (Local && scalar_local(gaps)) {
            return sw_matrix_scalar_score(query, query_length, target, target_length, matrix, gaps.open, gaps.extend);
        }
        auto& state = thread_state<F, Context<Lane>>();
        if constexpr (Local && !std::is_same_v<Lane, std::int8_t>) {
            if (narrow_first::fits(matrix.smallest, matrix.largest, gaps.open, gaps.extend)) {
                return narrow_then_wide(thread_state<F, Context<std::int8_t>>(), state, query, query_length, target,
                                        target_length, matrix, gaps);
            }
        }
        matrix_state_init(state, query, query_length, target, target_length, matrix, gaps);
        return Local ? sw_striped_score(state) : nw_striped_score(state);
    });
}

// The striped road of a local batch: each target at `indices` starts on
// 8-bit lanes and goes on at the batch's width from the column where 8 bits
// may no longer hold it, as a pair does, but with one narrow profile for the
// batch (a row per matrix index) and one wide profile widened from it at the
// first hand-over. No column is scored twice.
template <class Narrow, class Wide>
void striped_narrow_first(Narrow& narrow, Wide& wide, const std::uint8_t* query, std::uint64_t query_length,
                          const MatrixTargets& targets, const std::vector<std::size_t>& indices,
                          const MatrixScores& matrix, const GapScores& gaps, std::vector<std::int64_t>& scores) {
    matrix_batch_state_init(narrow, query, query_length, matrix, gaps);
    const std::int8_t limit = narrow_first::lane_limit(matrix.largest);
    bool widened = false;
    for (const std::size_t i : indices) {
        matrix_batch_target(narrow, targets[i]);
        const NarrowRun run = sw_striped_narrow(narrow, limit);
        if (run.columns >= narrow.column_offsets.size()) {
            scores[i] = run.best;
            continue;
        }
        if (!widened) {
            set_gap_scores(wide, gaps);
            narrow_first::widen_rows(narrow, matrix.stride < 256 ? matrix.stride : 256, wide);
            widened = true;
        } else {
            wide.target_length = narrow.target_length;
            wide.column_offsets.assign(narrow.column_offsets.begin(), narrow.column_offsets.end());
        }
        narrow_first::hand_over(narrow, wide);
        scores[i] = std::max(run.best, sw_striped_resume(wide, run.columns));
    }
}

template <Family F, template <class> class Context, bool Local>
std::vector<std::int64_t> batch_scores(const std::uint8_t* query, std::uint64_t query_length,
                                       const MatrixTargets& targets, const MatrixScores& matrix,
                                       std::uint8_t lane_width, const GapScores& gaps) {
    return at_lane_width(lane_width, "unsupported matrix-mode batch width", [&](auto lane) {
        std::vector<std::int64_t> scores;
        scores.reserve(targets.size());
        if (Local && scalar_local(gaps)) {
            for (const std::vector<std::uint8_t>& target : targets) {
                scores.push_back(sw_matrix_scalar_score(query, query_length, target.data(), target.size(), matrix,
                                                        gaps.open, gaps.extend));
            }
            return scores;
        }
        using Lane = decltype(lane);
        auto& state = thread_state<F, Context<Lane>>();
        if constexpr (Local && !std::is_same_v<Lane, std::int8_t>) {
            if (narrow_first(lane_width, gaps)) {
                auto& narrow = thread_state<F, Context<std::int8_t>>();
                std::vector<std::size_t> indices;
                if (!narrow_across_targets(query_length, targets.size(), matrix)) {
                    // Every target on the striped road.
                    indices.resize(targets.size());
                    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
                    scores.assign(targets.size(), 0);
                    striped_narrow_first(narrow, state, query, query_length, targets, indices, matrix, gaps, scores);
                    return scores;
                }
                // Every target on narrow lanes across targets first (until the
                // count gives up), then only those at 127, and those not
                // reached, on wide lanes or the striped road.
                const std::int64_t limit =
                    narrow_scores_across_targets(query, query_length, targets, matrix, gaps, scores);
                for (std::size_t i = 0; i < targets.size(); ++i) {
                    if (scores[i] >= limit) indices.push_back(i);
                }
                if (wide_across_targets(query_length, targets, indices, matrix, gaps)) {
                    wide_scores_across_targets(query, query_length, targets, indices, matrix, gaps, scores);
                    return scores;
                }
                striped_narrow_first(narrow, state, query, query_length, targets, indices, matrix, gaps, scores);
                return scores;
            }
        }
        if (!Local && lane_width > 8 && global_across_targets(query_length, targets, matrix, gaps)) {
            return global_scores_across_targets(query, query_length, targets, matrix, gaps);
        }
        matrix_batch_state_init(state, query, query_length, matrix, gaps);
        for (const std::vector<std::uint8_t>& target : targets) {
            matrix_batch_target(state, target);
            scores.push_back(Local ? sw_striped_score(state) : nw_striped_score(state));
        }
        return scores;
    });
}

}  // namespace

std::int64_t sw_matrix_width_dispatch(const std::uint8_t* query, std::uint64_t query_length,
                                      const std::uint8_t* target, std::uint64_t target_length,
                                      const MatrixScores& matrix, std::uint8_t lane_width, std::int64_t gap_score) {
    return pair_score<Family::sw_pair, SwLinearContext, true>(query, query_length, target, target_length, matrix,
                                                              lane_width, {gap_score, gap_score},
                                                              "unsupported matrix-mode Farrar score width");
}

std::int64_t nw_matrix_width_dispatch(const std::uint8_t* query, std::uint64_t query_length,
                                      const std::uint8_t* target, std::uint64_t target_length,
                                      const MatrixScores& matrix, std::uint8_t lane_width, std::int64_t gap_score) {
    return pair_score<Family::nw_pair, SwLinearContext, false>(query, query_length, target, target_length, matrix,
                                                               lane_width, {gap_score, gap_score},
                                                               "unsupported matrix-mode global Farrar score width");
}

std::int64_t sw_matrix_affine_width_dispatch(const std::uint8_t* query, std::uint64_t query_length,
                                             const std::uint8_t* target, std::uint64_t target_length,
                                             const MatrixScores& matrix, std::uint8_t lane_width,
                                             std::int64_t gap_open, std::int64_t gap_extend) {
    return pair_score<Family::sw_affine_pair, AffinePairContext, true>(
        query, query_length, target, target_length, matrix, lane_width, {gap_open, gap_extend},
        "unsupported matrix-mode affine Farrar score width");
}

std::int64_t nw_matrix_affine_width_dispatch(const std::uint8_t* query, std::uint64_t query_length,
                                             const std::uint8_t* target, std::uint64_t target_length,
                                             const MatrixScores& matrix, std::uint8_t lane_width,
                                             std::int64_t gap_open, std::int64_t gap_extend) {
    return pair_score<Family::nw_affine_pair, AffinePairContext, false>(
        query, query_length, target, target_length, matrix, lane_width, {gap_open, gap_extend},
        "unsupported matrix-mode global affine Farrar score width");
}

std::vector<std::int64_t> sw_matrix_batch_scores(const std::uint8_t* query, std::uint64_t query_length,
                                                 const MatrixTargets& targets, const MatrixScores& matrix,
                                                 std::uint8_t lane_width, std::int64_t gap_score) {
    return batch_scores<Family::sw_batch, SwLinearContext, true>(query, query_length, targets, matrix, lane_width,
                                                                 {gap_score, gap_score});
}

std::vector<std::int64_t> nw_matrix_batch_scores(const std::uint8_t* query, std::uint64_t query_length,
                                                 const MatrixTargets& targets, const MatrixScores& matrix,
                                                 std::uint8_t lane_width, std::int64_t gap_score) {
    return batch_scores<Family::nw_batch, SwLinearContext, false>(query, query_length, targets, matrix, lane_width,
                                                                  {gap_score, gap_score});
}

std::vector<std::int64_t> sw_matrix_affine_batch_scores(const std::uint8_t* query, std::uint64_t query_length,
                                                        const MatrixTargets& targets, const MatrixScores& matrix,
                                                        std::uint8_t lane_width, std::int64_t gap_open,
                                                        std::int64_t gap_extend) {
    return batch_scores<Family::sw_affine_batch, AffinePairContext, true>(query, query_length, targets, matrix,
                                                                          lane_width, {gap_open, gap_extend});
}

std::vector<std::int64_t> nw_matrix_affine_batch_scores(const std::uint8_t* query, std::uint64_t query_length,
                                                        const MatrixTargets& targets, const MatrixScores& matrix,
                                                        std::uint8_t lane_width, std::int64_t gap_open,
                                                        std::int64_t gap_extend) {
    return batch_scores<Family::nw_affine_batch, AffinePairContext, false>(query, query_length, targets, matrix,
                                                                           lane_width, {gap_open, gap_extend});
}

}  // namespace quendril::matrix
