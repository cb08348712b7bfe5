// Word helpers for the bit-parallel loops of baseline code.
#pragma once

#include <bit>
#include <cstdint>

namespace quendril::metrics {

// a + b + carry; returns the carry out. Written out as ADC: GCC kept
// _addcarry_u64's sum in a stack slot inside the word loops (a store and a
// reload per word).
inline unsigned char add_with_carry(unsigned char carry, std::uint64_t a, std::uint64_t b,
                                    std::uint64_t& sum) noexcept {
    asm("addb $0xff, %1\n\tadcq %2, %0\n\tsetc %1" : "+r"(a), "+q"(carry) : "r"(b) : "cc");
    sum = a;
    return carry;
}

// Set bits of a word. Baseline x86-64 has no POPCNT, so std::popcount calls
// a libgcc routine; this is the inline SWAR count with one multiply. Files
// built with POPCNT (the AVX2 ones) keep the instruction.
inline int popcount64(std::uint64_t x) noexcept {
#ifdef __POPCNT__
    return std::popcount(x);
#else
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
#endif
}

}  // namespace quendril::metrics
