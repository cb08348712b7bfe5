// Wide-token alignment inputs.
#include "input/wide_alignment.h"

#include <cstring>
#include <unordered_map>

#include "bindings/errors.h"
#include "input/input_views.h"

namespace quendril {

namespace {

// A str input with at most this many distinct code points returns monostate and stays with the
// other road.
constexpr std::uint64_t kByteAlphabet = 256;
// Codes are the map's size before insertion, so they run 0 to 65534 and still fit 16 bits.
constexpr std::uint64_t kDenseCodeLimit = 65535;
// Bitmap of 0x110000 / 64 = 17408 words; every code point read from a str is below this bound, so
// c >> 6 stays in range.
constexpr std::uint32_t kCodePointSpace = 0x110000;

// Set of code points as a bitmap over the whole code space.
class CodePointSet {
public:
    CodePointSet() : bits_(kCodePointSpace / 64, 0) {}
    // Adds the str's code points; false as soon as the set grows past `limit`.
    bool add(PyObject* str, std::uint64_t limit) {
        // Reads the str's own storage (1, 2 or 4 bytes per character) without converting it.
        const int kind = PyUnicode_KIND(str);
        const void* data = PyUnicode_DATA(str);
        const Py_ssize_t n = PyUnicode_GET_LENGTH(str);
        for (Py_ssize_t i = 0; i < n; ++i) {
            const Py_UCS4 c = PyUnicode_READ(kind, data, i);
            std::uint64_t& word = bits_[c >> 6];
            const std::uint64_t bit = std::uint64_t{1} << (c & 63);
            // A code point already seen is not counted again, so size_ counts distinct code
            // points.
            if (word & bit) continue;
            word |= bit;
            // Stops at the first code point that takes the count past limit; the rest of the str
            // is not scanned, so size() then reads limit + 1, not the true count.
            if (++size_ > limit) return false;
        }
        return true;
    }
    std::uint64_t size() const noexcept { return size_; }

private:
    std::vector<std::uint64_t> bits_;
    std::uint64_t size_ = 0;
};

bool is_str(PyObject* object) { return PyUnicode_Check(object); }
// One-byte storage means every code point is below 256.
bool one_byte(PyObject* str) { return PyUnicode_KIND(str) == PyUnicode_1BYTE_KIND; }

// Widens each storage unit to 32 bits; 4-byte storage already holds whole code points, so it is
// one memcpy.
std::vector<std::uint32_t> code_points(PyObject* str) {
    const int kind = PyUnicode_KIND(str);
    const void* data = PyUnicode_DATA(str);
    const auto n = static_cast<std::size_t>(PyUnicode_GET_LENGTH(str));
    std::vector<std::uint32_t> out(n);
    if (kind == PyUnicode_4BYTE_KIND) {
        if (n) std::memcpy(out.data(), data, n * 4);
    } else if (kind == PyUnicode_2BYTE_KIND) {
        const auto* units = static_cast<const std::uint16_t*>(data);
        for (std::size_t i = 0; i < n; ++i) out[i] = units[i];
    } else {
        const auto* units = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < n; ++i) out[i] = units[i];
    }
    return out;
}

// Dense 16-bit codes in first-seen order, one numbering over every str given.
class DenseCodes {
public:
    // The map lives across calls, so query and targets share one numbering: "ab" then "ba" encode
    // as [0, 1] and [1, 0].
    std::vector<std::uint16_t> encode(PyObject* str) {
        const int kind = PyUnicode_KIND(str);
        const void* data = PyUnicode_DATA(str);
        const auto n = static_cast<std::size_t>(PyUnicode_GET_LENGTH(str));
        std::vector<std::uint16_t> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t c = PyUnicode_READ(kind, data, static_cast<Py_ssize_t>(i));
            auto [it, fresh] = codes_.try_emplace(c, static_cast<std::uint16_t>(codes_.size()));
            // The callers here first bound the distinct count to 65535 with CodePointSet, so their
            // calls stay below this throw.
            if (fresh && codes_.size() > kDenseCodeLimit) {
                throw_value_error(
                    "wide unicode tokeniser supports at most 65 535 distinct codepoints; consider chunking the input "
                    "or extending the Farrar kernel to uint32 tokens");
            }
            out[i] = it->second;
        }
        return out;
    }

private:
    std::unordered_map<std::uint32_t, std::uint16_t> codes_;
};

// Token width in bits of a buffer element type taken by the route, else 0.
unsigned wide_dtype_width(DtypeCode code) noexcept {
    // Float elements are taken by size; tokens are their raw bit patterns, so 0.0 and -0.0 are
    // different tokens.
    switch (code) {
        case DtypeCode::int16: case DtypeCode::uint16: case DtypeCode::float16: return 16;
        case DtypeCode::int32: case DtypeCode::uint32: case DtypeCode::float32: return 32;
        case DtypeCode::int64: case DtypeCode::uint64: case DtypeCode::float64: return 64;
        default: return 0;
    }
}

template <class T>
std::vector<T> copy_elements(const BufferView& view) {
    // Copies element count times sizeof(T) bytes, so the tokens are the elements' bit patterns and
    // the vector owns them.
    std::vector<T> out(static_cast<std::size_t>(buffer_view_element_count(view)));
    if (!out.empty()) std::memcpy(out.data(), view.data(), out.size() * sizeof(T));
    return out;
}

