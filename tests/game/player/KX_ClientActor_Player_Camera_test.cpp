// The player's camera control: the shaping of the look values, steering by the reticle, the pitch limits
// of each situation, the cover limits, the peek side blend, the first placement and the camera modes and
// assists that take the look input away.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "game/machines/KX_ClientEntity_TakeFocusObject.h"
#include "game/player/KX_Lookspring.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_ClientActor_Player_Camera_test_scope {

using namespace player_body_test;

// Half of this, 1.5708, is the far yaw limit the cover table expects.
constexpr float kPi = 3.14159265358979f;

// Goes through the actor's own Euler conversion, so the angles written in these tests follow the
// same axis order that AnglesOf reads back: x is the pitch, y the yaw and z the roll, in radians.
Tavik_Quat QuatOf(const Tavik_Euler_3& angles) {
    return Tavik_Quat::FromRotationMatrix(KX_ClientEntity_Actor::FromEuler(angles));
}

// The inverse of QuatOf. The trip through quaternion and matrix rounds, which is why the tests
// compare the result within a tolerance and not exactly.
Tavik_Euler_3 AnglesOf(const Tavik_Quat& orientation) { return KX_ClientEntity_Actor::ToEuler(orientation.ToMatrix()); }

// Look gives the camera a starting orientation, PointAt places the reticle, one call of the
// player's SetCamera runs a frame of control, and Angles reads what the control asked for.
class PlayerCamera : public BodyTest {
protected:
    // The base SetUp has to run first, since it provides the player and the profile used below. A
    // failed ASSERT in here keeps the test body from running, so the tests use the camera without
    // checking it again.
    void SetUp() override {
        BodyTest::SetUp();
        m_pxCamera = m_pxPlayer->GetCamera();
        ASSERT_NE(m_pxCamera, nullptr);
        // The camera follows no one here, so what these tests read is the orientation the control hands
        // it, before the camera's own view rules (edge pushing, its pitch clamp) that its tests cover.
        m_pxCamera->SetTargetGUID(KX_GameCamera::kGuidNone);
        // The reticle is held in the units of this area. It is copied so that PointAt can turn
        // fractions into positions; with a width of zero all fractions would fall on one point and
        // nothing could steer.
        const Tavik_CameraData* const view = Tavik_Camera::s_pxCurrentCamera;
        ASSERT_NE(view, nullptr);
        m_xArea = view->m_xViewingArea;
        ASSERT_GT(m_xArea.m_fWidth, 0.0f);
        // At the centre the reticle asks for no turn, so a test that does not move it sees changes
        // from the pitch, cover or placement rules alone.
        PointAt(0.5f, 0.5f);
        // Placed already: the first placement has its own test.
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagCameraPlaced, true);
        // A stored profile's sensitivities (the fixture's profile starts from zero bytes).
        m_pxProfile->m_fHorizontalSensitivity = 1.0f;
        // With both at 1 the sensitivity drops out of the expected turns; at zero the reticle
        // would not turn the camera at all.
        m_pxProfile->m_fVerticalSensitivity = 1.0f;
    }
    // The mirror flag is static and would outlive the test. Resetting it here also covers a test
    // that stopped at a failed ASSERT while the flag was set.
    void TearDown() override {
        Tavik_Render::s_bRenderMirrored = false;
        BodyTest::TearDown();
    }
    // The reticle at a fraction of the viewing area (0.5, 0.5 is the centre).
    void PointAt(float x, float y) {
        // With an area starting at x 10 and 200 wide, a fraction of 0.75 gives 10 + 0.75 * 200 =
        // 160.
        m_pxPlayer->m_xAimPosition.Set(m_xArea.m_fX + x * m_xArea.m_fWidth, m_xArea.m_fY + y * m_xArea.m_fHeight);
    }
    void Look(const Tavik_Euler_3& angles) {
        m_pxCamera->SetQuaternion(QuatOf(angles), true);
    }
    // Reads the desired orientation, the one SetCamera hands over, not the view the camera makes
    // of it afterwards.
    Tavik_Euler_3 Angles() const { return AnglesOf(m_pxCamera->GetDesiredQuaternion()); }

    KX_GameCamera* m_pxCamera = nullptr;
    Tavik_ViewingArea m_xArea;
};

