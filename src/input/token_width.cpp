// Portable token scans and conversions.
#include "input/token_width.h"

#include <cstring>

namespace quendril {

namespace tokens_baseline {

namespace {

// Scans from 0, so an empty array returns 0 as the header promises; the result is widened to 64
// bits unchanged.
template <class T>
std::uint64_t max_of(const void* data, std::size_t count) noexcept {
    const T* p = static_cast<const T*>(data);
    T best = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (p[i] > best) best = p[i];
    return best;
}

// Element-wise static_cast: widening zero-extends and narrowing keeps the low bits, e.g. 16-bit
// 0x1234 becomes 8-bit 0x34.
template <class S, class D>
void convert_from_to(const void* source, void* destination, std::size_t count) noexcept {
    const S* s = static_cast<const S*>(source);
    D* d = static_cast<D*>(destination);
    for (std::size_t i = 0; i < count; ++i) d[i] = static_cast<D>(s[i]);
}

// Second dispatch, on the destination width; any other destination width writes nothing.
template <class S>
void convert_from(const void* source, void* destination, std::uint8_t destination_width, std::size_t count) noexcept {
    switch (destination_width) {
        case 8: convert_from_to<S, std::uint8_t>(source, destination, count); break;
        case 16: convert_from_to<S, std::uint16_t>(source, destination, count); break;
        case 32: convert_from_to<S, std::uint32_t>(source, destination, count); break;
        case 64: convert_from_to<S, std::uint64_t>(source, destination, count); break;
        default: break;
    }
}

}  // namespace

std::uint64_t max_token(const void* data, std::uint8_t width, std::size_t count) noexcept {
    switch (width) {
        case 8: return max_of<std::uint8_t>(data, count);
        case 16: return max_of<std::uint16_t>(data, count);
        case 32: return max_of<std::uint32_t>(data, count);
        case 64: return max_of<std::uint64_t>(data, count);
        // An unsupported width gives 0, the same answer as an empty array.
        default: return 0;
    }
}

void convert_tokens(const void* source, std::uint8_t source_width, void* destination, std::uint8_t destination_width,
                    std::size_t count) noexcept {
    // With no tokens the call returns before either pointer is touched.
    if (count == 0) return;
    // Equal widths need no per-token work; width / 8 is bytes per token, so 100 tokens of 16 bits
    // copy 200 bytes.
    if (source_width == destination_width) {
        std::memcpy(destination, source, count * (source_width / 8));
        return;
    }
    // First dispatch on the source width; convert_from then picks the destination width.
    switch (source_width) {
        case 8: convert_from<std::uint8_t>(source, destination, destination_width, count); break;
        case 16: convert_from<std::uint16_t>(source, destination, destination_width, count); break;
        case 32: convert_from<std::uint32_t>(source, destination, destination_width, count); break;
        case 64: convert_from<std::uint64_t>(source, destination, destination_width, count); break;
        default: break;
    }
}

}  // namespace tokens_baseline

}  // namespace quendril
