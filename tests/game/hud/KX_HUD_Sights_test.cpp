// The heavy sights and the sniper scope: the Zovadaz charge bar and its lock blink on a manned emplacement,
// the flak cannon's ammunition column, the Vizaz brackets closing on a target, the heading read-out
// wrapping through north, the scope's lens pieces turning with the zoom, the distance read-out, and a
// zero-size tile that stops a sight instead of serving as a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Chunk_TiledTexture.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/hud/KX_Digimap_Data.h"
#include "game/hud/KX_HUD_System.h"
#include "game/menus/KX_Menus.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"
#include "game/machines/KX_ClientEntity_FlakCannonEmplacement.h"
#include "game/machines/KX_ClientEntity_HeavyMachineGunEmplacement.h"
#include "game/machines/KX_ClientEntity_TrainMachineGunEmplacement.h"
#include "game/machines/KX_ClientEntity_ZovadazEmplacement.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/vehicles/KX_ClientActor_Vehicle.h"
#include "game/vehicles/KX_Msg_Vehicle_ClientUpdate.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/player/KX_Player_Dazidi.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/hud/HudMachineGunSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace KX_HUD_Sights_test_scope {

std::vector<Tavik_Overlay_Quad> g_xDrawn;
void Record(const Tavik_Overlay_Quad& quad, bool) { g_xDrawn.push_back(quad); }

class FakeWeapon : public KX_Weapon {
public:
    explicit FakeWeapon(uint32_t type) : KX_Weapon(0, type) {}
};

class HoldingPlayer : public player_target_test::TargetPlayer {
public:
    void Hold(KX_Weapon* weapon) { m_pxWeapon = weapon; }
    void UseProfile(KX_PlayerProfile* profile) { m_pxProfile = profile; }
};

// A Zovadaz whose lock the test sets, holding the test's gun.
class FakeZovadaz : public KX_ClientEntity_ZovadazEmplacement {
public:
    explicit FakeZovadaz(const Tavik_Message& message) : KX_ClientEntity_ZovadazEmplacement(message) {}
    // The test's gun is the test's own: the emplacement would destroy a weapon it owned.
    ~FakeZovadaz() override { m_pxWeapon = nullptr; }
    void Arm(KX_Weapon* gun) { m_pxWeapon = gun; }
    void Lock(float lock) { m_fLockOn = 1.0f - lock; }
};

using hud_machine_gun_test::HotGun;

Tavik_Vector_2 Centre(const Tavik_Overlay_Quad& quad) {
    return Tavik_Vector_2((quad.m_afX[0] + quad.m_afX[1] + quad.m_afX[2] + quad.m_afX[3]) / 4.0f,
                          (quad.m_afY[0] + quad.m_afY[1] + quad.m_afY[2] + quad.m_afY[3]) / 4.0f);
}

class HUDSights : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        KX_Settings::s_eGameType = 0;
        Tavik_Timers::s_fFrameTime = 0.0f;
        Tavik_Timers::s_fGameTime = 0.0f;
        Tavik_TiledTextureManagement::Initialise();
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_bIsWidescreen = false;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_CameraData& camera = Tavik_Camera::s_axCameraStorage[0];
        camera.m_xViewingArea = Tavik_ViewingArea{};
        camera.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        camera.m_xOrientation = Tavik_Matrix_3x3();
        camera.m_fOneOverTanHalfHorizontalFOV = 1.0f;
        KX_HUD_System::Platform_Initialise();
        for (KX_HUD_TILE tile = 0; tile < KX_HUD_System::kNumTiles; ++tile) {
            AddTile(tile, 16.0f, 16.0f);
        }
        m_pxPlayer = player_target_test::MakeLocalPlayer<HoldingPlayer>();
        m_pxHUD = m_pxPlayer->GetHUD();
        ASSERT_NE(m_pxHUD, nullptr);
        m_pxHUD->Update();  // the colours take their alpha
        Tavik_Overlay_Quad::s_pfnRenderObserver = &Record;
    }
    void TearDown() override {
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        m_pxPlayer->Hold(nullptr);
        m_pxPlayer->SetTakeFocusObject(KX_ClientActor_Player::kGuidNone);
        delete m_pxTarget;
        delete m_pxZovadaz;
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
        Tavik_TiledTextureManagement::Shutdown();
        KX_HUD_System::BindTileHandles();
    }
    // Each tile sits in a texture numbered after it, so a drawn quad names its tile.
    static void AddTile(KX_HUD_TILE tile, float width, float height) {
        Tavik_TiledTextureInfo info;
        info.m_fRight = 0.25f;
        info.m_fBottom = 0.25f;
        info.m_fWidth = width;
        info.m_fHeight = height;
        const uint32_t hash = Tavik_GetHashID(KX_HUD_System::GetTileName(tile));
        if (InternalTiledTextureInfo* const existing = Tavik_TiledTextureManagement::GetTileInfoByHash(hash)) {
            existing->m_fWidth = width;
            existing->m_fHeight = height;
            return;
        }
        const int32_t handle = Tavik_TiledTextureManagement::AddTile(hash, info);
        Tavik_TiledTextureManagement::g_axTiles[handle].m_iTextureIndex = tile;
        KX_HUD_System::BindTileHandles();
    }
    static std::vector<Tavik_Overlay_Quad> OfTile(KX_HUD_TILE tile) {
        std::vector<Tavik_Overlay_Quad> found;
        for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
            if (quad.m_iTextureIndex == tile) {
                found.push_back(quad);
            }
        }
        return found;
    }
    void Man(FakeZovadaz* emplacement) { m_pxPlayer->SetTakeFocusObject(emplacement->GetGuid()); }
    FakeZovadaz* MakeZovadaz() {
        Tavik_Message create{};
        create.m_usClassification = KX_HUD::kZovadazClass;
        Tavik_Entity_System::NextClientGuid = 7300;
        m_pxZovadaz = new FakeZovadaz(create);
        return m_pxZovadaz;
    }

    HoldingPlayer* m_pxPlayer = nullptr;
    KX_HUD* m_pxHUD = nullptr;
    FakeZovadaz* m_pxZovadaz = nullptr;
    player_target_test::Character* m_pxTarget = nullptr;
};

