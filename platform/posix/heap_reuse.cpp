// glibc's allocator maps blocks above a threshold on their own and unmaps
// them when freed, and gives the top of its heap back once more than a
// threshold is free there. Both thresholds move with what the program frees
// unless they are set; set, they stay put.
#include "platform/heap_reuse.h"

#include <cstdlib>  // defines __GLIBC__ where glibc is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void keepFreedMemory() {
#if defined(__GLIBC__)
    // The largest mapping threshold glibc takes on a 64-bit system (32 MB):
    // smaller blocks come from the heap and are reused there.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Freed memory at the heap's top is kept until it passes 1 GB.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

}  // namespace platform
