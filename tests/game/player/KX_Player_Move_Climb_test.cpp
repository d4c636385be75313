// The climbing moves: the mantle and vault choice by the obstacle's heights, the excess taken up while
// climbing, the crouched climb onto a low-roofed top, the run-up's gates and the high far vault treated
// as near, the vault landing by the ground beyond, the drop from the hang with and without ground, and
// the climb down over a cliff edge that snaps on its first update and ends in the hang.
#include <gtest/gtest.h>

#include <cmath>

#include "game/player/KX_Player_Move_ClimbDownToHang.h"
#include "game/player/KX_Player_Move_Hang.h"
#include "game/player/KX_Player_Move_HangDrop.h"
#include "game/player/KX_Player_Move_Mantel.h"
#include "game/player/KX_Player_Move_StartClimbDownToHang.h"
#include "game/player/KX_Player_Move_StartMantel.h"
#include "game/player/KX_Player_Move_VaultLand.h"
#include "tests/game/player/PlayerMoveSupport.h"

namespace {
namespace KX_Player_Move_Climb_test_scope {

using namespace player_move_test;

using ClimbMoves = MoveTest;

// ---- Choosing the climb -----------------------------------------------------------------------------------

TEST(MantelChoice, TheSlotAndExcessFollowTheFirstHeightThatIsHighEnough) {
    // By the rows' names the three heights are the mantle (a), the far vault (b) and the near
    // vault (c); one below 0.5 counts as no climb of that kind. The excess is the obstacle's
    // height less the height the slot is made for, so it is negative where the obstacle is lower
    // than the clip expects.
    struct Row {
        const char* name;
        float a;
        float b;
        float c;
        bool crouched;
        uint32_t slot;
        float excess;
    };
    // The height a slot is made for is the row's height less its excess: 0.6 + 0.4 = 1.0 for slot
    // 30, 1.5 - 0.15 = 1.35 for slot 56 and 2.5 + 0.5 = 3.0 for slot 35. The fourth row offers
    // both a mantle and a far vault and expects slot 30, so the far vault must be tested before
    // the mantle. Both 2.5 rows expect slot 35, so the stance makes no difference to a climb into
    // the hang.
    const Row rows[] = {
        {"far vault 0.6", 0.0f, 0.6f, 0.0f, false, 30, -0.4f},
        {"far vault 1.35", 0.0f, 1.35f, 0.0f, false, 31, 0.0f},
        {"far vault 2.0", 0.0f, 2.0f, 0.0f, false, 62, 0.0f},
        {"far vault before the mantle", 1.2f, 0.6f, 0.0f, false, 30, -0.4f},
        {"mantle 1.2", 1.2f, 0.0f, 0.0f, false, 32, 0.2f},
        {"mantle 1.2 crouched", 1.2f, 0.0f, 0.0f, true, 142, 0.2f},
        {"mantle 1.5", 1.5f, 0.0f, 0.0f, false, 33, 0.0f},
        {"mantle 2.0 crouched", 2.0f, 0.0f, 0.0f, true, 144, 0.0f},
        {"mantle 2.5 climbs to the hang", 2.5f, 0.0f, 0.0f, false, 35, -0.5f},
        {"mantle 2.5 crouched climbs to the hang", 2.5f, 0.0f, 0.0f, true, 35, -0.5f},
        {"near vault 1.0", 0.0f, 0.0f, 1.0f, false, 55, 0.0f},
        {"near vault 1.5", 0.0f, 0.0f, 1.5f, false, 56, 0.15f},
        {"near vault 2.1", 0.0f, 0.0f, 2.1f, false, 63, 0.1f},
        {"all below 0.5", 0.49f, 0.49f, 0.49f, false, 0, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An impossible start value shows up a path that does not write the excess. The row with
        // all heights at 0.49 expects a written 0 as well.
        float excess = 99.0f;
        EXPECT_EQ(KX_Player_Move_Mantel::GetAnimToPlay(row.a, row.b, row.c, row.crouched, excess), row.slot);
        EXPECT_NEAR(excess, row.excess, 1.0e-5f);
    }
}

// The vault of 1.6 takes slot 31, which is made for 1.35, so the climb starts with 1.6 - 1.35 =
// 0.25 of excess. GetPosition itself uses the excess up by the game time of one frame, so each
// bare call here stands for a frame.
TEST_F(ClimbMoves, TheExcessIsTakenUpAtTwoUnitsASecondWhileTheClimbPlays) {
    auto* const mantel = Find<KX_Player_Move_Mantel>("Mantel");
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.4f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 1.6f, 0.4f);
    m_pxPlayer->SetVaultHeight(1.6f, false);
    ASSERT_TRUE(mantel->Start());
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 31u);
    EXPECT_NEAR(mantel->GetHeightExcess(), 0.25f, 1.0e-5f);
    // One call takes up 2 * 0.125 / 8 = 0.03125, so 0.25 needs eight calls. The loop's seven leave
    // 0.03125, the eighth brings the excess to 0, and the ninth must not carry it below.
    Tavik_Timers::s_fGameTime = 0.125f / 8.0f;
    Tavik_Vector_3 place;
    for (int frame = 0; frame < 7; ++frame) {
        mantel->GetPosition(place);
    }
    EXPECT_GT(mantel->GetHeightExcess(), 0.0f);
    mantel->GetPosition(place);
    EXPECT_NEAR(mantel->GetHeightExcess(), 0.0f, 1.0e-6f) << "0.25 taken up in 0.125 s";
    // y points down, so -0.25 means that the player has been raised by the whole excess.
    EXPECT_NEAR(place.y, -0.25f, 1.0e-5f);
    mantel->GetPosition(place);
    EXPECT_NEAR(place.y, -0.25f, 1.0e-5f) << "and no further";
}

TEST_F(ClimbMoves, ATopWithRoomOnlyForACrouchedPlayerIsClimbedCrouched) {
    auto* const mantel = Find<KX_Player_Move_Mantel>("Mantel");
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.4f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 1.0f, 0.4f);
    // The top lies at y = -1.0, as y points down. The box added next has its underside at y =
    // -2.6, which leaves 1.6 of headroom: too little for the standing box, enough for the crouched
    // one.
    m_pxPlayer->EditWall().m_fMantleHeight = 1.0f;
    // A roof 1.6 above the top.
    AddBox(-2.0f, 2.0f, -3.5f, -2.6f, -2.0f, 2.0f);
    ASSERT_TRUE(mantel->Start());
    // 142 is the crouched partner of slot 32. Start makes this choice itself, for a player who
    // came to the wall standing, and has to crouch the player along with it.
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 142u);
    EXPECT_TRUE(m_pxPlayer->IsCrouched());

}

