// AlignmentResult records: an alignment's aligned sides rendered in the
// caller's input kind (bytes, str or a tuple of the caller's items).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nanobind/nanobind.h>

#include "bindings/result_classes.h"
#include "input/token_arrays.h"

namespace quendril::traceback {

namespace nb = nanobind;

// Score, coordinates and operations of one alignment: the leading fields of
// an AlignmentPath.
struct AlignmentSpan {
    std::int64_t score = 0;
    std::uint64_t query_start = 0;
    std::uint64_t query_end = 0;
    std::uint64_t target_start = 0;
    std::uint64_t target_end = 0;
    std::string operations;
};

// Result of `path` with both sides rendered from the token pair. A token width
// other than 8, 16, 32, 64: RuntimeError "unsupported kernel width".
AlignmentResult build_alignment_result(const TokenPair& pair, const AlignmentPath& path);
// The same from a bare alignment.
AlignmentResult fill_aligned_sides(const TokenPair& pair, const AlignmentSpan& alignment);

// Side renderers: the query shows a gap at 'I', the target at 'D'. Positions
// run from `start`; the operations keep them within the side's tokens.
nb::object render_aligned_query_u8(const TokenPair& pair, const std::uint8_t* tokens, std::size_t count,
                                   std::uint64_t start, const std::string& ops);
nb::object render_aligned_query_u16(const TokenPair& pair, const std::uint16_t* tokens, std::size_t count,
                                    std::uint64_t start, const std::string& ops);
nb::object render_aligned_query_u32(const TokenPair& pair, const std::uint32_t* tokens, std::size_t count,
                                    std::uint64_t start, const std::string& ops);
nb::object render_aligned_query_u64(const TokenPair& pair, const std::uint64_t* tokens, std::size_t count,
                                    std::uint64_t start, const std::string& ops);
nb::object render_aligned_target_u8(const TokenPair& pair, const std::uint8_t* tokens, std::size_t count,
                                    std::uint64_t start, const std::string& ops);
nb::object render_aligned_target_u16(const TokenPair& pair, const std::uint16_t* tokens, std::size_t count,
                                     std::uint64_t start, const std::string& ops);
nb::object render_aligned_target_u32(const TokenPair& pair, const std::uint32_t* tokens, std::size_t count,
                                     std::uint64_t start, const std::string& ops);
nb::object render_aligned_target_u64(const TokenPair& pair, const std::uint64_t* tokens, std::size_t count,
                                     std::uint64_t start, const std::string& ops);

// Kind renderers over one side: a gap mark ('-' or None) at `gap_op`, the
// element at the running position elsewhere.
nb::object aligned_bytes(const std::uint64_t* tokens, std::uint64_t start, const std::string& ops, char gap_op);
nb::object aligned_text(const std::uint64_t* tokens, std::uint64_t start, const std::string& ops, char gap_op);
nb::object aligned_tuple(const std::vector<nb::object>& items, std::uint64_t start, const std::string& ops,
                         char gap_op);

}  // namespace quendril::traceback
