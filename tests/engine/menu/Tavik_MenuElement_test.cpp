/*
 * Pins down how graphic, splash and text elements size themselves, react to selection and fade,
 * and which quads they hand to the overlay renderer. Elements are built on a RecordingLayer or on
 * no layer, activated or set up by hand, faded with ModifyAlphaValue and rendered. A QuadLog, or
 * the recorder of the text fixture, then holds the values to compare. The fixtures change static
 * state of the viewport, the texture manager and the tile table, so their set-up and tear-down
 * orders matter. Expected corners are in pixels of a 640 x 480 screen, while most positions are
 * given as fractions of it.
 */
#include "engine/menu/Tavik_MenuElement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "console/disc.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/menu/Tavik_MenuElement_Graphic.h"
#include "engine/menu/Tavik_MenuElement_Splash.h"
#include "engine/menu/Tavik_MenuElement_Text.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "tests/engine/menu/MenuTestSupport.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {
namespace Tavik_MenuElement_test_scope {

using menu_test::RecordingLayer;

// Every overlay quad drawn while it lives, corners in drawing order.
class QuadLog {
public:
    // Holds copies rather than a reference to the quad, so the values can be compared after Render
    // has returned.
    struct Drawn {
        std::array<float, 4> x, y, u, v;
        uint32_t colour;
        int32_t texture;
    };
    // The observer is a static function without a context argument, so it finds its log through
    // s_pxActive. That pointer is set before the observer is installed, because Observe uses it
    // without a null check. Only one log may live at a time: a second one would take over the
    // recording, and the first destructor to run would end it.
    QuadLog() {
        s_pxActive = this;
        Tavik_Overlay_Quad::s_pfnRenderObserver = &Observe;
    }
    // Unhooks in the reverse order, so that no quad can reach Observe once s_pxActive is null.
    ~QuadLog() {
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        s_pxActive = nullptr;
    }
    std::vector<Drawn> m_axQuads;

private:
    static void Observe(const Tavik_Overlay_Quad& q, bool /*clearFlags*/) {
        s_pxActive->m_axQuads.push_back({{q.m_afX[0], q.m_afX[1], q.m_afX[2], q.m_afX[3]},
                                         {q.m_afY[0], q.m_afY[1], q.m_afY[2], q.m_afY[3]},
                                         {q.m_afU[0], q.m_afU[1], q.m_afU[2], q.m_afU[3]},
                                         {q.m_afV[0], q.m_afV[1], q.m_afV[2], q.m_afV[3]},
                                         q.m_uColour,
                                         q.m_iTextureIndex});
    }
    static inline QuadLog* s_pxActive = nullptr;
};

// Compares with a tolerance of 0.001, which absorbs the rounding of rotated and clipped corners
// yet is far below one pixel and below the differences between the texture coordinates used here.
void ExpectCorners(const std::array<float, 4>& actual, const std::array<float, 4>& expected, const char* what,
                   const char* name) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-3f) << name << ": " << what << " of corner " << i;
    }
}

// ---- Graphic -----------------------------------------------------------------------------------------

// A 640 x 480 display with the texture manager started and nothing on the disc.
class TexturedScreen : public ::testing::Test {
protected:
    // The size is fixed first because the expected corners depend on it: a centre of {0.5, 0.5}
    // becomes pixel (320, 240).
    void SetUp() override {
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        console::disc::SetFolder("");
        Tavik_Texture_Management::Initialise();
    }
    void TearDown() override { Tavik_Texture_Management::Shutdown(); }
};

