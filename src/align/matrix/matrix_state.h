// Filling the striped kernel contexts from alphabet indices and a substitution
// matrix: one template per procedure over the context type (linear or affine)
// and its lane type. Baseline code: the kernels that read the contexts are
// compiled elsewhere.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "align/context/affine_context.h"
#include "align/context/linear_context.h"
#include "align/context/striped_profile.h"
#include "align/matrix/matrix_inputs.h"
#include "align/matrix/matrix_profile.h"

namespace quendril::matrix {

// Scoring parameters of each context type, narrowed to its lane type
// (low bits kept; the width choice makes them fit whenever a side is non-empty).
struct GapScores {
    std::int64_t open = 0;    // linear gap score, or the affine open score
    std::int64_t extend = 0;  // affine extend score; unused by linear contexts
};

template <class T>
void set_gap_scores(SwLinearContext<T>& context, const GapScores& gaps) {
    context.gap = static_cast<T>(gaps.open);
    context.known_score = 0;
    context.solved = false;
    context.lazy_f_mode = 0;
}

template <class T>
void set_gap_scores(AffinePairContext<T>& context, const GapScores& gaps) {
    context.gap_open = static_cast<T>(gaps.open);
    context.gap_extend = static_cast<T>(gaps.extend);
}

// Lane type of a context.
template <class Context>
using LaneOf = std::remove_reference_t<decltype(*std::declval<Context&>().profile.data())>;

// Writes `rows` striped rows into context.profile (grown only when it lacks
// room): row r serves target index row_symbols[r] (or r itself when
// row_symbols is null), the entry of query position x = s + l x segments
// being the matrix score of query[x] against that index, and the matrix's
// smallest entry in padding slots.
template <class Context>
void fill_matrix_profile(Context& context, const std::uint8_t* query, std::uint64_t query_length,
                         const std::uint8_t* row_symbols, std::uint64_t rows, const MatrixScores& matrix) {
    using T = LaneOf<Context>;
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    const std::uint64_t segments = context.segment_count;
    const std::uint64_t row_length = segments * lanes;
    // rows <= 256 and row_length <= query_length + lanes - 1, so no product wraps.
    context.profile.resize(static_cast<std::size_t>(rows * row_length));
    // The query index of each striped slot, in slot order, or `pad` (the
    // stride, at most 256: indices are bytes) for padding; each row then reads
    // its entries through a table of pad + 1 values, the last one the fill.
    const std::uint64_t pad = matrix.stride < 256 ? matrix.stride : 256;
    if constexpr (std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::int16_t>) {
        if (pad < 32) {
            // Every slot fits a 32-entry table per row: the backend's lookups.
            std::vector<std::uint8_t> slots(static_cast<std::size_t>(row_length));
            for (std::uint64_t s = 0; s < segments; ++s) {
                for (std::uint64_t l = 0; l < lanes; ++l) {
                    const std::uint64_t x = s + l * segments;
                    slots[s * lanes + l] = static_cast<std::uint8_t>(x < query_length ? query[x] : pad);
                }
            }
            std::vector<std::int8_t> tables(static_cast<std::size_t>(rows * 32), 0);
            for (std::uint64_t r = 0; r < rows; ++r) {
                const std::int8_t* column = matrix.entries + (row_symbols != nullptr ? row_symbols[r] : r);
                for (std::uint64_t v = 0; v < pad; ++v) tables[r * 32 + v] = column[v * matrix.stride];
                tables[r * 32 + pad] = matrix.smallest;
            }
            if constexpr (std::is_same_v<T, std::int8_t>) {
                matrix_profile_rows_i8(context.profile.data(), slots.data(), row_length, tables.data(), rows);
            } else {
                matrix_profile_rows_i16(context.profile.data(), slots.data(), row_length, tables.data(), rows);
            }
            return;
        }
    }
    std::vector<std::uint16_t> slots(static_cast<std::size_t>(row_length));
    for (std::uint64_t s = 0; s < segments; ++s) {
        for (std::uint64_t l = 0; l < lanes; ++l) {
            const std::uint64_t x = s + l * segments;
            slots[s * lanes + l] = static_cast<std::uint16_t>(x < query_length ? query[x] : pad);
        }
    }
    std::vector<T> values(static_cast<std::size_t>(pad + 1));
    values[pad] = static_cast<T>(matrix.smallest);
    T* out = context.profile.data();
    for (std::uint64_t r = 0; r < rows; ++r) {
        const std::int8_t* column = matrix.entries + (row_symbols != nullptr ? row_symbols[r] : r);
        for (std::uint64_t v = 0; v < pad; ++v) values[v] = static_cast<T>(column[v * matrix.stride]);
        for (std::uint64_t k = 0; k < row_length; ++k) out[k] = values[slots[k]];
        out += row_length;
    }
}

// Sizes the three work vectors to one striped column; the kernels clear them.
template <class Context>
void size_work_vectors(Context& context) {
    const std::size_t n = static_cast<std::size_t>(context.segment_count * kStripedLanes<LaneOf<Context>>);
    context.h_prev.resize(n);
    context.h_cur.resize(n);
    context.e.resize(n);
}

// One query against one target: one profile row per distinct target index
// (first-seen order) and one column offset per target position. With an
// empty side only the parameters and lengths are set; the kernels then read
// nothing else. Storage is reused from earlier calls.
template <class Context>
void matrix_state_init(Context& context, const std::uint8_t* query, std::uint64_t query_length,
                       const std::uint8_t* target, std::uint64_t target_length, const MatrixScores& matrix,
                       const GapScores& gaps) {
    constexpr std::uint64_t lanes = kStripedLanes<LaneOf<Context>>;
    set_gap_scores(context, gaps);
    context.query_length = query_length;
    context.target_length = target_length;
    context.column_offsets.clear();
    if (query_length == 0 || target_length == 0) {
        context.segment_count = 0;
        context.symbol_row.fill(kAbsentSymbolRow);
        return;
    }
    context.segment_count = (query_length + lanes - 1) / lanes;
    const std::vector<std::uint8_t> alphabet = compact_alphabet_u8(target, target_length, context.symbol_row);
    fill_matrix_profile(context, query, query_length, alphabet.data(), alphabet.size(), matrix);
    const std::uint64_t row_length = context.segment_count * lanes;
    context.column_offsets.reserve(static_cast<std::size_t>(target_length));
    for (std::uint64_t j = 0; j < target_length; ++j) {
        context.column_offsets.push_back(context.symbol_row[target[j]] * row_length);
    }
    size_work_vectors(context);
}

// One query for a whole batch: profile row r serves target index r for every
// index below the stride (at most 256 rows: indices are bytes), so a target
// only needs its column offsets (matrix_batch_target).
template <class Context>
void matrix_batch_state_init(Context& context, const std::uint8_t* query, std::uint64_t query_length,
                             const MatrixScores& matrix, const GapScores& gaps) {
    constexpr std::uint64_t lanes = kStripedLanes<LaneOf<Context>>;
    set_gap_scores(context, gaps);
    context.query_length = query_length;
    context.target_length = 0;
    context.column_offsets.clear();
    for (std::size_t v = 0; v < context.symbol_row.size(); ++v) context.symbol_row[v] = static_cast<std::uint16_t>(v);
    if (query_length == 0) {
        context.segment_count = 0;
        return;
    }
    context.segment_count = (query_length + lanes - 1) / lanes;
    const std::uint64_t rows = matrix.stride < 256 ? matrix.stride : 256;
    fill_matrix_profile(context, query, query_length, nullptr, rows, matrix);
    size_work_vectors(context);
}

// Points a batch state at one target: its length and one column offset per
// position (the target's indices are below the stride, so their rows exist).
template <class Context>
void matrix_batch_target(Context& context, const std::vector<std::uint8_t>& target) {
    const std::uint64_t row_length = context.segment_count * kStripedLanes<LaneOf<Context>>;
    context.target_length = target.size();
    context.column_offsets.clear();
    if (context.segment_count == 0) return;
    context.column_offsets.reserve(target.size());
    for (const std::uint8_t index : target) context.column_offsets.push_back(index * row_length);
}

}  // namespace quendril::matrix
