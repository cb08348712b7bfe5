// Jaro similarity by a bit-parallel match search over several words, for
// inputs above one word on either side. Same value as the scalar form.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril::metrics {

struct ByteTable;

double jaro_multiword(const std::uint8_t* a, std::size_t a_length, const std::uint8_t* b, std::size_t b_length);
// The same on the byte table of `a`, built once for many targets.
double jaro_multiword(const ByteTable& table, const std::uint8_t* a, std::size_t a_length, const std::uint8_t* b,
                      std::size_t b_length);
double jaro_multiword(const std::uint16_t* a, std::size_t a_length, const std::uint16_t* b, std::size_t b_length);
double jaro_multiword(const std::uint32_t* a, std::size_t a_length, const std::uint32_t* b, std::size_t b_length);
double jaro_multiword(const std::uint64_t* a, std::size_t a_length, const std::uint64_t* b, std::size_t b_length);

}  // namespace quendril::metrics
