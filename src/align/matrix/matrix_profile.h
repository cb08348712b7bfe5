// Rows of striped substitution-matrix profiles from 32-entry lookup tables,
// one definition per backend (byte shuffles with AVX2, entry by entry in the
// portable one).
#pragma once

#include <cstdint>

namespace quendril::matrix {

// Row r of `rows` rows, `row_length` entries each (a multiple of 32 for the
// 8-bit form, of 16 for the 16-bit one), written to out + r x row_length:
// entry k is tables[r x 32 + slots[k]], every slot below 32.
void matrix_profile_rows_i8(std::int8_t* out, const std::uint8_t* slots, std::uint64_t row_length,
                            const std::int8_t* tables, std::uint64_t rows);
void matrix_profile_rows_i16(std::int16_t* out, const std::uint8_t* slots, std::uint64_t row_length,
                             const std::int8_t* tables, std::uint64_t rows);

}  // namespace quendril::matrix
