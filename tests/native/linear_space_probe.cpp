// Test-only module: reaches the linear-space CIGAR engines on raw tokens, so
// the Hirschberg recursion, its base cases and the checkpoint plan can be
// driven at every cell width without a registered entry in front of them.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/tuple.h>
#include <nanobind/stl/vector.h>

#include "align/linear_space/checkpoint_cigar.h"
#include "align/linear_space/hirschberg.h"
#include "backend_avx2/avx2_backend.h"
#include "bindings/backend.h"
#include "bindings/errors.h"

namespace nb = nanobind;
using namespace quendril;
using namespace quendril::linear_space;

namespace {

// The pointer aims into the Python bytes object's own buffer, so it is only valid while that
// object lives, and reading through unsigned bytes gives tokens 0 to 255, never negative values.
const std::uint8_t* tokens_of(const nb::bytes& b) { return reinterpret_cast<const std::uint8_t*>(b.c_str()); }

// With a start of 0 and b.size() tokens, the span covers the whole buffer, and the flag only
// changes the direction it is read in.
TokenSpan span_of(const nb::bytes& b, bool reversed) { return {tokens_of(b), 0, b.size(), reversed}; }

// The width's members, as one overload set over the cell type.
#define QUENDRIL_PROBE_OVERLOADS(suffix, T)                                                                     \
    std::string cigar_of(T, const std::uint8_t* q, std::uint64_t m, const std::uint8_t* t, std::uint64_t n,     \
                         T match, T mismatch, T gap) {                                                          \
        return nw_linear_cigar_##suffix(q, m, t, n, match, mismatch, gap);                                      \
    }                                                                                                           \
    std::string block_of(const TokenSpan& q, const TokenSpan& t, T match, T mismatch, T gap) {                  \
        return hirschberg_block_ops_##suffix(q, t, match, mismatch, gap);                                       \
    }                                                                                                           \
    void recursion_of(const TokenSpan& q, const TokenSpan& t, T match, T mismatch, T gap, std::string& out) {   \
        hirschberg_ops_##suffix(q, t, match, mismatch, gap, out);                                               \
    }                                                                                                           \
    std::string checkpointed_of(bool local, const std::uint8_t* q, std::uint64_t m, const std::uint8_t* t,      \
                                std::uint64_t n, T match, T mismatch, T open, T extend, std::uint64_t budget) { \
        return local ? sw_affine_checkpointed_cigar_##suffix(q, m, t, n, match, mismatch, open, extend, budget) \
                     : nw_affine_checkpointed_cigar_##suffix(q, m, t, n, match, mismatch, open, extend, budget); \
    }
// Each expansion adds one width's overloads. cigar_of is chosen by the type of its unused first
// argument, and the others by the types of their score arguments. So callers must cast every score
// to T exactly, as the lambdas below do, for overload resolution to land on the intended width.
QUENDRIL_PROBE_OVERLOADS(i8, std::int8_t)
QUENDRIL_PROBE_OVERLOADS(i16, std::int16_t)
QUENDRIL_PROBE_OVERLOADS(i32, std::int32_t)
QUENDRIL_PROBE_OVERLOADS(i64, std::int64_t)
#undef QUENDRIL_PROBE_OVERLOADS

// Calls fn with a value of the cell type of `width`.
template <class Fn>
auto by_width(int width, Fn fn) {
    // Only the type of the value passed to fn matters, and its value is zero. Because by_width
    // returns auto, every lambda handed to it must return the same type on all four branches.
    switch (width) {
        case 8: return fn(std::int8_t{});
        case 16: return fn(std::int16_t{});
        case 32: return fn(std::int32_t{});
        case 64: return fn(std::int64_t{});
        default: throw_value_error("width");
    }
}

std::string nw_linear_cigar(int width, const nb::bytes& q, const nb::bytes& t, std::int64_t match,
                            std::int64_t mismatch, std::int64_t gap) {
    return by_width(width, [&](auto cell) {
        using T = decltype(cell);
        // T(match) and the other casts narrow the 64-bit scores to the cell type with wraparound,
        // so at width 8 a match of 200 reaches the engine as -56, and tests must keep scores in
        // range to mean what they say.
        return cigar_of(cell, tokens_of(q), q.size(), tokens_of(t), t.size(), T(match), T(mismatch), T(gap));
    });
}

// Operations of hirschberg_ops ("rec") or hirschberg_block_ops ("block") on
// the two whole sequences, each read forwards or backwards.
std::string ops(const std::string& which, int width, const nb::bytes& q, const nb::bytes& t, std::int64_t match,
                std::int64_t mismatch, std::int64_t gap, bool q_reversed, bool t_reversed) {
    // Both spans are built once, before the width switch, so every width reads the same buffers;
    // the reversed flags let tests feed the engines backward-read sequences such as the ones
    // Hirschberg's backward pass scores.
    const TokenSpan qs = span_of(q, q_reversed);
    const TokenSpan ts = span_of(t, t_reversed);
    return by_width(width, [&](auto cell) {
        using T = decltype(cell);
        // Any value of which other than "block", not only "rec", falls through to the recursion.
        if (which == "block") return block_of(qs, ts, T(match), T(mismatch), T(gap));
        // out starts empty, so the returned string holds only what this one recursion call wrote.
        std::string out;
        recursion_of(qs, ts, T(match), T(mismatch), T(gap), out);
        return out;
    });
}

// T names the engine's output cell type and must be given explicitly, while Fn is deduced from the
// function passed in; copying the row into int64 keeps every value exactly, so an int8 score of -3
// still comes back as -3.
template <class T, class Fn>
std::vector<std::int64_t> last_row(Fn fn, const TokenSpan& qs, const TokenSpan& ts, std::int64_t match,
                                   std::int64_t mismatch, std::int64_t gap) {
    std::vector<T> out;
    fn(qs, ts, T(match), T(mismatch), T(gap), out);
    return std::vector<std::int64_t>(out.begin(), out.end());
}

std::vector<std::int64_t> last_row_scores(int width, const nb::bytes& q, const nb::bytes& t, std::int64_t match,
                                          std::int64_t mismatch, std::int64_t gap, bool q_reversed,
                                          bool t_reversed) {
    const TokenSpan qs = span_of(q, q_reversed);
    const TokenSpan ts = span_of(t, t_reversed);
    // Each case pairs one width's last_row_scores function with the cell type of the vector it
    // fills, instead of going through by_width's overloads.
    switch (width) {
        case 8: return last_row<std::int8_t>(last_row_scores_i8, qs, ts, match, mismatch, gap);
        case 16: return last_row<std::int16_t>(last_row_scores_i16, qs, ts, match, mismatch, gap);
        case 32: return last_row<std::int32_t>(last_row_scores_i32, qs, ts, match, mismatch, gap);
        case 64: return last_row<std::int64_t>(last_row_scores_i64, qs, ts, match, mismatch, gap);
        default: throw_value_error("width");
    }
}

std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::size_t> checkpoint_plan(std::uint64_t len_q,
                                                                                    std::uint64_t len_t) {
    // The plan is only ever computed at 32-bit cells. Its four sizing fields are copied into the
    // tuple before destroy_checkpoint_plan_i32 releases the plan, which is why the tuple is built
    // first and returned afterwards.
    CheckpointPlan<std::int32_t> plan = checkpoint_plan_i32(len_q, len_t);
    auto result = std::make_tuple(plan.block_rows, plan.checkpoint_count, plan.columns, plan.cells);
    destroy_checkpoint_plan_i32(plan);
    return result;
}

// The checkpointed engine with a given single-block budget: 0 always takes
// the checkpoints, a large one always the single fill.
std::string checkpointed_cigar(bool local, int width, const nb::bytes& q, const nb::bytes& t, std::int64_t match,
                               std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                               std::uint64_t budget) {
    // The budget reaches the engine unchanged, and local picks the sw_ engine, otherwise the nw_
    // one.
    return by_width(width, [&](auto cell) {
        using T = decltype(cell);
        return checkpointed_of(local, tokens_of(q), q.size(), tokens_of(t), t.size(), T(match), T(mismatch),
                               T(gap_open), T(gap_extend), budget);
    });
}

// Lets tests read the single-block trace constant instead of hard-coding it when they choose
// budgets on either side of it.
std::uint64_t single_block_trace_bytes() { return kSingleBlockTraceBytes; }

}  // namespace

