// The count behind caseLookupFolderReads (platform/path_lookup.h), kept by
// every POSIX reader of a folder for a name in any letter case.
#pragma once

namespace platform {

void countCaseLookupFolderRead();

}  // namespace platform
