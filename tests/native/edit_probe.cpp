// Test-only module: reaches the edit kernels and the top-k selection that no
// registered function exposes on its own (LCS length per token width, the
// selection over arbitrary scores).
#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>
#include <nanobind/stl/vector.h>

#include "batch/top_k.h"
#include "metrics/hamming.h"
#include "metrics/indel.h"
#include "metrics/jaro.h"
#include "metrics/osa.h"
#include "metrics/true_damerau.h"

namespace nb = nanobind;
using namespace quendril;

namespace {

// Narrows each uint64 token to T by the usual unsigned conversion, so values above T's range wrap:
// 300 becomes 44 at width 8.
template <class T>
std::uint64_t lcs_as(const std::vector<std::uint64_t>& q, const std::vector<std::uint64_t>& t,
                     std::uint64_t (*kernel)(const T*, std::size_t, const T*, std::size_t)) {
    const std::vector<T> a(q.begin(), q.end());
    const std::vector<T> b(t.begin(), t.end());
    // The kernel measures the converted lists, not the original values.
    return kernel(a.data(), a.size(), b.data(), b.size());
}

// Every pointer kernel of one token width, on two token lists.
template <class T>
struct WidthKernels {
    // The fields are filled by position from braced lists at the call sites, so their order must
    // match those lists: osa, true_damerau, indel, hamming, jaro, prefix.
    std::uint64_t (*osa)(const T*, std::size_t, const T*, std::size_t);
    std::uint64_t (*true_damerau)(const T*, std::size_t, const T*, std::size_t);
    std::uint64_t (*indel)(const T*, std::size_t, const T*, std::size_t);
    // hamming takes a single length, because it is only called when both lists have the same
    // length.
    std::uint64_t (*hamming)(const T*, std::size_t, const T*);
    double (*jaro)(const T*, std::size_t, const T*, std::size_t);
    std::uint64_t (*prefix)(const T*, std::size_t, const T*, std::size_t, std::uint64_t);
};

// Converts both lists to T the same way lcs_as does, then calls each kernel of the width on that
// pair and keys the results by name.
template <class T>
nb::dict run_all(const WidthKernels<T>& k, const std::vector<std::uint64_t>& q, const std::vector<std::uint64_t>& t) {
    const std::vector<T> a(q.begin(), q.end());
    const std::vector<T> b(t.begin(), t.end());
    nb::dict out;
    out["osa"] = k.osa(a.data(), a.size(), b.data(), b.size());
    out["true_damerau"] = k.true_damerau(a.data(), a.size(), b.data(), b.size());
    out["indel"] = k.indel(a.data(), a.size(), b.data(), b.size());
    // Hamming needs equal lengths, so for unequal lists the hamming keys are absent from the dict
    // rather than set to some value.
    if (a.size() == b.size()) {
        out["hamming"] = k.hamming(a.data(), a.size(), b.data());
        // The probe is built without the AVX2 kernels: the portable byte loop.
        if constexpr (sizeof(T) == 1) {
            // At width 8 the byte routine runs on the same data, and its result is stored next to
            // the one under hamming.
            out["hamming_bytes"] = metrics::hamming_mismatches_bytes(a.data(), b.data(), a.size());
        }
    }
    out["jaro"] = k.jaro(a.data(), a.size(), b.data(), b.size());
    // prefix3 is the common prefix kernel called with 3 as its last argument.
    out["prefix3"] = k.prefix(a.data(), a.size(), b.data(), b.size(), 3);
    return out;
}

}  // namespace

NB_MODULE(_edit_probe, m) {
    // Width 8, 16 or 32 picks that token type; any other width uses uint64 with no narrowing.
    m.def("lcs_length", [](const std::vector<std::uint64_t>& q, const std::vector<std::uint64_t>& t, int width) {
        switch (width) {
            case 8: return lcs_as<std::uint8_t>(q, t, metrics::lcs_length_u8);
            case 16: return lcs_as<std::uint16_t>(q, t, metrics::lcs_length_u16);
            case 32: return lcs_as<std::uint32_t>(q, t, metrics::lcs_length_u32);
            default: return lcs_as<std::uint64_t>(q, t, metrics::lcs_length_u64);
        }
    });
    m.def("kernels", [](const std::vector<std::uint64_t>& q, const std::vector<std::uint64_t>& t, int width) {
        using namespace metrics;
        switch (width) {
            case 8:
                // Each call builds a WidthKernels<T> from a braced list in field order, so the six
                // kernels must stay in the order the struct declares them.
                return run_all<std::uint8_t>({osa_distance_u8, true_damerau_levenshtein_u8, indel_distance_u8,
                                              hamming_mismatches_u8, jaro_kernel_u8, common_prefix_length_u8},
                                             q, t);
            case 16:
                return run_all<std::uint16_t>({osa_distance_u16, true_damerau_levenshtein_u16, indel_distance_u16,
                                               hamming_mismatches_u16, jaro_kernel_u16, common_prefix_length_u16},
                                              q, t);
            case 32:
                return run_all<std::uint32_t>({osa_distance_u32, true_damerau_levenshtein_u32, indel_distance_u32,
                                               hamming_mismatches_u32, jaro_kernel_u32, common_prefix_length_u32},
                                              q, t);
            default:
                return run_all<std::uint64_t>({osa_distance_u64, true_damerau_levenshtein_u64, indel_distance_u64,
                                               hamming_mismatches_u64, jaro_kernel_u64, common_prefix_length_u64},
                                              q, t);
        }
    });
    m.def("select_top_k_int", [](nb::list items, const std::vector<std::int64_t>& scores, std::uint64_t k,
                                 bool higher_is_better) {
        // PySequence_Fast_ITEMS reads the list's own item array, which is borrowed for the
        // duration of the call; the selection takes the items together with the scores vector.
        return batch::select_top_k_int(PySequence_Fast_ITEMS(items.ptr()), scores, k, higher_is_better);
    });
    m.def("select_top_k_float", [](nb::list items, const std::vector<double>& scores, std::uint64_t k,
                                   bool higher_is_better) {
        // Same as the int selection, but with double scores.
        return batch::select_top_k_float(PySequence_Fast_ITEMS(items.ptr()), scores, k, higher_is_better);
    });
}
