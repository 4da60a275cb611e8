// What the three fuzz targets share: one headless GL context for the whole
// process, a private scratch folder, standard output sent to /dev/null (the
// loaders print a line per file), and the release of every GL name that one
// input reserved, so that a long campaign does not fill the context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Makes the context current and the scratch folder exist; cheap after the
// first call. Setting DOLMIRA_FUZZ_VERBOSE keeps standard output.
void setUp();

// The scratch folder, with a trailing '/'.
const std::string& scratch();

// Writes `size` bytes to `name` in the scratch folder; the full path.
std::string writeScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// Notes the GL names in use on construction and deletes, on destruction,
// every texture object and display list reserved since.
class GLNameScope {
public:
    GLNameScope();
    ~GLNameScope();
    GLNameScope(const GLNameScope&) = delete;
    GLNameScope& operator=(const GLNameScope&) = delete;

private:
    std::uint32_t firstTexture_ = 0;
    std::uint32_t firstList_ = 0;
};

}  // namespace fuzz
