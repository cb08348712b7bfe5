// Routing of the path, path-info, CIGAR and digest functions.
#include "align/drivers/path_entries.h"

#include <utility>

#include "align/drivers/linear_space_entries.h"
#include "align/drivers/portable_affine.h"
#include "align/drivers/score_drivers.h"
#include "align/traceback/aligned_sides.h"
#include "align/traceback/alignment_record.h"
#include "align/traceback/cigar.h"
#include "align/traceback/full_matrix_linear.h"
#include "align/traceback/linear_striped.h"
#include "align/traceback/sw_score_first.h"
#include "bindings/backend.h"
#include "bindings/errors.h"
#include "input/alignment_pair.h"
#include "input/farrar_preprocess.h"
#include "input/token_arrays.h"

namespace quendril {

namespace {

using namespace profile_traceback;
using traceback::CigarPathInfo;

// Owns a prepared pair for the length of a call.
struct HeldAlignmentPair {
    // The prepared pair is released by destroy_alignment_pair when the holder leaves scope. This
    // also happens during stack unwinding if a later step throws.
    AlignmentPair pair;
    ~HeldAlignmentPair() { destroy_alignment_pair(pair); }
};
// Same scoped release for a token pair, through destroy_token_pair.
struct HeldTokenPair {
    TokenPair pair;
    ~HeldTokenPair() { destroy_token_pair(pair); }
};

// Calls fn(tag<T>) with the cell type of the pair's lane width.
template <class T>
struct Cell {
    using type = T;
};
// Runs fn with a Cell<T> tag for the pair's width, so the lambda can name T as `typename
// decltype(cell)::type`. With decltype(auto), every branch must deduce the same return type, so fn
// has to return one type for all four cell types.
template <class Fn>
decltype(auto) by_lane_width(const AlignmentPair& pair, const char* message, Fn&& fn) {
    switch (pair.width) {
        case 8: return fn(Cell<std::int8_t>{});
        case 16: return fn(Cell<std::int16_t>{});
        case 32: return fn(Cell<std::int32_t>{});
        case 64: return fn(Cell<std::int64_t>{});
        default: throw_runtime_error(message);
    }
}

// Error messages for an unknown width, one per route. The message a caller sees tells which route
// rejected the width.
constexpr const char* kProfileWidth = "unsupported profile traceback width";
constexpr const char* kScoreFirstInfoWidth = "unsupported score-first masked linear SW path-info width";
constexpr const char* kScoreFirstCigarWidth = "unsupported score-first masked linear SW CIGAR width";

template <class T>
AlignmentPath sw_ops(const AlignmentPair& p, std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    const std::uint8_t* q = p.query_tokens.data();
    const std::uint8_t* t = p.target_tokens.data();
    const std::uint64_t n = p.query_tokens.size();
    const std::uint64_t m = p.target_tokens.size();
    // Exactly one branch survives for each T. Each branch narrows the int64 scores to T with a
    // functional cast before calling the engine of that width.
    if constexpr (sizeof(T) == 1) return profile_traceback_sw_ops_i8(q, n, t, m, T(match), T(mismatch), T(gap));
    if constexpr (sizeof(T) == 2) return profile_traceback_sw_ops_i16(q, n, t, m, T(match), T(mismatch), T(gap));
    if constexpr (sizeof(T) == 4) return profile_traceback_sw_ops_i32(q, n, t, m, T(match), T(mismatch), T(gap));
    if constexpr (sizeof(T) == 8) return profile_traceback_sw_ops_i64(q, n, t, m, T(match), T(mismatch), T(gap));
}

template <class T>
std::string sw_cigar(const AlignmentPair& p, std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    const std::uint8_t* q = p.query_tokens.data();
    const std::uint8_t* t = p.target_tokens.data();
    const std::uint64_t n = p.query_tokens.size();
    const std::uint64_t m = p.target_tokens.size();
    // Same per-width selection as sw_ops, but the engine returns the CIGAR text directly instead
    // of a path record.
    if constexpr (sizeof(T) == 1) return profile_traceback_sw_cigar_i8(q, n, t, m, T(match), T(mismatch), T(gap));
    if constexpr (sizeof(T) == 2) return profile_traceback_sw_cigar_i16(q, n, t, m, T(match), T(mismatch), T(gap));
    if constexpr (sizeof(T) == 4) return profile_traceback_sw_cigar_i32(q, n, t, m, T(match), T(mismatch), T(gap));
    if constexpr (sizeof(T) == 8) return profile_traceback_sw_cigar_i64(q, n, t, m, T(match), T(mismatch), T(gap));
}

template <class T>
AlignmentPath nw_ops(const AlignmentPair& p, std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    const std::uint8_t* q = p.query_tokens.data();
    const std::uint8_t* t = p.target_tokens.data();
    const std::uint64_t n = p.query_tokens.size();
    const std::uint64_t m = p.target_tokens.size();
    // Global counterpart of sw_ops, using the same narrowing of scores to T.
    if constexpr (sizeof(T) == 1) return profile_traceback_nw_i8(q, n, t, m, T(match), T(mismatch), T(gap));
    if constexpr (sizeof(T) == 2) return profile_traceback_nw_i16(q, n, t, m, T(match), T(mismatch), T(gap));
    if constexpr (sizeof(T) == 4) return profile_traceback_nw_i32(q, n, t, m, T(match), T(mismatch), T(gap));
    if constexpr (sizeof(T) == 8) return profile_traceback_nw_i64(q, n, t, m, T(match), T(mismatch), T(gap));
}

template <class T>
CigarPathInfo score_first(const AlignmentPair& p, std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    // Unlike the profile engines, the score-first functions take the whole prepared pair and the
    // int64 scores unnarrowed. T only chooses which width variant runs.
    if constexpr (sizeof(T) == 1) return traceback::sw_score_first_path_info_i8(p, match, mismatch, gap);
    if constexpr (sizeof(T) == 2) return traceback::sw_score_first_path_info_i16(p, match, mismatch, gap);
    if constexpr (sizeof(T) == 4) return traceback::sw_score_first_path_info_i32(p, match, mismatch, gap);
    if constexpr (sizeof(T) == 8) return traceback::sw_score_first_path_info_i64(p, match, mismatch, gap);
}

CigarPathInfo score_first_by_width(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                   std::int64_t gap, const char* message) {
    return by_lane_width(pair, message, [&](auto cell) {
        return score_first<typename decltype(cell)::type>(pair, match, mismatch, gap);
    });
}

// The score-first route's CIGAR of a prepared pair.
std::string sw_linear_cigar_string(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                   std::int64_t gap) {
    // The CIGAR is moved out of the temporary path info. A width error from this route carries the
    // CIGAR message, not the path-info one.
    return std::move(score_first_by_width(pair, match, mismatch, gap, kScoreFirstCigarWidth).cigar);
}

template <class T>
traceback::TracebackCigar affine_dispatch(bool local, const AlignmentPair& p, std::int64_t match,
                                          std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                          std::optional<std::int64_t> score) {
    using namespace traceback;
    const std::uint8_t* q = p.query_tokens.data();
    const std::uint8_t* t = p.target_tokens.data();
    const std::uint64_t n = p.query_tokens.size();
    const std::uint64_t m = p.target_tokens.size();
    // All four scores are narrowed to T once, here, and shared by the local and global branches.
    const T a = T(match), b = T(mismatch), o = T(gap_open), e = T(gap_extend);
    // An absent score is passed as 0 together with has=false. The kernels get a plain value plus a
    // flag instead of an optional.
    const std::int64_t known = score.value_or(0);
    const bool has = score.has_value();
    if constexpr (sizeof(T) == 1)
        return local ? sw_affine_traceback_i8(q, n, t, m, a, b, o, e, known, has)
                     : nw_affine_traceback_i8(q, n, t, m, a, b, o, e, known, has);
    if constexpr (sizeof(T) == 2)
        return local ? sw_affine_traceback_i16(q, n, t, m, a, b, o, e, known, has)
                     : nw_affine_traceback_i16(q, n, t, m, a, b, o, e, known, has);
    if constexpr (sizeof(T) == 4)
        return local ? sw_affine_traceback_i32(q, n, t, m, a, b, o, e, known, has)
                     : nw_affine_traceback_i32(q, n, t, m, a, b, o, e, known, has);
    if constexpr (sizeof(T) == 8)
        return local ? sw_affine_traceback_i64(q, n, t, m, a, b, o, e, known, has)
                     : nw_affine_traceback_i64(q, n, t, m, a, b, o, e, known, has);
}

traceback::TracebackCigar affine_by_width(bool local, const AlignmentPair& pair, std::int64_t match,
                                          std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                          std::optional<std::int64_t> score) {
    return by_lane_width(pair, kProfileWidth, [&](auto cell) {
        return affine_dispatch<typename decltype(cell)::type>(local, pair, match, mismatch, gap_open, gap_extend,
                                                              score);
    });
}

// Score first, on the road of the score function, then the traceback on a
// second pair with that score known.
struct AffineRequestResult {
    std::int64_t score;
    traceback::TracebackCigar trace;
};
AffineRequestResult affine_request(bool local, nb::handle query, nb::handle target, std::int64_t match,
                                   std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                   std::int32_t width) {
    // The score comes first, from the public score function with the same arguments. A second
    // prepared pair then drives the traceback, which is given that score as known.
    const std::int64_t score =
        local ? smith_waterman_affine_score(query, target, match, mismatch, gap_open, gap_extend, width)
              : needleman_wunsch_affine_score(query, target, match, mismatch, gap_open, gap_extend, width);
    // The traceback's pair lives only until this function returns. The trace is returned by value,
    // so nothing in the result refers to the released pair.
    HeldAlignmentPair held{prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width)};
    return {score, affine_by_width(local, held.pair, match, mismatch, gap_open, gap_extend, score)};
}

// The path carries the known score of the request.
AlignmentPath affine_record(const traceback::TracebackCigar& trace, std::int64_t score) {
    // The record takes the score of the request, not anything computed by the traceback walk.
    return traceback::make_alignment_record_from_cigar(score, trace.query_start, trace.query_end,
                                                       trace.target_start, trace.target_end, trace.cigar.data(),
                                                       trace.cigar.size());
}

// The alignment of the path-info road with its sides rendered, so that a
// path and its path-info are one alignment even where the band's end cell
// differs from the full matrix's.
AlignmentResult affine_path(bool local, nb::handle query, nb::handle target, std::int64_t match,
                            std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                            std::int32_t width) {
    // The token pair is prepared before the request and held until fill_aligned_sides has rendered
    // both sides from it.
    HeldTokenPair tokens{prepare_token_pair(query, target, match, mismatch, gap_open, gap_extend, width)};
    const AffineRequestResult r = affine_request(local, query, target, match, mismatch, gap_open, gap_extend, width);
    // The run-length CIGAR is expanded before rendering, because the span carries the expanded
    // operations along with the request's score and end points.
    traceback::AlignmentSpan span{r.score, r.trace.query_start, r.trace.query_end, r.trace.target_start,
                                  r.trace.target_end, traceback::expand_cigar(r.trace.cigar.data(), r.trace.cigar.size())};
    return traceback::fill_aligned_sides(tokens.pair, span);
}

}  // namespace