// One tile: the left half and top half of a 256 x 128 texture, so it is twice as wide as high.
class GraphicElement : public TexturedScreen {
protected:
    // The tile table is emptied before the tile is added, so that a "button" from elsewhere cannot
    // be found in its place. Left and top of the tile keep their defaults, and the expected
    // coordinates starting at 0 rely on that.
    void SetUp() override {
        TexturedScreen::SetUp();
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_TiledTextureInfo xInfo;
        xInfo.m_xTextureName.Set("menu.tga");
        xInfo.m_fRight = 0.5f;
        xInfo.m_fBottom = 0.5f;
        xInfo.m_fWidth = 256.0f;
        xInfo.m_fHeight = 128.0f;
        m_iTile = Tavik_TiledTextureManagement::AddTile(Tavik_GetHashID("button"), xInfo);
        ASSERT_GE(m_iTile, 0);
        // The texture index is written straight into the table, so no picture has to be loaded;
        // kTexture merely has to turn up again in the recorded quad.
        Tavik_TiledTextureManagement::g_axTiles[m_iTile].m_iTextureIndex = kTexture;
    }
    // Undone in the reverse order of SetUp: the tiles go before the texture manager they refer to.
    void TearDown() override {
        Tavik_TiledTextureManagement::Shutdown();
        TexturedScreen::TearDown();
    }
    static constexpr int32_t kTexture = 5;
    int32_t m_iTile = -1;
    RecordingLayer m_xLayer{"page", nullptr};
};

// Corners run top left, top right, bottom right, bottom left as seen before any rotation. As the
// cases show, flag 2 mirrors left-right, 4 mirrors top-bottom and 8 gives a quarter turn.
struct GraphicCase {
    const char* name;
    float rotation;
    uint32_t flags;
    // Left, top, right and bottom as fractions of the screen. A right edge of 0.53125 is pixel
    // 340, which leaves 60 of the 80 pixels; in the mirrored case u therefore runs from 0.5 down
    // to 0.5 - 0.5 * 60 / 80 = 0.125.
    Tavik_Bounding_Rectangle clip;  // all zero: no clip
    // The numbers behind 80 x 30: a scale of 0.25 on half a texture is 0.125 of the screen, 80 by
    // 60 pixels, and the tile's 2:1 shape halves the height. Flag 8 gives 40 by 60 and moves the
    // texture coordinates to other corners. Rotation instead turns the corners about the centre
    // and leaves their coordinates alone: (280, 225) is 40 left of and 15 above the centre and
    // lands on (335, 200).
    std::array<float, 4> x, y, u, v;
};

// At a quarter of the tile's size in the middle of the screen the tile is 80 x 30 pixels.
const GraphicCase kGraphicCases[] = {
    {"plain", 0.0f, 0, {}, {280, 360, 360, 280}, {225, 225, 255, 255}, {0, 0.5f, 0.5f, 0}, {0, 0, 0.5f, 0.5f}},
    {"mirrored left-right", 0.0f, 2, {}, {280, 360, 360, 280}, {225, 225, 255, 255}, {0.5f, 0, 0, 0.5f}, {0, 0, 0.5f, 0.5f}},
    {"mirrored top-bottom", 0.0f, 4, {}, {280, 360, 360, 280}, {225, 225, 255, 255}, {0, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0, 0}},
    {"quarter turn swaps the sides and the axes", 0.0f, 8, {}, {300, 340, 340, 300}, {210, 210, 270, 270},
     {0, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0}},
    {"left half clipped away", 0.0f, 0, {0.5f, 0.0f, 1.0f, 1.0f}, {320, 360, 360, 320}, {225, 225, 255, 255},
     {0.25f, 0.5f, 0.5f, 0.25f}, {0, 0, 0.5f, 0.5f}},
    {"top half clipped away", 0.0f, 0, {0.0f, 0.5f, 1.0f, 1.0f}, {280, 360, 360, 280}, {240, 240, 255, 255},
     {0, 0.5f, 0.5f, 0}, {0.25f, 0.25f, 0.5f, 0.5f}},
    {"mirrored and clipped on the right", 0.0f, 2, {0.0f, 0.0f, 0.53125f, 1.0f}, {280, 340, 340, 280},
     {225, 225, 255, 255}, {0.5f, 0.125f, 0.125f, 0.5f}, {0, 0, 0.5f, 0.5f}},
    {"turned a quarter by rotation", 1.5707964f, 0, {}, {335, 335, 305, 305}, {200, 280, 280, 200},
     {0, 0.5f, 0.5f, 0}, {0, 0, 0.5f, 0.5f}},
};

