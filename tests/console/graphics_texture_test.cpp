// Texel formats and texture-palette files: each format decoded from hand-made tiles, files checked
// against their own length before anything points into them, and the writer's files read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "tools/lib/TplWriter.h"

namespace gfx = console::gfx;
using gfx::TexelFormat;

namespace {
namespace graphics_texture_test_scope {

using Rgba = std::array<uint8_t, 4>;

Rgba TexelAt(const std::vector<uint8_t>& image, uint32_t width, uint32_t x, uint32_t y) {
    const uint8_t* texel = image.data() + (static_cast<size_t>(y) * width + x) * 4;
    return {texel[0], texel[1], texel[2], texel[3]};
}

// One hand-made tile per format, and what a few of its texels must read as.
struct DecodeCase {
    const char* name;
    TexelFormat format;
    uint16_t width;
    uint16_t height;
    std::vector<uint8_t> data;
    std::vector<std::pair<std::array<uint32_t, 2>, Rgba>> expected;
};

std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> cases;
    {
        // I4: 8 x 8, two texels a byte, the left one in the high nibble.
        std::vector<uint8_t> data(32, 0);
        data[0] = 0xF1;  // (0,0) = 15, (1,0) = 1
        data[4 * 7 + 3] = 0x08;  // (7,7) = 8
        cases.push_back({"I4", TexelFormat::I4, 8, 8, data,
                         {{{0, 0}, {255, 255, 255, 255}}, {{1, 0}, {17, 17, 17, 17}}, {{7, 7}, {136, 136, 136, 136}}}});
    }
    {
        // I8: 8 x 4 tiles; a 16 x 4 image takes two tiles side by side.
        std::vector<uint8_t> data(64, 0);
        data[0] = 10;        // (0,0)
        data[8 * 3 + 7] = 20;  // (7,3)
        data[32 + 1] = 30;   // (9,0): the second tile
        cases.push_back({"I8", TexelFormat::I8, 16, 4, data,
                         {{{0, 0}, {10, 10, 10, 10}}, {{7, 3}, {20, 20, 20, 20}}, {{9, 0}, {30, 30, 30, 30}}}});
    }
    {
        // IA4: alpha in the high nibble, intensity in the low one.
        std::vector<uint8_t> data(32, 0);
        data[0] = 0xA5;
        cases.push_back({"IA4", TexelFormat::IA4, 8, 4, data, {{{0, 0}, {0x55, 0x55, 0x55, 0xAA}}}});
    }
    {
        // IA8: 4 x 4, alpha byte then intensity byte.
        std::vector<uint8_t> data(32, 0);
        data[2 * 5] = 0x40;
        data[2 * 5 + 1] = 0xC0;  // (1,1)
        cases.push_back({"IA8", TexelFormat::IA8, 4, 4, data, {{{1, 1}, {0xC0, 0xC0, 0xC0, 0x40}}}});
    }
    {
        // RGB565, big-endian: pure red, then pure green.
        std::vector<uint8_t> data(32, 0);
        data[0] = 0xF8;
        data[1] = 0x00;
        data[2] = 0x07;
        data[3] = 0xE0;
        cases.push_back({"RGB565", TexelFormat::RGB565, 4, 4, data,
                         {{{0, 0}, {255, 0, 0, 255}}, {{1, 0}, {0, 255, 0, 255}}, {{2, 0}, {0, 0, 0, 255}}}});
    }
    {
        // RGB5A3: top bit set is opaque 5-5-5; clear is 3-bit alpha and 4-4-4.
        std::vector<uint8_t> data(32, 0);
        data[0] = 0x80;
        data[1] = 0x1F;  // opaque blue
        data[2] = 0x4F;
        data[3] = 0x00;  // alpha 4 of 7, red 15
        cases.push_back({"RGB5A3", TexelFormat::RGB5A3, 4, 4, data,
                         {{{0, 0}, {0, 0, 255, 255}}, {{1, 0}, {255, 0, 0, 146}}}});
    }
    {
        // RGBA8: alpha-red pairs for 16 texels, then green-blue pairs.
        std::vector<uint8_t> data(64, 0);
        data[2 * 6] = 0x80;       // texel 6 = (2,1): alpha
        data[2 * 6 + 1] = 0x11;   // red
        data[32 + 2 * 6] = 0x22;  // green
        data[32 + 2 * 6 + 1] = 0x33;
        cases.push_back({"RGBA8", TexelFormat::RGBA8, 4, 4, data, {{{2, 1}, {0x11, 0x22, 0x33, 0x80}}}});
    }
    {
        // CMPR: the tile's first block (top left) with the white end first, four colours; the second
        // block (top right) with the ends the other way round: three colours and a transparent index.
        std::vector<uint8_t> data(32, 0);
        const uint8_t fourColours[8] = {0xFF, 0xFF, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00};
        const uint8_t threeColours[8] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0xE4, 0x00, 0x00};
        std::memcpy(data.data(), fourColours, 8);
        std::memcpy(data.data() + 8, threeColours, 8);
        cases.push_back({"CMPR", TexelFormat::CMPR, 8, 8, data,
                         {{{0, 0}, {255, 255, 255, 255}},  // row 0 = 00 01 10 11: white end
                          {{1, 0}, {0, 0, 0, 255}},        // black end
                          {{2, 0}, {170, 170, 170, 255}},  // a third of the way from white to black
                          {{3, 0}, {85, 85, 85, 255}},     // two thirds
                          {{4, 1}, {0, 0, 0, 0}},          // row 1 = 11 10 01 00: transparent
                          {{5, 1}, {127, 127, 127, 255}},  // half way
                          {{6, 1}, {255, 255, 255, 255}},  // the second end
                          {{7, 1}, {0, 0, 0, 255}}}});     // the first end
    }
    return cases;
}

