// Writes the seed corpora of the fuzz targets: small model files that use
// every chunk the walk handles, and BMP and TGA files of each kind the
// loaders accept or refuse. Usage: make_seeds <folder>; it fills
// <folder>/model, <folder>/bmp, <folder>/tga and <folder>/scene.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/chunk_ids.h"
#include "tools/writers/byte_writer.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/model_writer.h"

namespace {

using writers::ByteWriter;
using writers::Bytes;
using writers::writeFileIn;
using writers::Picture;

// Each call needs a matching out.end(), which closes the innermost chunk still open; the nesting
// of the file is the nesting of these pairs.
void begin(ByteWriter& out, ChunkId id) { out.begin(chunkValue(id)); }

// The colour sits in a chunk of its own inside the property chunk, hence two ends. With 6-byte
// headers the inner chunk takes 6 + 3 = 9 bytes and the outer 6 + 9 = 15.
void byteColour(ByteWriter& out, ChunkId property, ChunkId form, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    begin(out, property);
    begin(out, form);
    out.u8(r);
    out.u8(g);
    out.u8(b);
    out.end();
    out.end();
}

// Same nesting as byteColour, with three 4-byte floats: 18 bytes inside, 24 in all.
void floatColour(ByteWriter& out, ChunkId property, ChunkId form, float r, float g, float b) {
    begin(out, property);
    begin(out, form);
    out.f32(r);
    out.f32(g);
    out.f32(b);
    out.end();
    out.end();
}

// `file` must not be null; material() checks that before calling. Names are read up to
// kMaxNameBytes, so keep them shorter than 20 characters.
void map(ByteWriter& out, ChunkId kind, const char* file) {
    begin(out, kind);
    begin(out, ChunkId::PercentInt);
    out.u16(100);
    out.end();
    begin(out, ChunkId::MapFileName);
    out.name(file);
    out.end();
    out.end();
}

// A material block using every property chunk.
void material(ByteWriter& out, const char* name, const char* textureFile, const char* bumpFile) {
    begin(out, ChunkId::MaterialBlock);
    begin(out, ChunkId::MaterialName);
    out.name(name);
    out.end();
    // The three colours use three different forms on purpose, so that one block reaches each of
    // them.
    byteColour(out, ChunkId::AmbientColour, ChunkId::ColourBytes, 40, 40, 40);
    floatColour(out, ChunkId::DiffuseColour, ChunkId::ColourFloat, 0.8f, 0.5f, 0.25f);
    byteColour(out, ChunkId::SpecularColour, ChunkId::ColourBytesAlt, 255, 0, 128);
    begin(out, ChunkId::Shininess);
    begin(out, ChunkId::PercentInt);
    out.u16(30);
    out.end();
    out.end();
    // A float percentage here and an integer one for the shininess above, so both forms of
    // percentage occur.
    begin(out, ChunkId::ShininessStrength);
    begin(out, ChunkId::PercentFloat);
    out.f32(45.0f);
    out.end();
    out.end();
    begin(out, ChunkId::Transparency);
    begin(out, ChunkId::PercentInt);
    out.u16(0);
    out.end();
    out.end();
    // Carries no data: the chunk's presence is the whole message.
    begin(out, ChunkId::TwoSided);
    out.end();
    // A null name leaves the map chunk out altogether rather than writing an empty one.
    if (textureFile != nullptr) map(out, ChunkId::TextureMap, textureFile);
    if (bumpFile != nullptr) map(out, ChunkId::BumpMap, bumpFile);
    out.end();
}

// A square of two triangles in one face group, with texture coordinates.
void square(ByteWriter& out, const char* name, const char* materialName, float at) {
    begin(out, ChunkId::Object);
    out.name(name);
    begin(out, ChunkId::TriangleMesh);
    begin(out, ChunkId::VertexList);
    out.u16(4);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
        // Only x is shifted, so squares at 0 and 2 span 0 to 1 and 2 to 3 without touching. The
        // texture coordinates below use the unshifted corners and stay within 0 to 1.
        out.f32(c[0] + at);
        out.f32(c[1]);
        out.f32(0.5f);
    }
    out.end();
    begin(out, ChunkId::TexCoords);
    out.u16(4);
    for (const auto& c : corners) {
        out.f32(c[0]);
        out.f32(c[1]);
    }
    out.end();
    begin(out, ChunkId::FaceList);
    out.u16(2);
    // Four numbers per triangle: corners 0, 1, 2 and then 0, 2, 3, each followed by a flags word
    // of 7.
    for (std::uint16_t v : {0, 1, 2, 7, 0, 2, 3, 7}) out.u16(v);
    // The group has to open before the face list is closed, since it is a sub-chunk of that list.
    // It names the material and then lists triangles 0 and 1.
    begin(out, ChunkId::FaceGroup);
    out.name(materialName);
    out.u16(2);
    out.u16(0);
    out.u16(1);
    out.end();
    out.end();
    out.end();
    out.end();
}

