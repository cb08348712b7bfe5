// Shared 8-bit alphabets of strings and sequences of hashable objects.
#include "input/alignment_alphabet.h"

#include "bindings/errors.h"

namespace quendril {

namespace {

constexpr const char* kTooManySymbols = "Farrar token channel supports at most 256 distinct symbols";

// One per-thread table with its touched list, created on first acquisition
// and freed at thread exit.
struct ThreadTable {
    // Code-unit to token entries, -1 for unseen. They are sized once per thread on first use and
    // never resized afterwards.
    std::vector<std::int16_t> codes;
    // Code units given a token since the last acquisition, so the next acquisition can reset just
    // those entries instead of the whole table.
    std::vector<std::uint32_t> touched;
};

// Any size other than 256 selects the large table. The only caller passes 256 or 65536, so the
// large table always holds 65536 entries.
ThreadTable& thread_table(std::uint64_t size) {
    thread_local ThreadTable small;
    thread_local ThreadTable large;
    ThreadTable& table = size == 256 ? small : large;
    // Only the first use on a thread fills the table with -1. Later uses keep earlier entries,
    // which thread_lookup_tables resets through the touched list.
    if (table.codes.empty()) table.codes.assign(static_cast<std::size_t>(size), -1);
    return table;
}

template <class CodeUnit>
void direct_tokens(DirectLookupTable& table, const CodeUnit* units, std::size_t length,
                   std::vector<std::uint8_t>& tokens) {
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t unit = units[i];
        // The unit indexes the table directly, so it must be below the table size the view was
        // acquired with.
        std::int16_t code = table.codes[unit];
        if (code < 0) {
            // Tokens run 0..255, so once symbol_count reaches 256 the next new unit throws instead
            // of wrapping.
            if (table.symbol_count >= 256) throw_value_error(kTooManySymbols);
            code = static_cast<std::int16_t>(table.symbol_count++);
            table.codes[unit] = code;
            // Recorded so a per-thread table can be reset cheaply on its next acquisition; for an
            // owned table the list only grows.
            table.touched->push_back(unit);
        }
        tokens.push_back(static_cast<std::uint8_t>(code));
    }
}

template <class CodeUnit>
void mapped_tokens(CodePointMap& map, const CodeUnit* units, std::size_t length, std::vector<std::uint8_t>& tokens) {
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t unit = units[i];
        auto found = map.find(unit);
        if (found == map.end()) {
            // With 256 keys present a new key raises. Otherwise the size before insertion becomes
            // the token, e.g. the third distinct code point gets 2.
            if (map.size() >= 256) throw_value_error(kTooManySymbols);
            found = map.emplace(unit, static_cast<std::uint8_t>(map.size())).first;
        }
        tokens.push_back(found->second);
    }
}

}  // namespace

// A result of 0 is what tells the callers to use the code-point map instead of a direct table.
std::uint64_t direct_unicode_lookup_size(nb::handle unicode_object) noexcept {
    switch (PyUnicode_KIND(unicode_object.ptr())) {
        case PyUnicode_1BYTE_KIND: return 256;
        case PyUnicode_2BYTE_KIND: return 65536;
        default: return 0;
    }
}

void thread_lookup_tables(DirectLookupTable& table, std::uint64_t size) {
    // Every field is cleared first, so a reused view never keeps a count or pointer from an
    // earlier acquisition.
    table.symbol_count = 0;
    table.codes = nullptr;
    table.touched = nullptr;
    table.own_codes.clear();
    table.own_touched.clear();
    if (size == 256 || size == 65536) {
        ThreadTable& shared = thread_table(size);
        // Reset only what the previous acquisition set.
        for (const std::uint32_t unit : shared.touched) shared.codes[unit] = -1;
        shared.touched.clear();
        // The view points into thread-local storage, so its entries are reset by the next
        // acquisition of the same size on this thread.
        table.codes = shared.codes.data();
        table.touched = &shared.touched;
        return;
    }
    // Other sizes get a fresh table owned by the view; size 0 leaves codes null.
    table.own_codes.assign(static_cast<std::size_t>(size), -1);
    table.codes = size == 0 ? nullptr : table.own_codes.data();
    table.touched = &table.own_touched;
}

