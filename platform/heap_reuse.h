// How the process's heap hands freed memory back to the system.
#pragma once

namespace platform {

// Keeps freed memory in the process for the allocations that follow,
// instead of giving blocks of a few megabytes back to the system as soon as
// they are freed. A large model is finished mesh by mesh in arrays of that
// size, and the GL library's software drawing allocates and frees buffers of
// that size for every batch it draws: memory given back must be faulted in
// and zeroed afresh on its next use, which costs more than the work done in
// it. What is live at once, the peak, stays the same. Where the system's
// allocator has no such setting, nothing changes.
void keepFreedMemory();

}  // namespace platform
