// Distinct-symbol lists of 8-bit token sequences.
#include "input/compact_alphabet.h"

#include <algorithm>

namespace quendril {

namespace {

// Appends each byte the first time it is seen and records its index, e.g. 'b', 'a', 'b' give
// symbols {'b', 'a'} with rows 0 and 1.
void collect_symbols(const std::uint8_t* data, std::uint64_t length, SymbolRowTable& symbol_row,
                     std::vector<std::uint8_t>& symbols) {
    for (std::uint64_t i = 0; i < length; ++i) {
        const std::uint8_t b = data[i];
        // Rows are uint16 so that indices 0..255 never collide with the 0xFFFF absent marker.
        if (symbol_row[b] == kAbsentSymbolRow) {
            symbol_row[b] = static_cast<std::uint16_t>(symbols.size());
            symbols.push_back(b);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> compact_alphabet_u8(const std::uint8_t* data, std::uint64_t length,
                                              SymbolRowTable& symbol_row) {
    // The table is cleared even for empty input, so no rows from a previous call remain.
    symbol_row.fill(kAbsentSymbolRow);
    std::vector<std::uint8_t> symbols;
    if (length == 0) return symbols;
    symbols.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(length, 256)));
    collect_symbols(data, length, symbol_row, symbols);
    return symbols;
}

std::vector<std::uint8_t> compact_alphabet_batch_u8(const std::vector<std::vector<std::uint8_t>>& sequences,
                                                    SymbolRowTable& symbol_row) {
    symbol_row.fill(kAbsentSymbolRow);
    std::vector<std::uint8_t> symbols;
    // There can be at most 256 distinct bytes, so this reservation suffices for any number of
    // sequences.
    symbols.reserve(256);
    for (const auto& sequence : sequences) collect_symbols(sequence.data(), sequence.size(), symbol_row, symbols);
    return symbols;
}

}  // namespace quendril