TEST(TexelDecoding, EachFormatReadsItsTilesAsTheSamplerDoes) {
    for (const DecodeCase& c : DecodeCases()) {
        std::vector<uint8_t> image(static_cast<size_t>(c.width) * c.height * 4, 0xCD);
        ASSERT_EQ(gfx::GetTexelDataSize(c.format, c.width, c.height), c.data.size()) << c.name;
        ASSERT_TRUE(gfx::DecodeTexels(c.format, c.width, c.height, c.data.data(), c.data.size(), image.data()))
            << c.name;
        for (const auto& [position, colour] : c.expected) {
            EXPECT_EQ(TexelAt(image, c.width, position[0], position[1]), colour)
                << c.name << " at (" << position[0] << "," << position[1] << ")";
        }
    }
}

TEST(TexelDecoding, ShortDataOrAFormatWithoutDecoderLeavesTheOutputAlone) {
    std::vector<uint8_t> data(31, 0);
    std::vector<uint8_t> image(8 * 4 * 4, 0xCD);
    EXPECT_FALSE(gfx::DecodeTexels(TexelFormat::I8, 8, 4, data.data(), data.size(), image.data()));
    EXPECT_FALSE(gfx::DecodeTexels(TexelFormat::CI8, 8, 4, data.data(), 64, image.data()));
    EXPECT_EQ(image, std::vector<uint8_t>(image.size(), 0xCD));
    EXPECT_EQ(gfx::GetTexelDataSize(TexelFormat::I8, 9, 5), 4u * 32u) << "partial tiles count whole";
    EXPECT_EQ(gfx::GetTexelDataSize(TexelFormat::RGBA8, 4, 4), 64u);
}

TEST(TplFiles, TheWritersFilesReadBackInEveryFormat) {
    const TexelFormat formats[] = {TexelFormat::I4,     TexelFormat::I8,     TexelFormat::IA4,   TexelFormat::IA8,
                                   TexelFormat::RGB565, TexelFormat::RGB5A3, TexelFormat::RGBA8, TexelFormat::CMPR};
    for (TexelFormat format : formats) {
        // Opaque grey levels that every format holds exactly enough to compare within its precision.
        tools::TplImage image = tools::TplImage::Filled(12, 8, format, {0, 0, 0, 255});
        for (uint32_t y = 0; y < 8; ++y) {
            for (uint32_t x = 0; x < 12; ++x) {
                const uint8_t level = static_cast<uint8_t>(x < 6 ? 0x00 : 0xFF);
                image.Set(x, y, {level, level, level, 255});
            }
        }
        std::vector<uint8_t> file = tools::WriteTpl({image});
        ASSERT_TRUE(gfx::TplBind(file.data(), static_cast<uint32_t>(file.size()))) << int(format);
        EXPECT_EQ(gfx::TplGetImageCount(file.data(), static_cast<uint32_t>(file.size())), 1u);
        gfx::TexObj object;
        ASSERT_TRUE(gfx::TplGetTexObj(file.data(), static_cast<uint32_t>(file.size()), 0, &object)) << int(format);
        EXPECT_EQ(object.width, 12);
        EXPECT_EQ(object.height, 8);
        EXPECT_EQ(object.format, format);
        std::vector<uint8_t> decoded(12 * 8 * 4);
        ASSERT_TRUE(gfx::DecodeTexels(object.format, object.width, object.height, object.image, object.imageSize,
                                      decoded.data()));
        EXPECT_EQ(TexelAt(decoded, 12, 0, 0)[0], 0x00) << int(format);
        EXPECT_EQ(TexelAt(decoded, 12, 11, 7)[0], 0xFF) << int(format);
        EXPECT_EQ(TexelAt(decoded, 12, 11, 7)[3], 0xFF) << int(format);
    }
}

