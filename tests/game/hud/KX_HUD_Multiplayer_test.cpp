// The multiplayer additions to the HUD: the name tag of a player under the reticle within 30 units (a
// decoy shows its owner), the marker over another player's eyes and its alpha by distance, the clock's
// minutes, seconds and hundredths, which local player draws it, and no clock on a map without a time limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_DummyTolvo.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_System.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/hud/HudTileSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"

namespace {
namespace KX_HUD_Multiplayer_test_scope {

// The tile the markers are drawn with, known only by its name's hash.
constexpr uint32_t kMarkerTileHash = 0x3D36CC35u;

std::vector<Tavik_Overlay_Quad> g_xDrawn;
void Record(const Tavik_Overlay_Quad& quad, bool) { g_xDrawn.push_back(quad); }

// A player whose line of sight meets what the test says, at the distance it says (within the ray's reach).
class SightedPlayer : public player_target_test::TargetPlayer {
public:
    explicit SightedPlayer(uint32_t localIndex) : TargetPlayer(localIndex) {}
    const Tavik_LOS_OutputData* LOSTestAgainstEverything(const Tavik_LOS_InputData* input) override {
        m_xAnswer = Tavik_LOS_OutputData();
        m_xAnswer.m_fDistance = input->m_fMaxDistance;
        if (m_fHitDistance <= input->m_fMaxDistance) {
            m_xAnswer.m_fDistance = m_fHitDistance;
            m_xAnswer.m_uEntityGUID = m_uHitGuid;
        }
        return &m_xAnswer;
    }
    uint32_t m_uHitGuid = 0;
    float m_fHitDistance = 1.0e30f;

private:
    Tavik_LOS_OutputData m_xAnswer;
};

class FakeDecoy : public KX_ClientActor_DummyTolvo {
public:
    explicit FakeDecoy(uint32_t owner) { m_uOwnerGUID = owner; }
};

SightedPlayer* MakeSightedPlayer(uint32_t localIndex) {
    return player_target_test::MakeLocalPlayer<SightedPlayer>(localIndex);
}

class HUDMultiplayer : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        KX_Settings::s_eGameType = 1;
        KX_Settings::s_uLevel = 1;
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
        Tavik_TiledTextureManagement::Initialise();
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        KX_HUD_System::Platform_Initialise();
        for (KX_HUD_TILE tile : {104, 157}) {
            AddNumberedHUDTile(tile, 1.0f, 1.0f, 40.0f, 20.0f);
        }
        KX_HUD_System::BindTileHandles();
        m_pxOwner = MakeSightedPlayer(0);
        m_pxOther = MakeSightedPlayer(1);
        Tavik_Overlay_Quad::s_pfnRenderObserver = &Record;
    }
    void TearDown() override {
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        delete m_pxDecoy;
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
        Tavik_TiledTextureManagement::Shutdown();
        KX_HUD_System::BindTileHandles();
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_uLevel = 0;
        KX_GameRules::s_uProgressiveTimeLimit = 0;
        KX_GameStats::s_fTimeTaken = 0.0f;
        KX_MP_Scoring::Shutdown();
        Tavik_Font_System::Shutdown();
    }

    SightedPlayer* m_pxOwner = nullptr;
    SightedPlayer* m_pxOther = nullptr;
    FakeDecoy* m_pxDecoy = nullptr;
};

TEST_F(HUDMultiplayer, ThePlayerUnderTheReticleWithinThirtyUnitsIsNamed) {
    KX_HUD* const hud = m_pxOwner->GetHUD();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetNameTagPlayer(), 999u);
    m_pxOwner->m_uHitGuid = m_pxOther->GetGUID();
    m_pxOwner->m_fHitDistance = 30.5f;
    hud->UpdateMultiplayerPlayerInfo();
    EXPECT_EQ(hud->GetNameTagPlayer(), 999u) << "out of reach";
    m_pxOwner->m_fHitDistance = 29.0f;
    hud->UpdateMultiplayerPlayerInfo();
    EXPECT_EQ(hud->GetNameTagPlayer(), m_pxOther->GetGUID());
    EXPECT_EQ(hud->GetNameTagTimer(), 1.0f);

    // Aiming at nothing keeps the name, which fades with its timer.
    m_pxOwner->m_fHitDistance = 1.0e30f;
    hud->Update();
    EXPECT_EQ(hud->GetNameTagPlayer(), m_pxOther->GetGUID());
    EXPECT_LT(hud->GetNameTagTimer(), 1.0f);
}