TEST_F(HUDSights, TheZovadazBarFillsWithTheLockAndBlinksOnceLocked) {
    FakeWeapon gun(12);
    FakeWeapon rifle(3);
    m_pxPlayer->Hold(&rifle);
    FakeZovadaz* const zovadaz = MakeZovadaz();
    zovadaz->Arm(&gun);
    Man(zovadaz);
    auto barWidth = [this] {
        g_xDrawn.clear();
        m_pxHUD->RenderReticle();
        const std::vector<Tavik_Overlay_Quad> bars = OfTile(70);
        EXPECT_LE(bars.size(), 1u);
        return bars.empty() ? -1.0f : bars[0].m_afX[1] - bars[0].m_afX[0];
    };
    // A launcher nobody has aimed yet reads as locked; the search begins at no lock.
    zovadaz->Lock(0.0f);
    EXPECT_NEAR(barWidth(), 0.0f, 0.01f) << "empty at lock 0";
    EXPECT_EQ(OfTile(72).size(), 1u) << "no target: the outer circle at the box centre";
    zovadaz->Lock(0.5f);
    const float half = barWidth();

    zovadaz->Lock(1.0f);
    EXPECT_LT(barWidth(), 0.0f) << "the lock blink starts off";
    Tavik_Timers::s_fGameTime = 0.2f;
    m_pxHUD->Update();
    Tavik_Timers::s_fGameTime = 0.0f;
    const float full = barWidth();
    EXPECT_GT(full, 0.0f) << "full at lock 1, blinking on";
    EXPECT_NEAR(half, 0.5f * full, 0.01f);

    gun.SetState(KX_Weapon::STATE_RELOADING);
    EXPECT_LT(barWidth(), 0.0f) << "nothing while the gun is not ready";
}

TEST_F(HUDSights, TheFlakCannonShowsOneDotPerRoundTwoToARow) {
    FakeWeapon gun(13);
    gun.SetAmmoInWeapon(5);
    g_xDrawn.clear();
    m_pxHUD->RenderFlakCannonReticle(&gun);
    const std::vector<Tavik_Overlay_Quad> dots = OfTile(50);
    ASSERT_EQ(dots.size(), 5u);
    std::set<int> rows;
    std::set<int> columns;
    for (const Tavik_Overlay_Quad& dot : dots) {
        rows.insert(static_cast<int>(std::lround(Centre(dot).y)));
        columns.insert(static_cast<int>(std::lround(Centre(dot).x)));
    }
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(columns.size(), 2u);
    EXPECT_EQ(OfTile(49).size(), 1u);

    AddTile(50, 0.0f, 16.0f);  // a dot without a width is no step
    g_xDrawn.clear();
    m_pxHUD->RenderFlakCannonReticle(&gun);
    EXPECT_TRUE(OfTile(50).empty());
    EXPECT_EQ(OfTile(49).size(), 1u);
}

TEST_F(HUDSights, TheVizazBracketsCloseFromOneHundredAndTwentyToTwentyUnits) {
    m_pxTarget = player_target_test::MakeCharacter(6200, Tavik_Vector_3(0.0f, 0.0f, 10.0f), true);
    auto bracketDistances = [this](float lock) {
        g_xDrawn.clear();
        m_pxHUD->RenderVizazReticle(6200, 0, lock);
        std::vector<float> distances;
        for (const Tavik_Overlay_Quad& bracket : OfTile(152)) {
            const Tavik_Vector_2 centre = Centre(bracket);
            distances.push_back(std::hypot(centre.x - 320.0f, centre.y - 240.0f));
        }
        return distances;
    };
    EXPECT_TRUE(bracketDistances(0.0f).empty()) << "no lock, no brackets";
    EXPECT_EQ(OfTile(155).size(), 4u) << "the tracking circle's quarters";
    for (float distance : bracketDistances(0.001f)) {
        EXPECT_NEAR(distance, 120.0f, 0.2f);
    }
    const std::vector<float> locked = bracketDistances(1.0f);
    ASSERT_EQ(locked.size(), 4u);
    for (float distance : locked) {
        EXPECT_NEAR(distance, 20.0f, 0.01f);
    }
}

// The player's own rifle with the Vizaz launcher fitted, aiming at the test's target: the rings show the
// lock the rifle keeps.
class AimedRifle : public KX_Weapon_Dodeza {
public:
    explicit AimedRifle(uint32_t owner) : KX_Weapon_Dodeza(owner) {}
    void Target(uint32_t guid) { m_uAutoAimTarget = guid; }
};

