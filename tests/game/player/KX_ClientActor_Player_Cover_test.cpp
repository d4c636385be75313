// The local player's cover: when hugging starts and stops, the automatic crouch behind low cover, the
// step-out that has nowhere to stand, and the wall-edge and cliff probes.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Tavik_Collision_Box.h"
#include "game/player/KX_Player_Movement_System.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_ClientActor_Player_Cover_test_scope {

using namespace player_body_test;

// The player at the origin faces +z; the wall stands ahead, facing back at it.
const Tavik_Vector_3 kWallNormal(0.0f, 0.0f, -1.0f);

// The tests put the wall's data into the player directly, set the stick and the keys, and let
// CoverFrame decide about cover, so the hugging rules run without a real level around them.
class PlayerCover : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        m_pxPlayer->GiveBody(Tavik_Vector_3());
    }
    // The distance is used twice, as the z of the wall's point and as the measured distance. The
    // two agree because the player stands at the origin and faces +z.
    void WallAhead(float distance, float height) {
        m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, distance), kWallNormal, height, distance);
    }
    // One frame of cover with nothing pressed (the fire key released).
    void CoverFrame() { m_pxPlayer->UpdateWallHugging(); }
};

// One combination of wall distance and stick, with the cover decision it should lead to.
struct StartRow {
    const char* name;
    float distance;
    float strafe;
    float forward;
    bool hugs;
};

// GoogleTest finds this by argument lookup and prints the row's name in failure messages in place
// of its raw bytes; for that it has to stand in the same namespace as the row type.
void PrintTo(const StartRow& row, std::ostream* out) { *out << row.name; }

class HuggingStart : public PlayerCover, public ::testing::WithParamInterface<StartRow> {};

TEST_P(HuggingStart, NeedsAWallCloserThan0_65AndTheStickPushedStraightIntoIt) {
    const StartRow& row = GetParam();
    WallAhead(row.distance, 2.0f);
    SetStick(row.strafe, row.forward);
    // Set beforehand so that a start of cover can be seen to clear the edge found earlier.
    m_pxPlayer->m_ucLeftWallEdge = 1;
    CoverFrame();
    EXPECT_EQ(m_pxPlayer->IsHugging(), row.hugs);
    if (row.hugs) {
        EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagHugEnteredFromMovement));
        EXPECT_EQ(m_pxPlayer->m_ucLeftWallEdge, 0) << "the edges are looked for again";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HuggingStart,
                         ::testing::Values(StartRow{"At0_64PushingIn", 0.64f, 0.0f, 1.0f, true},
                                           StartRow{"At0_65PushingIn", 0.65f, 0.0f, 1.0f, false},
                                           StartRow{"At0_3StickAtRest", 0.3f, 0.0f, 0.0f, false},
                                           // The stick is not normalised: how far it pushes counts.
                                           StartRow{"PushedNineTenths", 0.3f, 0.3f, 0.9f, true},
                                           StartRow{"PushedHalfway", 0.3f, 0.0f, 0.5f, false}),
                         [](const ::testing::TestParamInfo<StartRow>& info) { return std::string(info.param.name); });

TEST_F(PlayerCover, HuggingDoesNotStartWhileSnipingOrWithoutCoverControls) {
    WallAhead(0.3f, 2.0f);
    SetStick(0.0f, 1.0f);
    // Each block below breaks one condition and leaves the wall and stick good, so the refusal can
    // come from that condition alone.
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    CoverFrame();
    EXPECT_FALSE(m_pxPlayer->IsHugging());
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL;
    // Bit 0x20 is the cover control. Giving it back further down starts cover with the same wall
    // and stick.
    m_pxPlayer->m_uAllowedControls &= ~0x20u;
    CoverFrame();
    EXPECT_FALSE(m_pxPlayer->IsHugging());
    m_pxPlayer->m_uAllowedControls |= 0x20u;
    CoverFrame();
    EXPECT_TRUE(m_pxPlayer->IsHugging());
}

struct HeightRow {
    const char* name;
    float height;
    bool crouches;
};

void PrintTo(const HeightRow& row, std::ostream* out) { *out << row.name; }

class AutomaticCrouch : public PlayerCover, public ::testing::WithParamInterface<HeightRow> {};

// The limit of 1.495 lies between the first two heights of the table. The crouch also sets a flag,
// which marks it as one that cover made and may undo again.
TEST_P(AutomaticCrouch, CrouchesBehindCoverBelow1_495) {
    const HeightRow& row = GetParam();
    WallAhead(0.3f, row.height);
    m_pxPlayer->SetHugging(true);
    CoverFrame();
    EXPECT_EQ(m_pxPlayer->IsCrouched(), row.crouches);
    EXPECT_EQ(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagHugByCrouchButton), row.crouches);
    EXPECT_TRUE(m_pxPlayer->IsHugging());
}