traceback::TracebackCigar sw_affine_traceback_by_width(const AlignmentPair& pair, std::int64_t match,
                                                       std::int64_t mismatch, std::int64_t gap_open,
                                                       std::int64_t gap_extend, std::optional<std::int64_t> score) {
    return affine_by_width(true, pair, match, mismatch, gap_open, gap_extend, score);
}
traceback::TracebackCigar nw_affine_traceback_by_width(const AlignmentPair& pair, std::int64_t match,
                                                       std::int64_t mismatch, std::int64_t gap_open,
                                                       std::int64_t gap_extend, std::optional<std::int64_t> score) {
    return affine_by_width(false, pair, match, mismatch, gap_open, gap_extend, score);
}

std::string prepared_affine_cigar_sw(const profile_traceback::PreparedAffineCigar& prepared) {
    // Rejects a prepared CIGAR whose mode is not local, before any engine runs.
    profile_traceback::require_prepared_affine_cigar_mode(prepared, profile_traceback::AffineCigarMode::local);
    // Equal open and extend scores take the linear engines of the one-shot
    // CIGAR, whose ties differ from the affine walk's.
    if (prepared.gap_open == prepared.gap_extend)
        return sw_linear_pair_cigar(prepared.pair, prepared.match, prepared.mismatch, prepared.gap_open);
    // Unequal open and extend scores walk the affine traceback, passing the prepared score as the
    // known score.
    return sw_affine_traceback_by_width(prepared.pair, prepared.match, prepared.mismatch, prepared.gap_open,
                                        prepared.gap_extend, prepared.score)
        .cigar;
}
std::string prepared_affine_cigar_nw(const profile_traceback::PreparedAffineCigar& prepared) {
    // Global counterpart: the mode must be global, and equal gap scores again go to the linear
    // CIGAR.
    profile_traceback::require_prepared_affine_cigar_mode(prepared, profile_traceback::AffineCigarMode::global);
    if (prepared.gap_open == prepared.gap_extend)
        return nw_linear_pair_cigar(prepared.pair, prepared.match, prepared.mismatch, prepared.gap_open);
    return nw_affine_traceback_by_width(prepared.pair, prepared.match, prepared.mismatch, prepared.gap_open,
                                        prepared.gap_extend, prepared.score)
        .cigar;
}

