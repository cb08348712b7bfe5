// Scratch bytes for trace matrices, kept per thread between calls: a
// traceback of a few million cells would otherwise map and fault its whole
// matrix afresh every call. Blocks above the cap are the call's own and
// freed at its end.
#pragma once

#include <cstdint>
#include <memory>

namespace quendril::traceback {

// Largest block a thread keeps between calls.
inline constexpr std::uint64_t kKeptTraceBytes = std::uint64_t{1} << 26;

// `bytes` uninitialised bytes for the life of the object. The thread's kept
// block serves one object at a time; a second one, or a larger request,
// allocates its own.
class TraceBuffer {
public:
    explicit TraceBuffer(std::uint64_t bytes);
    ~TraceBuffer();
    TraceBuffer(const TraceBuffer&) = delete;
    TraceBuffer& operator=(const TraceBuffer&) = delete;

    std::uint8_t* data() const noexcept { return data_; }

private:
    std::unique_ptr<std::uint8_t[]> own_;
    std::uint8_t* data_ = nullptr;
    bool borrowed_ = false;
};

}  // namespace quendril::traceback