TEST_F(HUDMultiplayer, ADecoyShowsItsOwnersName) {
    Tavik_Entity_System::NextClientGuid = 230000;
    m_pxDecoy = new FakeDecoy(m_pxOther->GetGUID());
    ASSERT_NE(KX_ClientActor_DummyTolvo::s_xList.FindObject(m_pxDecoy->GetGuid()), nullptr);
    m_pxOwner->m_uHitGuid = m_pxDecoy->GetGuid();
    m_pxOwner->m_fHitDistance = 12.0f;
    KX_HUD* const hud = m_pxOwner->GetHUD();
    hud->UpdateMultiplayerPlayerInfo();
    EXPECT_EQ(hud->GetNameTagPlayer(), m_pxOther->GetGUID());
}

// A player of another machine is a player character but no local player: aiming at it names it too.
TEST_F(HUDMultiplayer, APlayerOfAnotherMachineIsNamed) {
    Tavik_Entity_System::NextClientGuid = 240000;
    std::unique_ptr<KX_ClientActor_Tolvo> remote(new KX_ClientActor_Tolvo());
    ASSERT_EQ(KX_ClientActor_Player::s_xList.FindObject(remote->GetGuid()), nullptr);
    m_pxOwner->m_uHitGuid = remote->GetGuid();
    m_pxOwner->m_fHitDistance = 12.0f;
    KX_HUD* const hud = m_pxOwner->GetHUD();
    hud->UpdateMultiplayerPlayerInfo();
    EXPECT_EQ(hud->GetNameTagPlayer(), remote->GetGuid());
}

// The name tag goes through the HUD's own print: camera-relative fractions of the owner's viewing area,
// centred on the reticle and hanging just below it (this tile set has no reticle to clear). The owner
// plays in the bottom half of a split screen, so a tag mapped without the display's size would land in
// the top-left corner.
TEST_F(HUDMultiplayer, TheNameTagIsPrintedUnderTheReticleInsideTheOwnersView) {
    Tavik_Font_System::Shutdown();
    Tavik_Font_System::s_fPixelSpacing = 0.0f;
    Tavik_Font_System::s_uCharacterFormat = 0;
    ASSERT_TRUE(Tavik_Font_System::StoreFontDetails(text_test::MakeTestFont()));
    KX_Menus::s_auFontHandles[0] = 0;
    KX_Menus::s_fFontScale = 1.0f;
    KX_MP_Scoring::Initialise();
    ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(m_pxOther->GetGUID(), u"Rex", nullptr), nullptr);
    Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{1.0f, 0.5f, 0.0f, 0.5f};
    m_pxOwner->m_xAimPosition.Set(0.5f, 0.75f);  // the centre of the bottom half
    KX_HUD* const hud = m_pxOwner->GetHUD();
    hud->Update();  // the reticle's alpha
    m_pxOwner->m_uHitGuid = m_pxOther->GetGUID();
    m_pxOwner->m_fHitDistance = 10.0f;
    hud->UpdateMultiplayerPlayerInfo();
    ASSERT_EQ(hud->GetNameTagPlayer(), m_pxOther->GetGUID());
    // The name tag is drawn with the player markers, which need their tile.
    Tavik_TiledTextureManagement::Shutdown();
    Tavik_TiledTextureManagement::Initialise();
    Tavik_TiledTextureManagement::AddTile(kMarkerTileHash, Tavik_TiledTextureInfo{});

    text_test::QuadRecorder recorder;
    hud->RenderMultiplayerPlayerInfo();
    // x: 0.5 of the 640-pixel-wide view, less half of the three 10-pixel letters.
    // y: the view starts at 240 and the aim is at its middle, 360; the tag's top is a few pixels lower.
    EXPECT_EQ(recorder.Characters(), u"Rex");
    EXPECT_EQ(recorder.Lefts(), (std::vector<float>{305.0f, 315.0f, 325.0f}));
    for (const text_test::Quad& quad : recorder.m_axQuads) {
        if (quad.m_bClearFlags) {
            EXPECT_GT(quad.m_fTop, 360.0f);
            EXPECT_LT(quad.m_fTop, 370.0f);
        }
    }
    KX_MP_Scoring::Shutdown();
    Tavik_Font_System::Shutdown();
    Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
}

