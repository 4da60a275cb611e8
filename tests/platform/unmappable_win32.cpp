// Windows: nothing known here is a file on disk (which MappedFile requires
// before it maps) and yet refuses a mapping; pipes and devices, which do
// refuse one, are now refused when opened (special_entries_win32.cpp).
#include "tests/platform/unmappable.h"

UnmappableFile::UnmappableFile() = default;

UnmappableFile::~UnmappableFile() = default;