AlignmentPath sw_affine_path_info(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                                  std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
    // Path info built from the same request as the CIGAR and path, so all three agree on score and
    // end points.
    const AffineRequestResult r = affine_request(true, query, target, match, mismatch, gap_open, gap_extend, width);
    return affine_record(r.trace, r.score);
}
std::string sw_affine_cigar(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                            std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
    // Only the CIGAR is kept. It is moved out of the temporary request result.
    return std::move(affine_request(true, query, target, match, mismatch, gap_open, gap_extend, width).trace.cigar);
}
AlignmentPath nw_affine_path_info(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                                  std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
    const AffineRequestResult r = affine_request(false, query, target, match, mismatch, gap_open, gap_extend, width);
    return affine_record(r.trace, r.score);
}
std::string nw_affine_cigar(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                            std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
    return std::move(affine_request(false, query, target, match, mismatch, gap_open, gap_extend, width).trace.cigar);
}
AlignmentResult sw_affine_path(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                               std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
    return affine_path(true, query, target, match, mismatch, gap_open, gap_extend, width);
}
AlignmentResult nw_affine_path(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                               std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
    return affine_path(false, query, target, match, mismatch, gap_open, gap_extend, width);
}

namespace {

// The full-matrix linear alignments of a prepared pair.
AlignmentPath sw_linear_full_matrix_path(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                         std::int64_t gap) {
    // The full-matrix local path at the pair's width. A width error uses the profile message.
    return by_lane_width(pair, kProfileWidth, [&](auto cell) {
        return sw_ops<typename decltype(cell)::type>(pair, match, mismatch, gap);
    });
}

AlignmentPath nw_linear_full_matrix_path(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                         std::int64_t gap) {
    const std::uint64_t len_q = pair.query_tokens.size();
    const std::uint64_t len_t = pair.target_tokens.size();
    // When both sides are non-empty, the striped engine's alignment is recorded as spanning the
    // whole of both sequences, from 0 to len_q and 0 to len_t. An empty side falls through to the
    // per-width profile engine.
    if (len_q != 0 && len_t != 0) {
        // The same alignment as the row-by-row engine, a vector of query
        // positions at a time.
        const traceback::LinearStripedAlignment a = traceback::nw_linear_striped_alignment(pair, match, mismatch, gap);
        return traceback::make_alignment_record(a.score, 0, len_q, 0, len_t, a.operations.data(),
                                                a.operations.size());
    }
    return by_lane_width(pair, kProfileWidth, [&](auto cell) {
        return nw_ops<typename decltype(cell)::type>(pair, match, mismatch, gap);
    });
}

}  // namespace

