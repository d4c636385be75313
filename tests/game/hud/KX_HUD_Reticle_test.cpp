// What the reticle says about the target under it: auto-aim colours, the head, air-tank, explosive and
// blocked-line markers from the line-of-sight answers through the player, the Virud gun's hexagon coming
// to rest on a sixth of a turn, the hit flash of the target triangles and the pointer trail's restart.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_Cursor.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_System.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"

namespace {
namespace KX_HUD_Reticle_test_scope {

// Quads pile up here across draws, and neither SetUp nor TearDown empties the list, so a test
// clears it right before the draw it wants to inspect.
std::vector<Tavik_Overlay_Quad> g_xDrawn;
void Record(const Tavik_Overlay_Quad& quad, bool) { g_xDrawn.push_back(quad); }

// SightedPlayer tells its two kinds of line apart by this point alone, so a camera placed here
// would be given the muzzle's answer.
const Tavik_Vector_3 kMuzzle(0.0f, -1.0f, 0.5f);

// A rifle held by a local player, with a muzzle where the test's line of sight tells it apart. It is the
// real rifle class: the player reads a rifle's underslung weapon through it.
class FakeRifle : public KX_Weapon_Dodeza {
public:
    // The rifle is a fixture member, so it is constructed before SetUp starts the entity world and
    // destroyed after TearDown has stopped it.
    FakeRifle() : KX_Weapon_Dodeza(0) {
        m_xMuzzlePosition = kMuzzle;
        SetPlayer(true);
    }
    float GetRange() const override { return 100.0f; }
    bool UseOverridableAutoAim() const override { return m_bOverridable; }
    // Writes the auto-aim result directly, so no target search has to run; kGuidNone stands for an
    // aim that found nobody.
    void Target(uint32_t guid) { m_uAutoAimTarget = guid; }
    bool m_bOverridable = false;
};

// A player whose lines of sight answer what the test says: one answer for lines from the muzzle, another
// for lines from the camera.
class SightedPlayer : public player_target_test::TargetPlayer {
public:
    // Stores a bare pointer to a weapon the test owns. It has to be replaced or cleared before
    // that weapon goes out of scope.
    void Hold(KX_Weapon* weapon) { m_pxWeapon = weapon; }
    // Both kinds of line share one returned buffer: a second call overwrites what the pointer from
    // the first call shows, so a caller must read one answer before asking for the next.
    const Tavik_LOS_OutputData* LOSTestAgainstEverything(const Tavik_LOS_InputData* input) override {
        // Compares squared lengths, so 1.0e-6 accepts origins within 0.001 units of the muzzle and
        // leaves room for rounding.
        const bool fromMuzzle = (input->m_xOrigin - kMuzzle).LengthSquared() < 1.0e-6f;
        m_xAnswer = fromMuzzle ? m_xMuzzleAnswer : m_xCameraAnswer;
        return &m_xAnswer;
    }
    Tavik_LOS_OutputData m_xMuzzleAnswer;
    Tavik_LOS_OutputData m_xCameraAnswer;

private:
    Tavik_LOS_OutputData m_xAnswer;
};

class Explosive : public player_target_test::Character {
public:
    bool IsExplosive() const override { return true; }
};

// The default distance of 10 matches where AddTarget places its characters; a smaller one puts the
// hit in front of the target. Part and sub-part keep their defaults, so the answer names no weak
// point.
Tavik_LOS_OutputData HitOn(uint32_t guid, float distance = 10.0f) {
    Tavik_LOS_OutputData answer;
    answer.m_fDistance = distance;
    answer.m_uEntityGUID = guid;
    return answer;
}

// Fixture for a local player holding the rifle with its chip installed. The engine state it sets
// up is global, so whatever a test changes beyond what SetUp assigns again has to be put back by
// that test.
class HUDReticle : public ::testing::Test {
protected:
    static constexpr uint32_t kTargetGuid = 6100;
    static constexpr uint32_t kOtherGuid = 6101;

    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        KX_Settings::s_eGameType = 0;
        // With both times at zero, an update advances no fade until a test sets a step of its own.
        Tavik_Timers::s_fFrameTime = 0.0f;
        Tavik_Timers::s_fGameTime = 0.0f;
        Tavik_TiledTextureManagement::Initialise();
        // On this screen an aim position of 0.75, 0.5 lies at pixel 480, 240, the numbers the
        // trail tests expect.
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_bIsWidescreen = false;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        KX_HUD_System::Platform_Initialise();
        Tavik_TiledTextureInfo info;
        info.m_fRight = 0.25f;
        info.m_fBottom = 0.25f;
        info.m_fWidth = 16.0f;
        info.m_fHeight = 16.0f;
        // Tiles are looked up by the hash of their name, so the triangle tile is registered under
        // the name the HUD itself uses.
        const int32_t handle = Tavik_TiledTextureManagement::AddTile(
            Tavik_GetHashID(KX_HUD_System::GetTileName(KX_HUD::kReticleTriangleTile)), info);
        // The texture index is set to the tile's own number, so a recorded quad reveals which tile
        // it was drawn from.
        Tavik_TiledTextureManagement::g_axTiles[handle].m_iTextureIndex = KX_HUD::kReticleTriangleTile;
        // Binding has to follow AddTile, since the HUD draws through the handles bound here.
        KX_HUD_System::BindTileHandles();

