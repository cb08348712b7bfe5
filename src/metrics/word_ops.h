// Word helpers for the bit-parallel loops of baseline code.
#pragma once

#include <bit>
#include <cstddef>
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

// s[0..N) += u[0..N) as one multi-word number (N <= 4), with a carry in and
// out: one ADC chain in the flags. Word by word, each carry took a round trip
// through a register (three dependent instructions per word).
template <std::size_t N>
[[gnu::always_inline]] inline unsigned char add_words(unsigned char carry, std::uint64_t* s,
                                                      const std::uint64_t* u) noexcept {
    static_assert(N >= 1 && N <= 4);
    if constexpr (N == 1) {
        asm("addb $0xff, %[c]\n\tadcq %[u0], %[s0]\n\tsetc %[c]"
            : [s0] "+r"(s[0]), [c] "+q"(carry)
            : [u0] "r"(u[0])
            : "cc");
    } else if constexpr (N == 2) {
        asm("addb $0xff, %[c]\n\tadcq %[u0], %[s0]\n\tadcq %[u1], %[s1]\n\tsetc %[c]"
            : [s0] "+r"(s[0]), [s1] "+r"(s[1]), [c] "+q"(carry)
            : [u0] "r"(u[0]), [u1] "r"(u[1])
            : "cc");
    } else if constexpr (N == 3) {
        asm("addb $0xff, %[c]\n\tadcq %[u0], %[s0]\n\tadcq %[u1], %[s1]\n\tadcq %[u2], %[s2]\n\tsetc %[c]"
            : [s0] "+r"(s[0]), [s1] "+r"(s[1]), [s2] "+r"(s[2]), [c] "+q"(carry)
            : [u0] "r"(u[0]), [u1] "r"(u[1]), [u2] "r"(u[2])
            : "cc");
    } else {
        asm("addb $0xff, %[c]\n\tadcq %[u0], %[s0]\n\tadcq %[u1], %[s1]\n\tadcq %[u2], %[s2]\n\t"
            "adcq %[u3], %[s3]\n\tsetc %[c]"
            : [s0] "+r"(s[0]), [s1] "+r"(s[1]), [s2] "+r"(s[2]), [s3] "+r"(s[3]), [c] "+q"(carry)
            : [u0] "r"(u[0]), [u1] "r"(u[1]), [u2] "r"(u[2]), [u3] "r"(u[3])
            : "cc");
    }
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