TEST_F(HUDSights, TheVizazRingsShowTheRiflesOwnLock) {
    m_pxTarget = player_target_test::MakeCharacter(6200, Tavik_Vector_3(0.0f, 0.0f, 10.0f), true);
    ASSERT_NE(m_pxPlayer->GetInventory(), nullptr);
    m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_VIZAZ_AMMO, 1, false);
    AimedRifle rifle(m_pxPlayer->GetGuid());
    ASSERT_TRUE(rifle.AttachUnderslungWeapon(KX_WEAPON_VIZAZ_LAUNCHER));
    rifle.Target(6200);
    rifle.SetState(KX_Weapon_Dodeza::STATE_VIZAZ_AIMING);
    m_pxPlayer->Hold(&rifle);
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, false);
    auto brackets = [this](bool throughTheRifle, float lock) {
        g_xDrawn.clear();
        if (throughTheRifle) {
            m_pxHUD->RenderReticle();
        } else {
            m_pxHUD->RenderVizazReticle(6200, 0, lock);
        }
        std::vector<float> distances;
        for (const Tavik_Overlay_Quad& bracket : OfTile(152)) {
            const Tavik_Vector_2 centre = Centre(bracket);
            distances.push_back(std::hypot(centre.x - 320.0f, centre.y - 240.0f));
        }
        return distances;
    };
    rifle.SetVizazLockTimer(0.5f * rifle.GetVizazLockTime());
    ASSERT_FLOAT_EQ(rifle.GetVizazLockOnPercent(), 0.5f);
    const std::vector<float> halfWay = brackets(true, 0.0f);
    ASSERT_EQ(halfWay.size(), 4u) << "a lock under way shows its brackets";
    const std::vector<float> expected = brackets(false, 0.5f);
    ASSERT_EQ(expected.size(), 4u);
    for (size_t bracket = 0; bracket < 4; ++bracket) {
        EXPECT_NEAR(halfWay[bracket], expected[bracket], 0.01f);
    }
    m_pxPlayer->Hold(nullptr);
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, true);
}

struct HeadingCase {
    const char* name;
    float degrees;
    int32_t shown;
};

const HeadingCase kHeadingCases[] = {
    {"JustWestOfNorth", 359.4f, 359}, {"RoundsUpToNorth", 359.6f, 0}, {"North", 0.0f, 0},
    {"PastNorth", 0.4f, 0},           {"NegativeTurn", -1.0f, 359},   {"MoreThanATurn", 450.0f, 90},
};

class HUDHeading : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(HUDHeading, WrapsThroughNorth) {
    EXPECT_EQ(KX_HUD::GetHeadingDegrees(GetParam().degrees * Tavik_Maths::PI / 180.0f), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, HUDHeading, ::testing::ValuesIn(kHeadingCases),
                         [](const ::testing::TestParamInfo<HeadingCase>& info) { return std::string(info.param.name); });

TEST_F(HUDSights, TheScopesLensPiecesTurnOnceRoundAsTheZoomRuns) {
    FakeWeapon scope(4);
    m_pxPlayer->Hold(&scope);
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    ASSERT_NE(m_pxPlayer->GetCamera(), nullptr);
    m_pxPlayer->m_xAimPosition = Tavik_Vector_2(0.5f, 0.5f);
    auto firstLensPiece = [this](float zoom) {
        m_pxPlayer->GetCamera()->SetZoom(zoom);
        g_xDrawn.clear();
        m_pxHUD->RenderScope();
        const std::vector<Tavik_Overlay_Quad> pieces = OfTile(KX_HUD::kScopeLensTile);
        EXPECT_EQ(pieces.size(), 4u);
        return pieces.empty() ? Tavik_Vector_2(0.0f, 0.0f) : Centre(pieces[0]) - Tavik_Vector_2(320.0f, 240.0f);
    };
    Tavik_Vector_2 offset = firstLensPiece(3.0f);
    EXPECT_NEAR(std::hypot(offset.x, offset.y), 171.5f, 0.05f);
    EXPECT_NEAR(std::atan2(offset.y, offset.x), -Tavik_Maths::PI / 4.0f, 1.0e-3f);
    offset = firstLensPiece(9.0f);
    EXPECT_NEAR(std::hypot(offset.x, offset.y), 151.9f, 0.05f);
    EXPECT_NEAR(std::atan2(offset.y, offset.x), -Tavik_Maths::PI / 4.0f, 1.0e-3f) << "after a full turn";

    EXPECT_FALSE(OfTile(KX_HUD::kScopeBodyTile).empty());
    size_t masks = 0;
    for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
        masks += quad.m_uColour == 0xFF101210u && quad.m_iTextureIndex == -1 ? 1u : 0u;
    }
    EXPECT_EQ(masks, 4u) << "the view outside the body is masked";

    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL;
    g_xDrawn.clear();
    m_pxHUD->RenderScope();
    EXPECT_TRUE(g_xDrawn.empty()) << "nothing outside the scope";
}

// The third of the small zoom marks stands at the angle of the analogue zoom control the profile
// assigns (slot 27), half a turn per unit and held within the two fixed marks.
TEST_F(HUDSights, TheScopesThirdZoomMarkFollowsTheZoomAxis) {
    constexpr uint32_t kZoomAxis = 3;
    KX_PlayerProfile profile(0, false);
    profile.GetKeyConfig().m_auKeys[27] = kZoomAxis;
    m_pxPlayer->UseProfile(&profile);
    FakeWeapon scope(4);
    m_pxPlayer->Hold(&scope);
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    m_pxPlayer->m_xAimPosition = Tavik_Vector_2(0.5f, 0.5f);
    m_pxPlayer->GetCamera()->SetZoom(3.0f);
    auto thirdMarkAngle = [this](float axis) {
        Tavik_UserInput::AxisValue[kZoomAxis] = axis;
        g_xDrawn.clear();
        m_pxHUD->RenderScope();
        const std::vector<Tavik_Overlay_Quad> marks = OfTile(130);
        EXPECT_EQ(marks.size(), 3u);
        const Tavik_Vector_2 offset =
            marks.size() < 3 ? Tavik_Vector_2(0.0f, 0.0f) : Centre(marks[2]) - Tavik_Vector_2(320.0f, 240.0f);
        return std::atan2(offset.y, offset.x);
    };
    const struct {
        float axis;
        float angle;
    } rows[] = {{0.0f, 0.0f}, {0.1f, 0.1f * Tavik_Maths::PI}, {-0.1f, -0.1f * Tavik_Maths::PI},
                {1.0f, 0.4712389f}, {-1.0f, -0.4712389f}};
    for (const auto& row : rows) {
        EXPECT_NEAR(thirdMarkAngle(row.axis), row.angle, 2.0e-3f) << "axis " << row.axis;
    }
    Tavik_UserInput::AxisValue[kZoomAxis] = 0.0f;
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL;
    m_pxPlayer->UseProfile(nullptr);
}

