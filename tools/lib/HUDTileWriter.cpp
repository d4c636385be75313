#include "tools/lib/HUDTileWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "console/graphics.h"
#include "tools/lib/ResourceFileWriter.h"

namespace tools {
namespace {

using Texel = std::array<uint8_t, 4>;
const Texel kClear = {255, 255, 255, 0};
const Texel kWhite = {255, 255, 255, 255};
// A dark panel: stays dark whatever tint the HUD gives it. It is opaque: the texts and read-outs printed
// on it must read as well over a white sky as over a dark corridor, and a panel that lets the level
// through took the red and mint digits below 3:1 in the bright hall.
const Texel kPanel = {24, 30, 30, 255};

Texel Faint(uint8_t alpha) { return {255, 255, 255, alpha}; }
Texel Grey(uint8_t value, uint8_t alpha) { return {value, value, value, alpha}; }

constexpr float kPi = 3.14159265f;
// The bio-chip menu's disc: its radius in texels, each quarter a tile of that size.
constexpr uint32_t kPetalDiscRadius = 176;

// ---- A tiny pixel font for the letters and digits drawn into tiles ------------------------------------------

// Three columns by five rows, '#' lit.
const char* const* GlyphRows(char character) {
    static const char* const kDigits[10][5] = {
        {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
        {"###", "..#", ".##", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
        {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
        {"###", "#.#", "###", "..#", "###"},
    };
    static const char* const kLetters[26][5] = {
        {".#.", "#.#", "###", "#.#", "#.#"}, {"##.", "#.#", "##.", "#.#", "##."}, {".##", "#..", "#..", "#..", ".##"},
        {"##.", "#.#", "#.#", "#.#", "##."}, {"###", "#..", "##.", "#..", "###"}, {"###", "#..", "##.", "#..", "#.."},
        {".##", "#..", "#.#", "#.#", ".##"}, {"#.#", "#.#", "###", "#.#", "#.#"}, {"###", ".#.", ".#.", ".#.", "###"},
        {"..#", "..#", "..#", "#.#", ".#."}, {"#.#", "#.#", "##.", "#.#", "#.#"}, {"#..", "#..", "#..", "#..", "###"},
        {"#.#", "###", "###", "#.#", "#.#"}, {"##.", "#.#", "#.#", "#.#", "#.#"}, {".#.", "#.#", "#.#", "#.#", ".#."},
        {"##.", "#.#", "##.", "#..", "#.."}, {".#.", "#.#", "#.#", "##.", ".##"}, {"##.", "#.#", "##.", "#.#", "#.#"},
        {".##", "#..", ".#.", "..#", "##."}, {"###", ".#.", ".#.", ".#.", ".#."}, {"#.#", "#.#", "#.#", "#.#", "###"},
        {"#.#", "#.#", "#.#", "#.#", ".#."}, {"#.#", "#.#", "###", "###", "#.#"}, {"#.#", "#.#", ".#.", "#.#", "#.#"},
        {"#.#", "#.#", ".#.", ".#.", ".#."}, {"###", "..#", ".#.", "#..", "###"},
    };
    static const char* const kMinus[5] = {"...", "...", "###", "...", "..."};
    if (character >= '0' && character <= '9') return kDigits[character - '0'];
    if (character >= 'A' && character <= 'Z') return kLetters[character - 'A'];
    if (character == '-') return kMinus;
    return nullptr;
}

// ---- Drawing into one tile's rectangle ----------------------------------------------------------------

// Draws into a tile's rectangle of a sheet; coordinates are the tile's own, texel centres at +0.5.
class Canvas {
public:
    Canvas(TplImage& image, uint32_t left, uint32_t top, uint32_t width, uint32_t height)
        : m_image(image), m_left(left), m_top(top), m_width(width), m_height(height) {}

    float Width() const { return static_cast<float>(m_width) * m_designScale; }
    // Draws a picture laid out for a wider tile squeezed across this one.
    void DesignWidth(float width) { m_designScale = width / static_cast<float>(m_width); }
    float Height() const { return static_cast<float>(m_height); }

    void Put(int32_t x, int32_t y, const Texel& texel) {
        if (x < 0 || y < 0 || x >= static_cast<int32_t>(m_width) || y >= static_cast<int32_t>(m_height)) return;
        m_image.Set(m_left + static_cast<uint32_t>(x), m_top + static_cast<uint32_t>(y), texel);
    }
    Texel Get(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= static_cast<int32_t>(m_width) || y >= static_cast<int32_t>(m_height)) return kClear;
        const size_t at = (static_cast<size_t>(m_top + static_cast<uint32_t>(y)) * m_image.width + m_left +
                           static_cast<uint32_t>(x)) * 4;
        return {m_image.rgba[at], m_image.rgba[at + 1], m_image.rgba[at + 2], m_image.rgba[at + 3]};
    }
    // Every texel the test accepts (by its centre) takes the texel.
    template <typename Test>
    void Where(const Texel& texel, Test test) {
        for (uint32_t y = 0; y < m_height; ++y) {
            for (uint32_t x = 0; x < m_width; ++x) {
                if (test((static_cast<float>(x) + 0.5f) * m_designScale, static_cast<float>(y) + 0.5f)) {
                    Put(static_cast<int32_t>(x), static_cast<int32_t>(y), texel);
                }
            }
        }
    }
    // Every texel takes what the shade gives, unless it gives a clear one.
    template <typename Shader>
    void Shade(Shader shade) {
        for (uint32_t y = 0; y < m_height; ++y) {
            for (uint32_t x = 0; x < m_width; ++x) {
                const Texel texel = shade((static_cast<float>(x) + 0.5f) * m_designScale, static_cast<float>(y) + 0.5f);
                if (texel[3] != 0) Put(static_cast<int32_t>(x), static_cast<int32_t>(y), texel);
            }
        }
    }
    void Fill(const Texel& texel) {
        Where(texel, [](float, float) { return true; });
    }
    void Rect(float x, float y, float width, float height, const Texel& texel) {
        Where(texel, [=](float px, float py) { return px >= x && px < x + width && py >= y && py < y + height; });
    }
    void Frame(float x, float y, float width, float height, float thickness, const Texel& texel) {
        Where(texel, [=](float px, float py) {
            const bool inside = px >= x && px < x + width && py >= y && py < y + height;
            const bool inner = px >= x + thickness && px < x + width - thickness && py >= y + thickness &&
                               py < y + height - thickness;
            return inside && !inner;
        });
    }
    void Line(float ax, float ay, float bx, float by, float thickness, const Texel& texel) {
        Where(texel, [=](float px, float py) {
            const float dx = bx - ax;
            const float dy = by - ay;
            const float length = dx * dx + dy * dy;
            const float t = length > 0.0f ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0f, 1.0f) : 0.0f;
            return std::hypot(px - (ax + t * dx), py - (ay + t * dy)) <= thickness * 0.5f;
        });
    }
    void Disc(float cx, float cy, float radius, const Texel& texel) {
        Where(texel, [=](float px, float py) { return std::hypot(px - cx, py - cy) <= radius; });
    }
    void Ring(float cx, float cy, float inner, float outer, const Texel& texel) {
        Where(texel, [=](float px, float py) {
            const float r = std::hypot(px - cx, py - cy);
            return r >= inner && r <= outer;
        });
    }
    // A part of a ring, from one bearing to another in degrees clockwise from straight up.
    void Arc(float cx, float cy, float inner, float outer, float from, float to, const Texel& texel) {
        Where(texel, [=](float px, float py) {
            const float r = std::hypot(px - cx, py - cy);
            float bearing = std::atan2(px - cx, cy - py) * 180.0f / kPi;
            if (bearing < 0.0f) bearing += 360.0f;
            const bool within = from <= to ? bearing >= from && bearing <= to : bearing >= from || bearing <= to;
            return r >= inner && r <= outer && within;
        });
    }
    // A filled polygon (even-odd rule).
    void Polygon(std::initializer_list<std::pair<float, float>> points, const Texel& texel) {
        const std::vector<std::pair<float, float>> corners(points);
        Where(texel, [&corners](float px, float py) {
            bool inside = false;
            for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
                const auto [xi, yi] = corners[i];
                const auto [xj, yj] = corners[j];
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
            }
            return inside;
        });
    }
    // Capital letters, digits and '-' of the pixel font, each cell 4 x 6 texels at scale 1; a gap of its own
    // between letters (in texels) packs a long word tighter.
    void Text(float x, float y, const char* text, int32_t scale, const Texel& texel, int32_t gap = -1) {
        ForEachLitTexel(x, y, text, scale, gap, [&](int32_t px, int32_t py) { Put(px, py, texel); });
    }
    // The same text with a dark edge round every stroke, as thick as given (in texels): it reads over a
    // world as bright as its ink.
    void EdgedText(float x, float y, const char* text, int32_t scale, const Texel& texel, const Texel& edge,
                   int32_t thickness) {
        ForEachLitTexel(x, y, text, scale, -1, [&](int32_t px, int32_t py) {
            for (int32_t dy = -thickness; dy <= thickness; ++dy) {
                for (int32_t dx = -thickness; dx <= thickness; ++dx) {
                    Put(px + dx, py + dy, edge);
                }
            }
        });
        Text(x, y, text, scale, texel);
    }

private:
    template <typename Visit>
    void ForEachLitTexel(float x, float y, const char* text, int32_t scale, int32_t gap, Visit visit) {
        const int32_t advance = 3 * scale + (gap < 0 ? scale : gap);
        for (int32_t index = 0; text[index] != 0; ++index) {
            const char* const* rows = GlyphRows(text[index]);
            if (rows == nullptr) continue;
            for (int32_t row = 0; row < 5; ++row) {
                for (int32_t column = 0; column < 3; ++column) {
                    if (rows[row][column] != '#') continue;
                    for (int32_t dy = 0; dy < scale; ++dy) {
                        for (int32_t dx = 0; dx < scale; ++dx) {
                            visit(static_cast<int32_t>(x) + index * advance + column * scale + dx,
                                  static_cast<int32_t>(y) + row * scale + dy);
                        }
                    }
                }
            }
        }
    }

    TplImage& m_image;
    uint32_t m_left, m_top, m_width, m_height;
    float m_designScale = 1.0f;
};

using Painter = void (*)(Canvas&);

// Paints a picture on a scratch sheet of the canvas's size and copies it broken up the way an EMP breaks
// the HUD: bands of rows slid sideways, some rows dropped, a few stray texels; the variant picks the pattern.
void Distorted(Canvas& canvas, Painter base, uint32_t variant) {
    const auto width = static_cast<uint32_t>(canvas.Width());
    const auto height = static_cast<uint32_t>(canvas.Height());
    TplImage scratch = TplImage::Filled(static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                                        console::gfx::TexelFormat::RGBA8, kClear);
    Canvas original(scratch, 0, 0, width, height);
    base(original);
    uint32_t seed = 0x9E3779B9u * (variant + 1u);
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 16;
    };
    const uint32_t band = 2 + variant;
    int32_t shift = 0;
    bool dropped = false;
    for (uint32_t y = 0; y < height; ++y) {
        if (y % band == 0) {
            shift = static_cast<int32_t>(next() % 9u) - 4;
            dropped = next() % 5u == 0;
        }
        for (uint32_t x = 0; x < width; ++x) {
            if (dropped) continue;
            const Texel texel = original.Get(static_cast<int32_t>(x) - shift, static_cast<int32_t>(y));
            if (texel[3] != 0) canvas.Put(static_cast<int32_t>(x), static_cast<int32_t>(y), texel);
        }
    }
    for (uint32_t speck = 0; speck < width * height / 150u + 1u; ++speck) {
        canvas.Put(static_cast<int32_t>(next() % width), static_cast<int32_t>(next() % height), Faint(200));
    }
}

// ---- The pictures ---------------------------------------------------------------------------------------

// The bio-chip's speaker panel. The HUD lays the speaker's parts over it from its centre: the face
// 22.5 to the left (hair above, eyes, mouth below), the nine speech bars from 5.5 to 45.5 to the right
// and 6.5 up, the name plate 24 to the right and 15 down; the panel frames them all, a window round the
// face and a slot under the bars, with pins along its edges beside the window as on a chip.
// The panel is wide and tall enough for the name plate's letters at ten pixels: the plate reaches from
// 5.5 to 53.5 right of the middle and from 8 to 22 under it.
void PaintChip(Canvas& c) {
    const float width = c.Width();
    const float height = c.Height();
    const float cx = 0.5f * width;
    const float cy = 0.5f * height;
    c.Rect(0, 0, width, height, kPanel);
    c.Frame(0, 0, width, height, 2, kWhite);
    for (float x = cx - 4; x + 2 < width - 4; x += 8) c.Rect(x, 3, 2, 1, Faint(150));
    // The face's window (the face's parts lie between 32.5 and 12.5 left of the middle, 18 over and 14
    // under it).
    c.Rect(cx - 36, cy - 19, 28, 38, Texel{10, 20, 20, 255});
    c.Frame(cx - 37, cy - 20, 30, 40, 1, Faint(170));
    // The speech bars' slot (the bars lie between 4 and 47 right of the middle, 12.5 and 0.5 over it).
    c.Frame(cx + 1, cy - 15, 48, 17, 1, Faint(110));
}
void PaintChipDistorted(Canvas& c) { Distorted(c, PaintChip, 0); }
void PaintChipDistorted2(Canvas& c) { Distorted(c, PaintChip, 1); }
void PaintEyes(Canvas& c) {
    c.Where(kWhite, [](float x, float y) { return std::hypot((x - 4.0f) / 3.0f, (y - 2.5f) / 2.0f) <= 1.0f; });
    c.Where(kWhite, [](float x, float y) { return std::hypot((x - 12.0f) / 3.0f, (y - 2.5f) / 2.0f) <= 1.0f; });
    c.Disc(4, 2.5f, 1.0f, Grey(40, 255));
    c.Disc(12, 2.5f, 1.0f, Grey(40, 255));
}
void PaintHairSpiky(Canvas& c) {
    for (float x = 0; x < 20; x += 4) c.Polygon({{x, 10}, {x + 2, 0}, {x + 4, 10}}, kWhite);
}
void PaintHairFlat(Canvas& c) {
    c.Where(kWhite, [](float x, float y) { return y > 3.0f && std::hypot((x - 10.0f) / 10.0f, (y - 10.0f) / 7.0f) <= 1.0f; });
    c.Rect(0, 8, 20, 2, kWhite);
}
void PaintHairCurly(Canvas& c) {
    for (float x = 2.5f; x < 20; x += 5) {
        c.Ring(x, 6, 1.0f, 2.6f, kWhite);
        c.Ring(x + 2.5f, 3, 1.0f, 2.6f, kWhite);
    }
}
void PaintMouth(Canvas& c) { c.Rect(1, 1, 8, 1, kWhite); }
void PaintRozodadiFace(Canvas& c) {
    c.Where(kWhite, [](float x, float y) { return std::hypot((x - 10.0f) / 7.0f, (y - 13.0f) / 10.0f) <= 1.0f; });
    c.Where(Grey(60, 255), [](float x, float y) { return std::hypot((x - 10.0f) / 5.5f, (y - 14.0f) / 8.0f) <= 1.0f; });
    c.Rect(0, 8, 3, 20, kWhite);
    c.Rect(17, 8, 3, 20, kWhite);
    c.Disc(7.5f, 12, 1.2f, kWhite);
    c.Disc(12.5f, 12, 1.2f, kWhite);
    c.Rect(8, 18, 4, 1, kWhite);
}
void PaintSpeechBar(Canvas& c) { c.Fill(kWhite); }
// The speaker's name in capitals ten texels tall (the HUD draws the plate at its own size, so they stand
// ten pixels tall at 640 x 480), packed a texel apart so the longest name keeps to its panel. The plate
// is an even number of texels wide: the HUD centres it on a whole pixel, and half an odd width put every
// stroke on a half pixel, smeared into a white and a grey column.
void PaintNamePlate(Canvas& c, const char* name) {
    c.Frame(0, 0, c.Width(), c.Height(), 1, Faint(160));
    const float width = static_cast<float>(std::strlen(name) * 7 - 1);
    c.Text(std::floor((c.Width() - width) * 0.5f), 2, name, 2, kWhite, 1);
}
void PaintPlateDazidi(Canvas& c) { PaintNamePlate(c, "DAZIDI"); }
void PaintPlateDodeza(Canvas& c) { PaintNamePlate(c, "DODEZA"); }
void PaintPlateZoru(Canvas& c) { PaintNamePlate(c, "ZORU"); }
void PaintPlateRozodadi(Canvas& c) { PaintNamePlate(c, "ROZODADI"); }
void PaintExtrasBackground(Canvas& c) {
    c.Disc(18, 18, 17, kPanel);
    c.Ring(18, 18, 15.5f, 17.5f, kWhite);
}
// The rifle planted as a turret, its barrel up or down.
void PaintTurret(Canvas& c, bool up) {
    c.Line(4, 19, 10, 12, 1.5f, kWhite);
    c.Line(16, 19, 10, 12, 1.5f, kWhite);
    c.Rect(6, 8, 8, 5, kWhite);
    if (up) {
        c.Rect(9, 0, 2, 8, kWhite);
    } else {
        c.Rect(14, 9, 6, 2, kWhite);
        c.Polygon({{15, 14}, {19, 14}, {17, 18}}, kWhite);
    }
}
void PaintTurretUp(Canvas& c) { PaintTurret(c, true); }
void PaintTurretDown(Canvas& c) { PaintTurret(c, false); }
void PaintGaugeEmpty(Canvas& c) {
    c.Frame(0, 0, c.Width(), c.Height(), 1, kWhite);
    for (float y = 4; y < c.Height(); y += 6) c.Rect(1, y, 3, 1, Faint(160));
}
void PaintGaugeFull(Canvas& c) {
    c.Rect(1, 1, c.Width() - 2, c.Height() - 2, kWhite);
    for (float y = 4; y < c.Height(); y += 6) c.Rect(1, y, c.Width() - 2, 1, Grey(60, 255));
}
void PaintMine(Canvas& c) {
    c.Where(kWhite, [](float x, float y) { return std::hypot((x - 10.0f) / 8.0f, (y - 15.0f) / 3.5f) <= 1.0f; });
    c.Disc(10, 11, 1.5f, kWhite);
}
void PaintMinePlace(Canvas& c) {
    PaintMine(c);
    c.Rect(9, 0, 2, 5, kWhite);
    c.Polygon({{6, 5}, {14, 5}, {10, 9}}, kWhite);
}
void PaintMineDetonate(Canvas& c) {
    PaintMine(c);
    for (int32_t ray = 0; ray < 5; ++ray) {
        const float angle = (static_cast<float>(ray) - 2.0f) * 0.45f;
        c.Line(10 + 3 * std::sin(angle), 9 - 3 * std::cos(angle), 10 + 9 * std::sin(angle), 9 - 8 * std::cos(angle),
               1.5f, kWhite);
    }
}
void PaintInfoCentre(Canvas& c) { c.Fill(kPanel); }
void PaintInfoCorner(Canvas& c) {
    c.Rect(0, 0, 2, 8, kWhite);
    c.Rect(0, 0, 8, 2, kWhite);
}
void PaintInfoBottom(Canvas& c) { c.Rect(0, 0, 8, 2, kWhite); }
void PaintInfoRight(Canvas& c) { c.Rect(0, 0, 2, 8, kWhite); }

// The radar's disc: a dark translucent fill inside a bright rim, with a faint middle ring and cross.
void PaintRadarDisc(Canvas& c) {
    const float half = c.Width() * 0.5f;
    c.Shade([half](float x, float y) -> Texel {
        const float r = std::hypot(x - half, y - half) / half;
        if (r > 1.0f) return kClear;
        if (r > 0.94f) return kWhite;
        if (std::fabs(r - 0.5f) < 0.02f) return Faint(90);
        if ((std::fabs(x - half) < 0.6f || std::fabs(y - half) < 0.6f) && r < 0.9f) return Faint(50);
        return Texel{20, 40, 36, 150};
    });
}
void PaintRadarDistorted(Canvas& c) { Distorted(c, PaintRadarDisc, 0); }
void PaintRadarDistorted2(Canvas& c) { Distorted(c, PaintRadarDisc, 1); }
void PaintRadarDot(Canvas& c) { c.Disc(3, 3, 3, kWhite); }
void PaintRadarArc(Canvas& c) { c.Arc(6, 6, 4.2f, 6, 300, 60, kWhite); }
void PaintRadarArrow(Canvas& c) { c.Polygon({{4, 0}, {8, 8}, {4, 6}, {0, 8}}, kWhite); }
// The sweep: a ring, brightest at its edge.
void PaintRadarSweep(Canvas& c) {
    const float half = c.Width() * 0.5f;
    c.Shade([half](float x, float y) -> Texel {
        const float r = std::hypot(x - half, y - half) / half;
        if (r > 1.0f || r < 0.9f) return kClear;
        return Faint(static_cast<uint8_t>(255.0f * (r - 0.9f) / 0.1f));
    });
}
// North and south: a pointer at the top of the disc and a bar at its bottom.
void PaintRadarNorthSouth(Canvas& c) {
    const float half = c.Width() * 0.5f;
    c.Polygon({{half - 5, 11}, {half, 1}, {half + 5, 11}}, kWhite);
    c.Rect(half - 1.5f, c.Height() - 9, 3, 8, kWhite);
}

// The reticle: a ring with four short marks pointing in.
void PaintReticleCircle(Canvas& c) {
    c.Ring(16, 16, 13.6f, 16, kWhite);
    c.Rect(15, 0, 2, 5, kWhite);
    c.Rect(15, 27, 2, 5, kWhite);
    c.Rect(0, 15, 5, 2, kWhite);
    c.Rect(27, 15, 5, 2, kWhite);
}
// The EMP's reticle: the ring drawn in broken dashes.
void PaintReticleBroken(Canvas& c) {
    c.Where(kWhite, [](float x, float y) {
        const float r = std::hypot(x - 16.0f, y - 16.0f);
        const float bearing = std::atan2(x - 16.0f, 16.0f - y);
        return r >= 13.6f && r <= 16.0f && std::fmod(bearing + 2.0f * kPi, kPi / 4.0f) < kPi / 6.0f;
    });
    c.Rect(15, 14, 2, 4, kWhite);
}
void PaintReticleDistorted(Canvas& c) { Distorted(c, PaintReticleCircle, 2); }
void PaintReticleDistorted2(Canvas& c) { Distorted(c, PaintReticleCircle, 3); }
// A head over shoulders, crossed by the aim.
void PaintHeadShot(Canvas& c) {
    c.Ring(6, 4, 2.2f, 3.6f, kWhite);
    c.Arc(6, 13, 4.2f, 5.8f, 270, 90, kWhite);
    c.Rect(5.5f, 0, 1, 12, Faint(180));
}
// A tank's hull, turret and gun.
void PaintTankShot(Canvas& c) {
    c.Rect(0, 7, 12, 3, kWhite);
    c.Rect(3, 4, 5, 3, kWhite);
    c.Rect(8, 5, 4, 1, kWhite);
    for (float x = 1.5f; x < 12; x += 3) c.Disc(x, 11, 1.0f, kWhite);
}
void PaintNoAim(Canvas& c) {
    c.Ring(6, 6, 4.4f, 6, kWhite);
    c.Line(2, 10, 10, 2, 1.6f, kWhite);
}
void PaintTriangle(Canvas& c) { c.Polygon({{0, 0}, {6, 0}, {3, 6}}, kWhite); }
void PaintCross(Canvas& c) {
    c.Line(0.5f, 0.5f, 15.5f, 15.5f, 2.5f, kWhite);
    c.Line(15.5f, 0.5f, 0.5f, 15.5f, 2.5f, kWhite);
}
// The shotgun's spread: a wide ring of pellets.
void PaintShotgun(Canvas& c) {
    for (int32_t pellet = 0; pellet < 12; ++pellet) {
        const float angle = static_cast<float>(pellet) * kPi / 6.0f;
        c.Disc(20 + 17 * std::sin(angle), 20 - 17 * std::cos(angle), 2.0f, kWhite);
    }
}
void PaintShotgunCentre(Canvas& c) {
    c.Ring(3, 3, 1.6f, 3, kWhite);
    c.Put(2, 2, kWhite);
}
// The beam: a ring with the beam's bars across it.
void PaintBeam(Canvas& c) {
    c.Ring(16, 16, 11, 12.5f, kWhite);
    c.Rect(0, 15, 9, 2, kWhite);
    c.Rect(23, 15, 9, 2, kWhite);
    c.Rect(14, 14, 4, 4, kWhite);
}
// The mortar: a ring with range ticks round it and a plumb mark.
void PaintMortarCircle(Canvas& c) {
    c.Ring(16, 16, 12.5f, 14, kWhite);
    for (int32_t tick = 0; tick < 8; ++tick) {
        const float angle = static_cast<float>(tick) * kPi / 4.0f;
        c.Line(16 + 14 * std::sin(angle), 16 - 14 * std::cos(angle), 16 + 16 * std::sin(angle),
               16 - 16 * std::cos(angle), 1.5f, kWhite);
    }
}
void PaintMortarCentre(Canvas& c) {
    c.Rect(3, 0, 2, 4, kWhite);
    c.Polygon({{0, 4}, {8, 4}, {4, 8}}, kWhite);
}
void PaintMortarShots(Canvas& c) {
    for (float x = 3; x + 2.0f <= c.Width(); x += 5) c.Disc(x, 4, 2.2f, kWhite);
}
// The flak cannon's sight: a wide ring with range rings and a cross.
void PaintFlak(Canvas& c) {
    c.Ring(32, 32, 30, 32, kWhite);
    c.Ring(32, 32, 19.5f, 20.5f, Faint(150));
    c.Rect(31, 0, 2, 12, kWhite);
    c.Rect(31, 52, 2, 12, kWhite);
    c.Rect(0, 31, 12, 2, kWhite);
    c.Rect(52, 31, 12, 2, kWhite);
    c.Disc(32, 32, 1.5f, kWhite);
}
void PaintFlakDot(Canvas& c) { c.Disc(2, 2, 2, kWhite); }
// The reloading plate: a dark pill that the localised word is printed on in red, as tall as a line of
// the menu font with room to spare (the plate shrinks with the rest of the HUD in split screen, the
// text does not), its pointed caps either side of a middle piece the HUD repeats to the word's width.
void PaintFlakReloadCap(Canvas& c, bool left) {
    const float width = c.Width();
    const float middle = 0.5f * c.Height();
    c.Shade([=](float x, float y) -> Texel {
        const float fromTip = left ? x : width - x;
        const float reach = middle * fromTip / width;
        const float off = std::fabs(y - middle);
        if (off > reach + 0.5f) return kClear;
        return off > reach - 1.5f ? kWhite : kPanel;
    });
}
void PaintFlakReloadLeft(Canvas& c) { PaintFlakReloadCap(c, true); }
void PaintFlakReloadRight(Canvas& c) { PaintFlakReloadCap(c, false); }
void PaintFlakReloadCentre(Canvas& c) {
    c.Fill(kPanel);
    c.Rect(0, 0, c.Width(), 1, kWhite);
    c.Rect(0, c.Height() - 1, c.Width(), 1, kWhite);
}
// Something that blows up: a burst.
void PaintExplosive(Canvas& c) {
    c.Polygon({{6, 0}, {7.5f, 4}, {12, 2}, {8.5f, 6}, {12, 10}, {7.5f, 8}, {6, 12}, {4.5f, 8}, {0, 10}, {3.5f, 6},
               {0, 2}, {4.5f, 4}},
              kWhite);
}

// The Vidu Raziza's frame pieces: edge lines and corner brackets.
void PaintHcBottom(Canvas& c) {
    c.Rect(0, 6, 16, 2, kWhite);
    c.Rect(7, 3, 2, 3, Faint(160));
}
void PaintHcBottomRight(Canvas& c) {
    c.Rect(0, 12, 16, 4, kWhite);
    c.Rect(12, 0, 4, 16, kWhite);
}
void PaintHcBottomLeft(Canvas& c) {
    c.Rect(0, 12, 16, 4, kWhite);
    c.Rect(0, 0, 4, 16, kWhite);
}
void PaintHcTopRight(Canvas& c) {
    c.Rect(0, 0, 16, 4, kWhite);
    c.Rect(12, 0, 4, 16, kWhite);
}
void PaintHcTopLeft(Canvas& c) {
    c.Rect(0, 0, 16, 4, kWhite);
    c.Rect(0, 0, 4, 16, kWhite);
    c.Rect(5, 5, 3, 3, kWhite);
}
void PaintHcLeft(Canvas& c) {
    c.Rect(0, 0, 2, 16, kWhite);
    c.Rect(2, 7, 3, 2, Faint(160));
}
void PaintHcCentre(Canvas& c) {
    c.Rect(11, 0, 2, 9, kWhite);
    c.Rect(11, 15, 2, 9, kWhite);
    c.Rect(0, 11, 9, 2, kWhite);
    c.Rect(15, 11, 9, 2, kWhite);
}
void PaintHcCircle(Canvas& c) {
    c.Ring(12, 12, 9.5f, 11, kWhite);
    c.Disc(12, 12, 1.5f, kWhite);
}
void PaintTicksAcross(Canvas& c) {
    c.Rect(0, 0, 1, c.Height(), kWhite);
    c.Rect(c.Width() * 0.5f, 0, 1, c.Height() * 0.5f, Faint(180));
}
void PaintTicksDown(Canvas& c) {
    c.Rect(0, 0, c.Width(), 1, kWhite);
    c.Rect(0, c.Height() * 0.5f, c.Width() * 0.5f, 1, Faint(180));
}
// The Zovadaz's grid: a faint square cell; its corners thick brackets.
void PaintLazCorner(Canvas& c) {
    c.Rect(0, 0, 16, 3, kWhite);
    c.Rect(0, 0, 3, 16, kWhite);
}
void PaintLazSquare(Canvas& c) {
    c.Fill(Faint(24));
    c.Rect(0, 0, 16, 1, Faint(70));
    c.Rect(0, 0, 1, 16, Faint(70));
}
void PaintLazTopHalf(Canvas& c) {
    c.Fill(Faint(24));
    c.Rect(0, 0, 16, 1, Faint(110));
}
void PaintLazBar(Canvas& c) {
    for (float x = 0; x < c.Width(); x += 4) c.Rect(x, 0, 3, c.Height(), kWhite);
}
// The lock-on ring: four arcs that turn.
void PaintLazCircle(Canvas& c) {
    for (float from = 10; from < 360; from += 90) c.Arc(12, 12, 9.5f, 12, from, from + 60, kWhite);
    c.Disc(12, 12, 1.2f, kWhite);
}
void PaintLazOuterCircle(Canvas& c) {
    c.Ring(20, 20, 18.8f, 20, kWhite);
    for (int32_t tick = 0; tick < 4; ++tick) {
        const float angle = static_cast<float>(tick) * kPi / 2.0f + kPi / 4.0f;
        c.Line(20 + 14 * std::sin(angle), 20 - 14 * std::cos(angle), 20 + 19 * std::sin(angle),
               20 - 19 * std::cos(angle), 2.0f, kWhite);
    }
}
void PaintLazOutline(Canvas& c) {
    c.Frame(0, 0, c.Width(), c.Height(), 1, kWhite);
    c.Rect(0, 0, 1, c.Height(), kWhite);
}
void PaintVirudCentre(Canvas& c) { c.Polygon({{5, 0}, {10, 5}, {5, 10}, {0, 5}}, kWhite); }
void PaintVirudHexagon(Canvas& c) {
    c.Where(kWhite, [](float x, float y) {
        const float dx = std::fabs(x - 20.0f);
        const float dy = std::fabs(y - 20.0f);
        // A flat-topped hexagon: its distance from the centre in the hexagon's own measure.
        const float outer = std::max(dy / 0.866f, (dx + dy * 0.57735f));
        return outer <= 19.5f && outer >= 17.5f;
    });
    for (int32_t spoke = 0; spoke < 3; ++spoke) {
        const float angle = static_cast<float>(spoke) * 2.0f * kPi / 3.0f;
        c.Line(20 + 6 * std::cos(angle), 20 + 6 * std::sin(angle), 20 + 12 * std::cos(angle),
               20 + 12 * std::sin(angle), 1.5f, kWhite);
    }
}

// ---- Weapon and grenade icons: side views, muzzle to the left ----------------------------------------------

void PaintIconBeam(Canvas& c) {
    c.DesignWidth(32);
    c.Rect(14, 3, 16, 6, kWhite);
    c.Rect(20, 9, 3, 3, kWhite);
    c.Disc(14, 6, 3, kWhite);
    for (float x = 0; x < 10; x += 3) c.Line(x, 4 + (static_cast<int32_t>(x) % 2) * 4, x + 3, 8 - (static_cast<int32_t>(x) % 2) * 4, 1.2f, kWhite);
}
// The launcher: a fat tube with a round shell showing at its mouth, a grip and a short stock.
void PaintIconMortar(Canvas& c) {
    c.DesignWidth(32);
    c.Rect(7, 1, 19, 8, kWhite);
    c.Rect(9, 3, 15, 4, Grey(60, 255));
    c.Disc(5, 5, 4.5f, kWhite);
    c.Rect(16, 9, 3, 3, kWhite);
    c.Rect(26, 3, 6, 4, kWhite);
}
void PaintIconPlasma(Canvas& c) {
    c.DesignWidth(32);
    c.Rect(0, 4, 10, 2, kWhite);
    c.Rect(10, 3, 18, 5, kWhite);
    c.Ring(14, 5, 2.5f, 4.5f, kWhite);
    c.Rect(20, 8, 3, 4, kWhite);
    c.Rect(28, 4, 4, 5, kWhite);
}
void PaintIconVizaz(Canvas& c) {
    c.DesignWidth(32);
    c.Rect(2, 3, 26, 5, kWhite);
    c.Rect(8, 8, 6, 4, kWhite);
    c.Rect(20, 8, 3, 4, kWhite);
    c.Ring(24, 2, 1, 2.2f, kWhite);
    c.Rect(28, 4, 4, 4, kWhite);
}
void PaintIconShotgun(Canvas& c) {
    c.DesignWidth(32);
    c.Rect(0, 3, 18, 2, kWhite);
    c.Rect(0, 6, 18, 2, kWhite);
    c.Rect(4, 8, 8, 2, Faint(200));
    c.Rect(16, 3, 8, 5, kWhite);
    c.Rect(18, 8, 3, 4, kWhite);
    c.Polygon({{24, 4}, {32, 6}, {32, 11}, {24, 8}}, kWhite);
}
void PaintIconSniper(Canvas& c) {
    c.DesignWidth(32);
    c.Rect(0, 5, 16, 1, kWhite);
    c.Rect(14, 4, 10, 3, kWhite);
    c.Rect(14, 0, 8, 2, kWhite);
    c.Rect(17, 2, 1, 2, kWhite);
    c.Rect(18, 7, 2, 4, kWhite);
    c.Polygon({{24, 4}, {32, 4}, {32, 10}, {27, 7}}, kWhite);
}
// The rifle: a long barrel over a stock and a grip.
void PaintIconStandard(Canvas& c) {
    c.DesignWidth(32);
    c.Where(kWhite, [](float x, float y) {
        const bool barrel = y > 3.0f && y < 6.0f;
        const bool body = x > 12.0f && y >= 6.0f && y < 8.0f;
        const bool grip = x > 16.0f && x < 20.0f && y >= 8.0f;
        const bool stock = x > 26.0f && y >= 3.0f && y < 10.0f;
        return barrel || body || grip || stock;
    });
}
void PaintIconPistol(Canvas& c) {
    c.Rect(2, 2, 14, 4, kWhite);
    c.Polygon({{10, 6}, {15, 6}, {16, 12}, {12, 12}}, kWhite);
    c.Rect(8, 6, 3, 1, Faint(200));
}
void PaintIconEmplacement(Canvas& c) {
    c.Rect(0, 2, 20, 2, kWhite);
    c.Rect(16, 1, 10, 5, kWhite);
    c.Line(21, 6, 15, 12, 1.5f, kWhite);
    c.Line(21, 6, 27, 12, 1.5f, kWhite);
    c.Rect(20, 6, 2, 6, kWhite);
}
// The frag: a round grenade with a fuse at the top.
void PaintIconFrag(Canvas& c) {
    c.Disc(6, 6.5f, 5.0f, kWhite);
    c.Rect(4.5f, 0, 3, 3, kWhite);
    c.Rect(7, 1, 4, 1, kWhite);
}
void PaintIconIncendiary(Canvas& c) {
    c.Polygon({{6, 0}, {10, 6}, {10, 9}, {6, 12}, {2, 9}, {2, 6}}, kWhite);
    c.Polygon({{6, 5}, {8, 8}, {6, 10}, {4, 8}}, Grey(60, 255));
}
void PaintIconScrambler(Canvas& c) {
    c.Disc(6, 6, 6, kWhite);
    c.Polygon({{7, 1}, {3, 7}, {6, 7}, {5, 11}, {9, 5}, {6, 5}}, Grey(40, 255));
}
void PaintIconSticky(Canvas& c) {
    c.Disc(6, 5, 4.5f, kWhite);
    c.Rect(2, 7, 2, 4, kWhite);
    c.Rect(8, 7, 2, 5, kWhite);
    c.Rect(5, 8, 2, 3, kWhite);
}
void PaintIconMine(Canvas& c) {
    c.Where(kWhite, [](float x, float y) { return std::hypot((x - 6.0f) / 6.0f, (y - 8.5f) / 3.0f) <= 1.0f; });
    for (float x = 2; x < 11; x += 4) c.Rect(x, 2, 1, 4, kWhite);
}

// The weapon box: a dark panel with a bright rim and a notch at its top left. Opaque, as every panel
// that carries numbers or names, and all but black, so that the alarm red of an empty count still reads
// at 3:1 on it when a 16:9 split screen draws the digits small and soft.
void PaintWeaponBox(Canvas& c) {
    c.Rect(0, 0, c.Width(), c.Height(), Texel{6, 10, 10, 255});
    c.Frame(0, 0, c.Width(), c.Height(), 2, kWhite);
    c.Rect(2, 2, 30, 2, Faint(160));
    c.Rect(c.Width() - 2 - 30, c.Height() - 4, 30, 2, Faint(160));
}
void PaintWeaponBoxDistorted(Canvas& c) { Distorted(c, PaintWeaponBox, 4); }
void PaintWeaponBoxDistorted2(Canvas& c) { Distorted(c, PaintWeaponBox, 5); }
// The health bar's back: an outline split in one part per 25 points of the maximum.
void PaintHealthBack(Canvas& c, int32_t parts) {
    c.Rect(0, 0, c.Width(), c.Height(), Texel{0, 0, 0, 110});
    c.Frame(0, 0, c.Width(), c.Height(), 1, kWhite);
    for (int32_t part = 1; part < parts; ++part) {
        c.Rect(std::round(c.Width() * static_cast<float>(part) / static_cast<float>(parts)), 1, 1, 3, kWhite);
    }
}
void PaintHealthBack1(Canvas& c) { PaintHealthBack(c, 4); }
void PaintHealthBack2(Canvas& c) { PaintHealthBack(c, 5); }
void PaintHealthBack3(Canvas& c) { PaintHealthBack(c, 6); }
void PaintHealthBack4(Canvas& c) { PaintHealthBack(c, 7); }
void PaintHealthBack5(Canvas& c) { PaintHealthBack(c, 8); }
// The bar takes the bar colour; faint seams mark the same parts as the back.
void PaintHealthBar(Canvas& c, int32_t parts) {
    c.Fill(kWhite);
    for (int32_t part = 1; part < parts; ++part) {
        c.Rect(std::round(c.Width() * static_cast<float>(part) / static_cast<float>(parts)), 0, 1, c.Height(),
               Faint(150));
    }
}
void PaintHealthBar1(Canvas& c) { PaintHealthBar(c, 4); }
void PaintHealthBar2(Canvas& c) { PaintHealthBar(c, 5); }
void PaintHealthBar3(Canvas& c) { PaintHealthBar(c, 6); }
void PaintHealthBar4(Canvas& c) { PaintHealthBar(c, 7); }
void PaintHealthBar5(Canvas& c) { PaintHealthBar(c, 8); }
void PaintHealthCross(Canvas& c) {
    const float half = c.Width() * 0.5f;
    c.Where(kWhite, [half](float x, float y) { return std::fabs(x - half) < 2.5f || std::fabs(y - half) < 2.5f; });
}
// A strip of digit cells, 0 to 9 and (with eleven cells) a minus sign, each digit drawn at twice the
// pixel font's size in the middle of its cell, its top on the given row.
void PaintDigitStrip(Canvas& c, uint32_t cells, float top) {
    const float cell = c.Width() / static_cast<float>(cells);
    for (uint32_t index = 0; index < cells; ++index) {
        const char text[2] = {index < 10 ? static_cast<char>('0' + index) : '-', 0};
        c.Text(static_cast<float>(index) * cell + std::floor((cell - 6.0f) * 0.5f), top, text, 2, kWhite);
    }
}
// The digits of the weapon box, the clock and the sights: eight texels by ten in cells of ten, their
// upright strokes three texels wide, their bars two tall. The box draws its second row at half alpha, and
// a 16:9 split screen draws a texel about half a pixel wide: there a stroke two texels wide falls between
// two pixel columns and lights each by half, under 3:1 on the box's plate, while a stroke three texels
// wide fills one column whole wherever it falls. The counters and the gap between digits are two texels
// wide, and each digit keeps a clear column at both edges of its cell: filtering mixes an edge column with
// the next cell's, and a lit one put a faint stroke of the digit before it in the strip beside a number's
// first digit. Each cell's picture: eight columns by five rows, each row two texels tall, '#' lit; the
// eleventh cell holds the minus sign.
const char* const* BoldDigitRows(uint32_t cell) {
    static const char* const kBold[11][5] = {
        {"########", "###..###", "###..###", "###..###", "########"},
        {"...###..", ".#####..", "...###..", "...###..", ".#######"},
        {"########", ".....###", "########", "###.....", "########"},
        {"########", ".....###", "...#####", ".....###", "########"},
        {"###..###", "###..###", "########", ".....###", ".....###"},
        {"########", "###.....", "########", ".....###", "########"},
        {"########", "###.....", "########", "###..###", "########"},
        {"########", ".....###", "....###.", "...###..", "...###.."},
        {"########", "###..###", "########", "###..###", "########"},
        {"########", "###..###", "########", ".....###", "########"},
        {"........", "........", "########", "........", "........"},
    };
    return kBold[std::min(cell, 10u)];
}
void PaintWeaponNumbers(Canvas& c) {
    constexpr uint32_t kCells = 11;
    const float cell = c.Width() / static_cast<float>(kCells);
    const float top = std::floor((c.Height() - 10.0f) * 0.5f);
    for (uint32_t index = 0; index < kCells; ++index) {
        const float left = static_cast<float>(index) * cell + std::floor((cell - 8.0f) * 0.5f);
        const char* const* rows = BoldDigitRows(index);
        for (int32_t row = 0; row < 5; ++row) {
            for (int32_t column = 0; column < 8; ++column) {
                if (rows[row][column] == '#') {
                    c.Rect(left + static_cast<float>(column), top + 2.0f * static_cast<float>(row), 1, 2, kWhite);
                }
            }
        }
    }
}
// The read-out's digits sit at the bottom of their cells: the HUD draws them 4.5 units under the middle
// of the read-out with the bar 5.5 units above them, and the bar keeps clear of the digits' tops.
void PaintHackNumbers(Canvas& c) { PaintDigitStrip(c, 10, c.Height() - 10.0f); }
// Infinity: two rings side by side.
void PaintInfinity(Canvas& c) {
    c.Ring(4.5f, 4, 1.8f, 3.6f, kWhite);
    c.Ring(11.5f, 4, 1.8f, 3.6f, kWhite);
}
void PaintClipsLeft(Canvas& c) {
    c.Polygon({{1, 0}, {6, 0}, {7, 10}, {2, 10}}, kWhite);
    c.Rect(2, 2, 4, 1, Grey(60, 255));
}
// The pull-out selector's pieces: a band with a rim, rounded at its far ends. A piece's texel lies a
// distance from the band's middle line (across it) and from the piece's far edge (along it); the rim is
// the outline's outer two texels.
enum class BandEnd { None, AtStart, AtFinish };
void PaintBandPiece(Canvas& c, bool horizontal, BandEnd end) {
    const float length = horizontal ? c.Width() : c.Height();
    const float half = 0.5f * (horizontal ? c.Height() : c.Width());
    const float radius = std::min(length, half);
    c.Shade([=](float x, float y) -> Texel {
        const float across = std::fabs(horizontal ? y - half : x - half);
        const float along = horizontal ? x : y;
        const float fromFarEdge = end == BandEnd::AtStart ? along : (end == BandEnd::AtFinish ? length - along : 1.0e6f);
        float outside = across - half;
        if (fromFarEdge < radius) {
            outside = std::hypot(std::max(0.0f, across - (half - radius)), radius - fromFarEdge) - radius;
        }
        if (outside > 0.0f) return kClear;
        return outside > -2.0f ? kWhite : kPanel;
    });
}
// The horizontal (grenade) bar starts at its right end and closes at its left; the vertical (weapon)
// bar starts at its bottom and closes at its top. The vertical bar is wide enough for the weapons'
// side views, with room to spare for the highlighted one's growth.
void PaintPulloutRight(Canvas& c) { PaintBandPiece(c, true, BandEnd::AtFinish); }
void PaintPulloutLeft(Canvas& c) { PaintBandPiece(c, true, BandEnd::AtStart); }
void PaintPulloutMiddleHorizontal(Canvas& c) { PaintBandPiece(c, true, BandEnd::None); }
void PaintPulloutBottom(Canvas& c) { PaintBandPiece(c, false, BandEnd::AtFinish); }
void PaintPulloutTop(Canvas& c) { PaintBandPiece(c, false, BandEnd::AtStart); }
void PaintPulloutMiddleVertical(Canvas& c) { PaintBandPiece(c, false, BandEnd::None); }
// The progress display: a frame with brackets, a bar, and its digit strip.
void PaintHackBackground(Canvas& c) {
    c.Rect(0, 0, c.Width(), c.Height(), kPanel);
    c.Frame(0, 0, c.Width(), c.Height(), 1, Faint(150));
    for (const float x : {0.0f, c.Width() - 6.0f}) {
        c.Rect(x, 0, 6, 2, kWhite);
        c.Rect(x, c.Height() - 2, 6, 2, kWhite);
    }
    c.Rect(0, 0, 2, 6, kWhite);
    c.Rect(c.Width() - 2, 0, 2, 6, kWhite);
    c.Rect(0, c.Height() - 6, 2, 6, kWhite);
    c.Rect(c.Width() - 2, c.Height() - 6, 2, 6, kWhite);
}
// The bar lights the top three rows of its tile, which stand over the digits with a gap to spare.
void PaintHackBar(Canvas& c) {
    c.Shade([&c](float x, float y) {
        return y < 3.0f ? Faint(static_cast<uint8_t>(140.0f + 115.0f * x / c.Width())) : kClear;
    });
}
// The emplacement's heat: a thermometer. The HUD centres the bar 7 units under the frame's middle, so
// the frame's tube holds exactly the bar's rectangle (columns 3 to 10, rows 16 to 63 of the 14 x 66
// frame) and the bar fills it at full heat; a flame stands over the tube, ticks beside it. A warning
// blinks above.
void PaintHeatFrame(Canvas& c) {
    constexpr float kTubeLeft = 2.0f;
    constexpr float kTubeTop = 15.0f;
    constexpr float kTubeWidth = 10.0f;
    constexpr float kTubeHeight = 50.0f;
    c.Frame(kTubeLeft, kTubeTop, kTubeWidth, kTubeHeight, 1, kWhite);
    for (float y = kTubeTop + 8.0f; y < c.Height() - 2.0f; y += 8.0f) c.Rect(12, y, 2, 1, Faint(170));
    // The flame keeps below the frame's top four rows, which the warning over the gauge covers.
    c.Polygon({{7, 4}, {11, 9}, {11, 11.5f}, {9, 14}, {5, 14}, {3, 11.5f}, {3, 9}, {5, 10.7f}}, kWhite);
    c.Polygon({{7, 9}, {9, 11.5f}, {8, 13}, {6, 13}, {5, 11.5f}}, Grey(60, 255));
}
void PaintHeatBar(Canvas& c) {
    c.Shade([&c](float, float y) { return Faint(static_cast<uint8_t>(255.0f - 120.0f * y / c.Height())); });
}
// The warning's word in capitals fifteen texels tall, so that they stand over 9 pixels even at the size
// of a split screen's HUD (0.7); unlit it stands on a dark plate of its own, as every word in the HUD's
// art does, so it reads over a bright level too.
void PaintOverheat(Canvas& c) {
    c.Fill(kPanel);
    c.Frame(0, 0, c.Width(), c.Height(), 1, kWhite);
    c.Text(2, 2, "HOT", 3, kWhite, 2);
}
void PaintOverheatLit(Canvas& c) {
    c.Fill(kWhite);
    c.Text(2, 2, "HOT", 3, Grey(30, 255), 2);
}
// The vehicle bar: the left half of its frame (the HUD draws this one mirrored for the right half),
// centred 64 units over the view's bottom. The HUD puts the vehicle's icon 8 units above that middle
// and the 110-unit bar 17 below it: the frame holds both, the bar in a trough of its own (rows 37 to 42
// and the 55 columns to the middle). Then the bar and the vehicles' icons.
void PaintVehicleBackground(Canvas& c) {
    const float width = c.Width();
    const float height = c.Height();
    c.Rect(2, 2, width - 2, height - 4, kPanel);
    c.Rect(2, 0, width - 2, 2, kWhite);
    c.Rect(2, height - 2, width - 2, 2, kWhite);
    c.Rect(0, 2, 2, height - 4, kWhite);
    c.Rect(9, 37, width - 9, 6, Texel{0, 0, 0, 150});
    c.Rect(8, 36, width - 8, 1, Faint(150));
    c.Rect(8, 43, width - 8, 1, Faint(150));
    c.Rect(8, 36, 1, 8, Faint(150));
}
void PaintVehicleBar(Canvas& c) { c.Fill(kWhite); }
void PaintTrainIcon(Canvas& c) {
    c.Rect(0, 2, 16, 7, kWhite);
    c.Rect(16, 4, 8, 5, kWhite);
    c.Rect(3, 4, 4, 3, Grey(60, 255));
    for (float x = 3; x < 24; x += 6) c.Disc(x, 10, 1.8f, kWhite);
}
void PaintVirudIcon(Canvas& c) {
    c.Polygon({{0, 8}, {4, 4}, {20, 4}, {24, 8}, {20, 10}, {4, 10}}, kWhite);
    c.Rect(9, 1, 7, 3, kWhite);
    c.Rect(2, 11, 20, 1, Faint(150));
}
// The bio-chip menu: a quarter of its round background, with the petal dividers; half a petal's glow.
// The disc's rim lies past the side petals' label boxes, which reach 159 units out.
void PaintPetalBackground(Canvas& c) {
    const float size = c.Width();
    c.Shade([size](float x, float y) -> Texel {
        const float dx = x;
        const float dy = size - y;
        const float r = std::hypot(dx, dy);
        if (r > size) return kClear;
        if (r > size - 3.0f) return kWhite;
        if (r < 62.0f && r > 59.0f) return Faint(200);
        if (r >= 62.0f && std::fabs(dx - dy) < 1.5f) return Faint(170);
        // Nearly opaque: the petals' labels read on it over a white sky as well as a dark corridor.
        return r < 59.0f ? Texel{20, 30, 30, 245} : Texel{20, 40, 36, 240};
    });
}
// The highlight lights the whole of the petal's sector of the disc, between the disc's middle ring and
// its rim and between the dividers either side, so the petal's icon and label lie inside it: a faint
// fill that keeps a label at 3:1 and more, even the half-faded label of a petal that is off, and a bright edge along the sector's border that crosses
// no text. The HUD turns it about the middle of its left edge at 1.375 times its size, 111 units out
// from the disc's middle, and draws it again mirrored for the sector's other half.
void PaintPetalHighlight(Canvas& c) {
    constexpr float kScale = 1.375f;
    constexpr float kPivotOut = 111.0f;
    constexpr float kInner = 64.0f;
    constexpr float kOuter = static_cast<float>(kPetalDiscRadius) - 4.0f;
    constexpr float kEdge = 2.5f;
    const float height = c.Height();
    c.Shade([=](float x, float y) -> Texel {
        // From the disc's middle: across the sector, and out along its middle line.
        const float across = x * kScale;
        const float out = kPivotOut - (y - 0.5f * height) * kScale;
        const float r = std::hypot(across, out);
        const float toDivider = (out - across) * 0.70710678f;
        if (r < kInner || r > kOuter || toDivider < 0.0f) return kClear;
        const bool edge = r < kInner + kEdge || r > kOuter - kEdge || toDivider < kEdge;
        return edge ? kWhite : Faint(16);
    });
}
void PaintPetalSilencer(Canvas& c) {
    c.Rect(0, 10, 10, 4, kWhite);
    c.Rect(10, 8, 12, 8, kWhite);
    c.Rect(12, 10, 8, 4, Grey(60, 255));
}
void PaintPerson(Canvas& c, bool holographic) {
    c.Disc(12, 4, 3.5f, kWhite);
    c.Polygon({{6, 9}, {18, 9}, {16, 16}, {15, 24}, {13, 24}, {12, 17}, {11, 24}, {9, 24}, {8, 16}}, kWhite);
    if (holographic) {
        for (float y = 1; y < 24; y += 3) c.Rect(0, y, 24, 1, kClear);
    }
}
void PaintPetalDecoy(Canvas& c) { PaintPerson(c, false); }
void PaintPetalDecoyHolo(Canvas& c) {
    PaintPerson(c, true);
    c.Frame(0, 0, 24, 24, 1, Faint(120));
}
void PaintPetalSentry(Canvas& c) {
    c.Line(4, 23, 12, 12, 2, kWhite);
    c.Line(20, 23, 12, 12, 2, kWhite);
    c.Rect(11, 12, 2, 11, kWhite);
    c.Rect(6, 7, 12, 6, kWhite);
    c.Rect(0, 9, 7, 2, kWhite);
}

// ---- The sniper scope -------------------------------------------------------------------------------------

void PaintScopeZoomTriangle(Canvas& c) { c.Polygon({{0, 0}, {8, 4}, {0, 8}}, kWhite); }
// One arm of the cross hair, thick at its outer end, thin by the middle.
void PaintScopeCentre(Canvas& c) {
    c.Rect(0, 1, 36, 3, kWhite);
    c.Rect(36, 2, 18, 1, kWhite);
}
void PaintCompassTicks(Canvas& c) {
    for (float x = 0; x < c.Width(); x += 6) {
        const bool major = static_cast<int32_t>(x) % 18 == 0;
        c.Rect(x, major ? 0.0f : 4.0f, 1, major ? 8.0f : 4.0f, kWhite);
    }
}
void PaintDotOverlay(Canvas& c) {
    for (float y = 1; y < c.Height(); y += 3) {
        for (float x = 1; x < c.Width(); x += 3) c.Put(static_cast<int32_t>(x), static_cast<int32_t>(y), Faint(90));
    }
}
void PaintGlassHighlight(Canvas& c) {
    c.Shade([&c](float x, float y) -> Texel {
        const float r = std::hypot(c.Width() - x, y + 80.0f);
        if (r < 84.0f || r > 90.0f) return kClear;
        return Faint(static_cast<uint8_t>(40.0f + 60.0f * x / c.Width()));
    });
}
// A quarter of the outer ring, its centre at the tile's bottom right, with a tick every 10 degrees; the
// tile's size is the ticks' outer radius.
void PaintOuterRing(Canvas& c) {
    const float size = c.Width();
    c.Ring(size, size, size - 8.0f, size - 5.0f, kWhite);
    for (int32_t tick = 1; tick < 9; ++tick) {
        const float angle = static_cast<float>(tick) * kPi / 18.0f;
        c.Line(size - (size - 5.0f) * std::cos(angle), size - (size - 5.0f) * std::sin(angle),
               size - (size - 1.0f) * std::cos(angle), size - (size - 1.0f) * std::sin(angle), 1.2f, kWhite);
    }
}
// The bottom-left quarter, its centre at the tile's top right: the ring with a range scale.
void PaintOuterRingBottomLeft(Canvas& c) {
    const float size = c.Width();
    c.Ring(size, 0, size - 8.0f, size - 5.0f, kWhite);
    for (int32_t tick = 1; tick < 18; ++tick) {
        const float angle = static_cast<float>(tick) * kPi / 36.0f;
        const float inner = tick % 3 == 0 ? size - 18.0f : size - 13.0f;
        c.Line(size - inner * std::cos(angle), inner * std::sin(angle), size - (size - 8.0f) * std::cos(angle),
               (size - 8.0f) * std::sin(angle), 1.2f, kWhite);
    }
}
void PaintOuterZoomTriangle(Canvas& c) { c.Polygon({{10, 0}, {0, 5}, {10, 10}}, kWhite); }
void PaintTargetBrackets(Canvas& c) {
    for (const float left : {0.0f, 18.0f}) {
        for (const float top : {0.0f, 22.0f}) {
            c.Rect(left, top, 6, 2, kWhite);
        }
    }
    for (const float left : {0.0f, 22.0f}) {
        for (const float top : {0.0f, 18.0f}) {
            c.Rect(left, top, 2, 6, kWhite);
        }
    }
}
// The range marks round the scope, each numbered in a digit ten texels tall under its mark. The marks
// nearest the ring lie 130 units from the middle, so the ring keeps inside 131 with its own ticks. The
// digits lie over whatever the scope looks at: a dark edge two texels thick round each keeps it
// readable on a white wall (two, so that squashed to three quarters in 16:9 it is still over a pixel).
const Texel kScopeDigitEdge = Grey(16, 255);
void PaintScopeTick(Canvas& c, char digit) {
    c.Rect(0, 0, 10, 2, kWhite);
    const char text[2] = {digit, 0};
    c.EdgedText(2, 4, text, 2, kWhite, kScopeDigitEdge, 2);
}
// The top mark's digit stands beside it: under it lies the zoom marker's place at the lowest zoom. The
// tile is wider for the digit's edge, the mark as far left of the tile's middle as before.
void PaintScopeTick1(Canvas& c) {
    c.Rect(1, 0, 10, 2, kWhite);
    c.EdgedText(13, 2, "1", 2, kWhite, kScopeDigitEdge, 2);
}
void PaintScopeTick2(Canvas& c) { PaintScopeTick(c, '2'); }
void PaintScopeTick3(Canvas& c) { PaintScopeTick(c, '3'); }
void PaintScopeTick4(Canvas& c) { PaintScopeTick(c, '4'); }
void PaintScopeTick5(Canvas& c) { PaintScopeTick(c, '5'); }
void PaintScopeTick6(Canvas& c) { PaintScopeTick(c, '6'); }
void PaintScopeTick7(Canvas& c) { PaintScopeTick(c, '7'); }
// The scope's body, its right half (the HUD mirrors it for the left): dark everywhere but the round view,
// whose middle is the tile's middle left, with a bright rim round the view. The view reaches past the
// range marks and the lens pieces, which are drawn before the body.
void PaintScopeBody(Canvas& c) {
    const float radius = c.Width() - 4.0f;
    const float cy = c.Height() * 0.5f;
    c.Shade([radius, cy](float x, float y) -> Texel {
        const float r = std::hypot(x, y - cy);
        if (r < radius) return kClear;
        if (r < radius + 2.5f) return Grey(200, 255);
        return Grey(12, 255);
    });
}
void PaintCompassLetter(Canvas& c, const char* letter) { c.Text(1, 0, letter, 2, kWhite); }
void PaintCompassNorth(Canvas& c) { PaintCompassLetter(c, "N"); }
void PaintCompassEast(Canvas& c) { PaintCompassLetter(c, "E"); }
void PaintCompassSouth(Canvas& c) { PaintCompassLetter(c, "S"); }
void PaintCompassWest(Canvas& c) { PaintCompassLetter(c, "W"); }
// A piece of the front lens: a curved band with a faint glint.
void PaintFrontLens(Canvas& c) {
    c.Shade([&c](float x, float y) -> Texel {
        const float r = std::hypot(x - c.Width() * 0.5f, y + 40.0f);
        if (r < 42.0f || r > 50.0f) return kClear;
        return r < 44.0f ? kWhite : Faint(110);
    });
}
// The Vizaz launcher: corner brackets that close in, a centre ring, side ticks and a tracking quarter.
void PaintVizazBracket(Canvas& c) {
    c.Rect(0, 0, 12, 2, kWhite);
    c.Rect(0, 0, 2, 12, kWhite);
}
void PaintVizazCentre(Canvas& c) {
    c.Ring(8, 8, 6, 7.5f, kWhite);
    c.Disc(8, 8, 1.5f, kWhite);
}
void PaintVizazTicks(Canvas& c) {
    c.Rect(0, 3, 24, 2, kWhite);
    for (float x = 0; x < 24; x += 6) c.Rect(x, 0, 1, 8, kWhite);
}
void PaintVizazTracking(Canvas& c) { c.Arc(24, 24, 20, 23, 270, 360, kWhite); }
// A hit's glow: full along the tile's left column, which the HUD lays on the edge, fading into the view.
void PaintHitGlow(Canvas& c) {
    c.Shade([&c](float x, float) -> Texel {
        // Only the quarter of the tile nearest the edge glows: the HUD scales the tile up to half the edge.
        const float nearEdge = std::max(0.0f, (0.25f - x / c.Width()) / 0.25f);
        const float alpha = 210.0f * nearEdge * nearEdge;
        return Faint(static_cast<uint8_t>(alpha));
    });
}
// The map clock: a frame with the colons between minutes, seconds and hundredths. The HUD centres the
// tile 5 units over the digits' middle, so the plate shows only in the tile's lower part (rows 10 to
// 36), where it holds the digits with 6 clear rows over and under them. Its lines are two texels thick:
// in split screen the HUD draws it at 0.7 of its size, and one-texel lines drop out there.
void PaintTimer(Canvas& c) {
    constexpr float kPlateTop = 10.0f;
    const float plateHeight = c.Height() - kPlateTop;
    c.Rect(0, kPlateTop, c.Width(), plateHeight, kPanel);
    c.Frame(0, kPlateTop, c.Width(), plateHeight, 2, kWhite);
    for (const float x : {36.0f, 72.0f}) {
        c.Rect(x, 19, 2, 2, kWhite);
        c.Rect(x, 25, 2, 2, kWhite);
    }
}
// Over another player: a chevron pointing down at him, drawn at a third of its size (14 pixels across
// on a 640 x 480 screen).
void PaintPlayerMarker(Canvas& c) { c.Polygon({{0, 0}, {20, 10}, {40, 0}, {20, 34}}, kWhite); }

// Each tile: its name, its size in texels and its picture.
struct TileArt {
    const char* name;
    uint32_t width, height;
    Painter paint;
};

const TileArt kTiles[] = {
    {"chip_background.tga", 112, 52, PaintChip},
    {"chip_distorted.tga", 112, 52, PaintChipDistorted},
    {"chip_distorted_2.tga", 112, 52, PaintChipDistorted2},
    {"chip_eyes_open.tga", 16, 5, PaintEyes},
    {"chip_hair_dazidi.tga", 20, 10, PaintHairSpiky},
    {"chip_hair_dodeza.tga", 20, 10, PaintHairFlat},
    {"chip_hair_zoru.tga", 20, 10, PaintHairCurly},
    {"chip_mouth_shut.tga", 10, 3, PaintMouth},
    {"chip_rozodadi_babe.tga", 20, 28, PaintRozodadiFace},
    {"chip_speech_bar.tga", 3, 12, PaintSpeechBar},
    {"chip_text_dazidi.tga", 60, 14, PaintPlateDazidi},
    {"chip_text_dodeza.tga", 60, 14, PaintPlateDodeza},
    {"chip_text_zoru.tga", 60, 14, PaintPlateZoru},
    {"chip_text_rozodadi.tga", 60, 14, PaintPlateRozodadi},
    {"chip_extras_background.tga", 36, 36, PaintExtrasBackground},
    {"chip_extras_dodeza_up.tga", 20, 20, PaintTurretUp},
    {"chip_extras_dodeza_down.tga", 20, 20, PaintTurretDown},
    {"chip_extras_holo_low.tga", 8, 28, PaintGaugeEmpty},
    {"chip_extras_holo_high.tga", 8, 28, PaintGaugeFull},
    {"chip_extras_mm_place.tga", 20, 20, PaintMinePlace},
    {"chip_extras_mm_detonate.tga", 20, 20, PaintMineDetonate},
    {"info_bar_centre.tga", 8, 8, PaintInfoCentre},
    {"info_bar_corner.tga", 8, 8, PaintInfoCorner},
    {"info_bar_bottom.tga", 8, 8, PaintInfoBottom},
    {"info_bar_right.tga", 8, 8, PaintInfoRight},
    {"radar_background.tga", 104, 104, PaintRadarDisc},
    {"radar_background_distorted.tga", 104, 104, PaintRadarDistorted},
    {"radar_background_distorted_2.tga", 104, 104, PaintRadarDistorted2},
    {"radar_dot.tga", 6, 6, PaintRadarDot},
    {"radar_dot_arc.tga", 12, 12, PaintRadarArc},
    {"radar_arrow.tga", 8, 8, PaintRadarArrow},
    {"radar_sweep.tga", 100, 100, PaintRadarSweep},
    {"radar_north_south.tga", 100, 100, PaintRadarNorthSouth},
    {"reticle_circle.tga", 32, 32, PaintReticleCircle},
    {"reticle_distorted_normal.tga", 32, 32, PaintReticleBroken},
    {"reticle_distorted.tga", 32, 32, PaintReticleDistorted},
    {"reticle_distorted_2.tga", 32, 32, PaintReticleDistorted2},
    {"reticle_head_shot.tga", 12, 12, PaintHeadShot},
    {"reticle_tank_shot.tga", 12, 12, PaintTankShot},
    {"reticle_no_aim.tga", 12, 12, PaintNoAim},
    {"reticle_triangle_small.tga", 6, 6, PaintTriangle},
    {"reticle_x.tga", 16, 16, PaintCross},
    {"reticle_shotgun.tga", 40, 40, PaintShotgun},
    {"reticle_shotgun_centre.tga", 6, 6, PaintShotgunCentre},
    {"reticle_beam.tga", 32, 32, PaintBeam},
    {"reticle_mortar_circle.tga", 32, 32, PaintMortarCircle},
    {"reticle_mortar_centre.tga", 8, 8, PaintMortarCentre},
    {"reticle_mortar_3_shot.tga", 16, 8, PaintMortarShots},
    {"reticle_mortar_5_shot.tga", 28, 8, PaintMortarShots},
    {"reticle_flak.tga", 64, 64, PaintFlak},
    {"reticle_flak_ammo_dot.tga", 4, 4, PaintFlakDot},
    {"reticle_flak_reloading_left.tga", 12, 26, PaintFlakReloadLeft},
    {"reticle_flak_reloading_right.tga", 12, 26, PaintFlakReloadRight},
    {"reticle_flak_reloading_centre.tga", 8, 26, PaintFlakReloadCentre},
    {"reticle_explosive.tga", 12, 12, PaintExplosive},
    {"hc_background_bottom.tga", 16, 8, PaintHcBottom},
    {"hc_background_bottom_right.tga", 16, 16, PaintHcBottomRight},
    {"hc_background_corner_bottom_left.tga", 16, 16, PaintHcBottomLeft},
    {"hc_background_corner_top_right.tga", 16, 16, PaintHcTopRight},
    {"hc_background_top_left.tga", 16, 16, PaintHcTopLeft},
    {"hc_background_left.tga", 8, 16, PaintHcLeft},
    {"hc_centre.tga", 24, 24, PaintHcCentre},
    {"hc_circle.tga", 24, 24, PaintHcCircle},
    {"hc_horizontal_ticks.tga", 16, 6, PaintTicksAcross},
    {"hc_vertical_ticks.tga", 6, 16, PaintTicksDown},
    {"laz_background_corner.tga", 16, 16, PaintLazCorner},
    {"laz_background_square.tga", 16, 16, PaintLazSquare},
    {"laz_background_top_half.tga", 16, 8, PaintLazTopHalf},
    {"laz_ticks_horizontal.tga", 8, 6, PaintTicksAcross},
    {"laz_ticks_vertical.tga", 6, 8, PaintTicksDown},
    {"laz_lock_on_bar.tga", 60, 6, PaintLazBar},
    {"laz_lock_on_circle.tga", 24, 24, PaintLazCircle},
    {"laz_lock_on_outer_circle.tga", 40, 40, PaintLazOuterCircle},
    {"laz_lock_on_outline.tga", 64, 10, PaintLazOutline},
    {"reticle_virud_gun_centre.tga", 10, 10, PaintVirudCentre},
    {"reticle_virud_gun_hexagon.tga", 40, 40, PaintVirudHexagon},
    {"sw_icons_beam.tga", 28, 12, PaintIconBeam},
    {"sw_icons_frag.tga", 12, 12, PaintIconFrag},
    {"sw_icons_incendiary.tga", 12, 12, PaintIconIncendiary},
    {"sw_icons_mortar.tga", 28, 12, PaintIconMortar},
    {"sw_icons_plasma.tga", 28, 12, PaintIconPlasma},
    {"sw_icons_vizaz.tga", 28, 12, PaintIconVizaz},
    {"sw_icons_scrambler.tga", 12, 12, PaintIconScrambler},
    {"sw_icons_shotgun.tga", 28, 12, PaintIconShotgun},
    {"sw_icons_sniper.tga", 28, 12, PaintIconSniper},
    {"sw_icons_standard.tga", 28, 12, PaintIconStandard},
    {"sw_icons_sticky.tga", 12, 12, PaintIconSticky},
    {"sw_icons_pistol.tga", 18, 12, PaintIconPistol},
    {"sw_icons_emplacment.tga", 28, 12, PaintIconEmplacement},
    {"sw_icons_mine.tga", 12, 12, PaintIconMine},
    {"weapons_background.tga", 200, 70, PaintWeaponBox},
    {"weapons_background_distorted.tga", 200, 70, PaintWeaponBoxDistorted},
    {"weapons_background_distorted_2.tga", 200, 70, PaintWeaponBoxDistorted2},
    {"health_bar_back_1.tga", 84, 12, PaintHealthBack1},
    {"health_bar_back_2.tga", 84, 12, PaintHealthBack2},
    {"health_bar_back_3.tga", 84, 12, PaintHealthBack3},
    {"health_bar_back_4.tga", 84, 12, PaintHealthBack4},
    {"health_bar_back_5.tga", 84, 12, PaintHealthBack5},
    {"health_bar_1.tga", 80, 8, PaintHealthBar1},
    {"health_bar_2.tga", 80, 8, PaintHealthBar2},
    {"health_bar_3.tga", 80, 8, PaintHealthBar3},
    {"health_bar_4.tga", 80, 8, PaintHealthBar4},
    {"health_bar_5.tga", 80, 8, PaintHealthBar5},
    {"weapons_health_cross.tga", 14, 14, PaintHealthCross},
    {"weapons_numbers.tga", 110, 12, PaintWeaponNumbers},
    {"infinity_icon.tga", 16, 8, PaintInfinity},
    {"weapons_clips_left.tga", 8, 10, PaintClipsLeft},
    {"weapons_pullout_top_arc.tga", 36, 10, PaintPulloutTop},
    {"weapons_pullout_bottom.tga", 36, 10, PaintPulloutBottom},
    {"weapons_pullout_left_arc.tga", 10, 24, PaintPulloutLeft},
    {"weapons_pullout_right.tga", 10, 24, PaintPulloutRight},
    {"weapons_pullout_middle_vertical.tga", 36, 8, PaintPulloutMiddleVertical},
    {"weapons_pullout_middle_horizontal.tga", 8, 24, PaintPulloutMiddleHorizontal},
    {"hack_background.tga", 72, 32, PaintHackBackground},
    {"hack_bar.tga", 64, 6, PaintHackBar},
    {"hack_numbers.tga", 80, 14, PaintHackNumbers},
    {"weapons_emplacement_frame.tga", 14, 66, PaintHeatFrame},
    {"weapons_emplacement_bar.tga", 8, 48, PaintHeatBar},
    {"weapons_emplacement_overheat_1.tga", 35, 19, PaintOverheat},
    {"weapons_emplacement_overheat_2.tga", 35, 19, PaintOverheatLit},
    {"vehicle_health_background.tga", 64, 46, PaintVehicleBackground},
    {"vehicle_health_bar.tga", 110, 6, PaintVehicleBar},
    {"vehicle_health_train_icon.tga", 24, 12, PaintTrainIcon},
    {"vehicle_health_virud_icon.tga", 24, 12, PaintVirudIcon},
    {"petal_background.tga", kPetalDiscRadius, kPetalDiscRadius, PaintPetalBackground},
    {"petal_highlight_up.tga", 90, 98, PaintPetalHighlight},
    {"petal_icon_barrel_silencer.tga", 24, 24, PaintPetalSilencer},
    {"petal_icon_decoy.tga", 24, 24, PaintPetalDecoy},
    {"petal_icon_decoy_holo.tga", 24, 24, PaintPetalDecoyHolo},
    {"petal_icon_sentry.tga", 24, 24, PaintPetalSentry},
    {"ss_center_zoom_triangle.tga", 8, 8, PaintScopeZoomTriangle},
    {"ss_centre.tga", 54, 5, PaintScopeCentre},
    {"ss_compass_ticks.tga", 42, 8, PaintCompassTicks},
    {"ss_dot_overlay.tga", 16, 16, PaintDotOverlay},
    {"ss_glass_highlight.tga", 64, 14, PaintGlassHighlight},
    {"ss_outer_ring.tga", 132, 132, PaintOuterRing},
    {"ss_outer_ring_bottom_left.tga", 132, 132, PaintOuterRingBottomLeft},
    {"ss_outer_zoom_triangle.tga", 10, 10, PaintOuterZoomTriangle},
    {"ss_target_brackets.tga", 24, 24, PaintTargetBrackets},
    {"ss_ticks_01.tga", 21, 14, PaintScopeTick1},
    {"ss_ticks_02.tga", 10, 16, PaintScopeTick2},
    {"ss_ticks_03.tga", 10, 16, PaintScopeTick3},
    {"ss_ticks_04.tga", 10, 16, PaintScopeTick4},
    {"ss_ticks_05.tga", 10, 16, PaintScopeTick5},
    {"ss_ticks_06.tga", 10, 16, PaintScopeTick6},
    {"ss_ticks_07.tga", 10, 16, PaintScopeTick7},
    {"ss_outer_body.tga", 150, 300, PaintScopeBody},
    {"ss_compass_north.tga", 8, 10, PaintCompassNorth},
    {"ss_compass_east.tga", 8, 10, PaintCompassEast},
    {"ss_compass_south.tga", 8, 10, PaintCompassSouth},
    {"ss_compass_west.tga", 8, 10, PaintCompassWest},
    {"ss_front_lens.tga", 40, 12, PaintFrontLens},
    {"vizaz_lo_brackets.tga", 12, 12, PaintVizazBracket},
    {"vizaz_lo_center.tga", 16, 16, PaintVizazCentre},
    {"vizaz_lo_ticks.tga", 24, 8, PaintVizazTicks},
    {"vizaz_lo_tracking_circle.tga", 24, 24, PaintVizazTracking},
    {"hit_location_half.tga", 32, 32, PaintHitGlow},
    {"multiplayer_timer.tga", 110, 36, PaintTimer},
    {HUDTileWriter::kPlayerMarkerTileName, 40, 34, PaintPlayerMarker},
};
constexpr uint32_t kNumTiles = sizeof(kTiles) / sizeof(kTiles[0]);
static_assert(kNumTiles == 159, "the HUD's 158 tiles and the player marker");

HUDTileWriter::File FileOf(const std::string& name) {
    if (name.find("distort") != std::string::npos) return HUDTileWriter::FILE_DISTORT;
    if (name.rfind("ss_", 0) == 0) return HUDTileWriter::FILE_SNIPER;
    if (name.rfind("vizaz_", 0) == 0) return HUDTileWriter::FILE_SNIPER2;
    return HUDTileWriter::FILE_HUD;
}

HUDTileWriter::Sheet SheetOf(HUDTileWriter::File file) {
    return file == HUDTileWriter::FILE_SNIPER ? HUDTileWriter::SHEET_SCOPE : HUDTileWriter::SHEET_MAIN;
}

uint32_t SheetWidth(HUDTileWriter::Sheet sheet) {
    return sheet == HUDTileWriter::SHEET_SCOPE ? HUDTileWriter::kScopeWidth : HUDTileWriter::kMainWidth;
}
uint32_t SheetHeight(HUDTileWriter::Sheet sheet) {
    return sheet == HUDTileWriter::SHEET_SCOPE ? HUDTileWriter::kScopeHeight : HUDTileWriter::kMainHeight;
}
const char* SheetTexture(HUDTileWriter::Sheet sheet) {
    return sheet == HUDTileWriter::SHEET_SCOPE ? HUDTileWriter::kScopeTextureName : HUDTileWriter::kTextureName;
}

// Texels kept clear between tiles, so that filtering at a tile's edge never reads its neighbour.
constexpr uint32_t kGap = 2;

// Copies a tile's edge texels one texel out into the gap round it (each gap is two texels, so a
// neighbour's copy keeps to its own side). A tile on the sheet's edge needs none there: the texture is
// clamped, so filtering reads the edge texel itself.
//
// Every tile gets them. Filtering at a tile's edge reads the texel beyond it wherever the tile is not
// drawn at its own size on whole pixels, and somewhere the HUD so draws every tile: a split screen draws
// all but the reticles at 0.7 of their size, 16:9 squashes every width but an absolute piece's to three
// quarters, tiles are centred on half pixels and turned, and the HUD lays pieces end to end (the flak
// banner's middles, the message boxes' edges, the sights' frames and ticks, the scope's halves and
// quarters) and stretches them (the selector's bands). Were the texel beyond clear, each joint and each
// stretched end would show a strip of the world.
void ExtendEdges(TplImage& image, const HUDTileWriter::Placement& place) {
    const auto texel = [&image](uint32_t x, uint32_t y) {
        const size_t at = (static_cast<size_t>(y) * image.width + x) * 4;
        return Texel{image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
    };
    const uint32_t right = place.x + place.width - 1;
    const uint32_t bottom = place.y + place.height - 1;
    for (uint32_t y = place.y; y <= bottom; ++y) {
        if (place.x > 0) image.Set(place.x - 1, y, texel(place.x, y));
        if (right + 1 < image.width) image.Set(right + 1, y, texel(right, y));
    }
    const uint32_t first = place.x > 0 ? place.x - 1 : place.x;
    const uint32_t last = right + 1 < image.width ? right + 1 : right;
    for (uint32_t x = first; x <= last; ++x) {
        if (place.y > 0) image.Set(x, place.y - 1, texel(x, place.y));
        if (bottom + 1 < image.height) image.Set(x, bottom + 1, texel(x, bottom));
    }
}

}  // namespace

std::string HUDTileWriter::FileName(File file) {
    switch (file) {
        case FILE_DISTORT:
            return "graphics/HUD/distort/distort.tvkBE";
        case FILE_SNIPER:
            return "graphics/HUD/sniper/sniper.tvkBE";
        case FILE_SNIPER2:
            return "graphics/HUD/sniper/sniper2.tvkBE";
        default:
            return "graphics/HUD/HUD.tvkBE";
    }
}

std::vector<HUDTileWriter::Placement> HUDTileWriter::Layout() {
    std::vector<Placement> placements(kNumTiles);
    for (uint32_t tile = 0; tile < kNumTiles; ++tile) {
        const File file = FileOf(kTiles[tile].name);
        placements[tile] = Placement{kTiles[tile].name, file, SheetOf(file), 0, 0, kTiles[tile].width,
                                     kTiles[tile].height};
    }
    // A skyline packing: the tallest tiles first, each where its top comes highest (leftmost on a tie),
    // every tile with a gap to its right and below (room for which the sheet's far edges also give).
    for (uint32_t sheet = 0; sheet < SHEET_COUNT; ++sheet) {
        std::vector<uint32_t> order;
        for (uint32_t tile = 0; tile < kNumTiles; ++tile) {
            if (placements[tile].sheet == sheet) order.push_back(tile);
        }
        std::stable_sort(order.begin(), order.end(), [&placements](uint32_t a, uint32_t b) {
            return placements[a].height > placements[b].height;
        });
        const uint32_t width = SheetWidth(static_cast<Sheet>(sheet)) + kGap;
        const uint32_t height = SheetHeight(static_cast<Sheet>(sheet)) + kGap;
        struct Segment {
            uint32_t x, y, width;
        };
        std::vector<Segment> skyline = {{0, 0, width}};
        for (const uint32_t tile : order) {
            Placement& place = placements[tile];
            const uint32_t needWidth = place.width + kGap;
            const uint32_t needHeight = place.height + kGap;
            bool found = false;
            uint32_t bestX = 0, bestY = 0;
            for (size_t first = 0; first < skyline.size(); ++first) {
                const uint32_t x = skyline[first].x;
                if (x + needWidth > width) break;
                // The tile rests on the highest segment under its width.
                uint32_t y = 0;
                for (size_t under = first; under < skyline.size() && skyline[under].x < x + needWidth; ++under) {
                    y = std::max(y, skyline[under].y);
                }
                if (y + needHeight <= height && (!found || y < bestY)) {
                    found = true;
                    bestX = x;
                    bestY = y;
                }
            }
            if (!found) {
                throw std::runtime_error("HUDTileWriter: the tiles do not fit their sheet");
            }
            place.x = bestX;
            place.y = bestY;
            // The skyline takes the tile's top over its width; segments it covers shrink or go.
            std::vector<Segment> raised;
            for (const Segment& segment : skyline) {
                const uint32_t end = segment.x + segment.width;
                if (end <= bestX || segment.x >= bestX + needWidth) {
                    raised.push_back(segment);
                    continue;
                }
                if (segment.x < bestX) raised.push_back({segment.x, segment.y, bestX - segment.x});
                if (segment.x <= bestX) raised.push_back({bestX, bestY + needHeight, needWidth});
                if (end > bestX + needWidth) raised.push_back({bestX + needWidth, segment.y, end - bestX - needWidth});
            }
            skyline = std::move(raised);
        }
    }
    return placements;
}

std::vector<std::pair<TileRecord, HUDTileWriter::File>> HUDTileWriter::Tiles() {
    std::vector<std::pair<TileRecord, File>> tiles;
    for (const Placement& place : Layout()) {
        const auto sheetWidth = static_cast<float>(SheetWidth(place.sheet));
        const auto sheetHeight = static_cast<float>(SheetHeight(place.sheet));
        // Edges on whole texels; the HUD snaps to them. The sizes are the texture's, which the HUD's
        // snapping measures in.
        tiles.push_back({TileRecord{.name = place.name,
                                    .left = static_cast<float>(place.x) / sheetWidth,
                                    .top = static_cast<float>(place.y) / sheetHeight,
                                    .right = static_cast<float>(place.x + place.width) / sheetWidth,
                                    .bottom = static_cast<float>(place.y + place.height) / sheetHeight,
                                    .width = sheetWidth,
                                    .height = sheetHeight},
                         place.file});
    }
    return tiles;
}

TplImage HUDTileWriter::MakeTexture(Sheet sheet) {
    // Grey and alpha: the HUD tints every tile, so colour would be lost and cost twice the memory.
    TplImage image = TplImage::Filled(static_cast<uint16_t>(SheetWidth(sheet)), static_cast<uint16_t>(SheetHeight(sheet)),
                                      console::gfx::TexelFormat::IA8, kClear);
    const std::vector<Placement> placements = Layout();
    for (uint32_t tile = 0; tile < kNumTiles; ++tile) {
        const Placement& place = placements[tile];
        if (place.sheet != sheet) continue;
        Canvas canvas(image, place.x, place.y, place.width, place.height);
        kTiles[tile].paint(canvas);
        ExtendEdges(image, place);
    }
    return image;
}

void HUDTileWriter::Chunks(ChunkWriter& writer, File file) {
    if (file == FILE_HUD || file == FILE_SNIPER) {
        const Sheet sheet = SheetOf(file);
        ResourceChunkWriter::ResourceFile(writer, {.kind = ResourceFileRecord::TEXTURE,
                                                   .name = std::string("textures\\") + SheetTexture(sheet),
                                                   .data = WriteTpl({MakeTexture(sheet)})});
    }
    std::vector<TileRecord> records;
    for (const auto& [record, where] : Tiles()) {
        if (where == file) {
            records.push_back(record);
        }
    }
    ResourceChunkWriter::TiledTexture(writer, SheetTexture(SheetOf(file)), records);
}

bool WriteHUDTiles(const std::string& discFolder) {
    for (uint32_t file = 0; file < HUDTileWriter::FILE_COUNT; ++file) {
        ChunkWriter writer;
        HUDTileWriter::Chunks(writer, static_cast<HUDTileWriter::File>(file));
        writer.Terminator();
        const std::filesystem::path path =
            std::filesystem::path(discFolder) / HUDTileWriter::FileName(static_cast<HUDTileWriter::File>(file));
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            return false;
        }
        ResourceFileWriter::WriteHostFile(path.string(),
                                          ResourceFileWriter::Store(writer.Data(), ResourceFileWriter::Storage::Plain));
        if (!std::filesystem::exists(path)) {
            return false;
        }
    }
    return true;
}

}  // namespace tools
