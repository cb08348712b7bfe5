// 256-bit token scans and width conversions; reached only when the CPU has AVX2.
#include <immintrin.h>

#include <cstring>

#include "backend_avx2/avx2_backend.h"

namespace quendril::tokens_avx2 {

namespace {

// Unaligned load and store, so token arrays need no 32-byte alignment.
__m256i load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
void store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }

// The accumulator starts at zero, which is the least unsigned token, so only real tokens can raise
// it.
std::uint64_t max_u8(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    std::uint8_t best = 0;
    // The vector pass runs only for at least one whole block of 32 bytes; shorter arrays go
    // straight to the scalar tail.
    if (n >= 32) {
        __m256i acc = _mm256_setzero_si256();
        for (; i + 32 <= n; i += 32) acc = _mm256_max_epu8(acc, load(p + i));
        // Folds the high 128-bit half onto the low one; the byte shifts by 8, 4, 2 and 1 then
        // halve the live lanes each time, until lane 0 holds the largest of all 32.
        __m128i m = _mm_max_epu8(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        m = _mm_max_epu8(m, _mm_srli_si128(m, 8));
        m = _mm_max_epu8(m, _mm_srli_si128(m, 4));
        m = _mm_max_epu8(m, _mm_srli_si128(m, 2));
        m = _mm_max_epu8(m, _mm_srli_si128(m, 1));
        // Only the low byte of the extracted 32 bits is lane 0; the cast drops the rest.
        best = static_cast<std::uint8_t>(_mm_cvtsi128_si32(m));
    }
    // The scalar tail covers the n mod 32 leftover tokens and continues from the vector result.
    for (; i < n; ++i)
        if (p[i] > best) best = p[i];
    return best;
}

// Same scheme with sixteen 16-bit lanes; the fold stops at a 2-byte shift because one lane is two
// bytes.
std::uint64_t max_u16(const std::uint16_t* p, std::size_t n) {
    std::size_t i = 0;
    std::uint16_t best = 0;
    if (n >= 16) {
        __m256i acc = _mm256_setzero_si256();
        for (; i + 16 <= n; i += 16) acc = _mm256_max_epu16(acc, load(p + i));
        __m128i m = _mm_max_epu16(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        m = _mm_max_epu16(m, _mm_srli_si128(m, 8));
        m = _mm_max_epu16(m, _mm_srli_si128(m, 4));
        m = _mm_max_epu16(m, _mm_srli_si128(m, 2));
        best = static_cast<std::uint16_t>(_mm_cvtsi128_si32(m));
    }
    for (; i < n; ++i)
        if (p[i] > best) best = p[i];
    return best;
}

// Eight 32-bit lanes; the fold stops at a 4-byte shift, one lane.
std::uint64_t max_u32(const std::uint32_t* p, std::size_t n) {
    std::size_t i = 0;
    std::uint32_t best = 0;
    if (n >= 8) {
        __m256i acc = _mm256_setzero_si256();
        for (; i + 8 <= n; i += 8) acc = _mm256_max_epu32(acc, load(p + i));
        __m128i m = _mm_max_epu32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        m = _mm_max_epu32(m, _mm_srli_si128(m, 8));
        m = _mm_max_epu32(m, _mm_srli_si128(m, 4));
        best = static_cast<std::uint32_t>(_mm_cvtsi128_si32(m));
    }
    for (; i < n; ++i)
        if (p[i] > best) best = p[i];
    return best;
}

// AVX2 has no unsigned 64-bit max instruction, so 64-bit tokens take a plain loop.
std::uint64_t max_u64(const std::uint64_t* p, std::size_t n) {
    std::uint64_t best = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] > best) best = p[i];
    return best;
}

// Narrowing packs saturate, so each lane is first masked to the bits it keeps;
// the packs interleave the two 128-bit halves, which the permute undoes.
__m256i pack_u32_to_u16(__m256i a, __m256i b) {
    // The pack saturates signed 32-bit input to 16 bits, so masking first keeps the low bits:
    // 0x12345 would saturate to 0xFFFF, but masked it packs to 0x2345.
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    __m256i packed = _mm256_packus_epi32(_mm256_and_si256(a, low16), _mm256_and_si256(b, low16));
    // The pack yields a0-3, b0-3, a4-7, b4-7 as 64-bit quarters; 0xD8 selects quarters 0, 2, 1, 3,
    // giving a0-7 and then b0-7.
    return _mm256_permute4x64_epi64(packed, 0xD8);
}

__m256i pack_u16_to_u8(__m256i a, __m256i b) {
    // The mask to 0xFF per 16-bit lane keeps the pack from saturating, as in the 32-to-16 case.
    const __m256i low8 = _mm256_set1_epi16(0xFF);
    __m256i packed = _mm256_packus_epi16(_mm256_and_si256(a, low8), _mm256_and_si256(b, low8));
    return _mm256_permute4x64_epi64(packed, 0xD8);
}

// The low 32 bits of eight 64-bit tokens (four in `a`, then four in `b`).
__m256i low_u32_of_u64(__m256i a, __m256i b) {
    // Indices 0, 2, 4, 6 gather the low 32-bit halves of the four 64-bit tokens into the low 128
    // bits; 1, 3, 5, 7 park the high halves above.
    const __m256i even = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    __m256i pa = _mm256_permutevar8x32_epi32(a, even);
    __m256i pb = _mm256_permutevar8x32_epi32(b, even);
    // 0x20 joins the low 128 bits of pa and of pb, giving a's four low halves and then b's.
    return _mm256_permute2x128_si256(pa, pb, 0x20);
}

// Runs `step` over whole blocks of `Block` tokens, then converts the tail one
// token at a time.
template <class S, class D, std::size_t Block, class Step>
void convert_loop(const void* source, void* destination, std::size_t n, Step step) {
    const S* s = static_cast<const S*>(source);
    D* d = static_cast<D*>(destination);
    std::size_t i = 0;
    // Block matches what one step reads and writes as whole vectors, so no step touches memory
    // past its block.
    for (; i + Block <= n; i += Block) step(s + i, d + i);
    // The scalar cast gives the same value as the vector path for each leftover token.
    for (; i < n; ++i) d[i] = static_cast<D>(s[i]);
}

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

void convert_from_u8(const void* s, void* d, std::uint8_t width, std::size_t n) {
    switch (width) {
        case 16:
            // Sixteen bytes are read as 128 bits and zero-extended to sixteen 16-bit tokens, one
            // 256-bit store.
            convert_loop<u8, u16, 16>(s, d, n, [](const u8* in, u16* out) {
                store(out, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
            });
            break;
        case 32:
            // _mm_loadl_epi64 reads 8 bytes, exactly the block of eight tokens.
            convert_loop<u8, u32, 8>(s, d, n, [](const u8* in, u32* out) {
                store(out, _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in))));
            });
            break;
        case 64:
            convert_loop<u8, u64, 4>(s, d, n, [](const u8* in, u64* out) {
                // A 4-byte memcpy reads exactly the block's four tokens without an unaligned int
                // load.
                std::int32_t four;
                std::memcpy(&four, in, 4);
                store(out, _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(four)));
            });
            break;
        default: break;
    }
}