INSTANTIATE_TEST_SUITE_P(Table, AutomaticCrouch,
                         ::testing::Values(HeightRow{"Height1_49", 1.49f, true}, HeightRow{"Height1_50", 1.50f, false},
                                           HeightRow{"Height1_51", 1.51f, false}),
                         [](const ::testing::TestParamInfo<HeightRow>& info) { return std::string(info.param.name); });

// Crouching starts below 1.495 and is undone above 1.505. The gap of 0.01 keeps a wall measured
// close to the limit from making the player go down and up in turn.
TEST_F(PlayerCover, AnAutomaticCrouchIsUndoneOnlyAbove1_505) {
    WallAhead(0.3f, 1.49f);
    m_pxPlayer->SetHugging(true);
    CoverFrame();
    ASSERT_TRUE(m_pxPlayer->IsCrouched());

    // A height of 1.50 falls into the gap: too high to start a crouch, too low to end one, so both
    // flags stay as they were.
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.3f), kWallNormal, 1.50f, 0.3f);
    CoverFrame();
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagCrouchRefreshNeeded));
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagHugByCrouchButton));

    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.3f), kWallNormal, 1.51f, 0.3f);
    CoverFrame();
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagCrouchRefreshNeeded));
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagHugByCrouchButton));
    // UpdateWallHugging just asks for the change of stance; UpdateCrouching carries it out, so the
    // player is still down until this call.
    m_pxPlayer->UpdateCrouching();
    EXPECT_FALSE(m_pxPlayer->IsCrouched()) << "nothing overhead: the player stands";
}

TEST_F(PlayerCover, CoverEndsWhenTheWallIsLostOrTheStickPullsAway) {
    WallAhead(0.3f, 2.0f);
    m_pxPlayer->SetHugging(true);
    SetStick(0.0f, -0.2f);  // a little back: dot 0.2
    CoverFrame();
    EXPECT_TRUE(m_pxPlayer->IsHugging());
    // The pull is measured along the wall's normal, which points back at the player. A stick at
    // -0.2 gives 0.2 and keeps cover, while -0.25 gives 0.25 and ends it.
    SetStick(0.0f, -0.25f);
    CoverFrame();
    EXPECT_FALSE(m_pxPlayer->IsHugging());

    // The stick goes back to rest so that the lost wall is the one reason left for cover to end.
    SetStick(0.0f, 0.0f);
    m_pxPlayer->SetHugging(true);
    WallAhead(0.65f, 2.0f);
    CoverFrame();
    EXPECT_FALSE(m_pxPlayer->IsHugging());
}

TEST_F(PlayerCover, TheFireKeyLeavesCoverUnlessThePlayerPeeksOrStepsOut) {
    struct Row {
        const char* name;
        uint32_t anim;
        bool staysInCover;
    };
    const Row rows[] = {{"idle in cover", 10, false}, {"peeking right", 13, true}, {"peeking up", 26, true},
                        {"stepping out", 48, true},   {"blind firing", 74, true}};
    WallAhead(0.3f, 2.0f);
    // Previous reading 0 and current reading 255 make a fresh press. Nothing in the loop changes
    // the slot, so each row sees the same press.
    SetKeySlot(9, 0, 255);
    for (const Row& row : rows) {
        // Taken again for each row, because the row before may have ended it.
        m_pxPlayer->SetHugging(true);
        m_pxPlayer->SetPrimaryAnimNumber(row.anim);
        CoverFrame();
        EXPECT_EQ(m_pxPlayer->IsHugging(), row.staysInCover) << row.name;
    }
    // Held, not pressed this frame: nothing.
    SetKeySlot(9, 255, 255);
    m_pxPlayer->SetHugging(true);
    m_pxPlayer->SetPrimaryAnimNumber(10);
    CoverFrame();
    EXPECT_TRUE(m_pxPlayer->IsHugging());
}

