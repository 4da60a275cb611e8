// Linux: sysfs attributes report a size of one page and hold a few bytes.
#include "tests/platform/short_file.h"

#include <unistd.h>

ShortFile::ShortFile() {
    const char* attribute = "/sys/devices/system/cpu/online";
    if (access(attribute, R_OK) == 0) path_ = attribute;
}

ShortFile::~ShortFile() = default;
