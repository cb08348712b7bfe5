// Symbol -> 64-bit match mask for queries of at most 64 symbols. Included by
// baseline translation units only (it holds templates).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace quendril::metrics {

// One-word pattern store. Bytes use a direct 256-entry table; wider tokens
// use an open-addressing table of 128 slots, which never fills because a
// one-word query has at most 64 distinct symbols. An absent symbol reads as 0.
template <class T>
class WordPatterns {
public:
    WordPatterns(const T* query, std::size_t length) {
        std::uint64_t bit = 1;  // a running bit: a variable shift costs three operations
        for (std::size_t i = 0; i < length; ++i, bit <<= 1) slot(query[i]) |= bit;
    }

    std::uint64_t get(T symbol) const {
        if constexpr (sizeof(T) == 1) {
            return masks_[symbol];
        } else {
            for (std::size_t i = home(symbol);; i = (i + 1) & (kSlots - 1)) {
                if (!used_[i]) return 0;
                if (keys_[i] == symbol) return masks_[i];
            }
        }
    }

private:
    static constexpr std::size_t kSlots = sizeof(T) == 1 ? 256 : 128;

    static std::size_t home(T symbol) {
        // Fibonacci hashing: the top 7 bits of the product pick the slot.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(symbol) * 0x9E3779B97F4A7C15ull) >> 57);
    }

    std::uint64_t& slot(T symbol) {
        if constexpr (sizeof(T) == 1) {
            return masks_[symbol];
        } else {
            std::size_t i = home(symbol);
            while (used_[i] && keys_[i] != symbol) i = (i + 1) & (kSlots - 1);
            if (!used_[i]) {
                used_[i] = true;
                keys_[i] = symbol;
            }
            return masks_[i];
        }
    }

    std::array<std::uint64_t, kSlots> masks_{};
    std::array<T, (sizeof(T) == 1 ? 1 : kSlots)> keys_{};
    std::array<bool, (sizeof(T) == 1 ? 1 : kSlots)> used_{};
};

}  // namespace quendril::metrics
