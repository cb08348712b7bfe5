// Portable SWAR instances of the kernels across targets on wrapping 16- and
// 32-bit lanes.
#include "backend_swar/swar_ops.h"
#include "align/kernels/batch_scores.h"
#include "align/kernels/nw_interleaved.h"
#include "align/kernels/sw_interleaved.h"

namespace quendril {

void nw_interleaved_scores_i16(const std::int16_t* query, std::uint64_t query_length, const std::int16_t* targets,
                               const std::int16_t* ends, std::uint64_t columns, std::int16_t match,
                               std::int16_t mismatch, std::int16_t gap_open, std::int16_t gap_extend,
                               std::int16_t* h, std::int16_t* e, std::int64_t* scores) {
    interleaved::nw_interleaved_scores<backend_swar::SwarOps<std::int16_t>>(
        query, query_length, targets, ends, columns, match, mismatch, gap_open, gap_extend, h, e, scores);
}

void nw_interleaved_scores_i32(const std::int32_t* query, std::uint64_t query_length, const std::int32_t* targets,
                               const std::int32_t* ends, std::uint64_t columns, std::int32_t match,
                               std::int32_t mismatch, std::int32_t gap_open, std::int32_t gap_extend,
                               std::int32_t* h, std::int32_t* e, std::int64_t* scores) {
    interleaved::nw_interleaved_scores<backend_swar::SwarOps<std::int32_t>>(
        query, query_length, targets, ends, columns, match, mismatch, gap_open, gap_extend, h, e, scores);
}

void sw_interleaved_scores_i16(const std::int16_t* query, std::uint64_t query_length, const std::int16_t* targets,
                               const std::uint64_t* lengths, std::uint64_t count, std::int16_t match,
                               std::int16_t mismatch, std::int16_t gap_open, std::int16_t gap_extend,
                               std::int16_t* h, std::int16_t* e, std::int64_t* scores) {
    interleaved::sw_interleaved_scores<backend_swar::SwarOps<std::int16_t>>(
        query, query_length, targets, lengths, count, match, mismatch, gap_open, gap_extend, h, e, scores);
}

void sw_interleaved_scores_i32(const std::int32_t* query, std::uint64_t query_length, const std::int32_t* targets,
                               const std::uint64_t* lengths, std::uint64_t count, std::int32_t match,
                               std::int32_t mismatch, std::int32_t gap_open, std::int32_t gap_extend,
                               std::int32_t* h, std::int32_t* e, std::int64_t* scores) {
    interleaved::sw_interleaved_scores<backend_swar::SwarOps<std::int32_t>>(
        query, query_length, targets, lengths, count, match, mismatch, gap_open, gap_extend, h, e, scores);
}

}  // namespace quendril
