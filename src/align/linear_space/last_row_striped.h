// Striped rows of the linear-gap recurrences, one template over an operations
// policy: the Hirschberg last row and the two score passes of the trade
// CIGAR on long spans. Include only from the kernel translation unit of one
// instruction set.
//
// The columns (target positions) are the striped dimension and the rows
// (query symbols) the outer loop, so a striped vector holds a whole row of
// the matrix. Symbols are compared for equality in the lane type; the rows
// of the first few query symbols met keep their scores instead. Gap scores
// are 0 or less.
#pragma once

#include <cstdint>
#include <utility>

#include "align/kernels/nw_striped_common.h"

namespace quendril::linear_space {

template <class Ops>
class StripedRows {
public:
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    static constexpr std::uint64_t lanes = Ops::lanes;

    // Rows of scores kept for the first query symbols met, so that their
    // rows load a score instead of comparing symbols.
    static constexpr std::uint64_t profile_rows = 4;

    // Columns cols[0 .. n), n >= 1; row 0 holds `local` ? 0 : (p + 1) x gap.
    // `work` is 64-byte aligned room for (5 + profile_rows) x ceil(n / lanes)
    // x lanes cells,
    // owned by the caller (baseline code, which alone makes and frees
    // vectors: their members must not be emitted by this unit too).
    StripedRows(const std::uint8_t* cols, std::uint64_t n, Lane match, Lane mismatch, Lane gap, bool local,
                Lane* work)
        : n_(n),
          segments_((n + lanes - 1) / lanes),
          prev_(work),
          cur_(work + size()),
          symbols_(work + 2 * size()),
          valid_(work + 3 * size()),
          kept_(work + 4 * size()),
          profiles_(work + 5 * size()),
          vmatch_(Ops::splat(match)),
          vmismatch_(Ops::splat(mismatch)),
          vgap_(Ops::splat(gap)),
          gap_(gap),
          padding_below_(mismatch <= 0),
          prefix_scan_(v_, static_cast<std::uint64_t>(std::int64_t{gap}) * segments_) {
        // Padding slots (positions n and on, the top lanes of the last
        // segments) only ever feed later padding slots, so whatever they
        // hold never reaches a real position; the row scans mask them out.
        // Their symbol matches no token, so with a mismatch score of 0 or
        // less a local padding cell (0 in row 0, like the real ones) never
        // exceeds the largest real cell of its row or the rows above (its
        // candidates come from those cells, lowered), and a row's maximum
        // may be watched unmasked.
        for (std::uint64_t s = 0; s < segments_; ++s) {
            for (std::uint64_t l = 0; l < lanes; ++l) {
                const std::uint64_t p = s + l * segments_;
                const std::size_t k = static_cast<std::size_t>(s * lanes + l);
                prev_[k] = local ? Lane{0} : p >= n ? v_.lane_min : striped::lane_times<Ops>(gap, p + 1);
                symbols_[k] = p < n ? static_cast<Lane>(cols[p]) : Lane(-1);
                valid_[k] = p < n ? Lane(-1) : Lane{0};
            }
        }
    }

    // What a row reports besides its values.
    enum class Watch {
        none,
        max,    // local rows: the largest real value when it beats `watched`, else at most `watched`
        equal,  // whether a position may hold `watched` (no false negatives; padding may report one)
    };

    // Row i from row i - 1 for the query symbol `symbol`: h_left_above is
    // H(i - 1, 0), h_left is H(i, 0). Local rows are floored at 0. The value
    // watched is taken over every value a cell holds in the row's two passes:
    // the scan only raises cells, and a cell it raises ends with the raised
    // value, so the largest of them is the row's largest.
    template <bool Local, Watch watch = Watch::none>
    Lane row(std::uint8_t symbol, Lane h_left_above, Lane h_left, Lane watched = 0) {
        const Lane* profile = profile_of(symbol);
        // Only the maximum of a row with padding that may exceed its real
        // cells needs the padding masked out.
        if constexpr (watch == Watch::max) {
            if (!padding_below_) {
                return profile != nullptr
                           ? sweep<Local, watch, true, true>(symbol, profile, h_left_above, h_left, watched)
                           : sweep<Local, watch, false, true>(symbol, nullptr, h_left_above, h_left, watched);
            }
        }
        return profile != nullptr ? sweep<Local, watch, true, false>(symbol, profile, h_left_above, h_left, watched)
                                  : sweep<Local, watch, false, false>(symbol, nullptr, h_left_above, h_left, watched);
    }

    // Keeps the last row for find_first_kept, until the next call.
    void keep_last_row() { keep_pending_ = true; }

    // First real position of the last row that holds `value`, or n.
    std::uint64_t find_first(Lane value) const { return find_first_in(prev_, value); }

