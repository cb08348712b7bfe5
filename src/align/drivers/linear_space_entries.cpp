// Lane-width dispatch and Python entries of the linear-space CIGAR engines.
#include "align/drivers/linear_space_entries.h"

#include "align/linear_space/checkpoint_cigar.h"
#include "align/drivers/path_entries.h"
#include "align/linear_space/hirschberg.h"
#include "align/linear_space/trade_cigar.h"
#include "align/traceback/cigar.h"
#include "align/traceback/linear_striped.h"
#include "bindings/backend.h"
#include "bindings/errors.h"
#include "input/farrar_preprocess.h"

namespace quendril::linear_space {

namespace {

// Narrowing the scores to the cell type loses nothing: the pair's lane width
// holds its score bound.
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

// Every width switch below ends here when the pair's lane width is not 8, 16, 32 or 64; being
// noreturn, it lets those switches end without a return.
[[noreturn]] void unsupported_width() { throw_runtime_error("unsupported profile traceback width"); }

// The checkpointed engines of one form, by cell type.
struct SwCheckpointed {
    // The four local checkpointed engines, one per cell type; checkpointed_by_width reads them by
    // the names cell8 to cell64, so NwCheckpointed must use the same names.
    static constexpr auto cell8 = &sw_affine_checkpointed_cigar_i8;
    static constexpr auto cell16 = &sw_affine_checkpointed_cigar_i16;
    static constexpr auto cell32 = &sw_affine_checkpointed_cigar_i32;
    static constexpr auto cell64 = &sw_affine_checkpointed_cigar_i64;
};
// The global engines, under the same member names as SwCheckpointed so that one template serves
// both.
struct NwCheckpointed {
    static constexpr auto cell8 = &nw_affine_checkpointed_cigar_i8;
    static constexpr auto cell16 = &nw_affine_checkpointed_cigar_i16;
    static constexpr auto cell32 = &nw_affine_checkpointed_cigar_i32;
    static constexpr auto cell64 = &nw_affine_checkpointed_cigar_i64;
};

// Builds the pair, then switches on pair.width, the width prepare_alignment_pair settled on rather
// than the `width` argument, and narrows the four scores to that cell type. Every width gets the
// same trace budget, kSingleBlockTraceBytes.
template <class Engines>
std::string checkpointed_by_width(nb::handle query, nb::handle target, i64 match, i64 mismatch, i64 gap_open,
                                  i64 gap_extend, std::int32_t width) {
    const AlignmentPair pair = prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width);
    const std::uint8_t* q = pair.query_tokens.data();
    const std::uint8_t* t = pair.target_tokens.data();
    const std::uint64_t m = pair.query_tokens.size();
    const std::uint64_t n = pair.target_tokens.size();
    const std::uint64_t budget = kSingleBlockTraceBytes;
    switch (pair.width) {
        case 8:
            return Engines::cell8(q, m, t, n, i8(match), i8(mismatch), i8(gap_open), i8(gap_extend), budget);
        case 16:
            return Engines::cell16(q, m, t, n, i16(match), i16(mismatch), i16(gap_open), i16(gap_extend), budget);
        case 32:
            return Engines::cell32(q, m, t, n, i32(match), i32(mismatch), i32(gap_open), i32(gap_extend), budget);
        // At 64 bits the scores already have the cell type, so they pass unconverted.
        case 64: return Engines::cell64(q, m, t, n, match, mismatch, gap_open, gap_extend, budget);
        default: unsupported_width();
    }
}

// Passing the size copies every byte of `text`, embedded NULs included, instead of stopping at the
// first one.
nb::str to_str(const std::string& text) { return nb::str(text.data(), text.size()); }

}  // namespace

// The single gap score goes in as both open and extend, so the pair is prepared for a linear gap
// model. An empty optional from the engine is returned as it is, for the caller to fall back.
std::optional<std::string> sw_trade_cigar_by_width(nb::handle query, nb::handle target, i64 match, i64 mismatch,
                                                   i64 gap, std::int32_t width) {
    const AlignmentPair pair = prepare_alignment_pair(query, target, match, mismatch, gap, gap, width);
    const std::uint8_t* q = pair.query_tokens.data();
    const std::uint8_t* t = pair.target_tokens.data();
    const std::uint64_t m = pair.query_tokens.size();
    const std::uint64_t n = pair.target_tokens.size();
    switch (pair.width) {
        case 8: return sw_trade_cigar_i8(q, m, t, n, i8(match), i8(mismatch), i8(gap));
        case 16: return sw_trade_cigar_i16(q, m, t, n, i16(match), i16(mismatch), i16(gap));
        case 32: return sw_trade_cigar_i32(q, m, t, n, i32(match), i32(mismatch), i32(gap));
        case 64: return sw_trade_cigar_i64(q, m, t, n, match, mismatch, gap);
        default: unsupported_width();
    }
}

