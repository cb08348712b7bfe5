// Alignment batches: one alphabet over the query and every target, one score
// bound and one lane width.
#include "input/alignment_batch.h"

#include <array>
#include <utility>

#include "bindings/errors.h"
#include "input/alignment_alphabet.h"
#include "input/input_views.h"
#include "input/ndarray_alphabet.h"
#include "input/token_arrays.h"

namespace quendril {

namespace {

// Raised as soon as any single target's kind conflicts with the query.
constexpr const char* kMixedKinds = "bytes and str inputs cannot be aligned directly against each other";
constexpr const char* kMixedArrays =
    "ndarray inputs can only align against another ndarray of the same dtype; mixing ndarray with "
    "bytes/str/sequence is not supported";

// other covers ndarrays and generic sequences alike, since only the bytes and str checks are made
// here.
enum class Side : std::uint8_t { bytes, str, other };

Side side_of(PyObject* object) {
    if (PyBytes_Check(object)) return Side::bytes;
    if (PyUnicode_Check(object)) return Side::str;
    return Side::other;
}

// Number of distinct byte values over the query and every target.
std::uint64_t distinct_bytes_of(const AlignmentBatch& batch) {
    // Used where each byte is its own token, so alphabet_size counts distinct values, not the
    // largest value plus one. E.g. query {0, 200} and target {200, 7} give 3.
    std::array<bool, 256> seen{};
    std::uint64_t count = 0;
    auto mark = [&](const std::vector<std::uint8_t>& tokens) {
        for (const std::uint8_t b : tokens) {
            count += !seen[b];
            seen[b] = true;
        }
    };
    mark(batch.query_tokens);
    for (const auto& target : batch.target_tokens) mark(target);
    return count;
}

// Wider elements: one value map over the query and then every target.
template <class Map, class Tokenize>
void tokenize_views(AlignmentBatch& batch, const BufferView& query_view, const std::vector<BufferView>& views,
                    Tokenize tokenize) {
    // One map spans every call. The query is tokenised first, so its symbols get the lowest codes,
    // and a symbol shared with a target gets the same code on both sides.
    Map map;
    batch.query_tokens = tokenize(query_view, map);
    for (const BufferView& view : views) batch.target_tokens.push_back(tokenize(view, map));
    // Codes are dense 0..size-1, so the map's size is the alphabet size.
    batch.alphabet_size = map.size();
}

template <class Key>
void tokenize_views_by_value(AlignmentBatch& batch, const BufferView& query_view,
                             const std::vector<BufferView>& views) {
    tokenize_views<ValueMap<Key>>(batch, query_view, views, [](const BufferView& view, ValueMap<Key>& map) {
        return tokenize_ndarray_alphabet<Key>(view, map);
    });
}

void tokenize_array_batch(AlignmentBatch& batch, const BufferView& query_view, const std::vector<BufferView>& views) {
    // float16 and float64 share the key type of the unsigned integer of the same width, and
    // float32 shares uint32's code-point map.
    switch (query_view.dtype) {
        case DtypeCode::int8:
        case DtypeCode::uint8:
            // 8-bit dtypes need no map, since each byte is its own token.
            batch.query_tokens = buffer_to_u8_vector(query_view);
            for (const BufferView& view : views) batch.target_tokens.push_back(buffer_to_u8_vector(view));
            batch.alphabet_size = distinct_bytes_of(batch);
            return;
        case DtypeCode::int16: tokenize_views_by_value<std::int16_t>(batch, query_view, views); return;
        case DtypeCode::uint16:
        case DtypeCode::float16: tokenize_views_by_value<std::uint16_t>(batch, query_view, views); return;
        case DtypeCode::int32: tokenize_views_by_value<std::int32_t>(batch, query_view, views); return;
        case DtypeCode::uint32:
        case DtypeCode::float32:
            tokenize_views<CodePointMap>(batch, query_view, views, [](const BufferView& view, CodePointMap& map) {
                return tokenize_ndarray_symbols(view, map);
            });
            return;
        case DtypeCode::int64: tokenize_views_by_value<std::int64_t>(batch, query_view, views); return;
        case DtypeCode::uint64:
        case DtypeCode::float64: tokenize_views_by_value<std::uint64_t>(batch, query_view, views); return;
        // No dtype leaves both token lists empty and alphabet_size at 0.
        case DtypeCode::none: return;
    }
}

// Every side a str: the per-thread direct table unless some string has
// four-byte storage, then one code-point map. Both give the same tokens.
void tokenize_str_batch(AlignmentBatch& batch, nb::handle query, PyObject* const* targets, std::size_t count) {
    // Starts from the query's size and widens to the largest, while any four-byte string gives 0
    // and ends the loop. E.g. query 256 with targets 65536 and 256 gives 65536; a four-byte target
    // among them gives 0 and the map path.
    std::uint64_t table_size = direct_unicode_lookup_size(query);
    for (std::size_t i = 0; i < count && table_size != 0; ++i) {
        const std::uint64_t size = direct_unicode_lookup_size(targets[i]);
        table_size = size == 0 ? 0 : (size > table_size ? size : table_size);
    }
    if (table_size != 0) {
        DirectLookupTable table;
        // The wider table also covers every code unit of the narrower strings, so one table serves
        // all of them.
        thread_lookup_tables(table, table_size);
        // If a 257th symbol throws partway through, the view's owned storage is released before
        // the error propagates.
        try {
            batch.query_tokens = farrar_token_channel(table, query);
            for (std::size_t i = 0; i < count; ++i) batch.target_tokens.push_back(farrar_token_channel(table, targets[i]));
        } catch (...) {
            destroy_direct_lookup_table(table);
            throw;
        }
        // symbol_count is the number of distinct code units seen across the query and all targets.
        batch.alphabet_size = table.symbol_count;
        destroy_direct_lookup_table(table);
        return;
    }
    CodePointMap map;
    batch.query_tokens = tokenize_unicode_symbols(query, map);
    for (std::size_t i = 0; i < count; ++i) batch.target_tokens.push_back(tokenize_unicode_symbols(targets[i], map));
    batch.alphabet_size = map.size();
}

// Sequences of hashable objects (and any mixture with bytes or str sides):
// one dict over the query and then each target; a target's item references
// are released as soon as it is tokenised.
void tokenize_object_batch(AlignmentBatch& batch, nb::handle query, PyObject* const* targets, std::size_t count) {
    nb::dict dictionary;
    std::uint64_t counter = 0;
    // The query's items stay alive for the whole batch. Each target's items are a local of its
    // iteration and are freed before the next target is checked.
    std::vector<nb::object> query_items = check_token_sequence(query, "query");
    batch.query_tokens = farrar_object_token_channel(query_items, dictionary, counter);
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<nb::object> items = check_token_sequence(targets[i], "target");
        batch.target_tokens.push_back(farrar_object_token_channel(items, dictionary, counter));
    }
    // counter ends as the number of distinct items held in the dict.
    batch.alphabet_size = counter;
}

void fill_batch(AlignmentBatch& batch, nb::handle query, PyObject* const* targets, std::size_t count,
                std::int64_t match, std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                std::int32_t width) {
    // Kinds, target by target: the pairs' rule, so that no batch can code a
    // bytes target and a str query in two alphabets.
    const Side query_side = side_of(query.ptr());
    // These flags start false when there are no targets, so a lone bytes or str query falls
    // through to the object path unless it is an ndarray.
    bool all_bytes = count > 0;
    bool all_str = count > 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Side side = side_of(targets[i]);
        // Only a bytes/str clash with the query is refused. A bytes query with a list target is
        // allowed and goes to the object path.
        if ((query_side == Side::bytes && side == Side::str) || (query_side == Side::str && side == Side::bytes)) {
            throw_type_error(kMixedKinds);
        }
        all_bytes = all_bytes && side == Side::bytes;
        all_str = all_str && side == Side::str;
    }