        m_pxPlayer = player_target_test::MakeLocalPlayer<SightedPlayer>();
        m_pxHUD = m_pxPlayer->GetHUD();
        ASSERT_NE(m_pxHUD, nullptr);
        m_pxPlayer->Hold(&m_xRifle);
        // The last level argument of 1 installs the rifle chip; the test without the chip sets the
        // same entry to 0.
        KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1, 1, m_pxPlayer->GetGUID());
        m_pxHUD->Update();  // the colours take their alpha
        // Hooked up last, so nothing drawn while the fixture is being built is recorded.
        Tavik_Overlay_Quad::s_pfnRenderObserver = &Record;
    }
    // Undoes SetUp from the outside in: the observer and the borrowed rifle go first, then the
    // characters, the players and finally the world they lived in.
    void TearDown() override {
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        m_pxPlayer->Hold(nullptr);
        for (player_target_test::Character* character : m_apxCharacters) {
            // Each character leaves the static target list before it is deleted, otherwise the
            // list would keep a dangling pointer into the next test.
            KX_Weapon::RemoveFromTargetList(character);
            delete character;
        }
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
        Tavik_TiledTextureManagement::Shutdown();
        // Binds again once the tiles are gone, so no handle from this test's tile table is carried
        // into the next one.
        KX_HUD_System::BindTileHandles();
    }
    // Creates a character ten units down +z and puts it on the weapons' target list. The GUID is
    // set just before construction because a new entity takes the next client GUID. The fixture
    // owns the result and deletes it in TearDown.
    template <class T = player_target_test::Character>
    T* AddTarget(uint32_t guid, bool hostile) {
        Tavik_Entity_System::NextClientGuid = guid;
        T* const character = new T();
        character->m_xPlace = Tavik_Vector_3(0.0f, 0.0f, 10.0f);
        character->m_bHostile = hostile;
        KX_Weapon::AddToTargetList(character);
        m_apxCharacters.push_back(character);
        return character;
    }
    // The line-of-sight answers must be in place before this call, because UpdateReticle reads
    // them while it chooses marker and colour.
    void Aim(uint32_t guid) {
        m_xRifle.Target(guid);
        m_pxHUD->UpdateReticle();
    }
    // Colours are compared in packed form, the form a drawn quad carries, so differences too small
    // to survive packing do not count.
    static uint32_t Packed(const Tavik_RGBA& colour) { return KX_HUD_System::PackColour(colour); }

    SightedPlayer* m_pxPlayer = nullptr;
    KX_HUD* m_pxHUD = nullptr;
    FakeRifle m_xRifle;
    std::vector<player_target_test::Character*> m_apxCharacters;
};

TEST_F(HUDReticle, AHostileTargetWithAClearLineTurnsTheReticleRedAndAFriendlyOneGreen) {
    AddTarget(kTargetGuid, true);
    AddTarget(kOtherGuid, false);
    m_pxPlayer->m_xMuzzleAnswer = HitOn(kTargetGuid);
    Aim(kTargetGuid);
    EXPECT_EQ(m_pxHUD->GetReticleMarker(), -1);
    Tavik_RGBA expected = KX_HUD::g_xHostileReticleColour;
    // Only the hue is under test, so the alpha is taken from the HUD's own current fade.
    expected.a = m_pxHUD->GetReticleAlpha();
    EXPECT_EQ(Packed(m_pxHUD->GetReticleColour()), Packed(expected));

    m_pxPlayer->m_xMuzzleAnswer = HitOn(kOtherGuid);
    m_pxPlayer->m_xMuzzleAnswer.m_uEntityGUID = 0;  // nothing in the way
    Aim(kOtherGuid);
    expected = KX_HUD::g_xFriendlyReticleColour;
    expected.a = m_pxHUD->GetReticleAlpha();
    EXPECT_EQ(Packed(m_pxHUD->GetReticleColour()), Packed(expected));
}

