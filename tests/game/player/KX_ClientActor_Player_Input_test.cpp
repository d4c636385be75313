// The local player's controls: the movement stick and its digital stand-ins, the walking speeds and
// how the speed steps toward them, firing from a lowered weapon, crouching, grenade strength, the decoy
// and the kill-move request, and the animation steps the controls lead to (gaits, the aim hold).
#include <gtest/gtest.h>

#include "game/weapons/KX_Upgradeable_Object.h"

#include <cmath>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_Cursor.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/render/Tavik_Camera.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_Lookspring.h"
#include "game/player/KX_Msg_KillMoveRequest.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_ClientActor_Player_Input_test_scope {

using namespace player_body_test;

// These are slots of the profile's key configuration, not key ids; the configuration maps each
// slot to the key or axis that is read for it.
constexpr uint32_t kSlotForward = 4;
constexpr uint32_t kSlotBackward = 5;
constexpr uint32_t kSlotFire = 9;
constexpr uint32_t kSlotCrouch = 16;
constexpr uint32_t kSlotAction = 18;
constexpr uint32_t kSlotGrenadeAim = 20;
constexpr uint32_t kSlotScope = 12;
constexpr uint32_t kSlotCancel = 37;

// Gives the player a body at the origin, which the controls need to move and turn him. The tests
// set slots and sticks, call one of the Handle functions for a pass, and read the player's state
// or the messages he sent.
class PlayerInput : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        m_pxPlayer->GiveBody(Tavik_Vector_3());
    }
    void TearDown() override {
        // The player drops his table before the handler releases all tables; the other way round
        // he would be left pointing at a released one.
        m_pxPlayer->UseAnimTable(nullptr);
        Tavik_AnimTable_System::s_xHandler.ReleaseAll();
        BodyTest::TearDown();
    }
    // A table whose states 0 and 1 exist (with empty cells): enough for the aiming stance to change.
    void GiveAnimTable() {
        // The handler keeps the table, and TearDown releases it there, so the test must not delete
        // it.
        Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(0x1234u, 4, 1);
        ASSERT_NE(table, nullptr);
        table->SetEntry(1, 3, 0, 0);
        table->SetEntry(0, 3, 0, 0);
        m_pxPlayer->UseAnimTable(table);
    }
    // Binds a key slot to a key id of the test's choosing and holds that key.
    void BindSlotTo(uint32_t slot, uint32_t key) { m_pxProfile->GetKeyConfig().m_auKeys[slot] = key; }
};

// ---- Movement --------------------------------------------------------------------------------------------

TEST_F(PlayerInput, InEveryStateThatMovesThePlayerTheHeadAndHipsTurnTowardsTheAim) {
    KX_Animation_Posable* const posable = m_pxPlayer->GetPosableAnimation();
    ASSERT_NE(posable, nullptr);
    // Switched on by hand, so that the controls have a posable skeleton whose head and hips they
    // can turn.
    posable->m_bPosable = true;
    const float savedStep = Tavik_Timers::s_fGameTime;
    // A long step of 0.1 s makes the turn of a single pass large enough to see.
    Tavik_Timers::s_fGameTime = 0.1f;
    for (const KX_PLAYER_STATE state : {KX_PLAYER_STATE_NORMAL, KX_PLAYER_STATE_SNIPING, KX_PLAYER_STATE_HOLO_DECOY,
                                        KX_PLAYER_STATE_PLANTING_DODEZA}) {
        SCOPED_TRACE(static_cast<int>(state));
        m_pxPlayer->m_ePlayerState = state;
        // Both start at zero for each state; otherwise the turn left by the state before would
        // satisfy the checks.
        posable->GetHeadOrient() = Tavik_Vector_3();
        posable->GetHipOrient() = Tavik_Vector_3();
        // The body turned a little away from where the player aims.
        Tavik_Matrix_3x3 body;
        // The body is turned by -0.5 while the aim stays where it was, so head and hips have to
        // turn the positive way to face it.
        body.FromEuler(Tavik_Euler_3(0.0f, -0.5f, 0.0f));
        m_pxPlayer->SetBodyFacing(body);
        m_pxPlayer->HandleInput();
        EXPECT_GT(posable->GetHeadOrient().y, 0.0f);
        EXPECT_GT(posable->GetHipOrient().y, 0.0f);
    }
    Tavik_Timers::s_fGameTime = savedStep;
}

TEST_F(PlayerInput, ADeadLonePlayersControllerStopsRumbling) {
    const uint32_t savedPlayers = KX_Settings::s_uNumberOfLocalPlayers;
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_DEAD;
    m_pxPlayer->SetHealth(0.0f);
    // Two players come first: the pause is one static switch for the whole rumble system, so with
    // a second local player it would silence his controller too, and a death must leave it alone.
    // With a single player the same death sets it.
    for (const uint32_t players : {2u, 1u}) {
        KX_Settings::s_uNumberOfLocalPlayers = players;
        Tavik_Rumble_System::s_bPaused = false;
        m_pxPlayer->HandleInput();
        EXPECT_EQ(Tavik_Rumble_System::s_bPaused, players == 1) << players;
    }
    // Rumble and player count are both static and are put back for the tests that follow.
    Tavik_Rumble_System::s_bPaused = false;
    KX_Settings::s_uNumberOfLocalPlayers = savedPlayers;
}

TEST_F(PlayerInput, DigitalMovementKeysCountOnlyWhileTheStickIsExactlyCentred) {
    // Forward is fully held and backward is released, so the digital keys alone would give exactly
    // 1.
    SetKeySlot(kSlotForward, 255, 255);
    SetKeySlot(kSlotBackward, 0, 0);
    float forward = 0.0f;
    float strafe = 0.0f;

    SetStick(0.0f, 0.0f);
    m_pxPlayer->GetMovementAxes(forward, strafe, false);
    EXPECT_FLOAT_EQ(forward, 1.0f) << "the digital key stands in for a centred stick";

    // Even 0.01 counts as the stick being in use: the result is the stick's own 0.01, not the
    // key's 1 and not their sum.
    SetStick(0.0f, 0.01f);
    m_pxPlayer->GetMovementAxes(forward, strafe, false);
    EXPECT_FLOAT_EQ(forward, 0.01f) << "a stick resting slightly off centre hides the digital key";
}

TEST_F(PlayerInput, KeyIdsPastTheKeyArraysNeverCount) {
    // An id just past the arrays and the largest one there is. An index check has to stop both
    // before anything is read.
    for (const uint32_t key : {533u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(key);
        BindSlotTo(kSlotForward, key);
        // Both start at 1, so a zero afterwards shows that the function wrote the result and did
        // not just skip the slot.
        float forward = 1.0f;
        float strafe = 1.0f;
        m_pxPlayer->GetMovementAxes(forward, strafe, false);
        EXPECT_EQ(forward, 0.0f);

        // With a weapon in hand the fire key is the one thing missing for a shot, which makes the
        // cleared flag below meaningful.
        m_pxPlayer->HoldTestWeapon();
        BindSlotTo(kSlotFire, key);
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagShotPending, false);
        m_pxPlayer->HandleFiring();
        EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagShotPending)) << "fire is never held";
    }
}