Bytes fullModel() {
    ByteWriter out;
    begin(out, ChunkId::Main);
    // This id has no ChunkId entry, so the raw number goes straight to the writer.
    out.begin(0x0002);  // version: not read
    out.u32(3);
    out.end();
    begin(out, ChunkId::Editor);
    // The map names match the images model_target.cpp lays out beside the model: brick names two
    // whole ones, glass a cut-short BMP and a colour-mapped TGA. The e.jpg of paint isn't among
    // them, so that material names a file that isn't there.
    material(out, "brick", "a.bmp", "b.tga");
    material(out, "glass", "c.bmp", "d.tga");
    material(out, "paint", "e.jpg", nullptr);
    // The material names must match the blocks above for the face groups to find them.
    square(out, "left", "brick", 0.0f);
    square(out, "right", "glass", 2.0f);
    out.end();
    out.end();
    return out.take();
}

// What the modern reading takes: a box of eight shared corners with a
// smoothing group per side but two sides sharing one, a split corner, a
// flat-shaded material, and a hidden object.
Bytes smoothBox() {
    ByteWriter out;
    begin(out, ChunkId::Main);
    begin(out, ChunkId::Editor);
    begin(out, ChunkId::MaterialBlock);
    writers::nameChunk(out, ChunkId::MaterialName, "flat");
    begin(out, ChunkId::Shading);
    out.u16(1);
    out.end();
    out.end();
    // Vertex 8 repeats the position of vertex 0. The first triangle uses 8 and the second uses 0,
    // so one side has its corner split between two vertices. The groups together cover triangles 0
    // to 11 once each.
    writers::ObjectData box{"box",
                            {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0},
                            {8, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                             3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5},
                            {{"flat", {0, 1}}, {"smooth", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}},
                            {}};
    // One mask per triangle, in face order, two for each side. 48 is 32 + 16, so the last side
    // shares a bit with the one before it without having an equal mask.
    box.smoothing = {1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 48, 48};
    writers::objectChunk(out, box);
    writers::ObjectData hidden{"hidden", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {{"smooth", {0}}}, {}};
    // Must be set before objectChunk writes the object.
    hidden.hidden = true;
    writers::objectChunk(out, hidden);
    out.end();
    out.end();
    return out.take();
}

// A mesh with points but neither faces nor texture coordinates. The second point is the first
// negated, so the extent reaches both sides of zero.
Bytes verticesOnly() {
    ByteWriter out;
    begin(out, ChunkId::Main);
    begin(out, ChunkId::Editor);
    begin(out, ChunkId::Object);
    out.name("points");
    begin(out, ChunkId::TriangleMesh);
    begin(out, ChunkId::VertexList);
    out.u16(2);
    for (float v : {1.0f, 2.0f, 3.0f, -1.0f, -2.0f, -3.0f}) out.f32(v);
    out.end();
    out.end();
    out.end();
    out.end();
    out.end();
    return out.take();
}

// A root that declares less than the file holds: the rest is read by
// further passes.
Bytes shortRoot() {
    ByteWriter out;
    begin(out, ChunkId::Main);
    // Declares a length of 6, just the header, so everything written after it lies beyond the
    // root's declared end. The material and the object also have no Editor chunk around them.
    out.end(6);
    material(out, "late", "b.tga", nullptr);
    square(out, "late", "late", 0.0f);
    return out.take();
}

Bytes mainOnly() {
    ByteWriter out;
    begin(out, ChunkId::Main);
    out.end();
    return out.take();
}

// Needs no minimum size, unlike a ramp divided by width - 1, so one-row pictures work. The casts
// keep the low byte: x = 4 gives 160, while x = 7 would wrap from 280 to 24.
Picture gradient(int width, int height, int bytesPerPixel) {
    Picture picture(width, height, bytesPerPixel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.set(x, y, static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 40), 90,
                        static_cast<std::uint8_t>(x * y));
    return picture;
}

