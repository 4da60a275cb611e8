// Fuzz target: the modern maps on one file's bytes, under a name of one map
// kind (DOLMIRA_FUZZ_MAP_NAME: "i.png", "i.jpg", "i.bmp", "i.tga"), so that
// each build reaches its decoder first: by the name for unknown bytes, by
// the bytes' signature otherwise, the classic loaders for what they take.
// The limits are smaller than the viewer's, so that a small input declaring
// a large image (which a JPEG decoder fills in when its data ends) costs
// milliseconds rather than seconds; the checks are the same. Pictures wider
// or taller than 256 are reduced as a small GL would ask: JPEG's scaled
// decode, PNG's rows filtered as they come, the others reduced afterwards.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"
#include "texture/modern_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    fuzz::GLNameScope names;
    const std::string path = fuzz::writeScratchFile(DOLMIRA_FUZZ_MAP_NAME, data, size);
    texture::DecodeLimits limits;
    limits.maxSide = 2048;
    limits.maxPixels = 1024 * 1024;
    limits.fitSide = 256;
    texture::loadModernMap(path, limits);
    return 0;
}
