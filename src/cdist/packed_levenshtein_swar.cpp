// The portable module's all-pairs functions refuse before scoring, so the
// packed kernel is never called there; this definition only keeps it linking.
#include <stdexcept>

#include "cdist/packed_levenshtein.h"

namespace quendril::cdist_simd {

void levenshtein_packed(unsigned, const std::uint8_t* const*, const std::uint64_t*, unsigned,
                        const PackedTargetsView&, std::int64_t* const*, double* const*) {
    throw std::logic_error("levenshtein_packed has no portable kernel");
}

}  // namespace quendril::cdist_simd
