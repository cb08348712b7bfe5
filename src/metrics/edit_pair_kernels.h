// The long pair step of Levenshtein and OSA, behind neutral names that every
// backend defines: a window of a query's 64-bit words stepped over a run of
// target columns, four words at a time. Declarations and plain records only:
// this header is seen by baseline and backend translation units alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril::edit_pair_kernels {

// The query's pattern words for each target column: the row that starts at
// rows[column_offsets[j]] (the query's words, then at least three zero
// words); offset 0 is the zero pattern. Offsets rather than row numbers: a
// multiplication by the row length in the loop made the compiler version it
// for a length of one, at the cost of its registers.
struct ColumnPatterns {
    const std::uint64_t* rows;
    const std::uint32_t* column_offsets;
};

// Columns [begin, end) of the words [first, first + 4 x strips), their state
// read and written in place. The row above word `first` grows by one per
// column (the top boundary when `first` is 0): the same step as the
// word-by-word loop's, for every word of the window.
struct Window {
    std::size_t first;
    std::size_t strips;
    std::size_t begin;
    std::size_t end;
};

// The bit vectors of every word (arrays indexed by word, at least
// first + 4 x strips long): VP and VN, and for OSA the previous column's D0
// and pattern. Words past the query's own are stepped too, on zero patterns:
// nothing moves from them to the query's rows.
struct WordState {
    std::uint64_t* vp;
    std::uint64_t* vn;
    std::uint64_t* d0;
    std::uint64_t* pm;
};

// Smallest query word count at which the backend's long step beats the
// word-by-word loops.
std::size_t striped_min_words() noexcept;

// One window of Levenshtein (VP, VN) or OSA (all four vectors) steps. Callers
// have passed the gate.
void levenshtein_window(const ColumnPatterns& patterns, const Window& window, const WordState& state);
void osa_window(const ColumnPatterns& patterns, const Window& window, const WordState& state);

}  // namespace quendril::edit_pair_kernels