TEST_F(PlayerCover, AStepOutWithNowhereToStandKeepsThePlayerInCover) {
    WallAhead(0.3f, 2.0f);
    m_pxPlayer->SetHugging(true);
    m_pxPlayer->SetPrimaryAnimNumber(47);
    // Fully leaned to the right, as in a step-out on that side, so that a refused exit can be seen
    // to leave the lean alone.
    m_pxPlayer->m_fPeekSideBlend = -1.0f;
    // A block filling the place from the floor up to 0.5 above it: neither box fits.
    const Tavik_Collision_Box block(-1.0f, 1.0f, -0.5f, 0.0f, -1.0f, 1.0f);
    Tavik_Dynamic_Object* obstacle = nullptr;
    Tavik_Dynamics_System::AllocateDynamicsBlock(obstacle, TAVIK_DYNAMIC_BLOCK_STATIC);
    ASSERT_NE(obstacle, nullptr);
    obstacle->SetCollisionObject(&block);
    obstacle->SetPosition(Tavik_Vector_3());
    // Leaving cover from a step-out first looks for room to stand. With none found it changes
    // nothing: the player stays in cover with his lean.
    m_pxPlayer->StopHugging();
    EXPECT_TRUE(m_pxPlayer->IsHugging());
    EXPECT_EQ(m_pxPlayer->m_fPeekSideBlend, -1.0f);

    // Room once more: he leaves, and the step-out's side blend goes.
    Tavik_Dynamics_System::ReleaseDynamicsBlock(obstacle);
    m_pxPlayer->StopHugging();
    EXPECT_FALSE(m_pxPlayer->IsHugging());
    EXPECT_EQ(m_pxPlayer->m_fPeekSideBlend, 0.0f);
    // The movement system remembers the place where cover was left.
    EXPECT_EQ(m_pxPlayer->GetMovementSystem()->GetHuggingAbortPos(), m_pxPlayer->GetCurrentPosition());
}

// ---- Edges -------------------------------------------------------------------------------------------------

class WallEdges : public PlayerCover {
protected:
    // The wall ahead at z = 0.3 runs along x from -5 to `rightEnd`.
    void BuildWall(float rightEnd, uint16_t polyFlags) {
        // Up is negative y, so bounds from -3 to 0 make a wall three units high. The bounds are
        // given as pairs of minimum and maximum for x, y and z.
        Surface wall;
        wall.point = Tavik_Vector_3(0.0f, 0.0f, 0.3f);
        wall.normal = kWallNormal;
        wall.bounds = Tavik_Bounding_Box(-5.0f, rightEnd, -3.0f, 0.0f, 0.0f, 1.0f);
        wall.polyFlags = polyFlags;
        // Replaces the whole list, so a test may build the wall again with other values and still
        // have one wall.
        m_pxPlayer->m_axSurfaces = {wall};
        WallAhead(0.3f, 2.0f);
        m_pxPlayer->SetHugging(true);
        // With scheduling on, the edge probes run just in their own frame slot and otherwise
        // repeat the last answer; off, each call probes.
        g_bUsePlayerUpdateScheduling = false;
    }
    void TearDown() override {
        // The switch is global, so it is turned back on for the tests that follow.
        g_bUsePlayerUpdateScheduling = true;
        PlayerCover::TearDown();
    }
};

TEST_F(WallEdges, AWallEnding0_3ToTheRightIsARightEdge) {
    BuildWall(0.3f, 0x100);
    EXPECT_TRUE(m_pxPlayer->DetectRightWallEdge()) << "the probe back to the wall finds none past its end";
    EXPECT_EQ(m_pxPlayer->m_ucRightWallEdge, 1);
    EXPECT_FALSE(m_pxPlayer->DetectLeftWallEdge()) << "to the left the cover goes on (flag 0x100)";
    EXPECT_TRUE(m_pxPlayer->CanBlindFire());
}

TEST_F(WallEdges, AContinuingWallCountsAsCoverOnlyWithPolyFlag0x100) {
    // Both walls reach five units to the right and differ in the flag alone, so the second answer
    // cannot come from the geometry.
    BuildWall(5.0f, 0x100);
    EXPECT_FALSE(m_pxPlayer->DetectRightWallEdge());
    BuildWall(5.0f, 0);
    EXPECT_TRUE(m_pxPlayer->DetectRightWallEdge());
}

TEST_F(WallEdges, AWallTurningAwayIsAnEdgeAndOneTurningTowardThePlayerIsNot) {
    BuildWall(5.0f, 0x100);
    Surface corner;  // a wall across the probe, 0.2 to the right
    corner.point = Tavik_Vector_3(0.2f, 0.0f, 0.0f);
    corner.normal = Tavik_Vector_3(-1.0f, 0.0f, 0.0f);
    m_pxPlayer->m_axSurfaces.push_back(corner);
    // (-1, 0, 0) and the wall's (0, 0, -1) are at right angles, which gives a dot of 0 and counts
    // as the end of the cover.
    EXPECT_TRUE(m_pxPlayer->DetectRightWallEdge()) << "its normal meets the wall's at 0";
    // Still of unit length, and 0.8 * 1 along the wall's normal: a bend of about 37 degrees, which
    // the cover follows.
    m_pxPlayer->m_axSurfaces.back().normal = Tavik_Vector_3(-0.6f, 0.0f, -0.8f);
    EXPECT_FALSE(m_pxPlayer->DetectRightWallEdge()) << "dot 0.8: the wall bends, it does not end";
}