TEST_F(ClimbMoves, ATopWithRoomForNeitherStanceIsNotClimbed) {
    auto* const mantel = Find<KX_Player_Move_Mantel>("Mantel");
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.4f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 1.0f, 0.4f);
    // With the top at y = -1.0 and the roof's underside at y = -2.2 the headroom is 1.2, too
    // little for the crouched box as well.
    m_pxPlayer->EditWall().m_fMantleHeight = 1.0f;
    // A roof 1.2 above the top.
    AddBox(-2.0f, 2.0f, -3.5f, -2.2f, -2.0f, 2.0f);
    EXPECT_FALSE(mantel->Start());
    // A refused Start must leave the stance as it was, although the crouched box has been
    // considered on the way.
    EXPECT_FALSE(m_pxPlayer->IsCrouched());
}

// ---- The run-up ---------------------------------------------------------------------------------------------

TEST_F(ClimbMoves, TheRunUpStartsOnTheActionPressOnTheFloorWithTheWeaponSettled) {
    auto* const start = Find<KX_Player_Move_StartMantel>("StartMantel");
    struct Row {
        const char* name;
        bool action;
        uint32_t controls;
        int32_t weaponState;  // -1: no weapon
        bool onFloor;
        float mantle;
        bool starts;
    };
    // Each refused row differs from one of the first two in a single field, so a failure points at
    // the gate that broke. The weapon rows compare with the ready rifle, the others with "all
    // set".
    const Row rows[] = {
        {"all set", true, KX_ClientActor_Player::kAllControls, -1, true, 1.0f, true},
        {"ready rifle", true, KX_ClientActor_Player::kAllControls, 0, true, 1.0f, true},
        {"no action press", false, KX_ClientActor_Player::kAllControls, -1, true, 1.0f, false},
        {"mantling not allowed", true, KX_ClientActor_Player::kAllControls & ~0x100u, -1, true, 1.0f, false},
        {"weapon firing", true, KX_ClientActor_Player::kAllControls, 1, true, 1.0f, false},
        {"weapon drawing", true, KX_ClientActor_Player::kAllControls, 4, true, 1.0f, false},
        {"weapon holstered", true, KX_ClientActor_Player::kAllControls, 6, true, 1.0f, false},
        {"in the air", true, KX_ClientActor_Player::kAllControls, -1, false, 1.0f, false},
        {"nothing to climb", true, KX_ClientActor_Player::kAllControls, -1, true, 0.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All inputs are set anew for each row. ShouldStart can change the wall record, as the
        // high far vault further down shows, and a flag left from the row before could decide this
        // one.
        m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.4f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 1.0f, 0.4f);
        m_pxPlayer->EditWall().m_fMantleHeight = row.mantle;
        m_pxPlayer->EditWall().m_xLedgeTarget = Tavik_Vector_3(0.0f, 0.0f, 0.6f);
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagActionPressed, row.action);
        m_pxPlayer->SetAllowedControlsFlags(row.controls);
        // A weapon from an earlier row may still be in hand, so a row without one has to drop it.
        if (row.weaponState < 0) {
            m_pxPlayer->DropWeapon();
        } else {
            m_pxPlayer->HoldTestWeapon(3)->SetState(static_cast<uint32_t>(row.weaponState));
        }
        m_pxPlayer->SetOnFloor(row.onFloor);
        EXPECT_EQ(start->ShouldStart(), row.starts);
        // ShouldStart also fills in where the run-up leads. The position is the ledge target with
        // its z of 0.6; the wall's normal points to -z, so facing the wall puts the forward column
        // on +z.
        if (row.starts) {
            EXPECT_EQ(start->m_xTargetPosition.z, 0.6f);
            EXPECT_NEAR(start->m_xTargetOrientation.ToMatrix().GetColumn(2).z, 1.0f, 1.0e-5f) << "facing the wall";
        }
    }
}

