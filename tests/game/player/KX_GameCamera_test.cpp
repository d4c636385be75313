// The game camera: its orientation conversions, mode changes and snap, split-screen areas and field of
// view, the collision sweep and its smoothing, the shake slots, the player's aim view with its pull-in,
// its look-out from the eyes, edge pushing and fade, and the emplacement clamps.
#include "game/player/KX_GameCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/render/Tavik_Camera.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_GameRules.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "tests/game/player/PlayerBodySupport.h"
#include "tests/game/player/PlayerTargetSupport.h"

namespace {
namespace KX_GameCamera_test_scope {

using player_body_test::BodyTest;
using player_body_test::kFrame;

constexpr float kPi = 3.14159265358979f;

// Compares each axis separately and names the case in the message. The default slack of 1.0e-4
// leaves room for float error in the chained rotations.
void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, const char* name, float slack = 1.0e-4f) {
    EXPECT_NEAR(actual.x, expected.x, slack) << name;
    EXPECT_NEAR(actual.y, expected.y, slack) << name;
    EXPECT_NEAR(actual.z, expected.z, slack) << name;
}

// The message gives row and column, so a swapped or negated element can be told from a general
// loss of precision.
void ExpectMatrixNear(const Tavik_Matrix_3x3& a, const Tavik_Matrix_3x3& b, const char* name) {
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(a.m[row][column], b.m[row][column], 1.0e-5f) << name << " m" << row << column;
        }
    }
}

TEST(GameCameraConversions, EulerMatrixQuaternionRoundTripsAndPoles) {
    const Tavik_Euler_3 angles(0.3f, 1.2f, -0.4f);
    // The pitch stays well inside a quarter turn, where a matrix has just one set of angles. Only
    // there can all three be expected back unchanged.
    const Tavik_Matrix_3x3 m = KX_GameCamera::EulerToMatrix(angles);
    const Tavik_Euler_3 back = KX_GameCamera::MatrixToEuler(m);
    EXPECT_NEAR(back.x, 0.3f, 1.0e-5f);
    EXPECT_NEAR(back.y, 1.2f, 1.0e-5f);
    EXPECT_NEAR(back.z, -0.4f, 1.0e-5f);
    // The forward axis of yaw alone points along +x at a quarter turn (y down, right-handed as stored).
    const Tavik_Matrix_3x3 quarter = KX_GameCamera::EulerToMatrix(Tavik_Euler_3(0.0f, 0.5f * kPi, 0.0f));
    ExpectNear(quarter.GetColumn(2), Tavik_Vector_3(1.0f, 0.0f, 0.0f), "yaw forward");
    ExpectMatrixNear(KX_GameCamera::QuaternionToMatrix(KX_GameCamera::MatrixToQuaternion(m)), m, "quaternion");

    // Both poles: pitch ±π/2, roll 0, the yaw from the other elements.
    for (const float pitch : {0.5f * kPi, -0.5f * kPi}) {
        Tavik_Matrix_3x3 pole = KX_GameCamera::EulerToMatrix(Tavik_Euler_3(pitch, 0.7f, 0.0f));
        // Rounding can leave this element slightly short of one, and the reader might then take
        // its ordinary path. Setting it exactly makes sure the pole is tested. It is minus the
        // sine of the pitch, hence the opposite sign.
        pole.m[1][2] = pitch > 0.0f ? -1.0f : 1.0f;
        const Tavik_Euler_3 read = KX_GameCamera::MatrixToEuler(pole);
        // At a pole, yaw and roll turn about the same axis, so only their combination can be read.
        // Fixing the roll at 0 puts the whole turn of 0.7 into the yaw.
        EXPECT_FLOAT_EQ(read.x, pitch);
        EXPECT_FLOAT_EQ(read.z, 0.0f);
        EXPECT_NEAR(read.y, 0.7f, 1.0e-4f) << pitch;
    }

    // Half a turn: the trace is negative and the largest diagonal element gives the quaternion.
    const Tavik_Matrix_3x3 behind = KX_GameCamera::EulerToMatrix(Tavik_Euler_3(0.0f, kPi, 0.0f));
    // The diagonal is -1, 1, -1, so the trace is -1 and w comes out as 0. A formula that divides
    // by w would fail here. The sign of y is free, since a quaternion and its negative are the
    // same turn.
    const Tavik_Quat q = KX_GameCamera::MatrixToQuaternion(behind);
    EXPECT_NEAR(std::fabs(q.y), 1.0f, 1.0e-5f);
    EXPECT_NEAR(q.w, 0.0f, 1.0e-5f);
    ExpectMatrixNear(KX_GameCamera::QuaternionToMatrix(q), behind, "yaw pi");
}

TEST(GameCameraConversions, TheHalfwaySlerpHalvesTheAngleEachCallWhateverTheTime) {
    Tavik_Quat current;
    const Tavik_Quat target = KX_GameCamera::MatrixToQuaternion(KX_GameCamera::EulerToMatrix(Tavik_Euler_3(0.0f, 1.0f, 0.0f)));
    // The default quaternion is no turn at all, so the first call goes from 0 to 0.5 and the
    // second covers half of the remaining 0.5, reaching 0.75. No time is passed in, so the speed
    // depends on how often it is called.
    KX_GameCamera::HalfwaySlerp(current, target);
    EXPECT_NEAR(KX_GameCamera::MatrixToEuler(KX_GameCamera::QuaternionToMatrix(current)).y, 0.5f, 1.0e-5f);
    KX_GameCamera::HalfwaySlerp(current, target);
    EXPECT_NEAR(KX_GameCamera::MatrixToEuler(KX_GameCamera::QuaternionToMatrix(current)).y, 0.75f, 1.0e-5f);
    // The far side of the sphere is the same orientation: the short way is taken.
    Tavik_Quat flipped(-target.x, -target.y, -target.z, -target.w);
    Tavik_Quat start;
    // Without choosing the nearer sign, the negated target would send the blend the long way round
    // instead of to 0.5.
    KX_GameCamera::HalfwaySlerp(start, flipped);
    EXPECT_NEAR(KX_GameCamera::MatrixToEuler(KX_GameCamera::QuaternionToMatrix(start)).y, 0.5f, 1.0e-5f);
}

// Puts the shared camera state into a known form before each test and back afterwards. Engine
// cameras, player count and widescreen are global, so a test that changes them would otherwise
// affect the ones after it.
class GameCameraTest : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        // These three are saved before anything is changed, so that TearDown can return exactly
        // what was there.
        m_uSavedPlayers = KX_Settings::s_uNumberOfLocalPlayers;
        m_bSavedWide = Tavik_Camera::s_bIsWidescreen;
        m_iSavedCameras = Tavik_Camera::s_iNumberOfCameras;
        KX_Settings::s_uNumberOfLocalPlayers = 1;
        Tavik_Camera::s_bIsWidescreen = false;
        Tavik_Camera::SetNumberOfCameras(1);
        // All engine cameras are moved 1000 units away. A shake starts only if some engine camera
        // is within its radius, so a test has to bring one close on purpose.
        for (uint32_t index = 0; index < Tavik_Camera::kNumCameras; ++index) {
            Tavik_Camera::SetCurrentCamera(index);
            Tavik_Camera::SetToDefaults();
            Tavik_Camera::SetPosition(Tavik_Vector_3(1000.0f, 0.0f, 0.0f));
        }
        // The current camera is a global choice that the loop moved along. It goes back to 0,
        // where later calls expect it.
        Tavik_Camera::SetCurrentCamera(0);
        m_pxPlayer->GiveBody(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
        m_pxPlayer->SetHealth(100.0f);
        m_pxProfile->m_fHorizontalSensitivity = 1.0f;
        m_pxProfile->m_fVerticalSensitivity = 1.0f;
        // A box of 0.6 centred on the screen runs from 0.2 to 0.8, which leaves a margin of 0.2 at
        // each side. The turning speeds in the edge pushing test are worked out from that.
        m_pxProfile->m_fHorizontalDeadZone = 0.6f;
        m_pxProfile->m_fVerticalDeadZone = 0.6f;
        m_pxProfile->m_ucSplitScreenLayout = 0;
        // The middle of the screen lies inside the box, so the cursor turns nothing unless a test
        // moves it.
        m_pxPlayer->m_xAimPosition.Set(0.5f, 0.5f);
    }
    // Also undoes what single tests switch on: the mirrored world, the cheat and the upgrade
    // levels. The base class comes last, because it takes the player away.
    void TearDown() override {
        for (uint32_t index = 0; index < Tavik_Camera::kNumCameras; ++index) {
            Tavik_Camera::SetCurrentCamera(index);
            Tavik_Camera::SetToDefaults();
            Tavik_Camera::SetPosition(Tavik_Vector_3());
            Tavik_Camera::SetOrientation(Tavik_Matrix_3x3());
        }
        Tavik_Camera::SetCurrentCamera(0);
        KX_Settings::s_uNumberOfLocalPlayers = m_uSavedPlayers;
        Tavik_Camera::s_bIsWidescreen = m_bSavedWide;
        Tavik_Camera::SetNumberOfCameras(m_iSavedCameras);
        KX_GameRules::s_bMPMirrorWorld = false;
        KX_CheatSystem::s_abCheatStatus[2] = false;
        KX_Upgradeable_Object::Initialise();
        BodyTest::TearDown();
    }

    // A camera on the test player, its offsets as the player sets them, settled by one snapped frame.
    KX_GameCamera* Camera() {
        // This is the player's own camera, not a new one, so it lives as long as the player. The
        // mode is left to the test, since each change of mode snaps the view.
        KX_GameCamera* const camera = m_pxPlayer->GetCamera();
        camera->SetTargetGUID(m_pxPlayer->GetGuid());
        // Up is negative y, so the target sits 1.75 above the feet and the camera 4 behind it.
        // Several expected heights and distances below are built on these two numbers.
        camera->SetThirdPersonTargetOffset(Tavik_Vector_3(0.0f, -1.75f, 0.0f));
        camera->SetThirdPersonCameraOffset(Tavik_Vector_3(0.0f, 0.0f, -4.0f));
        camera->SetFirstPersonCameraOffset(Tavik_Vector_3());
        return camera;
    }
    // Each update uses whatever frame length the test has set at that moment.
    void Frames(KX_GameCamera* camera, int count) {
        for (int frame = 0; frame < count; ++frame) {
            camera->Update();
        }
    }

    uint32_t m_uSavedPlayers = 1;
    bool m_bSavedWide = false;
    int32_t m_iSavedCameras = 1;
};

