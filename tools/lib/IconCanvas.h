// Draws small flat icons into a square cell of an RGBA picture: shapes are given in the cell's own units
// (0 to 1 across, 0 to 1 down), every pixel takes the shape's share of it (sampled four by four) and is
// laid over what is already there, or, for a cut-out, loses that share of its cover.
//
//     tools::IconCanvas canvas(image, 16, 0, 16);
//     canvas.Disc(0.5f, 0.5f, 0.45f, {255, 255, 255, 255});
//     canvas.Letter('A', 0.3f, 0.2f, 0.7f, 0.8f, {30, 30, 40, 255});
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/TplWriter.h"

namespace tools {

class IconCanvas {
public:
    using Colour = std::array<uint8_t, 4>;
    using Shape = std::function<bool(float x, float y)>;

    IconCanvas(TplImage& image, uint32_t left, uint32_t top, uint32_t size);

    void Fill(const Shape& inside, const Colour& colour);
    // Takes the shape's share of every pixel's cover away.
    void Cut(const Shape& inside);

    // ---- Shapes ---------------------------------------------------------------------------------------------
    static Shape DiscShape(float centreX, float centreY, float radius);
    static Shape RingShape(float centreX, float centreY, float inner, float outer);
    static Shape BoxShape(float left, float top, float right, float bottom);
    // A stroke of the given width between two points, with round ends.
    static Shape LineShape(float x0, float y0, float x1, float y1, float width);
    static Shape TriangleShape(float ax, float ay, float bx, float by, float cx, float cy);

    void Disc(float centreX, float centreY, float radius, const Colour& colour) {
        Fill(DiscShape(centreX, centreY, radius), colour);
    }
    void Ring(float centreX, float centreY, float inner, float outer, const Colour& colour) {
        Fill(RingShape(centreX, centreY, inner, outer), colour);
    }
    void Box(float left, float top, float right, float bottom, const Colour& colour) {
        Fill(BoxShape(left, top, right, bottom), colour);
    }
    void Line(float x0, float y0, float x1, float y1, float width, const Colour& colour) {
        Fill(LineShape(x0, y0, x1, y1, width), colour);
    }
    void Triangle(float ax, float ay, float bx, float by, float cx, float cy, const Colour& colour) {
        Fill(TriangleShape(ax, ay, bx, by, cx, cy), colour);
    }
    // A character of the icons' own letter set (A, B, C, Z, 1, 2, + and -), five by seven blocks
    // stretched over the box.
    void Letter(char character, float left, float top, float right, float bottom, const Colour& colour);

private:
    void Cover(const Shape& inside, const Colour& colour, bool cut);

    TplImage& m_xImage;
    uint32_t m_uLeft;
    uint32_t m_uTop;
    uint32_t m_uSize;
};

// A picture of icons and the tiles that show them: each icon in a cell of `size` pixels with a clear
// border of two pixels round it, `columns` cells to a row; a tile covers its icon's pixels exactly and
// gives the texture's size as its own, so that a text draws the icon at `size` pixels.
struct IconSheetEntry {
    std::string name;
    void (*draw)(IconCanvas& canvas);
};
struct IconSheet {
    TplImage image;
    std::vector<TileRecord> tiles;
};
IconSheet MakeIconSheet(const std::vector<IconSheetEntry>& entries, uint32_t size, uint32_t columns);

}  // namespace tools
