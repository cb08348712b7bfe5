// The per-thread kept block behind TraceBuffer.
#include "align/traceback/trace_buffer.h"

#include <cstddef>

namespace quendril::traceback {

namespace {

struct KeptBlock {
    std::unique_ptr<std::uint8_t[]> block;
    std::uint64_t size = 0;
    bool in_use = false;
};

thread_local KeptBlock kept;

std::unique_ptr<std::uint8_t[]> allocate(std::uint64_t bytes) {
    // At least one byte, so that an empty request still has an address.
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[static_cast<std::size_t>(bytes == 0 ? 1 : bytes)]);
}

}  // namespace

TraceBuffer::TraceBuffer(std::uint64_t bytes) {
    if (kept.in_use || bytes > kKeptTraceBytes) {
        own_ = allocate(bytes);
        data_ = own_.get();
        return;
    }
    if (kept.size < bytes || !kept.block) {
        kept.block.reset();
        kept.size = 0;
        kept.block = allocate(bytes);
        kept.size = bytes;
    }
    kept.in_use = true;
    borrowed_ = true;
    data_ = kept.block.get();
}

TraceBuffer::~TraceBuffer() {
    if (borrowed_) kept.in_use = false;
}

}  // namespace quendril::traceback