TEST_F(PlayerInput, WithoutTheMovementControlThePlayerStandsWhileOtherControlsWork) {
    SetStick(0.0f, 1.0f);
    // Clears bit 0x1, the movement control, and leaves all others on.
    m_pxPlayer->m_uAllowedControls = KX_ClientActor_Player::kAllControls & ~0x1u;
    // The player was walking. The speed has to be zero after one pass, without the gradual steps
    // that a released stick would bring.
    m_pxPlayer->m_fForwardSpeed = 2.0f;
    m_pxPlayer->HandleMovementAxes();
    EXPECT_EQ(m_pxPlayer->m_fForwardSpeed, 0.0f);

    m_pxPlayer->HoldTestWeapon();
    SetKeySlot(kSlotFire, 0, 255);
    m_pxPlayer->HandleFiring();
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagShotPending)) << "firing still works";
}

// One stance and one stick reading with the walking speed they should give.
struct SpeedRow {
    const char* name;
    bool crouched;
    bool inCover;
    float stick;
    float speed;
};

void PrintTo(const SpeedRow& row, std::ostream* out) { *out << row.name; }

class PlayerSpeeds : public PlayerInput, public ::testing::WithParamInterface<SpeedRow> {};

TEST_P(PlayerSpeeds, TheStanceAndTheStickBandGiveTheSpeedReachedWithoutPassingIt) {
    const SpeedRow& row = GetParam();
    if (row.crouched) {
        m_pxPlayer->SetCrouched(true);
    }
    m_pxPlayer->SetHugging(row.inCover);
    // Tests the choice of the speed first; the loops below then test how StepForwardSpeed gets
    // there.
    const float target = m_pxPlayer->GetTargetMoveSpeed(row.stick);
    EXPECT_FLOAT_EQ(target, row.speed);

    // The steps range from a normal frame to a fifth of a second. The long ones would carry the
    // speed past the target if the step were not limited to the distance left.
    for (const float step : {1.0f / 60.0f, 0.1f, 0.2f}) {
        SCOPED_TRACE(step);
        // From rest, from twice the target, and from 6, which is above the fastest speed in the
        // table, 5.017; so the speed is approached from both sides.
        for (const float start : {0.0f, 2.0f * row.speed, 6.0f}) {
            float speed = start;
            bool reached = false;
            // The frame limit turns a speed that gets stuck into a failure instead of an endless
            // loop.
            for (int frame = 0; frame < 200 && !reached; ++frame) {
                const float next = KX_ClientActor_Player::StepForwardSpeed(speed, target, step);
                // Every step moves toward the target and stops on it.
                if (start <= target) {
                    ASSERT_LE(next, target);
                    ASSERT_GE(next, speed);
                } else {
                    ASSERT_GE(next, target);
                    ASSERT_LE(next, speed);
                }
                speed = next;
                // Compared exactly: the stepping has to land on the target, not come near it or
                // swing around it.
                reached = speed == target;
            }
            EXPECT_TRUE(reached) << "from " << start;
        }
    }
}

// A stick of 0.05 gives no movement, and 0.5 still belongs to the walking band. In cover the
// stance no longer matters: the crouched player at 0.6 gets the same 1.456 as the standing one at
// full stick, not a crouched speed.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayerSpeeds,
    ::testing::Values(SpeedRow{"StandingStill", false, false, 0.05f, 0.0f},
                      SpeedRow{"StandingWalk", false, false, 0.3f, 1.28f},
                      SpeedRow{"StandingJog", false, false, 0.6f, 3.363f},
                      SpeedRow{"StandingRun", false, false, 0.9f, 5.017f},
                      SpeedRow{"CoverSidestep", false, true, 0.3f, 0.728f},
                      SpeedRow{"CoverFast", false, true, 1.0f, 1.456f},
                      SpeedRow{"CrouchedWalk", true, false, 0.3f, 1.985f},
                      SpeedRow{"CrouchedFast", true, false, 1.0f, 4.012f},
                      SpeedRow{"CrouchedInCover", true, true, 0.6f, 1.456f},
                      SpeedRow{"BandEdgeIsTheLowerBand", false, false, 0.5f, 1.28f}),
    [](const ::testing::TestParamInfo<SpeedRow>& info) { return std::string(info.param.name); });

// ---- Firing ------------------------------------------------------------------------------------------------

TEST_F(PlayerInput, TheFirstFirePressRaisesTheWeaponAndTheShotFollowsWithoutASecondPress) {
    // Without a table that has states 0 and 1 the stance could not change from lowered to aiming,
    // and the raise would not happen.
    GiveAnimTable();
    m_pxPlayer->HoldWeapon(3);  // the rifle: lowered pose 0, aiming pose 1
    KX_Weapon* const weapon = m_pxPlayer->GetWeapon();
    ASSERT_NE(weapon, nullptr);
    ASSERT_FALSE(m_pxPlayer->IsInAimingAnimState());
    SetKeySlot(kSlotFire, 0, 255);
    // The first pass does two things: it records the shot as pending and raises the weapon. The
    // weapon is barred from firing meanwhile, so no round leaves a lowered barrel.
    m_pxPlayer->HandleFiring();
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagShotPending));
    EXPECT_TRUE(m_pxPlayer->IsInAimingAnimState());
    EXPECT_TRUE(weapon->IsFiringDisabled()) << "held for the raise";
    EXPECT_FALSE(weapon->HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE)) << "no round yet";

    SetKeySlot(kSlotFire, 255, 0);  // already let go
    // The key is up by now, so the shot can come from the pending flag alone. Asking the weapon
    // for it clears the flag, and one press gives one shot.
    m_pxPlayer->HandleFiring();
    EXPECT_TRUE(weapon->HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE)) << "the queued shot is asked for";
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagShotPending));
    // The shot starts the time for which the aiming stance is kept.
    EXPECT_FLOAT_EQ(m_pxPlayer->AimHoldTime(), 1.5f);
}

TEST_F(PlayerInput, AClosedSelectorHoldsFireUntilBothFireKeysAreReleased) {
    GiveAnimTable();
    m_pxPlayer->HoldTestWeapon();
    // Stands for the moment after a selector has closed, when the fire key may still be down from
    // the choice made in it.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagFireSuppressedUntilRelease, true);
    // Both readings are 255, so the key is held and not newly pressed; neither must lead to a
    // shot.
    SetKeySlot(kSlotFire, 255, 255);
    m_pxPlayer->HandleFiring();
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagShotPending));
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagFireSuppressedUntilRelease));

    // The pass that sees the key go up lifts the block, and it fires nothing itself.
    SetKeySlot(kSlotFire, 255, 0);
    m_pxPlayer->HandleFiring();
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagFireSuppressedUntilRelease));
    SetKeySlot(kSlotFire, 0, 255);
    m_pxPlayer->HandleFiring();
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagShotPending)) << "a fresh press counts";
}

