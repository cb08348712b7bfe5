// 8-bit alignment tokens of numeric arrays and plain byte copies.
#include "input/ndarray_alphabet.h"

#include <cstring>

#include "bindings/errors.h"
#include "input/alignment_alphabet.h"
#include "input/alignment_pair.h"

namespace quendril {

namespace {

constexpr const char* kTooManyValues =
    "ndarray alignment supports at most 256 distinct symbols across query+target in this release; tokenise "
    "inputs to uint8 if you need a smaller alphabet";

// Walks a held view element by element, keying each element by its raw bits in one map shared
// across calls, so a value seen in the query keeps its token in the target. Example: query [7, 3,
// 7] then target [3, 9] give tokens 0, 1, 0 and 1, 2, with three map entries.
template <class Key, class Map>
std::vector<std::uint8_t> tokenize_view(const BufferView& view, Map& map) {
    std::vector<std::uint8_t> tokens;
    if (!view.held || view.dtype == DtypeCode::none) return tokens;
    const std::uint64_t count = buffer_view_element_count(view);
    tokens.reserve(static_cast<std::size_t>(count));
    const auto* bytes = static_cast<const unsigned char*>(view.data());
    for (std::uint64_t i = 0; i < count; ++i) {
        Key key;
        // memcpy reads each element without assuming the buffer is aligned for Key.
        std::memcpy(&key, bytes + i * sizeof(Key), sizeof(Key));  // bit pattern, native order
        auto found = map.find(key);
        if (found == map.end()) {
            // A new value takes the map's size before insertion as its token, so tokens run 0, 1,
            // 2 in first-seen order; the check after insertion raises once a 257th distinct value
            // arrives, so every kept token fits in 8 bits.
            found = map.emplace(key, static_cast<std::uint8_t>(map.size())).first;
            if (map.size() > 256) throw_value_error(kTooManyValues);
        }
        tokens.push_back(found->second);
    }
    return tokens;
}

template <class Key>
void tokenize_wide_pair(AlignmentPair& pair, const BufferView& query_view, const BufferView& target_view) {
    // One map for both sides makes alphabet_size the count of distinct values across query and
    // target together.
    ValueMap<Key> map;
    pair.query_tokens = tokenize_ndarray_alphabet<Key>(query_view, map);
    pair.target_tokens = tokenize_ndarray_alphabet<Key>(target_view, map);
    pair.alphabet_size = map.size();
}

}  // namespace

template <class Key>
std::vector<std::uint8_t> tokenize_ndarray_alphabet(const BufferView& view, ValueMap<Key>& map) {
    return tokenize_view<Key>(view, map);
}

template std::vector<std::uint8_t> tokenize_ndarray_alphabet<std::int16_t>(const BufferView&, ValueMap<std::int16_t>&);
template std::vector<std::uint8_t> tokenize_ndarray_alphabet<std::uint16_t>(const BufferView&,
                                                                            ValueMap<std::uint16_t>&);
template std::vector<std::uint8_t> tokenize_ndarray_alphabet<std::int32_t>(const BufferView&, ValueMap<std::int32_t>&);
template std::vector<std::uint8_t> tokenize_ndarray_alphabet<std::int64_t>(const BufferView&, ValueMap<std::int64_t>&);
template std::vector<std::uint8_t> tokenize_ndarray_alphabet<std::uint64_t>(const BufferView&,
                                                                            ValueMap<std::uint64_t>&);

std::vector<std::uint8_t> tokenize_ndarray_symbols(const BufferView& view, CodePointMap& map) {
    return tokenize_view<std::uint32_t>(view, map);
}

void tokenize_ndarray_pair(AlignmentPair& pair, const BufferView& query_view, const BufferView& target_view) {
    // The switch follows the query's element type; the target view is read as having the same
    // type.
    switch (query_view.dtype) {
        case DtypeCode::int8:
        case DtypeCode::uint8:
            // 8-bit elements become tokens unchanged, int8 values by their bit pattern, so tokens
            // can reach 255 even when few distinct values occur; the alphabet size comes from
            // distinct_bytes rather than from a map.
            pair.query_tokens = buffer_to_u8_vector(query_view);
            pair.target_tokens = buffer_to_u8_vector(target_view);
            pair.alphabet_size = distinct_bytes(pair.query_tokens, pair.target_tokens);
            return;
        case DtypeCode::int16: tokenize_wide_pair<std::int16_t>(pair, query_view, target_view); return;
        case DtypeCode::uint16:
        // Floating types are keyed by the unsigned integer of the same width, so values compare by
        // encoding: 0.0 and -0.0 take different tokens.
        case DtypeCode::float16: tokenize_wide_pair<std::uint16_t>(pair, query_view, target_view); return;
        case DtypeCode::int32: tokenize_wide_pair<std::int32_t>(pair, query_view, target_view); return;
        case DtypeCode::uint32:
        case DtypeCode::float32: {
            // 32-bit elements use the string channel's map type rather than ValueMap.
            CodePointMap map;
            pair.query_tokens = tokenize_ndarray_symbols(query_view, map);
            pair.target_tokens = tokenize_ndarray_symbols(target_view, map);
            pair.alphabet_size = map.size();
            return;
        }
        case DtypeCode::int64: tokenize_wide_pair<std::int64_t>(pair, query_view, target_view); return;
        case DtypeCode::uint64:
        case DtypeCode::float64: tokenize_wide_pair<std::uint64_t>(pair, query_view, target_view); return;
        // none leaves the pair as it was.
        case DtypeCode::none: return;
    }
}

std::vector<std::uint8_t> buffer_to_u8_vector(const BufferView& view) {
    if (!view.held || view.dtype == DtypeCode::none) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(view.data());
    // For 8-bit views the element count equals the byte length.
    return std::vector<std::uint8_t>(bytes, bytes + buffer_view_element_count(view));
}

std::vector<std::uint8_t> bytes_to_u8_vector(nb::handle bytes_object) {
    const ByteView bytes = text_view_of(bytes_object, true);
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

}  // namespace quendril
