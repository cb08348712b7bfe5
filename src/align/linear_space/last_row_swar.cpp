// Portable SWAR instances of the striped linear-gap row kernels.
#include "backend_swar/swar_ops.h"
#include "align/linear_space/last_row_kernels.h"
#include "align/linear_space/last_row_striped.h"

namespace quendril::linear_space {

namespace {

using backend_swar::SwarOps;

}  // namespace

#define QUENDRIL_LINEAR_VECTOR_MEMBERS(suffix, T)                                                                     \
    void nw_last_row_vector_##suffix(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols,             \
                                     std::uint64_t n, T match, T mismatch, T gap, T* out, T* work) {                  \
        nw_last_row_striped<SwarOps<T>>(rows, m, cols, n, match, mismatch, gap, out, work);                           \
    }                                                                                                                 \
    void sw_best_cell_vector_##suffix(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols,            \
                                      std::uint64_t n, T match, T mismatch, T gap, T& score, std::uint64_t& row,      \
                                      std::uint64_t& column, T* work) {                                               \
        sw_best_cell_striped<SwarOps<T>>(rows, m, cols, n, match, mismatch, gap, score, row, column, work);           \
    }                                                                                                                 \
    void nw_first_equal_vector_##suffix(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols,          \
                                        std::uint64_t n, T match, T mismatch, T gap, T best, std::uint64_t& row,      \
                                        std::uint64_t& column, T* work) {                                             \
        nw_first_equal_striped<SwarOps<T>>(rows, m, cols, n, match, mismatch, gap, best, row, column, work);          \
    }

QUENDRIL_LINEAR_VECTOR_MEMBERS(i16, std::int16_t)
QUENDRIL_LINEAR_VECTOR_MEMBERS(i32, std::int32_t)
QUENDRIL_LINEAR_VECTOR_MEMBERS(i64, std::int64_t)

#undef QUENDRIL_LINEAR_VECTOR_MEMBERS

}  // namespace quendril::linear_space
