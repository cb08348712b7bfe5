// Token arrays and token pairs: Python inputs as arrays of unsigned tokens of
// one width over one shared numbering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include <nanobind/nanobind.h>

namespace quendril {

namespace nb = nanobind;

// The tokens of one input; alternative 0, 1, 2, 3 holds 8-, 16-, 32-, 64-bit tokens.
using TokenArray = std::variant<std::vector<std::uint8_t>, std::vector<std::uint16_t>, std::vector<std::uint32_t>,
                                std::vector<std::uint64_t>>;

// Token width in bits (8, 16, 32 or 64) of the array's alternative.
std::uint8_t token_array_width(const TokenArray& tokens) noexcept;
// Number of tokens.
std::size_t token_array_size(const TokenArray& tokens) noexcept;

// Which road built a token pair.
enum class InputKind : std::uint8_t {
    bytes = 0,     // both inputs were bytes
    str = 1,       // both inputs were str
    sequence = 2,  // any other combination: sequences of hashable objects
};

// Both inputs of one pairwise call as tokens of one width. Tokens are byte
// values (bytes), code points (str), or dense numbers 1, 2, 3, ... in order
// of first appearance over the query and then the target (sequences), so two
// tokens are equal exactly when the symbols are. Every token is below
// 2^width. Members are destroyed target items first, query tokens last.
struct TokenPair {
    InputKind input_kind = InputKind::bytes;
    std::uint8_t width = 8;                // token width of both arrays
    std::uint64_t token_bound = 0;         // largest token over both sides
    std::uint64_t score_bound = 0;         // alignment_score_bound of the lengths and scores
    TokenArray query;                      // alternative matches `width`
    TokenArray target;                     // alternative matches `width`
    std::vector<nb::object> query_items;   // the query's elements; sequence road only
    std::vector<nb::object> target_items;  // the target's elements; sequence road only
};

// Builds the token pair of `query` and `target` with the score bound of the
// four scores; `width` is the caller's width argument (0 = automatic). The
// chosen width is the narrowest that holds the score bound (signed) and the
// largest token (unsigned), never narrower than a non-zero `width`. Raises
// TypeError for bytes against str, for buffer objects and for non-iterable
// or unhashable inputs, OverflowError for too many distinct objects or a
// score bound of 2^63 or more, ValueError for a bad `width`. Baseline code;
// its token loops are the backend's run-time picks (input/token_width.h).
TokenPair prepare_token_pair(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                             std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width);

// Releases the pair's item references (target, then query) and token arrays.
void destroy_token_pair(TokenPair& pair) noexcept;

// New references to the elements of any iterable, in order. Not iterable:
// TypeError "<name> must be bytes, str, or a sequence of immutable hashable objects".
std::vector<nb::object> check_token_sequence(nb::handle object, const char* name);

// One token per item from the mapping `dictionary` (object -> token), which
// successive calls share with `counter` (the number of distinct objects so
// far): an unseen object gets counter + 1. Python equality and hashing decide,
// so 1, 1.0 and True share a token. Hashing errors propagate.
std::vector<std::uint64_t> tokenize_hashables(const std::vector<nb::object>& items, nb::dict& dictionary,
                                              std::uint64_t& counter);

// A str as tokens of its storage width (8, 16 or 32 bits) and its largest code point.
struct StrTokens {
    TokenArray tokens;
    std::uint64_t max_code_unit = 0;
};
StrTokens str_to_tokens(nb::handle str);

// Releases each reference in order, then the list's storage.
void destroy_held_objects(std::vector<nb::object>& objects) noexcept;

// TypeError "targets must be an iterable of target sequences, not a single
// str/bytes" when `type` is bytes or str or a subclass of either.
void reject_single_text_targets(nb::handle type);

// A new array of `width` bits (8, 16, 32 or 64) with the tokens of `source`
// in order; narrowing keeps the low bits. Other widths: TypeError "unsupported
// kernel bit width". Runs the backend's token loop (input/token_width.h).
TokenArray convert_token_width(const TokenArray& source, std::uint8_t width);

}  // namespace quendril
