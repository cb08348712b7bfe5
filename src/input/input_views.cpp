// Text kinds, byte views, buffer views, the score bound and the width rules.
#include "input/input_views.h"

#include <cstring>

#include "bindings/errors.h"

namespace quendril {

// A str counts as byte-compatible only when its storage holds one byte per code point, which is
// the case when every code point is at most U+00FF; a str with any wider character falls to other,
// as does every non-text object.
TextKind classify_text_input(nb::handle object) noexcept {
    PyObject* o = object.ptr();
    if (PyBytes_Check(o)) return TextKind::bytes;
    if (PyUnicode_Check(o)) return PyUnicode_KIND(o) == PyUnicode_1BYTE_KIND ? TextKind::str_one_byte : TextKind::other;
    return TextKind::other;
}

ByteView text_view_of(nb::handle object, bool is_bytes) {
    PyObject* o = object.ptr();
    ByteView out;
    if (is_bytes) {
        char* data = nullptr;
        Py_ssize_t size = 0;
        // A nonzero result comes with a Python error already set, and python_error raises that
        // error.
        if (PyBytes_AsStringAndSize(o, &data, &size) != 0) throw nb::python_error();
        out.data = reinterpret_cast<const std::uint8_t*>(data);
        out.size = static_cast<std::size_t>(size);
    } else {
        // This branch relies on one-byte storage, so the data pointer reads as bytes and the
        // length in code points equals the length in bytes.
        out.data = static_cast<const std::uint8_t*>(PyUnicode_DATA(o));
        out.size = static_cast<std::size_t>(PyUnicode_GET_LENGTH(o));
    }
    return out;
}

std::size_t dtype_size(DtypeCode code) noexcept {
    // The table is indexed by the DtypeCode value, so its order must follow the enum, from none
    // through float64.
    static constexpr std::size_t sizes[12] = {0, 1, 1, 2, 2, 4, 4, 8, 8, 2, 4, 8};
    auto index = static_cast<std::size_t>(code);
    return index < 12 ? sizes[index] : 0;
}

BufferView::BufferView(BufferView&& other) noexcept { buffer_view_move(*this, other); }

BufferView& BufferView::operator=(BufferView&& other) noexcept {
    if (this != &other) {
        // The target gives its own export back before taking the other's, so reassignment leaks
        // nothing; the self check keeps a view from releasing the export it is about to keep.
        buffer_view_release(*this);
        buffer_view_move(*this, other);
    }
    return *this;
}

BufferView::~BufferView() { buffer_view_release(*this); }

void buffer_view_move(BufferView& destination, BufferView& source) noexcept {
    destination.view = source.view;
    destination.held = source.held;
    destination.failed = source.failed;
    destination.dtype = source.dtype;
    // The reset source holds nothing, so its destructor releases nothing; the destination's
    // earlier export is not released here, so it must already be empty.
    source.view = Py_buffer{};
    source.held = false;
    source.failed = false;
    source.dtype = DtypeCode::none;
}

void buffer_view_release(BufferView& view) noexcept {
    if (!view.held) return;
    PyBuffer_Release(&view.view);
    view.held = false;
    view.dtype = DtypeCode::none;
}

std::uint64_t buffer_view_element_count(const BufferView& view) noexcept {
    std::size_t size = view.held ? dtype_size(view.dtype) : 0;
    if (size == 0) return 0;
    // Example: a held int64 view of 24 bytes gives 24 / 8 = 3 elements.
    return static_cast<std::uint64_t>(view.view.len) / size;
}

namespace {

// The parsed format of an export: the element type and whether its bytes are
// in the machine's (little-endian) order.
struct ParsedFormat {
    DtypeCode dtype = DtypeCode::none;
    bool foreign_order = false;
};

// One element character after any number of prefixes. '<', '=', '>' and '!'
// select the standard sizes, under which 'l' and 'L' are 4 bytes; '@', '|'
// and no prefix keep the native sizes of this LP64 platform.
ParsedFormat parse_format(const char* format) noexcept {
    ParsedFormat parsed;
    if (format == nullptr) return parsed;
    bool standard_size = false;
    // Consumes every leading prefix character; '<', '=', '>' and '!' switch to standard sizes, and
    // '>' or '!' mark big-endian order, so '<l' parses as int32 while a bare 'l' parses as int64.
    for (; *format != '\0' && std::strchr("@|<=>!", *format) != nullptr; ++format) {
        if (*format != '@' && *format != '|') standard_size = true;
        if (*format == '>' || *format == '!') parsed.foreign_order = true;
    }
    // Only a single element character is accepted: an empty format, or one with a repeat count or
    // several fields such as '2i' or 'ii', keeps dtype none.
    if (format[0] == '\0' || format[1] != '\0') return parsed;
    switch (format[0]) {
        case 'b': parsed.dtype = DtypeCode::int8; break;
        case 'B': parsed.dtype = DtypeCode::uint8; break;
        case 'h': parsed.dtype = DtypeCode::int16; break;
        case 'H': parsed.dtype = DtypeCode::uint16; break;
        case 'i': parsed.dtype = DtypeCode::int32; break;
        case 'I': parsed.dtype = DtypeCode::uint32; break;
        case 'l': parsed.dtype = standard_size ? DtypeCode::int32 : DtypeCode::int64; break;
        case 'L': parsed.dtype = standard_size ? DtypeCode::uint32 : DtypeCode::uint64; break;
        case 'q': parsed.dtype = DtypeCode::int64; break;
        case 'Q': parsed.dtype = DtypeCode::uint64; break;
        case 'e': parsed.dtype = DtypeCode::float16; break;
        case 'f': parsed.dtype = DtypeCode::float32; break;
        case 'd': parsed.dtype = DtypeCode::float64; break;
        default: break;
    }
    return parsed;
}

}  // namespace

BufferView make_buffer_view(nb::handle object) {
    BufferView out;
    PyObject* o = object.ptr();
    // bytes and str are excluded before the buffer check, so they always give an empty view, never
    // a held or failed one.
    if (o == nullptr || PyBytes_Check(o) || PyUnicode_Check(o) || !PyObject_CheckBuffer(o)) return out;
    // An exporter that cannot supply a format string and C-contiguous memory, such as a strided
    // slice, fails here; its error is cleared so the caller decides what to raise.
    if (PyObject_GetBuffer(o, &out.view, PyBUF_FORMAT | PyBUF_C_CONTIGUOUS) != 0) {
        PyErr_Clear();
        out.view = Py_buffer{};
        out.failed = true;
        return out;
    }
    out.held = true;
    ParsedFormat parsed = parse_format(out.view.format);
    std::size_t size = dtype_size(parsed.dtype);
    // One-byte elements have no byte order, so '>B' is accepted while '>i' raises; the export is
    // given back before raising.
    if (size > 1 && parsed.foreign_order) {
        buffer_view_release(out);
        throw_type_error("buffers in non-native byte order are not supported; convert the input to native byte order");
    }
    // Example: '<l' parses as int32 of size 4, so an exporter reporting itemsize 8 for it gives a
    // failed view.
    if (size == 0 || static_cast<std::size_t>(out.view.itemsize) != size) {
        // Unrecognised, or the exporter's item size contradicts its format:
        // refuse rather than misread.
        buffer_view_release(out);
        out.failed = true;
        return out;
    }
    out.dtype = parsed.dtype;
    return out;
}

std::uint64_t alignment_score_bound(std::uint64_t query_length, std::uint64_t target_length, std::int64_t match,
                                    std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) noexcept {
    auto magnitude = [](std::int64_t v) -> std::uint64_t {
        // Negation in unsigned arithmetic: the most negative value gives 2^63.
        return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    };
    std::uint64_t m = magnitude(match);
    for (std::int64_t v : {mismatch, gap_open, gap_extend}) {
        std::uint64_t mv = magnitude(v);
        if (mv > m) m = mv;
    }
    std::uint64_t s = 0;
    // When the sum of the lengths overflows, any nonzero score still makes the bound all ones,
    // which the width selection then refuses; with all scores 0 the bound stays 0.
    if (__builtin_add_overflow(query_length, target_length, &s)) return m == 0 ? 0 : ~std::uint64_t{0};
    if (m == 0 || s == 0) return 0;
    std::uint64_t product = 0;
    // Example: lengths 10 and 20 with scores 2, -3, -5 and -1 give 30 x 5 = 150.
    if (__builtin_mul_overflow(s, m, &product)) return ~std::uint64_t{0};
    return product;
}

std::uint8_t automatic_kernel_width(std::uint64_t score_bound, std::uint64_t token_bound) {
    // Each width needs the score bound within its signed maximum and the token bound within its
    // unsigned maximum; a bound of 150 fails the 8-bit test, since 150 > 127, and takes 16.
    if (score_bound <= 0x7Fu && token_bound <= 0xFFu) return 8;
    if (score_bound <= 0x7FFFu && token_bound <= 0xFFFFu) return 16;
    if (score_bound <= 0x7FFFFFFFu && token_bound <= 0xFFFFFFFFu) return 32;
    // An all-ones bound from an overflow has the top bit set and so raises here.
    if (score_bound >> 63) throw_overflow_error("alignment score bound exceeds the 64-bit kernel capacity");
    return 64;
}

std::uint8_t resolve_kernel_width(std::uint8_t auto_width, std::int32_t width) {
    if (width == 0) return auto_width;
    if (width != 8 && width != 16 && width != 32 && width != 64)
        throw_value_error("width must be None, 0, 8, 16, 32, or 64");
    // Example: an automatic width of 16 with width 8 requested raises, while 32 or 64 is accepted.
    if (width < auto_width) throw_value_error("width cannot be narrower than the automatically selected kernel width");
    return static_cast<std::uint8_t>(width);
}

}  // namespace quendril
