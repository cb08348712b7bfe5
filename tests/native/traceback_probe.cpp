// Test-only module: reaches the traceback engines with sizes no Python input
// could have, to check that their size products fail cleanly.
#include <cstdint>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/tuple.h>
#include <nanobind/stl/vector.h>

#include "align/context/linear_context.h"
#include "align/traceback/affine_traceback.h"
#include "align/traceback/full_matrix_linear.h"
#include "align/traceback/sw_score_first.h"

namespace nb = nanobind;
using namespace quendril;

namespace {

using Tokens = std::vector<std::uint8_t>;
using Trace = std::tuple<std::string, std::int64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>;

// Returns only the score of a global affine alignment, calling the engine whose lane width matches
// sizeof(T); the result reaches Python as an int64.
template <class T>
std::int64_t score_rows(const Tokens& q, const Tokens& t, std::int64_t m, std::int64_t x, std::int64_t o,
                        std::int64_t e) {
    // The Python integers are narrowed to the lane type with no range check, so under modular
    // conversion a match score of 200 reaches an i8 engine as -56.
    const T a = T(m), b = T(x), c = T(o), d = T(e);
    // Only the branch whose size matches is instantiated, and by_width only ever supplies 1, 2, 4
    // or 8 byte types, so exactly one of these returns.
    if constexpr (sizeof(T) == 1) return traceback::nw_affine_score_rows_i8(q.data(), q.size(), t.data(), t.size(), a, b, c, d);
    if constexpr (sizeof(T) == 2) return traceback::nw_affine_score_rows_i16(q.data(), q.size(), t.data(), t.size(), a, b, c, d);
    if constexpr (sizeof(T) == 4) return traceback::nw_affine_score_rows_i32(q.data(), q.size(), t.data(), t.size(), a, b, c, d);
    if constexpr (sizeof(T) == 8) return traceback::nw_affine_score_rows_i64(q.data(), q.size(), t.data(), t.size(), a, b, c, d);
}

// Runs an affine traceback, local (sw) or global (nw), at the lane width T and flattens the
// resulting cigar into a tuple.
template <class T>
Trace dispatch(bool local, const Tokens& q, const Tokens& t, std::int64_t m, std::int64_t x, std::int64_t o,
               std::int64_t e, std::optional<std::int64_t> known) {
    const T a = T(m), b = T(x), c = T(o), d = T(e);
    // An absent known score becomes k = 0 with has = false, so the engine can tell "no hint" apart
    // from a real known score of zero.
    const std::int64_t k = known.value_or(0);
    const bool has = known.has_value();
    traceback::TracebackCigar r;
    if constexpr (sizeof(T) == 1)
        r = local ? traceback::sw_affine_traceback_i8(q.data(), q.size(), t.data(), t.size(), a, b, c, d, k, has)
                  : traceback::nw_affine_traceback_i8(q.data(), q.size(), t.data(), t.size(), a, b, c, d, k, has);
    if constexpr (sizeof(T) == 2)
        r = local ? traceback::sw_affine_traceback_i16(q.data(), q.size(), t.data(), t.size(), a, b, c, d, k, has)
                  : traceback::nw_affine_traceback_i16(q.data(), q.size(), t.data(), t.size(), a, b, c, d, k, has);
    if constexpr (sizeof(T) == 4)
        r = local ? traceback::sw_affine_traceback_i32(q.data(), q.size(), t.data(), t.size(), a, b, c, d, k, has)
                  : traceback::nw_affine_traceback_i32(q.data(), q.size(), t.data(), t.size(), a, b, c, d, k, has);
    if constexpr (sizeof(T) == 8)
        r = local ? traceback::sw_affine_traceback_i64(q.data(), q.size(), t.data(), t.size(), a, b, c, d, k, has)
                  : traceback::nw_affine_traceback_i64(q.data(), q.size(), t.data(), t.size(), a, b, c, d, k, has);
    // Tuple order is cigar, score, query start, query end, target start, target end; nanobind
    // turns it into a Python tuple.
    return {r.cigar, r.score, r.query_start, r.query_end, r.target_start, r.target_end};
}

// Maps a bit width to a signed lane type and calls fn with a zero of that type, which serves only
// to let the caller recover the type through decltype.
template <class Fn>
auto by_width(int width, Fn&& fn) {
    switch (width) {
        case 8: return fn(std::int8_t{});
        case 16: return fn(std::int16_t{});
        case 32: return fn(std::int32_t{});
        // Any width other than 8, 16 or 32, such as 64, 0 or 12, selects the 64-bit lane instead
        // of raising an error.
        default: return fn(std::int64_t{});
    }
}

}  // namespace

NB_MODULE(_traceback_probe, m) {
    // The engines check their matrix size before touching the (absent) tokens.
    m.def("full_linear_matrix", [](std::uint64_t len_q, std::uint64_t len_t) {
        // Scores are fixed constants, so the two lengths are the only inputs Python controls.
        profile_traceback::profile_traceback_nw_i8(nullptr, len_q, nullptr, len_t, 2, -1, -1);
    });
    m.def("full_affine_matrix", [](std::uint64_t len_q, std::uint64_t len_t) {
        traceback::nw_affine_full_traceback_i16(nullptr, len_q, nullptr, len_t, 2, -1, -3, -1);
    });
    m.def("banded_affine_matrix", [](std::uint64_t len_q, std::uint64_t len_t) {
        // Uses the same fixed scoring as the full affine probe plus one more constant argument;
        // only the lengths vary.
        traceback::sw_affine_banded_traceback_i16(nullptr, len_q, nullptr, len_t, 2, -1, -3, -1, 5);
    });
    m.def("nw_affine_score_rows", [](int width, const Tokens& q, const Tokens& t, std::int64_t m, std::int64_t x,
                                     std::int64_t o, std::int64_t e) {
        return by_width(width, [&](auto lane) { return score_rows<decltype(lane)>(q, t, m, x, o, e); });
    });
    // Dispatcher of one lane width, with or without a known score.
    m.def("affine_traceback", [](bool local, int width, const Tokens& q, const Tokens& t, std::int64_t m,
                                 std::int64_t x, std::int64_t o, std::int64_t e, std::optional<std::int64_t> known) {
        // Because known is declared with none(), Python may pass None, which arrives here as an
        // empty optional.
        return by_width(width, [&](auto lane) { return dispatch<decltype(lane)>(local, q, t, m, x, o, e, known); });
    }, nb::arg("local"), nb::arg("width"), nb::arg("q"), nb::arg("t"), nb::arg("m"), nb::arg("x"), nb::arg("o"),
       nb::arg("e"), nb::arg("known").none());
    m.def("direction_planes", [](std::uint64_t segments, std::uint64_t len_t) {
        // The context is default constructed with only segment_count set, and the same segments
        // value is passed as the query length so the two agree; len_t varies on its own.
        SwLinearContext<std::int8_t> context;
        context.segment_count = segments;
        traceback::sw_linear_traceback_i8(context, nullptr, segments, nullptr, len_t, 1);
    });
}