TEST_F(GraphicElement, DrawsItsTileWithTheCornersAndTextureCoordinatesOfItsFlagsAndClip) {
    for (const GraphicCase& c : kGraphicCases) {
        // A real clip has a right edge above zero, so that field alone tells the two kinds of case
        // apart; an unclipped case passes a null pointer, not the zero rectangle.
        const bool bClipped = c.clip.m_fRight != 0.0f;
        Tavik_MenuElement_Graphic graphic(&m_xLayer, "button", {0.5f, 0.5f}, 0.25f, 0.25f, c.rotation, 0xFF102030u,
                                          bClipped ? &c.clip : nullptr, c.flags);
        ASSERT_TRUE(graphic.OnActivate()) << c.name;
        // Created after activation and anew for each case, so that it holds just the quads of the
        // one Render call below.
        QuadLog log;
        EXPECT_TRUE(graphic.Render()) << c.name;
        // This has to stop the test on a mismatch, since the first quad is read next.
        ASSERT_EQ(log.m_axQuads.size(), 1u) << c.name;
        const QuadLog::Drawn& quad = log.m_axQuads[0];
        ExpectCorners(quad.x, c.x, "x", c.name);
        ExpectCorners(quad.y, c.y, "y", c.name);
        ExpectCorners(quad.u, c.u, "u", c.name);
        ExpectCorners(quad.v, c.v, "v", c.name);
        EXPECT_EQ(quad.texture, kTexture) << c.name;
        EXPECT_EQ(quad.colour, 0xFF102030u) << c.name;
    }
}

// The clip ends at 0.25 * 640 = 160 pixels and the graphic starts at 280. Being clipped away
// counts as success, unlike the missing tile or texture in the next test.
TEST_F(GraphicElement, AGraphicEntirelyOutsideItsClipDrawsNothingAndStillSucceeds) {
    const Tavik_Bounding_Rectangle xClip{0.0f, 0.0f, 0.25f, 1.0f};
    Tavik_MenuElement_Graphic graphic(&m_xLayer, "button", {0.5f, 0.5f}, 0.25f, 0.25f, 0.0f, 0xFFFFFFFFu, &xClip);
    ASSERT_TRUE(graphic.OnActivate());
    QuadLog log;
    EXPECT_TRUE(graphic.Render());
    EXPECT_TRUE(log.m_axQuads.empty());
}

TEST_F(GraphicElement, ActivationFindsTheTileAndSizesTheExtentFromItsTextureRectangle) {
    // Half of the texture in both directions times the scales gives 0.5 * 0.5 = 0.25 and 0.5 * 2 =
    // 1.0. The tile's 2:1 shape, which does affect the drawn height, plays no part in the extent.
    Tavik_MenuElement_Graphic graphic(&m_xLayer, "button", {0.5f, 0.5f}, 0.5f, 2.0f);
    EXPECT_EQ(graphic.GetExtent(), Tavik_Vector_2{}) << "nothing known before activation";
    ASSERT_TRUE(graphic.OnActivate());
    EXPECT_EQ(graphic.GetExtent(), (Tavik_Vector_2{0.25f, 1.0f}));
    // The extent is centred on the position, so x reaches from 0.375 to 0.625 and y from 0 to 1:
    // 0.6 is inside and 0.7 is not.
    EXPECT_TRUE(graphic.IsPointInside({0.6f, 0.9f}));
    EXPECT_FALSE(graphic.IsPointInside({0.7f, 0.5f}));

    Tavik_MenuElement_Graphic missing(&m_xLayer, "no such tile", {0.5f, 0.5f});
    EXPECT_FALSE(missing.OnActivate());
    // Kept until the end of the test, so the final check for no quads covers both failing renders.
    QuadLog log;
    EXPECT_FALSE(missing.Render());
    Tavik_MenuElement_Graphic nameless(&m_xLayer, nullptr, {0.5f, 0.5f});
    EXPECT_TRUE(nameless.OnActivate()) << "a graphic without a tile is only decoration";

    // The graphic is still active here. Its failure shows that Render looks at the tile's current
    // texture index and not at one remembered from activation.
    Tavik_TiledTextureManagement::g_axTiles[m_iTile].m_iTextureIndex = -1;
    EXPECT_FALSE(graphic.Render()) << "a tile whose texture was never found";
    EXPECT_TRUE(log.m_axQuads.empty());
}