TEST(TplFiles, ASecondImageIsAvailableAsImageOne) {
    const std::vector<uint8_t> file = tools::WriteTpl(
        {tools::TplImage::Filled(8, 8, TexelFormat::RGB565, {255, 0, 0, 255}),
         tools::TplImage::Filled(16, 4, TexelFormat::I8, {128, 128, 128, 255})});
    gfx::TexObj colour;
    gfx::TexObj alpha;
    gfx::TexObj none;
    const uint32_t size = static_cast<uint32_t>(file.size());
    ASSERT_TRUE(gfx::TplGetTexObj(file.data(), size, 0, &colour));
    ASSERT_TRUE(gfx::TplGetTexObj(file.data(), size, 1, &alpha));
    EXPECT_FALSE(gfx::TplGetTexObj(file.data(), size, 2, &none));
    EXPECT_EQ(alpha.width, 16);
    EXPECT_EQ(alpha.format, TexelFormat::I8);
    EXPECT_EQ(gfx::TplGetImageCount(file.data(), size), 2u);
}

void PutU32(std::vector<uint8_t>& file, size_t offset, uint32_t value) {
    for (int index = 0; index < 4; ++index) {
        file[offset + index] = static_cast<uint8_t>(value >> (24 - 8 * index));
    }
}

// Offsets, counts and sizes come from the file: each is checked against the file's length, so a
// damaged file is refused instead of pointing outside it.
TEST(TplFiles, DamagedFilesAreRefusedBeforeAnythingPointsOutsideThem) {
    const std::vector<uint8_t> good = tools::WriteTpl({tools::TplImage::Filled(8, 8, TexelFormat::RGBA8, {1, 2, 3, 4})});
    // The writer's layout: header 12 bytes, table at 12 (8 bytes), image header at 20, texels at 64.
    struct Damage {
        const char* name;
        void (*apply)(std::vector<uint8_t>&);
    };
    const Damage damages[] = {
        {"image count beyond the file", [](std::vector<uint8_t>& f) { PutU32(f, 4, 0x20000000u); }},
        {"no images", [](std::vector<uint8_t>& f) { PutU32(f, 4, 0); }},
        {"table offset beyond the file", [](std::vector<uint8_t>& f) { PutU32(f, 8, 0xFFFFFFF0u); }},
        {"image header beyond the file", [](std::vector<uint8_t>& f) { PutU32(f, 12, static_cast<uint32_t>(f.size())); }},
        {"image header of offset 0", [](std::vector<uint8_t>& f) { PutU32(f, 12, 0); }},
        {"texels beyond the file", [](std::vector<uint8_t>& f) { PutU32(f, 20 + 8, static_cast<uint32_t>(f.size()) - 8); }},
        {"texel offset wrapping round", [](std::vector<uint8_t>& f) { PutU32(f, 20 + 8, 0xFFFFFFC0u); }},
        {"zero width", [](std::vector<uint8_t>& f) { f[22] = 0; f[23] = 0; }},
        {"huge height", [](std::vector<uint8_t>& f) { f[20] = 0xFF; f[21] = 0xFF; }},
        {"unknown format", [](std::vector<uint8_t>& f) { PutU32(f, 24, 7); }},
        {"palette header beyond the file", [](std::vector<uint8_t>& f) { PutU32(f, 16, 0x7FFFFFFFu); }},
        {"cut short", [](std::vector<uint8_t>& f) { f.resize(f.size() - 1); }},
        {"another version", [](std::vector<uint8_t>& f) { PutU32(f, 0, 0x0020AF31u); }},
    };
    for (const Damage& damage : damages) {
        std::vector<uint8_t> file = good;
        damage.apply(file);
        const std::vector<uint8_t> before = file;
        const uint32_t size = static_cast<uint32_t>(file.size());
        EXPECT_FALSE(gfx::TplBind(file.data(), size)) << damage.name;
        EXPECT_EQ(file, before) << damage.name << ": a refused file is left as it was";
        gfx::TexObj object;
        EXPECT_FALSE(gfx::TplGetTexObj(file.data(), size, 0, &object)) << damage.name;
        EXPECT_EQ(gfx::TplGetImageCount(file.data(), size), 0u) << damage.name;
    }
    std::vector<uint8_t> file = good;
    EXPECT_TRUE(gfx::TplBind(file.data(), static_cast<uint32_t>(file.size())));
    EXPECT_EQ(file, good) << "binding leaves the file's bytes alone";
    EXPECT_TRUE(gfx::TplBind(file.data(), static_cast<uint32_t>(file.size()))) << "binding twice is harmless";
}

