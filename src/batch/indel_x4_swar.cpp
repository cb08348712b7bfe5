// Portable SWAR instance of the four-lane Indel kernel.
#include "backend_swar/swar_ops.h"
#include "batch/indel_x4.h"

namespace quendril::batch_kernels {

void indel_x4(const std::uint8_t* query, std::uint64_t query_length, const std::uint8_t* const* targets,
              const std::uint64_t* lengths, std::uint64_t count, std::int64_t* out) {
    indel_x4_body<backend_swar::SwarOps<std::uint64_t>>(query, query_length, targets, lengths, count, out);
}

}  // namespace quendril::batch_kernels
