// Token scans and width conversions on raw arrays of unsigned tokens.
// Seen by baseline and backend code alike: declarations only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril {

// Largest of `count` unsigned tokens of `width` bits (8, 16, 32 or 64) at
// `data`; 0 when `count` is 0. Defined by the backend, which may pick a
// faster loop at run time.
std::uint64_t max_token(const void* data, std::uint8_t width, std::size_t count) noexcept;

// Writes the `count` tokens of `source_width` bits at `source` to
// `destination` as `destination_width`-bit tokens, in order: widening keeps
// the value, narrowing keeps its low bits. Both widths are 8, 16, 32 or 64.
// Defined by the backend, which may pick a faster loop at run time.
void convert_tokens(const void* source, std::uint8_t source_width, void* destination, std::uint8_t destination_width,
                    std::size_t count) noexcept;

// The portable loops.
namespace tokens_baseline {
std::uint64_t max_token(const void* data, std::uint8_t width, std::size_t count) noexcept;
void convert_tokens(const void* source, std::uint8_t source_width, void* destination, std::uint8_t destination_width,
                    std::size_t count) noexcept;
}  // namespace tokens_baseline

}  // namespace quendril
