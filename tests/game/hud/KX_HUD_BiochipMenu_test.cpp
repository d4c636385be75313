// The bio-chip radial menu: petal places for four and three children, the pointer's ring and sectors,
// the half-second blink before a petal's action (a petal the pointer just left fading out beside it), the
// frozen game time while open, going back, the HUD's refusal while a chip is disabled, and where the
// petals' labels are printed.
#include "game/hud/KX_HUD_BiochipMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/menus/KX_Menus.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tests/game/hud/HudTileSupport.h"

namespace {
namespace KX_HUD_BiochipMenu_test_scope {

// One frame at 60 a second, so the menu's half-second blink lasts 30 updates.
constexpr float kFrame = 1.0f / 60.0f;

// A petal that counts its actions.
class CountingPanel : public KX_HUD_BiochipMenu_Panel {
public:
    // The panel has no icon tile. The counter belongs to the test and must outlive the panel.
    CountingPanel(uint32_t name, KX_HUD_BiochipMenu* menu, int* actions)
        : KX_HUD_BiochipMenu_Panel(name, menu, KX_HUD_System::kNoTile, 1), m_piActions(actions) {}
    // Counts instead of acting. The fixture's petals share one counter, so a test sees the total
    // of their actions and not which petal acted.
    void Select() override { ++*m_piActions; }
    int* m_piActions;
};

// Drives a menu on its own, without a HUD: petals are added, the menu is opened, PointAt chooses
// the current panel, OnSelect starts the blink, and Update counts it down until the petal's Select
// runs and the menu closes.
class ChipMenu : public ::testing::Test {
protected:
    void SetUp() override {
        KX_Settings::s_eGameType = 0;
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        Tavik_Timers::s_fFrameTime = kFrame;
        Tavik_Timers::s_fGameTime = kFrame;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
    }
    // Opening the menu sets the game time scale to 0. It is restored here so that a test which
    // ends with the menu open does not leave later tests frozen.
    void TearDown() override { Tavik_Timers::s_fGameTimeScale = 1.0f; }
    // Parent 0 hangs the petals on the root in the order they are added, which is also their order
    // clockwise from the top. Their names run from 100 upwards.
    void AddPetals(int count) {
        for (int petal = 0; petal < count; ++petal) {
            m_xMenu.AddPanel(new CountingPanel(100 + static_cast<uint32_t>(petal), &m_xMenu, &m_iActions), 0);
        }
    }
    // Declared before the menu, so it is destroyed after the menu whose petals point to it.
    int m_iActions = 0;
    KX_HUD_BiochipMenu m_xMenu{0, nullptr};
};

TEST_F(ChipMenu, PetalsSitAHundredAndFifteenUnitsOutClockwiseFromTheTop) {
    AddPetals(4);
    const Tavik_Vector_2 centre(320.0f, 240.0f);
    // Four petals stand 90 degrees apart at (320 + 115 sin a, 240 - 115 cos a), with y growing
    // downwards. Petal 1 is therefore at 435, 240.
    const Tavik_Vector_2 expectedFour[] = {{320, 125}, {435, 240}, {320, 355}, {205, 240}};
    for (uint32_t petal = 0; petal < 4; ++petal) {
        Tavik_Vector_2 point;
        m_xMenu.GetRoot()->CalculatePanelPosition(point, petal, centre);
        EXPECT_NEAR(point.x, expectedFour[petal].x, 1e-3f) << petal;
        EXPECT_NEAR(point.y, expectedFour[petal].y, 1e-3f) << petal;
    }
    // The spacing follows the number of children: three petals stand 120 degrees apart. Petal 1
    // has cos a = -0.5, which puts it 57.5 below the centre, and sin a = 0.866, which puts it
    // about 99.6 to the right.
    KX_HUD_BiochipMenu three{0, nullptr};
    for (uint32_t petal = 0; petal < 3; ++petal) {
        three.AddPanel(new CountingPanel(200 + petal, &three, &m_iActions), 0);
    }
    Tavik_Vector_2 point;
    three.GetRoot()->CalculatePanelPosition(point, 1, centre);  // 120 degrees: right and below
    EXPECT_NEAR(point.x, 320.0f + 115.0f * std::sin(2.0943951f), 1e-3f);
    EXPECT_NEAR(point.y, 240.0f + 57.5f, 1e-3f);
}

TEST_F(ChipMenu, ThePointerPicksAPetalOnlyOnTheRingBySector) {
    AddPetals(4);
    KX_HUD_BiochipMenu_Panel* const root = m_xMenu.GetRoot();
    // Turns an angle clockwise from the top and a distance into an offset from the menu's centre.
    // The cosine is negated because y grows downwards: 90 degrees at 100 gives (100, 0), the right
    // petal.
    auto at = [](float degrees, float distance) {
        const float radians = degrees * 3.14159265f / 180.0f;
        return Tavik_Vector_2(distance * std::sin(radians), -distance * std::cos(radians));
    };
    EXPECT_EQ(root->GetPanelFromInputPos(at(0.0f, 64.0f)), root) << "inside the ring: the root";
    EXPECT_EQ(root->GetPanelFromInputPos(at(0.0f, 176.0f)), root) << "outside the ring: the root";
    // Four petals give sectors 90 degrees wide, centred on the petals. The top one runs from 315
    // through 0 to 45, so 44 is still the top petal, 46 is already the right one, and 350 belongs
    // to the top again.
    EXPECT_EQ(root->GetPanelFromInputPos(at(44.0f, 100.0f)), root->GetChild(0));
    EXPECT_EQ(root->GetPanelFromInputPos(at(46.0f, 100.0f)), root->GetChild(1));
    EXPECT_EQ(root->GetPanelFromInputPos(at(350.0f, 100.0f)), root->GetChild(0)) << "the top sector wraps";
    // One unit further out than the 64 that picked the root above, and already on the ring.
    EXPECT_EQ(root->GetPanelFromInputPos(at(180.0f, 65.0f)), root->GetChild(2));
}

TEST_F(ChipMenu, AConfirmedPetalBlinksHalfASecondThenActsOnceAndTheMenuCloses) {
    AddPetals(4);
    m_xMenu.OpenMenu();
    EXPECT_TRUE(m_xMenu.IsActive());
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 0.0f) << "the game is frozen while the menu is open";
    m_xMenu.PointAt(Tavik_Vector_2(100.0f, 0.0f));  // the right petal
    KX_HUD_BiochipMenu_Panel* const right = m_xMenu.GetRoot()->GetChild(1);
    ASSERT_EQ(m_xMenu.GetCurrentPanel(), right);
    // Confirming only starts the delay; the action itself waits for Update to run it down.
    EXPECT_TRUE(right->OnSelect());
    EXPECT_FLOAT_EQ(m_xMenu.GetSelectDelay(), 0.5f);
    // 29 frames are 0.483 seconds, one frame short of the end of the blink.
    for (int frame = 0; frame < 29; ++frame) {
        m_xMenu.Update();
    }
    EXPECT_EQ(m_iActions, 0) << "still blinking";
    EXPECT_TRUE(m_xMenu.IsActive());
    // The thirtieth update brings the delay to about zero. The second allows for a remainder left
    // by rounding, as 31 frames are 0.517 seconds.
    m_xMenu.Update();
    m_xMenu.Update();
    EXPECT_EQ(m_iActions, 1);
    EXPECT_FALSE(m_xMenu.IsActive());
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 1.0f);
    // Runs well past another half second, so a delay that started again would show up as a second
    // action.
    for (int frame = 0; frame < 40; ++frame) {
        m_xMenu.Update();
    }
    EXPECT_EQ(m_iActions, 1) << "the action runs once";
}