// Turning through north slides the N across the compass band; it is cut six units inside the band's
// 21-unit window rather than popping in or out.
TEST_F(HUDSights, TheCompassLettersAreCutSixUnitsInsideTheBand) {
    FakeWeapon scope(4);
    m_pxPlayer->Hold(&scope);
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    m_pxPlayer->m_xAimPosition = Tavik_Vector_2(0.5f, 0.5f);
    m_pxPlayer->GetCamera()->SetZoom(3.0f);
    float bandTile = 0.0f;
    float letter = 0.0f;
    float unused = 0.0f;
    ASSERT_TRUE(KX_HUD::GetUsableTileSize(KX_HUD::kScopeCompassTile, bandTile, unused, false));
    ASSERT_TRUE(KX_HUD::GetUsableTileSize(147, letter, unused, false));
    const float savedNorth = KX_Digimap_Data::s_fNorthAngle;
    // The N's horizontal reach from the aim point with north this far along the band; empty when hidden.
    auto north = [&](float offset) {
        KX_Digimap_Data::s_fNorthAngle = offset * Tavik_Maths::PI / (20.0f * bandTile);
        g_xDrawn.clear();
        m_pxHUD->RenderScope();
        std::vector<float> reach;
        for (const Tavik_Overlay_Quad& quad : OfTile(147)) {
            reach.push_back(std::min(quad.m_afX[0], quad.m_afX[3]) - 320.0f);
            reach.push_back(std::max(quad.m_afX[1], quad.m_afX[2]) - 320.0f);
        }
        return reach;
    };
    const float half = 0.5f * letter;
    const struct {
        float offset;
        std::vector<float> reach;
    } rows[] = {
        {0.0f, {-half, half}},                  // whole in the middle
        {15.0f - half, {15.0f - 2.0f * half, 15.0f}},  // its right edge just at the cut
        {15.0f, {15.0f - half, 15.0f}},          // half of it cut away
        {15.0f + half + 0.5f, {}},              // wholly past the cut, though still inside the window
        {-15.0f, {-15.0f, -15.0f + half}},      // the same on the left
    };
    for (const auto& row : rows) {
        const std::vector<float> reach = north(row.offset);
        ASSERT_EQ(reach.size(), row.reach.size()) << "offset " << row.offset;
        for (size_t edge = 0; edge < reach.size(); ++edge) {
            EXPECT_NEAR(reach[edge], row.reach[edge], 0.01f) << "offset " << row.offset << " edge " << edge;
        }
    }
    KX_Digimap_Data::s_fNorthAngle = savedNorth;
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL;
}

TEST(HUDScopeRange, ReadsInMetresUpTo999Point9) {
    char text[KX_HUD::kScopeRangeTextLength];
    KX_HUD::FormatScopeRange(1200.0f, text);
    EXPECT_STREQ(text, "999.9m");
    KX_HUD::FormatScopeRange(12.34f, text);
    EXPECT_STREQ(text, "12.3m");
    KX_HUD::FormatScopeRange(1.0e30f, text);
    EXPECT_STREQ(text, "999.9m") << "nothing hit";
}

TEST_F(HUDSights, AZeroSizeFrameTileStopsTheViduRazizaSight) {
    g_xDrawn.clear();
    m_pxHUD->RenderHellCannonReticle();
    EXPECT_FALSE(OfTile(60).empty());
    EXPECT_EQ(OfTile(61).size(), 1u);
    float tickWidth = 0.0f;
    float tickHeight = 0.0f;
    ASSERT_TRUE(KX_HUD::GetUsableTileSize(64, tickWidth, tickHeight, false));
    EXPECT_EQ(OfTile(64).size(), static_cast<size_t>(176.0f / tickHeight)) << "ticks down the whole side";

    AddTile(60, 16.0f, 0.0f);
    g_xDrawn.clear();
    m_pxHUD->RenderHellCannonReticle();
    EXPECT_TRUE(OfTile(60).empty());
    EXPECT_TRUE(OfTile(61).empty()) << "the sight stops at the tile that has no size";

    AddTile(60, 16.0f, std::nanf(""));
    g_xDrawn.clear();
    m_pxHUD->RenderHellCannonReticle();
    EXPECT_TRUE(OfTile(61).empty());
}