TEST_F(ClimbMoves, AHighFarVaultWithoutItsLandingIsVaultedAsANearOne) {
    auto* const start = Find<KX_Player_Move_StartMantel>("StartMantel");
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 2.0f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 1.6f, 2.0f);
    m_pxPlayer->SetVaultHeight(1.6f, false);
    m_pxPlayer->EditWall().m_xLedgeTarget = Tavik_Vector_3(0.0f, 0.0f, 1.4f);
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagActionPressed, true);
    ASSERT_TRUE(start->ShouldStart());
    // ShouldStart rewrites the wall record here: the 1.6 moves from the far height to the near
    // one, and the far height becomes 0 so that it can no longer be chosen. The target is measured
    // from the wall, 2.0 - 0.3 = 1.7, and not taken from the ledge target's 1.4.
    EXPECT_EQ(m_pxPlayer->Wall().m_fNearVaultHeight, 1.6f);
    EXPECT_EQ(m_pxPlayer->Wall().m_fFarVaultHeight, 0.0f);
    EXPECT_NEAR(start->m_xTargetPosition.z, 1.7f, 1.0e-5f) << "0.3 out from the wall";
}

TEST_F(ClimbMoves, TheRunUpIsRefusedWhenTheClimbEndsWhereThePlayerCannotStand) {
    auto* const start = Find<KX_Player_Move_StartMantel>("StartMantel");
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.4f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 1.0f, 0.4f);
    m_pxPlayer->EditWall().m_fMantleHeight = 1.0f;
    m_pxPlayer->EditWall().m_xLedgeTarget = Tavik_Vector_3(0.0f, 0.0f, 0.6f);
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagActionPressed, true);
    // With nothing overhead the same wall is accepted, so the refusal that follows comes from the
    // roof alone.
    ASSERT_TRUE(start->ShouldStart());
    // A roof 1.0 above the top: not even the crouched box fits.
    AddBox(-2.0f, 2.0f, -2.5f, -2.0f, -2.0f, 2.0f);
    EXPECT_FALSE(start->ShouldStart());
    // The roof is still there, but a mantle this high ends in the hang, as 2.5 does with slot 35
    // in the table above, and needs no room on the top.
    m_pxPlayer->EditWall().m_fMantleHeight = 2.6f;
    EXPECT_TRUE(start->ShouldStart()) << "a climb into the hang checks no place on top";
}

// ---- Landing ------------------------------------------------------------------------------------------------