// The observer lambda captures nothing, so the colours it sees are gathered here, outside the
// fixture.
std::vector<uint32_t> g_auHighlightColours;

// While a confirmed petal blinks, a petal the pointer left just before still shows its fading highlight.
TEST_F(ChipMenu, APetalFadingOutBlinksAlongWithTheConfirmedOne) {
    Tavik_TiledTextureManagement::Initialise();
    Tavik_TiledTextureInfo info;
    info.m_fRight = 1.0f;
    info.m_fBottom = 1.0f;
    info.m_fWidth = 16.0f;
    info.m_fHeight = 16.0f;
    const int32_t handle = Tavik_TiledTextureManagement::AddTile(Tavik_GetHashID(KX_HUD_System::GetTileName(125)), info);
    // The texture index is set to the tile's own number so that the observer can pick the
    // highlight out of the other quads drawn.
    Tavik_TiledTextureManagement::g_axTiles[handle].m_iTextureIndex = 125;
    // Binding comes after the tile is registered, so that the HUD finds a handle for it.
    KX_HUD_System::BindTileHandles();
    Tavik_Overlay_Quad::s_pfnRenderObserver = [](const Tavik_Overlay_Quad& quad, bool) {
        if (quad.m_iTextureIndex == 125) {
            g_auHighlightColours.push_back(quad.m_uColour);
        }
    };
    AddPetals(4);
    m_xMenu.OpenMenu();
    // The order matters: the top petal has to be current first, so that moving to the right one
    // leaves its highlight fading out.
    m_xMenu.PointAt(Tavik_Vector_2(0.0f, -100.0f));  // the top petal
    m_xMenu.PointAt(Tavik_Vector_2(100.0f, 0.0f));   // then the right one
    ASSERT_TRUE(m_xMenu.GetCurrentPanel()->OnSelect());
    for (int frame = 0; frame < 5; ++frame) {
        m_xMenu.Update();  // 0.42 s of blinking left: 15 x 0.42 rounds to 6, a lit phase
    }
    // Drops whatever was recorded before, so that the counts below are those of a single Render.
    g_auHighlightColours.clear();
    m_xMenu.Render();
    // Two halves each: the confirmed petal at full alpha, the one left behind two thirds faded in; the
    // two petals never pointed at have no highlight to show (alpha 0).
    std::vector<uint32_t> alphas;
    for (uint32_t colour : g_auHighlightColours) {
        // Alpha is the top byte of the colour. Highlights drawn fully transparent are left out.
        if ((colour >> 24) != 0) {
            alphas.push_back(colour >> 24);
        }
    }
    ASSERT_EQ(alphas.size(), 4u);
    // Sorting makes the check independent of the order in which the petals are drawn: the two
    // halves of the fading one come first, at 170, which is two thirds of 255.
    std::sort(alphas.begin(), alphas.end());
    EXPECT_NEAR(static_cast<float>(alphas[0]), 170.0f, 2.0f);
    EXPECT_EQ(alphas[1], alphas[0]);
    EXPECT_EQ(alphas[2], 255u);
    EXPECT_EQ(alphas[3], 255u);
    // The observer, the tiles and the bound handles are shared by the whole program, so they are
    // put back. Binding again after Shutdown keeps the HUD from holding handles to tiles that are
    // gone.
    Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
    m_xMenu.ExitMenu();
    Tavik_TiledTextureManagement::Shutdown();
    KX_HUD_System::BindTileHandles();
}