// ---- Shaping the look values -----------------------------------------------------------------------------

TEST(LookAxisValues, HoldingTheEdgeBoostsAndThenAcceleratesUpToFourTimesWithinTheCap) {
    // This test has no fixture, so it saves and restores the static time step itself. The edge
    // timer advances by this step on each call.
    const float saved = Tavik_Timers::s_fGameTime;
    Tavik_Timers::s_fGameTime = 0.1f;
    struct Row {
        const char* name;
        int frames;  // of 0.1 s at the edge
        float expected;
    };
    // The multiplier goes 1, 2.5, 4 at 0.2, 0.7 and 1.2 s, which is 1.5 more for each half second;
    // the last row shows that it then stays at 4. The 1.25 in each row is the boost for being at
    // the edge.
    const Row rows[] = {
        {"0.2 s: the edge boost only", 2, 1.25f},
        {"0.7 s: 2.5 times", 7, 1.25f * 2.5f},
        {"1.2 s: four times", 12, 1.25f * 4.0f},
        {"2.0 s: still four times", 20, 1.25f * 4.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from zero for each row, because the function carries the time spent at the edge
        // from call to call in this variable.
        float edgeTime = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
        for (int frame = 0; frame < row.frames; ++frame) {
            // The function rewrites both values in place, so they are set again each frame;
            // otherwise an already boosted value would be boosted once more.
            x = 1.0f;
            y = 1.0f;
            // After the two sensitivities the flags mean: reduce the vertical value, use the scope
            // curve, boost at the edge, and accelerate while staying there.
            KX_ClientActor_Player::AdjustLookAxisValues(&x, &y, 1.0f, 1.0f, true, false, true, true, &edgeTime);
        }
        EXPECT_NEAR(x, row.expected, 1.0e-4f);
        EXPECT_FLOAT_EQ(y, 0.8f) << "the vertical value is reduced, never boosted";
    }

    // With a sensitivity of 2 the accelerated value would be 10: it is capped at 7.5, the vertical not.
    float edgeTime = 2.0f;
    // Two seconds on the timer already give the full multiplier: 1 * 2 * 1.25 * 4 = 10. The value
    // is negative to show that the cap keeps the sign, while the vertical 1 * 20 passes 7.5
    // untouched.
    float x = -1.0f;
    float y = 1.0f;
    KX_ClientActor_Player::AdjustLookAxisValues(&x, &y, 2.0f, 20.0f, false, false, true, true, &edgeTime);
    EXPECT_FLOAT_EQ(x, -7.5f);
    EXPECT_FLOAT_EQ(y, 20.0f);

    // Leaving the edge restarts the acceleration; without accelerate the timer is left alone.
    x = 0.5f;
    KX_ClientActor_Player::AdjustLookAxisValues(&x, &y, 1.0f, 1.0f, false, false, true, true, &edgeTime);
    EXPECT_EQ(edgeTime, 0.0f);
    edgeTime = 0.5f;
    // Back at the edge with half a second on the timer, but with accelerate off: the result is the
    // plain boost of 1.25, so the timer is neither advanced nor used.
    x = 1.0f;
    KX_ClientActor_Player::AdjustLookAxisValues(&x, &y, 1.0f, 1.0f, false, false, true, false, &edgeTime);
    EXPECT_FLOAT_EQ(edgeTime, 0.5f);
    EXPECT_FLOAT_EQ(x, 1.25f);
    // A failed EXPECT does not leave the test, so this line is reached and later tests get their
    // own time step back.
    Tavik_Timers::s_fGameTime = saved;
}

TEST(LookAxisValues, TheScopeSquaresTheCurveAndTheMirroredPictureTurnsOnlyTheHorizontal) {
    float x = 0.25f;
    float y = -0.25f;
    // 0.25 * sqrt(0.25) = 0.125, with the sign kept. No timer is needed when both the edge boost
    // and the acceleration are off, so null is passed.
    KX_ClientActor_Player::AdjustLookAxisValues(&x, &y, 1.0f, 1.0f, false, false, false, false, nullptr);
    EXPECT_FLOAT_EQ(x, 0.125f) << "outside the scope: x times the root of |x|";
    EXPECT_FLOAT_EQ(y, -0.125f);

    x = 0.5f;
    y = -0.5f;
    // 0.5 * 0.5 = 0.25, where the curve outside the scope would give 0.354: small movements of the
    // reticle turn the view more slowly in the scope.
    KX_ClientActor_Player::AdjustLookAxisValues(&x, &y, 1.0f, 1.0f, false, true, false, false, nullptr);
    EXPECT_FLOAT_EQ(x, 0.25f) << "in the scope: x times |x|";
    EXPECT_FLOAT_EQ(y, -0.25f);

    // Set for a single call and cleared straight after it, as no TearDown does it here.
    Tavik_Render::s_bRenderMirrored = true;
    x = 0.5f;
    y = 0.5f;
    KX_ClientActor_Player::AdjustLookAxisValues(&x, &y, 1.0f, 1.0f, false, true, false, false, nullptr);
    Tavik_Render::s_bRenderMirrored = false;
    EXPECT_FLOAT_EQ(x, -0.25f);
    EXPECT_FLOAT_EQ(y, 0.25f);

    // The curve alone would give 1e-24, which a float can still hold, so the exact zero comes from
    // a threshold and not from underflow.
    x = 1.0e-16f;
    y = 0.0f;
    KX_ClientActor_Player::AdjustLookAxisValues(&x, &y, 1.0f, 1.0f, false, false, false, false, nullptr);
    EXPECT_EQ(x, 0.0f) << "a vanishing value gives no turn";
}

// ---- Steering ----------------------------------------------------------------------------------------------

TEST_F(PlayerCamera, TheReticleAtTheCentreGivesNoTurnAndSettlesTheView) {
    // The starting angles differ from zero so that a view left alone can be told from one that was
    // reset.
    Look(Tavik_Euler_3(-0.2f, 0.3f, 0.0f));
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagSniperViewSettled, false);
    // The centre is not the edge, so a second of stored acceleration has to be gone after the
    // frame.
    m_pxPlayer->m_fLookAccelerationTime = 1.0f;
    m_pxPlayer->SetCamera();
    EXPECT_NEAR(Angles().y, 0.3f, 1.0e-5f);
    EXPECT_NEAR(Angles().x, -0.2f, 1.0e-5f);
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagSniperViewSettled));
    EXPECT_NEAR(m_pxPlayer->m_xSniperLookAngles.y, 0.3f, 1.0e-5f);
    EXPECT_EQ(m_pxPlayer->m_fLookAccelerationTime, 0.0f);
}

