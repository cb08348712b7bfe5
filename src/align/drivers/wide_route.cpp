// The wide-token route of the pair and batch score drivers.
#include "align/drivers/wide_route.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "align/context/wide_context.h"
#include "align/kernels/antidiagonal.h"
#include "align/kernels/closed_form.h"
#include "align/kernels/context_kernels.h"
#include "align/kernels/nw_kernels.h"
#include "align/kernels/sw_kernels.h"
#include "align/kernels/wide_scalar.h"
#include "input/input_views.h"
#include "input/wide_alignment.h"

namespace quendril {

namespace {

// The neutral kernel names of one lane width.
template <class Lane>
struct LaneKernels;

// Each specialization pairs a lane type with the unsigned token type of the same width, so the
// closed-form and anti-diagonal kernels it names read tokens exactly as wide as the lanes. There
// is no int8_t specialization, and none is needed because with_lane never produces an 8-bit lane.
template <>
struct LaneKernels<std::int16_t> {
    using Token = std::uint16_t;
    static constexpr auto sw_closed = sw_closed_form_u16;
    static constexpr auto nw_closed = nw_closed_form_u16;
    static constexpr auto sw_diagonal = sw_antidiagonal_score_i16;
    static constexpr auto nw_diagonal = nw_antidiagonal_score_i16;
};
template <>
struct LaneKernels<std::int32_t> {
    using Token = std::uint32_t;
    static constexpr auto sw_closed = sw_closed_form_u32;
    static constexpr auto nw_closed = nw_closed_form_u32;
    static constexpr auto sw_diagonal = sw_antidiagonal_score_i32;
    static constexpr auto nw_diagonal = nw_antidiagonal_score_i32;
};
template <>
struct LaneKernels<std::int64_t> {
    using Token = std::uint64_t;
    static constexpr auto sw_closed = sw_closed_form_u64;
    static constexpr auto nw_closed = nw_closed_form_u64;
    static constexpr auto sw_diagonal = sw_antidiagonal_score_i64;
    static constexpr auto nw_diagonal = nw_antidiagonal_score_i64;
};

// Scores keep the caller's 64-bit values, and the kernels narrow them to the lane type only when
// called. linear() holds when opening and extending cost the same, e.g. open = extend = -2, and
// then only gap_open is passed to the linear kernels.
struct Scores {
    std::int64_t match, mismatch, gap_open, gap_extend;
    bool linear() const noexcept { return gap_open == gap_extend; }
};

// Tokens zero-extended to the lane width, for the kernels that compare tokens.
template <class Wide, class Token>
std::vector<Wide> widen(const std::vector<Token>& tokens) {
    // The range constructor converts element by element. The lane width is never below the token
    // width here, so no value is narrowed: a uint16_t 0xFFFF becomes the uint32_t 65535.
    return std::vector<Wide>(tokens.begin(), tokens.end());
}

// Closed form, then the anti-diagonal kernel, on tokens as wide as the lanes:
// the 8-bit road's kernels for a positive linear gap, and the profile-free
// kernels for any linear gap.
template <class Lane, class Token>
std::int64_t linear_token_score(bool global, const std::vector<Token>& query, const std::vector<Token>& target,
                                   const Scores& s) {
    using K = LaneKernels<Lane>;
    using Wide = typename K::Token;
    // The widened copies live until return, so q and t stay valid through both the closed-form
    // call and the anti-diagonal call.
    std::vector<Wide> q_wide, t_wide;
    const Wide* q;
    const Wide* t;
    // When the tokens already have the lane width, the input buffers are read directly and nothing
    // is copied.
    if constexpr (std::is_same_v<Wide, Token>) {
        q = query.data();
        t = target.data();
    } else {
        q_wide = widen<Wide>(query);
        t_wide = widen<Wide>(target);
        q = q_wide.data();
        t = t_wide.data();
    }
    // The closed form is tried first, with gap_open as the linear gap. When it reports solved, its
    // score is returned and no matrix is filled.
    const auto closed = global ? K::nw_closed : K::sw_closed;
    const KnownScore known = closed(q, query.size(), t, target.size(), s.match, s.mismatch, s.gap_open);
    if (known.solved) return known.score;
    const auto kernel = global ? K::nw_diagonal : K::sw_diagonal;
    // The anti-diagonal kernel adds in Lane with wrap-around, so its result is exact only while
    // the lane holds every intermediate score. The width choices in wide_pair_score and
    // wide_batch_scores take the lane from the score bound.
    return kernel(q, query.size(), t, target.size(), static_cast<Lane>(s.match), static_cast<Lane>(s.mismatch),
                  static_cast<Lane>(s.gap_open));
}

// This is the fallback for every case not given to the striped kernels. It takes the 64-bit scores
// and both gap scores, and the global flag picks the global or the local recurrence.
template <class Token>
std::int64_t scalar_score(bool global, const std::vector<Token>& query, const std::vector<Token>& target,
                          const Scores& s) {
    return wide_scalar_affine_score(query.data(), query.size(), target.data(), target.size(), s.match, s.mismatch,
                                    s.gap_open, s.gap_extend, global);
}

// Striped kernel on one context whose profile and column offsets are set.
template <class Context>
std::int64_t run_striped(bool global, Context& context) {
    // Both striped kernels read the profile, the column offsets and the target length from the
    // context, so all three must be set before the call.
    return global ? nw_striped_score(context) : sw_striped_score(context);
}

// Striped scores of one query against targets, on one profile for all of them.
template <class Lane, class Token>
std::vector<std::int64_t> striped_scores(bool global, const std::vector<Token>& query,
                                         const std::vector<Token>* const* targets, std::size_t count,
                                         const Scores& s) {
    std::vector<std::int64_t> scores;
    scores.reserve(count);
    // The profile rows start from the query, and one profile serves every target of the batch.
    WideProfileRows<Token, Lane> rows(query);
    for (std::size_t i = 0; i < count; ++i) {
        // row_of is called for every token of every target before profile_bytes and profile are
        // read. The budget test and the profile therefore cover the whole batch, and the known_row
        // lookups in fill_offsets meet only tokens seen here.
        for (const Token token : *targets[i]) rows.row_of(token);
    }
    // Empty queries are answered in 64 bits. A profile past the budget leaves
    // the batch to the kernels that compare tokens directly.
    const std::uint64_t budget = s.linear() ? kWideLinearProfileBudget : kWideAffineProfileBudget;
    // Over budget, a linear batch with a non-empty query uses linear_token_score per target. An
    // empty query or an affine batch uses the scalar kernel.
    if (query.empty() || rows.profile_bytes() > budget) {
        for (std::size_t i = 0; i < count; ++i) {
            scores.push_back(s.linear() && !query.empty() ? linear_token_score<Lane>(global, query, *targets[i], s)
                                                          : scalar_score(global, query, *targets[i], s));
        }
        return scores;
    }
    // Each offset is a row index times the row length into the flat profile. For example, a target
    // token on row 3, with rows of 40 entries, starts its column at entry 120.
    const std::uint64_t length = rows.row_length();
    auto fill_offsets = [&](const std::vector<Token>& target, std::vector<std::uint64_t>& offsets) {
        offsets.resize(target.size());
        for (std::size_t j = 0; j < target.size(); ++j) offsets[j] = rows.known_row(target[j]) * length;
    };
    if (s.linear()) {
        // One context is sized once for the query and reused for every target. Only target_length
        // and column_offsets change between targets, and the last sizing argument is true for
        // local scoring.
        SwLinearContext<Lane> context;
        context.gap = static_cast<Lane>(s.gap_open);
        AlignedVector<Lane> profile = rows.profile(static_cast<Lane>(s.match), static_cast<Lane>(s.mismatch));
        // The profile's storage moves into the context without any element being copied.
        aligned_vector_move_assign(context.profile, profile);
        size_linear_context(context, query.size(), rows.segments(), !global);
        for (std::size_t i = 0; i < count; ++i) {
            const std::vector<Token>& target = *targets[i];
            // An empty target gives the striped kernel no column, so its score comes from the
            // scalar kernel.
            if (target.empty()) {
                scores.push_back(scalar_score(global, query, target, s));
                continue;
            }
            context.target_length = target.size();
            fill_offsets(target, context.column_offsets);
            scores.push_back(run_striped(global, context));
        }
    } else {
        // The affine context carries both gap scores, and its sizing takes no local flag.
        AffinePairContext<Lane> context;
        context.gap_open = static_cast<Lane>(s.gap_open);
        context.gap_extend = static_cast<Lane>(s.gap_extend);
        AlignedVector<Lane> profile = rows.profile(static_cast<Lane>(s.match), static_cast<Lane>(s.mismatch));
        aligned_vector_move_assign(context.profile, profile);
        size_affine_context(context, query.size(), rows.segments());
        for (std::size_t i = 0; i < count; ++i) {
            const std::vector<Token>& target = *targets[i];
            if (target.empty()) {
                scores.push_back(scalar_score(global, query, target, s));
                continue;
            }
            context.target_length = target.size();
            fill_offsets(target, context.column_offsets);
            scores.push_back(run_striped(global, context));
        }
    }
    return scores;
}

template <class Lane, class Token>
std::int64_t pair_score_at(bool global, const WideAlignmentPair<Token>& pair, const Scores& s) {
    // A positive linear gap goes to the token kernels. A local affine request with a positive open
    // or extend score goes to the scalar kernel. Everything else takes the striped path as a batch
    // of one, e.g. local with open -3 and extend -1, or a linear gap of 0 or less.
    if (s.linear() && s.gap_open > 0) return linear_token_score<Lane>(global, pair.query, pair.target, s);
    // Local affine with a positive gap score: the scalar kernel, whose borders
    // are those of the 8-bit road for such scores.
    if (!global && !s.linear() && (s.gap_open > 0 || s.gap_extend > 0)) {
        return scalar_score(global, pair.query, pair.target, s);
    }
    const std::vector<Token>* target = &pair.target;
    // The address of the single pointer serves as a one-element target array.
    return striped_scores<Lane>(global, pair.query, &target, 1, s).front();
}

// Calls `f` with a value of the lane type of `lane_width` bits (16, 32, 64).
template <class F>
decltype(auto) with_lane(unsigned lane_width, F&& f) {
    // The argument is passed only for its type. Any width other than 16 or 32 ends on 64-bit
    // lanes.
    switch (lane_width) {
        case 16: return f(std::int16_t{});
        case 32: return f(std::int32_t{});
        default: return f(std::int64_t{});
    }
}

}  // namespace

std::optional<std::int64_t> wide_pair_score(bool global, nb::handle query, nb::handle target, std::int64_t match,
                                            std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                            std::int32_t width) {
    WidePair input = make_wide_pair(query, target);
    // A pair that is not wide yields nothing, which leaves the request to the next route.
    if (std::holds_alternative<std::monostate>(input)) return std::nullopt;
    const Scores scores{match, mismatch, gap_open, gap_extend};
    return std::visit(
        [&](auto& pair) -> std::optional<std::int64_t> {
            using P = std::decay_t<decltype(pair)>;
            // This branch is unreachable after the check above, but std::visit needs a branch for
            // every alternative.
            if constexpr (std::is_same_v<P, std::monostate>) {
                return std::nullopt;
            } else {
                using Token = std::decay_t<decltype(pair.query.front())>;
                const std::uint64_t bound = alignment_score_bound(pair.query.size(), pair.target.size(), match,
                                                                  mismatch, gap_open, gap_extend);
                // resolve_kernel_width combines the automatic width from the bound with the
                // caller's width. The token width is a floor: 32-bit tokens with an automatic 16
                // give 32-bit lanes.
                const unsigned chosen = resolve_kernel_width(automatic_kernel_width(bound), width);
                const unsigned lane_width = std::max<unsigned>(chosen, sizeof(Token) * 8);
                return with_lane(lane_width, [&](auto lane) -> std::int64_t {
                    using Lane = decltype(lane);
                    // This branch exists only so the lambda compiles for every lane type, e.g.
                    // 64-bit tokens with int16_t lanes. At run time lane_width is never below the
                    // token width.
                    if constexpr (sizeof(Lane) < sizeof(Token)) {
                        return 0;  // never: lanes are at least as wide as the tokens
                    } else {
                        return pair_score_at<Lane>(global, pair, scores);
                    }
                });
            }
        },
        input);
}

std::optional<std::vector<std::int64_t>> wide_batch_scores(bool global, nb::handle query, PyObject* const* targets,
                                                           std::size_t count, std::int64_t match,
                                                           std::int64_t mismatch, std::int64_t gap_open,
                                                           std::int64_t gap_extend, std::int32_t width) {
    WideBatch input = make_wide_batch(query, targets, count);
    if (std::holds_alternative<std::monostate>(input)) return std::nullopt;
    const Scores scores{match, mismatch, gap_open, gap_extend};
    return std::visit(
        [&](auto& batch) -> std::optional<std::vector<std::int64_t>> {
            using B = std::decay_t<decltype(batch)>;
            if constexpr (std::is_same_v<B, std::monostate>) {
                return std::nullopt;
            } else {
                using Token = std::decay_t<decltype(batch.query.front())>;
                // The bound uses the longest target, so one lane width covers every target in the
                // batch.
                std::uint64_t longest = 0;
                std::vector<const std::vector<Token>*> target_list;
                target_list.reserve(batch.targets.size());
                for (const auto& target : batch.targets) {
                    longest = std::max<std::uint64_t>(longest, target.size());
                    target_list.push_back(&target);
                }
                const std::uint64_t bound =
                    alignment_score_bound(batch.query.size(), longest, match, mismatch, gap_open, gap_extend);
                unsigned lane_width = std::max<unsigned>(automatic_kernel_width(bound), sizeof(Token) * 8);
                // Here width can only widen the lanes, and only a value of 32 or 64 does. Other
                // values keep the automatic choice and raise nothing.
                if (width == 32 || width == 64) lane_width = std::max<unsigned>(lane_width, unsigned(width));
                return with_lane(lane_width, [&](auto lane) -> std::vector<std::int64_t> {
                    using Lane = decltype(lane);
                    if constexpr (sizeof(Lane) < sizeof(Token)) {
                        return {};
                    } else {
                        // All targets go in one call, so they share one profile and one context.
                        return striped_scores<Lane>(global, batch.query, target_list.data(), target_list.size(),
                                                    scores);
                    }
                });
            }
        },
        input);
}

}  // namespace quendril