template <class T>
WideAlignmentPair<T> buffer_pair(const BufferView& query, const BufferView& target) {
    WideAlignmentPair<T> pair;
    pair.query = copy_elements<T>(query);
    pair.target = copy_elements<T>(target);
    return pair;
}

template <class T>
WideAlignmentBatch<T> buffer_batch(const BufferView& query, PyObject* const* targets, std::size_t count) {
    WideAlignmentBatch<T> batch;
    batch.query = copy_elements<T>(query);
    batch.targets.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        nb::handle item(targets[i]);
        BufferView view = make_buffer_view(item);
        // A view that is neither held nor failed gets the mixing message; failed and not held gets
        // the unsupported element type message.
        if (!view.held && !view.failed) {
            throw_type_error(
                "ndarray inputs can only align against another ndarray of the same dtype; mixing ndarray with "
                "bytes/str/sequence is not supported");
        }
        if (!view.held) {
            throw_type_error(
                "ndarray target dtype is not supported for alignment; supported dtypes are int8/16/32/64, "
                "uint8/16/32/64, and float16/32/64.");
        }
        // Equal element types keep every target at sizeof(T)-byte elements, which copy_elements
        // relies on.
        if (view.dtype != query.dtype) throw_type_error("ndarray query and targets must all share the same dtype");
        batch.targets.push_back(copy_elements<T>(view));
    }
    return batch;
}

}  // namespace

bool unicode_alphabet_fits(nb::handle query, nb::handle target, std::uint64_t limit) {
    // One set for both str, so the limit applies to their union; the target is skipped once the
    // query alone passes it.
    CodePointSet set;
    return set.add(query.ptr(), limit) && set.add(target.ptr(), limit);
}

WidePair make_wide_pair(nb::handle query, nb::handle target) {
    {
        BufferView q = make_buffer_view(query);
        BufferView t = make_buffer_view(target);
        // Only two buffers of one element type qualify; any other pair falls through to the str
        // checks.
        if (q.held && t.held && q.dtype == t.dtype) {
            switch (wide_dtype_width(q.dtype)) {
                case 16: return buffer_pair<std::uint16_t>(q, t);
                case 32: return buffer_pair<std::uint32_t>(q, t);
                case 64: return buffer_pair<std::uint64_t>(q, t);
                default: break;
            }
        }
    }
    PyObject* q = query.ptr();
    PyObject* t = target.ptr();
    // A non-str input, or two one-byte str, belongs to the other road.
    if (!is_str(q) || !is_str(t) || (one_byte(q) && one_byte(t))) return {};
    CodePointSet set;
    // With a limit of 65535, success here guarantees DenseCodes below cannot throw.
    if (set.add(q, kDenseCodeLimit) && set.add(t, kDenseCodeLimit)) {
        // Wide storage alone is not enough: at most 256 distinct code points in total still
        // returns monostate.
        if (set.size() <= kByteAlphabet) return {};
        DenseCodes codes;
        WideAlignmentPair<std::uint16_t> pair;
        pair.query = codes.encode(q);
        pair.target = codes.encode(t);
        return pair;
    }
    // Past 65535 distinct code points the tokens are the code points themselves, 32 bits wide.
    WideAlignmentPair<std::uint32_t> pair;
    pair.query = code_points(q);
    pair.target = code_points(t);
    return pair;
}

WideBatch make_wide_batch(nb::handle query, PyObject* const* targets, std::size_t count) {
    PyObject* q = query.ptr();
    // A bytes query never takes the wide route.
    if (PyBytes_Check(q)) return {};
    if (is_str(q)) {
        bool all_one_byte = one_byte(q);
        for (std::size_t i = 0; i < count; ++i) {
            // One non-str target sends the whole batch back as monostate.
            if (!is_str(targets[i])) return {};
            all_one_byte = all_one_byte && one_byte(targets[i]);
        }
        if (all_one_byte) return {};
        CodePointSet set;
        bool fits = set.add(q, kDenseCodeLimit);
        // fits turns false at the first str that passes the limit, and the loop then stops adding.
        for (std::size_t i = 0; fits && i < count; ++i) fits = set.add(targets[i], kDenseCodeLimit);
        if (fits) {
            if (set.size() <= kByteAlphabet) return {};
            DenseCodes codes;
            WideAlignmentBatch<std::uint16_t> batch;
            batch.query = codes.encode(q);
            batch.targets.reserve(count);
            for (std::size_t i = 0; i < count; ++i) batch.targets.push_back(codes.encode(targets[i]));
            return batch;
        }
        WideAlignmentBatch<std::uint32_t> batch;
        batch.query = code_points(q);
        batch.targets.reserve(count);
        for (std::size_t i = 0; i < count; ++i) batch.targets.push_back(code_points(targets[i]));
        return batch;
    }
    // A query that is neither bytes nor str can only take the route as a buffer.
    BufferView view = make_buffer_view(query);
    if (!view.held) return {};
    // Element types of 1 byte, or those the width table does not list, return monostate.
    switch (wide_dtype_width(view.dtype)) {
        case 16: return buffer_batch<std::uint16_t>(view, targets, count);
        case 32: return buffer_batch<std::uint32_t>(view, targets, count);
        case 64: return buffer_batch<std::uint64_t>(view, targets, count);
        default: return {};
    }
}

}  // namespace quendril
