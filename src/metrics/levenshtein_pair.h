// Levenshtein on Python inputs: the width slots of its visit table and the
// pair cores behind `levenshtein_score` and `levenshtein_normalized_score`.
#pragma once

#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>

#include "metrics/edit_dispatch.h"

namespace quendril::levenshtein {

namespace nb = nanobind;

// The extra argument of the Levenshtein slots: the score cutoff, -1 = none.
struct LevenshteinVisitor {
    std::int64_t cutoff = -1;
};

// Distance of two token vectors of one width, with the visitor's cutoff.
std::uint64_t levenshtein_visit_u8(const LevenshteinVisitor& visitor, const std::vector<std::uint8_t>& query,
                                   const std::vector<std::uint8_t>& target);
std::uint64_t levenshtein_visit_u16(const LevenshteinVisitor& visitor, const std::vector<std::uint16_t>& query,
                                    const std::vector<std::uint16_t>& target);
std::uint64_t levenshtein_visit_u32(const LevenshteinVisitor& visitor, const std::vector<std::uint32_t>& query,
                                    const std::vector<std::uint32_t>& target);
std::uint64_t levenshtein_visit_u64(const LevenshteinVisitor& visitor, const std::vector<std::uint64_t>& query,
                                    const std::vector<std::uint64_t>& target);

inline constexpr char levenshtein_width_mismatch[] = "levenshtein: mismatched token widths from preprocess";

inline constexpr auto levenshtein_visit_table =
    edit_dispatch::make_visit_table<std::uint64_t, LevenshteinVisitor, levenshtein_width_mismatch,
                                    &levenshtein_visit_u8, &levenshtein_visit_u16, &levenshtein_visit_u32,
                                    &levenshtein_visit_u64>();

// Distance of two Python inputs (byte route or token route), with the cutoff
// (-1 = none). Token-pair errors propagate.
std::int64_t levenshtein_score_impl(nb::handle query, nb::handle target, std::int64_t cutoff);

// 1 - d / max(|query|, |target|) of the distance computed with the cutoff,
// so a capped distance (cutoff + 1) is what is normalised.
double levenshtein_normalized_score_impl(nb::handle query, nb::handle target, std::int64_t cutoff);

}  // namespace quendril::levenshtein