TEST_F(ChipMenu, ConfirmingTheRootOrADisabledPetalDoesNothingAndBackAtTheRootCloses) {
    AddPetals(2);
    m_xMenu.OpenMenu();
    EXPECT_FALSE(m_xMenu.GetRoot()->OnSelect()) << "the root is a placeholder, always disabled";
    KX_HUD_BiochipMenu_Panel* const petal = m_xMenu.GetRoot()->GetChild(0);
    petal->OnDisable();
    EXPECT_FALSE(petal->OnSelect());
    // A refused confirmation must not start the blink either, or the next updates would run the
    // action.
    EXPECT_EQ(m_xMenu.GetSelectDelay(), 0.0f);
    m_xMenu.GetRoot()->OnBack();
    EXPECT_FALSE(m_xMenu.IsActive());
}

TEST_F(ChipMenu, PanelsAreRegisteredOnceAndFoundByName) {
    AddPetals(1);
    // Name 100 is already taken by the petal that AddPetals made.
    m_xMenu.AddPanel(new CountingPanel(100, &m_xMenu, &m_iActions), 0);
    EXPECT_EQ(m_xMenu.GetRoot()->GetChildCount(), 1u) << "a second panel of the same name is not added";
    // The unknown parent does not stop the registration: the panel is found by name but hangs
    // under nothing, so it is not one of the root's petals.
    m_xMenu.AddPanel(new CountingPanel(300, &m_xMenu, &m_iActions), 12345);
    EXPECT_NE(m_xMenu.FindPanel(300), nullptr) << "registered under a parent that does not exist";
    EXPECT_EQ(m_xMenu.FindPanel(300)->GetParent(), nullptr);
    m_xMenu.SetPanelText(100, 272);
    EXPECT_EQ(m_xMenu.FindPanel(100)->GetTextID(), 272u);
}

