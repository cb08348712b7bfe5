// Local pair scores that start on 8-bit lanes: the lane width that the score
// bound picks is wider, but most local scores of unrelated sequences stay
// far below it. The narrow pass (lanes holding H - 128, scores 0..255) runs
// the columns while the next one cannot pass 255; when it stops, its state
// moves into a context of the wider lanes, which resumes at the next column.
// No column is scored twice, so a pair that leaves 8 bits costs the wide
// pass of the columns left and the narrow pass of those before, which cost
// less than their wide pass. Baseline code: the kernels are the backend's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "align/context/striped_profile.h"
#include "align/kernels/sw_kernels.h"
#include "input/compact_alphabet.h"

namespace quendril::narrow_first {

// Whether scores and gaps fit the narrow pass: every substitution score a
// signed byte, and gap scores from -128 to 0, whose steps the lanes floor
// at 0 exactly as local alignment does.
inline bool fits(std::int64_t smallest, std::int64_t largest, std::int64_t gap_open, std::int64_t gap_extend) {
    return smallest >= -128 && largest <= 127 && gap_open >= -128 && gap_open <= 0 && gap_extend >= -128 &&
           gap_extend <= 0;
}

// The narrow pass's stopping point for a largest substitution score
// (see sw_linear_striped_narrow_u8): 127 less its positive part.
inline std::int8_t lane_limit(std::int64_t largest) {
    return static_cast<std::int8_t>(127 - std::max<std::int64_t>(largest, 0));
}

// The wide context takes 32 / (its lanes) segments for each narrow one, so
// that a striped row keeps its length in entries: narrow vector s, lane l
// (query position s + l x segments) becomes wide vector s + (l mod r) x
// segments, lane l div r, with r = 32 / wide lanes. Every entry of a narrow
// column lands in one of the wide column, `offset` added, padding on
// padding.
template <class T>
void widen_columns(const std::int8_t* narrow, std::uint64_t segments, std::uint64_t columns, std::int32_t offset,
                   T* wide) {
    constexpr std::uint64_t wide_lanes = kStripedLanes<T>;
    constexpr std::uint64_t r = kStripedLanes<std::int8_t> / wide_lanes;
    if constexpr (std::is_same_v<T, std::int16_t>) {
        sw_narrow_widen_i16(narrow, segments, columns, static_cast<std::int16_t>(offset), wide);
    } else {
        const std::uint64_t column_length = segments * kStripedLanes<std::int8_t>;
        for (std::uint64_t c = 0; c < columns; ++c) {
            for (std::uint64_t s = 0; s < segments; ++s) {
                const std::int8_t* in = narrow + c * column_length + s * kStripedLanes<std::int8_t>;
                for (std::uint64_t q = 0; q < r; ++q) {
                    T* out = wide + c * column_length + (s + q * segments) * wide_lanes;
                    for (std::uint64_t k = 0; k < wide_lanes; ++k) {
                        out[k] = static_cast<T>(std::int32_t{in[k * r + q]} + offset);
                    }
                }
            }
        }
    }
}

// Builds `wide` from `narrow`, a context of the same query and target with
// its first `rows` profile rows: the same rows at wider lanes, the same
// column offsets (rows keep their length), work vectors of one column. Gap
// scores are the caller's to set. A batch builds it once and points it at
// each target it hands over.
template <class Narrow, class Wide>
void widen_rows(const Narrow& narrow, std::uint64_t rows, Wide& wide) {
    using T = std::remove_reference_t<decltype(*wide.h_prev.data())>;
    constexpr std::uint64_t r = kStripedLanes<std::int8_t> / kStripedLanes<T>;
    const std::uint64_t segments = narrow.segment_count;
    const std::uint64_t row_length = segments * kStripedLanes<std::int8_t>;
    wide.query_length = narrow.query_length;
    wide.target_length = narrow.target_length;
    wide.segment_count = r * segments;
    wide.symbol_row = narrow.symbol_row;
    wide.column_offsets = narrow.column_offsets;
    wide.profile.resize(static_cast<std::size_t>(rows * row_length));
    widen_columns(narrow.profile.data(), segments, rows, 0, wide.profile.data());
    wide.h_prev.resize(row_length);
    wide.h_cur.resize(row_length);
    wide.e.resize(row_length);
}

// widen_rows for a context with one profile row per distinct target symbol
// (its symbol_row).
template <class Narrow, class Wide>
void widen(const Narrow& narrow, Wide& wide) {
    std::uint64_t rows = 0;
    for (const std::uint16_t row : narrow.symbol_row) rows += row != kAbsentSymbolRow ? 1 : 0;
    widen_rows(narrow, rows, wide);
}

// Moves the state that a narrow pass left (H and E of one column as
// H - 128) into `wide`, built by widen.
template <class Narrow, class Wide>
void hand_over(const Narrow& narrow, Wide& wide) {
    widen_columns(narrow.h_prev.data(), narrow.segment_count, 1, 128, wide.h_prev.data());
    widen_columns(narrow.e.data(), narrow.segment_count, 1, 128, wide.e.data());
}

}  // namespace quendril::narrow_first
