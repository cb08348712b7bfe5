// Score orderings: plain comparisons, no secondary key.
#include "cdist/score_order.h"

namespace quendril::cdist {

bool score_greater_i64(std::int64_t a, std::int64_t b) noexcept { return a > b; }
bool score_greater_f64(double a, double b) noexcept { return a > b; }
bool score_less_i64(std::int64_t a, std::int64_t b) noexcept { return a < b; }
bool score_less_f64(double a, double b) noexcept { return a < b; }

}  // namespace quendril::cdist
