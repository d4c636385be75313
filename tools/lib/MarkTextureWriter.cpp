#include "tools/lib/MarkTextureWriter.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/TplWriter.h"

namespace tools {
namespace {

using console::gfx::TexelFormat;

constexpr uint8_t kNeutral = 128;

// Distance from the centre of a cell, 0 at the centre and 1 at the inscribed circle.
float Radius(uint32_t x, uint32_t y, uint32_t left, uint32_t top, uint32_t size, float stretchY = 1.0f) {
    const float half = static_cast<float>(size) * 0.5f;
    const float nx = (static_cast<float>(x - left) + 0.5f - half) / half;
    const float ny = (static_cast<float>(y - top) + 0.5f - half) / (half * stretchY);
    return std::sqrt(nx * nx + ny * ny);
}

// A soft round shadow: full in the middle, fading to nothing well inside the edge, so that the
// clamped border reads as no shadow at all.
std::vector<uint8_t> MakeShadow() {
    constexpr uint16_t kSize = 64;
    TplImage image = TplImage::Filled(kSize, kSize, TexelFormat::I8, {0, 0, 0, 0});
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const float radius = Radius(x, y, 0, 0, kSize);
            const float level = std::clamp(1.0f - radius / 0.9f, 0.0f, 1.0f);
            const auto value = static_cast<uint8_t>(255.0f * std::sqrt(level));
            image.Set(x, y, {value, value, value, value});
        }
    }
    return WriteTpl({image});
}

// A round mark of the given colour with a soft rim inside one cell of a picture.
void PaintMark(TplImage& image, uint32_t left, uint32_t top, uint32_t size, uint8_t r, uint8_t g, uint8_t b,
               float stretchY = 1.0f) {
    for (uint32_t y = top; y < top + size; ++y) {
        for (uint32_t x = left; x < left + size; ++x) {
            const float radius = Radius(x, y, left, top, size, stretchY);
            const float cover = std::clamp((0.85f - radius) / 0.2f, 0.0f, 1.0f);
            if (cover > 0.0f) {
                image.Set(x, y, {r, g, b, static_cast<uint8_t>(255.0f * cover)});
            }
        }
    }
}

std::vector<uint8_t> MakeBulletHole() {
    constexpr uint16_t kSize = 32;
    TplImage image = TplImage::Filled(kSize, kSize, TexelFormat::RGBA8, {kNeutral, kNeutral, kNeutral, 0});
    PaintMark(image, 0, 0, kSize, 24, 22, 20);
    return WriteTpl({image});
}

std::vector<uint8_t> MakeDecalSheet() {
    constexpr uint16_t kSize = 64;
    TplImage image = TplImage::Filled(kSize, kSize, TexelFormat::RGBA8, {kNeutral, kNeutral, kNeutral, 0});
    // Blood in the bottom right cell, scorch in the bottom left; the top row is unused.
    PaintMark(image, kSize / 2, kSize / 2, kSize / 2, 110, 12, 10);
    PaintMark(image, 0, kSize / 2, kSize / 2, 40, 36, 30);
    return WriteTpl({image});
}

std::vector<uint8_t> MakeFootprint() {
    constexpr uint16_t kSize = 32;
    TplImage image = TplImage::Filled(kSize, kSize, TexelFormat::RGBA8, {kNeutral, kNeutral, kNeutral, 0});
    PaintMark(image, 0, 0, kSize, 80, 70, 60, 0.6f);
    return WriteTpl({image});
}

}  // namespace

std::vector<MarkTexture> MakeMarkTextures() {
    return {
        {"graphics/graphicnovel/shadow.tpl", MakeShadow()},
        {"graphics/specialfx/decal.tpl", MakeBulletHole()},
        {"graphics/specialfx/alldecal.tpl", MakeDecalSheet()},
        {"graphics/specialfx/footprint.tpl", MakeFootprint()},
    };
}

}  // namespace tools
