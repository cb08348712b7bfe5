// How entry points look at a Python input before converting it: text kinds,
// byte views of text, buffer views of arrays, the score bound and the width rules.
#pragma once

#include <cstddef>
#include <cstdint>

#include <nanobind/nanobind.h>

namespace quendril {

namespace nb = nanobind;

// What a text input is. Kinds 1 and 2 are byte-compatible: one byte per
// element, so byte kernels can read them in place.
enum class TextKind : std::uint8_t {
    other = 0,         // anything else, including str of two- or four-byte storage
    bytes = 1,         // bytes or a subclass
    str_one_byte = 2,  // str or a subclass whose storage is one byte per code point
};

// Kind 1 or 2.
inline bool is_byte_compatible(TextKind kind) noexcept { return kind != TextKind::other; }

// Reads only the type flags and, for a str, its storage kind. Never fails.
TextKind classify_text_input(nb::handle object) noexcept;

// Borrowed 8-bit code units of a Python object; valid while the object lives.
struct ByteView {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// The bytes of a `bytes` (is_bytes) or the code units of a one-byte `str`
// (length in code points). Nothing is copied. A failing bytes accessor raises
// its Python error.
ByteView text_view_of(nb::handle object, bool is_bytes);
// The same, for an object of kind 1 or 2.
inline ByteView text_view_of(nb::handle object, TextKind kind) { return text_view_of(object, kind == TextKind::bytes); }

// Element type of a buffer view.
enum class DtypeCode : std::uint8_t {
    none = 0,
    int8 = 1,
    uint8 = 2,
    int16 = 3,
    uint16 = 4,
    int32 = 5,
    uint32 = 6,
    int64 = 7,
    uint64 = 8,
    float16 = 9,
    float32 = 10,
    float64 = 11,
};

// Size in bytes of one element of `code`; 0 for none or an unknown code.
std::size_t dtype_size(DtypeCode code) noexcept;

// A buffer-protocol view of an array-like input: empty (neither held nor
// failed), held (owns one buffer export, recognised element type) or failed
// (the object exports a buffer, but it could not be acquired or its element
// type is not one of the eleven). Move-only; the owner's destructor releases
// a held export, so every exit path gives it back exactly once.
struct BufferView {
    Py_buffer view{};                   // data pointer, byte length, format, ...
    bool held = false;                  // owns the export
    bool failed = false;                // a buffer exists but is not usable
    DtypeCode dtype = DtypeCode::none;  // element type; none unless held

    BufferView() noexcept = default;
    BufferView(BufferView&& other) noexcept;
    BufferView& operator=(BufferView&& other) noexcept;
    BufferView(const BufferView&) = delete;
    BufferView& operator=(const BufferView&) = delete;
    ~BufferView();

    // The elements, C-contiguous, row-major for multi-dimensional arrays.
    const void* data() const noexcept { return view.buf; }
};

// Views `object` as a C-contiguous buffer with a known element type.
// `bytes`, `str` (and subclasses), null and objects without the buffer
// protocol give an empty view; an export that cannot be acquired, or whose
// format is not recognised, gives a failed view with no Python error left set.
// Formats of standard size ('<', '=', '>', '!') take their standard element
// size ('l' and 'L' are then 4 bytes); an exporter whose item size disagrees
// with its format gives a failed view. Multi-byte elements in a non-native
// byte order ('>', '!') raise TypeError.
BufferView make_buffer_view(nb::handle object);

// Move construction: `destination` takes the export, `source` becomes empty.
void buffer_view_move(BufferView& destination, BufferView& source) noexcept;

// Gives a held export back and leaves the view empty; does nothing otherwise.
void buffer_view_release(BufferView& view) noexcept;

// Byte length divided by the element size; 0 unless held.
std::uint64_t buffer_view_element_count(const BufferView& view) noexcept;

// (query_length + target_length) x the largest magnitude of the four scores,
// as an unsigned 64-bit number: 0 when either factor is 0, all ones when the
// sum or the product overflows. A bound of 2^63 or more cannot be scored.
std::uint64_t alignment_score_bound(std::uint64_t query_length, std::uint64_t target_length, std::int64_t match,
                                    std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) noexcept;

// The narrowest of 8, 16, 32 and 64 bits whose signed range holds
// `score_bound` and whose unsigned range holds `token_bound`. OverflowError
// "alignment score bound exceeds the 64-bit kernel capacity" when the score
// bound is 2^63 or more.
std::uint8_t automatic_kernel_width(std::uint64_t score_bound, std::uint64_t token_bound = 0);

// Combines the caller's `width` argument (0 = automatic, None arrives as 0)
// with the automatic width. ValueError for a width that is not 0, 8, 16, 32
// or 64, or that is narrower than `auto_width`.
std::uint8_t resolve_kernel_width(std::uint8_t auto_width, std::int32_t width);

}  // namespace quendril
