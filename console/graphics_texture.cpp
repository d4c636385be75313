// Texel formats and texture-palette files of the graphics stand-in. Texels are stored in tiles: each
// 32-byte block (64 for RGBA8, which keeps alpha and red apart from green and blue) covers a small
// rectangle of the image, rows of tiles going left to right and top to bottom.
#include <cstring>

#include "console/graphics.h"

namespace console::gfx {
namespace {

// Turns tiled, big-endian texel data into plain rows of four-byte RGBA pixels, and checks
// texture-palette files before a texture object is set up from them. On the decoding side, the
// tile shape of a format fixes both the size of the data and the step of the walk in DecodeTexels;
// DecodeTile unpacks one tile, and each pixel goes through Put, which drops what lies outside the
// image. On the file side, offsets count from the start of the file, and the three public
// functions each run CheckFile afresh. No state is kept between calls, so they can be called in
// any order.
struct TileShape {
    uint8_t width;
    uint8_t height;
    uint8_t bytes;
};

// Covers the palette-index formats too, which DecodeTile can't unpack: their data can still be
// measured, so a file holding such images passes CheckFile. An unknown format returns false and
// leaves the shape unset.
bool GetTileShape(TexelFormat format, TileShape* shape) {
    switch (format) {
        case TexelFormat::I4:
        case TexelFormat::CI4:
        case TexelFormat::CMPR:
            *shape = {8, 8, 32};
            return true;
        case TexelFormat::I8:
        case TexelFormat::IA4:
        case TexelFormat::CI8:
            *shape = {8, 4, 32};
            return true;
        case TexelFormat::IA8:
        case TexelFormat::RGB565:
        case TexelFormat::RGB5A3:
        case TexelFormat::CI14X2:
            *shape = {4, 4, 32};
            return true;
        case TexelFormat::RGBA8:
            *shape = {4, 4, 64};
            return true;
    }
    return false;
}

// Put together byte by byte, so neither the host's byte order nor the alignment of the address
// matters.
uint16_t ReadU16(const uint8_t* bytes) { return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]); }