TEST_F(PlayerCamera, TheReticleOffCentreTurnsTheCameraAndTheMirrorTurnsItTheOtherWay) {
    Look(Tavik_Euler_3());
    // Set beforehand so that the check below shows the turn clearing it.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagSniperViewSettled, true);
    PointAt(0.75f, 0.5f);  // lx = 0.5: the root curve gives 0.3536
    m_pxProfile->m_fHorizontalSensitivity = 2.0f;
    m_pxPlayer->SetCamera();
    // The curve gives 0.5 * sqrt(0.5) = 0.3536, the sensitivity doubles it to 0.7071, and that
    // rate holds for one frame.
    const float turn = 0.5f * std::sqrt(0.5f) * 2.0f * kFrame;
    EXPECT_NEAR(Angles().y, turn, 1.0e-5f);
    EXPECT_NEAR(Angles().x, 0.0f, 1.0e-5f);
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagSniperViewSettled));

    // A turn is added to the orientation the camera already has, so the camera is put back first;
    // otherwise the mirrored turn would just cancel the one before.
    Look(Tavik_Euler_3());
    Tavik_Render::s_bRenderMirrored = true;
    m_pxPlayer->SetCamera();
    EXPECT_NEAR(Angles().y, -turn, 1.0e-5f);

    // The reticle low in the view tilts the camera down (a negative pitch).
    Tavik_Render::s_bRenderMirrored = false;
    Look(Tavik_Euler_3());
    // At the lower edge the vertical value is 1, which the root curve leaves at 1; the reduction
    // makes it 0.8.
    PointAt(0.5f, 1.0f);
    m_pxPlayer->SetCamera();
    EXPECT_NEAR(Angles().x, -0.8f * kFrame, 1.0e-5f) << "the vertical value reduced outside the scope";
    EXPECT_NEAR(Angles().y, 0.0f, 1.0e-5f);
}

