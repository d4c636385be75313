/*
 * Rasterises icons by point testing: a shape is a predicate over cell coordinates, and Fill and
 * Cut both pass it to Cover, which counts the sample points inside it and blends or erases the
 * pixel. The shape factories build such predicates and Letter derives one from a small bitmap, so
 * the blending and clipping stay in Cover. MakeIconSheet lays out a grid, runs one canvas per cell
 * over a shared image and records the matching texture coordinates. Later calls are blended over
 * earlier ones, so the drawing order shows in the result.
 */
#include "tools/lib/IconCanvas.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

constexpr uint32_t kSamples = 4;

struct LetterRows {
    char character;
    const char* rows[7];  // '#' is a block
};

constexpr LetterRows kLetters[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
};

}  // namespace

// The canvas borrows the image and writes straight into it, so the image must outlive the canvas.
// Several canvases may work on different cells of one image.
IconCanvas::IconCanvas(TplImage& image, uint32_t left, uint32_t top, uint32_t size)
    : m_xImage(image), m_uLeft(left), m_uTop(top), m_uSize(size) {}

void IconCanvas::Fill(const Shape& inside, const Colour& colour) { Cover(inside, colour, false); }

// The colour passed here is a filler: the cut branch of Cover moves on before any colour is read.
void IconCanvas::Cut(const Shape& inside) { Cover(inside, {0, 0, 0, 0}, true); }

void IconCanvas::Cover(const Shape& inside, const Colour& colour, bool cut) {
    const float size = static_cast<float>(m_uSize);
    for (uint32_t y = 0; y < m_uSize; ++y) {
        for (uint32_t x = 0; x < m_uSize; ++x) {
            uint32_t hits = 0;
            for (uint32_t sy = 0; sy < kSamples; ++sy) {
                for (uint32_t sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of a pixel's sub-squares, never on its edges. In
                    // a 16-pixel cell, pixel 3 with sx = 0 is tested at (3 + 0.125) / 16 = 0.1953.
                    const float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) / size;
                    const float v = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) / size;
                    hits += inside(u, v) ? 1 : 0;
                }
            }
            if (hits == 0) {
                continue;
            }
            const float share = static_cast<float>(hits) / static_cast<float>(kSamples * kSamples);
            const uint32_t px = m_uLeft + x;
            const uint32_t py = m_uTop + y;
            // Clips a cell that hangs over the right or bottom edge; without this the texel index
            // would run into the next row or past the buffer.
            if (px >= m_xImage.width || py >= m_xImage.height) {
                continue;
            }
            uint8_t* const texel = &m_xImage.rgba[(static_cast<size_t>(py) * m_xImage.width + px) * 4];
            const float below = static_cast<float>(texel[3]) / 255.0f;
            // Cutting scales alpha alone and leaves the colour channels. With 4 of 16 samples hit,
            // an alpha of 200 becomes 150.
            if (cut) {
                texel[3] = static_cast<uint8_t>(std::lround(255.0f * below * (1.0f - share)));
                continue;
            }
            const float above = share * static_cast<float>(colour[3]) / 255.0f;
            // Source-over blending with colours not premultiplied, hence the division by the
            // combined cover below. Half cover of an opaque 200 over an opaque 100 gives above =
            // 0.5, cover = 1 and a channel of 150. Over a clear texel the old colour has no
            // weight, so the result is the new colour itself.
            const float cover = above + below * (1.0f - above);
            for (size_t channel = 0; channel < 3; ++channel) {
                // The cover is zero when a fully transparent colour lands on a clear texel; the
                // test avoids 0 / 0.
                const float mixed = cover > 0.0f ? (static_cast<float>(colour[channel]) * above +
                                                    static_cast<float>(texel[channel]) * below * (1.0f - above)) /
                                                       cover
                                                 : 0.0f;
                texel[channel] = static_cast<uint8_t>(std::clamp(std::lround(mixed), 0L, 255L));
            }
            texel[3] = static_cast<uint8_t>(std::lround(255.0f * cover));
        }
    }
}

IconCanvas::Shape IconCanvas::DiscShape(float centreX, float centreY, float radius) {
    return [=](float x, float y) { return std::hypot(x - centreX, y - centreY) <= radius; };
}