TEST_F(GameCameraTest, SetModeSnapsOnEveryChangeAndSetsWhatTheEngineCameraIgnores) {
    struct Row {
        uint32_t current, requested, mode;
        bool snap;
        bool ignoresPlayer;
    };
    const Row rows[] = {
        {6, 0, 6, true, false},   // 0 is stored as 6 but differs from it
        {6, 6, 6, false, false},  // the same mode: no snap
        {6, 7, 7, true, false},
        {6, 1, 1, true, true},    // first person hides the player
        {1, 6, 6, true, false},
        {6, 2, 2, true, false},   // no emplacement: nothing more
    };
    for (const Row& row : rows) {
        // Each row gets a fresh camera, so neither mode nor shake is carried over from the row
        // before.
        KX_GameCamera camera(m_pxPlayer->GetGuid(), 0);
        camera.SetMode(row.current);
        // Reaching the starting mode may itself snap. This update uses that up, so the snap
        // checked below comes from the requested change alone.
        camera.Update();
        // The hold and a shake are set up beforehand to show what a mode change does with them: it
        // releases the hold in every row and leaves the shake running.
        camera.SetHoldPosition(true);
        camera.StartShake(0.1f, 10.0f, 5.0f);
        camera.SetMode(row.requested);
        EXPECT_EQ(camera.GetMode(), row.mode) << row.current << " -> " << row.requested;
        EXPECT_EQ(camera.IsSnapping(), row.snap) << row.current << " -> " << row.requested;
        EXPECT_FALSE(camera.IsHoldingPosition());
        EXPECT_EQ(camera.GetEntityToIgnore(), row.ignoresPlayer ? m_pxPlayer->GetGuid() : 0u);
        EXPECT_EQ(camera.GetNumActiveShakes(), 1u);
        camera.Update();
        EXPECT_FALSE(camera.IsSnapping()) << "snap lasts one update";
    }
    KX_GameCamera follow(m_pxPlayer->GetGuid(), 0);
    follow.StartShake(0.1f, 10.0f, 5.0f);
    // Following an entity is the exception to the rows above, where a shake outlives the change of
    // mode.
    follow.SetMode(KX_GameCamera::MODE_FOLLOW_ENTITY);
    EXPECT_EQ(follow.GetNumActiveShakes(), 0u) << "following an entity stops every shake";
}

TEST_F(GameCameraTest, ViewingAreasSplitTheScreenByLocalPlayers) {
    struct Row {
        uint32_t players, index;
        bool sideBySide;
        float width, height, x, y;
    };
    // With two players the layout flag chooses between halves one above the other and halves side
    // by side. With three, camera 0 gets the half and the others a quarter each. With four, each
    // gets a quarter whichever way the flag is set, as the first of those rows shows.
    const Row rows[] = {
        {1, 0, false, 1.0f, 1.0f, 0.0f, 0.0f}, {2, 0, false, 1.0f, 0.5f, 0.0f, 0.0f},
        {2, 1, false, 1.0f, 0.5f, 0.0f, 0.5f}, {2, 0, true, 0.5f, 1.0f, 0.0f, 0.0f},
        {2, 1, true, 0.5f, 1.0f, 0.5f, 0.0f},  {3, 0, false, 1.0f, 0.5f, 0.0f, 0.0f},
        {3, 1, false, 0.5f, 0.5f, 0.0f, 0.5f}, {3, 2, false, 0.5f, 0.5f, 0.5f, 0.5f},
        {3, 0, true, 0.5f, 1.0f, 0.0f, 0.0f},  {3, 2, true, 0.5f, 0.5f, 0.5f, 0.5f},
        {4, 0, true, 0.5f, 0.5f, 0.0f, 0.0f},  {4, 1, false, 0.5f, 0.5f, 0.5f, 0.0f},
        {4, 2, false, 0.5f, 0.5f, 0.0f, 0.5f}, {4, 3, false, 0.5f, 0.5f, 0.5f, 0.5f},
    };
    for (const Row& row : rows) {
        KX_Settings::s_uNumberOfLocalPlayers = row.players;
        m_pxProfile->m_ucSplitScreenLayout = row.sideBySide ? 1 : 0;
        // The camera has no target; its index alone decides which engine camera and which part of
        // the screen it fills.
        KX_GameCamera camera(KX_GameCamera::kGuidNone, static_cast<int32_t>(row.index));
        camera.Update();
        const Tavik_ViewingArea& area = Tavik_Camera::s_axCameraStorage[row.index].m_xViewingArea;
        EXPECT_FLOAT_EQ(area.m_fWidth, row.width) << row.players << " players, camera " << row.index;
        EXPECT_FLOAT_EQ(area.m_fHeight, row.height) << row.players << " players, camera " << row.index;
        EXPECT_FLOAT_EQ(area.m_fX, row.x) << row.players << " players, camera " << row.index;
        EXPECT_FLOAT_EQ(area.m_fY, row.y) << row.players << " players, camera " << row.index;
    }
}

TEST_F(GameCameraTest, StandardFieldOfViewByScreenAndViewportShape) {
    struct Row {
        bool wide;
        float width, height, degrees;
    };
    // Without widescreen the angle is 62.5 degrees for either shape. With it, a wide area gets 75
    // and a tall one 65. The last row has height 0 and must give the wide value, not a division by
    // zero.
    const Row rows[] = {{false, 1.0f, 1.0f, 62.5f}, {false, 0.5f, 1.0f, 62.5f}, {true, 1.0f, 0.5f, 75.0f},
                        {true, 0.5f, 1.0f, 65.0f},  {true, 1.0f, 0.0f, 75.0f}};
    for (const Row& row : rows) {
        Tavik_Camera::s_bIsWidescreen = row.wide;
        Tavik_ViewingArea area;
        area.m_fWidth = row.width;
        area.m_fHeight = row.height;
        // The function takes no area as an argument; it reads the one of the current engine
        // camera, so that has to be set first.
        Tavik_Camera::SetViewingArea(area);
        EXPECT_NEAR(KX_GameCamera::GetStandardFOV(), row.degrees * kPi / 180.0f, 1.0e-6f) << row.width << "x" << row.height;
    }
}