TEST_F(PlayerCamera, WithoutTheLookControlTheReticleDoesNotSteer) {
    Look(Tavik_Euler_3());
    PointAt(1.0f, 0.5f);
    // Bit 0x2 is the look control. The other controls stay on, so the missing turn comes from this
    // bit alone.
    m_pxPlayer->SetAllowedControlsFlags(KX_ClientActor_Player::kAllControls & ~0x2u);
    m_pxPlayer->SetCamera();
    EXPECT_NEAR(Angles().y, 0.0f, 1.0e-6f);
}

TEST_F(PlayerCamera, RespawnAndFollowCamerasOnlyUpdate) {
    for (const uint32_t mode : {KX_GameCamera::MODE_RESPAWN, KX_GameCamera::MODE_FOLLOW_ENTITY}) {
        SCOPED_TRACE(mode);
        m_pxCamera->SetMode(mode);
        // A pitch of -1.5 lies beyond the lowest limit in the pitch table, -1.2566, so it would be
        // pulled back if the limits applied in these modes.
        Look(Tavik_Euler_3(-1.5f, 0.0f, 0.0f));
        PointAt(1.0f, 0.5f);
        m_pxPlayer->SetCamera();
        EXPECT_NEAR(Angles().y, 0.0f, 1.0e-6f) << "no look processing";
        EXPECT_NEAR(Angles().x, -1.5f, 1.0e-5f) << "no pitch limit";
    }
}

// A manned object that counts the frames in which it placed its holder's camera.
class CountingFocus : public KX_ClientEntity_TakeFocusObject {
public:
    explicit CountingFocus(const Tavik_Message& message) : KX_ClientEntity_TakeFocusObject(message, 0x8019) {}
    // Counts the call and leaves the camera as it is, so the count tells whether the player's
    // SetCamera got as far as the manned object.
    void SetCamera(KX_GameCamera& /*camera*/) override { ++m_iPlacements; }
    void HandleInput() override {}
    void UpdateControllerAnims() override {}
    int m_iPlacements = 0;
};

TEST_F(PlayerCamera, AMannedObjectPlacesTheCameraOnlyAfterTheRespawnModesAndTheFirstPlacement) {
    // The static is changed just for the construction and put back at once, so ids given out later
    // carry on from where they were.
    const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
    Tavik_Entity_System::NextClientGuid = 4321;
    Tavik_Message create;
    CountingFocus* const focus = new CountingFocus(create);
    Tavik_Entity_System::NextClientGuid = waiting;
    ASSERT_EQ(KX_ClientEntity_TakeFocusObject::FindEntity(focus->GetGuid()), focus);
    m_pxPlayer->SetTakeFocusObject(focus->GetGuid());

    m_pxCamera->SetMode(KX_GameCamera::MODE_RESPAWN);
    m_pxPlayer->SetCamera();
    EXPECT_EQ(focus->m_iPlacements, 0) << "the respawn camera only updates itself";

    // Both steps are due in the same call here: the first placement, since its flag is cleared,
    // and then the manned object.
    m_pxCamera->SetMode(KX_GameCamera::MODE_AIM);
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagCameraPlaced, false);
    m_pxPlayer->SetCamera();
    EXPECT_EQ(focus->m_iPlacements, 1);
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagCameraPlaced))
        << "the first placement is done before the manned object takes the camera";

    // The player refers to the object by its GUID, so he lets go before the object is deleted and
    // no longer names something that is gone.
    m_pxPlayer->SetTakeFocusObject(KX_ClientActor_Player::kGuidNone);
    delete focus;
}

