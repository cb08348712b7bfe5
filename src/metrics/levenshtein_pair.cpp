// Levenshtein on Python inputs: width slots and pair cores.
#include "metrics/levenshtein_pair.h"

#include "metrics/levenshtein.h"

namespace quendril::levenshtein {

namespace {

// Byte route of edit_pair: it reads only the cutoff from the visitor and hands the raw byte spans
// to levenshtein_distance_bytes.
std::uint64_t levenshtein_bytes(const LevenshteinVisitor& visitor, const std::uint8_t* query, std::size_t query_length,
                                const std::uint8_t* target, std::size_t target_length) {
    return levenshtein_distance_bytes(query, query_length, target, target_length, visitor.cutoff);
}

// edit_pair picks the byte route or a width slot of levenshtein_visit_table for the two inputs;
// the outcome carries the distance together with both input lengths.
edit_dispatch::PairOutcome<std::uint64_t> levenshtein_pair(nb::handle query, nb::handle target, std::int64_t cutoff) {
    return edit_dispatch::edit_pair(query, target, LevenshteinVisitor{cutoff}, &levenshtein_bytes,
                                    levenshtein_visit_table);
}

}  // namespace

std::uint64_t levenshtein_visit_u8(const LevenshteinVisitor& visitor, const std::vector<std::uint8_t>& query,
                                   const std::vector<std::uint8_t>& target) {
    // The one-byte slot goes through the same byte entry as the byte route, while the wider slots
    // below go to the bitparallel token kernels.
    return levenshtein_distance_bytes(query.data(), query.size(), target.data(), target.size(), visitor.cutoff);
}

std::uint64_t levenshtein_visit_u16(const LevenshteinVisitor& visitor, const std::vector<std::uint16_t>& query,
                                    const std::vector<std::uint16_t>& target) {
    return levenshtein_bitparallel_u16(query.data(), query.size(), target.data(), target.size(), visitor.cutoff);
}

std::uint64_t levenshtein_visit_u32(const LevenshteinVisitor& visitor, const std::vector<std::uint32_t>& query,
                                    const std::vector<std::uint32_t>& target) {
    return levenshtein_bitparallel_u32(query.data(), query.size(), target.data(), target.size(), visitor.cutoff);
}

std::uint64_t levenshtein_visit_u64(const LevenshteinVisitor& visitor, const std::vector<std::uint64_t>& query,
                                    const std::vector<std::uint64_t>& target) {
    return levenshtein_bitparallel_u64(query.data(), query.size(), target.data(), target.size(), visitor.cutoff);
}

std::int64_t levenshtein_score_impl(nb::handle query, nb::handle target, std::int64_t cutoff) {
    // With a cutoff k >= 0, a distance above k comes back as k + 1; with -1 it is the exact
    // distance.
    return static_cast<std::int64_t>(levenshtein_pair(query, target, cutoff).value);
}

double levenshtein_normalized_score_impl(nb::handle query, nb::handle target, std::int64_t cutoff) {
    auto outcome = levenshtein_pair(query, target, cutoff);
    // The lengths come from the outcome, so they are the ones edit_pair measured. For example, d =
    // 2 with lengths 4 and 5 gives 1 - 2 / 5 = 0.6.
    return true_damerau_levenshtein_normalized(outcome.value, outcome.query_length, outcome.target_length);
}

}  // namespace quendril::levenshtein
