// Turns a Python text argument into the byte string the encoders read.
#pragma once

#include <string>

#include <nanobind/nanobind.h>

namespace quendril::phonetic {

// bytes and one-byte str are copied as they are; a wider str keeps its code
// points up to 127. Anything else raises TypeError.
std::string phonetic_input(nanobind::handle object);

}  // namespace quendril::phonetic
