// Levenshtein and OSA on the backend's long pair step (edit_pair_kernels.h):
// the whole matrix as one window, and band runs as windows over chunks of
// columns. Baseline code, included by the two metrics' kernels only.
//
// A band run follows the argument of the word-by-word banded loops
// (levenshtein_banded.cpp, osa.cpp): every computed cell is at least the true
// distance (the row above the window grows by one per column, words opened
// below start with vertical deltas +1, an OSA transposition from outside the
// window is left out), and the cells along any alignment of cost at most k
// are exact. A window holds, for its whole chunk, every word the band reaches
// in any of its columns; stepping words early, or beyond the band, keeps both
// properties. Words are dropped only at chunk ends: Levenshtein drops the
// words no alignment of cost at most k can pass through (Ukkonen's cut), OSA
// keeps a word past the band on each side, so that a transposition into the
// band reads a word stepped in the previous column.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "metrics/edit_band.h"
#include "metrics/edit_pair_kernels.h"
#include "metrics/word_ops.h"

namespace quendril::metrics {

// Columns per window of a band run: the chunk end is where words are dropped
// and added; a longer chunk steps more words the band no longer holds, a
// shorter one pays the lanes' three-column lead-in and lead-out more often.
inline constexpr std::size_t kWindowColumns = 128;

// VP, VN (and D0, PM for OSA) of every word of a query, with the three words
// past it that a window of whole strips may reach.
template <bool Osa>
class WindowWords {
public:
    explicit WindowWords(std::size_t query_length)
        : m_(query_length), words_((query_length + 63) / 64), stride_(words_ + 3), bits_((Osa ? 4 : 2) * stride_) {}

    std::size_t words() const noexcept { return words_; }
    edit_pair_kernels::WordState state() noexcept {
        std::uint64_t* base = bits_.data();
        return {base, base + stride_, Osa ? base + 2 * stride_ : nullptr, Osa ? base + 3 * stride_ : nullptr};
    }
    // Rows of word w: 64, fewer in the query's top word; 0 past it.
    std::int64_t bottom(std::size_t w) const noexcept {
        return static_cast<std::int64_t>(std::min<std::size_t>(64 * w + 64, m_));
    }
    std::int64_t rows(std::size_t w) const noexcept {
        return std::max<std::int64_t>(0, bottom(w) - 64 * static_cast<std::int64_t>(w));
    }
    // Every vertical delta +1: at the top boundary the first column of the
    // matrix, below another word an overestimate.
    void open(std::size_t w) noexcept {
        bits_[w] = ~std::uint64_t{0};
        bits_[stride_ + w] = 0;
        if constexpr (Osa) bits_[2 * stride_ + w] = bits_[3 * stride_ + w] = 0;
    }
    // Bottom cell minus the cell above the word.
    std::int64_t rise(std::size_t w) const noexcept {
        const std::int64_t r = rows(w);
        const std::uint64_t mask = r >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << r) - 1;
        return static_cast<std::int64_t>(popcount64(bits_[w] & mask)) -
               static_cast<std::int64_t>(popcount64(bits_[stride_ + w] & mask));
    }

private:
    std::size_t m_;
    std::size_t words_;
    std::size_t stride_;
    // VP, VN (then D0, PM) of every word, one array after the other.
    std::vector<std::uint64_t> bits_;
};

template <bool Osa>
inline void step_window(const edit_pair_kernels::ColumnPatterns& patterns, const edit_pair_kernels::Window& window,
                        const edit_pair_kernels::WordState& state) {
    if constexpr (Osa)
        edit_pair_kernels::osa_window(patterns, window, state);
    else
        edit_pair_kernels::levenshtein_window(patterns, window, state);
}

// The exact distance of a query of m >= 1 symbols (`patterns`) and a target
// of n >= 1 symbols: the whole matrix in one window.
template <bool Osa>
std::uint64_t full_windows(const edit_pair_kernels::ColumnPatterns& patterns, std::size_t m, std::size_t n) {
    WindowWords<Osa> words(m);
    const std::size_t strips = (words.words() + 3) / 4;
    for (std::size_t w = 0; w < 4 * strips; ++w) words.open(w);
    step_window<Osa>(patterns, {0, strips, 0, n}, words.state());
    // The last column's vertical deltas sum to D(m, n) - n.
    std::int64_t score = static_cast<std::int64_t>(n);
    for (std::size_t w = 0; w < words.words(); ++w) score += words.rise(w);
    return static_cast<std::uint64_t>(score);
}