uint32_t ReadU32(const uint8_t* bytes) {
    // The cast comes before the shift because a byte promotes to signed int, where 0x80 << 24
    // wouldn't fit.
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

// The Expand functions repeat the top bits in the low ones, so that zero stays 0 and the largest
// value becomes exactly 255; a bare shift would stop short, at 240 here. 0xA gives 0xAA. The value
// must already be masked to its width, or stray bits spill into the result.
uint8_t Expand4(uint32_t value) { return static_cast<uint8_t>((value << 4) | value); }
// 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
uint8_t Expand5(uint32_t value) { return static_cast<uint8_t>((value << 3) | (value >> 2)); }
uint8_t Expand6(uint32_t value) { return static_cast<uint8_t>((value << 2) | (value >> 4)); }
// Three bits have to be repeated more than twice to fill eight: 5 gives 160 | 20 | 2 = 182.
uint8_t Expand3(uint32_t value) { return static_cast<uint8_t>((value << 5) | (value << 2) | (value >> 1)); }

void Put(uint8_t* rgba, uint16_t width, uint16_t height, uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b,
         uint8_t a) {
    // Tiles are stored whole even where the image ends inside one. At width 5 with 4-wide tiles,
    // columns 5 to 7 of the second tile are dropped here; without the test on x they would land at
    // the start of the next row.
    if (x >= width || y >= height) {
        return;  // the padding of a partial tile
    }
    uint8_t* pixel = rgba + (static_cast<size_t>(y) * width + x) * 4;
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = a;
}

void Rgb565ToRgba(uint16_t value, uint8_t out[4]) {
    out[0] = Expand5(value >> 11);
    out[1] = Expand6((value >> 5) & 0x3F);
    out[2] = Expand5(value & 0x1F);
    out[3] = 255;
}

// One 4 x 4 block of the compressed format: two RGB565 end colours, then two bits per texel, rows top
// to bottom, the leftmost texel in the top bits. With the first colour not above the second, index 3
// is transparent and index 2 lies half way.
void DecodeCompressedBlock(const uint8_t* block, uint8_t* rgba, uint16_t width, uint16_t height, uint32_t left,
                           uint32_t top) {
    const uint16_t first = ReadU16(block);
    const uint16_t second = ReadU16(block + 2);
    uint8_t palette[4][4];
    Rgb565ToRgba(first, palette[0]);
    Rgb565ToRgba(second, palette[1]);
    for (int channel = 0; channel < 3; ++channel) {
        const uint32_t a = palette[0][channel];
        const uint32_t b = palette[1][channel];
        // The raw 16-bit values choose the mode, not the expanded colours, so the order of the two
        // end colours in the block carries meaning. For a channel with ends 255 and 0, the first
        // mode gives 170 and 85, the second 127 and 0.
        if (first > second) {
            palette[2][channel] = static_cast<uint8_t>((2 * a + b) / 3);
            palette[3][channel] = static_cast<uint8_t>((a + 2 * b) / 3);
        } else {
            palette[2][channel] = static_cast<uint8_t>((a + b) / 2);
            palette[3][channel] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = first > second ? 255 : 0;
    for (uint32_t row = 0; row < 4; ++row) {
        const uint8_t bits = block[4 + row];
        for (uint32_t column = 0; column < 4; ++column) {
            // Column 0 shifts by 6 and column 3 by 0: the byte 0x1B, binary 00 01 10 11, picks
            // palette entries 0, 1, 2, 3 from left to right.
            const uint8_t* colour = palette[(bits >> (6 - 2 * column)) & 3];
            Put(rgba, width, height, left + column, top + row, colour[0], colour[1], colour[2], colour[3]);
        }
    }
}

// Reads one whole tile without a bounds check, so the caller must have made sure of the bytes. The
// left and top are the tile's corner in image pixels.
void DecodeTile(TexelFormat format, const uint8_t* tile, uint8_t* rgba, uint16_t width, uint16_t height,
                uint32_t left, uint32_t top) {
    switch (format) {
        case TexelFormat::I4:
            for (uint32_t y = 0; y < 8; ++y) {
                for (uint32_t x = 0; x < 8; ++x) {
                    // Four bytes a row, the left texel of each pair in the high half: x = 5, y = 1
                    // reads the low half of byte 6.
                    const uint8_t byte = tile[y * 4 + x / 2];
                    const uint8_t value = Expand4(x % 2 == 0 ? byte >> 4 : byte & 0xF);
                    // The intensity formats without an alpha of their own copy the intensity into
                    // alpha as well.
                    Put(rgba, width, height, left + x, top + y, value, value, value, value);
                }
            }
            break;
        case TexelFormat::I8:
            for (uint32_t y = 0; y < 4; ++y) {
                for (uint32_t x = 0; x < 8; ++x) {
                    const uint8_t value = tile[y * 8 + x];
                    Put(rgba, width, height, left + x, top + y, value, value, value, value);
                }
            }
            break;
        case TexelFormat::IA4:
            for (uint32_t y = 0; y < 4; ++y) {
                for (uint32_t x = 0; x < 8; ++x) {
                    const uint8_t byte = tile[y * 8 + x];
                    // Intensity is the low half and alpha the high half: 0x8F gives intensity 255
                    // and alpha 136.
                    const uint8_t intensity = Expand4(byte & 0xF);
                    Put(rgba, width, height, left + x, top + y, intensity, intensity, intensity, Expand4(byte >> 4));
                }
            }
            break;
        case TexelFormat::IA8:
            for (uint32_t y = 0; y < 4; ++y) {
                for (uint32_t x = 0; x < 4; ++x) {
                    const uint8_t* texel = tile + (y * 4 + x) * 2;
                    // Alpha is the first byte of the pair, intensity the second.
                    Put(rgba, width, height, left + x, top + y, texel[1], texel[1], texel[1], texel[0]);
                }
            }
            break;
        case TexelFormat::RGB565:
            for (uint32_t y = 0; y < 4; ++y) {
                for (uint32_t x = 0; x < 4; ++x) {
                    uint8_t colour[4];
                    Rgb565ToRgba(ReadU16(tile + (y * 4 + x) * 2), colour);
                    Put(rgba, width, height, left + x, top + y, colour[0], colour[1], colour[2], colour[3]);
                }
            }
            break;
        case TexelFormat::RGB5A3:
            for (uint32_t y = 0; y < 4; ++y) {
                for (uint32_t x = 0; x < 4; ++x) {
                    const uint16_t value = ReadU16(tile + (y * 4 + x) * 2);
                    // The top bit picks the layout texel by texel: set, five bits per colour and
                    // opaque; clear, three bits of alpha and four per colour. 0x3F00 has it clear,
                    // giving red 255, green and blue 0, and alpha 3 expanded to 109.
                    if (value & 0x8000) {
                        Put(rgba, width, height, left + x, top + y, Expand5((value >> 10) & 0x1F),
                            Expand5((value >> 5) & 0x1F), Expand5(value & 0x1F), 255);
                    } else {
                        Put(rgba, width, height, left + x, top + y, Expand4((value >> 8) & 0xF),
                            Expand4((value >> 4) & 0xF), Expand4(value & 0xF), Expand3((value >> 12) & 0x7));
                    }
                }
            }
            break;
        case TexelFormat::RGBA8:
            // Alpha and red pairs for the 16 texels, then green and blue pairs.
            for (uint32_t index = 0; index < 16; ++index) {
                // Texel 5 takes alpha and red from bytes 10 and 11, green and blue from bytes 42
                // and 43, and lands at column 1, row 1 of the tile.
                const uint8_t* ar = tile + index * 2;
                const uint8_t* gb = tile + 32 + index * 2;
                Put(rgba, width, height, left + index % 4, top + index / 4, ar[1], gb[0], gb[1], ar[0]);
            }
            break;
        case TexelFormat::CMPR:
            // Four 8-byte blocks covering the tile's quarters: top left, top right, bottom left, bottom right.
            for (uint32_t block = 0; block < 4; ++block) {
                DecodeCompressedBlock(tile + block * 8, rgba, width, height, left + (block % 2) * 4,
                                      top + (block / 2) * 4);
            }
            break;
        default:
            break;
    }
}

}  // namespace

// Must agree with the cases of DecodeTile: a format accepted here but missing there would make
// DecodeTexels report success with no pixel written.
bool IsDecodableFormat(TexelFormat format) {
    switch (format) {
        case TexelFormat::I4:
        case TexelFormat::I8:
        case TexelFormat::IA4:
        case TexelFormat::IA8:
        case TexelFormat::RGB565:
        case TexelFormat::RGB5A3:
        case TexelFormat::RGBA8:
        case TexelFormat::CMPR:
            return true;
        default:
            return false;
    }
}

uint32_t GetTexelDataSize(TexelFormat format, uint16_t width, uint16_t height) {
    TileShape shape;
    if (!GetTileShape(format, &shape)) {
        return 0;
    }
    // Rounds up to whole tiles, as partial ones take their full space: a 10 x 5 CMPR image needs 2
    // x 1 tiles, 64 bytes. A zero width or height gives 0, the same result as an unknown format.
    const uint32_t tilesAcross = (static_cast<uint32_t>(width) + shape.width - 1) / shape.width;
    const uint32_t tilesDown = (static_cast<uint32_t>(height) + shape.height - 1) / shape.height;
    return tilesAcross * tilesDown * shape.bytes;
}

// The caller provides width x height x 4 bytes at rgbaOut; that size isn't checked. When false is
// returned, nothing has been written. Data longer than needed is accepted.
bool DecodeTexels(TexelFormat format, uint16_t width, uint16_t height, const uint8_t* data, size_t dataSize,
                  uint8_t* rgbaOut) {
    TileShape shape;
    if (!IsDecodableFormat(format) || !GetTileShape(format, &shape) || data == nullptr || rgbaOut == nullptr ||
        width == 0 || height == 0) {
        return false;
    }
    if (dataSize < GetTexelDataSize(format, width, height)) {
        return false;
    }
    const uint8_t* tile = data;
    for (uint32_t top = 0; top < height; top += shape.height) {
        for (uint32_t left = 0; left < width; left += shape.width) {
            DecodeTile(format, tile, rgbaOut, width, height, left, top);
            // Advances by a full tile even at the right and bottom edges, matching the rounding in
            // GetTexelDataSize.
            tile += shape.bytes;
        }
    }
    return true;
}

// ==== Texture-palette files ===================================================================================

namespace {

constexpr uint32_t kFileHeaderSize = 12;
// Two 32-bit offsets: the image header, then the palette header, where 0 means no palette.
constexpr uint32_t kTableEntrySize = 8;

bool Fits(uint32_t offset, uint32_t length, uint32_t fileSize) {
    // Subtracts rather than adds, since offset + length could wrap: 0xFFFFFFF0 + 0x20 comes to
    // 0x10 and would seem to fit. The first test must stay first, as it keeps the subtraction from
    // going below zero.
    return offset <= fileSize && length <= fileSize - offset;
}

// The checks of one image: header inside the file, sane size, known format, texels inside the file.
bool CheckImage(const uint8_t* file, uint32_t fileSize, uint32_t headerOffset, bool needDecoder) {
    if (headerOffset == 0 || !Fits(headerOffset, kTplImageHeaderSize, fileSize)) {
        return false;
    }
    const uint8_t* header = file + headerOffset;
    const uint16_t height = ReadU16(header);
    const uint16_t width = ReadU16(header + 2);
    const uint32_t format = ReadU32(header + 4);
    const uint32_t dataOffset = ReadU32(header + 8);
    // The limit on format precedes the casts below, so a large number can't be cut down to a known
    // format if the enum is stored in a byte.
    if (width == 0 || height == 0 || width > kTplMaxDimension || height > kTplMaxDimension || format > 0xFF) {
        return false;
    }
    const uint32_t size = GetTexelDataSize(static_cast<TexelFormat>(format), width, height);
    // Both dimensions are known to be non-zero by now, so a size of 0 comes from a format without
    // a tile shape.
    if (size == 0 || !Fits(dataOffset, size, fileSize)) {
        return false;
    }
    return !needDecoder || IsDecodableFormat(static_cast<TexelFormat>(format));
}

// Writes the two results only on success. One bad image or palette refuses the whole file.
bool CheckFile(const uint8_t* file, uint32_t fileSize, uint32_t* imageCount, uint32_t* tableOffset) {
    if (file == nullptr || fileSize < kFileHeaderSize || ReadU32(file) != kTplVersion) {
        return false;
    }
    const uint32_t count = ReadU32(file + 4);
    const uint32_t table = ReadU32(file + 8);
    // The count is checked against the bytes the table can have before it is multiplied.
    if (count == 0 || table > fileSize || count > (fileSize - table) / kTableEntrySize) {
        return false;
    }
    for (uint32_t index = 0; index < count; ++index) {
        const uint8_t* entry = file + table + index * kTableEntrySize;
        // No decoder is asked for here, so an image in a palette-index format doesn't spoil the
        // file for the others; TplGetTexObj refuses it when that image is requested.
        if (!CheckImage(file, fileSize, ReadU32(entry), false)) {
            return false;
        }
        const uint32_t palette = ReadU32(entry + 4);
        if (palette != 0) {
            if (!Fits(palette, kTplPaletteHeaderSize, fileSize)) {
                return false;
            }
            const uint16_t entries = ReadU16(file + palette);
            const uint32_t paletteData = ReadU32(file + palette + 8);
            // Two bytes per entry. The count has 16 bits, so doubling it can't overflow.
            if (!Fits(paletteData, static_cast<uint32_t>(entries) * 2, fileSize)) {
                return false;
            }
        }
    }
    *imageCount = count;
    *tableOffset = table;
    return true;
}

}  // namespace

bool TplBind(uint8_t* file, uint32_t fileSize) {
    uint32_t count = 0;
    uint32_t table = 0;
    // The host resolves offsets against the file at each use, so binding is the check alone. Nothing
    // is marked inside the file: image headers may overlap the table, and a mark written into one
    // header's last byte could change the next entry's offset after it was checked.
    return CheckFile(file, fileSize, &count, &table);
}

uint32_t TplGetImageCount(const uint8_t* file, uint32_t fileSize) {
    uint32_t count = 0;
    uint32_t table = 0;
    // A file that passes has at least one image, so 0 always means it was refused.
    return CheckFile(file, fileSize, &count, &table) ? count : 0;
}

bool TplGetTexObj(const uint8_t* file, uint32_t fileSize, uint32_t image, TexObj* object) {
    uint32_t count = 0;
    uint32_t table = 0;
    // CheckFile must run before the index is compared, because it fills in the count. The object
    // isn't touched until all checks have passed.
    if (object == nullptr || !CheckFile(file, fileSize, &count, &table) || image >= count) {
        return false;
    }
    const uint32_t headerOffset = ReadU32(file + table + image * kTableEntrySize);
    // CheckFile has already been over this header; the second pass adds the demand that the format
    // can be decoded.
    if (!CheckImage(file, fileSize, headerOffset, true)) {
        return false;
    }
    const uint8_t* header = file + headerOffset;
    const uint16_t height = ReadU16(header);
    const uint16_t width = ReadU16(header + 2);
    const auto format = static_cast<TexelFormat>(ReadU32(header + 4));
    const uint32_t wrapS = ReadU32(header + 12);
    const uint32_t wrapT = ReadU32(header + 16);
    const uint32_t minFilter = ReadU32(header + 20);
    const uint32_t magFilter = ReadU32(header + 24);
    float lodBias = 0.0f;
    const uint32_t lodBits = ReadU32(header + 28);
    // Copies the bits, as the file holds the bias as a float's bit pattern: 0xBF800000 becomes
    // -1.0.
    std::memcpy(&lodBias, &lodBits, sizeof lodBias);
    const uint8_t minLod = header[33];
    const uint8_t maxLod = header[34];
    // Wrap modes above 2 fall back to Clamp instead of failing the call. The texel pointer handed
    // over points into the file's own bytes.
    InitTexObj(object, file + ReadU32(header + 8), width, height, format, wrapS <= 2 ? static_cast<Wrap>(wrapS) : Wrap::Clamp,
               wrapT <= 2 ? static_cast<Wrap>(wrapT) : Wrap::Clamp, maxLod > minLod);
    // Filters out of range become Linear; magnification accepts just the values 0 and 1,
    // minification 0 to 5.
    InitTexObjLod(object, minFilter <= 5 ? static_cast<Filter>(minFilter) : Filter::Linear,
                  magFilter <= 1 ? static_cast<Filter>(magFilter) : Filter::Linear, lodBias);
    return true;
}

}  // namespace console::gfx
