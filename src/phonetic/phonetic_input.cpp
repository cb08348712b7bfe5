// Conversion of Python text arguments for the phonetic encoders.
#include "phonetic/phonetic_input.h"

#include "bindings/errors.h"
#include "input/input_views.h"

namespace quendril::phonetic {

std::string phonetic_input(nb::handle object) {
    const TextKind kind = classify_text_input(object);
    if (is_byte_compatible(kind)) {
        const ByteView view = text_view_of(object, kind);
        return std::string(reinterpret_cast<const char*>(view.data), view.size);
    }
    PyObject* o = object.ptr();
    if (!PyUnicode_Check(o)) throw_type_error("phonetic encoder requires a str or bytes-like input");
    // Two- or four-byte storage: the encoders only read ASCII letters, so
    // every code point above 127 can be dropped here.
    const Py_ssize_t length = PyUnicode_GET_LENGTH(o);
    const int storage = PyUnicode_KIND(o);
    const void* data = PyUnicode_DATA(o);
    std::string text;
    text.reserve(static_cast<std::size_t>(length));
    for (Py_ssize_t i = 0; i < length; ++i) {
        const Py_UCS4 code_point = PyUnicode_READ(storage, data, i);
        if (code_point <= 127) text.push_back(static_cast<char>(code_point));
    }
    return text;
}

}  // namespace quendril::phonetic