// Image headers may overlap the image table. Here the first header's last byte is the first byte of the
// second entry's header offset: a bind that marked headers inside the file would turn that offset into
// one 16 MiB further on and write there. The file is sound and binds, unchanged, with both images.
TEST(TplFiles, AHeaderEndingOnTheNextEntrysOffsetBindsWithoutWritingAnything) {
    constexpr uint32_t kTable = 40;
    constexpr uint32_t kFirstHeader = kTable + 8 - 35;  // its last byte is the second entry's first
    constexpr uint32_t kSecondHeader = 56;
    constexpr uint32_t kFirstTexels = 96;
    constexpr uint32_t kSecondTexels = 128;
    std::vector<uint8_t> file(kSecondTexels + 64, 0);
    PutU32(file, 0, gfx::kTplVersion);
    PutU32(file, 4, 2);
    PutU32(file, 8, kTable);
    const auto putHeader = [&file](uint32_t at, uint8_t width, uint8_t height, uint32_t texels) {
        file[at + 1] = height;
        file[at + 3] = width;
        PutU32(file, at + 4, static_cast<uint32_t>(TexelFormat::I8));
        PutU32(file, at + 8, texels);
    };
    putHeader(kFirstHeader, 8, 4, kFirstTexels);    // 8x4 I8: one 32-byte tile
    putHeader(kSecondHeader, 8, 8, kSecondTexels);  // 8x8 I8: two tiles
    PutU32(file, kTable, kFirstHeader);
    PutU32(file, kTable + 8, kSecondHeader);  // palettes stay 0
    ASSERT_EQ(kFirstHeader + gfx::kTplImageHeaderSize - 1, kTable + 8);

    // The file sits at the front of a larger buffer, so a stray write beyond it is seen too.
    std::vector<uint8_t> buffer = file;
    buffer.resize(file.size() + 4096, 0xEE);
    const std::vector<uint8_t> before = buffer;
    const uint32_t size = static_cast<uint32_t>(file.size());
    ASSERT_TRUE(gfx::TplBind(buffer.data(), size));
    EXPECT_EQ(buffer, before);
    gfx::TexObj first;
    gfx::TexObj second;
    ASSERT_TRUE(gfx::TplGetTexObj(buffer.data(), size, 0, &first));
    ASSERT_TRUE(gfx::TplGetTexObj(buffer.data(), size, 1, &second));
    EXPECT_EQ(first.height, 4);
    EXPECT_EQ(second.height, 8);
    EXPECT_EQ(second.image, buffer.data() + kSecondTexels);
}

TEST(TplFiles, APaletteFormatImageHasNoTextureObjectOnTheHost) {
    std::vector<uint8_t> file = tools::WriteTpl({tools::TplImage::Filled(8, 4, TexelFormat::I8, {9, 9, 9, 9})});
    PutU32(file, 24, static_cast<uint32_t>(TexelFormat::CI8));
    const uint32_t size = static_cast<uint32_t>(file.size());
    EXPECT_TRUE(gfx::TplBind(file.data(), size)) << "the file itself is sound";
    gfx::TexObj object;
    EXPECT_FALSE(gfx::TplGetTexObj(file.data(), size, 0, &object));
}

}  // namespace graphics_texture_test_scope
}  // namespace
