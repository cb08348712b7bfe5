// Affine-gap tracebacks to a CIGAR text: the scalar global score rows, the
// banded engine tried first, the full-matrix engine it falls back to, and the
// per-width dispatchers. Local (Smith-Waterman) and global (Needleman-Wunsch).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quendril::traceback {

// One affine alignment: CIGAR text, score and 0-based half-open coordinates.
struct TracebackCigar {
    std::string cigar;
    std::int64_t score = 0;
    std::uint64_t query_start = 0;
    std::uint64_t query_end = 0;
    std::uint64_t target_start = 0;
    std::uint64_t target_end = 0;
};

// AffineTraceByte: bits 0-1 the source of H (0 stop, 1 diagonal, 2 vertical
// gap 'D', 3 horizontal gap 'I'); bit 2 the vertical gap extends the one
// above; bit 3 the horizontal gap extends the one to the left.
inline constexpr std::uint8_t kTraceVerticalExtends = 4;
inline constexpr std::uint8_t kTraceHorizontalExtends = 8;

#define QUENDRIL_AFFINE_TRACEBACK_MEMBERS(suffix, T)                                                                 \
    /* Global affine score by Gotoh's recurrence in two rows per state. */                                          \
    std::int64_t nw_affine_score_rows_##suffix(const std::uint8_t* query, std::uint64_t len_q,                     \
                                               const std::uint8_t* target, std::uint64_t len_t, T match,            \
                                               T mismatch, T gap_open, T gap_extend);                               \
    /* Exact alignment from the whole trace matrix. */                                                               \
    TracebackCigar sw_affine_full_traceback_##suffix(const std::uint8_t* query, std::uint64_t len_q,               \
                                                     const std::uint8_t* target, std::uint64_t len_t, T match,      \
                                                     T mismatch, T gap_open, T gap_extend);                         \
    TracebackCigar nw_affine_full_traceback_##suffix(const std::uint8_t* query, std::uint64_t len_q,               \
                                                     const std::uint8_t* target, std::uint64_t len_t, T match,      \
                                                     T mismatch, T gap_open, T gap_extend);                         \
    /* The alignment inside a diagonal band, present only when the band reaches known_score. */                    \
    std::optional<TracebackCigar> sw_affine_banded_traceback_##suffix(                                              \
        const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t, T match,   \
        T mismatch, T gap_open, T gap_extend, std::int64_t known_score);                                            \
    std::optional<TracebackCigar> nw_affine_banded_traceback_##suffix(                                              \
        const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t, T match,   \
        T mismatch, T gap_open, T gap_extend, std::int64_t known_score);                                            \
    /* Score (given or computed), band, then the full matrix when the band misses. */                               \
    TracebackCigar sw_affine_traceback_##suffix(const std::uint8_t* query, std::uint64_t len_q,                    \
                                                const std::uint8_t* target, std::uint64_t len_t, T match,           \
                                                T mismatch, T gap_open, T gap_extend, std::int64_t known_score,     \
                                                bool has_known_score);                                              \
    TracebackCigar nw_affine_traceback_##suffix(const std::uint8_t* query, std::uint64_t len_q,                    \
                                                const std::uint8_t* target, std::uint64_t len_t, T match,           \
                                                T mismatch, T gap_open, T gap_extend, std::int64_t known_score,     \
                                                bool has_known_score);

QUENDRIL_AFFINE_TRACEBACK_MEMBERS(i8, std::int8_t)
QUENDRIL_AFFINE_TRACEBACK_MEMBERS(i16, std::int16_t)
QUENDRIL_AFFINE_TRACEBACK_MEMBERS(i32, std::int32_t)
QUENDRIL_AFFINE_TRACEBACK_MEMBERS(i64, std::int64_t)
#undef QUENDRIL_AFFINE_TRACEBACK_MEMBERS

}  // namespace quendril::traceback
