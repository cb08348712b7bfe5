// AVX2 rows of striped substitution-matrix profiles: each 32-entry table
// looked up by 16 or 32 slots at a time, a byte shuffle per half table and a
// blend on bit 4 of the slot.
#include <immintrin.h>

#include "align/matrix/matrix_profile.h"

namespace quendril::matrix {

// Each step handles 32 slots, so row_length must be a multiple of 32. _mm256_shuffle_epi8 looks up
// within each 128-bit lane by the low 4 bits of an index. Each half table is therefore broadcast
// to both lanes, and the two lookups are blended on bit 4.
void matrix_profile_rows_i8(std::int8_t* out, const std::uint8_t* slots, std::uint64_t row_length,
                            const std::int8_t* tables, std::uint64_t rows) {
    for (std::uint64_t r = 0; r < rows; ++r) {
        const std::int8_t* table = tables + r * 32;
        const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
        const __m256i high =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16)));
        std::int8_t* row = out + r * row_length;
        for (std::uint64_t k = 0; k < row_length; k += 32) {
            const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(slots + k));
            const __m256i upper = _mm256_slli_epi16(index, 3);  // bit 4 to each byte's top bit
            // For slot 21 (binary 10101) both shuffles read position 5. The shift moves bit 4 to
            // bit 7, so the blend takes high[5], which is table[21]. Slots below 32 keep bit 7
            // clear, so neither shuffle zeroes a byte.
            const __m256i entries =
                _mm256_blendv_epi8(_mm256_shuffle_epi8(low, index), _mm256_shuffle_epi8(high, index), upper);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + k), entries);
        }
    }
}

// Each step handles 16 slots with 128-bit shuffles. The bytes are sign-extended to 16-bit entries
// and stored as 32 bytes, so row_length must be a multiple of 16.
void matrix_profile_rows_i16(std::int16_t* out, const std::uint8_t* slots, std::uint64_t row_length,
                             const std::int8_t* tables, std::uint64_t rows) {
    for (std::uint64_t r = 0; r < rows; ++r) {
        const std::int8_t* table = tables + r * 32;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16));
        std::int16_t* row = out + r * row_length;
        for (std::uint64_t k = 0; k < row_length; k += 16) {
            const __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(slots + k));
            const __m128i upper = _mm_slli_epi16(index, 3);
            const __m128i entries =
                _mm_blendv_epi8(_mm_shuffle_epi8(low, index), _mm_shuffle_epi8(high, index), upper);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + k), _mm256_cvtepi8_epi16(entries));
        }
    }
}

}  // namespace quendril::matrix
