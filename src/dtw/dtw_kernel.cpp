// Banded DTW over two rows of cumulative costs, one template for every element type.
#include "dtw/dtw_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quendril::dtw {

namespace {

// Floating-point cells: the element's own type, so float32 sums round in
// single precision; +inf marks a cell outside the band.
template <class Elem>
struct FloatCells {
    using Cell = Elem;
    static constexpr Cell unreachable = std::numeric_limits<Elem>::infinity();

    template <DtwDistance D>
    static Cell cost(Elem q, Elem t) {
        Elem d = q - t;
        if constexpr (D == DtwDistance::l1) return std::fabs(d);
        else return d * d;
    }
    static Cell add(Cell sum, Cell cost) { return sum + cost; }
    static double result(Cell cell) { return static_cast<double>(cell); }
};

// int16 cells are 64-bit: one step costs at most 65535^2 < 2^32 and a path
// has fewer than len_q + len_t steps, so below 2^31 steps in all no sum can
// reach the marker (INT64_MAX). Longer inputs take the saturating variant,
// which stops one below the marker.
template <bool Saturate>
struct Int16Cells {
    using Cell = std::int64_t;
    static constexpr Cell unreachable = std::numeric_limits<Cell>::max();

    template <DtwDistance D>
    static Cell cost(std::int16_t q, std::int16_t t) {
        Cell d = Cell{q} - Cell{t};
        if constexpr (D == DtwDistance::l1) return d < 0 ? -d : d;
        else return d * d;
    }
    static Cell add(Cell sum, Cell cost) {
        if constexpr (Saturate) {
            Cell out;
            if (__builtin_add_overflow(sum, cost, &out) || out == unreachable) return unreachable - 1;
            return out;
        } else {
            return sum + cost;
        }
    }
    static double result(Cell cell) {
        return cell == unreachable ? std::numeric_limits<double>::infinity() : static_cast<double>(cell);
    }
};

// Below this many elements in all, int16 sums cannot reach the marker.
constexpr std::uint64_t int16_exact_elements = std::uint64_t{1} << 31;

// D[i][j] = cost(q[i-1], t[j-1]) + min(D[i-1][j], D[i-1][j-1], D[i][j-1]) over
// the cells with |i - j| <= band, everything else unreachable.
// Row invariant: every cell outside the columns written for that row holds
// the marker, so each row only clears the span it wrote.
template <class Rules, DtwDistance D, class Elem>
double dtw_rows(const Elem* query, std::uint64_t len_q, const Elem* target, std::uint64_t len_t, std::uint64_t band) {
    using Cell = typename Rules::Cell;
    constexpr Cell unreachable = Rules::unreachable;

    std::vector<Cell> previous(len_t + 1, unreachable);
    std::vector<Cell> current(len_t + 1, unreachable);
    previous[0] = 0;
    std::uint64_t prev_lo = 0, prev_hi = 0;  // span written in `previous`

    for (std::uint64_t i = 1; i <= len_q; ++i) {
        const std::uint64_t lo = band >= i ? 1 : i - band;
        const std::uint64_t hi = std::min(len_t, i + band);
        // lo <= hi always: the caller has checked that the band reaches (len_q, len_t).
        // current[lo - 1] is the border or lies outside the band.
        Cell left = current[lo - 1];
        const Elem q = query[i - 1];
        for (std::uint64_t j = lo; j <= hi; ++j) {
            // Strict less-than in this order fixes what NaN cells do.
            const Cell m = previous[j] < previous[j - 1] ? previous[j] : previous[j - 1];
            const Cell best = left < m ? left : m;
            if (best == unreachable) {
                current[j] = unreachable;
            } else {
                left = Rules::add(best, Rules::template cost<D>(q, target[j - 1]));
                current[j] = left;
            }
        }
        std::fill(previous.begin() + prev_lo, previous.begin() + prev_hi + 1, unreachable);
        std::swap(previous, current);
        prev_lo = lo;
        prev_hi = hi;
    }
    return Rules::result(previous[len_t]);
}

template <class Rules, class Elem>
double dtw_kernel(const Elem* query, std::uint64_t len_q, const Elem* target, std::uint64_t len_t,
                  DtwDistance distance, DtwWindow window) {
    if (len_q == 0 || len_t == 0) return std::numeric_limits<double>::infinity();
    std::uint64_t band = std::max(len_q, len_t);
    if (window) band = std::min(*window, band);
    // The band is not widened to the length difference: the last cell is then out of reach.
    if ((len_q > len_t ? len_q - len_t : len_t - len_q) > band) return std::numeric_limits<double>::infinity();
    if (distance == DtwDistance::l1) return dtw_rows<Rules, DtwDistance::l1>(query, len_q, target, len_t, band);
    return dtw_rows<Rules, DtwDistance::l2_squared>(query, len_q, target, len_t, band);
}

}  // namespace

double dtw_kernel_f32(const float* query, std::uint64_t len_q, const float* target, std::uint64_t len_t,
                      DtwDistance distance, DtwWindow window) {
    return dtw_kernel<FloatCells<float>>(query, len_q, target, len_t, distance, window);
}

double dtw_kernel_f64(const double* query, std::uint64_t len_q, const double* target, std::uint64_t len_t,
                      DtwDistance distance, DtwWindow window) {
    return dtw_kernel<FloatCells<double>>(query, len_q, target, len_t, distance, window);
}

double dtw_kernel_i16(const std::int16_t* query, std::uint64_t len_q, const std::int16_t* target,
                      std::uint64_t len_t, DtwDistance distance, DtwWindow window) {
    if (len_q < int16_exact_elements && len_t < int16_exact_elements - len_q)
        return dtw_kernel<Int16Cells<false>>(query, len_q, target, len_t, distance, window);
    return dtw_kernel<Int16Cells<true>>(query, len_q, target, len_t, distance, window);
}

}  // namespace quendril::dtw
