// Distinct symbols of 8-bit token sequences, with a 256-entry row table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quendril {

// Symbol -> row table of the compaction helpers; 0xFFFF means absent.
using SymbolRowTable = std::array<std::uint16_t, 256>;
inline constexpr std::uint16_t kAbsentSymbolRow = 0xFFFF;

// Distinct bytes of data in order of first occurrence; symbol_row maps each
// to its index, every other entry becomes 0xFFFF.
std::vector<std::uint8_t> compact_alphabet_u8(const std::uint8_t* data, std::uint64_t length,
                                              SymbolRowTable& symbol_row);

// The same over the concatenation of several sequences, in list order.
std::vector<std::uint8_t> compact_alphabet_batch_u8(const std::vector<std::vector<std::uint8_t>>& sequences,
                                                    SymbolRowTable& symbol_row);

}  // namespace quendril