TEST_F(PlayerCamera, ThePitchStaysWithinTheLimitsOfEachSituation) {
    struct Row {
        const char* name;
        KX_PLAYER_STATE state;
        bool dead;
        float low;
        float high;
    };
    // In degrees: 54 either way when free, 72 through the scope, and from 72 to 18 down when dead,
    // so a dead player's camera cannot look up. Aiming grenades or mines lowers the upper limit
    // from 54 to 36.
    const Row rows[] = {
        {"free", KX_PLAYER_STATE_NORMAL, false, -0.9424778f, 0.9424778f},
        {"sniping", KX_PLAYER_STATE_SNIPING, false, -1.2566371f, 1.2566371f},
        {"dead", KX_PLAYER_STATE_DEAD, true, -1.2566371f, -0.31415927f},
        {"aiming a grenade", KX_PLAYER_STATE_AIMING_GRENADE, false, -0.9424778f, 0.62831855f},
        {"aiming mines", KX_PLAYER_STATE_AIMING_MINES, false, -0.9424778f, 0.62831855f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pxPlayer->m_ePlayerState = row.state;
        // Written for each row, since the zero of the dead row would otherwise carry over into the
        // rows after it.
        m_pxPlayer->SetHealth(row.dead ? 0.0f : 100.0f);
        // 1.5 radians is about 86 degrees, outside the limits of all rows, so each call has to
        // clamp; first from below, then from above.
        Look(Tavik_Euler_3(-1.5f, 0.0f, 0.0f));
        m_pxPlayer->SetCamera();
        EXPECT_NEAR(Angles().x, row.low, 1.0e-4f);
        Look(Tavik_Euler_3(1.5f, 0.0f, 0.0f));
        m_pxPlayer->SetCamera();
        EXPECT_NEAR(Angles().x, row.high, 1.0e-4f);
    }
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL;
}

TEST_F(PlayerCamera, InCoverTheCameraTurnsOnlyAsFarAsThePeekAllows) {
    m_pxPlayer->GiveBody(Tavik_Vector_3());
    // The wall ahead along +z: facing into it is yaw 0.
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 1.0f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 2.0f, 1.0f);
    // Cover is forced here. The wall is 1.0 away, and the player would not take cover by himself
    // at 0.65 or more.
    m_pxPlayer->SetHugging(true);
    struct Row {
        const char* name;
        uint32_t anim;
        float yaw;
        float expected;
    };
    // Negative yaw is to the left. A peek may turn a quarter turn to its own side but just a
    // little back across the wall: 0.2 for the left side and 0.4 for the right. Against the wall
    // both sides allow a quarter turn.
    const Row rows[] = {
        {"peek left, past the near side", 15, 0.5f, 0.2f},
        {"peek left, far side", 15, -2.0f, -kPi / 2.0f},
        {"peek left, inside", 15, -1.0f, -1.0f},
        {"step out left", 48, 0.3f, 0.2f},
        {"peek right, past the near side", 13, -0.6f, -0.4f},
        {"peek right, far side", 13, 2.0f, kPi / 2.0f},
        {"step out right", 47, -0.5f, -0.4f},
        {"against the wall", 10, 2.0f, kPi / 2.0f},
        {"against the wall, other side", 10, -2.0f, -kPi / 2.0f},
        {"against the wall, inside", 10, 1.0f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pxPlayer->SetPrimaryAnimNumber(row.anim);
        // The pitch of 1.2 lies above the third-person limit of 0.9425, so each row checks the
        // pitch clamp along with the yaw clamp.
        Look(Tavik_Euler_3(1.2f, row.yaw, 0.0f));
        m_pxPlayer->SetCamera();
        EXPECT_NEAR(Angles().y, row.expected, 1.0e-4f);
        EXPECT_NEAR(Angles().x, 0.9424778f, 1.0e-4f) << "the third-person pitch limits";
    }
}

TEST_F(PlayerCamera, ThePeekSideBlendLeansOutQuicklyAndBackSlowly) {
    m_pxPlayer->GiveBody(Tavik_Vector_3());
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 1.0f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 2.0f, 1.0f);
    m_pxPlayer->SetHugging(true);
    m_pxPlayer->SetPrimaryAnimNumber(15);  // peek left
    m_pxPlayer->SetCamera();
    // The blend leans out at 6 per second, so a full lean takes a sixth of a second; on the way
    // back it moves at 2 per second and takes half a second.
    EXPECT_NEAR(m_pxPlayer->m_fPeekSideBlend, 6.0f * kFrame, 1.0e-5f);
    for (int frame = 0; frame < 20; ++frame) {
        m_pxPlayer->SetCamera();
    }
    EXPECT_FLOAT_EQ(m_pxPlayer->m_fPeekSideBlend, 1.0f);

    m_pxPlayer->SetPrimaryAnimNumber(10);  // back against the wall
    m_pxPlayer->SetCamera();
    EXPECT_NEAR(m_pxPlayer->m_fPeekSideBlend, 1.0f - 2.0f * kFrame, 1.0e-5f);
    // More frames than the way back needs, so a blend that did not stop at zero would run on to
    // the other side.
    for (int frame = 0; frame < 40; ++frame) {
        m_pxPlayer->SetCamera();
    }
    EXPECT_EQ(m_pxPlayer->m_fPeekSideBlend, 0.0f) << "it stops at zero";

    m_pxPlayer->SetPrimaryAnimNumber(13);  // peek right leans the other way
    m_pxPlayer->SetCamera();
    EXPECT_NEAR(m_pxPlayer->m_fPeekSideBlend, -6.0f * kFrame, 1.0e-5f);
    // The blend drops to zero in one frame. At the return speed it would still be at -4 frames'
    // worth, so this animation skips the slow way back.
    m_pxPlayer->SetPrimaryAnimNumber(89);  // an animation that leans by itself
    m_pxPlayer->SetCamera();
    EXPECT_EQ(m_pxPlayer->m_fPeekSideBlend, 0.0f);
}

