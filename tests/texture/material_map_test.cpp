// Material::loadMap: which loader a map name reaches, which file is opened,
// the warning for other formats, and what the material records.
#include <gtest/gtest.h>

#include <optional>

#include "model/model_types.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"
#include "tests/texture/texture_probe.h"

namespace {

using namespace texture_test;
using writers::Bytes;

// Passed as loadMap's second argument, where it sends the texture to the material's bump slot
// instead of its texture slot.
constexpr int kBumpMap = 0xA230;

// The name the next glGenTextures will hand out, reserved and dropped:
// Mesa hands out names in rising order, so a gap shows a reservation.
GLuint nextName() {
    GLuint name = 0;
    glGenTextures(1, &name);
    // The name is not deleted, so every call uses one up itself. If a call returns 5 and one load
    // follows, the load's name is 6 and the next call returns 7.
    return name;
}

// Members are built from top to bottom, so the order matters: inDir takes the path of dir, and
// both encoded files are made from picture.
class MaterialMapTest : public testing::Test {
protected:
    HeadlessGL gl;
    TempDir dir;
    ScopedCurrentDirectory inDir{dir.path()};
    const writers::Picture picture = gradient(4, 4, 3);
    const Bytes tga = writers::tgaFile(picture);
    const Bytes bmp = writers::bmpFile(picture);

    // 4 is the width of the fixture's picture. A name that was reserved but never filled must read
    // as some other width.
    bool hasImage(GLuint name) { return readLevel(name, 0).width == 4; }
};

struct MapCase {
    const char* name;
    const char* mapPath;  // as the parser hands it over: directory + map name
    // With nullopt nothing is written, so the load meets a missing file.
    std::optional<std::string> fileOnDisk;
    bool tgaBytes;  // the file on disk holds a TGA, else a BMP
    std::vector<std::string> lines;
    // Whether the texture ends up holding the picture; the material records a name in either case.
    bool loaded;
};

TEST_F(MaterialMapTest, LowerCasedPathPicksTheLoaderAndTheFile) {
    // All cases share one directory and earlier files stay in it, so the missing file needs a name
    // that no other case writes.
    const MapCase cases[] = {
        {"upper-case TGA name", "data\\BRICK.TGA", "data/brick.tga", true,
         {"[TGA] Texture 'data\\brick.tga' loaded"}, true},
        {"BMP name", "data\\wall.bmp", "data/wall.bmp", false, {"[BMP] Texture 'data\\wall.bmp' loaded"}, true},
        {".tga tested first, anywhere in the path", "data\\wall.tga.bmp", "data/wall.tga.bmp", true,
         {"[TGA] Texture 'data\\wall.tga.bmp' loaded"}, true},
        {"8.3 upper-case name, file with lower-case extension", "data\\IMAGE1.BMP", "data/IMAGE1.bmp", false,
         {"[BMP] Texture 'data\\image1.bmp' loaded"}, true},
        {"folder and file in mixed case on disk", "maps\\IMAGE2.TGA", "Maps/Image2.Tga", true,
         {"[TGA] Texture 'maps\\image2.tga' loaded"}, true},
        {"missing file", "data\\missing.bmp", std::nullopt, false,
         {"[BMP] ERROR: Could not open 'data\\missing.bmp'"}, false},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes follow the expected loader, not the last extension: wall.tga.bmp holds a TGA,
        // so handing it to the BMP loader would not give the expected line.
        if (c.fileOnDisk) dir.write(*c.fileOnDisk, c.tgaBytes ? tga : bmp);
        Material material;
        const GLuint before = nextName();
        const auto lines = capturedLines([&] { material.loadMap(c.mapPath, kTextureMap); });
        EXPECT_EQ(lines, c.lines);
        // Recorded whatever the loader said, with the one name it reserved.
        EXPECT_TRUE(material.textured);
        EXPECT_EQ(material.texture, before + 1);
        EXPECT_EQ(nextName(), before + 2);
        // For the missing file this is false although the name was recorded: the texture exists as
        // a name without an image.
        EXPECT_EQ(hasImage(material.texture), c.loaded);
        EXPECT_FALSE(material.bumpTextured);
    }
}

TEST_F(MaterialMapTest, OtherFormatsGetTheWarningAndNoTextureName) {
    // Both files exist under the names the warnings print, so the refusal comes from the extension
    // and not from a file that can't be found.
    dir.write("data/wood.jpg", bmp);
    dir.write("data/longtexturename123.t", tga);
    // A 22-character name as the parser keeps it: cut to 20, inside ".TGA".
    const std::string cut = "data\\" + std::string("LONGTEXTURENAME123.TGA").substr(0, 20);
    const struct {
        std::string mapPath;
        const char* shown;
    } cases[] = {
        {"data\\WOOD.JPG", "data\\wood.jpg"},
        {cut, "data\\longtexturename123.t"},
        {"data\\wall", "data\\wall"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapPath);
        Material material;
        const GLuint before = nextName();
        const auto lines = capturedLines([&] { material.loadMap(c.mapPath, kTextureMap); });
        EXPECT_EQ(lines, (std::vector<std::string>{"[3DS] WARNING: Could not load map '" + std::string(c.shown) + "'",
                                                   "[3DS] WARNING: (texture must be TGA or BMP)"}));
        // The step of one is the probe's own; a name reserved by the load would make this before +
        // 2.
        EXPECT_EQ(nextName(), before + 1) << "a texture name was reserved";
        EXPECT_FALSE(material.textured);
        EXPECT_EQ(material.texture, 0u);
    }
}

TEST_F(MaterialMapTest, BumpMapFillsOnlyTheBumpSlot) {
    dir.write("data/bumps.bmp", bmp);
    Material material;
    // The mixed-case name also shows that bump maps go through the same lower-casing as texture
    // maps.
    const auto lines = capturedLines([&] { material.loadMap("data\\Bumps.bmp", kBumpMap); });
    EXPECT_EQ(lines, std::vector<std::string>{"[BMP] Texture 'data\\bumps.bmp' loaded"});
    EXPECT_TRUE(material.bumpTextured);
    EXPECT_TRUE(hasImage(material.bumpTexture));
    EXPECT_FALSE(material.textured);
    EXPECT_EQ(material.texture, 0u);
}

// Two materials name one file in different letter case. Without a ModelMaps argument loadMap
// shares nothing, so the file is loaded twice into two textures.
TEST_F(MaterialMapTest, EachMapChunkLoadsItsOwnTexture) {
    dir.write("data/shared.tga", tga);
    Material first;
    Material second;
    // Both loads run inside one capture, so a second load that was skipped would show as a missing
    // line.
    const auto lines = capturedLines([&] {
        first.loadMap("data\\SHARED.TGA", kTextureMap);
        second.loadMap("data\\shared.tga", kTextureMap);
    });
    const std::string loaded = "[TGA] Texture 'data\\shared.tga' loaded";
    EXPECT_EQ(lines, (std::vector<std::string>{loaded, loaded}));
    EXPECT_NE(first.texture, second.texture);
    EXPECT_TRUE(hasImage(first.texture));
    EXPECT_TRUE(hasImage(second.texture));
    const TextureLevel a = readLevel(first.texture, 0);
    const TextureLevel b = readLevel(second.texture, 0);
    // Different names but equal pixels: the second texture is a full copy, not an empty name.
    EXPECT_EQ(a.rgba, b.rgba);
}

}  // namespace