TEST_F(GameCameraTest, ZoomLocksInWithTheRifleChipAndTargetAndFallsBackElsewhere) {
    player_body_test::TestWeapon* const weapon = m_pxPlayer->HoldTestWeapon(3);
    std::unique_ptr<player_target_test::Character> target(
        player_target_test::MakeCharacter(4242, Tavik_Vector_3(0.0f, 0.0f, 10.0f), true));
    weapon->SetAutoAimTarget(4242);
    // The zoom needs three things: a held weapon of this type, its chip, and a live target. The
    // upgrade level is what counts as having the chip installed, as the next check confirms.
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1, 1, m_pxPlayer->GetGuid());
    ASSERT_TRUE(m_pxPlayer->HasChipBeenInstalled(KX_BIOCHIP_DODEZA));
    KX_GameCamera* const camera = Camera();
    camera->SetMode(KX_GameCamera::MODE_LOCKED);
    // Three frames of 0.05 seconds are the 0.15 seconds the full zoom takes.
    Tavik_Timers::s_fGameTime = 0.05f;
    Frames(camera, 3);
    EXPECT_NEAR(camera->GetZoom(), KX_GameCamera::kLockedZoomLevel, 1.0e-5f) << "full zoom in 0.15 s";
    // Zoom divides the angle: half of the standard 62.5 degrees over the zoom level.
    EXPECT_NEAR(Tavik_Camera::s_axCameraStorage[0].m_fHalfHorizontalFOV,
                0.5f * 62.5f * kPi / 180.0f / KX_GameCamera::kLockedZoomLevel, 1.0e-5f);
    camera->SetMode(KX_GameCamera::MODE_AIM);
    camera->Update();
    // Leaving the locked view gives back a third of 0.6667 per frame, about 0.222. After three
    // more frames the zoom must rest at exactly 1.0 and not fall below it.
    EXPECT_NEAR(camera->GetZoom(), KX_GameCamera::kLockedZoomLevel - 0.6666667f / 3.0f, 1.0e-5f);
    Frames(camera, 3);
    EXPECT_FLOAT_EQ(camera->GetZoom(), 1.0f);

    // Without a target the locked view holds its zoom; the first-person view leaves it to the owner.
    camera->SetZoom(1.3f);
    // No character answers to 999, so the weapon has no target and the locked view must leave 1.3
    // alone.
    weapon->SetAutoAimTarget(999);
    camera->SetMode(KX_GameCamera::MODE_LOCKED);
    camera->Update();
    EXPECT_FLOAT_EQ(camera->GetZoom(), 1.3f);
    // The value lies outside the range used by the locked view, so a clamp or an easing step in
    // first person would show.
    camera->SetZoom(4.0f);
    camera->SetMode(KX_GameCamera::MODE_FIRST_PERSON);
    camera->Update();
    EXPECT_FLOAT_EQ(camera->GetZoom(), 4.0f);
}

// How far the weapon's own target point lies from the middle of camera 0's picture, across.
float TargetOffCentre(const KX_Weapon& weapon) {
    Tavik_Vector_3 point;
    // A fatal assertion is only possible in functions that return nothing. This one records the
    // failure and returns 0, and the test counts as failed either way.
    if (!weapon.GetAutoAimTargetPosition(point)) {
        ADD_FAILURE() << "no target point";
        return 0.0f;
    }
    // Projection uses the current engine camera, so camera 0 is chosen first. The point is
    // replaced by its screen coordinates, where 0.5 is the middle.
    Tavik_Camera::SetCurrentCamera(0);
    Tavik_Camera::ProjectWorldCoordsToScreenSpace(point, false);
    return point.x - 0.5f;
}

TEST_F(GameCameraTest, TheLockedViewTurnsTowardsTheTargetsRealPointAndHoldsOnceItIsGone) {
    player_body_test::TestWeapon* const weapon = m_pxPlayer->HoldTestWeapon(3);
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1, 1, m_pxPlayer->GetGuid());
    // Off to one side of the view and well ahead; the weapon itself is held at the player.
    auto* const target = player_target_test::MakeCharacter(4242, Tavik_Vector_3(3.0f, 0.0f, 12.0f), true);
    weapon->SetAutoAimTarget(4242);
    KX_GameCamera* const camera = Camera();
    camera->SetMode(KX_GameCamera::MODE_LOCKED);
    Tavik_Timers::s_fGameTime = 0.05f;
    // The first update fixes the starting view. The target must still be clearly off centre after
    // it, or the later comparison would have nothing to measure.
    camera->Update();
    const float first = TargetOffCentre(*weapon);
    ASSERT_GT(std::fabs(first), 0.02f);
    // Thirty frames are 1.5 seconds. The test asks only for less than half the first offset, so it
    // does not depend on the exact turning speed.
    Frames(camera, 30);
    const float later = TargetOffCentre(*weapon);
    EXPECT_LT(std::fabs(later), 0.5f * std::fabs(first)) << "the view has swung onto the target";

    // The target leaves the world while the weapon still names it: the view stops steering.
    delete target;
    // The weapon still names 4242, which no longer leads to a character. Both angles are kept to
    // show that the view stays exactly still and does not swing to a stale or empty point.
    const float yaw = camera->GetEulerAngles().y;
    const float pitch = camera->GetEulerAngles().x;
    Frames(camera, 3);
    EXPECT_FLOAT_EQ(camera->GetEulerAngles().y, yaw);
    EXPECT_FLOAT_EQ(camera->GetEulerAngles().x, pitch);
}

TEST_F(GameCameraTest, AViewportOfNoHeightLeavesTheFieldOfViewAsItWas) {
    Tavik_ViewingArea flat;
    flat.m_fHeight = 0.0f;
    KX_GameCamera camera(KX_GameCamera::kGuidNone, 0);
    // The first call works with the normal area and gives the value to compare with. The second
    // sees a height of 0, for which no aspect ratio exists, and must change nothing.
    camera.UpdateFOV();
    const float before = Tavik_Camera::s_axCameraStorage[0].m_fHalfHorizontalFOV;
    Tavik_Camera::SetViewingArea(flat);
    camera.UpdateFOV();
    EXPECT_EQ(Tavik_Camera::s_axCameraStorage[0].m_fHalfHorizontalFOV, before);
    // Dividing by the height would have stored an infinite ratio, which would then spoil any
    // projection made with it.
    EXPECT_TRUE(std::isfinite(Tavik_Camera::s_axCameraStorage[0].m_fAspectRatio));
}

TEST_F(GameCameraTest, TheSweepStopsAtAWallBehindTheFocusAndSmoothsInFastOutSlowly) {
    KX_GameCamera camera(m_pxPlayer->GetGuid(), 0);
    ASSERT_NE(camera.GetCollisionObject(), nullptr);
    // A wall across z = -2.0 behind a focus at the origin.
    static const Tavik_Collision_Box wall(-5.0f, 5.0f, -5.0f, 5.0f, -0.5f, 0.5f);
    Tavik_Dynamic_Object* obstacle = nullptr;
    // The box is one unit thick and centred at z = -2.5, so its near face lies at -2.0. It is
    // static because the object keeps pointing to the shape it is given.
    Tavik_Dynamics_System::AllocateDynamicsBlock(obstacle, TAVIK_DYNAMIC_BLOCK_STATIC);
    ASSERT_NE(obstacle, nullptr);
    obstacle->SetPosition(Tavik_Vector_3(0.0f, 0.0f, -2.5f));
    obstacle->SetCollisionObject(&wall);
    // The tree is built once the obstacle has its place and shape, so that the sweep can find it
    // there.
    Tavik_Dynamics_System::CreateStaticObjectAABBTree();

    const Tavik_Vector_3 focus(0.0f, 0.0f, 0.0f);
    const Tavik_Vector_3 wanted(0.0f, 0.0f, -5.0f);
    Tavik_Vector_3 place;
    // After a restart the next result is taken over directly, without easing. That way the wall
    // distance itself is tested and not a step towards it.
    camera.Restart();
    camera.UpdateDynamics(focus, wanted, &place);
    // The box (half size 0.15) stops at the wall: in front of z = -2.0 by its half size.
    EXPECT_NEAR(place.z, -1.85f, 0.02f) << "snapped to the wall";
    // The sweep leaves its own box switched off, so the camera does not act as an obstacle between
    // sweeps.
    EXPECT_TRUE(camera.GetCollisionObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));

    // Eased out at 1 per second of the distance still to go.
    camera.Update();  // ends the snap
    const float start = camera.GetSmoothedDistance();
    Tavik_Timers::s_fGameTime = 0.1f;
    // The last two numbers are the wanted and the free distance. With both at 5 the way is clear,
    // and a tenth of the gap is covered: from 2.0, for example, to 2.3.
    camera.InterpolatePos(focus, Tavik_Vector_3(0.0f, 0.0f, -1.0f), 5.0f, 5.0f, &place);
    EXPECT_NEAR(camera.GetSmoothedDistance(), start + 0.1f * (5.0f - start), 1.0e-5f) << "easing out";
    // Pulled in at 20 per second: two thirds of the way in a tenth... capped at the whole way.
    camera.InterpolatePos(focus, Tavik_Vector_3(0.0f, 0.0f, -1.0f), 5.0f, 1.0f, &place);
    // A rate of 20 over 0.1 seconds gives 2, more than the whole way. The cap at 1 makes the
    // distance land on 1.0 instead of shooting past it towards the focus.
    EXPECT_NEAR(camera.GetSmoothedDistance(), 1.0f, 1.0e-5f);
    EXPECT_NEAR(place.z, -1.0f, 1.0e-5f);
    // A paused frame moves nothing.
    Tavik_Timers::s_fGameTime = 0.0f;
    // The free distance is now 4, so any movement would show. A frame of length 0 must not apply
    // the smallest step used below.
    camera.InterpolatePos(focus, Tavik_Vector_3(0.0f, 0.0f, -1.0f), 5.0f, 4.0f, &place);
    EXPECT_NEAR(camera.GetSmoothedDistance(), 1.0f, 1.0e-6f);
    // The smallest step still moves a little.
    Tavik_Timers::s_fGameTime = 1.0e-5f;
    // The rate times 1.0e-5 seconds would be next to nothing, so the factor is raised to 0.001. Of
    // the 3 units still to go that is 0.003.
    camera.InterpolatePos(focus, Tavik_Vector_3(0.0f, 0.0f, -1.0f), 5.0f, 4.0f, &place);
    EXPECT_NEAR(camera.GetSmoothedDistance(), 1.0f + 0.001f * 3.0f, 1.0e-5f);
}

