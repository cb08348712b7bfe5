// Release of alignment pairs.
#include "input/alignment_pair.h"

namespace quendril {

void destroy_alignment_pair(AlignmentPair& pair) noexcept {
    std::vector<std::uint8_t>().swap(pair.target_tokens);
    std::vector<std::uint8_t>().swap(pair.query_tokens);
}

}  // namespace quendril