    // Buffer rules.
    BufferView query_view;
    std::vector<BufferView> views;
    // Only a query that is neither bytes nor str is probed as a buffer.
    if (query_side == Side::other) query_view = make_buffer_view(query);
    if (query_view.failed) {
        throw_type_error(
            "ndarray query dtype is not supported for alignment; supported dtypes are int8/16/32/64, "
            "uint8/16/32/64, and float16/32/64.");
    }
    // With an ndarray query, every target must be an ndarray of the same dtype, and their views
    // are kept for tokenising.
    if (query_view.held) {
        views.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            BufferView view = make_buffer_view(targets[i]);
            // Neither held nor failed means the target is not an array at all, e.g. a list.
            if (!view.held && !view.failed) throw_type_error(kMixedArrays);
            if (view.failed) {
                throw_type_error(
                    "ndarray target dtype is not supported for alignment; supported dtypes are int8/16/32/64, "
                    "uint8/16/32/64, and float16/32/64.");
            }
            if (view.dtype != query_view.dtype) throw_type_error("ndarray query and targets must all share the same dtype");
            views.push_back(std::move(view));
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            // Bytes and str targets need no probe, since only other targets could be ndarrays.
            if (side_of(targets[i]) != Side::other) continue;
            const BufferView view = make_buffer_view(targets[i]);
            // Both a usable array and an array of unsupported dtype are refused against a
            // non-ndarray query.
            if (view.held || view.failed) {
                throw_type_error(
                    "ndarray targets cannot align against a non-ndarray query; convert all sides to the same "
                    "input kind");
            }
        }
    }

    batch.target_tokens.reserve(count);
    if (query_view.held) {
        tokenize_array_batch(batch, query_view, views);
    } else if (query_side == Side::bytes && all_bytes) {
        batch.query_tokens = bytes_to_u8_vector(query);
        for (std::size_t i = 0; i < count; ++i) batch.target_tokens.push_back(bytes_to_u8_vector(targets[i]));
        batch.alphabet_size = distinct_bytes_of(batch);
    } else if (query_side == Side::str && all_str) {
        tokenize_str_batch(batch, query, targets, count);
    } else {
        // Everything else goes through one dict, including a bytes or str query with sequence
        // targets.
        tokenize_object_batch(batch, query, targets, count);
    }

    // The bound uses the query length and the longest target, e.g. query 10 with targets 4 and 12
    // uses 12.
    std::uint64_t longest = 0;
    for (const auto& target : batch.target_tokens) longest = target.size() > longest ? target.size() : longest;
    batch.score_bound = alignment_score_bound(batch.query_tokens.size(), longest, match, mismatch, gap_open, gap_extend);
    // The bound's OverflowError comes before any complaint about `width`.
    batch.width = resolve_kernel_width(automatic_kernel_width(batch.score_bound), width);
}

}  // namespace

// Errors from fill_batch propagate unchanged; on success the filled batch is returned by value.
AlignmentBatch prepare_alignment_batch(nb::handle query, PyObject* const* targets, std::size_t count,
                                       std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                       std::int64_t gap_extend, std::int32_t width) {
    AlignmentBatch batch;
    fill_batch(batch, query, targets, count, match, mismatch, gap_open, gap_extend, width);
    return batch;
}

void destroy_alignment_batch(AlignmentBatch& batch) noexcept {
    // Swapping with empty vectors releases each buffer's capacity, inner vectors before the outer
    // list.
    for (auto& target : batch.target_tokens) std::vector<std::uint8_t>().swap(target);
    std::vector<std::vector<std::uint8_t>>().swap(batch.target_tokens);
    std::vector<std::uint8_t>().swap(batch.query_tokens);
}

}  // namespace quendril