// The name tag is text and needs no tile: a tile set without the marker tile loses the markers only, and
// the name of the player under the reticle is printed in the same place either way.
TEST_F(HUDMultiplayer, TheNameTagIsPrintedWhetherTheMarkerTileExistsOrNot) {
    Tavik_Font_System::Shutdown();
    ASSERT_TRUE(Tavik_Font_System::StoreFontDetails(text_test::MakeTestFont()));
    KX_Menus::s_auFontHandles[0] = 0;
    KX_Menus::s_fFontScale = 1.0f;
    ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(m_pxOther->GetGUID(), u"Zed", nullptr), nullptr);
    KX_HUD* const hud = m_pxOwner->GetHUD();
    m_pxOwner->m_uHitGuid = m_pxOther->GetGUID();
    m_pxOwner->m_fHitDistance = 10.0f;
    hud->UpdateMultiplayerPlayerInfo();
    ASSERT_EQ(hud->GetNameTagPlayer(), m_pxOther->GetGUID());
    ASSERT_NE(m_pxOwner->GetCamera(), nullptr);

    std::vector<std::vector<float>> lefts;
    for (bool markerTile : {true, false}) {
        SCOPED_TRACE(markerTile ? "marker tile present" : "marker tile absent");
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_TiledTextureManagement::Initialise();
        if (markerTile) {
            Tavik_TiledTextureManagement::AddTile(kMarkerTileHash, Tavik_TiledTextureInfo{});
        }
        text_test::QuadRecorder recorder;
        hud->RenderMultiplayerPlayerInfo();
        EXPECT_EQ(recorder.Characters(), u"Zed");
        lefts.push_back(recorder.Lefts());
    }
    EXPECT_EQ(lefts[0], lefts[1]) << "under the reticle either way";
}

// Another player's marker hangs over his head, as the owner's camera sees it: the tile's bottom edge
// centred on the point half a unit above his eyes and straight over his feet, fading with the camera's
// distance from the eyes (none to see within 13 units, 0.7 from 20). A body without the eyes marker gets
// no marker.
TEST_F(HUDMultiplayer, AnotherPlayersMarkerHangsHalfAUnitAboveHisEyes) {
    Tavik_Hierarchy_Skin* const skin =
        actor_world::MakeOneBoneSkin("marked_player_body", {{"eyes", Tavik_Vector_3(0.1f, -1.9f, 0.15f)}});
    ASSERT_NE(skin, nullptr);
    m_pxOther->SetSkin(Tavik_GetHashID("marked_player_body"));
    ASSERT_NE(m_pxOther->GetPosableAnimation(), nullptr);
    AddHUDTileByHash(kMarkerTileHash, 1.0f, 1.0f, 40.0f, 40.0f);
    // The owner's camera stands at the origin and looks along +z; the other player's eyes are straight
    // ahead of it, his feet below them.
    Tavik_Camera::SetCurrentCamera(0);
    Tavik_Camera::SetToDefaults();
    Tavik_Camera::SetPosition(Tavik_Vector_3());
    Tavik_Camera::SetOrientation(Tavik_Matrix_3x3());
    struct Row {
        const char* name;
        float ahead;
        uint32_t alpha;  // the drawn colour's
    };
    const Row rows[] = {{"far off", 25.0f, 179}, {"fading in", 16.5f, 89}, {"near", 10.0f, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Tavik_Vector_3 feet(-0.1f, 1.9f, row.ahead - 0.15f);
        m_pxOther->PlaceAt(feet, Tavik_Vector_3(0.0f, 0.0f, 1.0f));
        m_pxOther->GetPosableAnimation()->Render(feet, Tavik_Matrix_3x3(),
                                                 Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY |
                                                     Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES);
        g_xDrawn.clear();
        m_pxOwner->GetHUD()->RenderMultiplayerPlayerInfo();
        ASSERT_EQ(g_xDrawn.size(), 1u);
        const Tavik_Overlay_Quad& marker = g_xDrawn[0];
        Tavik_Vector_3 hangs(feet.x, feet.y - 1.9f - 0.5f, feet.z);
        ASSERT_TRUE(Tavik_Camera::ProjectWorldCoordsToScreenSpace(hangs, true));
        const auto [left, right] = std::minmax({marker.m_afX[0], marker.m_afX[1], marker.m_afX[2], marker.m_afX[3]});
        const float bottom = std::max({marker.m_afY[0], marker.m_afY[1], marker.m_afY[2], marker.m_afY[3]});
        EXPECT_NEAR(0.5f * (left + right), hangs.x, 0.5f);
        EXPECT_NEAR(bottom, hangs.y, 0.5f);
        EXPECT_EQ(marker.m_uColour >> 24, row.alpha);
    }
    skin->m_pxMarkers[0].m_uNameHash = Tavik_GetHashID("ears");
    g_xDrawn.clear();
    m_pxOwner->GetHUD()->RenderMultiplayerPlayerInfo();
    EXPECT_TRUE(g_xDrawn.empty()) << "no eyes, no marker";
}

TEST(HUDPlayerMarkers, FadeByDistance) {
    EXPECT_FLOAT_EQ(KX_HUD::GetPlayerMarkerAlpha(10.0f), 0.0f);
    EXPECT_FLOAT_EQ(KX_HUD::GetPlayerMarkerAlpha(30.0f), 0.7f);
    EXPECT_FLOAT_EQ(KX_HUD::GetPlayerMarkerAlpha(60.0f), 1.0f);
    EXPECT_NEAR(KX_HUD::GetPlayerMarkerAlpha(16.5f), 0.35f, 1.0e-5f);
}

TEST(HUDClock, DropsTheHour) {
    int32_t minutes = -1;
    int32_t seconds = -1;
    int32_t hundredths = -1;
    KX_HUD::SplitClockTime(3725.5f, minutes, seconds, hundredths);
    EXPECT_EQ(minutes, 2);
    EXPECT_EQ(seconds, 5);
    EXPECT_EQ(hundredths, 50);
    KX_HUD::SplitClockTime(-3.0f, minutes, seconds, hundredths);
    EXPECT_EQ(minutes, 0);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(hundredths, 0);
}

// A time that is not a number or runs below zero shows none; one past any integer still shows a clock
// within the hour.
TEST(HUDClock, ATimeNoIntegerHoldsStillShowsAClockWithinTheHour) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float time;
        bool none;
    } cases[] = {
        {"NotANumber", std::numeric_limits<float>::quiet_NaN(), true},
        {"MinusHuge", -1.0e30f, true},
        {"MinusInfinite", -kInfinity, true},
        {"Infinite", kInfinity, true},
        {"Huge", 1.0e30f, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        int32_t minutes = -1;
        int32_t seconds = -1;
        int32_t hundredths = -1;
        KX_HUD::SplitClockTime(row.time, minutes, seconds, hundredths);
        if (row.none) {
            EXPECT_EQ(minutes + seconds + hundredths, 0);
        }
        EXPECT_GE(minutes, 0);
        EXPECT_LE(minutes, 59);
        EXPECT_GE(seconds, 0);
        EXPECT_LE(seconds, 59);
        EXPECT_GE(hundredths, 0);
        EXPECT_LE(hundredths, 99);
    }
}

