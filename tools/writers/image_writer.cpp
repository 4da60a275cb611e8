#include "tools/writers/image_writer.h"

namespace writers {

Bytes bmpFile(const Picture& picture) {
    const std::size_t rowBytes = std::size_t(picture.width) * picture.bytesPerPixel;
    const std::size_t paddedRow = (rowBytes + 3) & ~std::size_t(3);
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(paddedRow * picture.height);
    ByteWriter out;
    out.raw("BM");
    out.u32(54 + pixelBytes);  // file size
    out.u16(0);                // reserved
    out.u16(0);                // reserved
    out.u32(54);               // pixel data offset
    out.u32(40);               // information header size
    out.i32(picture.width);
    out.i32(picture.height);
    out.u16(1);  // planes
    out.u16(static_cast<std::uint16_t>(picture.bytesPerPixel * 8));
    out.u32(0);  // compression: none
    out.u32(pixelBytes);
    out.u32(2835);  // 72 dpi, horizontal
    out.u32(2835);  // vertical
    out.u32(0);     // colours used
    out.u32(0);     // important colours
    Bytes bytes = out.take();
    for (int y = 0; y < picture.height; ++y) {
        const auto row = picture.pixels.begin() + std::ptrdiff_t(y * rowBytes);
        bytes.insert(bytes.end(), row, row + std::ptrdiff_t(rowBytes));
        bytes.insert(bytes.end(), paddedRow - rowBytes, 0);
    }
    return bytes;
}

Bytes tgaFile(const Picture& picture) {
    ByteWriter out;
    out.u8(0);  // image ID length
    out.u8(0);  // colour map type: none
    out.u8(2);  // image type: uncompressed true-colour
    out.u16(0); // first colour map entry
    out.u16(0); // colour map length
    out.u8(0);  // colour map entry size
    out.u16(0); // x origin
    out.u16(0); // y origin
    out.u16(static_cast<std::uint16_t>(picture.width));
    out.u16(static_cast<std::uint16_t>(picture.height));
    out.u8(static_cast<std::uint8_t>(picture.bytesPerPixel * 8));
    out.u8(picture.bytesPerPixel == 4 ? 8 : 0);  // descriptor: alpha bits, bottom-left origin
    Bytes bytes = out.take();
    bytes.insert(bytes.end(), picture.pixels.begin(), picture.pixels.end());
    return bytes;
}

}  // namespace writers