TEST_F(PlayerInput, TheAimingStanceEndsOneAndAHalfSecondsAfterTheLastShot) {
    GiveAnimTable();
    m_pxPlayer->HoldTestWeapon();
    // Entering the aiming state starts the hold time, without a shot being fired.
    m_pxPlayer->ChangeAnimState(1);
    ASSERT_TRUE(m_pxPlayer->IsInAimingAnimState());
    EXPECT_FLOAT_EQ(m_pxPlayer->AimHoldTime(), 1.5f);
    // 89 / 60 is about 1.483 s, just short of the hold time of 1.5 s.
    for (int frame = 0; frame < 89; ++frame) {
        m_pxPlayer->UpdateAnimation();
    }
    EXPECT_TRUE(m_pxPlayer->IsInAimingAnimState()) << "89 frames of 1/60 s";
    // The 90th frame lands on 1.5 s, where rounding could go either way; the 91st is past it for
    // certain.
    m_pxPlayer->UpdateAnimation();
    m_pxPlayer->UpdateAnimation();
    EXPECT_FALSE(m_pxPlayer->IsInAimingAnimState());
    EXPECT_EQ(m_pxPlayer->AimHoldTime(), 0.0f);
}

// ---- Crouching and grenades ----------------------------------------------------------------------------------

TEST_F(PlayerInput, ToggleCrouchRefusesToStandBehindCoverLowerThan1_35) {
    // True selects toggling: each press changes the stance, and the key need not be held.
    m_pxProfile->m_bCrouchMode = true;
    // The slot keeps showing a fresh press, so each HandleCrouching below counts as another press
    // of the key.
    SetKeySlot(kSlotCrouch, 0, 255);
    m_pxPlayer->HandleCrouching();
    ASSERT_TRUE(m_pxPlayer->IsCrouched());

    // A wall 1.0 high is below the limit of 1.35, so standing up would put the player's head above
    // his cover. The press is ignored.
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 1.0f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 1.0f, 0.5f);
    m_pxPlayer->SetHugging(true);
    m_pxPlayer->HandleCrouching();
    EXPECT_TRUE(m_pxPlayer->IsCrouched());
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagCrouchRefreshNeeded));

    // At 1.5 the wall covers a standing player, and the same press now asks for the change of
    // stance. The flag is the request; the player is not up yet.
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 1.0f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 1.5f, 0.5f);
    m_pxPlayer->HandleCrouching();
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagCrouchRefreshNeeded)) << "standing up";

    // In hold mode the key decides alone.
    m_pxProfile->m_bCrouchMode = false;
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagCrouchRefreshNeeded, false);
    // Held, with no press this pass. In hold mode that keeps the crouch, and the wall's height has
    // no say.
    SetKeySlot(kSlotCrouch, 255, 255);
    m_pxPlayer->HandleCrouching();
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagCrouchRefreshNeeded));
}

TEST_F(PlayerInput, TheGrenadeThrowStrengthStaysWithinItsBounds) {
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_AIMING_GRENADE;
    // Held throughout, because letting go would lead out of the aiming state and end the test
    // early.
    SetKeySlot(kSlotGrenadeAim, 255, 255);  // the aim is held
    // Full up runs into the upper bound of 35, then full down crosses the whole range to 10, so
    // both ends are tested from within.
    for (const float stick : {1.0f, -1.0f}) {
        SetStick(0.0f, stick);
        // Far more passes than the way needs. The bounds are checked after each pass, so a value
        // that strays out and comes back is caught as well.
        for (int frame = 0; frame < 600; ++frame) {
            m_pxPlayer->HandleGrenade();
            ASSERT_GE(m_pxPlayer->m_fThrowSpeed, 10.0f);
            ASSERT_LE(m_pxPlayer->m_fThrowSpeed, 35.0f);
        }
        EXPECT_FLOAT_EQ(m_pxPlayer->m_fThrowSpeed, stick > 0.0f ? 35.0f : 10.0f);
    }
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_AIMING_GRENADE);
}

TEST_F(PlayerInput, LeavingTheScopeTurnsTheBodyOntoWhereTheReticlePointed) {
    const Tavik_CameraData* const camera = Tavik_Camera::s_pxCurrentCamera;
    ASSERT_NE(camera, nullptr);
    const Tavik_ViewingArea area = camera->m_xViewingArea;
    // HandleInput takes the reticle from the cursor, so the test moves the first cursor instead of
    // writing the aim position itself.
    Tavik_Cursor::SetCursorIndex(0);
    Tavik_Cursor::s_axCursorPosInfo[0] = Tavik_Cursor_PosInfo();
    // At 0.95 of the width and half the height: far to the right and level with the centre.
    Tavik_Cursor::s_axCursorPosInfo[0].m_fX = area.m_fX + 0.95f * area.m_fWidth;
    Tavik_Cursor::s_axCursorPosInfo[0].m_fY = area.m_fY + 0.5f * area.m_fHeight;
    m_pxPlayer->HoldWeapon(4);
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    // The body starts at the identity, facing +z, so its old facing has no x part.
    m_pxPlayer->ResetAnimOrientation(Tavik_Matrix_3x3(), 0.0f);

    // A pass through the scope aims at the reticle, far to the right of the view.
    m_pxPlayer->HandleInput();
    ASSERT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_SNIPING);
    // Kept from the pass in the scope, so that the body can be compared with what the player aimed
    // at before he left.
    const Tavik_Vector_3 aim = m_pxPlayer->m_xAimDirection;
    // Makes sure the aim differs clearly from the old facing; otherwise the comparison below would
    // hold even if the body had not turned.
    ASSERT_GT(aim.x, 0.1f);

    // The scope button leaves the scope: the body comes out facing that aim, not the way it faced before.
    SetKeySlot(kSlotScope, 0, 255);
    m_pxPlayer->HandleInput();
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_NORMAL);
    // Column 2 of the orientation is its z axis, the direction the body faces.
    const Tavik_Vector_3 facing = m_pxPlayer->GetBodyOrientation().GetColumn(2);
    EXPECT_NEAR(facing.x, aim.x, 1.0e-4f);
    EXPECT_NEAR(facing.y, aim.y, 1.0e-4f);
    EXPECT_NEAR(facing.z, aim.z, 1.0e-4f);
    // The cursor data is static, so the next test gets a default one back.
    Tavik_Cursor::s_axCursorPosInfo[0] = Tavik_Cursor_PosInfo();
}