TEST_F(ClimbMoves, TheVaultLandingFollowsTheGroundBeyond) {
    struct Row {
        uint32_t vault;
        float ground;  // below the probe's start; 0 for none within reach
        uint32_t slot;
        float drop;
        bool longDrop;
    };
    // The lines step the ground down through 1.05, 1.3, 1.9, 2.05 and 2.2 for the vaults 30, 31
    // and 55. The drop of vault 31 is 0.35 more than that of vault 30 on every line, for example
    // -0.65 against -1.0 at 2.05. The long drop does not simply follow the depth: it is set at 1.3
    // and 1.9, clear at 2.05 and set again at 2.2.
    const Row rows[] = {
        {30, 1.05f, 126, 0.0f, false},  {31, 1.05f, 126, 0.35f, false}, {55, 1.05f, 123, 0.0f, false},
        {30, 1.3f, 126, 0.0f, true},    {31, 1.3f, 126, 0.35f, true},   {55, 1.3f, 123, 0.0f, true},
        {30, 1.9f, 124, -0.35f, true},  {31, 1.9f, 127, 0.0f, true},    {55, 1.9f, 124, -0.35f, true},
        {30, 2.05f, 128, -1.0f, false}, {31, 2.05f, 128, -0.65f, false}, {55, 2.05f, 125, -1.0f, false},
        {30, 2.2f, 129, 1.0f, true},    {31, 2.2f, 130, 1.35f, true},   {55, 2.2f, 129, 1.0f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "vault " << row.vault << ", ground " << row.ground);
        // The probe starts this far above the given position, so the row's depth becomes a y by
        // taking the height off: ground 1.9 lies at y = 0.9 for vault 30 and at y = 0.55 for vault
        // 31.
        const float height = row.vault == 31 ? 1.35f : 1.0f;
        m_pxPlayer->m_axSurfaces = {
            Surface{Tavik_Vector_3(0.0f, row.ground - height, 0.0f), Tavik_Vector_3(0.0f, -1.0f, 0.0f)}};
        const KX_Player_Move_VaultLand::Landing landing =
            KX_Player_Move_VaultLand::GetAnimToPlay(*m_pxPlayer, row.vault, Tavik_Vector_3(), Tavik_Matrix_3x3());
        EXPECT_EQ(landing.m_uSlot, row.slot);
        EXPECT_NEAR(landing.m_fDrop, row.drop, 1.0e-5f);
        EXPECT_EQ(landing.m_bLongDrop, row.longDrop);
    }
}

TEST_F(ClimbMoves, ALongDropLandingIsCutAt80PercentAndFallsOn) {
    auto* const land = Find<KX_Player_Move_VaultLand>("VaultLand");
    Play(30);
    // Without any surface the landing is the one of the 2.2 row for vault 30: slot 129 with a drop
    // of 1.0, which puts the start position at y = -1.0.
    m_pxPlayer->m_axSurfaces.clear();
    ASSERT_TRUE(land->ShouldStart());
    ASSERT_TRUE(land->Start());
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 129u);
    EXPECT_TRUE(land->IsLongDrop());
    EXPECT_NEAR(land->GetStartPosition().y, -1.0f, 1.0e-5f) << "raised by the drop";
    Primary()->m_fTime = 0.79f;
    EXPECT_FALSE(land->HasFinished());
    Primary()->m_fTime = 0.81f;
    EXPECT_TRUE(land->HasFinished());
    // Finish hands over to the fall by itself: it plays slot 38 and sets the time off the floor to
    // 1.0, well past the quarter second that a fall from standing has to wait for.
    land->Finish();
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 38u) << "falling";
    EXPECT_FLOAT_EQ(m_pxPlayer->GetTimeOffFloor(), 1.0f);
}