TEST_F(ChipMenu, TheHUDBuildsItsFourPetalsAndFadesWhenTheMenuOpens) {
    // Uses the menu that the HUD builds for itself; the fixture only provides the level status and
    // timers.
    KX_HUD hud;
    ASSERT_NE(hud.GetBiochipMenu(), nullptr);
    EXPECT_EQ(hud.GetBiochipMenu()->GetRoot()->GetChildCount(), 4u);
    EXPECT_NE(hud.GetBiochipMenu()->FindPanel(KX_HUD::uPLANTDODEZA_PANEL_HASH_ID), nullptr);
    hud.OpenBiochipMenu();
    EXPECT_TRUE(hud.IsBiochipMenuActive());
    // A positive fade speed fades the HUD out behind the menu, and leaving the menu turns the sign
    // round.
    EXPECT_EQ(hud.GetFadeSpeed(), KX_HUD::s_fDefaultFadeSpeed);
    hud.ExitBiochipMenu();
    EXPECT_FALSE(hud.IsBiochipMenuActive());
    EXPECT_EQ(hud.GetFadeSpeed(), -KX_HUD::s_fDefaultFadeSpeed) << "the HUD fades back in";
}

// The HUD's own menu drawn with the test font (16 pixels a line, letters 10 wide, spaces 5) on a 640 x 480
// screen, every icon 40 units high.
class ChipMenuLabels : public text_test::FontTest {
protected:
    // The label's height on the screen depends on this: it starts 0.3 of the icon's height, 12
    // units, and 2 more below the petal's point.
    static constexpr float kIconHeight = 40.0f;
    void SetUp() override {
        text_test::FontTest::SetUp();
        KX_Settings::s_eGameType = 0;
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        Tavik_Timers::s_fFrameTime = kFrame;
        Tavik_Timers::s_fGameTime = kFrame;
        // One camera, no widescreen and a default viewing area, which put the menu's centre at
        // 320, 240, the point the expected positions are measured from.
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_bIsWidescreen = false;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        KX_HUD_System::Platform_Initialise();
        KX_Menus::s_auFontHandles[0] = 0;
        KX_Menus::s_fFontScale = 1.0f;
        Tavik_TiledTextureManagement::Initialise();
        for (KX_HUD_TILE icon = 126; icon <= 129; ++icon) {
            AddNumberedHUDTile(icon, 1.0f, 1.0f, 40.0f, kIconHeight);
        }
        KX_HUD_System::BindTileHandles();
        // Text IDs index this table, so it must be larger than the highest one used, 493.
        ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(1000));
        m_pxHUD = std::make_unique<KX_HUD>();  // after the screen is set: the HUD centres the menu on it
    }
    // The HUD goes first, while its tiles and strings still exist. The string table was allocated
    // in SetUp and is freed here, with its pointer and size cleared so that the next user does not
    // see a stale table.
    void TearDown() override {
        m_pxHUD.reset();
        delete[] Tavik_LocalisedText::g_pwszLocalisedText;
        Tavik_LocalisedText::g_pwszLocalisedText = nullptr;
        Tavik_LocalisedText::g_uMaxStrings = 0;
        Tavik_TiledTextureManagement::Shutdown();
        KX_HUD_System::BindTileHandles();
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        text_test::FontTest::TearDown();
    }
    std::unique_ptr<KX_HUD> m_pxHUD;
};

