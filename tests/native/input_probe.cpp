// Test-only module: calls the input layer's C++ helpers directly from pytest.
#include <cstdint>
#include <string>
#include <vector>

#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include "backend_avx2/avx2_backend.h"
#include "bindings/backend.h"
#include "bindings/errors.h"
#include "input/input_views.h"
#include "input/token_arrays.h"
#include "input/token_width.h"
#include "metrics/edit_dispatch.h"
#include "metrics/levenshtein.h"
#include "metrics/levenshtein_pair.h"

namespace nb = nanobind;
using namespace quendril;

namespace {

// Builds a token array of the given width by converting each value; widths 8, 16 and 32 narrow
// with wraparound, and any other width keeps the uint64 values as they are.
TokenArray array_of(const std::vector<std::uint64_t>& values, std::uint8_t width) {
    TokenArray out;
    switch (width) {
        case 8: out = std::vector<std::uint8_t>(values.begin(), values.end()); break;
        case 16: out = std::vector<std::uint16_t>(values.begin(), values.end()); break;
        case 32: out = std::vector<std::uint32_t>(values.begin(), values.end()); break;
        default: out = values; break;
    }
    return out;
}

// Visits whichever vector the array holds and widens each token to uint64 for Python.
nb::list list_of(const TokenArray& tokens) {
    nb::list out;
    std::visit([&](const auto& v) {
        for (auto x : v) out.append(static_cast<std::uint64_t>(x));
    }, tokens);
    return out;
}

// Appends each held object to a new list, so the returned list refers to the same objects.
nb::list list_of(const std::vector<nb::object>& items) {
    nb::list out;
    for (const nb::object& o : items) out.append(o);
    return out;
}

// A stand-in metric that reports which route and slot computed it.
inline constexpr char probe_width_mismatch[] = "probe: mismatched token widths from preprocess";

std::uint64_t probe_bytes(const edit_dispatch::NoExtra&, const std::uint8_t*, std::size_t, const std::uint8_t*,
                          std::size_t) {
    return 1;
}

template <class T>
std::uint64_t probe_tokens(const edit_dispatch::NoExtra&, const std::vector<T>&, const std::vector<T>&) {
    // Token route: returns the bit width of T, so a result of 16 means the uint16 slot ran.
    return 8 * sizeof(T);
}

// Slots are listed from 8 to 64 bits; probe_width_mismatch is the message the table carries for
// mismatched widths.
inline constexpr auto probe_visit_table =
    edit_dispatch::make_visit_table<std::uint64_t, edit_dispatch::NoExtra, probe_width_mismatch,
                                    &probe_tokens<std::uint8_t>, &probe_tokens<std::uint16_t>,
                                    &probe_tokens<std::uint32_t>, &probe_tokens<std::uint64_t>>();

// Probes of a stand-in backend for the gate test: one that runs and one
// that does not, neither registering the batch prepared entries.
bool backend_runs() noexcept { return true; }
bool backend_refuses() noexcept { return false; }
// The two descriptors differ only in name, probe function and message.
const BackendDescriptor running_backend{"runs", &backend_runs, "never raised", 0, true, true, true, false};
const BackendDescriptor refusing_backend{"refuses", &backend_refuses, "stand-in backend refuses this machine", 0,
                                         true, true, true, false};

}  // namespace

