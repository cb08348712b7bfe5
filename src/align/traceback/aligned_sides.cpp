// Rendering of aligned sides and the AlignmentResult builders.
#include "align/traceback/aligned_sides.h"

#include <vector>

#include "bindings/errors.h"

namespace quendril::traceback {

namespace {

// Sequence inputs show the caller's own items; bytes and str the tokens,
// widened once to 64 bits.
template <class Token>
nb::object render_side(const TokenPair& pair, const std::vector<nb::object>& items, const Token* tokens,
                       std::size_t count, std::uint64_t start, const std::string& ops, char gap_op) {
    // Sequence inputs render from the caller's own objects in `items`, so `tokens` and `count` go
    // unused on this path and no widened copy is made.
    if (pair.input_kind == InputKind::sequence) return aligned_tuple(items, start, ops, gap_op);
    // The whole side is copied, not just the aligned span, because positions run from `start` into
    // the full token array; bytes and str renderers then share one 64-bit form.
    const std::vector<std::uint64_t> wide(tokens, tokens + count);
    if (pair.input_kind == InputKind::str) return aligned_text(wide.data(), start, ops, gap_op);
    // Any input kind other than sequence or str renders as bytes.
    return aligned_bytes(wide.data(), start, ops, gap_op);
}

template <class Token>
void render_sides(const TokenPair& pair, AlignmentResult& result) {
    // std::get throws std::bad_variant_access unless the pair's width matches the Token
    // alternative the variant holds, so the dispatch below must agree with how the pair was built.
    const auto& query = std::get<std::vector<Token>>(pair.query);
    const auto& target = std::get<std::vector<Token>>(pair.target);
    // Each side consumes one token for every operation except its own gap op; e.g. ops "MID" from
    // start 2 give the query tokens[2], '-', tokens[3].
    result.aligned_query = render_side(pair, pair.query_items, query.data(), query.size(), result.query_start,
                                       result.operations, 'I');
    result.aligned_target = render_side(pair, pair.target_items, target.data(), target.size(),
                                        result.target_start, result.operations, 'D');
}

// Encodes one code point as 1 to 4 UTF-8 bytes by range; e.g. 0xE9 gives 0xC3 0xA9. Values outside
// Unicode or in the surrogate range give bytes that the strict decode in aligned_text rejects.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// Copies the span's score, coordinates and operations first, so the width dispatch only has to add
// the two rendered sides.
AlignmentResult fill_aligned_sides(const TokenPair& pair, const AlignmentSpan& alignment) {
    AlignmentResult result;
    result.score = alignment.score;
    result.query_start = alignment.query_start;
    result.query_end = alignment.query_end;
    result.target_start = alignment.target_start;
    result.target_end = alignment.target_end;
    result.operations = alignment.operations;
    switch (pair.width) {
        case 8: render_sides<std::uint8_t>(pair, result); break;
        case 16: render_sides<std::uint16_t>(pair, result); break;
        case 32: render_sides<std::uint32_t>(pair, result); break;
        case 64: render_sides<std::uint64_t>(pair, result); break;
        // Widths other than 8, 16, 32 and 64 raise RuntimeError instead of returning a half-filled
        // result.
        default: throw_runtime_error("unsupported kernel width");
    }
    return result;
}

AlignmentResult build_alignment_result(const TokenPair& pair, const AlignmentPath& path) {
    // Aggregate order follows AlignmentSpan's fields, so reordering either struct silently
    // mismatches coordinates.
    AlignmentSpan span{path.score, path.query_start, path.query_end, path.target_start, path.target_end,
                       path.operations};
    return fill_aligned_sides(pair, span);
}

// Per-width entry points for callers that already hold a raw token array; they skip the variant
// lookup and go straight to render_side.
#define QUENDRIL_SIDE_RENDERERS(bits)                                                                        \
    nb::object render_aligned_query_u##bits(const TokenPair& pair, const std::uint##bits##_t* tokens,         \
                                            std::size_t count, std::uint64_t start, const std::string& ops) { \
        return render_side(pair, pair.query_items, tokens, count, start, ops, 'I');                          \
    }                                                                                                        \
    nb::object render_aligned_target_u##bits(const TokenPair& pair, const std::uint##bits##_t* tokens,        \
                                             std::size_t count, std::uint64_t start, const std::string& ops) { \
        return render_side(pair, pair.target_items, tokens, count, start, ops, 'D');                         \
    }
QUENDRIL_SIDE_RENDERERS(8)
QUENDRIL_SIDE_RENDERERS(16)
QUENDRIL_SIDE_RENDERERS(32)
QUENDRIL_SIDE_RENDERERS(64)
#undef QUENDRIL_SIDE_RENDERERS

nb::object aligned_bytes(const std::uint64_t* tokens, std::uint64_t start, const std::string& ops, char gap_op) {
    std::string out;
    out.reserve(ops.size());
    std::uint64_t p = start;
    // The mask keeps only the low byte. 8-bit tokens pass through unchanged, while wider tokens
    // lose their high bits.
    for (const char op : ops) out.push_back(op == gap_op ? '-' : char(tokens[p++] & 0xFF));
    PyObject* bytes = PyBytes_FromStringAndSize(out.data(), Py_ssize_t(out.size()));
    // The CPython call returns null with a Python error set; python_error carries that error out
    // as a C++ exception.
    if (bytes == nullptr) throw nb::python_error();
    return nb::steal(bytes);
}

nb::object aligned_text(const std::uint64_t* tokens, std::uint64_t start, const std::string& ops, char gap_op) {
    std::string out;
    out.reserve(ops.size());
    std::uint64_t p = start;
    for (const char op : ops) {
        if (op == gap_op) {
            out.push_back('-');
        } else {
            append_utf8(out, std::uint32_t(tokens[p++]));
        }
    }
    // Strict decoding raises for invalid byte sequences, so a bad code point surfaces as a Python
    // error.
    PyObject* text = PyUnicode_DecodeUTF8(out.data(), Py_ssize_t(out.size()), "strict");
    if (text == nullptr) throw nb::python_error();
    return nb::steal(text);
}

nb::object aligned_tuple(const std::vector<nb::object>& items, std::uint64_t start, const std::string& ops,
                         char gap_op) {
    PyObject* tuple = PyTuple_New(Py_ssize_t(ops.size()));
    if (tuple == nullptr) throw nb::python_error();
    // `owner` holds the new reference, so the tuple is released on any exit once filling starts.
    nb::object owner = nb::steal(tuple);
    std::uint64_t p = start;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        PyObject* item = ops[i] == gap_op ? Py_None : items[p++].ptr();
        // PyTuple_SET_ITEM steals a reference, so both None and the borrowed item need their count
        // raised first.
        Py_INCREF(item);
        PyTuple_SET_ITEM(tuple, Py_ssize_t(i), item);
    }
    return owner;
}

}  // namespace quendril::traceback
