// Byte inputs of the substitution-matrix functions: alphabet indices and
// matrix buffers read in place, batch targets copied out.
#pragma once

#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>

#include "input/input_views.h"

namespace quendril {

namespace nb = nanobind;

// The bytes of a `bytes` or one-byte `str`, read in place (valid while the
// object lives); any other object raises TypeError with `message`.
ByteView require_byte_text(nb::handle object, const char* message);

// One owned byte vector per target, in order; `longest` receives the greatest
// target length (0 without targets). A target that is not a `bytes` or
// one-byte `str` raises TypeError with `message`; targets that cannot be read
// as a sequence raise "targets must be a sequence of target sequences".
std::vector<std::vector<std::uint8_t>> matrix_batch_targets(nb::handle targets, const char* message,
                                                            std::uint64_t& longest);

}  // namespace quendril
