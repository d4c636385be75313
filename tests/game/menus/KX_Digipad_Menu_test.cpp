// The digipad page: its "new" markers held on the page, the exit tab's pointer area, the closing chain,
// its own frame and tab strip, the ambience and chatter, the inventory chip's hold on the tabs and the
// hints that follow a visit.
#include "game/menus/KX_Digipad_Menu.h"

#include <gtest/gtest.h>

#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_Player_Dazidi.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/menus/DigipadTestSupport.h"
#include "tests/game/menus/MenusTestSupport.h"

namespace {
namespace KX_Digipad_Menu_test_scope {

using menus_test::MenusTest;

// The bounds belong to the tab: x runs from 0.725 to 0.913 and y from 0.84 to 0.94, as fractions
// of the screen. The edge cases use the very same float literals, so a bound worked out as origin
// plus size could round differently and lose its own edge.
TEST(DigipadExitTab, PointerAreaIncludesItsBounds) {
    struct Case {
        const char* name;
        Tavik_Vector_2 pointer;
        bool inside;
    };
    const Case cases[] = {
        {"left edge", {0.725f, 0.9f}, true},   {"right edge", {0.913f, 0.9f}, true},
        {"left of it", {0.724f, 0.9f}, false}, {"right of it", {0.914f, 0.9f}, false},
        {"top edge", {0.8f, 0.84f}, true},     {"bottom edge", {0.8f, 0.94f}, true},
        {"above", {0.8f, 0.839f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KX_Digipad_Menu::IsOnExitTab(c.pointer), c.inside) << c.name;
    }
}

// The static setters write to the live digipad page, so a marker set before that page exists is
// dropped, not remembered for later. The first half calls the setter before the menu groups are
// requested, the second half after.
TEST_F(MenusTest, DigipadMarkersLiveOnThePage) {
    KX_Digipad_Menu::SetNewItems(true);
    EXPECT_FALSE(KX_Digipad_Menu::GetNewItems()) << "no page: nothing is kept";
    KX_Menus::RequestMenuGroups(5);
    // The dynamic_cast gives null both when no page is registered and when the registered page is
    // of another class, so the assertion below catches either.
    auto* page = dynamic_cast<KX_Digipad_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_DIGIPAD));
    ASSERT_NE(page, nullptr);
    KX_Digipad_Menu::SetNewItems(true);
    KX_Digipad_Menu::SetNewUpgrade(true);
    KX_Digipad_Menu::SetObjectiveChanged(true);
    EXPECT_TRUE(KX_Digipad_Menu::GetNewItems());
    EXPECT_TRUE(KX_Digipad_Menu::GetNewUpgrade());
    EXPECT_TRUE(page->m_bObjectiveChanged);
    KX_Digipad_Menu::SetNewItems(false);
    EXPECT_FALSE(KX_Digipad_Menu::GetNewItems());
}

// Level 0 must ask for the map tab and level 3 for the manufacture tab, while the closing
// behaviour has to be the same on both.
TEST_F(MenusTest, DigipadOpensOnTheMapOnTheFirstLevelAndClosesStraightToPlay) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Menus::RequestMenuGroups(5);
    for (uint32_t level : {0u, 3u}) {
        SCOPED_TRACE(level);
        KX_Settings::s_uLevel = level;
        // Going through the back page first makes the second pass a fresh opening of the digipad,
        // so the requested tab is chosen again for the new level.
        KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK);
        KX_Menus::LoadPage(KX_MENUPAGE_DIGIPAD);
        auto* page = static_cast<KX_Digipad_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_DIGIPAD));
        // Loading a page only starts it opening; the checks wait until its phase is active.
        ASSERT_TRUE(FramesUntil([page] { return page->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
        EXPECT_EQ(page->m_iRequestedTab, level == 0 ? KX_Digipad_Menu::TAB_MAP : KX_Digipad_Menu::TAB_MANUFACTURE);
        EXPECT_EQ(page->m_pxBackAction, &page->m_xClearAction);
        page->Close();
        // Close does not resume play on the spot. It leaves a delayed request, which the frames
        // run below get to handle.
        EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestResume);
        EXPECT_FALSE(KX_Menus::s_bMenuSoundsEnabled) << "silenced by the closing sound";
        // The flag is static, so without setting it back the second pass would find it already
        // false and prove nothing about its own Close.
        KX_Menus::s_bMenuSoundsEnabled = true;
        // The closing page has to leave the layer stack before the next level loads its pages, and
        // one more frame runs after that.
        ASSERT_TRUE(FramesUntil([] { return !Tavik_MenuSystem::IsAnyCurrentLayers(); }));
        Frame();
    }
    // The level is static as well and would otherwise carry over into later tests.
    KX_Settings::s_uLevel = 0;
}