TEST_F(PlayerInput, TheZoomAxisStepsOncePerHalfSecondAndAtOnceAfterComingBackToRest) {
    // An axis id has the controller base added to the axis number, so that it can stand in a key
    // slot like any other key id.
    constexpr uint32_t kZoomAxis = TAVIK_AXIS_CONTROLLER_BASE + TAVIK_CONTROLLER_AXIS_TWIST;
    BindSlotTo(27, kZoomAxis);
    m_pxPlayer->HoldWeapon(4);  // the rifle through its scope
    // Scope level 3 allows all five zoom levels.
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 3, 0, m_pxPlayer->GetGuid());
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    m_pxPlayer->m_ucSniperZoomIndex = 1;
    // Four passes of 0.125 s make exactly half a second, with no rounding, which fixes the pass in
    // which the next step falls.
    Tavik_Timers::s_fGameTime = 0.125f;
    // Runs one pass with the axis at the given reading and returns the zoom level after it.
    const auto frame = [&](float axis) {
        Tavik_UserInput::AxisValue[kZoomAxis] = axis;
        m_pxPlayer->HandleInput_Sniping();
        return m_pxPlayer->m_ucSniperZoomIndex;
    };
    EXPECT_EQ(frame(0.1f), 1) << "inside the dead zone";
    EXPECT_EQ(frame(0.5f), 2) << "the first push acts at once";
    // These three passes bring the wait to 0.125, 0.25 and 0.375 s; the fourth reaches 0.5 s and
    // steps from 2 to 3.
    EXPECT_EQ(frame(0.5f), 2);
    EXPECT_EQ(frame(0.5f), 2);
    EXPECT_EQ(frame(0.5f), 2);
    EXPECT_EQ(frame(0.5f), 3) << "held: one step per half second";
    // Inside the dead zone the wait is dropped, so the opposite push right after it does not have
    // to sit out the half second.
    EXPECT_EQ(frame(0.0f), 3);
    EXPECT_EQ(frame(-0.5f), 2) << "back at rest, the next push acts at once";
    // Five seconds allow about ten steps, while there is one level to go down, so the lower bound
    // has to hold many times over.
    for (int step = 0; step < 40; ++step) {
        frame(-1.0f);
    }
    EXPECT_EQ(m_pxPlayer->m_ucSniperZoomIndex, 1) << "never below the first level";
    m_pxProfile->m_bInvertZoom = true;
    // A pass at rest first: the axis was still held at -1, and without the rest the next push
    // would have to wait.
    EXPECT_EQ(frame(0.0f), 1);
    EXPECT_EQ(frame(-0.5f), 2) << "inverted";
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_SNIPING);
}

TEST_F(PlayerInput, AQuickThrowAlwaysUsesTheQuickStrength) {
    // With no frag grenade in the inventory the quick throw would be refused.
    m_pxPlayer->m_pxInventory->SetNumInInventory(KX_Player_Dazidi::INV_FRAG_GRENADE, 3, false);
    ASSERT_TRUE(m_pxPlayer->CanThrowGrenade());
    // The two ends of the range for an aimed throw. The strength left by earlier aiming must not
    // carry over into a quick throw.
    for (const float before : {10.0f, 35.0f}) {
        m_pxPlayer->m_fThrowSpeed = before;
        // A fresh press of the throw key, with the aim key not touched.
        SetKeySlot(19, 0, 255);
        m_pxPlayer->HandleGrenade();
        EXPECT_FLOAT_EQ(m_pxPlayer->m_fThrowSpeed, 25.0f) << "from " << before;
        EXPECT_EQ(m_pxPlayer->m_fThrowHoldTime, 0.0f);
    }
}

// ---- Decoy and kill moves ------------------------------------------------------------------------------------

TEST_F(PlayerInput, EndingTheDecoyEarlyGivesACooldownByTheTimeItHadLeft) {
    // The less time the decoy had left, the longer the wait: 15 s left cost 40 s, the full 30 s
    // cost 20 s.
    EXPECT_FLOAT_EQ(KX_ClientActor_Player::DecoyCooldownAfter(15.0f), 40.0f);
    EXPECT_FLOAT_EQ(KX_ClientActor_Player::DecoyCooldownAfter(30.0f), 20.0f);

    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_HOLO_DECOY;
    m_pxPlayer->m_fHoloDecoyTimeLeft = 15.0f;
    // The cancel key ends a decoy that has 15 s left, so the cooldown has to match the first value
    // above.
    SetKeySlot(kSlotCancel, 0, 255);
    m_pxPlayer->HandleInput_HoloDecoy();
    EXPECT_FLOAT_EQ(m_pxPlayer->m_fHoloDecoyCooldown, 40.0f);
    const std::vector<Sent> ends = SentWithId(KX_ServerActor_Player::kMessageDecoyEnd);
    // An ASSERT, because the lines below read the first element and there would be none in an
    // empty list.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].reliable);
    // The message id says it all, so the body is empty.
    EXPECT_TRUE(ends[0].data.empty());
    // Addressed to the player's own GUID, which is how the request reaches the actor with that id.
    EXPECT_EQ(ends[0].destination, m_pxPlayer->GetGuid());
}

// A multiplayer game whose sound system plays the refusal sound for real, so a test can count it.
class MultiplayerDecoyKey : public PlayerInput {
protected:
    static constexpr Tavik_Sound_ID kRefused = 1704;
    static constexpr uint32_t kSlotDecoy = 36;

    void SetUp() override {
        // Order matters: the file access has to be up before the sound system starts, and the
        // recorder is emptied and enabled before that too. The sample is loaded last, so that a
        // refusal has something to play.
        PlayerInput::SetUp();
        Tavik_FileAccess::Initialise();
        sound_test::Recorder::Clear();
        sound_test::Recorder::Enable(true);
        Tavik_Sound_System::Initialise();
        ASSERT_TRUE(sound_test::LoadSample(kRefused, "refused.wav"));
        // Clears the score list first, so that the entry created next is the one the game finds
        // for this player.
        KX_MP_Scoring::Shutdown();
        m_pxInfo = KX_MP_Scoring::Client_CreatePlayer(m_pxPlayer->GetGuid());
        ASSERT_NE(m_pxInfo, nullptr);
        // Makes it a multiplayer game, in which the character decides who has the decoy.
        KX_Settings::s_eGameType = 1;
        // The radar chip carried and fitted: every other condition of the decoy holds.
        KX_Upgradeable_Object::SetUpgradeLevel(0, 1, 0, m_pxPlayer->GetGuid());
        // Checks the setup itself: if another condition were missing, each row would report no
        // request for the wrong reason.
        ASSERT_TRUE(m_pxPlayer->CanUseHoloDecoy());
    }
    void TearDown() override {
        // The game type is static; back to 0, the other tests run outside multiplayer again. The
        // sound system then goes down before the file access it was started on.
        KX_Settings::s_eGameType = 0;
        KX_MP_Scoring::Shutdown();
        Tavik_Sound_System::Shutdown();
        Tavik_FileAccess::Shutdown();
        sound_test::Recorder::Enable(false);
        sound_test::Recorder::Clear();
        PlayerInput::TearDown();
    }
    // Presses the key once and reports what came of it.
    struct Outcome {
        size_t requests;
        uint32_t refusals;
    };
    Outcome PressDecoyKey() {
        // Both logs are emptied right before the press, so the counts belong to this press alone.
        SentMessages().clear();
        sound_test::Recorder::Clear();
        SetKeySlot(kSlotDecoy, 0, 255);
        m_pxPlayer->HandleInput_Normal();
        // One press can send a request, play the refusal, or do neither; the caller needs both
        // counts to tell these apart.
        return {SentWithId(KX_Msg_HoloDecoyRequest::kMessageID).size(),
                sound_test::Recorder::CountOf(sound_test::Call::PLAY_SOUND)};
    }
    // Created through KX_MP_Scoring and not deleted here. It must not be used after TearDown has
    // shut the scoring down.
    KX_PlayerInfo* m_pxInfo = nullptr;
};