TEST_F(HUDReticle, AnEntityInTheLineOfFireShowsTheBlockedMarkerInTheOutlineColour) {
    AddTarget(kTargetGuid, true);
    // The muzzle's line stops at 3 units on another entity, short of the target at 10, so the
    // target's hostility must not colour the reticle red.
    m_pxPlayer->m_xMuzzleAnswer = HitOn(kOtherGuid, 3.0f);
    Aim(kTargetGuid);
    EXPECT_EQ(m_pxHUD->GetReticleMarker(), KX_HUD::kMarkerBlocked);
    EXPECT_EQ(Packed(m_pxHUD->GetReticleColour()), Packed(m_pxHUD->GetOutlineColour()));
}

TEST_F(HUDReticle, WeakPointsAndExplosivesChooseTheirMarkers) {
    AddTarget(kTargetGuid, true);
    m_pxPlayer->m_xMuzzleAnswer = HitOn(kTargetGuid);

    m_pxPlayer->m_uWeakPointIndex = 0x0030CDE0u;  // the head
    Aim(kTargetGuid);
    EXPECT_EQ(m_pxHUD->GetReticleMarker(), KX_HUD::kMarkerHeadShot);
    m_xRifle.SetRecoil(0.5f);  // a recoiling rifle cannot score a head shot
    Aim(kTargetGuid);
    EXPECT_EQ(m_pxHUD->GetReticleMarker(), -1);
    m_xRifle.SetRecoil(0.0f);

    m_pxPlayer->m_uWeakPointIndex = 0xC4E5F934u;  // an air tank
    Aim(kTargetGuid);
    EXPECT_EQ(m_pxHUD->GetReticleMarker(), KX_HUD::kMarkerTankShot);

    // No weak point locked: the camera's line meeting the tank on the target counts too.
    m_pxPlayer->m_uWeakPointIndex = 0;
    // Three things must agree here: the camera's line hits the aimed target, the part is 0x80, and
    // the sub-part is the same hash used as the locked weak point above. The cast is needed
    // because the sub-part field is signed and the hash does not fit in a positive int32_t.
    m_pxPlayer->m_xCameraAnswer = HitOn(kTargetGuid);
    m_pxPlayer->m_xCameraAnswer.m_iPart = 0x80;
    m_pxPlayer->m_xCameraAnswer.m_iSubPart = static_cast<int32_t>(0xC4E5F934u);
    Aim(kTargetGuid);
    EXPECT_EQ(m_pxHUD->GetReticleMarker(), KX_HUD::kMarkerTankShot);

    // Clears the tank hit from the camera's line, so the explosive marker below cannot be confused
    // with a leftover tank marker.
    m_pxPlayer->m_xCameraAnswer = Tavik_LOS_OutputData();
    AddTarget<Explosive>(kOtherGuid, true);
    // The muzzle's line has to name the new target too, or the old one would count as an entity in
    // the way.
    m_pxPlayer->m_xMuzzleAnswer = HitOn(kOtherGuid);
    Aim(kOtherGuid);
    EXPECT_EQ(m_pxHUD->GetReticleMarker(), KX_HUD::kMarkerExplosive);
}

TEST_F(HUDReticle, WithoutTheRifleChipOnlyAnOverridableAimReadsTheLineFromTheCamera) {
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1, 0, m_pxPlayer->GetGUID());
    AddTarget<Explosive>(kTargetGuid, true);
    m_pxPlayer->m_xCameraAnswer = HitOn(kTargetGuid);
    m_pxPlayer->m_xMuzzleAnswer = HitOn(kTargetGuid);
    Aim(KX_Weapon::kGuidNone);
    EXPECT_EQ(m_pxHUD->GetReticleMarker(), -1) << "an aim that cannot be overridden reads nothing";

    m_xRifle.m_bOverridable = true;
    Aim(KX_Weapon::kGuidNone);
    EXPECT_EQ(m_pxHUD->GetReticleMarker(), KX_HUD::kMarkerExplosive);
    // The blocking entity is put on the target list on purpose: its hit at 2 units comes before
    // the camera's at 10, and the blocked marker replaces the explosive one.
    AddTarget(kOtherGuid, false);
    m_pxPlayer->m_xMuzzleAnswer = HitOn(kOtherGuid, 2.0f);
    Aim(KX_Weapon::kGuidNone);
    EXPECT_EQ(m_pxHUD->GetReticleMarker(), KX_HUD::kMarkerBlocked) << "a listed entity between muzzle and aim";
}