void convert_from_u16(const void* s, void* d, std::uint8_t width, std::size_t n) {
    switch (width) {
        case 8:
            // Two loads hold 32 16-bit tokens, packed into one 32-byte store.
            convert_loop<u16, u8, 32>(s, d, n, [](const u16* in, u8* out) {
                store(out, pack_u16_to_u8(load(in), load(in + 16)));
            });
            break;
        case 32:
            convert_loop<u16, u32, 8>(s, d, n, [](const u16* in, u32* out) {
                store(out, _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
            });
            break;
        case 64:
            convert_loop<u16, u64, 4>(s, d, n, [](const u16* in, u64* out) {
                store(out, _mm256_cvtepu16_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in))));
            });
            break;
        default: break;
    }
}

void convert_from_u32(const void* s, void* d, std::uint8_t width, std::size_t n) {
    switch (width) {
        case 8:
            // Four loads of eight tokens: two packs give 16-bit tokens in order, and the final
            // pack keeps their low 8 bits, which are the low 8 bits of the originals.
            convert_loop<u32, u8, 32>(s, d, n, [](const u32* in, u8* out) {
                __m256i lo = pack_u32_to_u16(load(in), load(in + 8));
                __m256i hi = pack_u32_to_u16(load(in + 16), load(in + 24));
                store(out, pack_u16_to_u8(lo, hi));
            });
            break;
        case 16:
            convert_loop<u32, u16, 16>(s, d, n, [](const u32* in, u16* out) {
                store(out, pack_u32_to_u16(load(in), load(in + 8)));
            });
            break;
        case 64:
            convert_loop<u32, u64, 4>(s, d, n, [](const u32* in, u64* out) {
                // A 128-bit load is four 32-bit tokens, zero-extended to four 64-bit ones.
                store(out, _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
            });
            break;
        default: break;
    }
}

void convert_from_u64(const void* s, void* d, std::uint8_t width, std::size_t n) {
    switch (width) {
        case 8:
            convert_loop<u64, u8, 32>(s, d, n, [](const u64* in, u8* out) {
                // Thirty-two 64-bit tokens: four gathers of low halves, two packs to 16 bits, one
                // pack to 8 bits.
                __m256i w0 = pack_u32_to_u16(low_u32_of_u64(load(in), load(in + 4)),
                                             low_u32_of_u64(load(in + 8), load(in + 12)));
                __m256i w1 = pack_u32_to_u16(low_u32_of_u64(load(in + 16), load(in + 20)),
                                             low_u32_of_u64(load(in + 24), load(in + 28)));
                store(out, pack_u16_to_u8(w0, w1));
            });
            break;
        case 16:
            convert_loop<u64, u16, 16>(s, d, n, [](const u64* in, u16* out) {
                store(out, pack_u32_to_u16(low_u32_of_u64(load(in), load(in + 4)),
                                           low_u32_of_u64(load(in + 8), load(in + 12))));
            });
            break;
        case 32:
            convert_loop<u64, u32, 8>(s, d, n, [](const u64* in, u32* out) {
                store(out, low_u32_of_u64(load(in), load(in + 4)));
            });
            break;
        default: break;
    }
}

}  // namespace