    // The same in the row kept last (the last row when it was kept last).
    std::uint64_t find_first_kept(Lane value) const { return find_first_in(keep_pending_ ? prev_ : kept_, value); }

    // The last row, H(i, 1..n), into out[1..n].
    void copy_row(Lane* out) const {
        for (std::uint64_t p = 0; p < n_; ++p) out[p + 1] = prev_[(p % segments_) * lanes + p / segments_];
    }

private:
    std::size_t size() const { return static_cast<std::size_t>(segments_ * lanes); }

    // The symbol's row of scores (a slot filled when first met), or null
    // once the slots are taken by other symbols.
    const Lane* profile_of(std::uint8_t symbol) {
        for (std::uint64_t k = 0; k < profile_count_; ++k) {
            if (profile_symbols_[k] == symbol) return profiles_ + k * size();
        }
        if (profile_count_ == profile_rows) return nullptr;
        Lane* out = profiles_ + profile_count_ * size();
        const Vec vsymbol = Ops::splat(static_cast<Lane>(symbol));
        for (std::uint64_t s = 0; s < segments_; ++s) {
            Ops::store(out + s * lanes,
                       Ops::select(Ops::cmpeq(Ops::load(symbols_ + s * lanes), vsymbol), vmatch_, vmismatch_));
        }
        profile_symbols_[profile_count_++] = symbol;
        return out;
    }

    // One row, its scores loaded from the symbol's profile or compared.
    template <bool Local, Watch watch, bool Profiled, bool Masked>
    Lane sweep(std::uint8_t symbol, const Lane* profile, Lane h_left_above, Lane h_left, Lane watched) {
        const Vec vsymbol = Ops::splat(static_cast<Lane>(symbol));
        const Vec zero = Ops::zero();
        Vec diagonal = v_.with_lane0(Ops::template shift_up<1>(Ops::load(prev_ + (segments_ - 1) * lanes)),
                                     h_left_above);
        // F entering position 0 is H(i, 0) + gap; later lanes wait for the scan.
        Vec f = v_.lane0_else_min(static_cast<Lane>(h_left + gap_));
        const Vec vwatched = Ops::splat(watched);
        Vec seen = Ops::zero();  // the largest real value (rows floored at 0), or equal hits
        auto see = [&](Vec h, std::uint64_t s) __attribute__((always_inline)) {
            if constexpr (watch == Watch::max) {
                seen = Ops::max(seen, Masked ? Ops::bit_and(h, Ops::load(valid_ + s * lanes)) : h);
            } else if constexpr (watch == Watch::equal) {
                seen = Ops::bit_or(seen, Ops::cmpeq(h, vwatched));
            }
        };
#pragma GCC unroll 4
        for (std::uint64_t s = 0; s < segments_; ++s) {
            const Vec up = Ops::load(prev_ + s * lanes);
            const Vec score = Profiled ? Ops::load(profile + s * lanes)
                                       : Ops::select(Ops::cmpeq(Ops::load(symbols_ + s * lanes), vsymbol), vmatch_,
                                                     vmismatch_);
            // The floor of a local row joins the candidates that do not wait
            // for F, which keeps the chain from F to F at one max and one add.
            Vec h = Ops::max(Ops::add(diagonal, score), Ops::add(up, vgap_));
            if (Local) h = Ops::max(h, zero);
            h = Ops::max(h, f);
            Ops::store(cur_ + s * lanes, h);
            see(h, s);
            f = Ops::add(h, vgap_);
            diagonal = up;
        }
        // F across lane boundaries: the prefix scan hands each lane the best
        // F of the lower lanes, and one pass runs it down the segments until
        // a segment is left unchanged (every later one already holds at
        // least that segment's value plus the gap).
        Vec x = prefix_scan_(v_, v_.shift_in_min(f));
        for (std::uint64_t s = 0; s < segments_; ++s) {
            Vec h = Ops::load(cur_ + s * lanes);
            if (!Ops::any(Ops::cmpgt(x, h))) break;
            h = Ops::max(h, x);
            Ops::store(cur_ + s * lanes, h);
            see(h, s);
            x = Ops::add(h, vgap_);
        }
        std::swap(prev_, cur_);
        if (keep_pending_) {
            // The kept row has been read as the row above: park it.
            std::swap(cur_, kept_);
            keep_pending_ = false;
        }
        if constexpr (watch == Watch::max) return Ops::hmax(seen);
        if constexpr (watch == Watch::equal) return Ops::any(seen) ? Lane{1} : Lane{0};
        return Lane{0};
    }

