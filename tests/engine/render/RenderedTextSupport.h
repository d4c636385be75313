// Texts as a player sees them: a frame drawn through the running back end (the console's graphics
// stand-in drawn with OpenGL, its texture filtering and all, as the PNG frames of a run are) over a world
// of one colour, read back from the display, and each text's ink measured against the pixels right around
// it: its plate or its edge, or its own drop shadow.
//
// Where a text lies in the picture is found by drawing the frame again as a key: on black, every quad
// hidden but those that carry the text, recoloured white, their textures swapped for copies that keep
// only the text's own texels. The key at a pixel is how much of the text the renderer put there, its
// filtering and any half pixel included. A letter's strokes are the pixels it covers at least half as
// fully as its fullest, and its ink is their middle colour as drawn, so a text printed soft counts by its
// ink as drawn, not by its texels' colour. Its ground is the pixels right around its strokes that hold
// none of it (the nearest ones, a pixel further out where soft edges lie between; read by the shadow,
// only those its shadow darkens). A letter reads at the contrast its ink keeps against all but a tenth of
// its ground: one whose stem stands on a seam of the world, or whose foot stands on a bright line, fails
// there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Render_States.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font.h"
#include "engine/text/Tavik_Font_System.h"
#include "tools/lib/TplWriter.h"