struct ClockCase {
    const char* name;
    bool profile;
    bool splitScreen;
    uint32_t players;
    uint32_t drawer;
};

const ClockCase kClockCases[] = {
    {"NoProfileOnePlayer", false, false, 1, 0},
    {"SplitSettingOnePlayer", true, true, 1, 0},  // nobody would draw it as player 1
    {"SplitSettingTwoPlayers", true, true, 2, 1},
    {"NoSplitSettingTwoPlayers", true, false, 2, 0},
    {"FourPlayers", true, false, 4, 1},
};

class HUDClockChooser : public ::testing::TestWithParam<ClockCase> {};

TEST_P(HUDClockChooser, PicksTheLocalPlayerWhoDrawsTheClock) {
    KX_PlayerProfile profile(0, false);
    profile.m_ucSplitScreenLayout = GetParam().splitScreen ? 1 : 0;
    EXPECT_EQ(KX_HUD::ChooseClockPlayer(GetParam().profile ? &profile : nullptr, GetParam().players),
              GetParam().drawer);
}

INSTANTIATE_TEST_SUITE_P(Table, HUDClockChooser, ::testing::ValuesIn(kClockCases),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

TEST_F(HUDMultiplayer, AMapWithoutATimeLimitShowsNoClock) {
    KX_Settings::s_uNumberOfLocalPlayers = 2;
    KX_GameRules::s_uProgressiveTimeLimit = 0;
    g_xDrawn.clear();
    m_pxOwner->GetHUD()->RenderMultiplayerTimer();
    EXPECT_TRUE(g_xDrawn.empty());

    KX_GameRules::s_uProgressiveTimeLimit = 1;  // five minutes
    KX_GameStats::s_fTimeTaken = 60.0f;
    g_xDrawn.clear();
    m_pxOwner->GetHUD()->RenderMultiplayerTimer();
    m_pxOther->GetHUD()->RenderMultiplayerTimer();
    size_t backgrounds = 0;
    size_t digits = 0;
    for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
        backgrounds += quad.m_iTextureIndex == 157 ? 1u : 0u;
        digits += quad.m_iTextureIndex == 104 ? 1u : 0u;
    }
    EXPECT_EQ(backgrounds, 1u) << "one local player draws it";
    EXPECT_EQ(digits, 6u) << "04 00 00";
    KX_Settings::s_uNumberOfLocalPlayers = 1;
}

}  // namespace KX_HUD_Multiplayer_test_scope
}  // namespace
