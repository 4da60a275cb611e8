// Windows: nothing known here is a file on disk whose size says more than it
// holds while nobody writes to it.
#include "tests/platform/short_file.h"

ShortFile::ShortFile() = default;

ShortFile::~ShortFile() = default;