// The backend is installed once, when the module is imported, so every function defined below runs
// with it.
NB_MODULE(_linear_space_probe, m) {
    // The engines take their vector kernels where the CPU has them, as in
    // the module.
    install_backend(backend_avx2::descriptor);
    // Registered without nb::arg names, so Python can only call it positionally.
    m.def("nw_linear_cigar", &nw_linear_cigar);
    // Both reversed flags default to false, so both sequences are read forwards unless a test asks
    // otherwise.
    m.def("ops", &ops, nb::arg("which"), nb::arg("width"), nb::arg("query"), nb::arg("target"), nb::arg("match"),
          nb::arg("mismatch"), nb::arg("gap"), nb::arg("query_reversed") = false, nb::arg("target_reversed") = false);
    m.def("last_row_scores", &last_row_scores, nb::arg("width"), nb::arg("query"), nb::arg("target"),
          nb::arg("match"), nb::arg("mismatch"), nb::arg("gap"), nb::arg("query_reversed") = false,
          nb::arg("target_reversed") = false);
    // Returns (block_rows, checkpoint_count, columns, cells) in that order.
    m.def("checkpoint_plan", &checkpoint_plan);
    m.def("checkpointed_cigar", &checkpointed_cigar, nb::arg("local"), nb::arg("width"), nb::arg("query"),
          nb::arg("target"), nb::arg("match"), nb::arg("mismatch"), nb::arg("gap_open"), nb::arg("gap_extend"),
          nb::arg("budget"));
    m.def("single_block_trace_bytes", &single_block_trace_bytes);
}