IconCanvas::Shape IconCanvas::RingShape(float centreX, float centreY, float inner, float outer) {
    return [=](float x, float y) {
        const float distance = std::hypot(x - centreX, y - centreY);
        return distance >= inner && distance <= outer;
    };
}

IconCanvas::Shape IconCanvas::BoxShape(float left, float top, float right, float bottom) {
    return [=](float x, float y) { return x >= left && x <= right && y >= top && y <= bottom; };
}

// Measures the distance to the nearest point of the segment. Here length is the squared length,
// which is what the projection t divides by; clamping t to 0..1 makes the ends round. Two equal
// end points give t = 0 and so a disc of diameter width.
IconCanvas::Shape IconCanvas::LineShape(float x0, float y0, float x1, float y1, float width) {
    return [=](float x, float y) {
        const float dx = x1 - x0;
        const float dy = y1 - y0;
        const float length = dx * dx + dy * dy;
        const float t = length > 0.0f ? std::clamp(((x - x0) * dx + (y - y0) * dy) / length, 0.0f, 1.0f) : 0.0f;
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width * 0.5f;
    };
}

// Each d tells by its sign on which side of one edge the point lies. A point is outside only when
// the signs disagree, so the corners may be given in either turning order and points on an edge
// count as inside.
IconCanvas::Shape IconCanvas::TriangleShape(float ax, float ay, float bx, float by, float cx, float cy) {
    return [=](float x, float y) {
        const float d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
        const float d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
        const float d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
        const bool negative = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
        const bool positive = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
        return !(negative && positive);
    };
}

void IconCanvas::Letter(char character, float left, float top, float right, float bottom, const Colour& colour) {
    const LetterRows* found = nullptr;
    for (const LetterRows& letter : kLetters) {
        if (letter.character == character) {
            found = &letter;
        }
    }
    // A character without a bitmap draws nothing and reports nothing.
    if (found == nullptr) {
        return;
    }
    const float blockWidth = (right - left) / 5.0f;
    const float blockHeight = (bottom - top) / 7.0f;
    Fill(
        [=](float x, float y) {
            // Must come before the casts below: a negative offset has no valid size_t value, and
            // an empty box is rejected here before its zero block size is divided by.
            if (x < left || x >= right || y < top || y >= bottom) {
                return false;
            }
            const auto column = static_cast<size_t>((x - left) / blockWidth);
            const auto row = static_cast<size_t>((y - top) / blockHeight);
            // The range tests catch a quotient that rounds up to 5 or 7 just inside the right or
            // bottom edge.
            return row < 7 && column < 5 && found->rows[row][column] == '#';
        },
        colour);
}

// Needs a non-zero columns, and a sheet whose sides fit in 16 bits. Five icons of 16 pixels in 3
// columns give a pitch of 20, 2 rows and a 60 by 40 picture; icon 4 then starts at (22, 22).
IconSheet MakeIconSheet(const std::vector<IconSheetEntry>& entries, uint32_t size, uint32_t columns) {
    constexpr uint32_t kBorder = 2;
    const uint32_t pitch = size + 2 * kBorder;
    const uint32_t rows = (static_cast<uint32_t>(entries.size()) + columns - 1) / columns;
    // The console's RGBA8 texels come in blocks of four by four.
    const auto width = static_cast<uint16_t>((columns * pitch + 3) / 4 * 4);
    const auto height = static_cast<uint16_t>((rows * pitch + 3) / 4 * 4);
    IconSheet sheet;
    sheet.image = TplImage::Filled(width, height, console::gfx::TexelFormat::RGBA8, {255, 255, 255, 0});
    for (uint32_t index = 0; index < entries.size(); ++index) {
        const uint32_t left = (index % columns) * pitch + kBorder;
        const uint32_t top = (index / columns) * pitch + kBorder;
        IconCanvas canvas(sheet.image, left, top, size);
        entries[index].draw(canvas);
        // Coordinates are divided by the padded picture size, not by columns * pitch, because the
        // texture is addressed over its full width and height.
        sheet.tiles.push_back({.name = entries[index].name,
                               .left = static_cast<float>(left) / width,
                               .top = static_cast<float>(top) / height,
                               .right = static_cast<float>(left + size) / width,
                               .bottom = static_cast<float>(top + size) / height,
                               .width = static_cast<float>(width),
                               .height = static_cast<float>(height)});
    }
    return sheet;
}

}  // namespace tools
