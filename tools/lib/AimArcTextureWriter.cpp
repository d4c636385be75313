/*
 * Draws the two aim-arc ribbons texel by texel and returns each as TPL bytes paired with its disc
 * name; they differ only in the number of bands.
 */
#include "tools/lib/AimArcTextureWriter.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/TplWriter.h"

namespace tools {
namespace {

using console::gfx::TexelFormat;

// Across the ribbon (u) the picture is brightest in the middle; along it (v) it repeats `bands` times.
std::vector<uint8_t> MakeRibbon(uint32_t bands) {
    constexpr uint16_t kWidth = 32;
    constexpr uint16_t kHeight = 64;
    TplImage image = TplImage::Filled(kWidth, kHeight, TexelFormat::RGBA8, {0, 0, 0, 0});
    constexpr float kPi = 3.14159265f;
    for (uint32_t y = 0; y < kHeight; ++y) {
        // Runs between 0.2 and 1.0. A whole number of bands ends where it began, so the texture
        // repeats along v without a seam.
        const float along = 0.6f + 0.4f * std::cos(2.0f * kPi * static_cast<float>(bands * y) / kHeight);
        for (uint32_t x = 0; x < kWidth; ++x) {
            const float across = std::fabs((static_cast<float>(x) + 0.5f) / kWidth * 2.0f - 1.0f);
            // The 1.4 gain gives a flat full-strength core where across is below about 0.29, then
            // a linear fade.
            const float level = std::clamp((1.0f - across) * 1.4f, 0.0f, 1.0f) * along;
            const auto value = static_cast<uint8_t>(255.0f * level);
            // The colour stays white and only alpha carries the shape.
            image.Set(x, y, {255, 255, 255, value});
        }
    }
    return WriteTpl({image});
}

}  // namespace

std::vector<AimArcTexture> MakeAimArcTextures() {
    return {
        {"graphics/specialfx/grenade_arc.tpl", MakeRibbon(2)},
        {"graphics/specialfx/micromine_arc.tpl", MakeRibbon(4)},
    };
}

}  // namespace tools