AlignmentPath profile_traceback_sw_path(nb::handle query, nb::handle target, std::int64_t match,
                                        std::int64_t mismatch, std::int64_t gap, std::int32_t width) {
    // Open and extend are both set to the linear gap when preparing. The prepared pair is freed
    // when this call returns.
    HeldAlignmentPair held{prepare_alignment_pair(query, target, match, mismatch, gap, gap, width)};
    return sw_linear_full_matrix_path(held.pair, match, mismatch, gap);
}

AlignmentPath profile_traceback_nw_path_info(nb::handle query, nb::handle target, std::int64_t match,
                                             std::int64_t mismatch, std::int64_t gap, std::int32_t width) {
    HeldAlignmentPair held{prepare_alignment_pair(query, target, match, mismatch, gap, gap, width)};
    return nw_linear_full_matrix_path(held.pair, match, mismatch, gap);
}

AlignmentResult profile_traceback_nw_path(nb::handle query, nb::handle target, std::int64_t match,
                                          std::int64_t mismatch, std::int64_t gap, std::int32_t width) {
    HeldTokenPair tokens{prepare_token_pair(query, target, match, mismatch, gap, gap, width)};
    // The path info prepares and frees its own pair. The token pair held above is only for
    // rendering the sides.
    AlignmentPath path = profile_traceback_nw_path_info(query, target, match, mismatch, gap, width);
    return traceback::build_alignment_result(tokens.pair, path);
}