TEST_F(HUDReticle, WithTheRifleChipTheTrianglesMarkTheTargetsOwnPoint) {
    // Checks that the level set in SetUp really counts as the chip, since the rest of the test
    // depends on it.
    ASSERT_TRUE(m_pxPlayer->HasChipBeenInstalled(KX_BIOCHIP_DODEZA));
    // The camera at the origin looking down +z with a right-angled field of view.
    Tavik_CameraData& camera = Tavik_Camera::s_axCameraStorage[0];
    camera.m_xPosition = Tavik_Vector_3();
    camera.m_xOrientation = Tavik_Matrix_3x3();
    camera.m_fOneOverTanHalfHorizontalFOV = 1.0f;
    camera.m_fAspectRatio = 1.0f;
    // The middle of the target triangles across the screen, for a target at this place.
    auto trianglesAt = [this](float across) {
        player_target_test::Character* const target = AddTarget(kTargetGuid + static_cast<uint32_t>(g_xDrawn.size()), true);
        target->m_xPlace = Tavik_Vector_3(across, 0.0f, 10.0f);
        m_xRifle.Target(target->GetGuid());
        g_xDrawn.clear();
        m_pxHUD->RenderReticle();
        float sum = 0.0f;
        int count = 0;
        for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
            if (quad.m_iTextureIndex == KX_HUD::kReticleTriangleTile) {
                // The mean of four corners is a quad's centre, and averaging those centres over
                // the four triangles cancels their spread around the marked point.
                sum += 0.25f * (quad.m_afX[0] + quad.m_afX[1] + quad.m_afX[2] + quad.m_afX[3]);
                ++count;
            }
        }
        // A non-fatal check, because the lambda returns a value and gtest's ASSERT macros need a
        // void function; the next line then guards the division when nothing was drawn.
        EXPECT_EQ(count, 4) << "target at " << across;
        return count != 0 ? sum / static_cast<float>(count) : 0.0f;
    };
    const float right = trianglesAt(3.0f);
    const float left = trianglesAt(-3.0f);
    // At ten units' depth, places 3 and -3 lie at 0.3 and -0.3 of depth, far more than 10 pixels
    // apart on this screen. The absolute value leaves open which way screen x runs.
    EXPECT_GT(std::fabs(right - left), 10.0f) << "the triangles follow the target, not the weapon";
}

TEST_F(HUDReticle, AConfirmedHitFlashesTheTrianglesRedAndFadesToTheTextColour) {
    m_pxHUD->RegisterHit();
    g_xDrawn.clear();
    m_pxHUD->RenderReticleTriangles(0.0f, 1.0f, Tavik_Vector_2(0.0f, 0.0f));
    ASSERT_EQ(g_xDrawn.size(), 4u);
    Tavik_RGBA flash = KX_HUD::g_xHitFlashColour;
    EXPECT_EQ(g_xDrawn[0].m_uColour, Packed(flash));

    // One update with a step of half a second is enough to use up the flash; the step returns to
    // zero so that the draw itself adds no time.
    Tavik_Timers::s_fGameTime = 0.5f;
    m_pxHUD->UpdateReticle();
    Tavik_Timers::s_fGameTime = 0.0f;
    g_xDrawn.clear();
    m_pxHUD->RenderReticleTriangles(0.0f, 1.0f, Tavik_Vector_2(0.0f, 0.0f));
    ASSERT_EQ(g_xDrawn.size(), 4u);
    EXPECT_EQ(g_xDrawn[0].m_uColour, Packed(m_pxHUD->GetTextColour()));
}

struct SpinCase {
    const char* name;
    float angle;
    float speed;
    uint32_t firingFrames;
};