TEST_F(GameCameraTest, ShakeSlotsStartTestsAndStops) {
    KX_GameCamera camera(KX_GameCamera::kGuidNone, 0);
    for (uint32_t slot = 0; slot < KX_GameCamera::kMaxShakes; ++slot) {
        camera.StartShake(0.1f, 10.0f, 1.0f);
    }
    EXPECT_EQ(camera.GetNumActiveShakes(), 8u);
    // The ninth shake has a different amplitude from the other eight. If it had replaced one of
    // them, the loop below would find 0.5 in that slot.
    camera.StartShake(0.5f, 10.0f, 1.0f, KX_GameCamera::kGuidNone, 10.0f);
    EXPECT_EQ(camera.GetNumActiveShakes(), 8u) << "a ninth is dropped";
    for (uint32_t slot = 0; slot < KX_GameCamera::kMaxShakes; ++slot) {
        EXPECT_FLOAT_EQ(camera.GetShake(slot).m_fBaseAmplitude, 0.1f);
    }
    // The shakes were started without naming an id, so this also shows that stopping all of them
    // reaches the plain ones.
    camera.StopShake(KX_GameCamera::kAllShakes);
    EXPECT_EQ(camera.GetNumActiveShakes(), 0u) << "plain shakes carry id 999";

    // The point form: no engine camera within the radius, nothing starts.
    Tavik_Camera::SetCurrentCamera(0);
    // This is now the only engine camera near the shakes; the others still stand 1000 away. A
    // point at 20 is outside the radius of 10, and one at 5 is inside.
    Tavik_Camera::SetPosition(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    camera.StartShake(0.1f, 30.0f, 0.75f, Tavik_Vector_3(20.0f, 0.0f, 0.0f), 10.0f);
    EXPECT_EQ(camera.GetNumActiveShakes(), 0u);
    camera.StartShake(0.1f, 30.0f, 0.75f, Tavik_Vector_3(5.0f, 0.0f, 0.0f), 10.0f);
    ASSERT_EQ(camera.GetNumActiveShakes(), 1u);
    // Once running, beyond the radius it keeps going with amplitude 0.
    KX_CameraShake shake = camera.GetShake(0);
    // The shake sits at x = 5, so this place is 25 away from it. Distance silences a running shake
    // but does not end it, so it can be felt again on coming back.
    const Tavik_Vector_3 far(30.0f, 0.0f, 0.0f);
    shake.Update(&far);
    EXPECT_TRUE(shake.m_bActive);
    EXPECT_FLOAT_EQ(shake.m_fAmplitude, 0.0f);
    const Tavik_Vector_3 near(0.0f, 0.0f, 0.0f);
    shake.Update(&near);
    // The camera is 5 away with a radius of 10, which halves the strength. The time is one frame,
    // from the update before, since the amplitude is worked out before this frame is added.
    EXPECT_NEAR(shake.m_fAmplitude, 0.1f * (1.0f - kFrame / 0.75f) * 0.5f, 1.0e-6f);

    // The hard landing's shake: id 999, radius 0, starts and stays silent.
    KX_GameCamera landing(KX_GameCamera::kGuidNone, 0);
    // A radius of 0 does not prevent this start, but no distance gives any strength, so the slot
    // is used and its amplitude stays 0.
    landing.StartShake(0.2f, 20.0f, 0.5f, KX_GameCamera::kGuidNone, 0.0f);
    ASSERT_EQ(landing.GetNumActiveShakes(), 1u);
    KX_CameraShake silent = landing.GetShake(0);
    silent.Update(&near);
    EXPECT_TRUE(silent.m_bActive);
    EXPECT_FLOAT_EQ(silent.m_fAmplitude, 0.0f);

    // An anchor that names nothing: the start test fails.
    landing.StartShake(0.2f, 20.0f, 0.5f, 12345u, 100.0f);
    // The count stays at the one silent shake, so an anchor that cannot be found takes no slot.
    EXPECT_EQ(landing.GetNumActiveShakes(), 1u);
}

TEST_F(GameCameraTest, ShakesDecayEndUnappliedAndFollowAVanishingAnchor) {
    KX_CameraShake shake;
    // The fields are filled in directly, so the decay can be tested without a camera. Being
    // unanchored, the shake is not weakened by distance.
    shake.m_bActive = true;
    shake.m_bUnanchored = true;
    shake.m_fBaseAmplitude = 0.2f;
    shake.m_fFrequency = 10.0f;
    shake.m_fDuration = 0.25f;
    Tavik_Timers::s_fGameTime = 0.1f;
    const Tavik_Vector_3 origin;
    shake.Update(&origin);
    // The first update works with elapsed 0 and then counts 0.1; the second works with 0.1 and
    // counts 0.2. The amplitude is therefore 0.2 * 0.6 = 0.12.
    shake.Update(&origin);
    // t = 0.2 after two frames; this frame's amplitude used elapsed 0.1.
    EXPECT_NEAR(shake.m_fAmplitude, 0.2f * (1.0f - 0.1f / 0.25f), 1.0e-6f);
    // The angles use the elapsed time already counted on, 0.2, while the amplitude still comes
    // from 0.1. The three axes swing at different speeds and strengths, so the wobble does not run
    // along one line. For x this gives 0.12 * sin 2, about 0.109.
    const Tavik_Euler_3 angles = shake.GetAngles();
    const float a = shake.m_fAmplitude;
    EXPECT_NEAR(angles.x, a * std::sin(10.0f * 0.2f), 1.0e-6f);
    EXPECT_NEAR(angles.y, 0.3f * a * std::sin(0.7f * 10.0f * 0.2f), 1.0e-6f);
    EXPECT_NEAR(angles.z, 0.5f * a * std::sin(2.3f * 10.0f * 0.2f), 1.0e-6f);
    shake.Update(&origin);
    EXPECT_TRUE(shake.m_bActive) << "elapsed 0.2 is not past 0.25";
    // The end is tested before the frame is counted, so a shake of 0.25 seconds ends in the fourth
    // update, when elapsed has reached 0.3.
    shake.Update(&origin);
    EXPECT_FALSE(shake.m_bActive) << "elapsed 0.3 passed the duration";

    // The camera does not apply a slot that ends in this frame.
    KX_GameCamera* const camera = Camera();
    // The duration is shorter than one frame, so the shake is applied in the first update and ends
    // in the second.
    camera->StartShake(0.5f, 10.0f, 0.05f);
    Tavik_Timers::s_fGameTime = 0.1f;
    camera->Update();  // elapsed 0 -> 0.1, applied
    camera->Update();  // elapsed 0.1 > 0.05: ends, not applied
    // The orientation has to equal the plain angles. Applying a slot in the frame in which it ends
    // would leave the view tilted with nothing to put it back.
    ExpectMatrixNear(camera->GetOrientation(), KX_GameCamera::EulerToMatrix(camera->GetEulerAngles()), "no wobble left");
    EXPECT_EQ(camera->GetNumActiveShakes(), 0u);

    // An entity anchor that goes away ends the slot at its next update.
    Tavik_Camera::SetCurrentCamera(0);
    Tavik_Camera::SetPosition(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    KX_GameCamera anchored(KX_GameCamera::kGuidNone, 0);
    // The player stands at the origin, well within 50 units of camera 0, so the start succeeds.
    anchored.StartShake(0.1f, 10.0f, 0.0f, m_pxPlayer->GetGuid(), 50.0f);
    ASSERT_EQ(anchored.GetNumActiveShakes(), 1u);
    KX_CameraShake copy = anchored.GetShake(0);
    // The anchor is changed in a copy of the slot, which has the same effect as an entity going
    // away and leaves the player in place. Nothing answers to this id, so the next update must end
    // the shake.
    copy.m_uAnchorID = 777777u;
    copy.Update(&origin);
    EXPECT_FALSE(copy.m_bActive);
}

TEST_F(GameCameraTest, StartForAllPlayersShakesEveryLocalCamera) {
    Tavik_Camera::SetNumberOfCameras(2);
    // Camera 1 is brought to the origin while camera 0 stays far off. The shake then starts for
    // both players although only one of the two views is close.
    Tavik_Camera::SetCurrentCamera(1);
    Tavik_Camera::SetPosition(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    // The waiting GUID is put aside while the second player is made and put back afterwards, so
    // that player does not use it up.
    const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
    Tavik_Entity_System::NextClientGuid = KX_ClientActor_Player::kGuidNone;
    auto* const second = new player_body_test::BodyPlayer(1);
    Tavik_Entity_System::NextClientGuid = waiting;
    second->InitialiseClientPlayer();
    ASSERT_NE(second->GetCamera(), nullptr);
    // Only camera 1 is near: the start test runs over every engine camera for both.
    KX_CameraShake::StartForAllPlayers(0.085f, 30.0f, 0.75f, Tavik_Vector_3(1.0f, 0.0f, 0.0f), 5.0f);
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetNumActiveShakes(), 1u);
    EXPECT_EQ(second->GetCamera()->GetNumActiveShakes(), 1u);
    // The point is 99 units from camera 1 and 900 from camera 0, with a radius of 5. No new shake
    // starts and the count stays at 1.
    KX_CameraShake::StartForAllPlayers(0.085f, 30.0f, 0.75f, Tavik_Vector_3(100.0f, 0.0f, 0.0f), 5.0f);
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetNumActiveShakes(), 1u);
}

TEST_F(GameCameraTest, TheAimViewPullsInWhenThePlayerStandsAndOutWithSpeed) {
    KX_GameCamera* const camera = Camera();
    camera->SetMode(KX_GameCamera::MODE_AIM);
    struct Row {
        float speed, scale;
    };
    // The scale runs from half the distance at rest to the full distance at speed 6 and stays
    // there: 0.5 + 0.5 * speed / 6. At speed 3 that is 0.75, so the camera stands 3 behind instead
    // of 4.
    const Row rows[] = {{0.0f, 0.5f}, {3.0f, 0.75f}, {6.0f, 1.0f}, {9.0f, 1.0f}};
    for (const Row& row : rows) {
        // A restart keeps the speed smoothed in one row from leaking into the next.
        camera->Restart();
        m_pxPlayer->Body()->SetLinVelocity(Tavik_Vector_3(row.speed, 0.0f, 0.0f));
        Tavik_Timers::s_fGameTime = 0.5f;  // rate 1: settles in one frame
        Tavik_Vector_3 pivot;
        Tavik_Vector_3 offset;
        // From standing, settle in two frames (the first snaps).
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(camera->UpdatePlayerPosition(pivot, offset));
        }
        EXPECT_NEAR(offset.z, -4.0f * row.scale, 1.0e-4f) << row.speed;
    }
    // Slowing from 6 to 0: two thirds of the gap per full-rate frame.
    camera->Restart();
    Tavik_Vector_3 pivot;
    Tavik_Vector_3 offset;
    // The first call after the restart takes the speed of 6 over at once; the second has to ease
    // towards 0.
    m_pxPlayer->Body()->SetLinVelocity(Tavik_Vector_3(6.0f, 0.0f, 0.0f));
    camera->UpdatePlayerPosition(pivot, offset);
    m_pxPlayer->Body()->SetLinVelocity(Tavik_Vector_3());
    camera->UpdatePlayerPosition(pivot, offset);
    // Four of the six units go in one frame, leaving 2. The frame length is still the 0.5 seconds
    // set in the loop.
    EXPECT_NEAR(camera->GetSmoothedSpeed(), 2.0f, 1.0e-4f);
}

