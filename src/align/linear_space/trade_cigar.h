// The Smith-Waterman "trade" CIGAR: linear-gap local alignment in linear
// space, trading time for memory. A score-only forward pass finds the best
// cell, a reverse pass from it finds where the alignment starts, and the
// Hirschberg engine aligns the box between the two.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "align/linear_space/token_span.h"

namespace quendril::linear_space {

// The forward pass's best cell: the first strict maximum in row-major order
// (query rows outer). All zero when no cell is positive.
template <class T>
struct TradeBestCell {
    T score;
    std::uint64_t query_end;   // 1-based row, = query symbols up to the cell
    std::uint64_t target_end;  // 1-based column
};

// The reverse pass's result: the local box's extent back from the best cell.
struct TradeStartExtent {
    std::uint64_t query_length;
    std::uint64_t target_length;
    bool found;
};

// Optional CIGAR text: absent when the engine cannot vouch for its result
// and the caller must fall back.
std::optional<std::string> sw_trade_cigar_i8(const std::uint8_t* query, std::uint64_t len_q,
                                             const std::uint8_t* target, std::uint64_t len_t, std::int8_t match,
                                             std::int8_t mismatch, std::int8_t gap);
std::optional<std::string> sw_trade_cigar_i16(const std::uint8_t* query, std::uint64_t len_q,
                                              const std::uint8_t* target, std::uint64_t len_t, std::int16_t match,
                                              std::int16_t mismatch, std::int16_t gap);
std::optional<std::string> sw_trade_cigar_i32(const std::uint8_t* query, std::uint64_t len_q,
                                              const std::uint8_t* target, std::uint64_t len_t, std::int32_t match,
                                              std::int32_t mismatch, std::int32_t gap);
std::optional<std::string> sw_trade_cigar_i64(const std::uint8_t* query, std::uint64_t len_q,
                                              const std::uint8_t* target, std::uint64_t len_t, std::int64_t match,
                                              std::int64_t mismatch, std::int64_t gap);

TradeBestCell<std::int8_t> sw_trade_forward_pass_i8(const std::uint8_t* query, std::uint64_t len_q,
                                                    const std::uint8_t* target, std::uint64_t len_t,
                                                    std::int8_t match, std::int8_t mismatch, std::int8_t gap);
TradeBestCell<std::int16_t> sw_trade_forward_pass_i16(const std::uint8_t* query, std::uint64_t len_q,
                                                      const std::uint8_t* target, std::uint64_t len_t,
                                                      std::int16_t match, std::int16_t mismatch, std::int16_t gap);
TradeBestCell<std::int32_t> sw_trade_forward_pass_i32(const std::uint8_t* query, std::uint64_t len_q,
                                                      const std::uint8_t* target, std::uint64_t len_t,
                                                      std::int32_t match, std::int32_t mismatch, std::int32_t gap);
TradeBestCell<std::int64_t> sw_trade_forward_pass_i64(const std::uint8_t* query, std::uint64_t len_q,
                                                      const std::uint8_t* target, std::uint64_t len_t,
                                                      std::int64_t match, std::int64_t mismatch, std::int64_t gap);

// Both spans reversed and ending at the best cell: the first cell, in the
// order fewest query symbols then fewest target symbols, whose global score
// equals the best local score.
TradeStartExtent sw_trade_reverse_pass_i8(const TokenSpan& query, const TokenSpan& target, std::int8_t best,
                                          std::int8_t match, std::int8_t mismatch, std::int8_t gap);
TradeStartExtent sw_trade_reverse_pass_i16(const TokenSpan& query, const TokenSpan& target, std::int16_t best,
                                           std::int16_t match, std::int16_t mismatch, std::int16_t gap);
TradeStartExtent sw_trade_reverse_pass_i32(const TokenSpan& query, const TokenSpan& target, std::int32_t best,
                                           std::int32_t match, std::int32_t mismatch, std::int32_t gap);
TradeStartExtent sw_trade_reverse_pass_i64(const TokenSpan& query, const TokenSpan& target, std::int64_t best,
                                           std::int64_t match, std::int64_t mismatch, std::int64_t gap);

}  // namespace quendril::linear_space