// The local player's own frames over a fall: the body is moved down by hand (as the dynamics would) and the
// player runs its update and then its input, in the order of a game frame.
class FallingPlayer : public MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        // The clock and the frame number are statics that the tests here advance. They are saved
        // and put back in TearDown, or later tests would start from a shifted clock.
        m_fSavedServerTime = Tavik_Timers::s_fServerAbsoluteTime;
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
    }
    void TearDown() override {
        Tavik_Timers::s_fServerAbsoluteTime = m_fSavedServerTime;
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        MoveTest::TearDown();
    }
    // One frame: the body drops by the speed (y points down), then the update and the input run.
    void Frame(float fallSpeed) {
        Tavik_Dynamic_Object* const body = m_pxPlayer->Body();
        body->SetLinVelocity(Tavik_Vector_3(0.0f, fallSpeed, 0.0f));
        body->SetPosition(body->GetPosition() + Tavik_Vector_3(0.0f, fallSpeed * kFrame, 0.0f));
        // The clock and the frame number go on before the update, so that the update sees a new
        // frame with kFrame gone by.
        Tavik_Timers::s_fServerAbsoluteTime += kFrame;
        ++Tavik_Timers::s_uFrameNumber;
        m_pxPlayer->Update();
        m_pxPlayer->HandleInput();
    }
    // Back on the floor the time off it ends at once, and the stick walks again.
    void ExpectToLandAndWalk() {
        m_pxPlayer->SetOnFloor(true);
        SetStick(0.0f, 0.6f);
        // The callers arrive in slot 38. The few frames without fall speed let the update end the
        // time off the floor and the input take the player from the fall into a gait or a first
        // step.
        for (int step = 0; step < 3; ++step) {
            Frame(0.0f);
        }
        EXPECT_EQ(m_pxPlayer->GetTimeOffFloor(), 0.0f);
        EXPECT_TRUE(Walking()) << "slot " << m_pxPlayer->GetPrimaryAnim();
    }
    bool Walking() const {
        const uint32_t slot = m_pxPlayer->GetPrimaryAnim();
        // The gaits and the first steps from standing.
        return slot == 1 || slot == 3 || slot == 40 || slot == 43 || slot == 44;
    }
    float m_fSavedServerTime = 0.0f;
    uint32_t m_uSavedFrame = 0;
};

TEST_F(FallingPlayer, AFallTakesTheFallingSlotOnceAQuarterSecondHasPassedOffTheFloor) {
    Play(0);
    m_pxPlayer->SetOnFloor(false);
    const float fallSpeed = 6.0f;
    int frame = 0;
    // The quarter second lies between the ends of the two loops: with kFrame at a sixtieth of a
    // second, 14 frames are 0.233 s and 20 are 0.333 s. The slot is checked in each of the first
    // 14, so a fall that shows too early names its frame.
    for (; frame < 14; ++frame) {
        Frame(fallSpeed);
        ASSERT_NE(m_pxPlayer->GetPrimaryAnim(), 38u) << "frame " << frame;
    }
    EXPECT_NEAR(m_pxPlayer->GetTimeOffFloor(), 14 * kFrame, 1.0e-4f) << "the player's own update keeps the timer";
    for (; frame < 20; ++frame) {
        Frame(fallSpeed);
    }
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 38u) << "falling";

    // Back on the floor the timer is 0 at once, and the stick walks again.
    ExpectToLandAndWalk();
}

TEST_F(FallingPlayer, AfterAVaultOffAHighLedgeThePlayerFallsLandsAndWalksAgain) {
    auto* const land = Find<KX_Player_Move_VaultLand>("VaultLand");
    Play(30);
    m_pxPlayer->m_axSurfaces.clear();
    ASSERT_TRUE(land->ShouldStart());
    ASSERT_TRUE(land->Start());
    ASSERT_TRUE(land->IsLongDrop());
    Primary()->m_fTime = 0.81f;
    land->Finish();
    ASSERT_EQ(m_pxPlayer->GetPrimaryAnim(), 38u);

    // Still in the air the fall goes on from where the landing left it.
    m_pxPlayer->SetOnFloor(false);
    Frame(6.0f);
    // The timer goes on from the 1.0 that Finish has set. A timer that started again from 0 would
    // give kFrame alone.
    EXPECT_NEAR(m_pxPlayer->GetTimeOffFloor(), 1.0f + kFrame, 1.0e-4f);
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 38u);

    // On the ground the time off the floor ends, and moving the stick walks instead of sliding in the fall.
    ExpectToLandAndWalk();
}