TEST_F(GameCameraTest, TheAimViewClampsPitchTheLockedViewDoesNot) {
    KX_GameCamera* const camera = Camera();
    // A pitch of 1.2 radians is about 69 degrees, beyond the 45 at which the aim view stops.
    const Tavik_Quat steep = KX_GameCamera::MatrixToQuaternion(KX_GameCamera::EulerToMatrix(Tavik_Euler_3(1.2f, 0.0f, 0.0f)));
    camera->SetMode(KX_GameCamera::MODE_AIM);
    // With true the orientation takes effect at once instead of being turned towards, so one
    // update is enough to see the clamp.
    camera->SetQuaternion(steep, true);
    camera->Update();
    EXPECT_NEAR(camera->GetEulerAngles().x, 0.25f * kPi, 1.0e-5f);
    camera->SetMode(KX_GameCamera::MODE_LOCKED);
    // The steep orientation is set again because the aim view has cut it down. Otherwise the
    // locked view would pass without ever having been given 1.2.
    camera->SetQuaternion(steep, true);
    camera->Update();
    EXPECT_NEAR(camera->GetEulerAngles().x, 1.2f, 1.0e-5f);
}

TEST_F(GameCameraTest, TheDamageVolumesFreezeHoldsTheViewUntilAModeChangeOrRestart) {
    KX_GameCamera* const camera = Camera();
    camera->SetMode(KX_GameCamera::MODE_AIM);
    camera->Update();
    const Tavik_Vector_3 held = camera->GetPosition();
    // The message goes through the player's own handler, so the test covers the way from the
    // damage volume's message to the camera and not just the setter.
    Tavik_Message freeze;
    freeze.m_usID = 0x8095;
    freeze.m_uDestination = m_pxPlayer->GetGuid();
    freeze.m_uSource = m_pxPlayer->GetGuid();
    EXPECT_TRUE(m_pxPlayer->HandleMessage(&freeze));
    ASSERT_TRUE(camera->IsHoldingPosition());
    // Positive y is down, so the player drops 6 units. Both his position and his body are moved so
    // that they agree.
    m_pxPlayer->m_xPlayerPosition = Tavik_Vector_3(0.0f, 6.0f, 0.0f);
    m_pxPlayer->Body()->SetPosition(m_pxPlayer->m_xPlayerPosition);
    Frames(camera, 3);
    ExpectNear(camera->GetPosition(), held, "frozen in place");
    // Two ways of letting go are tested one after the other, so the hold is set again by hand
    // before the second.
    camera->Restart();
    EXPECT_FALSE(camera->IsHoldingPosition());
    camera->SetHoldPosition(true);
    camera->SetMode(KX_GameCamera::MODE_AIM);
    EXPECT_FALSE(camera->IsHoldingPosition()) << "even the same mode lets go";
    camera->Update();
    // The view must come down by more than 3 units. A camera still holding its place would not
    // have moved at all.
    EXPECT_GT(camera->GetPosition().y, held.y + 3.0f) << "following the player down again";
}

TEST_F(GameCameraTest, PivotHeightFrozenSlotsAndTheDeadPlayersOrbit) {
    KX_GameCamera* const camera = Camera();
    camera->SetMode(KX_GameCamera::MODE_AIM);
    Tavik_Vector_3 pivot;
    Tavik_Vector_3 offset;
    // Eyes (by the target offset) 1.75 above the feet: the pivot goes 2.0 up; at 1.0 above, 1.5 up.
    camera->Restart();
    camera->UpdatePlayerPosition(pivot, offset);
    EXPECT_FLOAT_EQ(pivot.y, -2.0f);
    camera->SetThirdPersonTargetOffset(Tavik_Vector_3(0.0f, -1.0f, 0.0f));
    camera->Restart();
    camera->UpdatePlayerPosition(pivot, offset);
    EXPECT_FLOAT_EQ(pivot.y, -1.5f);
    // The target offset is still the low one, which by itself gives 1.5. That the first three
    // slots reach 2.0 shows that the slot overrides the height of the eyes.
    for (const uint32_t slot : {26u, 27u, 77u, 89u, 90u}) {
        m_pxPlayer->SetPrimaryAnimNumber(slot);
        camera->Restart();
        camera->UpdatePlayerPosition(pivot, offset);
        // A frozen slot (89, 90) keeps the height it had; the others snap to -2.0.
        if (!KX_GameCamera::IsTrackingFrozenSlot(slot)) {
            EXPECT_FLOAT_EQ(camera->GetVerticalOffset(), -2.0f) << slot;
        }
    }
    // Peek firing: the tracked position and focus stay while the player moves.
    m_pxPlayer->SetPrimaryAnimNumber(0);
    // The camera settles with the player in slot 0, so the values noted below are those the frozen
    // slot has to keep.
    camera->Restart();
    camera->UpdatePlayerPosition(pivot, offset);
    const Tavik_Vector_3 tracked = camera->GetTrackedPosition();
    const Tavik_Vector_3 focus = camera->GetFocus();
    m_pxPlayer->SetPrimaryAnimNumber(50);
    // The move of 3 units would be tracked in an ordinary slot. In slot 50 both the tracked place
    // and the focus must ignore it.
    m_pxPlayer->m_xPlayerPosition = Tavik_Vector_3(3.0f, 0.0f, 0.0f);
    camera->UpdatePlayerPosition(pivot, offset);
    ExpectNear(camera->GetTrackedPosition(), tracked, "frozen tracking");
    ExpectNear(camera->GetFocus(), focus, "frozen focus");

    // Height follows at 6 units per second when the player rides nothing.
    m_pxPlayer->SetPrimaryAnimNumber(0);
    m_pxPlayer->m_xPlayerPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    // The restart and one update put the tracked height at 0, so the step measured below starts
    // from a known place.
    camera->Restart();
    camera->Update();
    m_pxPlayer->m_xPlayerPosition = Tavik_Vector_3(0.0f, -2.0f, 0.0f);
    Tavik_Timers::s_fGameTime = 0.1f;
    camera->UpdatePlayerPosition(pivot, offset);
    // The player is 2 units higher, and one frame covers 6 * 0.1 = 0.6 of it. Negative y is up.
    EXPECT_NEAR(camera->GetTrackedPosition().y, -0.6f, 1.0e-5f);

    // Dead: the orbit centre is 0.75 above the body.
    m_pxPlayer->SetHealth(0.0f);
    // The orbit goes by the body itself, at -2.0, and not by the tracked height, which has only
    // reached about -0.6. Hence -2.75.
    camera->UpdatePlayerPosition(pivot, offset);
    ExpectNear(pivot, Tavik_Vector_3(0.0f, -2.75f, 0.0f), "dead");
}

