// Python classes for AlignmentResult and AlignmentPath.
#include "bindings/result_classes.h"

#include <sstream>

#include <nanobind/stl/string.h>

namespace quendril {

// Releases the result's storage in place; after this `operations` is empty and both aligned sides
// hold no reference.
void destroy_alignment_result(AlignmentResult& result) noexcept {
    // Swapping with a temporary frees the string's buffer, which `clear()` would keep allocated.
    std::string().swap(result.operations);
    // `reset` drops this record's strong reference to the Python object.
    result.aligned_target.reset();
    result.aligned_query.reset();
}

namespace {

// Shared by both reprs: `Record` needs `score` and the four span fields, and spans print
// half-open, so query_start 2 and query_end 5 give "query=[2, 5)".
template <class Record>
void write_spans(std::ostringstream& out, const Record& r) {
    out << "score=" << r.score << ", query=[" << r.query_start << ", " << r.query_end << "), target=["
        << r.target_start << ", " << r.target_end << ")";
}

}  // namespace

std::string alignment_result_repr(const AlignmentResult& result) {
    std::ostringstream out;
    // The classic locale keeps numbers free of grouping separators under any global locale, so
    // 12345 prints as "12345" and not "12,345".
    out.imbue(std::locale::classic());
    out << "AlignmentResult(";
    write_spans(out, result);
    // The aligned sides are left out of the repr; only the operations text follows the spans.
    out << ", operations='" << result.operations << "')";
    return out.str();
}

std::string alignment_path_repr(const AlignmentPath& path) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "AlignmentPath(";
    write_spans(out, path);
    // The repr shows the CIGAR text but none of the column counts.
    out << ", cigar='" << path.cigar << "')";
    return out.str();
}

void register_result_classes(nb::module_& m) {
    // Python may build this class through keywords, and each default matches the struct's default
    // member value; every field is then read-only.
    nb::class_<AlignmentResult>(m, "AlignmentResult")
        .def(
            "__init__",
            [](AlignmentResult* self, std::int64_t score, std::uint64_t query_start, std::uint64_t query_end,
               std::uint64_t target_start, std::uint64_t target_end, nb::object aligned_query,
               nb::object aligned_target, std::string operations) {
                // nanobind hands over raw storage, so the record is built there with placement
                // new; the two objects and the string are moved in, not copied.
                new (self) AlignmentResult{score,          query_start,    query_end,
                                           target_start,   target_end,     std::move(aligned_query),
                                           std::move(aligned_target), std::move(operations)};
            },
            nb::arg("score") = 0, nb::arg("query_start") = 0, nb::arg("query_end") = 0,
            nb::arg("target_start") = 0, nb::arg("target_end") = 0, nb::arg("aligned_query") = nb::none(),
            nb::arg("aligned_target") = nb::none(), nb::arg("operations") = "")
        .def_ro("score", &AlignmentResult::score)
        .def_ro("query_start", &AlignmentResult::query_start)
        .def_ro("query_end", &AlignmentResult::query_end)
        .def_ro("target_start", &AlignmentResult::target_start)
        .def_ro("target_end", &AlignmentResult::target_end)
        .def_prop_ro("aligned_query", [](const AlignmentResult& r) { return r.aligned_query; })
        .def_prop_ro("aligned_target", [](const AlignmentResult& r) { return r.aligned_target; })
        .def_ro("operations", &AlignmentResult::operations)
        .def("__repr__", &alignment_result_repr);

    // With no `__init__` binding, Python can read these records but cannot construct them.
    nb::class_<AlignmentPath>(m, "AlignmentPath")
        .def_ro("score", &AlignmentPath::score)
        .def_ro("query_start", &AlignmentPath::query_start)
        .def_ro("query_end", &AlignmentPath::query_end)
        .def_ro("target_start", &AlignmentPath::target_start)
        .def_ro("target_end", &AlignmentPath::target_end)
        .def_ro("operations", &AlignmentPath::operations)
        .def_ro("cigar", &AlignmentPath::cigar)
        .def_ro("matches", &AlignmentPath::matches)
        .def_ro("mismatches", &AlignmentPath::mismatches)
        .def_ro("insertions", &AlignmentPath::insertions)
        .def_ro("deletions", &AlignmentPath::deletions)
        .def_ro("aligned_length", &AlignmentPath::aligned_length)
        .def("__repr__", &alignment_path_repr);
}

}  // namespace quendril