// The Vidu Raziza rings every vehicle in view with a circle, at the point's place on the whole screen; one
// behind the camera and one destroyed get none.
TEST_F(HUDSights, TheViduRazizaCirclesTheVehiclesInView) {
    struct Placed {
        const char* name;
        Tavik_Vector_3 position;
        bool destroyed;
    };
    const Placed placed[] = {
        {"ahead", Tavik_Vector_3(0.0f, 0.0f, 10.0f), false},
        {"behind", Tavik_Vector_3(0.0f, 0.0f, -10.0f), false},
        {"destroyed", Tavik_Vector_3(0.0f, 0.0f, 20.0f), true},
    };
    std::vector<std::unique_ptr<KX_ClientActor_Vehicle>> vehicles;
    const float savedServerTime = Tavik_Timers::s_fServerAbsoluteTime;
    for (const Placed& place : placed) {
        vehicles.emplace_back(new KX_ClientActor_Vehicle());
        vehicles.back()->Initialise(place.position, 0.0f, 100.0f, 0);
        // The server's update shows it there, as the vehicle's server half sends it.
        KX_Msg_Vehicle_ClientUpdate update;
        update.m_xActor.m_xPosition = place.position;
        update.m_xActor.m_fHealth = 100.0f;
        update.m_xActor.m_usFlags = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE;
        std::vector<uint8_t> bytes(KX_Msg_Vehicle_ClientUpdate::kDataSize);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(update.Write(writer));
        Tavik_Message message;
        message.m_usID = KX_Msg_Vehicle_ClientUpdate::kMessageID;
        message.m_fTime = 1.0f;
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        message.m_pData = bytes.data();
        vehicles.back()->HandleMessage(&message);
        Tavik_Timers::s_fServerAbsoluteTime = 10.0f;
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Vector_3 point;
        vehicles.back()->GetAutoTargetPosition(point, 0);
        ASSERT_EQ(point, place.position) << place.name;
        ASSERT_TRUE(vehicles.back()->IsCurrentlySuitableForAutoaim(0)) << place.name;
        if (place.destroyed) {
            vehicles.back()->SetAsDestroyed();
        }
    }
    g_xDrawn.clear();
    m_pxHUD->RenderHellCannonReticle();
    const std::vector<Tavik_Overlay_Quad> circles = OfTile(62);
    ASSERT_EQ(circles.size(), 1u);
    const Tavik_Vector_2 at = Centre(circles[0]);
    EXPECT_NEAR(at.x, 320.0f, 0.01f);
    EXPECT_NEAR(at.y, 240.0f, 0.01f);
    EXPECT_EQ(OfTile(61).size(), 1u) << "the frame follows";
    Tavik_Timers::s_fServerAbsoluteTime = savedServerTime;
}

// A tile whose size serves as a loop step or divisor and is not both finite and above 0 counts as missing:
// the Zovadaz box stops at its square or corner, its ticks at their own tile; the flak cannon's reloading
// banner leaves out its ends with its middle piece.
struct ZeroSizeCase {
    const char* name;
    KX_HUD_TILE tile;
    float width;
    float height;
    size_t squares;  // tile 66, or SIZE_MAX for "some"
    size_t corners;  // tile 65
    size_t across;   // tile 68
    size_t down;     // tile 69
};

constexpr size_t kSome = SIZE_MAX;

const ZeroSizeCase kZeroSizeCases[] = {
    {"AllTilesSized", 0, 16.0f, 16.0f, kSome, 4, kSome, kSome},
    {"SquareWithoutWidthStopsTheBox", 66, 0.0f, 16.0f, 0, 0, 0, 0},
    {"SquareOfNaNHeightStopsTheBox", 66, 16.0f, std::nanf(""), 0, 0, 0, 0},
    {"CornerWithoutHeightStopsTheBox", 65, 16.0f, 0.0f, 0, 0, 0, 0},
    {"AcrossTickWithoutWidthStopsTheTicks", 68, 0.0f, 16.0f, kSome, 4, 0, 0},
    {"DownTickOfInfiniteHeightStopsItsTicks", 69, 16.0f, INFINITY, kSome, 4, kSome, 0},
    {"NegativeDownTickStopsItsTicks", 69, 16.0f, -16.0f, kSome, 4, kSome, 0},
};

class HUDZeroSizeZovadaz : public HUDSights, public ::testing::WithParamInterface<ZeroSizeCase> {};

TEST_P(HUDZeroSizeZovadaz, CountsAsAMissingTile) {
    const ZeroSizeCase& row = GetParam();
    if (row.tile != 0) {
        AddTile(row.tile, row.width, row.height);
    }
    g_xDrawn.clear();
    m_pxHUD->RenderZovadazReticle(0, 0, 0.0f);
    const auto expectCount = [](size_t drawn, size_t expected, const char* what) {
        if (expected == kSome) {
            EXPECT_GT(drawn, 0u) << what;
        } else {
            EXPECT_EQ(drawn, expected) << what;
        }
    };
    expectCount(OfTile(66).size(), row.squares, "squares");
    expectCount(OfTile(65).size(), row.corners, "corners");
    expectCount(OfTile(68).size(), row.across, "ticks across");
    expectCount(OfTile(69).size(), row.down, "ticks down");
}

INSTANTIATE_TEST_SUITE_P(Table, HUDZeroSizeZovadaz, ::testing::ValuesIn(kZeroSizeCases),
                         [](const ::testing::TestParamInfo<ZeroSizeCase>& info) { return std::string(info.param.name); });

// A tile file may give a texture of any size, and a tile's size in texels grows with it up to the largest
// texture there is, where the tile reader holds it. A square on a texture of 10^30 texels is a quarter of
// that: 256 wide, it fills the box's width once (and its ticks run across that one square), while 256 tall
// it is taller than the box, which then holds none of it; the other direction is tiled as usual.
struct HugeTextureCase {
    const char* name;
    KX_HUD_TILE tile;
    float textureWidth;
    float textureHeight;
    size_t squares;  // tile 66
    size_t across;   // tile 68
    size_t down;     // tile 69
};

