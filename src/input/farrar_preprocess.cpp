// Alignment pairs: the shared 8-bit alphabet, the score bound and the lane width.
#include "input/farrar_preprocess.h"

#include "bindings/errors.h"
#include "input/alignment_alphabet.h"
#include "input/input_views.h"
#include "input/ndarray_alphabet.h"
#include "input/token_arrays.h"

namespace quendril {

namespace {

constexpr const char* kUnsupportedDtype =
    "ndarray dtype is not supported for alignment; supported dtypes are int8/16/32/64, uint8/16/32/64, and "
    "float16/32/64. Object-dtype arrays, record dtypes, and non-contiguous arrays are rejected \xE2\x80\x94 use a "
    "list for object-typed sequences";

// Both strings share one alphabet: a direct table sized for the wider storage when neither uses
// four-byte storage, otherwise a code-point map. Either way codes follow first occurrence, query
// before target.
void tokenize_strings(AlignmentPair& pair, nb::handle query, nb::handle target) {
    const std::uint64_t query_size = direct_unicode_lookup_size(query);
    const std::uint64_t target_size = direct_unicode_lookup_size(target);
    if (query_size != 0 && target_size != 0) {
        DirectLookupTable table;
        // E.g. sizes 256 and 65536 give a 65536-entry table, so every unit of either string is in
        // range.
        thread_lookup_tables(table, query_size > target_size ? query_size : target_size);
        pair.query_tokens = farrar_token_channel(table, query);
        pair.target_tokens = farrar_token_channel(table, target);
        pair.alphabet_size = table.symbol_count;
        destroy_direct_lookup_table(table);
        return;
    }
    CodePointMap map;
    pair.query_tokens = tokenize_unicode_symbols(query, map);
    pair.target_tokens = tokenize_unicode_symbols(target, map);
    pair.alphabet_size = map.size();
}

void tokenize_objects(AlignmentPair& pair, nb::handle query, nb::handle target) {
    // Both sequences are materialised and checked before any token is assigned, so a bad target
    // raises before the dict is filled.
    std::vector<nb::object> query_items = check_token_sequence(query, "query");
    std::vector<nb::object> target_items = check_token_sequence(target, "target");
    nb::dict dictionary;
    std::uint64_t counter = 0;
    pair.query_tokens = farrar_object_token_channel(query_items, dictionary, counter);
    pair.target_tokens = farrar_object_token_channel(target_items, dictionary, counter);
    // counter is the number of distinct items across both sides.
    pair.alphabet_size = counter;
}

}  // namespace

AlignmentPair prepare_alignment_pair(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                                     std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
    // The bytes/str mix is refused first, before any buffer probe.
    const bool query_bytes = PyBytes_Check(query.ptr());
    const bool target_bytes = PyBytes_Check(target.ptr());
    const bool query_str = PyUnicode_Check(query.ptr());
    const bool target_str = PyUnicode_Check(target.ptr());
    if ((query_str && target_bytes) || (query_bytes && target_str)) {
        throw_type_error("bytes and str inputs cannot be aligned directly against each other");
    }

    // Both sides are probed whatever their kind: failed marks an array of unsupported dtype, held
    // a usable buffer.
    BufferView query_view = make_buffer_view(query);
    BufferView target_view = make_buffer_view(target);
    if (query_view.failed || target_view.failed) throw_type_error(kUnsupportedDtype);
    // Exactly one side being an ndarray is refused, as is a dtype mismatch between two ndarrays.
    if (query_view.held != target_view.held) {
        throw_type_error(
            "ndarray inputs can only align against another ndarray of the same dtype; mixing ndarray with "
            "bytes/str/sequence is not supported");
    }

    AlignmentPair pair;
    if (query_view.held) {
        if (query_view.dtype != target_view.dtype) throw_type_error("ndarray query and target must share the same dtype");
        tokenize_ndarray_pair(pair, query_view, target_view);
    } else if (query_bytes && target_bytes) {
        pair.query_tokens = bytes_to_u8_vector(query);
        pair.target_tokens = bytes_to_u8_vector(target);
        // Bytes are their own tokens, so the alphabet is the number of distinct byte values on
        // both sides.
        pair.alphabet_size = distinct_bytes(pair.query_tokens, pair.target_tokens);
    } else if (query_str && target_str) {
        tokenize_strings(pair, query, target);
    } else {
        tokenize_objects(pair, query, target);
    }

    // The bound is computed from both lengths and the four scores; the lane width is then chosen
    // from it and the requested width.
    pair.score_bound = alignment_score_bound(pair.query_tokens.size(), pair.target_tokens.size(), match, mismatch,
                                             gap_open, gap_extend);
    // The bound's OverflowError comes before any complaint about `width`.
    pair.width = resolve_kernel_width(automatic_kernel_width(pair.score_bound), width);
    return pair;
}

}  // namespace quendril