using digipad_test::DigipadTest;
using digipad_test::TextureOf;
using widget_test::Drawn;
using widget_test::QuadLog;

// QuadLog collects what Render draws, and WithTexture picks out the quads of one picture in
// drawing order. That is why index 0 is the left-hand piece and index 1 the right-hand one.
TEST_F(DigipadTest, FrameCoversTheDigipadWithItsRightHandPiecesMirrored) {
    KX_Digipad_Menu* const page = OpenDigipad();
    QuadLog log;
    page->Render();

    const std::vector<Drawn> inside = log.WithTexture(TextureOf("digimap_frame_10.tga"));
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_NEAR(inside[0].Left(), 0.11f, 1e-4f);
    EXPECT_NEAR(inside[0].Top(), 0.14f, 1e-4f);
    EXPECT_NEAR(inside[0].Right(), 0.89f, 1e-4f);
    EXPECT_NEAR(inside[0].Bottom(), 0.89f, 1e-4f);

    const std::vector<Drawn> corners = log.WithTexture(TextureOf("digimap_frame_1.tga"));
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_FALSE(corners[0].MirroredLeftToRight());
    EXPECT_TRUE(corners[1].MirroredLeftToRight());
    // The right corner starts at 0.89, exactly where the inside ends, so the two meet without a
    // gap.
    EXPECT_NEAR(corners[1].Left(), 0.89f, 1e-4f);
    EXPECT_NEAR(corners[1].Right(), 0.94f, 1e-4f);

    // The bottom edge's outer pieces are the same picture on both sides, not mirrored.
    const std::vector<Drawn> bottom = log.WithTexture(TextureOf("digimap_frame_7.tga"));
    ASSERT_EQ(bottom.size(), 2u);
    EXPECT_FALSE(bottom[0].MirroredLeftToRight());
    EXPECT_FALSE(bottom[1].MirroredLeftToRight());
    EXPECT_NEAR(bottom[1].Left(), 0.74f, 1e-4f);
    EXPECT_NEAR(bottom[1].Bottom(), 0.96f, 1e-4f);

    // The pointer finds three equal tabs along the top.
    EXPECT_NEAR(page->m_xTabStripOrigin.x, 0.11f, 1e-5f);
    EXPECT_NEAR(page->m_xTabStripOrigin.y, 0.08f, 1e-5f);
    // The strip runs from 0.08 to 0.15 and so reaches 0.01 below the top of the inside at 0.14.
    EXPECT_NEAR(page->m_fTabHeight, 0.07f, 1e-5f);
    ASSERT_NE(page->m_pafTabWidths, nullptr);
    for (uint32_t tab = 0; tab < 3; ++tab) {
        // The three tabs share the width of the inside: 0.89 - 0.11 = 0.78, and 0.78 / 3 = 0.26.
        EXPECT_NEAR(page->m_pafTabWidths[tab], 0.26f, 1e-5f);
    }
}