TEST_F(GraphicElement, TheLayersFadeScalesTheAlphaRoundingHalvesAway) {
    Tavik_MenuElement_Graphic graphic(&m_xLayer, "button", {0.5f, 0.5f}, 1.0f, 1.0f, 0.0f, 0x81102030u);
    ASSERT_TRUE(graphic.OnActivate());
    struct Case {
        float alpha;
        uint32_t expected;
    };
    // Alpha 0x81 is 129; half of it is 64.5, which rounds to 65, or 0x41. The three colour bytes
    // stay as they are.
    for (const Case& c : {Case{1.0f, 0x81102030u}, Case{0.5f, 0x41102030u}, Case{0.0f, 0x00102030u}}) {
        graphic.ModifyAlphaValue(c.alpha);
        EXPECT_EQ(graphic.m_uCurrentColour, c.expected) << c.alpha;
    }
    EXPECT_EQ(Tavik_MultiplyAlphaValue(0x01FFFFFFu, 0.5f), 0x01FFFFFFu) << "0.5 rounds up";
    // 255 * 2 would be 510, so the result is held at 255.
    EXPECT_EQ(Tavik_MultiplyAlphaValue(0xFF000000u, 2.0f), 0xFF000000u) << "kept within a byte";
}

// ---- Element base ------------------------------------------------------------------------------------

TEST(MenuElementBase, ElementsJoinTheirLayerInOrderAndLeaveItWhenDeleted) {
    // The elements are made with new so that the test can choose when each one dies. The layer
    // outlives both, which their destructors need in order to unlink themselves.
    RecordingLayer layer("page", nullptr);
    auto* pxFirst = new Tavik_MenuElement(&layer);
    auto* pxSecond = new Tavik_MenuElement(&layer);
    ASSERT_EQ(layer.m_xElements.GetCount(), 2u);
    EXPECT_EQ(layer.m_xElements.GetHead()->m_xData, pxFirst);
    EXPECT_EQ(layer.m_xElements.GetTail()->m_xData, pxSecond);
    // Makes the first element the selection of device 0. Its destructor has to clear this slot, or
    // the layer would go on pointing at a deleted element.
    layer.m_apxSelectedElement[0] = pxFirst;
    delete pxFirst;
    EXPECT_EQ(layer.m_apxSelectedElement[0], nullptr);
    EXPECT_EQ(layer.m_xElements.GetCount(), 1u);
    delete pxSecond;
    EXPECT_TRUE(layer.m_xElements.IsEmpty());
}

TEST(MenuElementBase, TheSelectionPositionFollowsTheCentreUnlessKeptApart) {
    // An element may be built without a layer; it then joins no list and can still be positioned.
    Tavik_MenuElement element(nullptr);
    element.SetCentrePos({0.3f, 0.4f});
    EXPECT_EQ(*element.GetPositionForSelection(), (Tavik_Vector_2{0.3f, 0.4f}));
    // From here on SetCentrePos moves the centre alone, and the selection position keeps the value
    // it had when the flag was set.
    element.m_bSeparateSelectionPos = true;
    element.SetCentrePos({0.6f, 0.7f});
    EXPECT_EQ(*element.GetCentrePos(), (Tavik_Vector_2{0.6f, 0.7f}));
    EXPECT_EQ(*element.GetPositionForSelection(), (Tavik_Vector_2{0.3f, 0.4f}));
    EXPECT_FALSE(element.IsPointInside({0.6f, 0.7f})) << "no extent, nothing is inside";
}

// ---- Splash ------------------------------------------------------------------------------------------

using SplashElement = TexturedScreen;

TEST_F(SplashElement, WithoutAPictureItNeitherActivatesNorDraws) {
    Tavik_MenuElement_Splash splash;
    QuadLog log;
    EXPECT_FALSE(splash.OnActivate());
    EXPECT_FALSE(splash.Render());
    EXPECT_TRUE(log.m_axQuads.empty());
    // A name of exactly kMaxNameLength characters is already too long. It is refused as a whole,
    // not cut short, and the stored name stays empty.
    const std::string sLong(Tavik_MenuElement_Splash::kMaxNameLength, 'x');
    EXPECT_FALSE(splash.SetTextureName(sLong.c_str()));
    EXPECT_STREQ(splash.m_szTextureName, "");
}