TEST_F(MultiplayerDecoyKey, OnlyTheCharacterWithTheDecoyAbilityAsksForItOrHearsTheRefusal) {
    struct Row {
        int32_t character;
        bool decoy;
    };
    // Only character 1 has the ability; the others run through the same presses to show that they
    // get neither request nor sound.
    const Row rows[] = {{0, false}, {1, true}, {2, false}, {3, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "character " << row.character);
        m_pxInfo->m_eCharacter = row.character;
        // Cleared for each row, as the second half of the row before left it at 5.
        m_pxPlayer->m_fHoloDecoyCooldown = 0.0f;
        const Outcome ready = PressDecoyKey();
        EXPECT_EQ(ready.requests, row.decoy ? 1u : 0u);
        EXPECT_EQ(ready.refusals, 0u);

        // Still cooling down: the decoy character hears the refusal, the others nothing at all.
        m_pxPlayer->m_fHoloDecoyCooldown = 5.0f;
        // The same press during the cooldown: no request goes out, and for the character with the
        // ability one refusal sound is played instead.
        const Outcome cooling = PressDecoyKey();
        EXPECT_EQ(cooling.requests, 0u);
        EXPECT_EQ(cooling.refusals, row.decoy ? 1u : 0u);
    }
}

TEST_F(PlayerInput, TheActionButtonAsksTheServerForAKillMoveWithThePlaceToTake) {
    // The target, the kind and the place are written directly, as if the search for a victim had
    // already found them.
    m_pxPlayer->m_uKillMoveTargetGUID = 4321;
    m_pxPlayer->m_uKillMoveKind = 2;
    m_pxPlayer->m_xKillMovePosition = Tavik_Vector_3(1.0f, -0.5f, 3.0f);
    m_pxPlayer->m_xKillMoveOrientation = Tavik_Matrix_3x3();
    SetKeySlot(kSlotAction, 0, 255);
    m_pxPlayer->HandleAction();

    const std::vector<Sent> requests = SentWithId(0x805D);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].destination, m_pxPlayer->GetGuid());
    EXPECT_EQ(requests[0].source, m_pxPlayer->GetGuid());
    // Built by hand and encoded the same way, so the two byte strings can be compared whole. The
    // player holds the orientation as a matrix, while the message carries it as a quaternion; the
    // identity is the same turn in both.
    KX_Msg_KillMoveRequest expected;
    expected.m_uVictimGUID = 4321;
    expected.m_uKind = 2;
    expected.m_xPosition = Tavik_Vector_3(1.0f, -0.5f, 3.0f);
    expected.m_xOrientation = Tavik_Quat();
    EXPECT_EQ(requests[0].data, Encode(expected));
    // 4 bytes for the victim, 4 for the kind, 12 for the position and 16 for the quaternion.
    EXPECT_EQ(requests[0].data.size(), 36u);
    // Identity: x, y, z 0 and w 1 close the record.
    EXPECT_EQ(requests[0].data[32], 0x3F);
    // 1.0 as a float is 0x3F800000, and its first two bytes sit at 32 and 33: the most significant
    // byte is sent first.
    EXPECT_EQ(requests[0].data[33], 0x80);
}

// ---- Grenade aiming, the barrel switch, the gyro and the decoy's release -------------------------------------

constexpr uint32_t kSlotThrow = 19;
constexpr uint32_t kSlotBarrelSwitch = 11;
// These animations play on the secondary layer, which is why the tests ask for them through
// IsSecondaryPlaying.
constexpr uint32_t kAnimGrenadeRaise = 16;
constexpr uint32_t kAnimGrenadeThrow = 17;
constexpr uint32_t kAnimGrenadeAimLoop = 18;

// A player with frag grenades and room to throw, on a game clock of 0.125 s a frame.
class GrenadeAiming : public PlayerInput {
protected:
    void SetUp() override {
        PlayerInput::SetUp();
        GiveGrenadeLayers();
        m_pxPlayer->m_pxInventory->SetNumInInventory(KX_Player_Dazidi::INV_FRAG_GRENADE, 3, false);
        ASSERT_TRUE(m_pxPlayer->CanThrowGrenade());
        // A power of two, so the hold times add up exactly: 0.125, 0.25, 0.375.
        Tavik_Timers::s_fGameTime = 0.125f;
    }
    // A skin and a table in which the grenade's raise, throw and aim loop have clips of a second, so that
    // the layers the controls start play on.
    void GiveGrenadeLayers() {
        ASSERT_TRUE(m_pxPlayer->PlayLayerClipsOfASecond(
            "grenade_layer", {kAnimGrenadeRaise, kAnimGrenadeThrow, kAnimGrenadeAimLoop}));
    }
    // One pass of the grenade control with the aim key at the reading (held since the last pass).
    void Pass(uint8_t aimReading) {
        // Giving the same value as previous and current reading keeps the key from looking pressed
        // or released in this pass.
        SetKeySlot(kSlotGrenadeAim, aimReading, aimReading);
        m_pxPlayer->HandleGrenade();
    }
    // Holds the aim key fully until the player is aiming the grenade.
    void EnterGrenadeAiming() {
        // Three passes make 0.375 s. Two would stop at 0.25 s, which is too short to enter the
        // aiming state.
        for (int pass = 0; pass < 3; ++pass) {
            Pass(255);
        }
        ASSERT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_AIMING_GRENADE);
    }
};

TEST_F(GrenadeAiming, HoldingTheAimKeyAt200ForAThirdOfASecondEntersGrenadeAiming) {
    // 200 is the lowest reading that counts as holding the aim key; the next test shows that 199
    // does not.
    Pass(200);
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_NORMAL);
    EXPECT_TRUE(m_pxPlayer->IsSecondaryPlaying(kAnimGrenadeRaise)) << "the grenade comes up at once";
    EXPECT_FLOAT_EQ(m_pxPlayer->m_fThrowHoldTime, 0.125f);
    Pass(200);
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_NORMAL) << "0.25 s";
    Pass(200);
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_AIMING_GRENADE) << "0.375 s";
    // The aiming state uses the same timer for how long the key has been let go. A value left over
    // from entering would cut that wait short.
    EXPECT_EQ(m_pxPlayer->m_fThrowHoldTime, 0.0f) << "the hold starts again for the aiming state";
}

TEST_F(GrenadeAiming, AKeyBelow200NeitherRaisesTheGrenadeNorCountsTheHold) {
    // Ten passes are 1.25 s, far past the hold needed, so the state can stay normal just because
    // the reading does not count.
    for (int pass = 0; pass < 10; ++pass) {
        Pass(199);
    }
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_NORMAL);
    EXPECT_FALSE(m_pxPlayer->IsSecondaryPlaying(kAnimGrenadeRaise));
    EXPECT_EQ(m_pxPlayer->m_fThrowHoldTime, 0.0f);
}

