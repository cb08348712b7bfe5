// Test-only module: exposes the alignment inputs, striped profiles and kernel
// contexts to pytest, so their layouts can be checked entry by entry.
#include <cstdint>
#include <string>
#include <vector>

#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/tuple.h>
#include <nanobind/stl/vector.h>

#include "align/context/affine_context.h"
#include "align/context/linear_context.h"
#include "align/context/striped_profile.h"
#include "align/kernels/context_kernels.h"
#include "align/kernels/sw_kernels.h"
#include "align/matrix/matrix_inputs.h"
#include "align/matrix/matrix_state.h"
#include "input/alignment_alphabet.h"
#include "input/compact_alphabet.h"
#include "input/farrar_preprocess.h"

namespace nb = nanobind;
using namespace quendril;

namespace {

using Tokens = std::vector<std::uint8_t>;
using Ints = std::vector<std::int64_t>;

// Widens every element to int64 so Python sees plain integers whatever the lane type; any
// container with begin and end works.
template <class V>
Ints to_ints(const V& values) {
    return Ints(values.begin(), values.end());
}

// Ceiling division: 17 tokens in 16 lanes need 2 segments, 16 tokens need 1, and an empty query
// needs 0.
std::uint64_t segments_for(std::size_t query_length, std::uint64_t lanes) { return (query_length + lanes - 1) / lanes; }

// Builds the symbol-indexed profile for the given row symbols, with the segment count this query
// needs in the striped layout; match and mismatch are converted to T before the call.
template <class T>
Ints profile_by_symbol(const Tokens& query, const Tokens& rows, std::int64_t match, std::int64_t mismatch) {
    return to_ints(query_profile_by_symbol<T>(query.data(), query.size(), rows.data(), rows.size(), T(match),
                                              T(mismatch), segments_for(query.size(), kStripedLanes<T>)));
}

// Returns the profile entries widened to int64, together with its column offsets unchanged.
template <class T>
std::tuple<Ints, std::vector<std::uint64_t>> profile_by_block(const Tokens& query, const Tokens& target,
                                                              std::int64_t match, std::int64_t mismatch,
                                                              std::uint64_t block_size) {
    StripedProfile<T> p = query_profile_by_block<T>(query.data(), query.size(), target.data(), target.size(),
                                                    T(match), T(mismatch), segments_for(query.size(), kStripedLanes<T>),
                                                    block_size);
    return {to_ints(p.profile), p.column_offsets};
}

// Copies the token vectors as given, with no tokenisation, so a test chooses token values
// directly; the callers pass sizeof(T) * 8 as width, for example 16 for int16_t.
AlignmentPair pair_of(const Tokens& query, const Tokens& target, std::uint8_t width) {
    AlignmentPair pair;
    pair.width = width;
    pair.query_tokens = query;
    pair.target_tokens = target;
    return pair;
}

// Prepares a linear context of lane type T from the pair and reports its fields, so tests can
// check the layout that sw_linear_prepared_context builds.
template <class T>
nb::dict linear_context(const Tokens& query, const Tokens& target, std::int64_t match, std::int64_t mismatch,
                        std::int64_t gap, std::int32_t profile_mode, std::uint64_t block_size, bool prefer) {
    SwLinearContext<T> c;
    sw_linear_prepared_context<T>(c, pair_of(query, target, sizeof(T) * 8), match, mismatch, gap, profile_mode,
                                  block_size, 0, prefer);
    nb::dict d;
    // c.gap has lane type T; the cast gives Python an int64 whatever T is.
    d["gap"] = std::int64_t(c.gap);
    d["solved"] = c.solved;
    d["known_score"] = c.known_score;
    d["segment_count"] = c.segment_count;
    d["symbol_row"] = to_ints(c.symbol_row);
    d["column_offsets"] = c.column_offsets;
    d["profile"] = to_ints(c.profile);
    // Only the sizes of the three working rows are reported, not their contents.
    d["work_sizes"] = std::vector<std::size_t>{c.h_prev.size(), c.h_cur.size(), c.e.size()};
    return d;
}

// The affine counterpart reports both gap penalties and both lengths as pairs.
template <class T>
nb::dict affine_context(const Tokens& query, const Tokens& target, std::int64_t match, std::int64_t mismatch,
                        std::int64_t gap_open, std::int64_t gap_extend) {
    AffinePairContext<T> c;
    affine_pair_context<T>(c, pair_of(query, target, sizeof(T) * 8), match, mismatch, gap_open, gap_extend);
    nb::dict d;
    d["gaps"] = std::vector<std::int64_t>{c.gap_open, c.gap_extend};
    d["lengths"] = std::vector<std::uint64_t>{c.query_length, c.target_length};
    d["segment_count"] = c.segment_count;
    d["symbol_row"] = to_ints(c.symbol_row);
    d["column_offsets"] = c.column_offsets;
    d["profile"] = to_ints(c.profile);
    // Unlike linear_context, the three affine working rows are returned entry by entry, widened to
    // int64.
    d["work"] = std::vector<Ints>{to_ints(c.h_prev), to_ints(c.h_cur), to_ints(c.e)};
    // The two boundary buffers, nw_h_boundary and nw_e_boundary, are reported by size only.
    d["boundaries"] = std::vector<std::size_t>{c.nw_h_boundary.size(), c.nw_e_boundary.size()};
    return d;
}

// Runs the striped local kernel of a width on a context built for the tokens
// (linear when gap_open == gap_extend), twice, to show that a context can be
// scored again.
template <class T, class Linear, class Affine>
std::tuple<std::int64_t, std::int64_t> striped_local(const Tokens& query, const Tokens& target, std::int64_t match,
                                                     std::int64_t mismatch, std::int64_t gap_open,
                                                     std::int64_t gap_extend, Linear linear, Affine affine) {
    // Both branches score the same pair; gap_open == gap_extend chooses the linear context and
    // kernel, and any other pair of gaps chooses the affine ones.
    const AlignmentPair pair = pair_of(query, target, sizeof(T) * 8);
    if (gap_open == gap_extend) {
        SwLinearContext<T> c;
        // Profile mode 0, block size 64 and the last two arguments are fixed here, unlike
        // linear_context, which takes them from the caller.
        sw_linear_prepared_context<T>(c, pair, match, mismatch, gap_open, 0, 64, 0, false);
        const std::int64_t first = linear(c);
        // The second call reuses c, which this code does not change between calls, so equal
        // results show that the kernel leaves the context fit for another run.
        return {first, linear(c)};
    }
    AffinePairContext<T> c;
    affine_pair_context<T>(c, pair, match, mismatch, gap_open, gap_extend);
    // The affine kernel also takes the column offsets as a pointer and a count, both drawn here
    // from the context itself.
    const std::int64_t first = affine(c, c.column_offsets.data(), c.column_offsets.size());
    return {first, affine(c, c.column_offsets.data(), c.column_offsets.size())};
}

// The local matrix score of a pair on the striped kernel of the lane width
// that its score bound picks, alone: no 8-bit pass first.
template <template <class> class Context>
std::int64_t matrix_local_wide(const std::string& query, const std::string& target, const std::string& matrix_bytes,
                               std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend) {
    // Views the string's bytes without copying; the strings outlive every use of the view inside
    // this function.
    const auto view = [](const std::string& s) {
        return ByteView{reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
    };
    const matrix::MatrixScores matrix = matrix::matrix_scores(view(matrix_bytes), stride);
    // The bound depends on the combined length of both sequences as well as on the matrix and the
    // gaps.
    const std::uint64_t bound = matrix::matrix_score_bound(query.size() + target.size(), matrix, gap_open, gap_extend);
    const std::uint8_t width = matrix::matrix_lane_width(bound);
    // The tag value is never read; only its type matters, selecting Context<int8_t>,
    // Context<int16_t> and so on.
    auto run = [&](auto lane) {
        Context<decltype(lane)> context;
        matrix::matrix_state_init(context, view(query).data, query.size(), view(target).data, target.size(), matrix,
                                  {gap_open, gap_extend});
        return sw_striped_score(context);
    };
    // Any width other than 8, 16 or 32 runs the 64-bit lanes.
    switch (width) {
        case 8: return run(std::int8_t{});
        case 16: return run(std::int16_t{});
        case 32: return run(std::int32_t{});
        default: return run(std::int64_t{});
    }
}

}  // namespace

// Every function below picks its lane type from a runtime width and instantiates the templates
// above.
NB_MODULE(_align_probe, m) {
    // Copies each bytes argument into a std::string before use; equal gap penalties select the
    // linear context, and unequal ones the affine context.
    m.def("matrix_local_wide",
          [](nb::bytes query, nb::bytes target, nb::bytes matrix, std::uint64_t stride, std::int64_t gap_open,
             std::int64_t gap_extend) {
              const std::string q(query.c_str(), query.size()), t(target.c_str(), target.size()),
                  x(matrix.c_str(), matrix.size());
              return gap_open == gap_extend
                         ? matrix_local_wide<SwLinearContext>(q, t, x, stride, gap_open, gap_extend)
                         : matrix_local_wide<AffinePairContext>(q, t, x, stride, gap_open, gap_extend);
          });
    // As in every width switch below, a width other than 8, 16 or 32, including 0, falls through
    // to int64_t.
    m.def("profile_by_symbol", [](int width, const Tokens& q, const Tokens& rows, std::int64_t match,
                                  std::int64_t mismatch) {
        switch (width) {
            case 8: return profile_by_symbol<std::int8_t>(q, rows, match, mismatch);
            case 16: return profile_by_symbol<std::int16_t>(q, rows, match, mismatch);
            case 32: return profile_by_symbol<std::int32_t>(q, rows, match, mismatch);
            default: return profile_by_symbol<std::int64_t>(q, rows, match, mismatch);
        }
    });
    m.def("profile_by_block", [](int width, const Tokens& q, const Tokens& t, std::int64_t match,
                                 std::int64_t mismatch, std::uint64_t block_size) {
        switch (width) {
            case 8: return profile_by_block<std::int8_t>(q, t, match, mismatch, block_size);
            case 16: return profile_by_block<std::int16_t>(q, t, match, mismatch, block_size);
            case 32: return profile_by_block<std::int32_t>(q, t, match, mismatch, block_size);
            default: return profile_by_block<std::int64_t>(q, t, match, mismatch, block_size);
        }
    });
    m.def("linear_context", [](int width, const Tokens& q, const Tokens& t, std::int64_t match,
                               std::int64_t mismatch, std::int64_t gap, std::int32_t profile_mode,
                               std::uint64_t block_size, bool prefer) {
        switch (width) {
            case 8: return linear_context<std::int8_t>(q, t, match, mismatch, gap, profile_mode, block_size, prefer);
            case 16: return linear_context<std::int16_t>(q, t, match, mismatch, gap, profile_mode, block_size, prefer);
            case 32: return linear_context<std::int32_t>(q, t, match, mismatch, gap, profile_mode, block_size, prefer);
            default: return linear_context<std::int64_t>(q, t, match, mismatch, gap, profile_mode, block_size, prefer);
        }
    });
    m.def("affine_context", [](int width, const Tokens& q, const Tokens& t, std::int64_t match,
                               std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
        switch (width) {
            case 8: return affine_context<std::int8_t>(q, t, match, mismatch, gap_open, gap_extend);
            case 16: return affine_context<std::int16_t>(q, t, match, mismatch, gap_open, gap_extend);
            case 32: return affine_context<std::int32_t>(q, t, match, mismatch, gap_open, gap_extend);
            default: return affine_context<std::int64_t>(q, t, match, mismatch, gap_open, gap_extend);
        }
    });
    // Each width passes its own pair of kernel functions, so the lane type of the context always
    // matches the kernel's.
    m.def("striped_local", [](int width, const Tokens& q, const Tokens& t, std::int64_t match,
                              std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
        switch (width) {
            case 8:
                return striped_local<std::int8_t>(q, t, match, mismatch, gap_open, gap_extend,
                                                  sw_linear_striped_score_i8, sw_affine_striped_score_i8);
            case 16:
                return striped_local<std::int16_t>(q, t, match, mismatch, gap_open, gap_extend,
                                                   sw_linear_striped_score_i16, sw_affine_striped_score_i16);
            case 32:
                return striped_local<std::int32_t>(q, t, match, mismatch, gap_open, gap_extend,
                                                   sw_linear_striped_score_i32, sw_affine_striped_score_i32);
            default:
                return striped_local<std::int64_t>(q, t, match, mismatch, gap_open, gap_extend,
                                                   sw_linear_striped_score_i64, sw_affine_striped_score_i64);
        }
    });
    // nb::arg(...).none() lets None reach prepare_alignment_pair instead of being refused by
    // nanobind; width defaults to 0.
    m.def("alignment_pair", [](nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                               std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
        AlignmentPair p = prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width);
        // The tuple holds width, alphabet size, score bound and both token lists, in that order;
        // width is converted to int first.
        return std::make_tuple(int(p.width), p.alphabet_size, p.score_bound, p.query_tokens, p.target_tokens);
    }, nb::arg("query").none(), nb::arg("target").none(), nb::arg("match") = 2, nb::arg("mismatch") = -1,
       nb::arg("gap_open") = -1, nb::arg("gap_extend") = -1, nb::arg("width") = 0);
    // Tokenises strings in order through one direct table of `size` entries;
    // returns the tokens, the symbol count and the touched code units.
    m.def("direct_tokens", [](const std::vector<nb::object>& texts, std::uint64_t size) {
        // All texts share one table, so the symbol count and touched list returned cover every
        // text, not just the last one.
        DirectLookupTable table;
        thread_lookup_tables(table, size);
        std::vector<Tokens> tokens;
        for (const nb::object& text : texts) tokens.push_back(farrar_token_channel(table, text));
        // The touched list is copied and the count is read before destroy_direct_lookup_table; the
        // table is not used after that call.
        std::vector<std::uint32_t> touched(*table.touched);
        const std::uint64_t count = table.symbol_count;
        destroy_direct_lookup_table(table);
        return std::make_tuple(tokens, count, touched);
    });
    // The touched list of a fresh acquisition of `size` on this thread, and
    // how many of the given code units still hold an entry.
    m.def("acquire_direct_table", [](std::uint64_t size, const std::vector<std::uint32_t>& units) {
        DirectLookupTable table;
        thread_lookup_tables(table, size);
        std::size_t set = 0;
        // Each unit indexes table.codes directly, and an entry of -1 counts as empty.
        for (const std::uint32_t unit : units) set += table.codes[unit] != -1;
        const std::size_t touched = table.touched->size();
        destroy_direct_lookup_table(table);
        return std::make_tuple(touched, set);
    });
    m.def("map_tokens", [](const std::vector<nb::object>& texts) {
        // The map is shared across the texts in order, so its state carries over from one text to
        // the next.
        CodePointMap map;
        std::vector<Tokens> tokens;
        for (const nb::object& text : texts) tokens.push_back(tokenize_unicode_symbols(text, map));
        return tokens;
    });
    m.def("compact_alphabet", [](const std::vector<Tokens>& sequences) {
        SymbolRowTable rows;
        // A single sequence goes through compact_alphabet_u8, and any other count, including zero,
        // through the batch version; both get the same rows table, which is returned widened to
        // int64.
        Tokens symbols = sequences.size() == 1 ? compact_alphabet_u8(sequences[0].data(), sequences[0].size(), rows)
                                               : compact_alphabet_batch_u8(sequences, rows);
        return std::make_tuple(symbols, to_ints(rows));
    });
}
