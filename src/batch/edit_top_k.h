// Top-k entries of true Damerau-Levenshtein, Indel and Hamming: score every
// target, then keep the k best (distances: lowest; similarities: highest).
#pragma once

#include <cstdint>

#include <nanobind/nanobind.h>

namespace quendril::batch {

namespace nb = nanobind;

// Each refuses a single str or bytes as `targets` (TypeError "targets must be
// an iterable of target sequences, not a single str/bytes"), reads `targets`
// once and returns the list of select_top_k_int / select_top_k_float.
nb::list true_damerau_levenshtein_top_k(nb::handle query, nb::handle targets, std::uint64_t k);
nb::list true_damerau_levenshtein_normalized_top_k(nb::handle query, nb::handle targets, std::uint64_t k);
nb::list indel_top_k(nb::handle query, nb::handle targets, std::uint64_t k);
nb::list indel_normalized_top_k(nb::handle query, nb::handle targets, std::uint64_t k);
nb::list hamming_top_k(nb::handle query, nb::handle targets, std::uint64_t k);
nb::list hamming_normalized_top_k(nb::handle query, nb::handle targets, std::uint64_t k);

}  // namespace quendril::batch