const HugeTextureCase kHugeTextureCases[] = {
    // Every tile is 4 texels square on a 16-texel texture: the 256 x 128 box holds 64 x 32 squares.
    {"EveryTileSmall", 0, 16.0f, 16.0f, 64 * 32, 64, 32},
    {"SquareOnAHugeWideTexture", 66, 1e30f, 16.0f, 32, 64, 32},
    {"SquareOnAHugeTallTexture", 66, 16.0f, 1e30f, 0, 64, 0},
    {"AcrossTickOnAHugeTexture", 68, 1e30f, 16.0f, 64 * 32, 0, 32},
    {"DownTickOnAHugeTexture", 69, 16.0f, 1e30f, 64 * 32, 64, 0},
};

class HUDHugeTextureZovadaz : public HUDSights, public ::testing::WithParamInterface<HugeTextureCase> {};

TEST_P(HUDHugeTextureZovadaz, HoldsItsTicksToTheBox) {
    const HugeTextureCase& row = GetParam();
    std::vector<tools::TileRecord> tiles;
    for (KX_HUD_TILE tile = 0; tile < KX_HUD_System::kNumTiles; ++tile) {
        const bool changed = tile == row.tile;
        tiles.push_back({KX_HUD_System::GetTileName(tile), 0.0f, 0.0f, 0.25f, 0.25f,
                         changed ? row.textureWidth : 16.0f, changed ? row.textureHeight : 16.0f});
    }
    ASSERT_TRUE(ReadHUDTilesThroughTheReader(tiles));
    // Each tile drawn as the texture of its own number, so that a drawn quad names its tile.
    for (KX_HUD_TILE tile = 0; tile < KX_HUD_System::kNumTiles; ++tile) {
        InternalTiledTextureInfo* const info =
            Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID(KX_HUD_System::GetTileName(tile)));
        ASSERT_NE(info, nullptr) << tile;
        info->m_iTextureIndex = tile;
    }
    KX_HUD_System::BindTileHandles();

    g_xDrawn.clear();
    m_pxHUD->RenderZovadazReticle(0, 0, 0.0f);
    EXPECT_EQ(OfTile(66).size(), row.squares);
    EXPECT_EQ(OfTile(65).size(), 4u) << "the corners stand";
    EXPECT_EQ(OfTile(68).size(), row.across);
    EXPECT_EQ(OfTile(69).size(), row.down);
}

