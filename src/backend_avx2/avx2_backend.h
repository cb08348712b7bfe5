// The AVX2 backend: its descriptor, its processor probe and the AVX2 loops
// that its run-time picks choose. Declarations only: seen by baseline and
// AVX2 units alike.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bindings/backend.h"

namespace quendril::backend_avx2 {

// True when the processor and OS support AVX2 (the compiler runtime's probe,
// filled among the load-time initialisers).
bool cpu_has_avx2() noexcept;

// Docstring "x86 AVX2 alignment backend.", the AVX2 probe, every entry.
extern const BackendDescriptor descriptor;

// Positions below n at which two byte runs differ, 32 at a time. Both runs
// may be read up to `readable` bytes (n or more): where they hold n rounded
// up to 32, the last block is read whole and masked, else it is finished 16
// and then one byte at a time. AVX2 only.
std::uint64_t count_differing_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n,
                                    std::size_t readable);

}  // namespace quendril::backend_avx2

// The 256-bit token loops of input/token_width.h. AVX2 only.
namespace quendril::tokens_avx2 {

std::uint64_t max_token(const void* data, std::uint8_t width, std::size_t count) noexcept;
void convert_tokens(const void* source, std::uint8_t source_width, void* destination, std::uint8_t destination_width,
                    std::size_t count) noexcept;

}  // namespace quendril::tokens_avx2
