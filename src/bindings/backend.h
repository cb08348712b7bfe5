// What a module's backend tells the shared module body: its docstring, whether
// it can run on this processor, and which optional entries it registers.
#pragma once

namespace quendril {

// Entries a module may leave out of the registration table. `every_module` is
// the default tag of an entry.
enum class Entry : unsigned {
    every_module = 0,
    // The batch prepared alignment functions and their two classes.
    batch_prepared = 1u << 0,
};

struct BackendDescriptor {
    const char* docstring;            // the module's __doc__
    bool (*available)() noexcept;     // probed once, when the module body runs
    const char* unavailable_message;  // the RuntimeError of require_backend() when it is not
    unsigned entries;                 // the Entry tags the module registers
    bool releases_gil;                // large edit batches run their kernels without the GIL
    bool four_lane_batches;           // edit batches take the four-lane kernels, else target by target
    bool all_pairs;                   // cdist and its siblings score, else refuse once the scorer resolves
    bool portable_alignment;          // alignment entries take the portable roads (row DP, scalar 64-bit
                                      // kernels, full-matrix affine engines) in place of the vector-only ones
};

// Makes `backend` the module's backend and reads its probe. Called by the
// module body (and by test probes that reach gated code), before any entry.
void install_backend(const BackendDescriptor& backend) noexcept;

// True when the module registers entries tagged `tag`.
bool registers(Entry tag) noexcept;

// True when the installed backend's probe said yes: shared engines that have
// an optional vector kernel test this instead of naming an instruction set.
bool backend_available() noexcept;

// True when the installed backend lets large edit batches release the GIL.
bool backend_releases_gil() noexcept;

// True when the installed backend's edit batches run the four-lane kernels.
bool backend_four_lane_batches() noexcept;

// True when the installed backend's all-pairs functions score.
bool backend_all_pairs() noexcept;

// True when the installed backend's alignment entries take the portable roads.
bool backend_portable_alignment() noexcept;

// The one processor gate of the entry points: raises RuntimeError with the
// backend's message when its probe said no.
void require_backend();

}  // namespace quendril
