// Little-endian writers for the test fixtures, fuzz seeds, benchmarks and the
// demo-scene generator: 3DS chunk trees, and BMP and TGA images.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace writers {

using Bytes = std::vector<std::uint8_t>;

class ByteWriter {
public:
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    // A name as 3DS stores it: the bytes, then a zero byte.
    void name(std::string_view text) {
        raw(text);
        u8(0);
    }
    void raw(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void raw(const Bytes& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

    // Opens a chunk: writes its id and a length to be patched by end().
    void begin(std::uint16_t id) {
        open_.push_back(bytes_.size());
        u16(id);
        u32(0);
    }
    // Closes the innermost open chunk, patching its length to cover
    // everything written since begin(). end(length) writes a chosen
    // length instead (for malformed fixtures).
    void end() { end(static_cast<std::uint32_t>(bytes_.size() - open_.back())); }
    void end(std::uint32_t length) {
        const std::size_t at = open_.back() + 2;
        open_.pop_back();
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(length >> (8 * i));
    }

    std::size_t size() const { return bytes_.size(); }
    const Bytes& bytes() const { return bytes_; }
    Bytes take() { return std::move(bytes_); }

private:
    Bytes bytes_;
    std::vector<std::size_t> open_;
};

// Writes `data` to `path`; false when the file cannot be written.
bool writeFile(const std::string& path, const Bytes& data);
// Writes `data` to the file `name` of `folder`, making the folder first when
// it is not there; false when either cannot be made.
bool writeFileIn(const std::filesystem::path& folder, const std::string& name, const Bytes& data);

}  // namespace writers