AlignmentResult needleman_wunsch_path_linear(nb::handle query, nb::handle target, std::int64_t match,
                                             std::int64_t mismatch, std::int64_t gap, std::int32_t width) {
    // The linear global path is exactly the profile-traceback global path.
    return profile_traceback_nw_path(query, target, match, mismatch, gap, width);
}

AlignmentPath sw_linear_path_info(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                                  std::int64_t gap, std::int32_t width) {
    // A gap of 1 or more takes the full-matrix route. A gap of zero or less takes the score-first
    // route, whose width errors carry the path-info message.
    if (gap >= 1) return profile_traceback_sw_path(query, target, match, mismatch, gap, width);
    HeldAlignmentPair held{prepare_alignment_pair(query, target, match, mismatch, gap, gap, width)};
    const CigarPathInfo info = score_first_by_width(held.pair, match, mismatch, gap, kScoreFirstInfoWidth);
    return traceback::make_alignment_record_from_cigar(info.score, info.query_start, info.query_end,
                                                       info.target_start, info.target_end, info.cigar.data(),
                                                       info.cigar.size());
}

std::string sw_linear_cigar_cells(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                  std::int64_t gap) {
    // Cell-based local CIGAR, selected by width with the profile message.
    return by_lane_width(pair, kProfileWidth, [&](auto cell) {
        return sw_cigar<typename decltype(cell)::type>(pair, match, mismatch, gap);
    });
}

std::string sw_linear_pair_cigar(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                 std::int64_t gap) {
    // A positive gap takes the full-matrix route. Otherwise the portable backend takes the cell
    // engine, and any other backend takes the score-first route.
    if (gap > 0) return std::move(sw_linear_full_matrix_path(pair, match, mismatch, gap).cigar);
    if (backend_portable_alignment()) return sw_linear_cigar_cells(pair, match, mismatch, gap);
    return sw_linear_cigar_string(pair, match, mismatch, gap);
}

std::string nw_linear_pair_cigar(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                 std::int64_t gap) {
    if (gap > 0) return std::move(nw_linear_full_matrix_path(pair, match, mismatch, gap).cigar);
    // A non-positive gap goes to the linear-space global CIGAR of the prepared pair.
    return linear_space::nw_linear_cigar_of_pair(pair, match, mismatch, gap);
}

AlignmentResult sw_linear_path(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                               std::int64_t gap, std::int32_t width) {
    HeldTokenPair tokens{prepare_token_pair(query, target, match, mismatch, gap, gap, width)};
    // Same gap split as sw_linear_path_info. On the score-first side, width errors use the CIGAR
    // message and the result is rendered from the expanded CIGAR.
    if (gap >= 1) {
        const AlignmentPath path = profile_traceback_sw_path(query, target, match, mismatch, gap, width);
        return traceback::build_alignment_result(tokens.pair, path);
    }
    HeldAlignmentPair held{prepare_alignment_pair(query, target, match, mismatch, gap, gap, width)};
    const CigarPathInfo info = score_first_by_width(held.pair, match, mismatch, gap, kScoreFirstCigarWidth);
    traceback::AlignmentSpan span{info.score, info.query_start, info.query_end, info.target_start,
                                  info.target_end, traceback::expand_cigar(info.cigar.data(), info.cigar.size())};
    return traceback::fill_aligned_sides(tokens.pair, span);
}