    std::uint64_t find_first_in(const Lane* row, Lane value) const {
        const Vec target = Ops::splat(value);
        Vec hits = Ops::zero();
        for (std::uint64_t s = 0; s < segments_; ++s) {
            hits = Ops::bit_or(hits, Ops::bit_and(Ops::cmpeq(Ops::load(row + s * lanes), target),
                                                  Ops::load(valid_ + s * lanes)));
        }
        if (!Ops::any(hits)) return n_;
        // Positions grow with the lane first: the lowest lane holding the
        // value, then its first segment.
        alignas(64) Lane lane_hits[lanes];
        Ops::store(lane_hits, hits);
        std::uint64_t l = 0;
        while (lane_hits[l] == 0) ++l;
        for (std::uint64_t s = 0;; ++s) {
            if (row[s * lanes + l] == value) return s + l * segments_;
        }
    }

    std::uint64_t n_;
    std::uint64_t segments_;
    Lane* prev_;
    Lane* cur_;
    Lane* symbols_;
    Lane* valid_;
    Lane* kept_;                 // a row parked by keep_last_row
    Lane* profiles_;             // profile_rows rows of scores
    std::uint8_t profile_symbols_[profile_rows] = {};
    std::uint64_t profile_count_ = 0;
    bool keep_pending_ = false;  // the last row is kept and still the row above
    const striped::NwLaneVectors<Ops> v_;
    Vec vmatch_, vmismatch_, vgap_;
    Lane gap_;
    bool padding_below_;  // mismatch <= 0: padding never exceeds the real cells it comes from
    striped::NwPrefixScan<Ops> prefix_scan_;
};

// out[k] = global score of rows[0 .. m) against cols[0 .. k), k = 0..n; when
// mid is set, the same of rows[0 .. mid_row) into mid.
template <class Ops>
void nw_last_row_striped(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols, std::uint64_t n,
                         typename Ops::Lane match, typename Ops::Lane mismatch, typename Ops::Lane gap,
                         typename Ops::Lane* out, typename Ops::Lane* work, std::uint64_t mid_row,
                         typename Ops::Lane* mid) {
    using striped::lane_times;
    StripedRows<Ops> striped_rows(cols, n, match, mismatch, gap, false, work);
    for (std::uint64_t i = 1; i <= m; ++i) {
        striped_rows.template row<false>(rows[i - 1], lane_times<Ops>(gap, i - 1), lane_times<Ops>(gap, i));
        if (mid != nullptr && i == mid_row) {
            mid[0] = lane_times<Ops>(gap, i);
            striped_rows.copy_row(mid);
        }
    }
    out[0] = lane_times<Ops>(gap, m);
    striped_rows.copy_row(out);
}

// The trade CIGAR's forward pass: the first strict maximum of the local
// matrix in row-major order, as {score, row, column} (all 0 when no cell is
// positive).
template <class Ops>
void sw_best_cell_striped(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols, std::uint64_t n,
                          typename Ops::Lane match, typename Ops::Lane mismatch, typename Ops::Lane gap,
                          typename Ops::Lane& score, std::uint64_t& row, std::uint64_t& column,
                          typename Ops::Lane* work) {
    using Lane = typename Ops::Lane;
    using Rows = StripedRows<Ops>;
    Rows striped_rows(cols, n, match, mismatch, gap, true, work);
    score = 0;
    row = column = 0;
    // Only the last row that raised the maximum is searched for its column,
    // once at the end: that row is kept aside instead of searched each time.
    for (std::uint64_t i = 1; i <= m; ++i) {
        const Lane row_max =
            striped_rows.template row<true, Rows::Watch::max>(rows[i - 1], Lane{0}, Lane{0}, score);
        if (row_max > score) {
            score = row_max;
            row = i;
            striped_rows.keep_last_row();
        }
    }
    if (row != 0) column = striped_rows.find_first_kept(score) + 1;
}

// The trade CIGAR's reverse pass: the first cell (rows outer, columns inner;
// row 0 and column 0 excluded) of the global matrix that holds `best`, as
// {row, column}; {0, 0} when none does.
template <class Ops>
void nw_first_equal_striped(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols, std::uint64_t n,
                            typename Ops::Lane match, typename Ops::Lane mismatch, typename Ops::Lane gap,
                            typename Ops::Lane best, std::uint64_t& row, std::uint64_t& column,
                            typename Ops::Lane* work) {
    using striped::lane_times;
    using Lane = typename Ops::Lane;
    using Rows = StripedRows<Ops>;
    Rows striped_rows(cols, n, match, mismatch, gap, false, work);
    row = column = 0;
    for (std::uint64_t i = 1; i <= m; ++i) {
        // The row's watch may report a cell the scan raised past `best`;
        // the search of the finished row decides.
        const Lane maybe = striped_rows.template row<false, Rows::Watch::equal>(
            rows[i - 1], lane_times<Ops>(gap, i - 1), lane_times<Ops>(gap, i), best);
        if (maybe == 0) continue;
        const std::uint64_t p = striped_rows.find_first(best);
        if (p < n) {
            row = i;
            column = p + 1;
            return;
        }
    }
}

}  // namespace quendril::linear_space
