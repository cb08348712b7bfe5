// Construction of the global affine contexts held by prepared objects.
#include "align/prepared/nw_affine_prepared_context.h"

#include <cstddef>
#include <type_traits>

#include "align/context/striped_profile.h"
#include "input/alignment_pair.h"

namespace quendril {

namespace {

// Lays out the first-column H and E boundaries in striped order: slot s x lanes + l holds query
// position k = s + l x segments. For example, with 2 segments and 4 lanes, segment 0 holds
// positions 0, 2, 4, 6 and segment 1 holds 1, 3, 5, 7. With query_length 5, positions 5 and 7 are
// padding.
template <class T>
void fill_templates(AffinePairContext<T>& context) {
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    const std::uint64_t segments = context.segment_count;
    // resize can throw std::bad_alloc, which is why build wraps this call. Any entries already
    // present are overwritten, because the loop writes every one of the n slots.
    const std::size_t n = static_cast<std::size_t>(segments * lanes);
    context.nw_h_boundary.resize(n);
    context.nw_e_boundary.resize(n);
    // Unsigned arithmetic truncated to the lane: the values wrap as the lanes
    // would, without signed overflow. With a target of at least one symbol
    // the lane width holds (query_length + 1) x the largest gap score, so no
    // real entry wraps or reaches the lane minimum.
    using U = std::uint64_t;
    // Going through std::int64_t and then to U keeps the two's-complement bits of a negative
    // score. The unsigned sums below then wrap to the same low bits that signed lane arithmetic
    // gives, and truncating to T keeps exactly those bits.
    const U open = static_cast<U>(static_cast<std::int64_t>(context.gap_open));
    const U extend = static_cast<U>(static_cast<std::int64_t>(context.gap_extend));
    // Shifting 1 into the top bit of T's unsigned twin gives the most negative value of T, for
    // example -128 for std::int8_t.
    const T lane_min = static_cast<T>(std::make_unsigned_t<T>(1) << (sizeof(T) * 8 - 1));
    T* h = context.nw_h_boundary.data();
    T* e = context.nw_e_boundary.data();
    for (std::uint64_t s = 0; s < segments; ++s) {
        for (std::uint64_t l = 0; l < lanes; ++l) {
            const std::uint64_t k = s + l * segments;
            const std::size_t at = static_cast<std::size_t>(s * lanes + l);
            // Positions at or past query_length are padding lanes. Both of their templates get the
            // lane minimum, so they sit below every real entry.
            if (k < context.query_length) {
                // Example: gap_open -3, gap_extend -1, k 2 gives H = -3 + 2 x -1 = -5 and E = -5 +
                // -3 = -8.
                const U gap = open + k * extend;  // a vertical gap of k + 1 symbols
                h[at] = static_cast<T>(gap);
                e[at] = static_cast<T>(gap + open);
            } else {
                h[at] = lane_min;
                e[at] = lane_min;
            }
        }
    }
}

// affine_pair_context builds the base context first. A segment_count of 0 leaves the templates
// unbuilt and returns normally. If filling the templates throws, release frees what
// affine_pair_context built, and the bare throw rethrows the original exception, so a failed build
// leaves nothing held.
template <class T>
void build(AffinePairContext<T>& context, const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
           std::int64_t gap_open, std::int64_t gap_extend, void (*release)(AffinePairContext<T>&) noexcept) {
    affine_pair_context<T>(context, pair, match, mismatch, gap_open, gap_extend);
    if (context.segment_count == 0) return;
    try {
        fill_templates(context);
    } catch (...) {
        release(context);
        throw;
    }
}

}  // namespace

// Each width's entry point binds build to the destroy function of the same width. That function is
// the release path used only when filling the templates throws.
void nw_affine_prepared_context_i8(AffinePairContext<std::int8_t>& context, const AlignmentPair& pair,
                                   std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                   std::int64_t gap_extend) {
    build(context, pair, match, mismatch, gap_open, gap_extend, destroy_affine_pair_context_i8);
}
void nw_affine_prepared_context_i16(AffinePairContext<std::int16_t>& context, const AlignmentPair& pair,
                                    std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                    std::int64_t gap_extend) {
    build(context, pair, match, mismatch, gap_open, gap_extend, destroy_affine_pair_context_i16);
}
void nw_affine_prepared_context_i32(AffinePairContext<std::int32_t>& context, const AlignmentPair& pair,
                                    std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                    std::int64_t gap_extend) {
    build(context, pair, match, mismatch, gap_open, gap_extend, destroy_affine_pair_context_i32);
}
void nw_affine_prepared_context_i64(AffinePairContext<std::int64_t>& context, const AlignmentPair& pair,
                                    std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                    std::int64_t gap_extend) {
    build(context, pair, match, mismatch, gap_open, gap_extend, destroy_affine_pair_context_i64);
}

}  // namespace quendril
