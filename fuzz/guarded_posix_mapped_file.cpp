// The POSIX MappedFile, unchanged but for its mapping calls, which go to the
// guarded copies of guarded_mapped_file.cpp. Only the fuzz builds use this.
#define mmap fuzz_guarded_mmap
#define munmap fuzz_guarded_munmap
#define madvise fuzz_guarded_madvise
#include "platform/posix/mapped_file.cpp"
