// Texture files: the check and bind, every image's texture object, and the texel decoder over what the
// object points at.
#include <cstdint>
#include <vector>

#include "console/graphics.h"
#include "fuzz/FuzzSupport.h"
#include "tools/lib/TplWriter.h"

namespace gfx = console::gfx;

fuzz::Seeds fuzz::MakeSeeds() {
    Seeds seeds;
    seeds.push_back(tools::WriteTpl({tools::TplImage::Filled(8, 8, gfx::TexelFormat::RGBA8, {1, 2, 3, 4})}));
    seeds.push_back(tools::WriteTpl({tools::TplImage::Filled(8, 8, gfx::TexelFormat::RGB565, {255, 0, 0, 255}),
                                     tools::TplImage::Filled(16, 4, gfx::TexelFormat::I8, {9, 9, 9, 255})}));
    seeds.push_back(tools::WriteTpl({tools::TplImage::Filled(8, 8, gfx::TexelFormat::CMPR, {0, 0, 0, 255})}));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) {
        return 0;
    }
    // A copy of exactly the input's length, so that any read or write past the file is caught.
    std::vector<uint8_t> file(data, data + size);
    const uint32_t fileSize = static_cast<uint32_t>(size);
    if (!gfx::TplBind(file.data(), fileSize)) {
        return 0;
    }
    const uint32_t count = gfx::TplGetImageCount(file.data(), fileSize);
    for (uint32_t image = 0; image < count && image < 8; ++image) {
        gfx::TexObj object;
        if (gfx::TplGetTexObj(file.data(), fileSize, image, &object)) {
            std::vector<uint8_t> rgba(static_cast<size_t>(object.width) * object.height * 4);
            gfx::DecodeTexels(object.format, object.width, object.height, object.image, object.imageSize, rgba.data());
        }
    }
    return 0;
}