// The key that throws, with its previous and current reading, from which press and release are
// told apart.
struct ThrowRow {
    const char* name;
    uint32_t slot;
    uint8_t previous;
    uint8_t current;
};

void PrintTo(const ThrowRow& row, std::ostream* out) { *out << row.name; }

class GrenadeThrow : public GrenadeAiming, public ::testing::WithParamInterface<ThrowRow> {};

TEST_P(GrenadeThrow, ThrowsTheAimedGrenadeThroughTheServer) {
    const ThrowRow& row = GetParam();
    EnterGrenadeAiming();
    // The raise clip lasts a second and 0.375 s have passed, so it is still running when the throw
    // comes.
    ASSERT_TRUE(m_pxPlayer->IsSecondaryPlaying(kAnimGrenadeRaise)) << "the grenade is up";
    // Emptied so that the bit found below comes from this throw.
    m_pxPlayer->m_usPendingCommandBits = 0;
    // Set before the pass, which writes just the aim key's slot and leaves this one alone.
    SetKeySlot(row.slot, row.previous, row.current);
    Pass(255);
    // The client does not create the grenade; it sets a bit among the commands that are waiting to
    // go out.
    EXPECT_NE(m_pxPlayer->m_usPendingCommandBits & KX_ClientActor_Player::kCommandGrenadeThrown, 0)
        << "the server makes the grenade";
    EXPECT_TRUE(m_pxPlayer->IsSecondaryPlaying(kAnimGrenadeThrow));
    // The throw's animation finishes it; the state is left by its events, not here.
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_AIMING_GRENADE);
}

// The fire key throws when it is let go, the other two when they are pressed. The aim key stays
// fully held in all rows.
INSTANTIATE_TEST_SUITE_P(Table, GrenadeThrow,
                         ::testing::Values(ThrowRow{"ThrowKeyPressed", kSlotThrow, 0, 255},
                                           ThrowRow{"FireKeyReleased", kSlotFire, 255, 0},
                                           ThrowRow{"ActionKeyPressed", kSlotAction, 0, 255}),
                         [](const ::testing::TestParamInfo<ThrowRow>& info) { return std::string(info.param.name); });

struct CancelRow {
    const char* name;
    uint32_t slot;  // pressed in the pass, or 0 for none
    uint8_t aimReading;
    int passes;
    bool cancelled;
};

void PrintTo(const CancelRow& row, std::ostream* out) { *out << row.name; }

class GrenadeCancel : public GrenadeAiming, public ::testing::WithParamInterface<CancelRow> {};

// Covers both outcomes: the rows that are not cancelled have to stay in the aiming state.
TEST_P(GrenadeCancel, PutsTheGrenadeAwayAndReturnsToTheNormalState) {
    const CancelRow& row = GetParam();
    EnterGrenadeAiming();
    // Away from the default, so that the return to 15 can be seen.
    m_pxPlayer->m_fThrowSpeed = 30.0f;
    for (int pass = 0; pass < row.passes; ++pass) {
        // Slot 0 in the table means that no key is pressed, and the row then tests the aim key
        // alone.
        if (row.slot != 0) {
            SetKeySlot(row.slot, 0, 255);
        }
        Pass(row.aimReading);
    }
    EXPECT_EQ(m_pxPlayer->m_ePlayerState,
              row.cancelled ? KX_PLAYER_STATE_NORMAL : KX_PLAYER_STATE_AIMING_GRENADE);
    if (row.cancelled) {
        EXPECT_FLOAT_EQ(m_pxPlayer->m_fThrowSpeed, 15.0f);
        EXPECT_EQ(m_pxPlayer->m_usPendingCommandBits & KX_ClientActor_Player::kCommandGrenadeThrown, 0)
            << "nothing is thrown";
    }
}

// The aim key has two thresholds: it takes 200 to start aiming, but a reading of 32 is enough to
// go on. A key held loosely therefore does not cancel, not even after 20 passes, or 2.5 s, while
// at 31 two passes make 0.25 s and three make 0.375 s.
INSTANTIATE_TEST_SUITE_P(
    Table, GrenadeCancel,
    ::testing::Values(CancelRow{"CancelKey", kSlotCancel, 255, 1, true},
                      CancelRow{"ScopeKey", kSlotScope, 255, 1, true},
                      // Let go (under 32) for 0.375 s, past the 0.35 s the aim waits for the key again.
                      CancelRow{"AimKeyLetGoForLongerThanTheHold", 0, 31, 3, true},
                      CancelRow{"AimKeyLetGoNotYetLongEnough", 0, 31, 2, false},
                      // At 32 the key still counts as held, however long.
                      CancelRow{"AimKeyAt32StillHeld", 0, 32, 20, false}),
    [](const ::testing::TestParamInfo<CancelRow>& info) { return std::string(info.param.name); });

// A player whose sound system plays for real, so a test can hear which sound the controls asked for.
class ControlSounds : public PlayerInput {
protected:
    void SetUp() override {
        // The same order as in the decoy fixture: files first, then the recorder, then the sound
        // system. Each test loads the one sample it wants to hear.
        PlayerInput::SetUp();
        Tavik_FileAccess::Initialise();
        sound_test::Recorder::Clear();
        sound_test::Recorder::Enable(true);
        Tavik_Sound_System::Initialise();
    }
    void TearDown() override {
        // Taken down in the reverse order, with the recorder emptied last so that no call is
        // carried into the next test.
        Tavik_Sound_System::Shutdown();
        Tavik_FileAccess::Shutdown();
        sound_test::Recorder::Enable(false);
        sound_test::Recorder::Clear();
        PlayerInput::TearDown();
    }
    // The sounds played since the last clear (only the test's own sample is loaded): whether each loops.
    static std::vector<bool> Plays() {
        // One entry for each sound played, true if it loops. A single comparison with a list thus
        // checks the number of sounds and their kind; other recorded calls are skipped.
        std::vector<bool> plays;
        for (uint32_t index = 0; index < sound_test::Recorder::GetCount(); ++index) {
            const sound_test::Call& call = sound_test::Recorder::Get(index);
            if (call.m_eKind == sound_test::Call::PLAY_SOUND) {
                plays.push_back(call.m_iB != 0);
            }
        }
        return plays;
    }
};