// A fall under gravity, with the dynamics moving the body as in a game frame: the speed of the fall is in the
// body's impulse, not in its set velocity, and the landing must still see it.
TEST_F(FallingPlayer, AFallUnderGravityEndsInAHardLandingNearTheGroundUnlessTheStickPushesOn) {
    struct Row {
        const char* name;
        int frames;  // falling at 10 per second per second, from rest
        float stick;  // forward, the way the player walked off the ledge
        const char* expected;
    };
    // The speed reached is frames * kFrame * 10. With kFrame at a sixtieth of a second the rows
    // fall at 5, 8, 11 and 11, so the limit for a hard landing lies between 5 and 8. The last two
    // rows differ in the stick alone, which shows that pushing on holds the landing back even at a
    // speed that is high enough.
    const Row rows[] = {
        {"too slow for a hard landing", 30, 0.0f, nullptr},
        {"fast enough: lands", 48, 0.0f, "Land"},
        // (the roll asks the animation for the ground, which this fixture's clips do not answer)
        {"pushing on in the way it moves: no hard landing", 66, 0.6f, nullptr},
        {"faster, letting go of the stick: lands", 66, 0.0f, "Land"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pxPlayer->m_axSurfaces.clear();
        // Takes back the way fallen and drifted in the row before, so that each row starts from
        // the same place.
        m_pxPlayer->TeleportTo(Tavik_Vector_3(), Tavik_Matrix_3x3());
        Tavik_Dynamic_Object* const body = m_pxPlayer->Body();
        m_pxPlayer->SetOnFloor(false);
        body->AddFlags(Tavik_Dynamic_Object::FLAG_GRAVITY);
        // The drift along +z is the way the forward stick pushes, which makes the third row one
        // that pushes on in its direction of movement. The downward speed starts at 0 and is left
        // to gravity.
        body->SetLinVelocity(Tavik_Vector_3(0.0f, 0.0f, 2.0f));
        Play(38);
        SetStick(0.0f, row.stick);
        // The loop leaves HandleInput out and plays slot 38 again after each update, so the player
        // stays in the plain fall until the ground appears. The assertion after the loop checks
        // that no move has begun by then.
        for (int frame = 0; frame < row.frames; ++frame) {
            Tavik_Timers::s_fServerAbsoluteTime += kFrame;
            ++Tavik_Timers::s_uFrameNumber;
            Tavik_Dynamics_System::Update();
            m_pxPlayer->Update();
            Play(38);
        }
        ASSERT_EQ(m_pxSystem->GetCurrentMove(), nullptr);
        // The ground comes just below the feet.
        const Tavik_Vector_3 feet = m_pxPlayer->GetCurrentPosition();
        m_pxPlayer->m_axSurfaces = {
            Surface{feet + Tavik_Vector_3(0.0f, 0.1f, 0.0f), Tavik_Vector_3(0.0f, -1.0f, 0.0f)}};
        // The deciding frame, and the only one of the row that also runs the input. It keeps the
        // order of a game frame: the dynamics, then the player's update, then the input that may
        // begin the landing.
        Tavik_Timers::s_fServerAbsoluteTime += kFrame;
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Dynamics_System::Update();
        m_pxPlayer->Update();
        m_pxPlayer->HandleInput();
        const KX_Player_Move* const move = m_pxSystem->GetCurrentMove();
        if (row.expected == nullptr) {
            // The macro evaluates the streamed name only when the check fails, and then the move
            // is not null, so a passing row does not read through the null pointer.
            EXPECT_EQ(move, nullptr) << move->GetName();
        } else {
            ASSERT_NE(move, nullptr);
            EXPECT_STREQ(move->GetName(), row.expected);
        }
        // Ends a landing begun in this row, as the next row asserts that no move is current before
        // its ground appears.
        m_pxSystem->Reset();
    }
}

// ---- Hanging ------------------------------------------------------------------------------------------------

TEST_F(ClimbMoves, TheDropFromTheHangIsCutAt40PercentWithoutGroundWithinAUnit) {
    auto* const drop = Find<KX_Player_Move_HangDrop>("HangDrop");
    Play(36);
    Press(kEntryFire);
    m_pxPlayer->m_axSurfaces = {Surface{Tavik_Vector_3(0.0f, 0.9f, 0.0f), Tavik_Vector_3(0.0f, -1.0f, 0.0f)}};
    // ShouldStart looks for the ground and keeps the answer; HasGround, the speed property and the
    // moment of finishing all follow from it, so they mean something only after this call.
    ASSERT_TRUE(drop->ShouldStart());
    EXPECT_TRUE(drop->HasGround());
    EXPECT_FALSE(drop->HasProperty(KX_Player_Move::kKeepsSpeed));
    ASSERT_TRUE(drop->Start());
    // 0.5 is past the cut at 0.4, so the ground found at 0.9 is what keeps the move going.
    Primary()->m_fTime = 0.5f;
    EXPECT_FALSE(drop->HasFinished()) << "with ground it plays to its end";

    m_pxPlayer->m_axSurfaces.clear();
    // Start has replaced the hang's slot, so the player is put back into slot 36 before the second
    // try.
    Play(36);
    ASSERT_TRUE(drop->ShouldStart());
    EXPECT_FALSE(drop->HasGround());
    EXPECT_TRUE(drop->HasProperty(KX_Player_Move::kKeepsSpeed)) << "it falls on with its speed";
    ASSERT_TRUE(drop->Start());
    Primary()->m_fTime = 0.39f;
    EXPECT_FALSE(drop->HasFinished());
    Primary()->m_fTime = 0.41f;
    EXPECT_TRUE(drop->HasFinished());

    Release(kEntryFire);
    EXPECT_FALSE(drop->ShouldStart()) << "only on the fire key's press";
}

// The step to the edge with the player's feet on the ground.
class GroundedClimbDown : public KX_Player_Move_StartClimbDownToHang {
public:
    using KX_Player_Move_StartClimbDownToHang::KX_Player_Move_StartClimbDownToHang;

protected:
    // A fixed 0 keeps this condition out of the test, whatever the surfaces set up below would
    // answer for the height.
    float GetHeightAboveGround() const override { return 0.0f; }
};

TEST_F(ClimbMoves, AtACliffEdgeTheClimbDownSnapsOnItsFirstUpdateAndEndsInTheHang) {
    auto* const step = new GroundedClimbDown(m_pxSystem);
    ASSERT_TRUE(m_pxSystem->AddFollowUpMove(step));
    auto* const climbDown = Find<KX_Player_Move_ClimbDownToHang>("ClimbDownToHang");
    // The step is made by the test, so its follower has to be linked by hand. It is the move that
    // the step's Update returns below.
    step->AddNextMove(climbDown);

    // The top ends at z = 0.3; the face drops 12 to the ground.
    Surface top{Tavik_Vector_3(), Tavik_Vector_3(0.0f, -1.0f, 0.0f)};
    // Bounds are given as low and high for x, y and z in turn. With y pointing down, the face's 0
    // to 12 runs from the top to the ground.
    top.bounds = Tavik_Bounding_Box(-10.0f, 10.0f, -1.0f, 1.0f, -10.0f, 0.3f);
    Surface face{Tavik_Vector_3(0.0f, 0.0f, 0.3f), Tavik_Vector_3(0.0f, 0.0f, 1.0f)};
    face.bounds = Tavik_Bounding_Box(-10.0f, 10.0f, 0.0f, 12.0f, 0.0f, 1.0f);
    const Surface ground{Tavik_Vector_3(0.0f, 12.0f, 0.0f), Tavik_Vector_3(0.0f, -1.0f, 0.0f)};
    m_pxPlayer->m_axSurfaces = {top, face, ground};

    SetStick(0.0f, 0.0f);
    EXPECT_FALSE(step->ShouldStart()) << "the stick must push over the edge";
    SetStick(0.0f, 1.0f);
    ASSERT_TRUE(step->ShouldStart());
    // The target lies 0.4 back from the edge: 0.3 - 0.4 = -0.1.
    EXPECT_NEAR(step->m_xTargetPosition.z, -0.1f, 1.0e-5f);
    ASSERT_TRUE(step->Start());

    // A single update is enough: after it the player is on the target and turned to +z, slot 78
    // plays, and the climb down is returned as the next move.
    KX_Player_Move* const next = step->Update();
    EXPECT_EQ(next, climbDown);
    EXPECT_NEAR(m_pxPlayer->GetCurrentPosition().z, -0.1f, 1.0e-4f) << "snapped to the edge";
    EXPECT_NEAR(m_pxPlayer->GetBodyOrientation().GetColumn(2).z, 1.0f, 1.0e-4f) << "facing out";
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 78u);

    FinishPrimary();
    // With its clip finished the climb down returns the hang, whose slot 36 must be playing by
    // then, so that the player is not left in a finished clip between the two moves.
    KX_Player_Move* const hang = climbDown->Update();
    ASSERT_NE(hang, nullptr);
    EXPECT_STREQ(hang->GetName(), "Hang");
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 36u);
}

}  // namespace KX_Player_Move_Climb_test_scope
}  // namespace