// Brightness is 1.0 for the current tab, 0.9 for a hovered one and 0.75 for the rest. New items
// make tab 1 pulse between 0.6 and 0.8 in place of its resting 0.75.
TEST_F(DigipadTest, TabsAreLitByCurrentHoverAndPulseWhileMarked) {
    KX_Digipad_Menu* const page = OpenDigipad();
    ASSERT_EQ(page->m_iCurrentTab, KX_Digipad_Menu::TAB_MAP);
    struct Case {
        const char* name;
        int32_t hovered;
        bool newItems;
        // The pulse follows the unscaled clock: 10.0 catches its low and 10.5 its high, half a
        // second later.
        float time;
        float brightness[3];
    };
    const Case cases[] = {
        {"plain", -1, false, 10.0f, {1.0f, 0.75f, 0.75f}},
        {"hovered", 2, false, 10.0f, {1.0f, 0.75f, 0.9f}},
        {"new items at a pulse's low", -1, true, 10.0f, {1.0f, 0.6f, 0.75f}},
        {"new items at a pulse's high", -1, true, 10.5f, {1.0f, 0.8f, 0.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hover, marker and clock are set directly and the brightness read without running a
        // frame, so no input or update can change them in between.
        page->m_iHoveredTab = c.hovered;
        page->m_bNewItems = c.newItems;
        Tavik_Timers::s_fLocalUnscaledTime = c.time;
        for (uint32_t tab = 0; tab < 3; ++tab) {
            EXPECT_NEAR(page->GetTabBrightness(tab), c.brightness[tab], 1e-4f) << "tab " << tab;
        }
    }

    // The current tab's body goes last, over its neighbours, in full white; the others in grey.
    page->m_iHoveredTab = -1;
    page->m_bNewItems = false;
    QuadLog log;
    page->Render();
    const std::vector<Drawn> bodies = log.WithTexture(TextureOf("digimap_tab_2.tga"));
    ASSERT_EQ(bodies.size(), 8u) << "three tabs and the exit tab, each drawn twice";
    // Grey is the resting brightness as a byte: 0.75 * 255 is 191.25, which becomes 0xBF in each
    // colour channel. Quads 0 to 3 are the two resting tabs, 4 and 5 the current tab, 6 and 7 the
    // exit tab.
    EXPECT_EQ(bodies[0].colour, 0xFFBFBFBFu);
    EXPECT_EQ(bodies[4].colour, 0xFFFFFFFFu);
    EXPECT_NEAR(bodies[4].Left(), 0.16f, 1e-4f) << "tab 0";
    EXPECT_TRUE(bodies[5].MirroredTopToBottom());
    // A body is made of two quads, the second flipped top to bottom and set 0.033 lower than the
    // first.
    EXPECT_NEAR(bodies[5].Top() - bodies[4].Top(), 0.033f, 1e-4f);
    EXPECT_EQ(bodies[6].colour, 0xFFBFBFBFu) << "the exit tab, not hovered";
}

// Level 3 would otherwise open on the manufacture tab, so landing on the map here comes from the
// missing chip. The player has to exist before the digipad opens.
TEST_F(DigipadTest, WithoutAWorkingInventoryChipTheMapIsTheOnlyTab) {
    MakePlayer();  // no chip installed
    KX_Settings::s_uLevel = 3;
    KX_Digipad_Menu* const page = OpenDigipad();
    EXPECT_EQ(page->m_iCurrentTab, KX_Digipad_Menu::TAB_MAP) << "opens on the map beyond the first level";
    page->m_iRequestedTab = KX_Digipad_Menu::TAB_UPGRADES;
    // The request is corrected while input is handled, so a tab asked for by other means is also
    // turned back to the map.
    page->HandleControllerInput(0);
    EXPECT_EQ(page->m_iRequestedTab, KX_Digipad_Menu::TAB_MAP) << "snapped back";
    KX_Settings::s_uLevel = 0;
}

// Each case sets up a level, the hints already seen and the items held, then leaves the page and
// looks at which hints the HUD took. With hint 32 seen on level 1, no detonators brings back 32
// and 33, while a single detonator leads to 34 instead.
TEST_F(DigipadTest, LeavingShowsTheHintsTheVisitCalledFor) {
    // The manufacture, upgrade and scrambler hints belong to level 1, the digipad's own to level 0.
    struct Case {
        const char* name;
        uint32_t level;
        std::vector<int32_t> seen;
        uint32_t detonators;  // item 39
        uint32_t scramblers;  // item 7
        std::vector<int32_t> shown;
        std::vector<int32_t> notShown;
    };
    const Case cases[] = {
        {"manufacture seen, nothing made: shown again", 1, {32, 33}, 0, 0, {32, 33}, {34}},
        {"manufacture seen, detonators made: on to upgrades", 1, {32}, 1, 0, {34}, {33}},
        {"first visit", 0, {}, 0, 0, {6}, {32, 34}},
        {"first visit after the salvage hint", 0, {28}, 0, 0, {}, {6, 32, 34}},
        {"scramblers made after their hint", 1, {48}, 0, 2, {49}, {}},
        {"scramblers' hint seen, none made", 1, {48}, 0, 0, {}, {49}},
    };
    // The hints have their words, as the game's language file gives them: a modal hint without any would
    // be taken down as soon as it is raised.
    static char16_t words[] = u"Hint";
    // Room for the strings has to be made before AddString, and the text IDs used by the hint
    // table must fit within the 1000 places.
    ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(1000));
    for (const KX_HUD::HintData& hint : KX_HUD::g_axHintData) {
        Tavik_LocalisedText::AddString(hint.m_uTextID, words);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The level is set before the player is made, so the player and its HUD start out on the
        // level the case is about.
        KX_Settings::s_uLevel = c.level;
        KX_ClientActor_Player* const player = MakePlayer();
        ASSERT_NE(player, nullptr);
        KX_HUD* const hud = player->GetHUD();
        ASSERT_NE(hud, nullptr);
        hud->Update();  // a HUD takes hints from its first frame on
        for (const int32_t hint : c.seen) {
            hud->SetHintSeen(hint, true);
        }
        // The salvage hints stand down once salvage is held: none is, so the HUD shows what it is asked.
        player->GetInventory()->m_uSalvage = 0;
        player->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_MICRO_MINE_DETONATION, c.detonators, false);
        player->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_SCRAMBLER_GRENADE, c.scramblers, false);
        auto* page = Get<KX_Digipad_Menu>(KX_MENUPAGE_DIGIPAD);
        // Calling OnDeactivate directly is enough, as the hints are decided on leaving; the page
        // need not be opened or run for a frame.
        page->OnDeactivate();
        for (const int32_t hint : c.shown) {
            // A case may call for two hints at once, such as 32 and 33. One can be up while the
            // other waits its turn, so either state counts.
            EXPECT_TRUE(hud->IsHintShown(hint) || hud->GetPendingHint() == hint) << "hint " << hint;
        }
        for (const int32_t hint : c.notShown) {
            EXPECT_FALSE(hud->IsHintShown(hint)) << "hint " << hint;
        }
        // Seen hints and inventory must not leak into the next case, so the player, the world and
        // the profiles are torn down here. m_bWorld is cleared to match the world just stopped.
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        m_bWorld = false;
        KX_Settings::DeleteAllPlayerProfiles();
    }
    Tavik_LocalisedText::Shutdown();
    KX_Settings::s_uLevel = 0;
}

