// Score-first route of linear-gap Smith-Waterman: context, score, re-run and
// the walk over the direction bits.
#include "align/traceback/sw_score_first.h"

#include <stdexcept>

#include "align/context/striped_profile.h"
#include "align/kernels/sw_kernels.h"
#include "align/traceback/cigar.h"
#include "align/traceback/trace_buffer.h"
#include "input/alignment_pair.h"
#include "input/compact_alphabet.h"

namespace quendril::traceback {

// Only nulls the two plane pointers; the planes stay with the storage that owns them, so nothing
// is freed here.
void destroy_direction_bits(DirectionBits& bits) noexcept {
    bits.gap_bits = nullptr;
    bits.column_bits = nullptr;
}

CigarPathInfo sw_striped_traceback(const std::uint8_t* query, const std::uint8_t* target,
                                   const DirectionBits& bits, std::int64_t score, std::uint64_t query_end,
                                   std::uint64_t target_end, std::uint64_t lanes) {
    CigarPathInfo info;
    info.score = score;
    info.query_end = query_end;
    info.target_end = target_end;
    // An end on row or column 0 leaves no cell to walk, so start equals end and the CIGAR stays
    // empty.
    if (query_end == 0 || target_end == 0) {
        info.query_start = query_end;
        info.target_start = target_end;
        return info;
    }
    CigarRuns runs;
    reserve_cigar_runs(runs);
    // p and j are the 0-based query and target positions of the current cell, starting one before
    // the given ends, addressed as DirectionBits describes.
    const std::uint64_t segments = bits.segments;
    std::uint64_t p = query_end - 1;
    std::uint64_t j = target_end - 1;
    for (;;) {
        // Example with segments 3: p = 7 sits in lane 2 of segment 1, so for j = 4 it is bit 2 of
        // word 1 + 3 x 4 = 13. A lane at or past `lanes` reads as stop.
        const std::uint64_t lane = p / segments;
        const std::uint64_t word = p % segments + segments * j;
        const bool column = lane < lanes && ((bits.column_bits[word] >> lane) & 1) != 0;
        const bool gap = lane < lanes && ((bits.gap_bits[word] >> lane) & 1) != 0;
        // A stop cell is not part of the alignment, so the start is one past it.
        if (!column && !gap) {
            info.query_start = p + 1;
            info.target_start = j + 1;
            break;
        }
        // Diagonal: the two tokens are compared to choose '=' or 'X'. On the first row or column
        // the current cell is the last one consumed, so the start is the cell itself.
        if (column && !gap) {
            push_cigar_run(runs, query[p] == target[j] ? '=' : 'X');
            if (p == 0 || j == 0) {
                info.query_start = p;
                info.target_start = j;
                break;
            }
            --p;
            --j;
        } else if (!column) {
            push_cigar_run(runs, 'D');
            if (p == 0) {
                info.query_start = 0;
                info.target_start = j + 1;
                break;
            }
            --p;
        } else {
            push_cigar_run(runs, 'I');
            if (j == 0) {
                info.query_start = p + 1;
                info.target_start = 0;
                break;
            }
            --j;
        }
    }
    // Runs were pushed from the end cell backwards; runs_to_cigar turns them into the text.
    info.cigar = runs_to_cigar(runs);
    return info;
}

namespace {

// Signature of one width's vector re-run fill: context, len_t, best score, the two planes and the
// lane masks, giving back the end cell.
template <class T>
using RerunFill = RerunEnd (*)(SwLinearContext<T>&, std::uint64_t, std::int64_t, std::uint64_t*, std::uint64_t*,
                               const std::uint64_t*);

// Planes, lane masks and the vector re-run, then the walk.
template <class T>
CigarPathInfo rerun_and_walk(SwLinearContext<T>& context, const std::uint8_t* query, std::uint64_t len_q,
                             const std::uint8_t* target, std::uint64_t len_t, std::int64_t best, RerunFill<T> fill) {
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    const std::uint64_t segments = context.segment_count;
    // Empty inputs or a context with no segments give the all-zero result before any buffer is
    // taken.
    if (len_q == 0 || len_t == 0 || segments == 0) return {};
    DirectionBits bits;
    bits.segments = segments;
    std::uint64_t words = 0;
    // The overflow test comes first because segments x len_t can wrap; below 2^59 words the byte
    // count words x 2 x 8 stays below 2^63.
    if (__builtin_mul_overflow(segments, len_t, &words) || words >= (std::uint64_t(1) << 59))
        throw std::length_error("cannot create std::vector larger than max_size()");
    // The re-run writes every word of both planes, so the block needs no
    // clearing and may be the thread's kept one.
    TraceBuffer planes(words * 2 * sizeof(std::uint64_t));
    // One block holds both planes: the column plane in its first `words` words, the gap plane
    // right after.
    std::uint64_t* column_bits = reinterpret_cast<std::uint64_t*>(planes.data());
    std::uint64_t* gap_bits = column_bits + words;
    bits.column_bits = column_bits;
    bits.gap_bits = gap_bits;
    std::vector<std::uint64_t> lane_mask(segments, 0);
    // Bit l of segment s is set only when query position s + l x segments is real. Example: len_q
    // 10, 4 lanes, 3 segments: segment 0 holds 0, 3, 6, 9 and gets 0b1111; segments 1 and 2 hold
    // 10 and 11 in lane 3 and get 0b0111.
    for (std::uint64_t s = 0; s < segments; ++s) {
        for (std::uint64_t l = 0; l < lanes; ++l) {
            if (s + l * segments < len_q) lane_mask[s] |= std::uint64_t(1) << l;
        }
    }
    // The fill reuses the context the score kernel ran on; when no real cell reaches best, taken
    // stays false and the result is empty.
    const RerunEnd end = fill(context, len_t, best, column_bits, gap_bits, lane_mask.data());
    if (!end.taken) return {};
    return sw_striped_traceback(query, target, bits, best, end.query_end, end.target_end, lanes);
}

// Rerun and ScoreKernel let score_first take each width's kernel and traceback as plain function
// pointers.
template <class T>
using Rerun = CigarPathInfo (*)(SwLinearContext<T>&, const std::uint8_t*, std::uint64_t, const std::uint8_t*,
                                std::uint64_t, std::int64_t);
template <class T>
using ScoreKernel = std::int64_t (*)(SwLinearContext<T>&);

template <class T>
CigarPathInfo score_first(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                          ScoreKernel<T> score_kernel, Rerun<T> rerun) {
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    const std::uint8_t* query = pair.query_tokens.data();
    const std::uint8_t* target = pair.target_tokens.data();
    const std::uint64_t len_q = pair.query_tokens.size();
    const std::uint64_t len_t = pair.target_tokens.size();

    SwLinearContext<T> context;
    context.gap = static_cast<T>(gap);
    context.query_length = len_q;
    context.target_length = len_t;
    // Even for an empty pair, symbol_row is filled with kAbsentSymbolRow before the empty result
    // returns.
    if (len_q == 0 || len_t == 0) {
        context.symbol_row.fill(kAbsentSymbolRow);
        return {};
    }
    // Query length rounded up to whole lanes: 10 tokens give 1 segment with 16 lanes and 3 with 4
    // lanes.
    const std::uint64_t segments = (len_q + lanes - 1) / lanes;
    context.segment_count = segments;
    // compact_alphabet_u8 fills symbol_row for the target's tokens; the tokens it returns become
    // the profile's rows in the default layout.
    const std::vector<std::uint8_t> alphabet = compact_alphabet_u8(target, len_t, context.symbol_row);
    context.column_offsets.reserve(len_t);
    const std::uint64_t row_length = segments * lanes;
    // 16- and 32-bit lanes take one row per target position for long targets
    // with many distinct tokens; both layouts give every cell the same score.
    const bool by_position = (sizeof(T) == 2 || sizeof(T) == 4) && len_t >= 128 && 4 * alphabet.size() >= 3 * len_t;
    // Example: len_t 200 with 150 distinct tokens gives 600 >= 600, so the profile is built over
    // the target itself, one padded row of row_length lanes per position, and column j starts at j
    // x row_length.
    if (by_position) {
        context.profile = query_profile_by_symbol<T>(query, len_q, target, len_t, T(match), T(mismatch), segments);
        for (std::uint64_t j = 0; j < len_t; ++j) context.column_offsets.push_back(j * row_length);
    } else {
        // Otherwise one row per distinct token, and column j reads the row that
        // symbol_row[target[j]] names.
        context.profile = query_profile_by_symbol<T>(query, len_q, alphabet.data(), alphabet.size(), T(match),
                                                     T(mismatch), segments);
        for (std::uint64_t j = 0; j < len_t; ++j)
            context.column_offsets.push_back(std::uint64_t(context.symbol_row[target[j]]) * row_length);
    }
    // The three working rows span the padded length segments x lanes, so padding lanes have cells
    // as well.
    context.h_prev.resize(row_length);
    context.h_cur.resize(row_length);
    context.e.resize(row_length);

    const std::int64_t best = score_kernel(context);
    // A best score of 0 or less means no cell is positive, so the empty result returns without a
    // re-run.
    if (best <= 0) return {};
    return rerun(context, query, len_q, target, len_t, best);
}

}  // namespace

// Defines sw_linear_traceback_<suffix>, binding rerun_and_walk to that width's
// sw_linear_rerun_fill.
#define QUENDRIL_LINEAR_TRACEBACK(suffix, T)                                                                     \
    CigarPathInfo sw_linear_traceback_##suffix(SwLinearContext<T>& context, const std::uint8_t* query,          \
                                               std::uint64_t len_q, const std::uint8_t* target,                \
                                               std::uint64_t len_t, std::int64_t best) {                       \
        return rerun_and_walk<T>(context, query, len_q, target, len_t, best, sw_linear_rerun_fill_##suffix);    \
    }
QUENDRIL_LINEAR_TRACEBACK(i8, std::int8_t)
QUENDRIL_LINEAR_TRACEBACK(i16, std::int16_t)
QUENDRIL_LINEAR_TRACEBACK(i32, std::int32_t)
QUENDRIL_LINEAR_TRACEBACK(i64, std::int64_t)
#undef QUENDRIL_LINEAR_TRACEBACK

CigarPathInfo sw_score_first_path_info_i8(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                          std::int64_t gap) {
    // Each width pairs its striped score kernel with its own traceback; the caller chooses the
    // width that fits the scores.
    return score_first<std::int8_t>(pair, match, mismatch, gap, sw_linear_striped_score_i8, sw_linear_traceback_i8);
}
CigarPathInfo sw_score_first_path_info_i16(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                           std::int64_t gap) {
    return score_first<std::int16_t>(pair, match, mismatch, gap, sw_linear_striped_score_i16,
                                     sw_linear_traceback_i16);
}
CigarPathInfo sw_score_first_path_info_i32(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                           std::int64_t gap) {
    return score_first<std::int32_t>(pair, match, mismatch, gap, sw_linear_striped_score_i32,
                                     sw_linear_traceback_i32);
}
CigarPathInfo sw_score_first_path_info_i64(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                           std::int64_t gap) {
    return score_first<std::int64_t>(pair, match, mismatch, gap, sw_linear_striped_score_i64,
                                     sw_linear_traceback_i64);
}

}  // namespace quendril::traceback
