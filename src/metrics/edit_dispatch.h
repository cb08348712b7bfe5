// The two routes of every edit metric (byte views, or a token pair of one
// width) and the visit tables that pick a metric's kernel by token width.
// A metric plugs in with its byte kernel and its four per-width kernels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include <nanobind/nanobind.h>

#include "input/input_views.h"
#include "input/token_arrays.h"

namespace quendril::edit_dispatch {

namespace nb = nanobind;

// Visitor of the metrics that take no extra argument.
struct NoExtra {};

// RuntimeError with `message`; raised by the off-diagonal slots.
[[noreturn]] void width_mismatch_error(const char* message);

// A kernel of one token width on the two token vectors.
template <class Result, class Visitor, class T>
using VectorKernel = Result (*)(const Visitor&, const std::vector<T>&, const std::vector<T>&);

// One entry of a visit table.
template <class Result, class Visitor>
using VisitSlot = Result (*)(const Visitor&, const TokenArray&, const TokenArray&);

// 16 entries indexed by 4 x query alternative + target alternative.
template <class Result, class Visitor>
using VisitTable = std::array<VisitSlot<Result, Visitor>, 16>;

template <class Result, class Visitor, std::size_t I,
          VectorKernel<Result, Visitor, typename std::variant_alternative_t<I, TokenArray>::value_type> Kernel>
Result diagonal_slot(const Visitor& visitor, const TokenArray& query, const TokenArray& target) {
    // Reached only through slot 5 x I, where both arrays hold alternative I.
    return Kernel(visitor, *std::get_if<I>(&query), *std::get_if<I>(&target));
}

template <class Result, class Visitor, const char* Message>
Result width_mismatch_slot(const Visitor&, const TokenArray&, const TokenArray&) {
    width_mismatch_error(Message);
}

// The table of a metric: its kernels on the diagonal (both sides 8, 16, 32
// or 64 bits), the metric's width-mismatch error everywhere else.
template <class Result, class Visitor, const char* Message, VectorKernel<Result, Visitor, std::uint8_t> K8,
          VectorKernel<Result, Visitor, std::uint16_t> K16, VectorKernel<Result, Visitor, std::uint32_t> K32,
          VectorKernel<Result, Visitor, std::uint64_t> K64>
constexpr VisitTable<Result, Visitor> make_visit_table() {
    VisitTable<Result, Visitor> table{};
    for (auto& slot : table) slot = &width_mismatch_slot<Result, Visitor, Message>;
    table[0] = &diagonal_slot<Result, Visitor, 0, K8>;
    table[5] = &diagonal_slot<Result, Visitor, 1, K16>;
    table[10] = &diagonal_slot<Result, Visitor, 2, K32>;
    table[15] = &diagonal_slot<Result, Visitor, 3, K64>;
    return table;
}

// One table look-up and one indirect call.
template <class Result, class Visitor>
Result visit(const VisitTable<Result, Visitor>& table, const Visitor& visitor, const TokenArray& query,
             const TokenArray& target) {
    return table[4 * query.index() + target.index()](visitor, query, target);
}

// A metric's kernel on two byte views.
template <class Result, class Visitor>
using ByteKernel = Result (*)(const Visitor&, const std::uint8_t*, std::size_t, const std::uint8_t*, std::size_t);

// A metric's result with the two lengths it was computed on (byte-view
// lengths, or token counts), which normalisations divide by.
template <class Result>
struct PairOutcome {
    Result value;
    std::size_t query_length;
    std::size_t target_length;
};

// The shape of every pair function: two byte-compatible inputs (bytes or
// one-byte str, in any combination) go to the byte kernel in place; any
// other pair becomes a token pair with the edit-family scores (so its score
// bound is the length sum) and is dispatched through `table`. The query is
// never swapped with the target. Token-pair errors propagate; the pair is
// released on every path.
template <class Result, class Visitor>
PairOutcome<Result> edit_pair(nb::handle query, nb::handle target, const Visitor& visitor,
                              ByteKernel<Result, Visitor> byte_kernel, const VisitTable<Result, Visitor>& table) {
    TextKind query_kind = classify_text_input(query);
    if (is_byte_compatible(query_kind)) {
        TextKind target_kind = classify_text_input(target);
        if (is_byte_compatible(target_kind)) {
            ByteView q = text_view_of(query, query_kind);
            ByteView t = text_view_of(target, target_kind);
            return {byte_kernel(visitor, q.data, q.size, t.data, t.size), q.size, t.size};
        }
    }
    TokenPair pair = prepare_token_pair(query, target, 1, -1, -1, -1, 0);
    Result value = visit(table, visitor, pair.query, pair.target);
    return {value, token_array_size(pair.query), token_array_size(pair.target)};
}

}  // namespace quendril::edit_dispatch