NB_MODULE(_input_probe, m) {
    // Installs a stand-in backend in this probe module, then reports which
    // tags it registers and passes its gate (raising its message).
    m.def("stand_in_backend", [](bool runs) {
        install_backend(runs ? running_backend : refusing_backend);
        // The tags are read before the gate, so with a refusing backend the call still installs it
        // and reads its tags, but it ends in the raised error instead of returning them.
        const nb::tuple tags = nb::make_tuple(registers(Entry::every_module), registers(Entry::batch_prepared));
        require_backend();
        return tags;
    });
    // None is accepted so that classify_text_input receives it; the kind is returned as its
    // integer value.
    m.def("text_kind", [](nb::handle o) { return static_cast<int>(classify_text_input(o)); }, nb::arg("o").none());
    m.def("text_view", [](nb::handle o) {
        // The input is classified and viewed in one step; the view's bytes are copied into a new
        // bytes object.
        ByteView v = text_view_of(o, classify_text_input(o));
        return nb::bytes(reinterpret_cast<const char*>(v.data), v.size);
    });
    // (held, failed, dtype code, element count, Python error left set, moved-from source empty)
    m.def("buffer_view", [](nb::handle o) {
        BufferView v = make_buffer_view(o);
        // Moving into a default view leaves v as the moved-from source, whose empty state
        // source_empty tests.
        BufferView moved;
        buffer_view_move(moved, v);
        bool source_empty = !v.held && !v.failed && v.dtype == DtypeCode::none;
        // PyErr_Occurred is checked after the calls, showing whether building the view left a
        // Python error set.
        return nb::make_tuple(moved.held, moved.failed, static_cast<int>(moved.dtype),
                              buffer_view_element_count(moved), PyErr_Occurred() != nullptr, source_empty);
    }, nb::arg("o").none());
    // The raw bytes a held view reads.
    m.def("buffer_bytes", [](nb::handle o) {
        BufferView v = make_buffer_view(o);
        // An unheld view returns None; a held one copies view.len bytes from its data.
        if (!v.held) return nb::none();
        return nb::object(nb::bytes(static_cast<const char*>(v.data()), static_cast<std::size_t>(v.view.len)));
    });
    m.def("score_bound", &alignment_score_bound);
    m.def("automatic_width", [](std::uint64_t score_bound, std::uint64_t token_bound) {
        return automatic_kernel_width(score_bound, token_bound);
    });
    m.def("resolve_width", [](std::uint8_t auto_width, std::int32_t width) {
        return resolve_kernel_width(auto_width, width);
    });

    m.def("has_avx2", &backend_avx2::cpu_has_avx2);
    m.def("token_pair", [](nb::handle q, nb::handle t, std::int64_t match, std::int64_t mismatch,
                           std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
        TokenPair pair = prepare_token_pair(q, t, match, mismatch, gap_open, gap_extend, width);
        nb::dict out;
        out["input_kind"] = static_cast<int>(pair.input_kind);
        out["width"] = pair.width;
        out["token_bound"] = pair.token_bound;
        out["score_bound"] = pair.score_bound;
        out["query_width"] = token_array_width(pair.query);
        out["target_width"] = token_array_width(pair.target);
        out["query"] = list_of(pair.query);
        out["target"] = list_of(pair.target);
        out["query_items"] = list_of(pair.query_items);
        out["target_items"] = list_of(pair.target_items);
        destroy_token_pair(pair);
        return out;
    }, nb::arg("query").none(), nb::arg("target").none(), nb::arg("match") = 1, nb::arg("mismatch") = -1,
       nb::arg("gap_open") = -1, nb::arg("gap_extend") = -1, nb::arg("width") = 0);
    // path: "checked" (convert_token_width), "avx2" or "baseline" (the raw loops).
    m.def("convert", [](const std::vector<std::uint64_t>& values, std::uint8_t source_width,
                        std::uint8_t width, const std::string& path) {
        TokenArray source = array_of(values, source_width);
        if (path == "checked") return list_of(convert_token_width(source, width));
        // The output starts filled with one marker value, so any cell the raw loop skips keeps
        // that value and shows up in the result.
        TokenArray out = array_of(std::vector<std::uint64_t>(values.size(), 0xAB), width);
        const void* src = std::visit([](const auto& v) -> const void* { return v.data(); }, source);
        void* dst = std::visit([](auto& v) -> void* { return v.data(); }, out);
        // Any path other than checked or avx2 runs the baseline loop.
        if (path == "avx2") tokens_avx2::convert_tokens(src, source_width, dst, width, values.size());
        else tokens_baseline::convert_tokens(src, source_width, dst, width, values.size());
        return list_of(out);
    });
    m.def("max_token", [](const std::vector<std::uint64_t>& values, std::uint8_t width, const std::string& path) {
        TokenArray source = array_of(values, width);
        const void* src = std::visit([](const auto& v) -> const void* { return v.data(); }, source);
        if (path == "avx2") return tokens_avx2::max_token(src, width, values.size());
        if (path == "baseline") return tokens_baseline::max_token(src, width, values.size());
        // Any other path uses the dispatching max_token.
        return max_token(src, width, values.size());
    });
    m.def("str_tokens", [](nb::handle s) {
        StrTokens t = str_to_tokens(s);
        // Reports the array's width, its tokens and the largest code unit seen.
        return nb::make_tuple(token_array_width(t.tokens), list_of(t.tokens), t.max_code_unit);
    });
    m.def("token_sequence", [](nb::handle o, const char* name) { return list_of(check_token_sequence(o, name)); },
          nb::arg("o").none(), nb::arg("name"));
    m.def("tokenize", [](nb::handle first, nb::handle second) {
        // Both sequences pass through check_token_sequence, each under its own name.
        std::vector<nb::object> a = check_token_sequence(first, "query");
        std::vector<nb::object> b = check_token_sequence(second, "target");
        nb::dict dictionary;
        std::uint64_t counter = 0;
        // The same dictionary and counter are passed for both sequences, so the target is
        // tokenised against whatever the query's pass left in them.
        auto ta = tokenize_hashables(a, dictionary, counter);
        auto tb = tokenize_hashables(b, dictionary, counter);
        destroy_held_objects(a);
        return nb::make_tuple(ta, tb, counter, a.size());
    });
    // (route: 1 bytes or the token width, query length, target length)
    m.def("edit_route", [](nb::handle q, nb::handle t) {
        // probe_bytes handles the byte route and the visit table handles every token route;
        // edit_pair returns the lengths together with the value.
        auto outcome = edit_dispatch::edit_pair(q, t, edit_dispatch::NoExtra{}, &probe_bytes, probe_visit_table);
        return nb::make_tuple(outcome.value, outcome.query_length, outcome.target_length);
    }, nb::arg("q").none(), nb::arg("t").none());
    m.def("visit_widths", [](std::uint8_t query_width, std::uint8_t target_width) {
        // The query holds two tokens and the target one, each built at its own width, so the two
        // widths can be set independently.
        return edit_dispatch::visit(probe_visit_table, edit_dispatch::NoExtra{}, array_of({1, 2}, query_width),
                                    array_of({3}, target_width));
    });
    // Levenshtein through its visit table, both arrays of the given widths.
    m.def("levenshtein_tokens", [](const std::vector<std::uint64_t>& q, const std::vector<std::uint64_t>& t,
                                   std::uint8_t query_width, std::uint8_t target_width, std::int64_t cutoff) {
        // The visitor carries the cutoff; the two arrays are built at independent widths from the
        // given values.
        return edit_dispatch::visit(levenshtein::levenshtein_visit_table, levenshtein::LevenshteinVisitor{cutoff},
                                    array_of(q, query_width), array_of(t, target_width));
    });
    // The prepared-query contract: a block table, fresh VP and VN, the block loop.
    m.def("levenshtein_blocks", [](nb::bytes q, nb::bytes t, std::int64_t cutoff) {
        auto* qd = static_cast<const std::uint8_t*>(static_cast<const void*>(q.c_str()));
        auto* td = static_cast<const std::uint8_t*>(static_cast<const void*>(t.c_str()));
        // words is the number of 64-bit blocks the query needs: 70 bytes need 2, and 64 bytes need
        // 1.
        std::size_t m = q.size(), words = (m + 63) / 64;
        std::vector<std::uint64_t> table = levenshtein::levenshtein_block_table(qd, m);
        // vp and vn start with stale sizes and values, so the run shows whether
        // levenshtein_init_bit_vectors resets them for m.
        std::vector<std::uint64_t> vp{7, 7, 7, 7, 7}, vn{7};
        levenshtein::levenshtein_init_bit_vectors(vp, vn, m);
        // last_bit marks the query's final position within its last word; for m = 70 it is bit 5.
        std::uint64_t last_bit = std::uint64_t{1} << ((m - 1) % 64);
        return levenshtein::levenshtein_myers_blocks(words, td, t.size(), table.data(), words, vp.data(), vn.data(),
                                                     last_bit, m, cutoff);
    });
    m.def("levenshtein_init_bit_vectors", [](std::size_t m) {
        // vp starts with three entries of 5 and vn starts empty, so the returned pair shows what
        // init leaves for m.
        std::vector<std::uint64_t> vp(3, 5), vn;
        levenshtein::levenshtein_init_bit_vectors(vp, vn, m);
        return nb::make_tuple(vp, vn);
    });
    m.def("levenshtein_word", [](nb::bytes q, nb::bytes t, std::int64_t cutoff) {
        // Runs the single-word Myers path on the raw bytes of both arguments with the given
        // cutoff.
        return levenshtein::levenshtein_myers_word(static_cast<const std::uint8_t*>(static_cast<const void*>(q.c_str())),
                                                   q.size(),
                                                   static_cast<const std::uint8_t*>(static_cast<const void*>(t.c_str())),
                                                   t.size(), cutoff);
    });
    // Exposed directly; nanobind converts the arguments according to the function's signature.
    m.def("normalized", &levenshtein::true_damerau_levenshtein_normalized);
    // Passes the argument's type, not the object itself, to the check.
    m.def("reject_single_text_targets", [](nb::handle o) { reject_single_text_targets(o.type()); });
}
