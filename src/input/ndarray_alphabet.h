// 8-bit alignment tokens of numeric arrays and plain byte copies.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <nanobind/nanobind.h>

#include "input/alignment_alphabet.h"
#include "input/input_views.h"

namespace quendril {

struct AlignmentPair;

// Value map of one preparation: element bit pattern -> token.
template <class Key>
using ValueMap = std::unordered_map<Key, std::uint8_t>;

// Tokens of one held view through the shared value map (empty when not held):
// a new bit pattern takes the map's size as its token; a 257th raises
// ValueError. tokenize_ndarray_symbols is the 32-bit member, whose map type is
// the string channel's.
template <class Key>
std::vector<std::uint8_t> tokenize_ndarray_alphabet(const BufferView& view, ValueMap<Key>& map);
std::vector<std::uint8_t> tokenize_ndarray_symbols(const BufferView& view, CodePointMap& map);

extern template std::vector<std::uint8_t> tokenize_ndarray_alphabet<std::int16_t>(const BufferView&,
                                                                                  ValueMap<std::int16_t>&);
extern template std::vector<std::uint8_t> tokenize_ndarray_alphabet<std::uint16_t>(const BufferView&,
                                                                                   ValueMap<std::uint16_t>&);
extern template std::vector<std::uint8_t> tokenize_ndarray_alphabet<std::int32_t>(const BufferView&,
                                                                                  ValueMap<std::int32_t>&);
extern template std::vector<std::uint8_t> tokenize_ndarray_alphabet<std::int64_t>(const BufferView&,
                                                                                  ValueMap<std::int64_t>&);
extern template std::vector<std::uint8_t> tokenize_ndarray_alphabet<std::uint64_t>(const BufferView&,
                                                                                   ValueMap<std::uint64_t>&);

// Fills the pair's token vectors and alphabet_size from two held views of one
// element type: 8-bit elements as they are, wider ones through one value map.
void tokenize_ndarray_pair(AlignmentPair& pair, const BufferView& query_view, const BufferView& target_view);

// Copy of a held view of 8-bit elements (empty when not held).
std::vector<std::uint8_t> buffer_to_u8_vector(const BufferView& view);

// Copy of a bytes object's contents; a failing accessor raises its error.
std::vector<std::uint8_t> bytes_to_u8_vector(nb::handle bytes_object);

}  // namespace quendril