TEST_F(ControlSounds, TheBarrelSwitchKeyTogglesTheRiflesBarrelOnlyWithItsChipAndAnAttachment) {
    constexpr Tavik_Sound_ID kBarrelSwitch = 1372;
    ASSERT_TRUE(sound_test::LoadSample(kBarrelSwitch, "barrel.wav"));
    m_pxPlayer->HoldWeapon(3);
    // The cast holds because weapon 3 is the rifle, whose class is KX_Weapon_Dodeza.
    auto* const rifle = static_cast<KX_Weapon_Dodeza*>(m_pxPlayer->GetWeapon());
    ASSERT_NE(rifle, nullptr);
    // A barrel to switch to; without an attachment the key would have nothing to toggle.
    ASSERT_TRUE(rifle->AttachUnderslungWeapon(KX_WEAPON_SHOTGUN));
    m_pxPlayer->m_axBiochips[KX_BIOCHIP_DODEZA].m_uWord |= KX_ClientActor_Player::kChipCarried;
    // The test compares with this value and does not assume which barrel is selected at the start.
    const bool mainBefore = m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected);

    // Drops the sounds made while the weapon was set up, so that just the switch is counted.
    sound_test::Recorder::Clear();
    SetKeySlot(kSlotBarrelSwitch, 0, 255);
    m_pxPlayer->HandleFiring();
    EXPECT_NE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected), mainBefore);
    EXPECT_EQ(Plays(), std::vector<bool>{false}) << "the switch is heard once";
    // Held now, and the barrel must not go back and forth for as long as the key is down.
    SetKeySlot(kSlotBarrelSwitch, 255, 255);
    m_pxPlayer->HandleFiring();
    EXPECT_NE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected), mainBefore)
        << "a held key switches once";
    SetKeySlot(kSlotBarrelSwitch, 0, 255);
    m_pxPlayer->HandleFiring();
    EXPECT_EQ(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected), mainBefore) << "and back";

    // Through the scope, or without the chip, the barrel stays as it is.
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    // The key is pressed afresh, so the refusal comes from the scope and not from a key that is
    // merely held.
    SetKeySlot(kSlotBarrelSwitch, 0, 255);
    m_pxPlayer->HandleFiring();
    EXPECT_EQ(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected), mainBefore);
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL;
    // Clears the carried bit and leaves the rest of the word alone. The state is normal again, so
    // the chip is the one condition missing.
    m_pxPlayer->m_axBiochips[KX_BIOCHIP_DODEZA].m_uWord &= ~KX_ClientActor_Player::kChipCarried;
    sound_test::Recorder::Clear();
    SetKeySlot(kSlotBarrelSwitch, 0, 255);
    m_pxPlayer->HandleFiring();
    EXPECT_EQ(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected), mainBefore);
    EXPECT_TRUE(Plays().empty());
}

TEST_F(ControlSounds, TheActionKeyInTheScopeStartsTheGyroWithItsCooldownAndLoopedSound) {
    constexpr Tavik_Sound_ID kGyroLoop = 1522;
    ASSERT_TRUE(sound_test::LoadSample(kGyroLoop, "gyro.wav"));
    m_pxPlayer->HoldWeapon(4);  // the rifle through its scope
    // The level is set before the key is pressed, as the cooldown checked below depends on it.
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 3, 0, m_pxPlayer->GetGuid());
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    m_pxPlayer->m_fGyroCooldown = 0.0f;
    // Not zero, so that the reset at the gyro's start can be seen.
    m_pxPlayer->m_fSniperDriftAmount = 0.7f;

    sound_test::Recorder::Clear();
    SetKeySlot(kSlotAction, 0, 255);
    m_pxPlayer->HandleInput_Sniping();
    ASSERT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagGyroActive));
    EXPECT_EQ(m_pxPlayer->m_fSniperDriftAmount, 0.0f) << "the gyro's time starts";
    EXPECT_FLOAT_EQ(m_pxPlayer->m_fGyroCooldown, 5.0f) << "the cooldown of upgrade level 3";
    // The sound loops because it has to last as long as the gyro runs.
    EXPECT_EQ(Plays(), std::vector<bool>{true}) << "one looped gyro sound";
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_SNIPING);

    // Once it has run out, the key does nothing until the cooldown is over.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagGyroActive, false);
    sound_test::Recorder::Clear();
    SetKeySlot(kSlotAction, 0, 255);
    // The cooldown was set to 5 s when the gyro started and has not run out, so a new press
    // neither starts it nor plays the sound.
    m_pxPlayer->HandleInput_Sniping();
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagGyroActive));
    EXPECT_TRUE(Plays().empty());
}

// The hologram decoy in play: its fade-in over, the timer before the hologram shows running.
class DecoyRelease : public PlayerInput {
protected:
    void SetUp() override {
        PlayerInput::SetUp();
        // The state is put together by hand in the middle of a decoy: no fade left, 30 s to go,
        // and the hologram not yet released.
        m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_HOLO_DECOY;
        m_pxPlayer->m_uHoloDecoyMode = KX_ClientActor_Player::kDecoyModePlayerIsHologram;
        m_pxPlayer->m_fHoloDecoyFadeTime = 0.0f;
        m_pxPlayer->m_fHoloDecoyTimeLeft = 30.0f;
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagDecoyTimerRunning, true);
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagDecoyReleased, false);
        // Drops what the setup may have sent, so the tests can count messages from zero.
        SentMessages().clear();
    }
    void Press(uint32_t slot) {
        // Clears the key of the step before; otherwise a fire key held earlier would still act
        // during this press.
        ClearInput();
        SetKeySlot(slot, 0, 255);
        m_pxPlayer->HandleInput_HoloDecoy();
    }
    void Hold(uint32_t slot) {
        ClearInput();
        // 255 in both readings: the key is down but not newly pressed.
        SetKeySlot(slot, 255, 255);
        m_pxPlayer->HandleInput_HoloDecoy();
    }
};

TEST_F(DecoyRelease, FireHeldReleasesTheHologramAndTheScopeKeyThenAsksForTheEnd) {
    // Holding is enough for the release; a fresh press is not needed.
    Hold(kSlotFire);
    const std::vector<Sent> releases = SentWithId(KX_ServerActor_Player::kMessageDecoyVisible);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_TRUE(releases[0].reliable);
    EXPECT_TRUE(releases[0].data.empty());
    EXPECT_EQ(releases[0].destination, m_pxPlayer->GetGuid());
    // The release stops the timer that would otherwise show the hologram, and marks it as done, so
    // it cannot happen twice.
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagDecoyTimerRunning));
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagDecoyReleased));

    // Released once: holding fire on does not release it again.
    Hold(kSlotFire);
    EXPECT_EQ(SentWithId(KX_ServerActor_Player::kMessageDecoyVisible).size(), 1u);
    EXPECT_TRUE(SentWithId(KX_Msg_HoloDecoyRequest::kMessageID).empty());

    // The scope key after the release asks the server to end the decoy.
    Press(kSlotScope);
    // What the scope key does depends on the release: before it the key releases the hologram,
    // after it the key asks for the end.
    const std::vector<Sent> requests = SentWithId(KX_Msg_HoloDecoyRequest::kMessageID);
    ASSERT_EQ(requests.size(), 1u);
    KX_Msg_HoloDecoyRequest request;
    // Decodes the message from its bytes, so the code is checked as the server would receive it.
    ASSERT_TRUE(requests[0].Read(request));
    EXPECT_EQ(request.m_uCode, KX_Msg_HoloDecoyRequest::CODE_END);
    EXPECT_TRUE(requests[0].reliable);
    EXPECT_EQ(SentWithId(KX_ServerActor_Player::kMessageDecoyVisible).size(), 1u);
}