TEST_F(SplashElement, ItFillsTheScreenOrItsRectangleFadedByTheLayer) {
    Tavik_MenuElement_Splash splash;
    // Setting the index by hand skips activation, so neither a name nor a loaded picture is
    // needed. Half of alpha 255 is 127.5, which rounds up to 0x80.
    splash.m_iTextureIndex = 4;
    splash.ModifyAlphaValue(0.5f);
    EXPECT_EQ(splash.m_uColour, 0x80FFFFFFu);
    QuadLog log;
    EXPECT_TRUE(splash.Render());
    // This rectangle is in pixels, unlike the clip of a graphic. The splash keeps its address, so
    // it has to exist for as long as the splash is rendered.
    const Tavik_Bounding_Rectangle xRect{10.0f, 20.0f, 110.0f, 70.0f};
    splash.m_pxRect = &xRect;
    EXPECT_TRUE(splash.Render());
    ASSERT_EQ(log.m_axQuads.size(), 2u);
    ExpectCorners(log.m_axQuads[0].x, {0, 640, 640, 0}, "x", "full screen");
    ExpectCorners(log.m_axQuads[0].y, {0, 0, 480, 480}, "y", "full screen");
    ExpectCorners(log.m_axQuads[0].u, {0, 1, 1, 0}, "u", "full screen");
    ExpectCorners(log.m_axQuads[1].x, {10, 110, 110, 10}, "x", "rectangle");
    ExpectCorners(log.m_axQuads[1].y, {20, 20, 70, 70}, "y", "rectangle");
    EXPECT_EQ(log.m_axQuads[1].colour, 0x80FFFFFFu);
    EXPECT_EQ(log.m_axQuads[1].texture, 4);
}

// A picture that was already registered belongs to someone else: the splash must not free it.
TEST_F(SplashElement, OnlyAPictureItLoadedItselfIsFreedOnDeactivation) {
    // Registering the picture first makes the splash find it by name and reuse the index.
    // m_bCreatedTexture stays false, and that flag decides whether deactivation frees the picture.
    const int32_t iOwned = Tavik_Texture_Management::AddTextureWithResetGroup(
        "frontend\\shared.tga", Tavik_Texture_Management::s_uCurResetGroup, nullptr);
    ASSERT_GE(iOwned, 0);
    Tavik_MenuElement_Splash shared;
    ASSERT_TRUE(shared.SetTextureName("frontend\\shared.tga"));
    ASSERT_TRUE(shared.OnActivate());
    EXPECT_EQ(shared.m_iTextureIndex, iOwned);
    EXPECT_FALSE(shared.m_bCreatedTexture);
    EXPECT_TRUE(shared.OnDeactivate());
    EXPECT_EQ(shared.m_iTextureIndex, -1);
    // The splash has dropped its own index, but looking the name up still gives the old one, so
    // the registration survived.
    EXPECT_EQ(Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension("frontend\\shared.tga")),
              iOwned);

    // The counterpart: nobody has registered this name, so the splash does so itself and has to
    // remove it again, after which the lookup gives -1.
    Tavik_MenuElement_Splash own;
    ASSERT_TRUE(own.SetTextureName("frontend\\own.tga"));
    ASSERT_TRUE(own.OnActivate());
    EXPECT_TRUE(own.m_bCreatedTexture);
    EXPECT_TRUE(own.OnDeactivate());
    EXPECT_EQ(Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension("frontend\\own.tga")), -1);
}

// ---- Text --------------------------------------------------------------------------------------------

class TextElement : public text_test::FontTest {
protected:
    RecordingLayer m_xLayer{"page", nullptr};
};