// A body with an "eyes" marker: the camera looks out from the marker turned with the player, straight
// above his feet, held inside his box (0.2 in from its top); the pivot rises to 2.0 while the eyes are at
// least 1.5 up and to 1.5 below that. The marker's own sideways and forward place is dropped.
TEST_F(GameCameraTest, TheAimViewLooksOutFromTheEyesMarkerHeldInsideTheBody) {
    // The marker starts at no particular place, since each row writes its own position into the
    // skin.
    Tavik_Hierarchy_Skin* const skin = actor_world::MakeOneBoneSkin("camera_eyes_body", {{"eyes", {}}});
    ASSERT_NE(skin, nullptr);
    m_pxPlayer->SetSkin(Tavik_GetHashID("camera_eyes_body"));
    ASSERT_NE(m_pxPlayer->GetPosableAnimation(), nullptr);
    // Feet away from the origin make sure that places are worked out relative to the player. With
    // the origin, a forgotten offset would not show.
    const Tavik_Vector_3 feet(2.0f, -1.0f, 3.0f);
    m_pxPlayer->GiveBody(feet);
    // Turned a quarter: the marker's forward offset would land on x.
    const Tavik_Matrix_3x3 turned = KX_GameCamera::EulerToMatrix(Tavik_Euler_3(0.0f, 0.5f * kPi, 0.0f));
    m_pxPlayer->SetFacing(turned);
    // The marker is read through the posed bones, so they are brought up to date at this place and
    // facing before the camera asks for them.
    m_pxPlayer->GetPosableAnimation()->Render(feet, turned,
                                              Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY |
                                                  Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES);
    KX_GameCamera* const camera = Camera();
    camera->SetMode(KX_GameCamera::MODE_AIM);
    struct Row {
        const char* name;
        bool crouched;
        Tavik_Vector_3 marker;
        float focusHeight;  // above the feet
        float pivotHeight;
    };
    // The height is first held to 0.2 below the top of the box: 2.3 becomes 1.8 standing and 1.6
    // becomes 1.1 crouched. The pivot then goes by the height after that limit, so the crouched
    // row gets 1.5 although its marker is above 1.5.
    const Row rows[] = {
        {"eyes in the box, tall", false, {0.1f, -1.7f, 0.3f}, 1.7f, 2.0f},
        {"eyes above the box", false, {0.1f, -2.3f, 0.3f}, 1.8f, 2.0f},
        {"eyes low in the box", false, {0.1f, -1.2f, 0.3f}, 1.2f, 1.5f},
        {"crouched, eyes above the low box", true, {0.1f, -1.6f, 0.3f}, 1.1f, 1.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the position within the skin changes, so the bones posed above serve all rows. The
        // marker's 0.1 and 0.3 are not zero, so the checks on x and z would catch them being used.
        skin->m_pxMarkers[0].m_xPos = row.marker;
        m_pxPlayer->SetCrouched(row.crouched);  // the rows stand first, then crouch
        // Without a restart the focus and pivot would ease from the previous row's heights, and
        // the exact values could not be expected.
        camera->Restart();
        Tavik_Vector_3 pivot;
        Tavik_Vector_3 offset;
        ASSERT_TRUE(camera->UpdatePlayerPosition(pivot, offset));
        ExpectNear(camera->GetFocus(), Tavik_Vector_3(feet.x, feet.y - row.focusHeight, feet.z), "focus");
        ExpectNear(pivot, Tavik_Vector_3(feet.x, feet.y - row.pivotHeight, feet.z), "pivot");
    }
    // A body whose marker has another name: the focus is the camera's target offset again (1.75 up).
    skin->m_pxMarkers[0].m_uNameHash = Tavik_GetHashID("ears");
    camera->Restart();
    Tavik_Vector_3 pivot;
    Tavik_Vector_3 offset;
    ASSERT_TRUE(camera->UpdatePlayerPosition(pivot, offset));
    EXPECT_FLOAT_EQ(camera->GetFocus().y, feet.y - 1.75f);
}

TEST_F(GameCameraTest, FadeFallsAsTheCameraNearsTheEyes) {
    // Up to 0.45 the body is fully faded, and from 1.3 on it is fully shown. Between them the
    // share of the way is squared: 0.875 is half way, which gives 0.25 and not 0.5.
    EXPECT_FLOAT_EQ(KX_GameCamera::FadeForDistance(0.45f), 0.0f);
    EXPECT_FLOAT_EQ(KX_GameCamera::FadeForDistance(0.2f), 0.0f);
    EXPECT_NEAR(KX_GameCamera::FadeForDistance(0.875f), 0.25f, 1.0e-6f);
    EXPECT_FLOAT_EQ(KX_GameCamera::FadeForDistance(1.3f), 1.0f);
    EXPECT_FLOAT_EQ(KX_GameCamera::FadeForDistance(5.0f), 1.0f);
}

TEST_F(GameCameraTest, EdgePushingTurnsByTheCursorsPushIntoTheMargin) {
    KX_GameCamera* const camera = Camera();
    camera->SetMode(KX_GameCamera::MODE_AIM);
    Tavik_Timers::s_fGameTime = 0.1f;
    struct Row {
        float aimX;
        float yawPerSecond;
    };
    // The speed grows with the share of the margin covered: at 0.95 the cursor is 0.15 into a
    // margin of 0.2, three quarters, so 1.5 of the full 2.0 radians per second. The left side
    // mirrors this with a negative sign.
    const Row rows[] = {{0.5f, 0.0f}, {0.95f, 1.5f}, {1.0f, 2.0f}, {0.0f, -2.0f}, {0.05f, -1.5f}};
    for (const Row& row : rows) {
        // Pushing adds to the angles, so they go back to zero before each measurement and the
        // result is one frame's turn.
        camera->SetEulerAngles(Tavik_Euler_3());
        m_pxPlayer->m_xAimPosition.Set(row.aimX, 0.5f);
        camera->UpdateEdgePushing();
        EXPECT_NEAR(camera->GetEulerAngles().y, row.yawPerSecond * 0.1f, 1.0e-5f) << row.aimX;
        EXPECT_FLOAT_EQ(camera->GetEulerAngles().x, 0.0f);
    }
    // Held at the edge: after 0.2 s the turn speeds up, 2.5 times from 1.2 s on.
    m_pxPlayer->m_xAimPosition.Set(1.0f, 0.5f);
    camera->SetEulerAngles(Tavik_Euler_3());
    // Twelve frames of 0.1 seconds give exactly 1.2, so none of the pushing towards the left in
    // the last rows is counted here.
    for (int frame = 0; frame < 12; ++frame) {
        camera->UpdateEdgePushing();
    }
    EXPECT_NEAR(camera->GetEdgePushTime(), 1.2f, 1.0e-4f);
    camera->SetEulerAngles(Tavik_Euler_3());
    camera->UpdateEdgePushing();
    // Full push, full speed-up, one frame: 2.0 * 2.5 * 0.1 = 0.5.
    EXPECT_NEAR(camera->GetEulerAngles().y, 2.0f * 2.5f * 0.1f, 1.0e-5f);
    // The turn is capped at 7.5 radians per second.
    m_pxProfile->m_fHorizontalSensitivity = 2.0f;
    camera->SetEulerAngles(Tavik_Euler_3());
    camera->UpdateEdgePushing();
    EXPECT_NEAR(camera->GetEulerAngles().y, 0.75f, 1.0e-5f);
    // Mirrored, by the multiplayer rule and by the cheat in a story game.
    m_pxProfile->m_fHorizontalSensitivity = 1.0f;
    // At 0.95 the cursor is short of the very edge, and the turn is the plain 1.5 per second
    // again, without the speed-up built up before. Mirrored, it changes sign.
    m_pxPlayer->m_xAimPosition.Set(0.95f, 0.5f);
    KX_CheatSystem::s_abCheatStatus[2] = true;
    camera->SetEulerAngles(Tavik_Euler_3());
    camera->UpdateEdgePushing();
    EXPECT_NEAR(camera->GetEulerAngles().y, -0.15f, 1.0e-5f);
    // The cheat goes off before the multiplayer rule comes on, so each source of mirroring is
    // shown to work by itself.
    KX_CheatSystem::s_abCheatStatus[2] = false;
    KX_Settings::s_eGameType = 1;
    KX_GameRules::s_bMPMirrorWorld = true;
    camera->SetEulerAngles(Tavik_Euler_3());
    camera->UpdateEdgePushing();
    EXPECT_NEAR(camera->GetEulerAngles().y, -0.15f, 1.0e-5f);
    // The game type is set back here, because this class's own TearDown does not touch it.
    KX_Settings::s_eGameType = 0;
    // Up: the pitch rises; a box as large as the screen pushes nothing (no division by zero).
    m_pxPlayer->m_xAimPosition.Set(0.5f, 0.0f);
    camera->SetEulerAngles(Tavik_Euler_3());
    camera->UpdateEdgePushing();
    // A full push upwards turns at 1.0 radian per second, half the sideways speed.
    EXPECT_NEAR(camera->GetEulerAngles().x, 0.1f, 1.0e-5f);
    // The box now fills the screen and the margin is 0. Measuring the push as a share of the
    // margin would be 0 divided by 0 with the cursor on the border, and the result would stay in
    // the angles.
    m_pxProfile->m_fHorizontalDeadZone = 1.0f;
    m_pxProfile->m_fVerticalDeadZone = 1.0f;
    m_pxPlayer->m_xAimPosition.Set(1.0f, 1.0f);
    camera->SetEulerAngles(Tavik_Euler_3());
    camera->UpdateEdgePushing();
    EXPECT_FLOAT_EQ(camera->GetEulerAngles().x, 0.0f);
    EXPECT_FLOAT_EQ(camera->GetEulerAngles().y, 0.0f);
}

TEST_F(GameCameraTest, TheSpectatorRisesWhenPulledClose) {
    // The focus is 1 above the feet and the camera 1 behind it. Closer than 1.5 the view is raised
    // by half of what is missing, 0.25, which puts it at -1.25.
    KX_GameCamera camera(m_pxPlayer->GetGuid(), 0);
    camera.SetThirdPersonTargetOffset(Tavik_Vector_3(0.0f, -1.0f, 0.0f));
    camera.SetThirdPersonCameraOffset(Tavik_Vector_3(0.0f, 0.0f, -1.0f));
    camera.SetMode(KX_GameCamera::MODE_SPECTATOR);
    camera.Update();
    // One unit from the focus: half the shortfall of 0.5 up.
    ExpectNear(camera.GetPosition(), Tavik_Vector_3(0.0f, -1.25f, -1.0f), "spectator");
}

TEST_F(GameCameraTest, FollowEntityTurnsTowardsTheEntityAndStays) {
    KX_GameCamera camera(m_pxPlayer->GetGuid(), 0);
    // The camera stands to one side of the player at the origin, so looking at him means facing
    // along +x. The first update after the mode change snaps, so the whole turn is there after one
    // frame.
    camera.SetPosition(Tavik_Vector_3(-10.0f, 0.0f, 0.0f));
    camera.SetMode(KX_GameCamera::MODE_FOLLOW_ENTITY);
    camera.Update();
    ExpectNear(camera.GetPosition(), Tavik_Vector_3(-10.0f, 0.0f, 0.0f), "stays");
    ExpectNear(camera.GetOrientation().GetColumn(2), Tavik_Vector_3(1.0f, 0.0f, 0.0f), "looks at the player");
    // The respawn view without a drop pod keeps slerping to the orientation its owner set.
    m_pxPlayer->m_xRespawnFocus = Tavik_Vector_3(4.0f, -3.0f, 2.0f);
    KX_GameCamera respawn(m_pxPlayer->GetGuid(), 0);
    // The place comes from the player's respawn focus, which is why that is set before the camera
    // is made.
    respawn.SetMode(KX_GameCamera::MODE_RESPAWN);
    // This update ends the snap of the mode change. Without it the turn below would be taken over
    // whole.
    respawn.Update();
    const Tavik_Quat turned = KX_GameCamera::MatrixToQuaternion(KX_GameCamera::EulerToMatrix(Tavik_Euler_3(0.0f, 1.0f, 0.0f)));
    // With false only the goal is set. The next update goes half way towards it, so a yaw of 1.0
    // reads 0.5.
    respawn.SetQuaternion(turned, false);
    respawn.Update();
    ExpectNear(respawn.GetPosition(), Tavik_Vector_3(4.0f, -3.0f, 2.0f), "respawn place");
    EXPECT_NEAR(KX_GameCamera::MatrixToEuler(respawn.GetOrientation()).y, 0.5f, 1.0e-5f);
}

// A gun whose arcs and angles the test sets.
class TestGun : public KX_ClientEntity_GunEmplacement {
public:
    // Made under the GUID given, as a create message's source would give it.
    static TestGun* Make(uint32_t guid, uint16_t classification) {
        Tavik_Message message{};
        // The counter is set for this one construction and put back to none, so the next entity
        // made does not receive the same GUID.
        Tavik_Entity_System::NextClientGuid = guid;
        auto* const gun = new TestGun(message, classification);
        Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
        return gun;
    }
    TestGun(const Tavik_Message& message, uint16_t classification) : KX_ClientEntity_GunEmplacement(message, classification) {}
    // Arc and pivot are read from fields, so a test can narrow or widen them between two calls on
    // the same gun.
    float GetMinYaw() const override { return m_fMinYaw; }
    float GetMaxYaw() const override { return m_fMaxYaw; }
    void GetCameraPivotPosition(Tavik_Vector_3& out) const override { out = m_xPivot; }
    float m_fMinYaw = -1.0f;
    float m_fMaxYaw = 1.0f;
    Tavik_Vector_3 m_xPivot{0.0f, -2.0f, 0.0f};
};

TEST_F(GameCameraTest, EmplacementClampsNarrowByHalfTheViewAndMachineGunsOrbitWithLag) {
    Tavik_Message message{};
    TestGun gun(message, KX_ClientEntity_GunEmplacement::kClassHeavyMachineGun);
    gun.SetBaseOrientation(KX_GameCamera::EulerToMatrix(Tavik_Euler_3(0.0f, 0.5f, 0.0f)));
    KX_GameCamera camera(gun.GetGuid(), 0);
    Tavik_Camera::SetCurrentCamera(0);
    // The clamp narrows the arc by half the current view, so the width is fixed at 1.0 to make
    // that half 0.5.
    Tavik_Camera::SetHorizontalFieldOfView(1.0f, 1.0f);
    camera.SetEulerAngles(Tavik_Euler_3(0.0f, 2.5f, 0.0f));
    camera.ClampToEmplacementLimits(&gun, false);
    // The arc of -1 to 1 lies around the gun's base yaw of 0.5, so it runs from -0.5 to 1.5 and
    // the request of 2.5 ends at 1.5.
    EXPECT_NEAR(camera.GetEulerAngles().y, 1.5f, 1.0e-5f) << "the arc's end";
    camera.SetEulerAngles(Tavik_Euler_3(0.0f, 2.5f, 0.0f));
    camera.ClampToEmplacementLimits(&gun, true);
    // The centre of the view has to stop half a view earlier so that its edge stays within the
    // arc: 1.5 - 0.5 = 1.0.
    EXPECT_NEAR(camera.GetEulerAngles().y, 1.0f, 1.0e-5f) << "narrowed by half the view";
    // With 0.4 to each side, taking off 0.5 would turn the limits round. The only sensible yaw
    // left is the middle of the arc.
    gun.m_fMinYaw = -0.4f;
    gun.m_fMaxYaw = 0.4f;
    camera.SetEulerAngles(Tavik_Euler_3(0.0f, 2.5f, 0.0f));
    camera.ClampToEmplacementLimits(&gun, true);
    EXPECT_NEAR(camera.GetEulerAngles().y, 0.5f, 1.0e-5f) << "an arc narrower than the view keeps the base yaw";
}

TEST_F(GameCameraTest, MachineGunViewsOrbitWithLagAndOnlyTheZovadazViewIsSwept) {
    // The camera finds its gun by GUID, so the gun has to be registered under the number the
    // camera is given.
    std::unique_ptr<TestGun> owned(TestGun::Make(7001, KX_ClientEntity_GunEmplacement::kClassHeavyMachineGun));
    TestGun& machineGun = *owned;
    ASSERT_EQ(KX_ClientEntity_GunEmplacement::FindEntity(7001), &machineGun);
    // A full circle keeps the arc from limiting anything, so only the lag is seen.
    machineGun.m_fMinYaw = -kPi;
    machineGun.m_fMaxYaw = kPi;
    machineGun.SetAimAngles(Tavik_Euler_3(0.0f, 0.4f, 0.0f));
    KX_GameCamera camera(machineGun.GetGuid(), 0);
    camera.SetFirstPersonCameraOffset(Tavik_Vector_3(0.0f, 0.0f, -3.0f));
    camera.SetMode(KX_GameCamera::MODE_SENTRY_GUN);
    EXPECT_NEAR(camera.GetEulerAngles().y, 0.0f, 1.0e-6f) << "the gun's base orientation";
    // The camera's angle differs from the gun's aim of 0.4, so the share each has in the orbit can
    // be told apart.
    camera.SetEulerAngles(Tavik_Euler_3(0.0f, 0.8f, 0.0f));
    camera.Update();
    // Three quarters of the camera's turn and a quarter of the gun's aim.
    const float orbit = 0.75f * 0.8f + 0.25f * 0.4f;
    // The orbit angle is 0.6 + 0.1 = 0.7. From the pivot 2 above the gun, 3 units back along that
    // angle lead to about -1.93 and -2.29. The view itself keeps 0.8, so it does not point
    // straight through the pivot.
    ExpectNear(camera.GetPosition(), Tavik_Vector_3(-3.0f * std::sin(orbit), -2.0f, -3.0f * std::cos(orbit)), "orbit");
    EXPECT_NEAR(camera.GetEulerAngles().y, 0.8f, 1.0e-5f) << "the view keeps the camera's own angles";

    // A wall 2.0 behind the pivot: the zovadaz view is pushed in front of it, the flak cannon's is not.
    static const Tavik_Collision_Box wall(-5.0f, 5.0f, -5.0f, 5.0f, -0.5f, 0.5f);
    Tavik_Dynamic_Object* obstacle = nullptr;
    Tavik_Dynamics_System::AllocateDynamicsBlock(obstacle, TAVIK_DYNAMIC_BLOCK_STATIC);
    ASSERT_NE(obstacle, nullptr);
    // The wall is centred at the pivot's height, and its near face lies 2.0 behind it, as in the
    // sweep test above.
    obstacle->SetPosition(Tavik_Vector_3(0.0f, -2.0f, -2.5f));
    obstacle->SetCollisionObject(&wall);
    Tavik_Dynamics_System::CreateStaticObjectAABBTree();
    std::unique_ptr<TestGun> zovadaz(TestGun::Make(7002, KX_ClientEntity_GunEmplacement::kClassZovadaz));
    KX_GameCamera swept(7002, 0);
    swept.SetMode(KX_GameCamera::MODE_SENTRY_GUN);
    swept.Update();
    EXPECT_NEAR(swept.GetPosition().z, -1.85f, 0.02f);
    // The wanted place is 2 above and 3 behind the pivot. The sweep shortens that line as a whole,
    // so the height shrinks by the same share as the depth: 2.0 * 1.85 / 3.0 is about 1.23.
    EXPECT_NEAR(swept.GetPosition().y, -2.0f - 2.0f * 1.85f / 3.0f, 0.02f);
    std::unique_ptr<TestGun> flak(TestGun::Make(7003, KX_ClientEntity_GunEmplacement::kClassFlakCannon));
    KX_GameCamera unswept(7003, 0);
    unswept.SetMode(KX_GameCamera::MODE_SENTRY_GUN);
    unswept.Update();
    // This place lies inside the wall, which reaches from z = -3.0 to -2.0. A sweep would have
    // stopped short of it, so landing there exactly shows that none is made.
    ExpectNear(unswept.GetPosition(), Tavik_Vector_3(0.0f, -3.8f, -2.5f), "flak");
}

TEST_F(GameCameraTest, AManZovadazInTheVolumeSlotIsSparedTheEdgePush) {
    std::unique_ptr<TestGun> zovadaz(TestGun::Make(7010, KX_ClientEntity_GunEmplacement::kClassZovadaz));
    std::unique_ptr<TestGun> flak(TestGun::Make(7011, KX_ClientEntity_GunEmplacement::kClassFlakCannon));
    KX_GameCamera* const camera = Camera();
    camera->SetMode(KX_GameCamera::MODE_AIM);
    Tavik_Timers::s_fGameTime = 0.1f;
    // The cursor stays at the right edge for all rows, so whether the view turns depends only on
    // the gun in the slot and the use flag.
    m_pxPlayer->m_xAimPosition.Set(1.0f, 0.5f);
    struct Row {
        const char* name;
        bool usingObject;
        uint32_t slot;
        bool pushed;
    };
    // The first row alone meets both conditions: the use flag is set and the slot names the
    // Zovadaz. Each of the others breaks one and has to be pushed as usual.
    const Row rows[] = {
        {"using the Zovadaz", true, 7010, false},
        {"the Zovadaz without the use bit", false, 7010, true},
        {"using another gun", true, 7011, true},
        {"using nothing in the slot", true, 999, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, row.usingObject);
        m_pxPlayer->SetBiochipVolumeGUID(row.slot);
        // The angles start from zero in each row, so a turn left over from the row before cannot
        // pass for a push in this one.
        camera->SetEulerAngles(Tavik_Euler_3());
        camera->Update();
        // Pushed: at least the plain 2 radians per second (a held edge speeds it up).
        if (row.pushed) {
            // Only a lower limit can be expected, because the time held at the edge may carry on
            // from row to row and speed the turn up.
            EXPECT_GE(camera->GetEulerAngles().y, 0.2f - 1.0e-5f);
        } else {
            EXPECT_FLOAT_EQ(camera->GetEulerAngles().y, 0.0f);
        }
    }
}

TEST_F(GameCameraTest, LeaningOutOfCoverMovesThePivotAndTheSniperViewAlongTheWall) {
    // A wall ahead (+z) facing the player; a left peek leans towards -x, where the weapon's eye goes too.
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 1.0f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 2.0f, 1.0f);
    m_pxPlayer->SetHugging(true);
    // The player is marked as having his camera placed already, so the SetCamera calls below start
    // from the view as it stands.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagCameraPlaced, true);
    KX_GameCamera* const camera = Camera();
    camera->SetMode(KX_GameCamera::MODE_AIM);
    Tavik_Vector_3 offset;
    Tavik_Vector_3 still;
    // The pivot before any lean is the reference for everything below, so the peek offset has to
    // be 0 at this point.
    ASSERT_TRUE(camera->UpdatePlayerPosition(still, offset));
    EXPECT_EQ(m_pxPlayer->GetPeekOffset(), 0.0f);

    // The player's own camera control leans the blend out while the peek plays.
    m_pxPlayer->SetPrimaryAnimNumber(15);
    // The blend moves a little with each call. Twenty are enough to reach the full lean of 0.75,
    // where it stays.
    for (int frame = 0; frame < 20; ++frame) {
        m_pxPlayer->SetCamera();
    }
    ASSERT_FLOAT_EQ(m_pxPlayer->GetPeekOffset(), 0.75f);
    Tavik_Vector_3 leaning;
    ASSERT_TRUE(camera->UpdatePlayerPosition(leaning, offset));
    // A positive lean moves the pivot along the wall towards negative x. The distance to the wall
    // must not change, hence the check on z.
    EXPECT_NEAR(leaning.x - still.x, -0.75f, 1.0e-5f);
    EXPECT_NEAR(leaning.z - still.z, 0.0f, 1.0e-5f);

    // The right peek leans the other way.
    m_pxPlayer->SetPrimaryAnimNumber(13);
    // From 0.75 to -0.75 is twice the way, so twice as many calls are made.
    for (int frame = 0; frame < 40; ++frame) {
        m_pxPlayer->SetCamera();
    }
    ASSERT_FLOAT_EQ(m_pxPlayer->GetPeekOffset(), -0.75f);
    ASSERT_TRUE(camera->UpdatePlayerPosition(leaning, offset));
    EXPECT_NEAR(leaning.x - still.x, 0.75f, 1.0e-5f);

    // The sniper view moves the same way, only while sniping in cover.
    camera->SetMode(KX_GameCamera::MODE_FIRST_PERSON);
    struct Row {
        const char* name;
        KX_PLAYER_STATE state;
        bool hugging;
        float x;
    };
    // The view moves only when the player is both sniping and against the wall. The other two rows
    // take away one condition each and must give 0, although the lean itself has not changed.
    const Row rows[] = {
        {"sniping in cover", KX_PLAYER_STATE_SNIPING, true, 0.75f},
        {"sniping away from cover", KX_PLAYER_STATE_SNIPING, false, 0.0f},
        {"not sniping", KX_PLAYER_STATE_NORMAL, true, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pxPlayer->m_ePlayerState = row.state;
        m_pxPlayer->SetHugging(row.hugging);
        camera->Update();
        EXPECT_NEAR(camera->GetPosition().x, row.x, 1.0e-5f);
        EXPECT_NEAR(camera->GetPosition().z, 0.0f, 1.0e-5f);
    }
    // The state goes back to normal so that the player is taken down in the state he was set up
    // in.
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL;
}

}  // namespace KX_GameCamera_test_scope
}  // namespace