TEST_F(DecoyRelease, TheScopeKeyWhileTheTimerRunsReleasesWithoutEndingAndNothingActsDuringTheFade) {
    // Half a second of fade left, during which both keys are tried and neither may act.
    m_pxPlayer->m_fHoloDecoyFadeTime = 0.5f;
    Hold(kSlotFire);
    Press(kSlotScope);
    EXPECT_TRUE(SentMessages().empty()) << "while the decoy fades in";
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagDecoyTimerRunning));

    // The fade is ended by hand; the timer is still running, so the next press meets a hologram
    // that is not yet released.
    m_pxPlayer->m_fHoloDecoyFadeTime = 0.0f;
    Press(kSlotScope);
    EXPECT_EQ(SentWithId(KX_ServerActor_Player::kMessageDecoyVisible).size(), 1u);
    // Release and end take two separate presses. Were the end checked after the release in the
    // same pass, one press would show the hologram and take it away again.
    EXPECT_TRUE(SentWithId(KX_Msg_HoloDecoyRequest::kMessageID).empty()) << "the same press does not end it";
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagDecoyReleased));
}

// ---- Camera assists -------------------------------------------------------------------------------------------

TEST(Lookspring, StartsAfterMoreThanThreeSecondsOfMovementAndLevelsThePitchOverTwo) {
    KX_Lookspring lookspring;
    // A squared speed of 2.25, above the limit of 1 that counts as movement.
    const Tavik_Vector_3 moving(0.0f, 0.0f, 1.5f);
    const Tavik_Euler_3 camera(0.3f, 1.0f, 0.0f);
    for (int frame = 0; frame < 30; ++frame) {
        ASSERT_FALSE(lookspring.IsActive(moving, camera, 0.1f)) << frame;  // up to about 3.0 s
    }
    // One frame of standing still is enough to lose nearly three seconds of counting.
    EXPECT_FALSE(lookspring.IsActive(Tavik_Vector_3(0.0f, 0.0f, 1.0f), camera, 0.1f)) << "a squared speed of 1 is still";
    EXPECT_EQ(lookspring.m_fTime, 0.0f) << "the count starts again";
    for (int frame = 0; frame < 30; ++frame) {
        lookspring.IsActive(moving, camera, 0.1f);
    }
    // The 31st frame brings the count to about 3.1 s; the first 30 stay inactive because the time
    // has to exceed 3 s, not just reach it.
    ASSERT_TRUE(lookspring.IsActive(moving, camera, 0.1f)) << "the first frame past 3 s";

    const struct {
        float blend;
        float pitch;
    } rows[] = {{0.0f, 0.3f}, {0.5f, 0.15f}, {1.0f, 0.0f}};
    for (const auto& row : rows) {
        lookspring.m_fBlend = row.blend;
        // The pitch of 9 is overwritten: the result starts from the camera pitch of 0.3 taken when
        // the spring started, and is 0.3 * (1 - blend). At a blend of 0.5 that gives 0.15. Yaw and
        // roll pass through unchanged.
        Tavik_Euler_3 angles(9.0f, 2.0f, 0.5f);
        lookspring.GetLookspringEuler(angles, Tavik_Euler_3());
        EXPECT_NEAR(angles.x, row.pitch, 1.0e-6f) << row.blend;
        EXPECT_EQ(angles.y, 2.0f);
        EXPECT_EQ(angles.z, 0.5f);
    }

    lookspring.m_fBlend = 0.0f;
    const Tavik_Vector_3 still;
    // Each frame adds 0.1 / 2 = 0.05 to the blend, so 19 frames reach 0.95 and the 20th completes
    // it.
    for (int frame = 0; frame < 19; ++frame) {
        ASSERT_TRUE(lookspring.IsActive(still, camera, 0.1f)) << "it no longer looks at the movement";
    }
    EXPECT_FALSE(lookspring.IsActive(still, camera, 0.1f)) << "two seconds: done and reset";
    // The spring is back in its starting state, so it needs more than three seconds of movement
    // again before it can act.
    EXPECT_EQ(lookspring.m_ucActive, 0);
    EXPECT_EQ(lookspring.m_fBlend, 0.0f);
}

TEST_F(PlayerInput, ASecondAutoCameraWhileOneRunsIsRefusedAndChangesNothing) {
    // Makes sure that no auto camera is running, since the first request would then be refused.
    m_pxPlayer->StopAutoCamera();
    Tavik_Quat first;
    first.FromAxisAngle(Tavik_Vector_3(0.0f, 1.0f, 0.0f), 0.5f);
    ASSERT_TRUE(m_pxPlayer->SetAutoCameraOrient(first, Tavik_Vector_3(0.0f, -1.0f, 0.0f),
                                                Tavik_Vector_3(0.0f, 0.0f, -3.0f), 2.0f, false));
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagAutoCameraActive));
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagAutoCameraKeepsControl));
    EXPECT_EQ(m_pxPlayer->m_fAutoCameraDuration, 2.0f);

    // Differs from the running request in each argument, so any value taken over from it would
    // show in the checks below.
    EXPECT_FALSE(m_pxPlayer->SetAutoCameraOrient(Tavik_Quat(), Tavik_Vector_3(), Tavik_Vector_3(), 5.0f, true));
    EXPECT_EQ(m_pxPlayer->m_fAutoCameraDuration, 2.0f);
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagAutoCameraKeepsControl));
    EXPECT_EQ(m_pxPlayer->m_xAutoCameraTargetOrientation.y, first.y);
    EXPECT_EQ(m_pxPlayer->m_xAutoCameraPositionOffset.z, -3.0f);

    // Some time has passed, so that the reset done by StopAutoCamera can be seen.
    m_pxPlayer->m_fAutoCameraTime = 1.0f;
    m_pxPlayer->StopAutoCamera();
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagAutoCameraActive));
    EXPECT_EQ(m_pxPlayer->m_fAutoCameraTime, 0.0f);
    // The same request that was refused above is accepted once the first has been stopped.
    EXPECT_TRUE(m_pxPlayer->SetAutoCameraOrient(Tavik_Quat(), Tavik_Vector_3(), Tavik_Vector_3(), 5.0f, true));

    // A reset ends a running auto camera without stopping it: the next one still starts at its beginning.
    m_pxPlayer->m_fAutoCameraTime = 0.75f;
    m_pxPlayer->Reset();
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagAutoCameraActive));
    // Starting sets the time to zero itself. If it relied on the stop for that, this one would
    // begin at 0.75 of its 2 s.
    ASSERT_TRUE(m_pxPlayer->SetAutoCameraOrient(first, Tavik_Vector_3(), Tavik_Vector_3(), 2.0f, true));
    EXPECT_EQ(m_pxPlayer->m_fAutoCameraTime, 0.0f);
}

}  // namespace KX_ClientActor_Player_Input_test_scope
}  // namespace
