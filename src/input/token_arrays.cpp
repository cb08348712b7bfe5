// Token arrays, the shared mapping of hashables, token pairs and width conversion.
#include "input/token_arrays.h"

#include <string>
#include <utility>

#include "bindings/errors.h"
#include "input/input_views.h"
#include "input/token_width.h"

namespace quendril {

std::uint8_t token_array_width(const TokenArray& tokens) noexcept {
    // The variant's alternative index, 0 to 3, maps to 8 << index, that is 8, 16, 32 or 64 bits.
    return static_cast<std::uint8_t>(8u << tokens.index());
}

std::size_t token_array_size(const TokenArray& tokens) noexcept {
    return std::visit([](const auto& v) { return v.size(); }, tokens);
}

namespace {

const void* token_array_data(const TokenArray& tokens) noexcept {
    return std::visit([](const auto& v) -> const void* { return v.data(); }, tokens);
}

// A zero-filled array of `width` bits and `count` tokens.
TokenArray make_token_array(std::uint8_t width, std::size_t count) {
    // Any width other than 8, 16 or 32 selects 64 bits, so callers check the width first.
    switch (width) {
        case 8: return TokenArray(std::in_place_index<0>, count);
        case 16: return TokenArray(std::in_place_index<1>, count);
        case 32: return TokenArray(std::in_place_index<2>, count);
        default: return TokenArray(std::in_place_index<3>, count);
    }
}

void* token_array_mutable_data(TokenArray& tokens) noexcept {
    return std::visit([](auto& v) -> void* { return v.data(); }, tokens);
}

// Converts to `width`, taking over the storage when it already has that width.
TokenArray to_width(TokenArray&& source, std::uint8_t width) {
    // An array already at the requested width is moved out whole, skipping an allocation and a
    // copy.
    if (token_array_width(source) == width) return std::move(source);
    return convert_token_width(source, width);
}

}  // namespace

TokenArray convert_token_width(const TokenArray& source, std::uint8_t width) {
    // Checked here because make_token_array would treat any other width as 64.
    if (width != 8 && width != 16 && width != 32 && width != 64) throw_type_error("unsupported kernel bit width");
    std::size_t count = token_array_size(source);
    TokenArray out = make_token_array(width, count);
    // convert_tokens receives the source width, the new width and the count, and writes into the
    // zero-filled output.
    convert_tokens(token_array_data(source), token_array_width(source), token_array_mutable_data(out), width, count);
    return out;
}

StrTokens str_to_tokens(nb::handle str) {
    PyObject* o = str.ptr();
    std::size_t count = static_cast<std::size_t>(PyUnicode_GET_LENGTH(o));
    const void* data = PyUnicode_DATA(o);
    std::uint8_t width;
    // The token width follows the str's storage kind: 'abc' gives 8 bits, a string with a
    // character above U+00FF gives 16, and one above U+FFFF gives 32; the code units are taken at
    // that width unchanged.
    switch (PyUnicode_KIND(o)) {
        case PyUnicode_1BYTE_KIND: width = 8; break;
        case PyUnicode_2BYTE_KIND: width = 16; break;
        case PyUnicode_4BYTE_KIND: width = 32; break;
        default: throw_type_error("unsupported Python Unicode storage kind");
    }
    StrTokens out{make_token_array(width, count), 0};
    convert_tokens(data, width, token_array_mutable_data(out.tokens), width, count);
    // max_code_unit later becomes the token bound, which keeps the kernel width at least wide
    // enough for this largest code unit.
    out.max_code_unit = max_token(data, width, count);
    return out;
}

std::vector<nb::object> check_token_sequence(nb::handle object, const char* name) {
    std::string message = std::string(name) + " must be bytes, str, or a sequence of immutable hashable objects";
    // PySequence_Fast replaces a TypeError from a non-sequence with the built message, such as
    // 'query must be bytes, str, ...'.
    nb::object fast = nb::steal(PySequence_Fast(object.ptr(), message.c_str()));
    if (!fast.is_valid()) throw nb::python_error();
    Py_ssize_t count = PySequence_Fast_GET_SIZE(fast.ptr());
    PyObject** items = PySequence_Fast_ITEMS(fast.ptr());
    std::vector<nb::object> out;
    out.reserve(static_cast<std::size_t>(count));
    // Each item is borrowed into a new reference, so the items outlive the temporary fast
    // sequence.
    for (Py_ssize_t i = 0; i < count; ++i) out.push_back(nb::borrow(items[i]));
    return out;
}

std::vector<std::uint64_t> tokenize_hashables(const std::vector<nb::object>& items, nb::dict& dictionary,
                                              std::uint64_t& counter) {
    std::vector<std::uint64_t> tokens;
    tokens.reserve(items.size());
    for (const nb::object& item : items) {
        // Python dict semantics decide which items match, so items that compare equal with equal
        // hashes, like 1, 1.0 and True, share one token; an unhashable item makes the lookup fail
        // with its error set.
        PyObject* found = PyDict_GetItemWithError(dictionary.ptr(), item.ptr());  // borrowed
        if (found != nullptr) {
            unsigned long long token = PyLong_AsUnsignedLongLong(found);
            if (token == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw nb::python_error();
            tokens.push_back(token);
            continue;
        }
        if (PyErr_Occurred()) throw nb::python_error();
        // Checking before incrementing keeps the counter from wrapping back to 0.
        if (counter == ~std::uint64_t{0}) throw_overflow_error("too many unique objects to serialize into 64-bit tokens");
        // The counter is incremented before use, so tokens start at 1, and after the last item it
        // equals the number of distinct items. Example: query ['a', 'b', 'a'] and target ['b',
        // 'c'] give 1, 2, 1 and 2, 3 with counter 3.
        ++counter;
        nb::object value = nb::steal(PyLong_FromUnsignedLongLong(counter));
        if (!value.is_valid() || PyDict_SetItem(dictionary.ptr(), item.ptr(), value.ptr()) != 0)
            throw nb::python_error();
        tokens.push_back(counter);
    }
    return tokens;
}

void destroy_held_objects(std::vector<nb::object>& objects) noexcept {
    // References are dropped first, then the swap with an empty vector frees the storage, which
    // clear would keep.
    for (nb::object& o : objects) o.reset();
    std::vector<nb::object>().swap(objects);
}

void reject_single_text_targets(nb::handle type) {
    auto* t = reinterpret_cast<PyTypeObject*>(type.ptr());
    // The type-flag test covers bytes, str and every subclass of either.
    if (PyType_FastSubclass(t, Py_TPFLAGS_BYTES_SUBCLASS | Py_TPFLAGS_UNICODE_SUBCLASS))
        throw_type_error("targets must be an iterable of target sequences, not a single str/bytes");
}

void destroy_token_pair(TokenPair& pair) noexcept {
    destroy_held_objects(pair.target_items);
    destroy_held_objects(pair.query_items);
    // A default TokenArray is an empty 8-bit array.
    pair.target = TokenArray();
    pair.query = TokenArray();
}

namespace {

enum class Side : std::uint8_t { bytes, str, other };

Side side_of(nb::handle o) {
    if (PyBytes_Check(o.ptr())) return Side::bytes;
    if (PyUnicode_Check(o.ptr())) return Side::str;
    return Side::other;
}

TokenArray bytes_to_tokens(nb::handle bytes) {
    ByteView view = text_view_of(bytes, true);
    return TokenArray(std::in_place_index<0>, view.data, view.data + view.size);
}

}  // namespace

TokenPair prepare_token_pair(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                             std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
    Side qs = side_of(query);
    Side ts = side_of(target);
    // Mixed bytes and str raise first, before any other check.
    if ((qs == Side::bytes && ts == Side::str) || (qs == Side::str && ts == Side::bytes))
        throw_type_error("bytes and str inputs cannot be aligned directly against each other");
    // Any other buffer exporter (numpy arrays, bytearray, memoryview,
    // array.array) is refused here, whatever its element type.
    for (auto [side, object] : {std::pair{qs, query}, std::pair{ts, target}}) {
        // bytes and str never reach this test, since their side is not other.
        if (side == Side::other && PyObject_CheckBuffer(object.ptr()))
            throw_type_error(
                "ndarray inputs are only supported on the score-only path (smith_waterman_score / "
                "needleman_wunsch_score); traceback / path / cigar variants do not yet support ndarray inputs");
    }

    TokenPair pair;
    TokenArray query_tokens, target_tokens;
    std::size_t query_length = 0, target_length = 0;
    if (qs == Side::bytes && ts == Side::bytes) {
        // Both bytes: the tokens are the raw bytes, and the token bound is the largest byte on
        // either side, 0 when both are empty.
        pair.input_kind = InputKind::bytes;
        query_tokens = bytes_to_tokens(query);
        target_tokens = bytes_to_tokens(target);
        query_length = token_array_size(query_tokens);
        target_length = token_array_size(target_tokens);
        std::uint64_t qmax = max_token(token_array_data(query_tokens), 8, query_length);
        std::uint64_t tmax = max_token(token_array_data(target_tokens), 8, target_length);
        pair.token_bound = qmax > tmax ? qmax : tmax;
    } else if (qs == Side::str && ts == Side::str) {
        // Both str: each side keeps its own storage width until to_width brings both to the kernel
        // width.
        pair.input_kind = InputKind::str;
        StrTokens q = str_to_tokens(query);
        StrTokens t = str_to_tokens(target);
        query_tokens = std::move(q.tokens);
        target_tokens = std::move(t.tokens);
        query_length = token_array_size(query_tokens);
        target_length = token_array_size(target_tokens);
        pair.token_bound = q.max_code_unit > t.max_code_unit ? q.max_code_unit : t.max_code_unit;
    } else {
        // Every other combination lands here, including bytes or str against a list:
        // PySequence_Fast then yields ints for bytes and one-character strs for str, which are
        // tokenised like any other items.
        pair.input_kind = InputKind::sequence;
        pair.query_items = check_token_sequence(query, "query");
        pair.target_items = check_token_sequence(target, "target");
        nb::dict dictionary;
        std::uint64_t counter = 0;
        // One dictionary and counter across both sides keep tokens shared between query and
        // target.
        query_tokens = TokenArray(std::in_place_index<3>, tokenize_hashables(pair.query_items, dictionary, counter));
        target_tokens = TokenArray(std::in_place_index<3>, tokenize_hashables(pair.target_items, dictionary, counter));
        pair.token_bound = counter;
        // The items vectors keep the Python objects alive in the returned pair.
        query_length = pair.query_items.size();
        target_length = pair.target_items.size();
    }
    pair.score_bound = alignment_score_bound(query_length, target_length, match, mismatch, gap_open, gap_extend);
    // The bound's OverflowError comes before any complaint about `width`.
    std::uint8_t automatic = automatic_kernel_width(pair.score_bound, pair.token_bound);
    // Example: str inputs with largest code unit 945 and a score bound of 150 get automatic width
    // 16, so width 8 raises and width 0 yields 16.
    pair.width = resolve_kernel_width(automatic, width);
    // The width holds token_bound, so narrowing drops only zero bits.
    pair.query = to_width(std::move(query_tokens), pair.width);
    pair.target = to_width(std::move(target_tokens), pair.width);
    return pair;
}

}  // namespace quendril