// Any other width returns 0, as the portable loop does.
std::uint64_t max_token(const void* data, std::uint8_t width, std::size_t count) noexcept {
    switch (width) {
        case 8: return max_u8(static_cast<const u8*>(data), count);
        case 16: return max_u16(static_cast<const u16*>(data), count);
        case 32: return max_u32(static_cast<const u32*>(data), count);
        case 64: return max_u64(static_cast<const u64*>(data), count);
        default: return 0;
    }
}

void convert_tokens(const void* source, std::uint8_t source_width, void* destination, std::uint8_t destination_width,
                    std::size_t count) noexcept {
    // Same early exits as the portable loop: no work on zero tokens, and a byte copy on equal
    // widths.
    if (count == 0) return;
    if (source_width == destination_width) {
        std::memcpy(destination, source, count * (source_width / 8));
        return;
    }
    // The inner function dispatches on the destination width; an unsupported pair of widths writes
    // nothing.
    switch (source_width) {
        case 8: convert_from_u8(source, destination, destination_width, count); break;
        case 16: convert_from_u16(source, destination, destination_width, count); break;
        case 32: convert_from_u32(source, destination, destination_width, count); break;
        case 64: convert_from_u64(source, destination, destination_width, count); break;
        default: break;
    }
}

}  // namespace quendril::tokens_avx2
