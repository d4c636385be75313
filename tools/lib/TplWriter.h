// Writes texture-palette (TPL) files as the console's texture loader reads them: the version word, the
// image count, an image table of {image header offset, palette header offset}, 36-byte image headers
// and the texels of each image in its tiled format, every image's texels 32-byte aligned. Test fixtures
// and the demo disc describe their pictures as RGBA8 pixels:
//
//     tools::TplImage image = tools::TplImage::Filled(8, 8, console::gfx::TexelFormat::I8, {255, 255, 255, 255});
//     std::vector<uint8_t> file = tools::WriteTpl({image});
//
// It also makes the demo disc's start-up pictures (the wrist-strap reminder screens, the white pixel and
// the sphere shade).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/graphics.h"

namespace tools {

struct TplImage {
    uint16_t width = 0;
    uint16_t height = 0;
    console::gfx::TexelFormat format = console::gfx::TexelFormat::RGBA8;
    std::vector<uint8_t> rgba;  // width x height x 4 bytes, rows top to bottom
    uint32_t wrapS = 0;         // 0 clamp, 1 repeat, 2 mirror
    uint32_t wrapT = 0;
    uint32_t minFilter = 1;  // 0 nearest, 1 linear
    uint32_t magFilter = 1;

    static TplImage Filled(uint16_t width, uint16_t height, console::gfx::TexelFormat format,
                           std::array<uint8_t, 4> rgba);
    void Set(uint32_t x, uint32_t y, std::array<uint8_t, 4> colour);
};

// The texels of an RGBA8 picture in a format (the palette formats are not written). The compressed format
// picks each 4 x 4 block's end colours from its darkest and brightest texels, with a transparent index
// when any texel's alpha is below 128.
std::vector<uint8_t> EncodeTexels(console::gfx::TexelFormat format, uint16_t width, uint16_t height,
                                  const std::vector<uint8_t>& rgba);

// A whole file. Image 0 is a texture's colour; a second image is its alpha map.
std::vector<uint8_t> WriteTpl(const std::vector<TplImage>& images);

// ---- The demo disc's pictures ------------------------------------------------------------------------
// Disc names: "StrapReminder/us/strapA_640x480_<language>.tpl" and "...strapB_...", language "English",
// "French" or "Spanish_US"; "graphics/white_pixel.tpl"; "graphics/sphereshade.tpl".
std::string StrapReminderFileName(bool pictureB, const std::string& language);
std::vector<uint8_t> MakeStrapReminderTpl(bool pictureB, const std::string& language);
std::vector<uint8_t> MakeWhitePixelTpl();
std::vector<uint8_t> MakeSphereShadeTpl();

}  // namespace tools