INSTANTIATE_TEST_SUITE_P(Table, HUDHugeTextureZovadaz, ::testing::ValuesIn(kHugeTextureCases),
                         [](const ::testing::TestParamInfo<HugeTextureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(HUDSights, TheFlakBannerWithoutAMiddlePieceSizeDrawsNoBanner) {
    FakeWeapon gun(13);
    gun.SetState(KX_Weapon::STATE_RELOADING);
    g_xDrawn.clear();
    m_pxHUD->RenderFlakCannonReticle(&gun);
    EXPECT_EQ(OfTile(51).size(), 1u);
    EXPECT_EQ(OfTile(52).size(), 1u);
    for (float height : {0.0f, std::nanf("")}) {
        AddTile(53, 16.0f, height);
        g_xDrawn.clear();
        m_pxHUD->RenderFlakCannonReticle(&gun);
        EXPECT_TRUE(OfTile(51).empty());
        EXPECT_TRUE(OfTile(52).empty());
        EXPECT_TRUE(OfTile(53).empty());
    }
}

// The reloading banner is as many middle pieces as its text is wide, rounded; the width comes from the
// font file, whose glyph advances may be anything, and the banner holds to a run the loop can draw.
struct FlakBannerRow {
    const char* name;
    float piecesWide;  // the text's width in middle pieces; NaN and infinity stand for such advances
    size_t pieces;
};

const FlakBannerRow kFlakBannerRows[] = {
    {"ThreeAndAnEighthRoundsDown", 3.125f, 3},
    {"ThreeAndAHalfRoundsUp", 3.5f, 4},
    {"UnderHalfAPieceIsNone", 0.25f, 0},
    // 2^32 + 1024 pieces, which a count that wraps to 32 bits would take for 1024.
    {"FarWiderThanTheScreen", 4294968320.0f, 640},
    {"InfinitelyWide", INFINITY, 640},
    {"NotANumber", std::nanf(""), 0},
};

class HUDFlakBanner : public HUDSights, public ::testing::WithParamInterface<FlakBannerRow> {
protected:
    void TearDown() override {
        Tavik_LocalisedText::Shutdown();
        Tavik_Font_System::Shutdown();
        HUDSights::TearDown();
    }
};

TEST_P(HUDFlakBanner, HoldsItsMiddlePiecesToTheTextsWidth) {
    const FlakBannerRow& row = GetParam();
    float pieceWidth = 0.0f;
    float pieceHeight = 0.0f;
    ASSERT_TRUE(KX_HUD::GetUsableTileSize(53, pieceWidth, pieceHeight, false));
    pieceWidth *= KX_HUD_System::s_xGraphicScale.x;
    tools::TextFileWriter::Font font;
    font.fileName = "banner.fnt";
    font.height = 16.0f;
    tools::TextFileWriter::FontPage page{"fonts\\banner_0.tga", u'A', u'Z', 256, 256, {}};
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        page.glyphs.push_back({letter, 0.0f, 0.0f, row.piecesWide * pieceWidth});
    }
    font.pages = {page};
    tools::ChunkWriter writer;
    tools::TextFileWriter::FontChunk(writer, font);
    writer.Terminator();
    Tavik_Font_System::Shutdown();
    Tavik_Font_System::Initialise();
    Tavik_Font_System::s_fPixelSpacing = 0.0f;
    ASSERT_EQ(text_test::ReadChunks(writer), std::vector<bool>{true});
    KX_Menus::s_auFontHandles[0] = 0;
    KX_Menus::s_fFontScale = 1.0f;
    // One letter: the text is as wide as its advance, with no spacing rounded in.
    static char16_t text[] = u"R";
    Tavik_LocalisedText::AllocateStringPtrArray(1000);
    ASSERT_TRUE(Tavik_LocalisedText::AddString(KX_HUD::kFlakReloadingText, text));
    Tavik_Font_System::SetFont(0);
    const float width = Tavik_Font_System::GetWidthOfString(text, 1.0f);
    if (std::isfinite(row.piecesWide)) {
        ASSERT_EQ(width, row.piecesWide * pieceWidth) << "the font gives the text the row's width";
    }

    FakeWeapon gun(13);
    gun.SetState(KX_Weapon::STATE_RELOADING);
    g_xDrawn.clear();
    m_pxHUD->RenderFlakCannonReticle(&gun);
    EXPECT_EQ(OfTile(53).size(), row.pieces);
    const std::vector<Tavik_Overlay_Quad> left = OfTile(51);
    const std::vector<Tavik_Overlay_Quad> right = OfTile(52);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    // The ends stand as far apart as the pieces between them reach.
    const float leftEnd = std::max({left[0].m_afX[0], left[0].m_afX[1], left[0].m_afX[2], left[0].m_afX[3]});
    const float rightStart = std::min({right[0].m_afX[0], right[0].m_afX[1], right[0].m_afX[2], right[0].m_afX[3]});
    EXPECT_NEAR(rightStart - leftEnd, static_cast<float>(row.pieces) * pieceWidth, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Table, HUDFlakBanner, ::testing::ValuesIn(kFlakBannerRows),
                         [](const ::testing::TestParamInfo<FlakBannerRow>& info) { return std::string(info.param.name); });

TEST_F(HUDSights, AMannedMachineGunShowsItsHeatAndBlinksWhenOverheated) {
    HotGun gun;
    const auto emplacement = hud_machine_gun_test::ManMachineGun(*m_pxPlayer, gun, 7310);
    auto draw = [this] {
        g_xDrawn.clear();
        m_pxHUD->RenderWeapon();
        return g_xDrawn;
    };
    auto barHeight = [&draw] {
        draw();
        EXPECT_EQ(OfTile(117).size(), 1u);
        return OfTile(117).empty() ? -1.0f : OfTile(117)[0].m_afY[3] - OfTile(117)[0].m_afY[0];
    };
    EXPECT_NEAR(barHeight(), 0.0f, 0.01f) << "a cool gun shows an empty gauge";
    EXPECT_EQ(OfTile(116).size(), 1u);
    gun.m_fHeat = 1.0f;
    const float hotHeight = barHeight();
    EXPECT_GT(hotHeight, 0.0f);
    gun.m_fHeat = 0.5f;
    EXPECT_NEAR(barHeight(), 0.5f * hotHeight, 0.01f);
    EXPECT_TRUE(OfTile(118).empty() && OfTile(119).empty());
    gun.m_fHeat = 1.0f;
    Tavik_Timers::s_fLocalScaledTime = 0.05f;
    draw();
    EXPECT_EQ(OfTile(118).size(), 1u);
    Tavik_Timers::s_fLocalScaledTime = 0.15f;
    draw();
    EXPECT_EQ(OfTile(119).size(), 1u) << "the other tile every tenth of a second";
    // A clock no integer holds still blinks with one of the two.
    for (const float scaledTime : {1.0e30f, -1.0e30f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(scaledTime);
        Tavik_Timers::s_fLocalScaledTime = scaledTime;
        draw();
        EXPECT_EQ(OfTile(118).size() + OfTile(119).size(), 1u);
    }
    Tavik_Timers::s_fLocalScaledTime = 0.0f;
    m_pxPlayer->SetTakeFocusObject(KX_ClientActor_Player::kGuidNone);
}

// What the server tells the player in 0x8040: the GUID of his rifle's placement volume, a volume of
// its own (a volume is no emplacement).
KX_ClientEntity_BiochipPlacementVolume* MakeRifleVolume(uint32_t guid) {
    Tavik_Message create{};
    Tavik_Entity_System::NextClientGuid = guid;
    return new KX_ClientEntity_BiochipPlacementVolume(create);
}

void TellRifleVolume(KX_ClientActor_Player& player, uint32_t volumeGuid) {
    KX_Msg_PlayerTurret turret;
    turret.m_xValue = volumeGuid;
    uint8_t bytes[KX_Msg_PlayerTurret::kDataSize] = {};
    Tavik_Message message{};
    message.m_usID = KX_Msg_PlayerTurret::kMessageID;
    message.m_uDestination = player.GetGuid();
    message.m_uSize = sizeof(bytes);
    message.m_pData = bytes;
    ASSERT_TRUE(Tavik_MessageData::Write(turret, message));
    player.HandleMessage(&message);
}

// The rifle's placement volume is not an emplacement: only the take-focus object the player operates
// makes the HUD show a manned gun (a known volume once shut the weapon selectors).
TEST_F(HUDSights, OnlyTheOperatedObjectIsTheMannedEmplacement) {
    FakeZovadaz* const zovadaz = MakeZovadaz();
    const std::unique_ptr<KX_ClientEntity_BiochipPlacementVolume> volume(MakeRifleVolume(7330));
    TellRifleVolume(*m_pxPlayer, volume->GetGuid());
    ASSERT_EQ(m_pxPlayer->GetTurretGUID(), volume->GetGuid());
    EXPECT_EQ(m_pxHUD->GetMannedEmplacement(), nullptr);
    Man(zovadaz);
    EXPECT_EQ(m_pxHUD->GetMannedEmplacement(), zovadaz);
    m_pxPlayer->SetTakeFocusObject(KX_ClientActor_Player::kGuidNone);
    TellRifleVolume(*m_pxPlayer, KX_ClientActor_Player::kGuidNone);
}

// The player mans a gun when the gun's update from the server names him its holder; the radar takes
// its mode from that gun's kind, and leaving the gun empties the radar back to its own range. The
// rifle volume the server told him about (0x8040) never sets a mode.
TEST_F(HUDSights, TheRadarFollowsTheEmplacementThePlayerMans) {
    Tavik_Message create{};
    Tavik_Entity_System::NextClientGuid = 7320;
    create.m_usClassification = KX_HUD::kHeavyMachineGunClass;
    KX_ClientEntity_HeavyMachineGunEmplacement machineGun(create);
    Tavik_Entity_System::NextClientGuid = 7321;
    create.m_usClassification = 0;
    KX_ClientEntity_TrainMachineGunEmplacement train(create);
    Tavik_Entity_System::NextClientGuid = 7322;
    KX_ClientEntity_FlakCannonEmplacement flak(create);
    const std::unique_ptr<KX_ClientEntity_BiochipPlacementVolume> volume(MakeRifleVolume(7330));
    TellRifleVolume(*m_pxPlayer, volume->GetGuid());

    // The gun's update as the server sends it: a sound gun, switched on, naming its holder (999: nobody).
    auto update = [](KX_ClientEntity_GunEmplacement& gun, uint32_t holder) {
        KX_Msg_GunEmplacement_ClientUpdate payload;
        payload.m_xFocus.m_xPhysical.m_fHealth = 100.0f;
        payload.m_xFocus.m_uUsableFlags = KX_ClientEntity_UsableObject::USABLE_FLAG_ON;
        payload.m_xFocus.m_uHolderGUID = holder;
        std::vector<uint8_t> bytes(KX_Msg_GunEmplacement_ClientUpdate::kDataSize, 0);
        Tavik_Message message{};
        message.m_usID = KX_Msg_GunEmplacement_ClientUpdate::kMessageID;
        message.m_uDestination = gun.GetGuid();
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        message.m_pData = bytes.data();
        ASSERT_TRUE(Tavik_MessageData::Write(payload, message));
        gun.HandleMessage(&message);
    };
    KX_HUD_Radar* const radar = m_pxHUD->GetRadar();
    ASSERT_NE(radar, nullptr);
    struct Row {
        const char* name;
        KX_ClientEntity_GunEmplacement* gun;  // null: the player mans nothing
        KX_HUD_Radar::MODE mode;
        float range;
        Tavik_RGBA colour;
    };
    const Tavik_RGBA normal(165.0f / 255.0f, 243.0f / 255.0f, 215.0f / 255.0f, 1.0f);
    const Tavik_RGBA machine(243.0f / 255.0f, 179.0f / 255.0f, 165.0f / 255.0f, 1.0f);
    const Tavik_RGBA blue(165.0f / 255.0f, 191.0f / 255.0f, 243.0f / 255.0f, 1.0f);
    const Row rows[] = {
        {"only the rifle volume known", nullptr, KX_HUD_Radar::MODE_NORMAL, 40.0f, normal},
        {"machine gun", &machineGun, KX_HUD_Radar::MODE_MACHINE_GUN, 60.0f, machine},
        {"train machine gun", &train, KX_HUD_Radar::MODE_TRAIN_GUN, 100.0f, machine},
        {"flak cannon", &flak, KX_HUD_Radar::MODE_FLAK_CANNON, 150.0f, blue},
        {"gun left", nullptr, KX_HUD_Radar::MODE_NORMAL, 40.0f, normal},
    };
    Tavik_Timers::s_fGameTime = 0.1f;
    KX_ClientEntity_GunEmplacement* manned = nullptr;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (manned != nullptr) {
            update(*manned, KX_ClientActor_Player::kGuidNone);
        }
        manned = row.gun;
        if (manned != nullptr) {
            // The first update switches the gun on; the holder is taken with the next.
            update(*manned, m_pxPlayer->GetGuid());
            update(*manned, m_pxPlayer->GetGuid());
        }
        ASSERT_EQ(m_pxPlayer->GetTakeFocusObject(),
                  manned != nullptr ? manned->GetGuid() : KX_ClientActor_Player::kGuidNone);
        radar->Update();
        EXPECT_EQ(radar->GetMode(), row.mode);
        EXPECT_EQ(radar->GetRange(), row.range);
        EXPECT_NEAR(radar->GetColour().r, row.colour.r, 1e-5f);
        EXPECT_NEAR(radar->GetColour().g, row.colour.g, 1e-5f);
        EXPECT_NEAR(radar->GetColour().b, row.colour.b, 1e-5f);
    }
    // A change of mode starts the ring again; staying on the same gun lets it grow.
    update(flak, m_pxPlayer->GetGuid());
    ASSERT_EQ(m_pxPlayer->GetTakeFocusObject(), flak.GetGuid());
    radar->Update();
    EXPECT_EQ(radar->GetMode(), KX_HUD_Radar::MODE_FLAK_CANNON);
    EXPECT_EQ(radar->GetSweep(), 0.0f);
    radar->Update();
    EXPECT_NEAR(radar->GetSweep(), 0.5f * 150.0f * 0.1f, 1e-4f);
    update(flak, KX_ClientActor_Player::kGuidNone);
    radar->Update();
    EXPECT_EQ(radar->GetMode(), KX_HUD_Radar::MODE_NORMAL);
    EXPECT_EQ(radar->GetSweep(), 0.0f);
    Tavik_Timers::s_fGameTime = 0.0f;
    TellRifleVolume(*m_pxPlayer, KX_ClientActor_Player::kGuidNone);
}

}  // namespace KX_HUD_Sights_test_scope
}  // namespace
