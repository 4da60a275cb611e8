// The Windows heap keeps freed blocks for reuse by itself and has no
// setting here.
#include "platform/heap_reuse.h"

namespace platform {

void keepFreedMemory() {}

}  // namespace platform
