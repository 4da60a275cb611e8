// The POSIX FileBytes, unchanged but for its mmap and munmap calls, which go
// to the guarded copies of guarded_file_bytes.cpp. Only the fuzz builds use this.
#define mmap fuzz_guarded_mmap
#define munmap fuzz_guarded_munmap
#include "platform/posix/file_bytes.cpp"
