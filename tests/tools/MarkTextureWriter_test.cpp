// The demo disc's shadow and decal pictures, read back as the console's texture loader reads them: a
// shadow texture whose border is empty (the painted polygons are not cut to the shadow's outline, so
// the clamped border must add no darkness), and decal pictures that are neutral grey and transparent
// wherever they leave the surface alone.
#include "tools/lib/MarkTextureWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/graphics.h"

namespace {
namespace MarkTextureWriter_test_scope {

namespace gfx = console::gfx;

struct Picture {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(uint32_t x, uint32_t y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

Picture Decode(std::vector<uint8_t> file) {
    Picture picture;
    EXPECT_TRUE(gfx::TplBind(file.data(), static_cast<uint32_t>(file.size())));
    gfx::TexObj texture;
    EXPECT_TRUE(gfx::TplGetTexObj(file.data(), static_cast<uint32_t>(file.size()), 0, &texture));
    picture.width = texture.width;
    picture.height = texture.height;
    picture.rgba.resize(static_cast<size_t>(texture.width) * texture.height * 4);
    EXPECT_TRUE(gfx::DecodeTexels(texture.format, texture.width, texture.height, texture.image, texture.imageSize,
                                  picture.rgba.data()));
    EXPECT_EQ(texture.wrapS, gfx::Wrap::Clamp);
    return picture;
}

const tools::MarkTexture* Find(const std::vector<tools::MarkTexture>& textures, const std::string& name) {
    for (const tools::MarkTexture& texture : textures) {
        if (texture.discName == name) {
            return &texture;
        }
    }
    return nullptr;
}

TEST(MarkTextureWriterTest, TheShadowIsFullInTheMiddleAndEmptyAtTheBorder) {
    const std::vector<tools::MarkTexture> textures = tools::MakeMarkTextures();
    const tools::MarkTexture* shadow = Find(textures, "graphics/graphicnovel/shadow.tpl");
    ASSERT_NE(shadow, nullptr);
    const Picture picture = Decode(shadow->bytes);
    ASSERT_GT(picture.width, 0);
    ASSERT_EQ(picture.width, picture.height);
    EXPECT_GT(picture.At(picture.width / 2, picture.height / 2)[0], 200);
    const uint32_t last = picture.width - 1u;
    for (uint32_t index = 0; index < picture.width; ++index) {
        for (const uint8_t* texel :
             {picture.At(index, 0), picture.At(index, last), picture.At(0, index), picture.At(last, index)}) {
            EXPECT_EQ(texel[0], 0) << "border texel " << index;
        }
    }
}

TEST(MarkTextureWriterTest, DecalPicturesAreNeutralWhereTheyAreTransparent) {
    const std::vector<tools::MarkTexture> textures = tools::MakeMarkTextures();
    for (const char* name :
         {"graphics/specialfx/decal.tpl", "graphics/specialfx/alldecal.tpl", "graphics/specialfx/footprint.tpl"}) {
        const tools::MarkTexture* texture = Find(textures, name);
        ASSERT_NE(texture, nullptr) << name;
        const Picture picture = Decode(texture->bytes);
        const uint8_t* corner = picture.At(0, 0);
        EXPECT_EQ(corner[3], 0) << name;
        EXPECT_EQ(corner[0], 128) << name;
        // Something is drawn: a mark in the middle of the first picture's cell.
        const uint32_t middle = picture.width == 64 ? 48 : picture.width / 2;
        EXPECT_EQ(picture.At(middle, middle)[3], 255) << name;
        EXPECT_LT(picture.At(middle, middle)[0], 128) << name;
    }
}

}  // namespace MarkTextureWriter_test_scope
}  // namespace