// The digipad's sounds on a started sound system, every one of them loaded.
class DigipadSoundTest : public DigipadTest {
protected:
    // The recorder is on before the sound system starts, and the samples are loaded last, once
    // both file access and sound are running.
    void SetUp() override {
        DigipadTest::SetUp();
        Tavik_FileAccess::Initialise();
        sound_test::Recorder::Clear();
        sound_test::Recorder::Enable(true);
        Tavik_Sound_System::Initialise();
        // The range runs from the ambience through the four chatter sounds, which relies on the
        // ambience having the lower ID. One file stands in for them all, since the tests look at
        // handles and records, not at what is heard.
        for (uint32_t id = KX_Digipad_Menu::kSoundAmbience; id < KX_Digipad_Menu::kSoundFirstChatter + 4; ++id) {
            ASSERT_TRUE(sound_test::LoadSample(id, "digipad.wav"));
        }
        Tavik_Timers::s_bSystemPause = false;
    }
    // The base fixture is taken down first, while sound is still running, and sound goes down
    // before the file access it was started after.
    void TearDown() override {
        DigipadTest::TearDown();
        Tavik_Sound_System::Shutdown();
        Tavik_FileAccess::Shutdown();
        sound_test::Recorder::Enable(false);
        sound_test::Recorder::Clear();
        Tavik_Timers::s_bSystemPause = false;
    }
    // The handle indexes the active list directly with no check, so it must be a real one: -1
    // would read in front of the list.
    static const Tavik_ActiveSoundSample& Record(int32_t handle) {
        return Tavik_Sound_System::s_pxActiveSoundList[handle];
    }
};