// Letters of the test font are 10 pixels wide: eight of them take 80 of the 640 pixels.
TEST_F(TextElement, ATextWiderThanItsMaximumShrinksToFitExactlyAndIsRemeasuredWhenChanged) {
    Tavik_MenuElement_Text text(&m_xLayer);
    text.m_fMaxWidth = 40.0f / 640.0f;
    text.SetText(u"ABCDEFGH");
    // SetText only measures: the limit of 40 pixels is not applied until Update, which sets the
    // scale to 40 / 80 = 0.5. That scale counts for the height as well as the width.
    EXPECT_FLOAT_EQ(text.GetExtent().x, 80.0f / 640.0f);
    EXPECT_TRUE(text.Update());
    EXPECT_FLOAT_EQ(text.m_fSecondScale, 0.5f);
    EXPECT_FLOAT_EQ(text.GetExtent().x, 40.0f / 640.0f);
    EXPECT_FLOAT_EQ(text.GetExtent().y, 0.5f * text_test::kHeight / 480.0f);

    // Ten letters are 50 pixels at the scale reached: shrunk again on the next update, to 4 a letter.
    text.SetText(u"ABCDEFGHIJ");
    EXPECT_FLOAT_EQ(text.GetExtent().x, 50.0f / 640.0f) << "not before the next update";
    text.Update();
    // The new scale builds on the old one: 0.5 * 40 / 50 = 0.4, and ten letters of 4 pixels fill
    // the 40 exactly.
    EXPECT_FLOAT_EQ(text.m_fSecondScale, 0.4f);
    EXPECT_FLOAT_EQ(text.GetExtent().x, 40.0f / 640.0f);

    // Without a maximum width set, 100 pixels of text keep their full scale.
    Tavik_MenuElement_Text unlimited(&m_xLayer);
    unlimited.SetText(u"ABCDEFGHIJ");
    unlimited.Update();
    EXPECT_FLOAT_EQ(unlimited.m_fSecondScale, 1.0f);
}

TEST_F(TextElement, SetLeftPosPlacesTheLeftEndAndSelectsFromThere) {
    Tavik_MenuElement_Text text(&m_xLayer);
    text.SetText(u"ABCDEFGHIJ");
    // The text has to be set first, because the centre is worked out from its width: ten letters
    // are 100 pixels, so the centre lies 50 pixels to the right of the given point. The selection
    // position stays at the left end.
    text.SetLeftPos({0.25f, 0.5f});
    EXPECT_FLOAT_EQ(text.GetCentrePos()->x, 0.25f + 50.0f / 640.0f);
    EXPECT_EQ(*text.GetPositionForSelection(), (Tavik_Vector_2{0.25f, 0.5f}));
    EXPECT_TRUE(text.IsPointInside({0.3f, 0.5f}));
}

TEST_F(TextElement, ItDrawsInTheSelectedColourWhileSelectedFadedByTheLayer) {
    Tavik_MenuElement_Text text(&m_xLayer);
    text.SetText(u"AB");
    EXPECT_EQ(*text.GetCentrePos(), (Tavik_Vector_2{0.5f, 0.5f})) << "the default text position";
    ASSERT_TRUE(text.OnActivate());
    EXPECT_EQ(text.m_uCurrentColour, 0xFFFFFFFFu);
    text.OnSelect(0);
    EXPECT_EQ(text.m_uCurrentColour, Tavik_MenuElement_Text::kDefaultSelectedColour);
    // Fading works on the colour of the current state: the selected colour keeps its red, green
    // and blue, and its alpha of 255 becomes 0x80.
    text.ModifyAlphaValue(0.5f);
    EXPECT_EQ(text.m_uCurrentColour, 0x80F1FD35u);
    // Drops anything recorded earlier, so that the last quad below must come from this Render.
    m_xRecorder.m_axQuads.clear();
    EXPECT_TRUE(text.Render());
    ASSERT_FALSE(m_xRecorder.m_axQuads.empty());
    EXPECT_EQ(m_xRecorder.m_axQuads.back().m_uColour, 0x80F1FD35u);
    // Changing the selection puts the full unfaded colour back, so the fade has to be applied
    // again afterwards, as the next lines do.
    text.OnDeselect(0);
    EXPECT_EQ(text.m_uCurrentColour, 0xFFFFFFFFu);
    text.ModifyAlphaValue(0.5f);
    EXPECT_EQ(text.m_uCurrentColour, 0x80FFFFFFu);
    text.m_eTextKind = 5;
    EXPECT_FALSE(text.Render()) << "an unknown kind of text";
}

}  // namespace Tavik_MenuElement_test_scope
}  // namespace
