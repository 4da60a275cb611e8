// Linux: sysfs attributes report a size of one page but refuse mmap.
#include "tests/platform/unmappable.h"

#include <unistd.h>

UnmappableFile::UnmappableFile() {
    const char* attribute = "/sys/devices/system/cpu/online";
    if (access(attribute, R_OK) == 0) path_ = attribute;
}

UnmappableFile::~UnmappableFile() = default;