// Closing must not cut the ambience off. It fades while the page closes, and its handle is given
// up once the page has gone.
TEST_F(DigipadSoundTest, AmbienceFadesInLoopingAndOutOnClosing) {
    KX_Digipad_Menu* const page = OpenDigipad();
    const int32_t ambience = page->m_iAmbienceSound;
    ASSERT_NE(ambience, -1);
    EXPECT_EQ(Tavik_Sound_System::GetSoundID(ambience), KX_Digipad_Menu::kSoundAmbience);
    EXPECT_TRUE(Tavik_Sound_System::SoundIsLooping(ambience));
    EXPECT_FLOAT_EQ(page->m_fAmbienceLevel, 1.0f) << "a second of frames brought it up";
    EXPECT_FLOAT_EQ(Record(ambience).m_fVolume, 1.0f);

    page->Close();
    // The level falls by one per second, so a quarter-second frame takes it from 1.0 to 0.75, and
    // the playing sound's volume has to follow in the same update.
    Tavik_Timers::s_fFrameTime = 0.25f;
    page->Update();
    EXPECT_FLOAT_EQ(page->m_fAmbienceLevel, 0.75f);
    EXPECT_FLOAT_EQ(Record(ambience).m_fVolume, 0.75f);
    ASSERT_TRUE(FramesUntil([] { return !Tavik_MenuSystem::IsAnyCurrentLayers(); }));
    EXPECT_EQ(page->m_iAmbienceSound, -1) << "released on leaving";
    EXPECT_FALSE(Tavik_Sound_System::SoundHandleIsInUse(ambience));
}

TEST_F(DigipadSoundTest, ChatterComesEveryFiveToTenSecondsAndFollowsTheSystemPause) {
    KX_Digipad_Menu* const page = OpenDigipad();
    Tavik_Timers::s_fFrameTime = 0.25f;
    // The timer is set just short of running out, so a single quarter-second update must start the
    // chatter.
    page->m_fChatterTimer = 0.1f;
    page->Update();
    const int32_t chatter = page->m_iChatterSound;
    ASSERT_NE(chatter, -1);
    EXPECT_GE(Tavik_Sound_System::GetSoundID(chatter), KX_Digipad_Menu::kSoundFirstChatter);
    EXPECT_LE(Tavik_Sound_System::GetSoundID(chatter), KX_Digipad_Menu::kSoundFirstChatter + 3);
    // The pitch varies by up to three hundredths either side of normal.
    EXPECT_GE(Record(chatter).m_fPitch, 0.97f);
    EXPECT_LE(Record(chatter).m_fPitch, 1.03f);
    // The overrun is carried into the next wait: 0.1 - 0.25 leaves -0.15, and adding 5 to 10
    // seconds gives 4.85 to 9.85.
    EXPECT_GE(page->m_fChatterTimer, 4.85f);
    EXPECT_LT(page->m_fChatterTimer, 9.85f);

    const float timer = page->m_fChatterTimer;
    // The frame time is still 0.25, so an unchanged timer shows that the pause itself holds it
    // back.
    Tavik_Timers::s_bSystemPause = true;
    page->Update();
    EXPECT_FLOAT_EQ(page->m_fChatterTimer, timer) << "the timer holds under the system pause";
    EXPECT_NE(Record(page->m_iAmbienceSound).m_uFlags & Tavik_ActiveSoundSample::FLAG_PAUSED, 0u);
    EXPECT_NE(Record(chatter).m_uFlags & Tavik_ActiveSoundSample::FLAG_PAUSED, 0u);
    // One update after the pause ends must set both sounds going again, on the same handles.
    Tavik_Timers::s_bSystemPause = false;
    page->Update();
    EXPECT_EQ(Record(chatter).m_uFlags & Tavik_ActiveSoundSample::FLAG_PAUSED, 0u);
    EXPECT_EQ(Record(page->m_iAmbienceSound).m_uFlags & Tavik_ActiveSoundSample::FLAG_PAUSED, 0u);
}

}  // namespace KX_Digipad_Menu_test_scope
}  // namespace
