// Test-only module: reaches the edit kernels and the top-k selection that no
// registered function exposes on its own (LCS length per token width, the
// selection over arbitrary scores).
#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>
#include <nanobind/stl/vector.h>

#include "batch/top_k.h"
#include "metrics/indel.h"

namespace nb = nanobind;
using namespace quendril;

namespace {

template <class T>
std::uint64_t lcs_as(const std::vector<std::uint64_t>& q, const std::vector<std::uint64_t>& t,
                     std::uint64_t (*kernel)(const T*, std::size_t, const T*, std::size_t)) {
    const std::vector<T> a(q.begin(), q.end());
    const std::vector<T> b(t.begin(), t.end());
    return kernel(a.data(), a.size(), b.data(), b.size());
}

}  // namespace

NB_MODULE(_edit_probe, m) {
    m.def("lcs_length", [](const std::vector<std::uint64_t>& q, const std::vector<std::uint64_t>& t, int width) {
        switch (width) {
            case 8: return lcs_as<std::uint8_t>(q, t, metrics::lcs_length_u8);
            case 16: return lcs_as<std::uint16_t>(q, t, metrics::lcs_length_u16);
            case 32: return lcs_as<std::uint32_t>(q, t, metrics::lcs_length_u32);
            default: return lcs_as<std::uint64_t>(q, t, metrics::lcs_length_u64);
        }
    });
    m.def("select_top_k_int", [](nb::list items, const std::vector<std::int64_t>& scores, std::uint64_t k,
                                 bool higher_is_better) {
        return batch::select_top_k_int(PySequence_Fast_ITEMS(items.ptr()), scores, k, higher_is_better);
    });
    m.def("select_top_k_float", [](nb::list items, const std::vector<double>& scores, std::uint64_t k,
                                   bool higher_is_better) {
        return batch::select_top_k_float(PySequence_Fast_ITEMS(items.ptr()), scores, k, higher_is_better);
    });
}