// A sixth of a turn is about 1.047 radians. At 3 pi a second, 5 frames turn about 0.785, short of
// the first sixth, while 200 frames turn 10 pi, five whole turns. The other rows start just beyond
// a resting place or just short of the full turn at 6.283, where stopping and wrapping meet.
const SpinCase kSpinCases[] = {
    {"FromRest", 0.0f, 0.0f, 0},
    {"AfterAShortBurst", 0.0f, 0.0f, 5},
    {"AfterALongBurst", 0.0f, 0.0f, 200},
    {"SlowPastASixth", 1.3f, 1.0f, 0},
    {"JustPastASixth", 2.0941856f + 0.005f, 0.0f, 0},
    {"NearlyAFullTurn", 6.2f, 5.0f, 0},
};

class HUDHexagonSpin : public ::testing::TestWithParam<SpinCase> {};

TEST_P(HUDHexagonSpin, ComesToRestOnASixthOfATurn) {
    // Local copies, because AdvanceHexagonSpin updates both angle and speed in place.
    float angle = GetParam().angle;
    float speed = GetParam().speed;
    for (uint32_t frame = 0; frame < GetParam().firingFrames; ++frame) {
        KX_HUD::AdvanceHexagonSpin(angle, speed, true, 1.0f / 60.0f);
    }
    // Ten seconds of frames without firing, ample time to settle from any row.
    for (uint32_t frame = 0; frame < 600; ++frame) {
        KX_HUD::AdvanceHexagonSpin(angle, speed, false, 1.0f / 60.0f);
    }
    // An exact comparison: the spin must actually stop, not merely decay towards zero.
    EXPECT_EQ(speed, 0.0f);
    const float sixths = angle / KX_HUD::kHexagonRestStep;
    EXPECT_NEAR(sixths, std::round(sixths), 1.0e-4f) << angle;
    // Holds the resting angle to a single turn, with a little slack for rounding, even after the
    // long burst.
    EXPECT_LE(angle, 2.0f * Tavik_Maths::PI + 0.01f);
}

// The row's name becomes part of the test's name, so it must be unique and use only characters
// gtest accepts there.
INSTANTIATE_TEST_SUITE_P(Table, HUDHexagonSpin, ::testing::ValuesIn(kSpinCases),
                         [](const ::testing::TestParamInfo<SpinCase>& info) { return std::string(info.param.name); });

TEST(HUDHexagonSpinFiring, SpinsAtThreePiWhileTheGunFires) {
    float angle = 0.0f;
    float speed = 0.0f;
    // One step from rest already reaches full speed, so 0.1 seconds turns the hexagon by 0.3 pi.
    KX_HUD::AdvanceHexagonSpin(angle, speed, true, 0.1f);
    EXPECT_FLOAT_EQ(speed, 3.0f * Tavik_Maths::PI);
    EXPECT_NEAR(angle, 0.3f * Tavik_Maths::PI, 1.0e-5f);
}

TEST_F(HUDReticle, ATrailNotDrawnLastFrameStartsAgainFromThePointer) {
    m_pxPlayer->m_xAimPosition = Tavik_Vector_2(0.25f, 0.5f);
    for (int frame = 0; frame < 4; ++frame) {
        m_pxHUD->UpdatePointerTrail();
    }
    m_pxPlayer->m_xAimPosition = Tavik_Vector_2(0.75f, 0.5f);
    m_pxHUD->UpdatePointerTrail();
    // The trail notices the gap by comparing frame numbers, so jumping five frames stands for
    // frames in which it was not drawn.
    Tavik_Timers::s_uFrameNumber += 5;  // the trail was not drawn for a while
    m_pxHUD->RenderTrail();
    // Every point must move to the pointer at 0.75 of 640; one left at 160 would draw a streak
    // across the screen.
    for (uint32_t point = 0; point < KX_HUD::kNumTrailPoints; ++point) {
        EXPECT_FLOAT_EQ(m_pxHUD->GetTrailPoint(point).x, 480.0f) << point;
    }
    EXPECT_EQ(m_pxHUD->GetTrailIndex(), 0u);

    // Drawn in consecutive frames, it keeps its points.
    m_pxPlayer->m_xAimPosition = Tavik_Vector_2(0.5f, 0.5f);
    m_pxHUD->UpdatePointerTrail();
    // Exactly one frame on from the last draw, so the trail counts as unbroken: the point just
    // stored at slot 0 survives and the index stays at 1.
    ++Tavik_Timers::s_uFrameNumber;
    m_pxHUD->RenderTrail();
    EXPECT_FLOAT_EQ(m_pxHUD->GetTrailPoint(0).x, 320.0f);
    EXPECT_EQ(m_pxHUD->GetTrailIndex(), 1u);
}