namespace rendered_text {

namespace gfx = console::gfx;

constexpr double kLeastContrast = 3.0;
// A pixel holds none of a text's ink (or of its shadow) when the key leaves it at most this bright.
constexpr int kBare = 2;
// How far round a stroke its ground is looked for, in pixels.
constexpr int kGroundReach = 2;
// The share of a letter's ground that may stand closer to its ink than the letter is judged by.
constexpr double kWorstShare = 0.1;

inline double Linear(uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// Relative luminance, as the web's accessibility guidelines define it.
inline double Luminance(const uint8_t* rgb) {
    return 0.2126 * Linear(rgb[0]) + 0.7152 * Linear(rgb[1]) + 0.0722 * Linear(rgb[2]);
}
inline double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Picture {
    std::vector<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    // The brightest channel: how much of a white key a pixel holds.
    int Key(int x, int y) const {
        const uint8_t* const p = At(x, y);
        return std::max({p[0], p[1], p[2]});
    }
};

// An extent on the screen, in pixels.
struct Extent {
    float left = 1.0e30f;
    float top = 1.0e30f;
    float right = -1.0e30f;
    float bottom = -1.0e30f;
    bool Empty() const { return left > right; }
    void Add(float x, float y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    void Add(const Tavik_Overlay_Quad& quad) {
        for (int corner = 0; corner < 4; ++corner) {
            Add(quad.m_afX[corner], quad.m_afY[corner]);
        }
    }
    void Add(const Extent& other) {
        if (!other.Empty()) {
            Add(other.left, other.top);
            Add(other.right, other.bottom);
        }
    }
    bool Overlaps(const Extent& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool Contains(const Extent& inner, float slack = 0.5f) const {
        return inner.left >= left - slack && inner.right <= right + slack && inner.top >= top - slack &&
               inner.bottom <= bottom + slack;
    }
    // The point lies in the extent, its right and bottom edges left out.
    bool Holds(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
};
inline std::ostream& operator<<(std::ostream& stream, const Extent& extent) {
    if (extent.Empty()) {
        return stream << "nothing";
    }
    return stream << "(" << extent.left << ", " << extent.top << ") to (" << extent.right << ", " << extent.bottom
                  << ")";
}
inline Extent ExtentOf(const Tavik_Overlay_Quad& quad) {
    Extent extent;
    extent.Add(quad);
    return extent;
}
inline std::string Describe(const Extent& extent) {
    std::ostringstream out;
    out << extent << " px";
    return out.str();
}

// The frame the 2D drawing is laid out on, in pixels.
constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 480.0f;
// In 16:9 the renderer squeezes every 2D quad but a full-width one towards the screen's middle, as the
// display's pixels are wider, by its own factor.
inline float SqueezedX(float x) {
    return (x - 0.5f * kScreenWidth) * Tavik_Render::kWidescreenSqueeze + 0.5f * kScreenWidth;
}
// Where the quad about to be drawn lands on the screen, in pixels: its corners, squeezed when the drawing
// is squeezed.
inline Extent WhereDrawn(const Tavik_Overlay_Quad& quad) {
    const bool squeezed = Tavik_Render::s_bRenderForWidescreen && quad.m_afX[1] - quad.m_afX[0] != kScreenWidth;
    Extent extent;
    for (int corner = 0; corner < 4; ++corner) {
        extent.Add(squeezed ? SqueezedX(quad.m_afX[corner]) : quad.m_afX[corner], quad.m_afY[corner]);
    }
    return extent;
}

// The texture indices of the current font's glyph pages.
inline std::vector<int32_t> FontTextures() {
    std::vector<int32_t> textures;
    const Tavik_Font* const font = Tavik_Font_System::GetCurrentFont();
    for (uint32_t page = 0; font != nullptr && page < font->m_uNumGlyphPages; ++page) {
        textures.push_back(font->m_pxGlyphPages[page].m_iTextureIndex);
    }
    return textures;
}
// A quad drawn from one of the current font's glyph pages: a glyph, or its drop shadow.
inline bool IsFontQuad(const Tavik_Overlay_Quad& quad) {
    const Tavik_Font* const font = Tavik_Font_System::GetCurrentFont();
    for (uint32_t page = 0; font != nullptr && page < font->m_uNumGlyphPages; ++page) {
        if (font->m_pxGlyphPages[page].m_iTextureIndex == quad.m_iTextureIndex) {
            return true;
        }
    }
    return false;
}
// The character of the font's glyph whose texture corner the quad starts at, on the quad's page; 0 for none
// (a quad of another texture, or one that shows part of a glyph).
inline char16_t CharacterOf(const Tavik_Font* font, const Tavik_Overlay_Quad& quad) {
    for (uint32_t page = 0; font != nullptr && page < font->m_uNumGlyphPages; ++page) {
        const Tavik_Font_GlyphPage& glyphs = font->m_pxGlyphPages[page];
        if (glyphs.m_iTextureIndex != quad.m_iTextureIndex) {
            continue;
        }
        for (uint32_t index = 0; index < glyphs.m_uNumGlyphs; ++index) {
            const Tavik_Font_Glyph& glyph = glyphs.m_pxGlyphs[index];
            if (std::fabs(glyph.m_fU - quad.m_afU[0]) < 1.0e-5f && std::fabs(glyph.m_fV - quad.m_afV[0]) < 1.0e-5f) {
                return static_cast<char16_t>(glyph.m_uCharacter);
            }
        }
    }
    return 0;
}

// While one lives, it sees the shared overlay quad just before each time it is drawn (with whether the
// draw fills, as a glyph's fill does and its drop shadow does not), and may recolour it there.
class Observing {
public:
    using Observer = std::function<void(Tavik_Overlay_Quad& quad, bool fill)>;
    explicit Observing(Observer observer) : m_fnSaved(std::move(s_fnObserver)), m_pfnSaved(Tavik_Overlay_Quad::s_pfnRenderObserver) {
        s_fnObserver = std::move(observer);
        Tavik_Overlay_Quad::s_pfnRenderObserver = &Observe;
    }
    ~Observing() {
        s_fnObserver = std::move(m_fnSaved);
        Tavik_Overlay_Quad::s_pfnRenderObserver = m_pfnSaved;
    }
    Observing(const Observing&) = delete;
    Observing& operator=(const Observing&) = delete;

private:
    static void Observe(const Tavik_Overlay_Quad& quad, bool fill) {
        if (s_fnObserver) {
            s_fnObserver(const_cast<Tavik_Overlay_Quad&>(quad), fill);
        }
    }
    static inline Observer s_fnObserver;
    Observer m_fnSaved;
    Tavik_Overlay_Quad::RenderObserver m_pfnSaved;
};

// While it lives, each of the textures is drawn as a copy that holds, white, only the texels `keep` picks
// (by their colour and their column and row; their coverage kept in alpha); every other texel is clear
// white, so that filtering at a stroke's edge fades its alpha and not its colour. Without `keep` every
// texel is clear: what the textures carry is not drawn, all else is drawn alike.
class SwappedTextures {
public:
    using Keep = std::function<bool(const uint8_t* rgba, uint32_t x, uint32_t y)>;
    SwappedTextures(const std::set<int32_t>& textures, const Keep& keep) {
        for (const int32_t index : textures) {
            gfx::TexObj* const original = Tavik_GX_Texture_Management::s_apxTextureStorage[index];
            if (original == nullptr) {
                continue;
            }
            const uint16_t width = original->width;
            const uint16_t height = original->height;
            std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
            if (keep && !gfx::DecodeTexels(original->format, width, height, original->image, original->imageSize,
                                           rgba.data())) {
                ADD_FAILURE() << "texture " << index << " cannot be read";
                continue;
            }
            for (size_t at = 0; at < rgba.size(); at += 4) {
                const auto texel = static_cast<uint32_t>(at / 4);
                const uint8_t alpha = keep && keep(&rgba[at], texel % width, texel / width) ? rgba[at + 3] : 0;
                rgba[at] = rgba[at + 1] = rgba[at + 2] = 255;
                rgba[at + 3] = alpha;
            }
            auto texels = std::make_unique<std::vector<uint8_t>>(
                tools::EncodeTexels(gfx::TexelFormat::RGBA8, width, height, rgba));
            // Written texels are flushed to the graphics processor, as the console needs: memory an
            // earlier copy held may be handed out again, and must not be read as those texels.
            gfx::FlushDataRange(texels->data(), texels->size());
            auto object = std::make_unique<gfx::TexObj>();
            gfx::InitTexObj(object.get(), texels->data(), width, height, gfx::TexelFormat::RGBA8, original->wrapS,
                            original->wrapT, false);
            gfx::InitTexObjLod(object.get(), original->minFilter, original->magFilter, original->lodBias);
            Tavik_GX_Texture_Management::s_apxTextureStorage[index] = object.get();
            m_axSaved.push_back({index, original});
            m_axTexels.push_back(std::move(texels));
            m_axObjects.push_back(std::move(object));
        }
    }
    ~SwappedTextures() {
        for (const auto& [index, original] : m_axSaved) {
            Tavik_GX_Texture_Management::s_apxTextureStorage[index] = original;
        }
    }
    SwappedTextures(const SwappedTextures&) = delete;
    SwappedTextures& operator=(const SwappedTextures&) = delete;

private:
    std::vector<std::pair<int32_t, gfx::TexObj*>> m_axSaved;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_axTexels;
    std::vector<std::unique_ptr<gfx::TexObj>> m_axObjects;
};

// What of the drawing is the text. A quad carries it when `carries` says so (a glyph of the font, a
// tile); in a carrying quad's texture the text is the texels `inkTexel` picks, by their colour and their
// column and row in the texture (every texel that is not clear, unless the case says otherwise: a tile's
// digit, not the mark beside it or the edge round it). Each carrying quad is one letter; a glyph's drop
// shadow (the same glyph drawn first, in black) is not part of the letter.
struct Text {
    std::string name;
    std::function<bool(const Tavik_Overlay_Quad& quad)> carries;
    std::function<bool(const uint8_t* rgba, uint32_t x, uint32_t y)> inkTexel =
        [](const uint8_t* rgba, uint32_t, uint32_t) { return rgba[3] != 0; };
    bool byShadow = false;  // a text with no plate or edge reads by its drop shadow
};

// How one text read in one frame.
struct Reading {
    std::string where;  // the letter that reads worst
    size_t strokes = 0;
    double contrast = 1.0e9;
    uint32_t colour = 0;  // the text's ink as drawn (0xRRGGBB): its middle stroke pixel by luminance
    // The share of the pixels holding any of the text that hold it whole (as fully as their letter's
    // fullest): all of them for letters drawn on whole pixels at their own size, a third for strokes two
    // texels wide set on a half pixel.
    double whole = 0.0;
};

// A frame drawn through the running back end over a world of one colour (0xRRGGBB), read back.
inline Picture DrawFrame(uint32_t world, const std::function<void()>& draw) {
    Tavik_Render::BeginFrame();
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_iTextureIndex = -1;
    quad.m_uColour = 0xFF000000u | world;
    quad.m_eBlendMode = TAVIK_TRANSLUCENCY_OPAQUE;
    quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
    quad.SetRectXY(0.0f, 0.0f, static_cast<float>(Tavik_Viewport::Width), static_cast<float>(Tavik_Viewport::Height));
    {
        // The world is not part of the drawing a watch looks at.
        const Observing unwatched(nullptr);
        quad.Render(true);
    }
    draw();
    Tavik_Render::EndFrame();
    Picture picture;
    const void* buffer = Tavik_GX::s_pvFrameBuffer[(Tavik_GX::s_uFramesQueued - 1) & 1];
    EXPECT_TRUE(gfx::ReadDisplayBuffer(buffer, &picture.rgba, &picture.width, &picture.height));
    return picture;
}

// A text of a drawing, found in the frame once (its letters, its key and its shadow's key, all drawn on
// black whatever the world), then read over as many worlds as asked; the drawing must draw the same each
// time it is called.
class TextInFrame {
public:
    TextInFrame(const Text& text, std::function<void()> draw) : m_xText(text), m_fnDraw(std::move(draw)) {
        Watch watch(m_xText, Watch::Mode::Record);
        {
            const Observing active(watch.Observer());
            DrawFrame(0x000000u, m_fnDraw);
        }
        m_axLetters = watch.m_axLetters;
        {
            Watch keying(m_xText, Watch::Mode::Key);
            const SwappedTextures swapped(watch.m_aiTextures, m_xText.inkTexel);
            const Observing active(keying.Observer());
            m_xKey = DrawFrame(0x000000u, m_fnDraw);
        }
        if (m_xText.byShadow) {
            Watch keying(m_xText, Watch::Mode::ShadowKey);
            const Observing active(keying.Observer());
            m_xShadow = DrawFrame(0x000000u, m_fnDraw);
        }
    }

    // How the text reads drawn over a world: every letter is read, the worst one is returned.
    Reading Over(uint32_t world) const {
        return Measure(m_axLetters, DrawFrame(world, m_fnDraw), m_xKey, m_xText.byShadow ? &m_xShadow : nullptr);
    }

    // The key: how much of the text each pixel holds, drawn on black (white where whole); and its drop
    // shadow's, for a text read by its shadow.
    const Picture& Key() const { return m_xKey; }
    const Picture& ShadowKey() const { return m_xShadow; }

    // Its watches hold the text by reference.
    TextInFrame(const TextInFrame&) = delete;
    TextInFrame& operator=(const TextInFrame&) = delete;

    // The worlds a text is drawn over, as words 0xRRGGBB: white, black, and one of the text's own colour as
    // drawn (a seam or a hole in its plate shows the world, and a world of its colour is the worst there).
    static std::vector<uint32_t> Worlds(uint32_t inkColour) { return {0xFFFFFFu, 0x000000u, inkColour & 0xFFFFFFu}; }

private:
    // Watches the shared quad as it is drawn: records the letters of the text, or keys them.
    class Watch {
    public:
        enum class Mode { Record, Key, ShadowKey };
        Watch(const Text& text, Mode mode) : m_xText(text), m_eMode(mode) {}
        Observing::Observer Observer() {
            return [this](Tavik_Overlay_Quad& quad, bool fill) { Observe(quad, fill); };
        }
        void Observe(Tavik_Overlay_Quad& quad, bool fill) {
            const bool part = quad.m_iTextureIndex >= 0 && m_xText.carries(quad);
            const bool isShadow = part && !fill && IsFontQuad(quad);
            const bool carries = part && !isShadow;
            switch (m_eMode) {
                case Mode::Record:
                    if (carries) {
                        m_axLetters.push_back(WhereDrawn(quad));
                        m_aiTextures.insert(quad.m_iTextureIndex);
                    }
                    break;
                case Mode::Key:
                    quad.m_uColour = carries ? (quad.m_uColour | 0x00FFFFFFu) : 0u;
                    break;
                case Mode::ShadowKey:
                    quad.m_uColour = isShadow ? (quad.m_uColour | 0x00FFFFFFu) : 0u;
                    break;
            }
        }
        std::vector<Extent> m_axLetters;
        std::set<int32_t> m_aiTextures;

    private:
        const Text& m_xText;
        Mode m_eMode;
    };
    static Reading Measure(const std::vector<Extent>& letters, const Picture& seen, const Picture& key,
                           const Picture* shadow) {
        Reading reading;
        const int width = static_cast<int>(seen.width);
        const int height = static_cast<int>(seen.height);
        if (width == 0 || key.width != seen.width || (shadow != nullptr && shadow->width != seen.width)) {
            reading.contrast = 0.0;
            reading.where = "no picture";
            return reading;
        }
        std::vector<std::pair<double, uint32_t>> allStrokes;
        size_t inked = 0;
        size_t inkedWhole = 0;
        // Each pixel of ink belongs to the first letter whose quad (a pixel wider all round, for what
        // filtering spreads past it) holds it.
        std::vector<std::vector<size_t>> pixelsOf(letters.size());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (key.Key(x, y) <= kBare) {
                    continue;
                }
                for (size_t letter = 0; letter < letters.size(); ++letter) {
                    Extent around = letters[letter];
                    around.left -= 1.0f;
                    around.top -= 1.0f;
                    around.right += 1.0f;
                    around.bottom += 1.0f;
                    if (around.Holds(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) {
                        pixelsOf[letter].push_back(static_cast<size_t>(y) * width + x);
                        break;
                    }
                }
            }
        }
        auto ground = [&](int x, int y) {
            if (key.Key(x, y) > kBare) {
                return false;
            }
            return shadow == nullptr || shadow->Key(x, y) > kBare;
        };
        for (size_t letter = 0; letter < letters.size(); ++letter) {
            const auto keyAt = [&key, width](size_t at) {
                return key.Key(static_cast<int>(at % width), static_cast<int>(at / width));
            };
            int fullest = 0;
            for (const size_t at : pixelsOf[letter]) {
                fullest = std::max(fullest, keyAt(at));
            }
            for (const size_t at : pixelsOf[letter]) {
                ++inked;
                inkedWhole += keyAt(at) >= fullest - kBare ? 1u : 0u;
            }
            // The letter's strokes, and its ground: the bare pixels next to a stroke (or, where soft
            // edges lie between, the nearest ones a pixel further out).
            std::vector<double> strokes;
            std::set<size_t> ring;
            for (const size_t at : pixelsOf[letter]) {
                const int x = static_cast<int>(at % width);
                const int y = static_cast<int>(at / width);
                if (2 * key.Key(x, y) < fullest) {
                    continue;
                }
                const uint8_t* const pixel = seen.At(x, y);
                strokes.push_back(Luminance(pixel));
                allStrokes.emplace_back(strokes.back(), (static_cast<uint32_t>(pixel[0]) << 16) |
                                                            (static_cast<uint32_t>(pixel[1]) << 8) | pixel[2]);
                for (int reach = 1; reach <= kGroundReach; ++reach) {
                    bool found = false;
                    for (int dy = -reach; dy <= reach; ++dy) {
                        for (int dx = -reach; dx <= reach; ++dx) {
                            const int gx = x + dx;
                            const int gy = y + dy;
                            if (gx >= 0 && gy >= 0 && gx < width && gy < height && ground(gx, gy)) {
                                ring.insert(static_cast<size_t>(gy) * width + gx);
                                found = true;
                            }
                        }
                    }
                    if (found) {
                        break;
                    }
                }
            }
            if (strokes.empty() || ring.empty()) {
                continue;
            }
            std::sort(strokes.begin(), strokes.end());
            const double ink = strokes[strokes.size() / 2];
            std::vector<double> contrasts;
            for (const size_t at : ring) {
                const uint8_t* const pixel = seen.At(static_cast<int>(at % width), static_cast<int>(at / width));
                contrasts.push_back(Contrast(ink, Luminance(pixel)));
            }
            std::sort(contrasts.begin(), contrasts.end());
            reading.strokes += strokes.size();
            const double letterContrast = contrasts[static_cast<size_t>(kWorstShare * static_cast<double>(contrasts.size()))];
            if (letterContrast < reading.contrast) {
                reading.contrast = letterContrast;
                std::ostringstream where;
                where << "the letter at " << letters[letter];
                reading.where = where.str();
            }
        }
        reading.whole = inked > 0 ? static_cast<double>(inkedWhole) / static_cast<double>(inked) : 0.0;
        if (!allStrokes.empty()) {
            std::nth_element(allStrokes.begin(), allStrokes.begin() + static_cast<std::ptrdiff_t>(allStrokes.size() / 2),
                             allStrokes.end());
            reading.colour = allStrokes[allStrokes.size() / 2].second;
        }
        return reading;
    }

    Text m_xText;
    std::function<void()> m_fnDraw;
    std::vector<Extent> m_axLetters;
    Picture m_xKey;
    Picture m_xShadow;
};

}  // namespace rendered_text
