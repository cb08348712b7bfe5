// Construction and release of the linear and affine batch contexts.
#include "align/context/batch_context.h"

#include <type_traits>

#include "align/context/striped_profile.h"
#include "input/alignment_batch.h"
#include "input/compact_alphabet.h"

namespace quendril {

namespace {

using OffsetLists = std::vector<std::vector<std::uint64_t>>;

// Empties each inner list before dropping the outer vector, so the storage of every list and the
// outer vector's capacity are all freed.
void release_offset_lists(OffsetLists& lists) noexcept {
    for (auto& list : lists) std::vector<std::uint64_t>().swap(list);
    OffsetLists().swap(lists);
}

// Frees the per-target vectors first, then the embedded pair context's buffers. Scalars such as
// gap, segment_count and symbol_row are untouched.
template <class T>
void release(SwLinearBatchContext<T>& batch_context) noexcept {
    std::vector<KnownScore>().swap(batch_context.target_known_scores);
    std::vector<std::uint64_t>().swap(batch_context.target_lengths);
    release_offset_lists(batch_context.target_column_offsets);
    SwLinearContext<T>& context = batch_context.context;
    AlignedVector<T>().swap(context.e);
    AlignedVector<T>().swap(context.h_cur);
    AlignedVector<T>().swap(context.h_prev);
    AlignedVector<T>().swap(context.profile);
    std::vector<std::uint64_t>().swap(context.column_offsets);
}

// Frees the per-target data first, then the inherited pair buffers, including the boundary
// templates that only global builds fill.
template <class T>
void release(AffineBatchContext<T>& context) noexcept {
    std::vector<std::uint64_t>().swap(context.target_lengths);
    release_offset_lists(context.target_column_offsets);
    AlignedVector<T>().swap(context.nw_e_boundary);
    AlignedVector<T>().swap(context.nw_h_boundary);
    AlignedVector<T>().swap(context.e);
    AlignedVector<T>().swap(context.h_cur);
    AlignedVector<T>().swap(context.h_prev);
    AlignedVector<T>().swap(context.profile);
    std::vector<std::uint64_t>().swap(context.column_offsets);
}

// One offset list per target: the row of each token's batch-alphabet code.
void offsets_by_symbol(OffsetLists& lists, const AlignmentBatch& batch, const SymbolRowTable& symbol_row,
                       std::uint64_t row_length) {
    // One list per target, in batch order, so index i of target_column_offsets lines up with index
    // i of target_lengths.
    lists.reserve(batch.target_tokens.size());
    for (const auto& target : batch.target_tokens) {
        std::vector<std::uint64_t>& offsets = lists.emplace_back();
        offsets.reserve(target.size());
        // Each token's offset is its union-alphabet row times row_length; with row_length 48, a
        // token on row 3 gets 144.
        for (const std::uint8_t token : target) offsets.push_back(symbol_row[token] * row_length);
    }
}

// Appends another profile's rows at the end; callers take the row count before the call to offset
// the new rows.
template <class T>
void append_rows(AlignedVector<T>& profile, const AlignedVector<T>& rows) {
    profile.insert(profile.end(), rows.begin(), rows.end());
}

// Fills the embedded pair context for the query, plus the per-target data. Global chooses which
// closed form gives the known scores and whether E is allocated.
template <class T, bool Global>
void build_linear(SwLinearBatchContext<T>& batch_context, const AlignmentBatch& batch, std::int64_t match,
                  std::int64_t mismatch, std::int64_t gap, std::int32_t profile_mode, std::uint64_t block_size,
                  std::int32_t lazy_f_mode) {
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    SwLinearContext<T>& context = batch_context.context;
    const std::uint8_t* query = batch.query_tokens.data();
    const std::uint64_t query_length = batch.query_tokens.size();
    context.lazy_f_mode = lazy_f_mode;
    context.gap = static_cast<T>(gap);
    context.query_length = query_length;
    // Uses the same rounding as the pair contexts: a 37-token query with 16 lanes gives 3
    // segments, and an empty query gives 0.
    context.segment_count = (query_length + lanes - 1) / lanes;

    const std::size_t count = batch.target_tokens.size();
    batch_context.target_lengths.reserve(count);
    batch_context.target_known_scores.reserve(count);
    // Lengths and closed-form scores are recorded for every target before the empty check, so they
    // exist even when no profile is built.
    for (const auto& target : batch.target_tokens) {
        batch_context.target_lengths.push_back(target.size());
        batch_context.target_known_scores.push_back(
            Global ? nw_closed_form_score(query, query_length, target.data(), target.size(), match, mismatch, gap)
                   : sw_linear_closed_form(query, query_length, target.data(), target.size(), match, mismatch, gap));
    }
    // An empty query or an empty batch allocates no profile, offsets or work vectors, and
    // target_column_offsets stays empty.
    if (query_length == 0 || count == 0) {
        context.symbol_row.fill(kAbsentSymbolRow);
        return;
    }

    // Builds the union alphabet of all targets. symbol_row is filled here whichever profile mode
    // follows.
    const std::vector<std::uint8_t> alphabet = compact_alphabet_batch_u8(batch.target_tokens, context.symbol_row);
    const std::uint64_t row_length = context.segment_count * lanes;
    const T match_t = static_cast<T>(match);
    const T mismatch_t = static_cast<T>(mismatch);
    OffsetLists& lists = batch_context.target_column_offsets;
    // In mode 2, each target's own tokens are passed as the symbol list, which gives one row per
    // target position. The targets' rows are then concatenated into one profile.
    if (profile_mode == 2) {
        lists.reserve(count);
        for (const auto& target : batch.target_tokens) {
            // row_base counts the rows already in the shared profile. After a 5-token first target
            // it is 5, so the second target's position j starts at (5 + j) * row_length.
            const std::uint64_t row_base = context.profile.size() / row_length;
            append_rows(context.profile, query_profile_by_symbol<T>(query, query_length, target.data(), target.size(),
                                                                    match_t, mismatch_t, context.segment_count));
            std::vector<std::uint64_t>& offsets = lists.emplace_back();
            offsets.reserve(target.size());
            for (std::uint64_t j = 0; j < target.size(); ++j) offsets.push_back((row_base + j) * row_length);
        }
    } else if (profile_mode == 3) {
        lists.reserve(count);
        for (const auto& target : batch.target_tokens) {
            const std::uint64_t row_base = context.profile.size() / row_length;
            // Mode 3 builds block rows per target, and their offsets are relative to that target's
            // own profile.
            StripedProfile<T> blocks = query_profile_by_block<T>(query, query_length, target.data(), target.size(),
                                                                 match_t, mismatch_t, context.segment_count,
                                                                 block_size);
            append_rows(context.profile, blocks.profile);
            std::vector<std::uint64_t>& offsets = lists.emplace_back(std::move(blocks.column_offsets));
            // Shifts those offsets past the rows of earlier targets so they index the concatenated
            // profile.
            for (std::uint64_t& offset : offsets) offset += row_base * row_length;
        }
    } else {
        // Every mode other than 2 and 3 builds one row per union-alphabet symbol, shared by all
        // targets.
        AlignedVector<T> rows = query_profile_by_symbol<T>(query, query_length, alphabet.data(), alphabet.size(),
                                                           match_t, mismatch_t, context.segment_count);
        aligned_vector_move_assign(context.profile, rows);
        offsets_by_symbol(lists, batch, context.symbol_row, row_length);
    }
    context.h_prev.resize(row_length);
    context.h_cur.resize(row_length);
    // E is allocated only for local scoring; a global linear context keeps e empty.
    if constexpr (!Global) context.e.resize(row_length);
}

// Rebuilds batch_context from scratch: release, reset, build. On any exception it releases again
// and rethrows, leaving no buffers but any scalars that build had set.
template <class T, bool Global>
void linear_batch_context(SwLinearBatchContext<T>& batch_context, const AlignmentBatch& batch, std::int64_t match,
                          std::int64_t mismatch, std::int64_t gap, std::int32_t profile_mode,
                          std::uint64_t block_size, std::int32_t lazy_f_mode) {
    release(batch_context);
    batch_context = SwLinearBatchContext<T>{};
    try {
        build_linear<T, Global>(batch_context, batch, match, mismatch, gap, profile_mode, block_size, lazy_f_mode);
    } catch (...) {
        release(batch_context);
        throw;
    }
}

// First column of global affine scoring, once per batch: H = gap_open + p x
// gap_extend and E = H + gap_open for query position p, the lane minimum in
// padding slots. Unsigned arithmetic truncated to the lane, as the per-run
// initialisation computes it.
template <class T>
void fill_boundary_templates(AffineBatchContext<T>& context) {
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    using U = std::uint64_t;
    const std::uint64_t segments = context.segment_count;
    // The templates have segment_count * lanes entries, the same as a work vector, padding
    // included.
    const std::size_t n = static_cast<std::size_t>(segments * lanes);
    context.nw_h_boundary.resize(n);
    context.nw_e_boundary.resize(n);
    // Casting through int64 sign-extends T, so -5 becomes 2^64 - 5. The unsigned sums below then
    // wrap to the same low bits as signed arithmetic would, with no undefined overflow.
    const U open = static_cast<U>(static_cast<std::int64_t>(context.gap_open));
    const U extend = static_cast<U>(static_cast<std::int64_t>(context.gap_extend));
    // Setting only the sign bit and casting back to T gives T's most negative value, for example
    // -128 at 8 bits.
    const T lane_min = static_cast<T>(std::make_unsigned_t<T>(1) << (sizeof(T) * 8 - 1));
    for (std::uint64_t s = 0; s < segments; ++s) {
        for (std::uint64_t l = 0; l < lanes; ++l) {
            // In the striped layout, slot s * lanes + l holds query position s + l * segments.
            // With 4 lanes and a 5-token query, segments = 2. Slot 5 (s = 1, l = 1) holds position
            // 3, while slot 7 (s = 1, l = 3) would be position 7, past the query, so it gets
            // padding.
            const std::uint64_t p = s + l * segments;
            const std::size_t at = static_cast<std::size_t>(s * lanes + l);
            if (p < context.query_length) {
                // With gap_open -5, gap_extend -1 and p = 3, H = -5 + 3 x -1 = -8 and E = -8 + -5
                // = -13, once truncated to T.
                const U h = open + p * extend;
                context.nw_h_boundary[at] = static_cast<T>(h);
                context.nw_e_boundary[at] = static_cast<T>(h + open);
            } else {
                context.nw_h_boundary[at] = lane_min;
                context.nw_e_boundary[at] = lane_min;
            }
        }
    }
}

// Always builds one per-symbol profile over the union alphabet and always allocates E. Only global
// builds add the boundary templates.
template <class T, bool Global>
void build_affine(AffineBatchContext<T>& context, const AlignmentBatch& batch, std::int64_t match,
                  std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    const std::uint64_t query_length = batch.query_tokens.size();
    context.gap_open = static_cast<T>(gap_open);
    context.gap_extend = static_cast<T>(gap_extend);
    context.query_length = query_length;
    context.segment_count = (query_length + lanes - 1) / lanes;
    const std::size_t count = batch.target_tokens.size();
    context.target_lengths.reserve(count);
    // Lengths are recorded for every target before the empty check, as in the linear build.
    for (const auto& target : batch.target_tokens) context.target_lengths.push_back(target.size());
    if (query_length == 0 || count == 0) {
        context.symbol_row.fill(kAbsentSymbolRow);
        return;
    }

    const std::vector<std::uint8_t> alphabet = compact_alphabet_batch_u8(batch.target_tokens, context.symbol_row);
    AlignedVector<T> rows = query_profile_by_symbol<T>(batch.query_tokens.data(), query_length, alphabet.data(),
                                                       alphabet.size(), static_cast<T>(match),
                                                       static_cast<T>(mismatch), context.segment_count);
    aligned_vector_move_assign(context.profile, rows);
    const std::uint64_t row_length = context.segment_count * lanes;
    offsets_by_symbol(context.target_column_offsets, batch, context.symbol_row, row_length);
    context.h_prev.resize(row_length);
    context.h_cur.resize(row_length);
    context.e.resize(row_length);
    // Runs after query_length, segment_count and the gap scores are set, since the templates read
    // all four. Empty inputs return earlier, so their templates stay empty.
    if constexpr (Global) fill_boundary_templates(context);
}

template <class T, bool Global>
void affine_batch_context(AffineBatchContext<T>& context, const AlignmentBatch& batch, std::int64_t match,
                          std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
    // The same release, reset, build and rollback sequence as the linear batch constructor.
    release(context);
    context = AffineBatchContext<T>{};
    try {
        build_affine<T, Global>(context, batch, match, mismatch, gap_open, gap_extend);
    } catch (...) {
        release(context);
        throw;
    }
}

}  // namespace

// For each lane width, defines the six exported functions. The sw_ variants pass Global false and
// the nw_ variants pass true; the two linear variants share one destroy, as do the two affine
// ones.
#define QUENDRIL_BATCH_CONTEXTS(SUFFIX, T)                                                                          \
    void sw_linear_batch_context_##SUFFIX(SwLinearBatchContext<T>& context, const AlignmentBatch& batch,           \
                                          std::int64_t match, std::int64_t mismatch, std::int64_t gap,              \
                                          std::int32_t profile_mode, std::uint64_t block_size,                      \
                                          std::int32_t lazy_f_mode) {                                               \
        linear_batch_context<T, false>(context, batch, match, mismatch, gap, profile_mode, block_size, lazy_f_mode); \
    }                                                                                                               \
    void nw_linear_batch_context_##SUFFIX(SwLinearBatchContext<T>& context, const AlignmentBatch& batch,           \
                                          std::int64_t match, std::int64_t mismatch, std::int64_t gap,              \
                                          std::int32_t profile_mode, std::uint64_t block_size,                      \
                                          std::int32_t lazy_f_mode) {                                               \
        linear_batch_context<T, true>(context, batch, match, mismatch, gap, profile_mode, block_size, lazy_f_mode);  \
    }                                                                                                               \
    void destroy_sw_linear_batch_context_##SUFFIX(SwLinearBatchContext<T>& context) noexcept { release(context); } \
    void sw_affine_batch_context_##SUFFIX(AffineBatchContext<T>& context, const AlignmentBatch& batch,             \
                                          std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,         \
                                          std::int64_t gap_extend) {                                                \
        affine_batch_context<T, false>(context, batch, match, mismatch, gap_open, gap_extend);                      \
    }                                                                                                               \
    void nw_affine_batch_context_##SUFFIX(AffineBatchContext<T>& context, const AlignmentBatch& batch,             \
                                          std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,         \
                                          std::int64_t gap_extend) {                                                \
        affine_batch_context<T, true>(context, batch, match, mismatch, gap_open, gap_extend);                       \
    }                                                                                                               \
    void destroy_affine_batch_context_##SUFFIX(AffineBatchContext<T>& context) noexcept { release(context); }

// Instantiates the entry points for 8-, 16-, 32- and 64-bit lanes; the macro is undefined right
// after.
QUENDRIL_BATCH_CONTEXTS(i8, std::int8_t)
QUENDRIL_BATCH_CONTEXTS(i16, std::int16_t)
QUENDRIL_BATCH_CONTEXTS(i32, std::int32_t)
QUENDRIL_BATCH_CONTEXTS(i64, std::int64_t)

#undef QUENDRIL_BATCH_CONTEXTS

}  // namespace quendril
