// Result records returned by the path and path-statistics functions.
#pragma once

#include <cstdint>
#include <string>

#include <nanobind/nanobind.h>

namespace quendril {

namespace nb = nanobind;

// One local or global alignment with its rendered aligned sides.
struct AlignmentResult {
    std::int64_t score = 0;
    std::uint64_t query_start = 0;
    std::uint64_t query_end = 0;
    std::uint64_t target_start = 0;
    std::uint64_t target_end = 0;
    nb::object aligned_query = nb::none();   // strong reference, may be None
    nb::object aligned_target = nb::none();  // strong reference, may be None
    std::string operations;                  // UTF-8, one of "=XID" per column
};

// One alignment path with its CIGAR text and column statistics.
struct AlignmentPath {
    std::int64_t score = 0;
    std::uint64_t query_start = 0;
    std::uint64_t query_end = 0;
    std::uint64_t target_start = 0;
    std::uint64_t target_end = 0;
    std::string operations;
    std::string cigar;
    std::uint64_t matches = 0;
    std::uint64_t mismatches = 0;
    std::uint64_t insertions = 0;
    std::uint64_t deletions = 0;
    std::uint64_t aligned_length = 0;
};

// Discards a partly built result (releases its text and references).
void destroy_alignment_result(AlignmentResult& result) noexcept;

std::string alignment_result_repr(const AlignmentResult& result);
std::string alignment_path_repr(const AlignmentPath& path);

// Registers `AlignmentResult` then `AlignmentPath` on the module.
void register_result_classes(nb::module_& m);

}  // namespace quendril