std::string smith_waterman_cigar_core(nb::handle query, nb::handle target, std::int64_t match,
                                      std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                      std::int32_t width) {
    // The portable backend is checked first and handles every gap setting itself. Only the other
    // route reaches require_backend.
    if (backend_portable_alignment()) {
        return swar_smith_waterman_cigar_core(query, target, match, mismatch, gap_open, gap_extend, width);
    }
    require_backend();
    // Equal open and extend scores are scored as linear, on a pair prepared with the gap repeated.
    // Anything else takes the affine request.
    if (gap_open == gap_extend) {
        HeldAlignmentPair held{prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_open, width)};
        return sw_linear_pair_cigar(held.pair, match, mismatch, gap_open);
    }
    return sw_affine_cigar(query, target, match, mismatch, gap_open, gap_extend, width);
}

std::string nw_cigar(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                     std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
    if (backend_portable_alignment()) {
        return swar_nw_cigar(query, target, match, mismatch, gap_open, gap_extend, width);
    }
    require_backend();
    // Same routing as the local CIGAR, with the global linear and affine engines.
    if (gap_open == gap_extend) {
        HeldAlignmentPair held{prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_open, width)};
        return nw_linear_pair_cigar(held.pair, match, mismatch, gap_open);
    }
    return nw_affine_cigar(query, target, match, mismatch, gap_open, gap_extend, width);
}

AlignmentResult smith_waterman_path(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                                    std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
    if (backend_portable_alignment()) {
        return swar_smith_waterman_path(query, target, match, mismatch, gap_open, gap_extend, width);
    }
    // Equal gap scores take the linear local path. Unequal ones take the rendered affine path.
    if (gap_open == gap_extend) return sw_linear_path(query, target, match, mismatch, gap_open, width);
    return sw_affine_path(query, target, match, mismatch, gap_open, gap_extend, width);
}

AlignmentPath smith_waterman_path_info(nb::handle query, nb::handle target, std::int64_t match,
                                       std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                       std::int32_t width) {
    if (backend_portable_alignment()) {
        return swar_smith_waterman_path_info(query, target, match, mismatch, gap_open, gap_extend, width);
    }
    // Path-info routing that mirrors smith_waterman_path: portable first, then linear or affine by
    // gap equality.
    if (gap_open == gap_extend) return sw_linear_path_info(query, target, match, mismatch, gap_open, width);
    return sw_affine_path_info(query, target, match, mismatch, gap_open, gap_extend, width);
}

std::uint64_t smith_waterman_cigar_digest(nb::handle query, nb::handle target, std::int64_t match,
                                          std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                          std::int32_t width) {
    // The digest is taken over the text from smith_waterman_cigar_core, so it follows exactly the
    // same backend and gap routing.
    const std::string text = smith_waterman_cigar_core(query, target, match, mismatch, gap_open, gap_extend, width);
    return traceback::cigar_digest(text.data(), text.size());
}

AlignmentResult needleman_wunsch_path(nb::handle query, nb::handle target, std::int64_t match,
                                      std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                      std::int32_t width) {
    if (backend_portable_alignment()) {
        return swar_needleman_wunsch_path(query, target, match, mismatch, gap_open, gap_extend, width);
    }
    // Equal gap scores take the linear global path. Unequal ones take the rendered affine path.
    if (gap_open == gap_extend) return needleman_wunsch_path_linear(query, target, match, mismatch, gap_open, width);
    return nw_affine_path(query, target, match, mismatch, gap_open, gap_extend, width);
}

AlignmentPath needleman_wunsch_path_info(nb::handle query, nb::handle target, std::int64_t match,
                                        std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                        std::int32_t width) {
    if (backend_portable_alignment()) {
        return swar_needleman_wunsch_path_info(query, target, match, mismatch, gap_open, gap_extend, width);
    }
    // Equal gap scores go straight to the profile-traceback global path info.
    if (gap_open == gap_extend)
        return profile_traceback_nw_path_info(query, target, match, mismatch, gap_open, width);
    return nw_affine_path_info(query, target, match, mismatch, gap_open, gap_extend, width);
}

std::uint64_t needleman_wunsch_cigar_digest(nb::handle query, nb::handle target, std::int64_t match,
                                            std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                            std::int32_t width) {
    // The global digest is taken over nw_cigar's text, so it follows the same routing as the
    // global CIGAR.
    const std::string text = nw_cigar(query, target, match, mismatch, gap_open, gap_extend, width);
    return traceback::cigar_digest(text.data(), text.size());
}

}  // namespace quendril