// Token pointers and lengths come straight from the pair, so the pair must outlive the call.
std::string nw_linear_cigar_of_pair(const AlignmentPair& pair, i64 match, i64 mismatch, i64 gap) {
    const std::uint8_t* q = pair.query_tokens.data();
    const std::uint8_t* t = pair.target_tokens.data();
    const std::uint64_t m = pair.query_tokens.size();
    const std::uint64_t n = pair.target_tokens.size();
    // Where the engine would fill its full direction matrix, the striped
    // fill gives the same alignment faster.
    if (m != 0 && n != 0 && m <= kFullMatrixCells / n) {
        // Reached only when both sides are non-empty and m × n is at most kFullMatrixCells. The
        // test divides instead of multiplying, so the product never overflows; with n = 1000, m
        // may be at most kFullMatrixCells / 1000.
        const traceback::LinearStripedAlignment a = traceback::nw_linear_striped_alignment(pair, match, mismatch, gap);
        return traceback::ops_to_cigar(a.operations.data(), a.operations.size());
    }
    // Larger pairs, and pairs with an empty side, go to the linear-space engine of the pair's
    // width.
    switch (pair.width) {
        case 8: return nw_linear_cigar_i8(q, m, t, n, i8(match), i8(mismatch), i8(gap));
        case 16: return nw_linear_cigar_i16(q, m, t, n, i16(match), i16(mismatch), i16(gap));
        case 32: return nw_linear_cigar_i32(q, m, t, n, i32(match), i32(mismatch), i32(gap));
        case 64: return nw_linear_cigar_i64(q, m, t, n, match, mismatch, gap);
        default: unsupported_width();
    }
}

std::string sw_affine_checkpointed_cigar_by_width(nb::handle query, nb::handle target, i64 match, i64 mismatch,
                                                  i64 gap_open, i64 gap_extend, std::int32_t width) {
    return checkpointed_by_width<SwCheckpointed>(query, target, match, mismatch, gap_open, gap_extend, width);
}

std::string nw_affine_checkpointed_cigar_by_width(nb::handle query, nb::handle target, i64 match, i64 mismatch,
                                                  i64 gap_open, i64 gap_extend, std::int32_t width) {
    return checkpointed_by_width<NwCheckpointed>(query, target, match, mismatch, gap_open, gap_extend, width);
}

// Only equal open and extend scores of 0 or less try the trade engine, after the backend check.
// Unequal or positive gaps skip it entirely.
nb::str smith_waterman_trade_cigar(nb::handle query, nb::handle target, i64 match, i64 mismatch, i64 gap_open,
                                   i64 gap_extend, std::int32_t width) {
    if (gap_open == gap_extend && gap_open <= 0) {
        require_backend();
        std::optional<std::string> text = sw_trade_cigar_by_width(query, target, match, mismatch, gap_open, width);
        // An empty result falls through to the general local CIGAR below, with the same arguments.
        if (text) return to_str(*text);
    }
    // smith_waterman_cigar_core receives both gap scores, so unequal pairs keep their affine model
    // here.
    return to_str(quendril::smith_waterman_cigar_core(query, target, match, mismatch, gap_open, gap_extend, width));
}

nb::str smith_waterman_affine_checkpointed_cigar(nb::handle query, nb::handle target, i64 match, i64 mismatch,
                                                 i64 gap_open, i64 gap_extend, std::int32_t width) {
    // The engine's string is copied into a Python str; the width was already settled inside
    // checkpointed_by_width.
    return to_str(sw_affine_checkpointed_cigar_by_width(query, target, match, mismatch, gap_open, gap_extend, width));
}

nb::str needleman_wunsch_affine_checkpointed_cigar(nb::handle query, nb::handle target, i64 match, i64 mismatch,
                                                   i64 gap_open, i64 gap_extend, std::int32_t width) {
    // The same as the local entry, but through the global engines.
    return to_str(nw_affine_checkpointed_cigar_by_width(query, target, match, mismatch, gap_open, gap_extend, width));
}

}  // namespace quendril::linear_space
