// Test-only module: calls the four-lane kernels of the edit family directly,
// with the arguments no registered function passes (per-lane cutoffs, a
// `longest` of the caller's choice, the Indel kernel). Each call returns the
// results and the guard cells written after them, which must stay untouched.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/vector.h>

#include "batch/batch_kernels.h"
#include "bindings/backend.h"
// Built twice: on the AVX2 backend and, with QUENDRIL_PROBE_SWAR, on the
// portable one, whose four-lane kernels no registered function reaches.
#ifdef QUENDRIL_PROBE_SWAR
#include "backend_swar/swar_backend.h"
// The module name follows the build flag, so the two builds produce differently named modules.
#define QUENDRIL_PROBE_MODULE _batch_probe_swar
#else
#include "backend_avx2/avx2_backend.h"
#define QUENDRIL_PROBE_MODULE _batch_probe
#endif

namespace nb = nanobind;
using namespace quendril;

namespace {

// Each output buffer gets this many extra cells past the n results, and split_guard hands them
// back separately.
constexpr std::size_t guard_cells = 4;

// The pointer points into the bytes object and stays valid only while that object lives.
const std::uint8_t* bytes_of(const nb::bytes& b) { return reinterpret_cast<const std::uint8_t*>(b.c_str()); }

// Byte views of the targets; the list keeps the objects alive.
struct Targets {
    std::vector<const std::uint8_t*> data;
    std::vector<std::uint64_t> lengths;

    // Records one pointer and one length per target in list order, so data[i] and lengths[i]
    // describe targets[i].
    explicit Targets(const std::vector<nb::bytes>& targets) {
        for (const nb::bytes& t : targets) {
            data.push_back(bytes_of(t));
            lengths.push_back(t.size());
        }
    }
};

// out arrives with n results followed by guard_cells cells; with 3 targets, its 7 cells split into
// 3 results and 4 guards.
template <class T>
std::pair<std::vector<T>, std::vector<T>> split_guard(std::vector<T> out) {
    std::vector<T> guard(out.end() - guard_cells, out.end());
    out.resize(out.size() - guard_cells);
    return {std::move(out), std::move(guard)};
}

using IntResult = std::pair<std::vector<std::int64_t>, std::vector<std::int64_t>>;

// The kernel parameter has the type of levenshtein_x4, so osa_x4, when passed in, must share that
// signature.
IntResult run_edit(decltype(&batch_kernels::levenshtein_x4) kernel, const nb::bytes& query,
                   const std::vector<nb::bytes>& targets, const std::optional<std::vector<std::int64_t>>& cutoffs) {
    // require_backend runs first, so a refused backend raises before any kernel is called.
    require_backend();
    const Targets t(targets);
    if (cutoffs && cutoffs->size() != targets.size()) throw nb::value_error("one cutoff per target");
    // Every cell, results and guards alike, starts at -7, so a kernel that skips a result or
    // writes past n leaves a visible trace.
    std::vector<std::int64_t> out(targets.size() + guard_cells, -7);
    kernel(bytes_of(query), query.size(), t.data.data(), t.lengths.data(), targets.size(),
           cutoffs ? cutoffs->data() : nullptr, out.data());
    return split_guard(std::move(out));
}

}  // namespace

NB_MODULE(QUENDRIL_PROBE_MODULE, m) {
#ifdef QUENDRIL_PROBE_SWAR
    // The backend is installed when the module loads, before any function defined here can run.
    install_backend(backend_swar::descriptor);
    m.def("has_avx2", [] { return true; });  // needs none
#else
    install_backend(backend_avx2::descriptor);
    m.def("has_avx2", &backend_avx2::cpu_has_avx2);
#endif
    m.def(
        "levenshtein",
        [](const nb::bytes& query, const std::vector<nb::bytes>& targets,
           const std::optional<std::vector<std::int64_t>>& cutoffs) {
            return run_edit(&batch_kernels::levenshtein_x4, query, targets, cutoffs);
        },
        nb::arg("query"), nb::arg("targets"), nb::arg("cutoffs") = nb::none());
    m.def(
        "osa",
        [](const nb::bytes& query, const std::vector<nb::bytes>& targets,
           const std::optional<std::vector<std::int64_t>>& limits) {
            return run_edit(&batch_kernels::osa_x4, query, targets, limits);
        },
        nb::arg("query"), nb::arg("targets"), nb::arg("limits") = nb::none());
    m.def(
        "jaro",
        [](const nb::bytes& query, const std::vector<nb::bytes>& targets, std::optional<std::uint64_t> longest) {
            require_backend();
            const Targets t(targets);
            // An explicit longest is passed as is; otherwise the longest target length is used, or
            // 0 when there are no targets.
            const std::uint64_t l =
                longest.value_or(t.lengths.empty() ? 0 : *std::max_element(t.lengths.begin(), t.lengths.end()));
            std::vector<double> out(targets.size() + guard_cells, -7.0);
            batch_kernels::jaro_x4(bytes_of(query), query.size(), t.data.data(), t.lengths.data(), targets.size(), l,
                                   out.data());
            return split_guard(std::move(out));
        },
        nb::arg("query"), nb::arg("targets"), nb::arg("longest") = nb::none());
    m.def(
        "indel",
        [](const nb::bytes& query, const std::vector<nb::bytes>& targets) {
            require_backend();
            const Targets t(targets);
            // Indel takes no cutoffs, so it does not go through run_edit and repeats the guard
            // layout itself.
            std::vector<std::int64_t> out(targets.size() + guard_cells, -7);
            batch_kernels::indel_x4(bytes_of(query), query.size(), t.data.data(), t.lengths.data(), targets.size(),
                                    out.data());
            return split_guard(std::move(out));
        },
        nb::arg("query"), nb::arg("targets"));
}
