// PNG output of the graphics stand-in's displayed frames.
#include <png.h>

#include <cstdio>

#include "console/graphics_executor.h"

namespace console::gfx::detail {

// Writes one frame as an 8-bit RGB PNG, converting a row at a time through a small buffer. Every
// exit after the file opens releases the libpng structures and closes the file, but a failure can
// leave a partial file on disk.
bool WritePng(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    // Constructed before setjmp, so that a jump back does not bypass its construction and the
    // normal return frees it.
    HostBytes row(static_cast<size_t>(width) * 3);
    // libpng reports errors by jumping here, so this must precede the writing calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The display shows colour only: the frame's alpha is dropped.
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* source = rgba + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            row[x * 3 + 0] = source[x * 4 + 0];
            row[x * 3 + 1] = source[x * 4 + 1];
            row[x * 3 + 2] = source[x * 4 + 2];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a late write error still turns into false.
    return std::fclose(file) == 0;
}

}  // namespace console::gfx::detail