TEST_F(WallEdges, OffScheduleTheEdgeProbesAnswerTheirLastResult) {
    BuildWall(0.3f, 0x100);
    // Has to come after BuildWall, which turns the scheduling off.
    g_bUsePlayerUpdateScheduling = true;
    m_pxPlayer->m_uFrameParity = KX_ClientActor_Player::kWallProbeSlot;
    // A stored answer of no edge, although a real probe would find one here. Getting it back, with
    // the probe count unchanged, shows that nothing was probed.
    m_pxPlayer->m_ucRightWallEdge = 0;
    const int probes = m_pxPlayer->m_iLevelProbes;
    EXPECT_FALSE(m_pxPlayer->DetectRightWallEdge());
    EXPECT_EQ(m_pxPlayer->m_iLevelProbes, probes);
    // In its own slot the probe runs again and finds the wall's end.
    m_pxPlayer->m_uFrameParity = KX_ClientActor_Player::kEdgeProbeSlot;
    EXPECT_TRUE(m_pxPlayer->DetectRightWallEdge());
}

struct CliffRow {
    const char* name;
    float drop;
    bool cliff;
};

void PrintTo(const CliffRow& row, std::ostream* out) { *out << row.name; }

class CliffEdge : public PlayerCover, public ::testing::WithParamInterface<CliffRow> {};

TEST_P(CliffEdge, IsADropDeeperThanTheTenMetreProbe) {
    const CliffRow& row = GetParam();
    g_bUsePlayerUpdateScheduling = false;
    Surface ledge;  // the floor the player stands on ends 0.2 ahead
    ledge.point = Tavik_Vector_3();
    ledge.normal = Tavik_Vector_3(0.0f, -1.0f, 0.0f);
    ledge.bounds = Tavik_Bounding_Box(-5.0f, 5.0f, -1.0f, 1.0f, -5.0f, 0.2f);
    Surface below;
    // Down is positive y, so the lower floor lies at y = drop. At 12 the probe of 10 finds nothing
    // and reports a cliff; at 5 it finds the floor.
    below.point = Tavik_Vector_3(0.0f, row.drop, 0.0f);
    below.normal = Tavik_Vector_3(0.0f, -1.0f, 0.0f);
    m_pxPlayer->m_axSurfaces = {ledge, below};
    EXPECT_EQ(m_pxPlayer->DetectCliffEdge(Tavik_Vector_3(0.0f, 0.0f, 1.0f)), row.cliff);
    // A wall ahead is no cliff; nor is anything while hugging.
    Surface wall;
    wall.point = Tavik_Vector_3(0.0f, 0.0f, 0.4f);
    wall.normal = kWallNormal;
    // Added to the same ledge, so that in the row with the 12 m drop the wall alone turns the
    // answer from cliff to none.
    m_pxPlayer->m_axSurfaces.push_back(wall);
    EXPECT_FALSE(m_pxPlayer->DetectCliffEdge(Tavik_Vector_3(0.0f, 0.0f, 1.0f)));
    // PlayerCover does not reset this global, so the test does; the checks above are EXPECTs and
    // do not leave early.
    g_bUsePlayerUpdateScheduling = true;
}

INSTANTIATE_TEST_SUITE_P(Table, CliffEdge,
                         ::testing::Values(CliffRow{"Drop12m", 12.0f, true}, CliffRow{"Drop5m", 5.0f, false}),
                         [](const ::testing::TestParamInfo<CliffRow>& info) { return std::string(info.param.name); });

TEST_F(PlayerCover, TheAnimationQueriesNameTheirAnimations) {
    struct Row {
        uint32_t anim;
        bool peeking, steppingOut, usingCover, vaulting, rightPeekOffset;
    };
    // The groups overlap without being the same: 52 counts as stepping out and as using cover,
    // while 47 and 89 step out without using cover, and 74 uses cover without a peek or step-out.
    // The right-hand offset goes with 13 and 47, the peek and the step-out to that side.
    const Row rows[] = {
        {13, true, false, true, false, true},   {16, true, false, true, false, false},
        {26, true, false, true, false, false},  {47, false, true, false, false, true},
        {52, false, true, true, false, false},  {89, false, true, false, false, false},
        {74, false, false, true, false, false}, {125, false, false, false, true, false},
        {0, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        // No wall and no hugging are set up: the animation number is the one thing that changes
        // between the rows.
        m_pxPlayer->SetPrimaryAnimNumber(row.anim);
        EXPECT_EQ(m_pxPlayer->IsPeeking(), row.peeking) << row.anim;
        EXPECT_EQ(m_pxPlayer->IsSteppingOut(), row.steppingOut) << row.anim;
        EXPECT_EQ(m_pxPlayer->IsUsingCover(), row.usingCover) << row.anim;
        EXPECT_EQ(m_pxPlayer->IsVaulting(), row.vaulting) << row.anim;
        EXPECT_EQ(m_pxPlayer->IsRightPeekOffset(), row.rightPeekOffset) << row.anim;
    }
}

}  // namespace KX_ClientActor_Player_Cover_test_scope
}  // namespace
