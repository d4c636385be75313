/*
 * Turns RGBA8 pictures into big-endian TPL files and draws the demo disc's start-up pictures.
 * Pixels start as one flat colour from Filled, are changed through Set, and then go to WriteTpl,
 * which calls EncodeTexels per image. EncodeTexels walks the picture tile by tile, and EncodeTile
 * appends each tile's bytes in the layout of its format, reading pixels through At so that tiles
 * may overhang the right and bottom edges. The picture makers at the end use this same path, so
 * what they draw is limited by the format they choose.
 */
#include "tools/lib/TplWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace tools {
namespace {

using console::gfx::TexelFormat;

// The table follows three 32-bit words: the version, the image count and this offset itself.
constexpr uint32_t kImageTableOffset = 12;

// Overwrites bytes already in the buffer, high byte first, and does not grow it: offset + 1 must
// lie inside out.
void PutU16(std::vector<uint8_t>& out, size_t offset, uint16_t value) {
    out[offset] = static_cast<uint8_t>(value >> 8);
    out[offset + 1] = static_cast<uint8_t>(value);
}

// The shift runs 24, 16, 8, 0, so the highest byte lands at the lowest offset. As with PutU16, the
// four bytes must already exist.
void PutU32(std::vector<uint8_t>& out, size_t offset, uint32_t value) {
    for (int shift = 0; shift < 4; ++shift) {
        out[offset + static_cast<size_t>(shift)] = static_cast<uint8_t>(value >> (24 - 8 * shift));
    }
}

// Size in texels of the unit in which a format stores its picture.
struct Tile {
    uint32_t width;
    uint32_t height;
};

// The sizes make a tile 32 bytes in each format here, except RGBA8, whose 4 x 4 texels take 64.
// EncodeTexels steps by these sizes and EncodeTile loops over them, so a new format needs a case
// in both switches.
Tile TileOf(TexelFormat format) {
    switch (format) {
        case TexelFormat::I4:
        case TexelFormat::CMPR:
            return {8, 8};
        case TexelFormat::I8:
        case TexelFormat::IA4:
            return {8, 4};
        case TexelFormat::IA8:
        case TexelFormat::RGB565:
        case TexelFormat::RGB5A3:
        case TexelFormat::RGBA8:
            return {4, 4};
        default:
            throw std::invalid_argument("TplWriter: no encoder for this texel format");
    }
}

// A texel of the picture; outside it (the padding of a partial tile) transparent black.
std::array<uint8_t, 4> At(const std::vector<uint8_t>& rgba, uint16_t width, uint16_t height, uint32_t x, uint32_t y) {
    if (x >= width || y >= height) {
        return {0, 0, 0, 0};
    }
    const uint8_t* texel = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    return {texel[0], texel[1], texel[2], texel[3]};
}

// Integer luma whose weights add up to 1000; the 500 rounds to nearest. A grey texel keeps its
// exact level: 200 gives (200000 + 500) / 1000 = 200.
uint8_t Intensity(const std::array<uint8_t, 4>& texel) {
    return static_cast<uint8_t>((texel[0] * 299 + texel[1] * 587 + texel[2] * 114 + 500) / 1000);
}

// Drops the low bits without rounding: (255, 128, 0) becomes 31, 32, 0, packed as 0xFC00.
uint16_t To565(const std::array<uint8_t, 4>& texel) {
    return static_cast<uint16_t>(((texel[0] >> 3) << 11) | ((texel[1] >> 2) << 5) | (texel[2] >> 3));
}

// The top bit selects the layout. Alpha from 0xE0 up counts as opaque and leaves 5 bits per
// colour; below that, 3 bits of alpha go with 4 bits per colour. The threshold is where the 3-bit
// alpha would reach 7, so the translucent layout holds alpha 0 to 6.
uint16_t To5A3(const std::array<uint8_t, 4>& texel) {
    if (texel[3] >= 0xE0) {
        return static_cast<uint16_t>(0x8000 | ((texel[0] >> 3) << 10) | ((texel[1] >> 3) << 5) | (texel[2] >> 3));
    }
    return static_cast<uint16_t>(((texel[3] >> 5) << 12) | ((texel[0] >> 4) << 8) | ((texel[1] >> 4) << 4) |
                                 (texel[2] >> 4));
}

// Widens each field to 8 bits by repeating its top bits at the bottom, so that full scale stays
// full scale: 31 becomes 248 | 7 = 255, and 0 stays 0.
std::array<int, 3> From565(uint16_t value) {
    const int r = (value >> 11) & 0x1F;
    const int g = (value >> 5) & 0x3F;
    const int b = value & 0x1F;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Appends one 8-byte block: two end colours, then a 2-bit palette index per texel. The order of
// the end colours tells the decoder which palette to build, so the palette here is derived from
// the final order, after any swap.
void EncodeCompressedBlock(const std::vector<uint8_t>& rgba, uint16_t width, uint16_t height, uint32_t left,
                           uint32_t top, std::vector<uint8_t>& out) {
    std::array<uint8_t, 4> texels[16];
    bool transparent = false;
    int darkest = -1;
    int brightest = -1;
    for (uint32_t index = 0; index < 16; ++index) {
        texels[index] = At(rgba, width, height, left + index % 4, top + index / 4);
        // Transparent texels must not supply an end colour, since their colour is not shown.
        // Padding from At has alpha 0 and lands here too, so a block that overhangs the picture
        // uses the three-colour form.
        if (texels[index][3] < 128) {
            transparent = true;
            continue;
        }
        const uint8_t level = Intensity(texels[index]);
        if (darkest < 0 || level < Intensity(texels[darkest])) {
            darkest = static_cast<int>(index);
        }
        if (brightest < 0 || level > Intensity(texels[brightest])) {
            brightest = static_cast<int>(index);
        }
    }
    // With no opaque texel both ends are 0, which selects three colours, and the texels all take
    // index 3: the block is four zero bytes and four 0xFF bytes.
    uint16_t first = brightest >= 0 ? To565(texels[brightest]) : 0;
    uint16_t second = darkest >= 0 ? To565(texels[darkest]) : 0;
    // Four colours need the first end above the second; three colours and transparency the other way.
    if (transparent ? first > second : first < second) {
        // Brightness order is not numeric order: pure green is brighter than pure red, yet packs
        // to 0x07E0 against 0xF800. Swapping changes only the mode, as the indices are chosen
        // later.
        std::swap(first, second);
    }
    // Equal ends, as in a block of one colour, also give the three-colour form. Opaque texels then
    // match entry 0 first and never reach index 3.
    const bool fourColours = first > second;
    const std::array<int, 3> a = From565(first);
    const std::array<int, 3> b = From565(second);
    std::array<int, 3> palette[4] = {a, b, {}, {}};
    for (int channel = 0; channel < 3; ++channel) {
        // For ends of white and black the four levels are 255, 0, 170 and 85, so a grey of 200
        // takes index 2. With three colours, entry 2 is the midpoint and entry 3 stands for
        // transparency.
        palette[2][channel] = fourColours ? (2 * a[channel] + b[channel]) / 3 : (a[channel] + b[channel]) / 2;
        palette[3][channel] = fourColours ? (a[channel] + 2 * b[channel]) / 3 : 0;
    }
    out.push_back(static_cast<uint8_t>(first >> 8));
    out.push_back(static_cast<uint8_t>(first));
    out.push_back(static_cast<uint8_t>(second >> 8));
    out.push_back(static_cast<uint8_t>(second));
    for (uint32_t row = 0; row < 4; ++row) {
        uint8_t bits = 0;
        for (uint32_t column = 0; column < 4; ++column) {
            const std::array<uint8_t, 4>& texel = texels[row * 4 + column];
            // Index 3 stays in place for a transparent texel; the search below replaces it for the
            // others.
            int chosen = 3;
            if (texel[3] >= 128 || fourColours) {
                int best = INT32_MAX;
                // Three-colour blocks leave entry 3 out of the search, or a dark opaque texel
                // could match its zeros and turn transparent.
                for (int candidate = 0; candidate < (fourColours ? 4 : 3); ++candidate) {
                    int distance = 0;
                    for (int channel = 0; channel < 3; ++channel) {
                        const int delta = palette[candidate][channel] - texel[static_cast<size_t>(channel)];
                        distance += delta * delta;
                    }
                    if (distance < best) {
                        best = distance;
                        chosen = candidate;
                    }
                }
            }
            // The leftmost texel goes in the top two bits of the row's byte.
            bits = static_cast<uint8_t>(bits | (chosen << (6 - 2 * column)));
        }
        out.push_back(bits);
    }
}

// Appends exactly one whole tile whose top left texel is (left, top). Texels beyond the picture
// are still written, as zeros or as transparent indices, because the tile's byte count must not
// depend on the picture's size.
void EncodeTile(TexelFormat format, const std::vector<uint8_t>& rgba, uint16_t width, uint16_t height, uint32_t left,
                uint32_t top, std::vector<uint8_t>& out) {
    const Tile tile = TileOf(format);
    auto texel = [&](uint32_t x, uint32_t y) { return At(rgba, width, height, left + x, top + y); };
    switch (format) {
        case TexelFormat::I4:
            for (uint32_t y = 0; y < tile.height; ++y) {
                for (uint32_t x = 0; x < tile.width; x += 2) {
                    // Two texels share a byte, the left one in the high half, hence the step of 2.
                    out.push_back(static_cast<uint8_t>(((Intensity(texel(x, y)) >> 4) << 4) | (Intensity(texel(x + 1, y)) >> 4)));
                }
            }
            break;
        case TexelFormat::I8:
            for (uint32_t y = 0; y < tile.height; ++y) {
                for (uint32_t x = 0; x < tile.width; ++x) {
                    out.push_back(Intensity(texel(x, y)));
                }
            }
            break;
        case TexelFormat::IA4:
            for (uint32_t y = 0; y < tile.height; ++y) {
                for (uint32_t x = 0; x < tile.width; ++x) {
                    const auto value = texel(x, y);
                    out.push_back(static_cast<uint8_t>(((value[3] >> 4) << 4) | (Intensity(value) >> 4)));
                }
            }
            break;
        case TexelFormat::IA8:
            for (uint32_t y = 0; y < tile.height; ++y) {
                for (uint32_t x = 0; x < tile.width; ++x) {
                    const auto value = texel(x, y);
                    out.push_back(value[3]);
                    out.push_back(Intensity(value));
                }
            }
            break;
        case TexelFormat::RGB565:
        case TexelFormat::RGB5A3:
            for (uint32_t y = 0; y < tile.height; ++y) {
                for (uint32_t x = 0; x < tile.width; ++x) {
                    const uint16_t value = format == TexelFormat::RGB565 ? To565(texel(x, y)) : To5A3(texel(x, y));
                    out.push_back(static_cast<uint8_t>(value >> 8));
                    out.push_back(static_cast<uint8_t>(value));
                }
            }
            break;
        case TexelFormat::RGBA8:
            // The tile is split in two 32-byte halves: alpha and red of the 16 texels first, then
            // green and blue. Interleaving all four channels per texel would break the layout.
            for (uint32_t index = 0; index < 16; ++index) {
                const auto value = texel(index % 4, index / 4);
                out.push_back(value[3]);
                out.push_back(value[0]);
            }
            for (uint32_t index = 0; index < 16; ++index) {
                const auto value = texel(index % 4, index / 4);
                out.push_back(value[1]);
                out.push_back(value[2]);
            }
            break;
        case TexelFormat::CMPR:
            // The 8 x 8 tile holds four 4 x 4 blocks in the order top left, top right, bottom
            // left, bottom right.
            for (uint32_t block = 0; block < 4; ++block) {
                EncodeCompressedBlock(rgba, width, height, left + (block % 2) * 4, top + (block / 2) * 4, out);
            }
            break;
        // Not reached: TileOf has already thrown for a format without a case.
        default:
            break;
    }
}

// ---- A small block font for the demo pictures ----------------------------------------------------------

const std::map<char, std::array<uint8_t, 7>>& Font() {
    // Seven rows per glyph, with bit 4 as the leftmost of five columns, as DrawText reads them.
    // There are no lower-case letters, digits or accented letters.
    static const std::map<char, std::array<uint8_t, 7>> font = {
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
        {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
        {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
        {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
        {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
        {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
        {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
        {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
        {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
        {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
        {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
        {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
        {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}}, {' ', {0, 0, 0, 0, 0, 0, 0}},
    };
    return font;
}

// Draws one line centred on centreX, each font dot becoming a scale x scale square. Parts that
// fall outside the picture are dropped by Set.
void DrawText(TplImage& image, const std::string& text, uint32_t centreX, uint32_t top, uint32_t scale,
              std::array<uint8_t, 4> colour) {
    // Five columns of glyph and one of spacing.
    const uint32_t advance = 6 * scale;
    // For 15 characters at scale 4 around 320 this is 320 - 15 * 24 / 2 = 140. A line too wide
    // wraps below zero to a huge x, which Set rejects until the sum wraps back into the picture.
    const uint32_t left = centreX - static_cast<uint32_t>(text.size()) * advance / 2;
    for (size_t index = 0; index < text.size(); ++index) {
        auto glyph = Font().find(text[index]);
        if (glyph == Font().end()) {
            // A character without a glyph still takes up its width, because positions come from
            // the index.
            continue;
        }
        for (uint32_t row = 0; row < 7; ++row) {
            for (uint32_t column = 0; column < 5; ++column) {
                if ((glyph->second[row] >> (4 - column)) & 1) {
                    for (uint32_t dy = 0; dy < scale; ++dy) {
                        for (uint32_t dx = 0; dx < scale; ++dx) {
                            image.Set(left + static_cast<uint32_t>(index) * advance + column * scale + dx,
                                      top + row * scale + dy, colour);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

// Sizes the pixel buffer to match width and height, which Set and EncodeTexels depend on. Wrap and
// filter modes keep their defaults.
TplImage TplImage::Filled(uint16_t width, uint16_t height, console::gfx::TexelFormat format,
                          std::array<uint8_t, 4> rgba) {
    TplImage image;
    image.width = width;
    image.height = height;
    image.format = format;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (size_t texel = 0; texel < static_cast<size_t>(width) * height; ++texel) {
        std::memcpy(image.rgba.data() + texel * 4, rgba.data(), 4);
    }
    return image;
}

// Ignores points outside the picture, so callers need no clipping of their own. The bounds test
// uses width and height, so rgba must have been sized for them.
void TplImage::Set(uint32_t x, uint32_t y, std::array<uint8_t, 4> colour) {
    if (x < width && y < height) {
        std::memcpy(rgba.data() + (static_cast<size_t>(y) * width + x) * 4, colour.data(), 4);
    }
}

// Throws when the buffer does not hold exactly width x height x 4 bytes, which keeps the reads in
// At within bounds. Partial tiles are written whole: a 10 x 10 I8 picture takes 2 x 3 tiles, 192
// bytes. A zero width or height gives no bytes.
std::vector<uint8_t> EncodeTexels(console::gfx::TexelFormat format, uint16_t width, uint16_t height,
                                  const std::vector<uint8_t>& rgba) {
    if (rgba.size() != static_cast<size_t>(width) * height * 4) {
        throw std::invalid_argument("TplWriter: the picture's size does not match its pixels");
    }
    const Tile tile = TileOf(format);
    std::vector<uint8_t> out;
    for (uint32_t top = 0; top < height; top += tile.height) {
        for (uint32_t left = 0; left < width; left += tile.width) {
            EncodeTile(format, rgba, width, height, left, top, out);
        }
    }
    return out;
}

// Reserves the table and headers first, then appends each image's texels and fills in its entries
// by offset. Offsets stay valid when the vector reallocates, where pointers would not.
std::vector<uint8_t> WriteTpl(const std::vector<TplImage>& images) {
    const uint32_t count = static_cast<uint32_t>(images.size());
    const uint32_t headersStart = kImageTableOffset + count * 8;
    std::vector<uint8_t> out(headersStart + count * console::gfx::kTplImageHeaderSize, 0);
    PutU32(out, 0, console::gfx::kTplVersion);
    PutU32(out, 4, count);
    PutU32(out, 8, kImageTableOffset);
    for (uint32_t index = 0; index < count; ++index) {
        const TplImage& image = images[index];
        const uint32_t header = headersStart + index * console::gfx::kTplImageHeaderSize;
        const std::vector<uint8_t> texels = EncodeTexels(image.format, image.width, image.height, image.rgba);
        // Rounds up to the next multiple of 32 with zero bytes, before the data offset is taken:
        // 56 becomes 64, and 64 stays 64.
        out.resize((out.size() + 31) & ~size_t{31}, 0);
        const uint32_t dataOffset = static_cast<uint32_t>(out.size());
        out.insert(out.end(), texels.begin(), texels.end());
        PutU32(out, kImageTableOffset + index * 8, header);
        // An offset of 0 means that the image has no palette.
        PutU32(out, kImageTableOffset + index * 8 + 4, 0);
        PutU16(out, header, image.height);
        PutU16(out, header + 2, image.width);
        PutU32(out, header + 4, static_cast<uint32_t>(image.format));
        PutU32(out, header + 8, dataOffset);
        PutU32(out, header + 12, image.wrapS);
        PutU32(out, header + 16, image.wrapT);
        PutU32(out, header + 20, image.minFilter);
        PutU32(out, header + 24, image.magFilter);
        // Lod bias 0.0, no edge lod, lod 0 to 0, not yet bound.
    }
    return out;
}

// For example, true and "French" give "StrapReminder/us/strapB_640x480_French.tpl". The language
// is not checked here.
std::string StrapReminderFileName(bool pictureB, const std::string& language) {
    return std::string("StrapReminder/us/") + (pictureB ? "strapB_" : "strapA_") + "640x480_" + language + ".tpl";
}

std::vector<uint8_t> MakeStrapReminderTpl(bool pictureB, const std::string& language) {
    struct Lines {
        const char* a[2];
        const char* b[2];
    };
    static const std::map<std::string, Lines> texts = {
        {"English", {{"PLEASE USE", "THE WRIST STRAP"}, {"LEAVE ENOUGH ROOM", "AROUND YOU"}}},
        {"French", {{"UTILISEZ", "LA DRAGONNE"}, {"LAISSEZ ASSEZ", "D'ESPACE AUTOUR DE VOUS"}}},
        {"Spanish_US", {{"USE LA CORREA", "DE MUNECA"}, {"DEJE ESPACIO", "A SU ALREDEDOR"}}},
    };
    auto found = texts.find(language);
    // An unlisted language gets the English text rather than an error.
    const Lines& lines = found != texts.end() ? found->second : texts.at("English");
    constexpr uint16_t kWidth = 640;
    constexpr uint16_t kHeight = 480;
    TplImage image = TplImage::Filled(kWidth, kHeight, TexelFormat::RGB565, {0, 0, 0, 255});
    // A vertical gradient: blue for the first picture, green for the second.
    for (uint32_t y = 0; y < kHeight; ++y) {
        // Runs from 40 in the top row to 99 in the bottom one; y is 32 bits wide, so y * 60 does
        // not overflow.
        const auto shade = static_cast<uint8_t>(40 + y * 60 / kHeight);
        const std::array<uint8_t, 4> colour =
            pictureB ? std::array<uint8_t, 4>{16, shade, 32, 255} : std::array<uint8_t, 4>{16, 32, shade, 255};
        for (uint32_t x = 0; x < kWidth; ++x) {
            image.Set(x, y, colour);
        }
    }
    // A controller with its strap.
    const std::array<uint8_t, 4> white{235, 235, 235, 255};
    const std::array<uint8_t, 4> grey{150, 150, 160, 255};
    for (uint32_t y = 60; y < 220; ++y) {
        for (uint32_t x = 295; x < 345; ++x) {
            image.Set(x, y, white);
        }
    }
    for (uint32_t y = 200; y < 300; ++y) {
        for (uint32_t x = 260; x < 380; ++x) {
            // Keeps a ring between radius 34 and 42 around (320, 255). It reaches up to y = 213
            // and so covers the lower end of the white body, which must be drawn first.
            const float distance = std::hypot(static_cast<float>(x) - 320.0f, static_cast<float>(y) - 255.0f);
            if (distance >= 34.0f && distance <= 42.0f) {
                image.Set(x, y, grey);
            }
        }
    }
    const char* const* text = pictureB ? lines.b : lines.a;
    // Glyphs are 7 * 4 = 28 pixels tall, so the lines fill rows 330 to 357 and 372 to 399 without
    // touching.
    DrawText(image, text[0], 320, 330, 4, white);
    DrawText(image, text[1], 320, 372, 4, white);
    return WriteTpl({image});
}

// An 8 x 8 I8 picture is two whole tiles, 64 bytes of 0xFF with no padding.
std::vector<uint8_t> MakeWhitePixelTpl() { return WriteTpl({TplImage::Filled(8, 8, TexelFormat::I8, {255, 255, 255, 255})}); }

// Treats each texel inside the circle as a point on a unit sphere seen from the front and stores
// its brightness, opaque. Texels outside keep the transparent fill.
std::vector<uint8_t> MakeSphereShadeTpl() {
    constexpr uint16_t kSize = 64;
    TplImage image = TplImage::Filled(kSize, kSize, TexelFormat::IA8, {0, 0, 0, 0});
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            // Samples texel centres, so x from 0 to 63 maps to -0.984 to 0.984, symmetric about
            // the middle.
            const float nx = (static_cast<float>(x) + 0.5f) / (kSize / 2) - 1.0f;
            const float ny = (static_cast<float>(y) + 0.5f) / (kSize / 2) - 1.0f;
            const float rr = nx * nx + ny * ny;
            // Also keeps the square root below from taking a negative number.
            if (rr <= 1.0f) {
                // Lit from the top left.
                const float nz = std::sqrt(1.0f - rr);
                // 0.2 is ambient light and the rest follows the angle to the light. Near the lower
                // right rim the sum drops below 0, and the clamp keeps the conversion to a byte in
                // range. Texel (32, 32) gets about 0.846, level 215.
                const float light = std::clamp(0.2f + 0.8f * (-0.4f * nx - 0.4f * ny + 0.82f * nz), 0.0f, 1.0f);
                const auto level = static_cast<uint8_t>(light * 255.0f);
                image.Set(x, y, {level, level, level, 255});
            }
        }
    }
    return WriteTpl({image});
}

}  // namespace tools