// Overwrites two bytes in place, low byte first, as BMP headers store numbers. Both must already
// exist, since nothing is resized or checked.
void put16(Bytes& bytes, std::size_t at, std::uint16_t v) {
    bytes[at] = static_cast<std::uint8_t>(v);
    bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Low half first: -3 is 0xFFFFFFFD and becomes FD FF FF FF.
void put32(Bytes& bytes, std::size_t at, std::uint32_t v) {
    put16(bytes, at, static_cast<std::uint16_t>(v));
    put16(bytes, at + 2, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    bool ok = true;

    const auto model = root / "model";
    ok &= writeFileIn(model, "full.3ds", fullModel());
    ok &= writeFileIn(model, "smooth_box.3ds", smoothBox());
    ok &= writeFileIn(model, "vertices_only.3ds", verticesOnly());
    ok &= writeFileIn(model, "short_root.3ds", shortRoot());
    ok &= writeFileIn(model, "main_only.3ds", mainOnly());

    // The scene folder gets its empty file further down.
    for (const char* target : {"model", "bmp", "tga"}) ok &= writeFileIn(root / target, "empty", {});

    const auto bmp = root / "bmp";
    ok &= writeFileIn(bmp, "rgb_4x4.bmp", writers::bmpFile(gradient(4, 4, 3)));
    // Rows of 5 * 3 = 15 bytes are padded to 16, whereas the 4-pixel rows above need no padding.
    ok &= writeFileIn(bmp, "rgb_5x3_padded.bmp", writers::bmpFile(gradient(5, 3, 3)));
    ok &= writeFileIn(bmp, "rgba_3x2.bmp", writers::bmpFile(gradient(3, 2, 4)));
    Bytes topDown = writers::bmpFile(gradient(2, 3, 3));
    // Offset 22 is the height in a BMP header, and a negative one means rows stored from the top
    // down. As in the patched files below, only the header changes; the pixel bytes stay as
    // written.
    put32(topDown, 22, static_cast<std::uint32_t>(-3));
    ok &= writeFileIn(bmp, "top_down.bmp", topDown);
    Bytes bitFields = writers::bmpFile(gradient(2, 2, 4));
    // Offset 30 is the compression field, where 3 stands for bit fields.
    put32(bitFields, 30, 3);
    ok &= writeFileIn(bmp, "bit_fields.bmp", bitFields);
    Bytes paletted = writers::bmpFile(gradient(4, 1, 3));
    // Offset 28 is the bits per pixel. The header now says 8 while the data still holds three
    // bytes a pixel.
    put16(paletted, 28, 8);
    ok &= writeFileIn(bmp, "eight_bit.bmp", paletted);

    const auto tga = root / "tga";
    ok &= writeFileIn(tga, "rgb_4x4.tga", writers::tgaFile(gradient(4, 4, 3)));
    ok &= writeFileIn(tga, "rgb_3x3_unaligned.tga", writers::tgaFile(gradient(3, 3, 3)));
    ok &= writeFileIn(tga, "rgba_2x2.tga", writers::tgaFile(gradient(2, 2, 4)));
    Bytes rle = writers::tgaFile(gradient(2, 2, 3));
    // Byte 2 of a TGA header is the image type, and 10 means run-length true colour. The pixels
    // themselves aren't packed.
    rle[2] = 10;
    ok &= writeFileIn(tga, "run_length.tga", rle);
    Bytes colourMapped = writers::tgaFile(gradient(2, 2, 3));
    // Byte 1 announces a colour map, though none is inserted.
    colourMapped[1] = 1;
    ok &= writeFileIn(tga, "colour_mapped.tga", colourMapped);
    Bytes sixteen = writers::tgaFile(gradient(2, 2, 4));
    // Byte 16 is the pixel depth, so the data holds four bytes where the header promises two.
    sixteen[16] = 16;
    ok &= writeFileIn(tga, "sixteen_bit.tga", sixteen);
    Bytes withId = writers::tgaFile(gradient(4, 1, 4));
    // Byte 0 is the length of the id field after the 18-byte header. No id is inserted, so the
    // first four-byte pixel is taken for it and the image data starts one pixel late.
    withId[0] = 4;
    ok &= writeFileIn(tga, "id_field.tga", withId);

    const auto scene = root / "scene";
    // Copies the characters without a closing zero, as a text file would hold them.
    const auto text = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
    ok &= writeFileIn(scene, "empty", {});
    ok &= writeFileIn(scene, "every_statement.txt",
                text("# a scene\nplace land 0 1 0\nplace droga_prosta.3ds 0 -5 -76 90\nwalk 150\n"
                     "keep-out -30 -40 -10 -20\neye 10 10 208.6\ncar sam.3ds 0 -40 0 120\n"));
    // Editor habits in one file: a byte order mark, a tab, CRLF line ends, a blank line and a
    // trailing comment. The escape \xBF ends only because p isn't a hex digit; a word starting
    // with a to f would need a split literal.
    ok &= writeFileIn(scene, "editor.txt", text("\xEF\xBB\xBFplace\tland 0 0 0 # comment\r\n\r\nwalk 99\r\n"));
    // One fault per line: a misspelt keyword, a missing number, a negative radius, a decimal comma
    // and a number that isn't finite.
    ok &= writeFileIn(scene, "refused.txt", text("plce a 1 2 3\nplace a 1 2\nwalk -1\nwalk 1,5\ncar a 0 0 0 nan\n"));

    if (!ok) std::fprintf(stderr, "could not write the seeds below %s\n", argv[1]);
    return ok ? 0 : 1;
}