TEST_F(PlayerCamera, TheFirstPlacementPutsTheCameraBehindThePlayerLookingDown) {
    // The facing and the camera's own yaw are far apart, 1 and -2, so the check tells which of the
    // two the placement took.
    m_pxPlayer->SetFacing(KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, 1.0f, 0.0f)));
    Look(Tavik_Euler_3(0.5f, -2.0f, 0.0f));
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagCameraPlaced, false);
    m_pxPlayer->SetCamera();
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagCameraPlaced));
    EXPECT_NEAR(Angles().y, 1.0f, 1.0e-4f);
    EXPECT_NEAR(Angles().x, -0.31415927f, 1.0e-4f) << "18 degrees down";

    // Placed once: the next frame keeps the camera's own angles.
    Look(Tavik_Euler_3(0.0f, -2.0f, 0.0f));
    m_pxPlayer->SetCamera();
    EXPECT_NEAR(Angles().y, -2.0f, 1.0e-4f);
}

TEST_F(PlayerCamera, LookInputTakesOverAnAutoCameraOnlyWhenItKeepsPlayerControl) {
    Look(Tavik_Euler_3());
    const Tavik_Quat target = QuatOf(Tavik_Euler_3(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(m_pxPlayer->SetAutoCameraOrient(target, Tavik_Vector_3(), Tavik_Vector_3(0.0f, 0.0f, -3.0f), 1.0f,
                                                false));
    // The reticle asks for the strongest turn to the right throughout, so any look input that got
    // through would show.
    PointAt(1.0f, 0.5f);
    const float savedFrame = Tavik_Timers::s_fFrameTime;
    // The auto camera runs on the frame time. Half a second against a duration of 1 brings it
    // halfway in a single call: yaw 0 to 1 gives 0.5.
    Tavik_Timers::s_fFrameTime = 0.5f;
    m_pxPlayer->SetCamera();
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagAutoCameraActive)) << "look input ignored";
    EXPECT_NEAR(Angles().y, 0.5f, 1.0e-4f) << "halfway to the target at half the duration";
    // The offset moves from -5.25 towards the requested -3, and halfway lies -4.125.
    EXPECT_NEAR(m_pxCamera->GetThirdPersonCameraOffset().z, 0.5f * (-5.25f - 3.0f), 1.0e-4f);
    // Needed before the second request below, because a request made while an auto camera runs is
    // refused.
    m_pxPlayer->StopAutoCamera();

    Look(Tavik_Euler_3());
    ASSERT_TRUE(m_pxPlayer->SetAutoCameraOrient(target, Tavik_Vector_3(), Tavik_Vector_3(), 1.0f, true));
    m_pxPlayer->SetCamera();
    Tavik_Timers::s_fFrameTime = savedFrame;
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagAutoCameraActive)) << "the player took over";
    // The reticle's own turn for one frame is small and positive; had the auto camera gone on, the
    // yaw would have reached 0.5.
    EXPECT_GT(Angles().y, 0.0f);
    EXPECT_LT(Angles().y, 0.5f);
}

}  // namespace KX_ClientActor_Player_Camera_test_scope
}  // namespace