void destroy_direct_lookup_table(DirectLookupTable& table) noexcept {
    // Swapping with empty vectors releases their capacity, which clear would keep; the
    // thread-local tables are left as they are.
    std::vector<std::uint32_t>().swap(table.own_touched);
    std::vector<std::int16_t>().swap(table.own_codes);
}

std::vector<std::uint8_t> farrar_token_channel(DirectLookupTable& table, nb::handle text) {
    PyObject* o = text.ptr();
    const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(o));
    std::vector<std::uint8_t> tokens;
    tokens.reserve(length);
    const void* data = PyUnicode_DATA(o);
    // Each storage kind is read at its own width, and the code unit widened to 32 bits is the
    // lookup index.
    switch (PyUnicode_KIND(o)) {
        case PyUnicode_1BYTE_KIND: direct_tokens(table, static_cast<const Py_UCS1*>(data), length, tokens); break;
        case PyUnicode_2BYTE_KIND: direct_tokens(table, static_cast<const Py_UCS2*>(data), length, tokens); break;
        default: direct_tokens(table, static_cast<const Py_UCS4*>(data), length, tokens); break;
    }
    return tokens;
}

std::vector<std::uint8_t> tokenize_unicode_symbols(nb::handle text, CodePointMap& map) {
    PyObject* o = text.ptr();
    const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(o));
    std::vector<std::uint8_t> tokens;
    tokens.reserve(length);
    const void* data = PyUnicode_DATA(o);
    switch (PyUnicode_KIND(o)) {
        case PyUnicode_1BYTE_KIND: mapped_tokens(map, static_cast<const Py_UCS1*>(data), length, tokens); break;
        case PyUnicode_2BYTE_KIND: mapped_tokens(map, static_cast<const Py_UCS2*>(data), length, tokens); break;
        default: mapped_tokens(map, static_cast<const Py_UCS4*>(data), length, tokens); break;
    }
    return tokens;
}

// A known item reuses the int stored in the dict, and a new item is inserted with counter as its
// token. A dict passed through several calls therefore codes equal items alike on every side.
std::vector<std::uint8_t> farrar_object_token_channel(const std::vector<nb::object>& items, nb::dict& dictionary,
                                                      std::uint64_t& counter) {
    std::vector<std::uint8_t> tokens;
    tokens.reserve(items.size());
    for (const nb::object& item : items) {
        PyObject* found = PyDict_GetItemWithError(dictionary.ptr(), item.ptr());  // borrowed
        if (found != nullptr) {
            // The mask conversion signals failure with -1, and PyErr_Occurred tells that apart
            // from a genuine all-ones value.
            const unsigned long long token = PyLong_AsUnsignedLongLongMask(found);
            if (token == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw nb::python_error();
            tokens.push_back(static_cast<std::uint8_t>(token));
            continue;
        }
        // A null from PyDict_GetItemWithError means either absent or an error such as an
        // unhashable item; only the error case raises.
        if (PyErr_Occurred()) throw nb::python_error();
        // At 256 the dict already holds tokens 0..255, so the 257th distinct item raises before
        // anything is inserted.
        if (counter > 255) throw_value_error(kTooManySymbols);
        // steal takes ownership of the new reference, and a null from a failed allocation is
        // caught by is_valid.
        nb::object token = nb::steal(PyLong_FromUnsignedLongLong(counter));
        if (!token.is_valid() || PyDict_SetItem(dictionary.ptr(), item.ptr(), token.ptr()) != 0) {
            throw nb::python_error();
        }
        tokens.push_back(static_cast<std::uint8_t>(counter));
        ++counter;
    }
    return tokens;
}

// Counts each byte value the first time it is seen, e.g. a = {1, 2} and b = {2, 3} give 3.
std::uint64_t distinct_bytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    bool seen[256] = {};
    std::uint64_t count = 0;
    for (const auto* side : {&a, &b}) {
        for (const std::uint8_t v : *side) {
            count += !seen[v];
            seen[v] = true;
        }
    }
    return count;
}

}  // namespace quendril