// Each label is printed inside its own box under its petal's icon: the box is the petal's text box (the
// upper one leaning left, the lower one wider) hung from the label point, each line centred in it, and a
// label that wraps raises its petal by 3 units a line. The expected glyphs are worked out from those
// rules alone; what the font system drew is compared with them, label by label.
TEST_F(ChipMenuLabels, EveryLabelIsPrintedCentredInItsBoxBelowItsIcon) {
    struct Petal {
        const char* name;
        uint32_t textID;
        const char16_t* text;
        std::vector<std::u16string> lines;
        float left, right;  // the text box, unscaled
    };
    // Clockwise from the top, the same order as petalPoints below and the order in which the
    // labels are drawn. Only the second wraps: "Call the" is 75 wide, and adding "zoru" would make
    // 120, more than its box of 88.
    const Petal petals[] = {
        {"up: the decoy", 493, u"Holo decoy", {u"Holo decoy"}, -64.0f, 60.0f},
        {"right: the attract, on two lines", 270, u"Call the zoru", {u"Call the", u"zoru"}, -44.0f, 44.0f},
        {"down: the silencer", 224, u"Silencer", {u"Silencer"}, -80.0f, 80.0f},
        {"left: the rifle", 258, u"Plant it", {u"Plant it"}, -44.0f, 44.0f},
    };
    for (const Petal& petal : petals) {
        ASSERT_TRUE(Tavik_LocalisedText::AddString(petal.textID, petal.text)) << petal.name;
    }
    m_pxHUD->OpenBiochipMenu();
    ASSERT_TRUE(m_pxHUD->IsBiochipMenuActive());
    // Keeps only what the next call draws, and that call renders the menu alone, without the rest
    // of the HUD.
    m_xRecorder.m_axQuads.clear();
    m_pxHUD->GetBiochipMenu()->Render();

    struct Glyph {
        char16_t character;
        float left, top;
    };
    std::vector<Glyph> drawn;
    for (const text_test::Quad& quad : m_xRecorder.m_axQuads) {
        // Keeps the label glyphs and drops quads of other textures, such as the icons. Spaces are
        // dropped too, as the walk below skips them.
        if (quad.m_bClearFlags && quad.m_iTexture == text_test::kDenseTexture && quad.Character() != u' ') {
            drawn.push_back({quad.Character(), quad.m_fLeft, quad.m_fTop});
        }
    }
    const Tavik_Vector_2 petalPoints[] = {{320, 125}, {435, 240}, {320, 355}, {205, 240}};
    // Runs on across the labels, so the glyphs must come in the order of the petals, lines and
    // letters.
    size_t next = 0;
    for (size_t index = 0; index < std::size(petals); ++index) {
        const Petal& petal = petals[index];
        SCOPED_TRACE(petal.name);
        const float raise = 3.0f * static_cast<float>(petal.lines.size() - 1);
        const float labelX = petalPoints[index].x;
        const float labelY = petalPoints[index].y + 2.0f + 0.3f * kIconHeight - raise;
        const float boxLeft = labelX + petal.left;
        const float boxWidth = petal.right - petal.left;
        for (size_t line = 0; line < petal.lines.size(); ++line) {
            float lineWidth = 0.0f;
            for (char16_t character : petal.lines[line]) {
                lineWidth += text_test::AdvanceOf(character);
            }
            // Centres the line by its own width. "Holo decoy" is 95 wide in a box of 124 that
            // starts at 256, so it begins at 270.5, rounded to 271. The checks below allow one
            // pixel for the font system rounding the other way.
            float x = std::round(boxLeft + (boxWidth - lineWidth) / 2.0f);
            const float top = labelY + static_cast<float>(line) * text_test::kHeight;
            for (char16_t character : petal.lines[line]) {
                if (character != u' ') {
                    // Has to stop the test here, since the next line indexes the drawn glyphs.
                    ASSERT_LT(next, drawn.size()) << "label glyphs missing from '" << static_cast<char>(character)
                                                  << "' of line " << line;
                    const Glyph& glyph = drawn[next++];
                    EXPECT_EQ(glyph.character, character);
                    EXPECT_NEAR(glyph.left, x, 1.0f) << "'" << static_cast<char>(character) << "'";
                    EXPECT_NEAR(glyph.top, top, 1.0f) << "'" << static_cast<char>(character) << "'";
                    EXPECT_GE(glyph.left, boxLeft) << "inside the box";
                    EXPECT_LE(glyph.left + text_test::AdvanceOf(character), boxLeft + boxWidth) << "inside the box";
                }
                // Moves on for spaces as well, though they have no glyph to compare; otherwise the
                // second word would be expected too far left.
                x += text_test::AdvanceOf(character);
            }
        }
    }
    // The walk finds missing glyphs; this finds extra ones, such as a label printed twice.
    EXPECT_EQ(next, drawn.size()) << "glyphs drawn beyond the four labels";
    m_pxHUD->ExitBiochipMenu();
}

}  // namespace KX_HUD_BiochipMenu_test_scope
}  // namespace