TEST_F(HUDReticle, APointerBackOnTheScreenStartsTheTrailWhereItReturned) {
    m_pxPlayer->m_xAimPosition = Tavik_Vector_2(0.25f, 0.5f);
    for (int frame = 0; frame < 4; ++frame) {
        m_pxHUD->UpdatePointerTrail();
    }
    // The cursor calls below act on the selected cursor, so the player's own has to be chosen
    // first.
    Tavik_Cursor::SetCursorIndex(m_pxPlayer->GetLocalPlayerIndex());
    Tavik_Cursor::SetCursorOffscreen(true);
    // An update while the cursor is off the screen, so that the next one sees it come back.
    m_pxHUD->UpdatePointerTrail();
    // The remote's sample that brings the pointer back: its new place, then the flag.
    Tavik_Cursor::UpdateAbs(480.0f, 240.0f);
    Tavik_Cursor::SetCursorOffscreen(false);
    // The player's aim is set to the same place as the cursor, 480 of 640 and 240 of 480.
    m_pxPlayer->m_xAimPosition = Tavik_Vector_2(0.75f, 0.5f);
    m_pxHUD->UpdatePointerTrail();
    for (uint32_t point = 0; point < KX_HUD::kNumTrailPoints; ++point) {
        EXPECT_FLOAT_EQ(m_pxHUD->GetTrailPoint(point).x, 480.0f) << point;
    }
    // Cursor records are static and TearDown does not touch them, so the test resets the one it
    // changed.
    Tavik_Cursor::s_axCursorPosInfo[m_pxPlayer->GetLocalPlayerIndex()] = Tavik_Cursor_PosInfo{};
}

class FakeBeamRifle : public KX_Weapon {
public:
    FakeBeamRifle() : KX_Weapon(0, 7) { SetPlayer(true); }
    void Target(uint32_t guid) { m_uAutoAimTarget = guid; }
};

// The beam rifle draws its circle in its own colours: the targeting one over a target, the other at half
// its alpha without one, both faded with the HUD.
TEST_F(HUDReticle, TheBeamRifleDrawsItsCircleInItsOwnColours) {
    constexpr KX_HUD_TILE kBeamTile = 44;
    Tavik_TiledTextureInfo info;
    info.m_fRight = 0.25f;
    info.m_fBottom = 0.25f;
    info.m_fWidth = 16.0f;
    info.m_fHeight = 16.0f;
    const int32_t handle =
        Tavik_TiledTextureManagement::AddTile(Tavik_GetHashID(KX_HUD_System::GetTileName(kBeamTile)), info);
    Tavik_TiledTextureManagement::g_axTiles[handle].m_iTextureIndex = kBeamTile;
    // SetUp bound the handles before this tile existed, so they are bound again.
    KX_HUD_System::BindTileHandles();
    AddTarget(kTargetGuid, true);
    FakeBeamRifle beam;
    m_pxPlayer->Hold(&beam);
    auto drawnColour = [this]() -> uint32_t {
        g_xDrawn.clear();
        m_pxHUD->RenderReticle();
        for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
            if (quad.m_iTextureIndex == kBeamTile) {
                return quad.m_uColour;
            }
        }
        ADD_FAILURE() << "no beam rifle circle drawn";
        return 0;
    };
    // The outline colour's alpha carries the HUD's current fade, which both expected colours are
    // multiplied by.
    const float outline = m_pxHUD->GetOutlineColour().a;
    Tavik_RGBA idle = KX_HUD::g_xBeamRifleReticleColour;
    idle.a *= 0.5f * outline;
    EXPECT_EQ(drawnColour(), Packed(idle));
    beam.Target(kTargetGuid);
    Tavik_RGBA targeting = KX_HUD::g_xBeamRifleReticleColourTargeting;
    targeting.a *= outline;
    EXPECT_EQ(drawnColour(), Packed(targeting));
    // The beam rifle is local to this test and dies before TearDown runs, so the player must be
    // given back the fixture's rifle first.
    m_pxPlayer->Hold(&m_xRifle);
}

}  // namespace KX_HUD_Reticle_test_scope
}  // namespace