// min(distance, k + 1) of a band run of bound k, m, n >= 1. A run that gives
// up sets `reached` to the column by which the distance passed k, at the rate
// of growth the run saw: its columns stepped, times k over the least bound
// on the distance its window held (a run gives up at a chunk's end, often
// well past that column).
template <bool Osa>
std::uint64_t band_windows(const edit_pair_kernels::ColumnPatterns& patterns, std::size_t m, std::size_t n,
                           std::uint64_t k, std::size_t& reached) {
    reached = 0;
    if (length_gap(m, n) > k) return k + 1;
    const Band band = band_of(m, n, k);
    const auto d = static_cast<std::int64_t>(m) - static_cast<std::int64_t>(n);
    const auto bound = static_cast<std::int64_t>(k);
    const auto rows = static_cast<std::int64_t>(m);
    WindowWords<Osa> words(m);
    const std::size_t top = words.words() - 1;
    // The OSA margin: a word past the band on each side.
    constexpr std::size_t margin = Osa ? 1 : 0;
    std::size_t first = 0;
    std::size_t last = 0;
    // The cell just above word `first` in the current column.
    std::int64_t above = 0;
    // The least bound on the distance at the last chunk's end.
    std::int64_t least_bound = 0;
    auto give_up = [&](std::size_t done) {
        const auto at = static_cast<double>(done) * static_cast<double>(k) /
                        static_cast<double>(std::max<std::int64_t>(least_bound, 1));
        reached = std::max<std::size_t>(1, static_cast<std::size_t>(at));
        return k + 1;
    };
    words.open(0);
    for (std::size_t done = 0; done < n;) {
        const std::size_t end = std::min(n, done + kWindowColumns);
        // Words the band reaches by the chunk's last column.
        const auto reach = static_cast<std::int64_t>(end) + band.hi;
        const std::size_t want = std::min(top, block_of_row(std::min(rows, reach)) + margin);
        while (last < want) words.open(++last);
        // Words above the band in the chunk's first column leave for good.
        const auto col = static_cast<std::int64_t>(done) + 1;
        if (col + band.lo > 1) {
            const std::size_t band_first = block_of_row(col + band.lo);
            const std::size_t leave = std::min(last, band_first > margin ? band_first - margin : 0);
            for (; first < leave; ++first) above += words.rise(first);
        }
        // Whole strips: the words past `last` are opened early.
        const std::size_t strips = (last - first + 4) / 4;
        const std::size_t open_to = std::min(top, first + 4 * strips - 1);
        while (last < open_to) words.open(++last);
        step_window<Osa>(patterns, {first, strips, done, end}, words.state());
        above += static_cast<std::int64_t>(end - done);
        done = end;
        const std::int64_t c = d + static_cast<std::int64_t>(done);
        // A word's cells are at least its bottom cell minus the rows between,
        // and from row i the rest costs at least |c - i|.
        auto least = [&](std::size_t w, std::int64_t bottom_cell) {
            return bottom_cell - words.bottom(w) + least_detour(first_path_row(w), c);
        };
        std::int64_t cell = above;
        least_bound = INT64_MAX;
        for (std::size_t w = first; w <= last; ++w) {
            cell += words.rise(w);
            least_bound = std::min(least_bound, least(w, cell));
        }
        if (least_bound > bound) return give_up(done);
        if constexpr (!Osa) {
            while (least(last, cell) > bound) cell -= words.rise(last--);
            while (first < last && least(first, above + words.rise(first)) > bound) above += words.rise(first++);
        }
    }
    reached = n;
    if (last != top) return k + 1;
    std::int64_t score = above;
    for (std::size_t w = first; w <= last; ++w) score += words.rise(w);
    return score <= bound ? static_cast<std::uint64_t>(score) : k + 1;
}

}  // namespace quendril::metrics
