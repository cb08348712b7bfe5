// Portable rows of striped substitution-matrix profiles, entry by entry.
#include "align/matrix/matrix_profile.h"

namespace quendril::matrix {

namespace {

// Gives the same entries as the AVX2 form, one at a time, with no multiple-of condition on
// row_length. Each int8 entry converts to T with its sign kept, and a slot must stay below 32 to
// read its own row's table.
template <class T>
void profile_rows(T* out, const std::uint8_t* slots, std::uint64_t row_length, const std::int8_t* tables,
                  std::uint64_t rows) {
    for (std::uint64_t r = 0; r < rows; ++r) {
        for (std::uint64_t k = 0; k < row_length; ++k) out[r * row_length + k] = tables[r * 32 + slots[k]];
    }
}

}  // namespace

// Both widths share profile_rows.
void matrix_profile_rows_i8(std::int8_t* out, const std::uint8_t* slots, std::uint64_t row_length,
                            const std::int8_t* tables, std::uint64_t rows) {
    profile_rows(out, slots, row_length, tables, rows);
}

void matrix_profile_rows_i16(std::int16_t* out, const std::uint8_t* slots, std::uint64_t row_length,
                             const std::int8_t* tables, std::uint64_t rows) {
    profile_rows(out, slots, row_length, tables, rows);
}

}  // namespace quendril::matrix
