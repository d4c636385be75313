// The cover moves: which peek starts at an edge or over low cover and with which slot, the held pose's
// stance swap, the unpeek's reversed start, the roll out and the doorway skip; aimed fire from cover
// with its weapon gate, its edge rules from blind fire, its resumed aim and its release; blind fire's
// duration and abort; blind grenades and grenades from a held peek.
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/KX_CheatSystem.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_Player_Move_BlindFire.h"
#include "game/player/KX_Player_Move_DoorwaySkip.h"
#include "game/player/KX_Player_Move_GrenadeBlindFire.h"
#include "game/player/KX_Player_Move_Peek.h"
#include "game/player/KX_Player_Move_PeekFiring.h"
#include "game/player/KX_Player_Move_PeekGrenade.h"
#include "game/player/KX_Player_Move_PeekRoll.h"
#include "game/player/KX_Player_Move_PeekStand.h"
#include "game/player/KX_Player_Move_UnBlindFire.h"
#include "game/player/KX_Player_Move_Unpeek.h"
#include "game/player/KX_Player_Move_UnpeekFiring.h"
#include "tests/game/player/PlayerMoveSupport.h"

namespace {
namespace KX_Player_Move_Cover_test_scope {

using namespace player_move_test;

// With the wall's face towards +z the stick's strafe is the lateral input (positive: towards the left
// edge) and its forward the depth (positive: away from the wall).
class CoverMoves : public MoveTest {
protected:
    // The stick at this normalised lateral input, the rest of it pushed into the cover.
    static void LateralStick(float lateral) {
        // The depth fills the stick up to length 1, so the lateral value is already the normalised
        // one: 0.5 goes with a depth of -0.866. The value must lie between -1 and 1, or the root
        // of a negative number gives NaN. At 0 the stick is pushed fully into the cover, not let
        // go.
        SetStick(lateral, -std::sqrt(1.0f - lateral * lateral));
    }
};

// ---- Peek ---------------------------------------------------------------------------------------------------

TEST_F(CoverMoves, APeekStartsAtAnEdgeTheStickDoesNotPushAwayFromOrOverLowCoverFromTheCrouchedHug) {
    auto* const peek = Find<KX_Player_Move_Peek>("Peek");
    // side is 1 for the left edge, -1 for the right edge and 0 for neither; over is -1 for a peek
    // over the cover. A refused peek is expected to leave both at 0.
    struct Row {
        const char* name;
        bool left;
        bool right;
        float lateral;
        uint32_t slot;
        float cover;
        bool starts;
        float side;
        float over;
        uint32_t peekSlot;
    };
    // At a left edge -0.39 still starts the peek and -0.5 does not, so the dead zone ends between
    // the two. Going over the top needs the crouched hug slot 19 and cover of at most 1.5; slot 10
    // is refused even at 1.0. Hug slots 11 and 12 have a lean of their own for one side: 11 gives
    // 115 at the right edge, but the plain 15 at the left one.
    const Row rows[] = {
        {"left edge, stick at rest", true, false, 0.0f, 10, 1.5f, true, 1.0f, 0.0f, 15},
        {"left edge, stick towards it", true, false, 0.5f, 10, 1.5f, true, 1.0f, 0.0f, 15},
        {"left edge, stick in the dead zone", true, false, -0.39f, 10, 1.5f, true, 1.0f, 0.0f, 15},
        {"left edge, stick away from it", true, false, -0.5f, 10, 1.5f, false, 0.0f, 0.0f, 0},
        {"right edge, stick towards it", false, true, -0.5f, 10, 1.5f, true, -1.0f, 0.0f, 13},
        {"right edge, stick away from it", false, true, 0.5f, 10, 1.51f, false, 0.0f, 0.0f, 0},
        {"right edge from hug slot 11", false, true, 0.0f, 11, 1.5f, true, -1.0f, 0.0f, 115},
        {"left edge from hug slot 12", true, false, 0.0f, 12, 1.5f, true, 1.0f, 0.0f, 116},
        {"left edge from hug slot 11", true, false, 0.0f, 11, 1.5f, true, 1.0f, 0.0f, 15},
        {"no edge, crouched hug, cover 1.5", false, false, 0.0f, 19, 1.5f, true, 0.0f, -1.0f, 26},
        {"no edge, crouched hug, dead zone", false, false, -0.39f, 19, 1.5f, true, 0.0f, -1.0f, 26},
        {"no edge, crouched hug, cover 1.51", false, false, 0.0f, 19, 1.51f, false, 0.0f, 0.0f, 0},
        {"no edge, crouched hug, stick sideways", false, false, 0.5f, 19, 1.5f, false, 0.0f, 0.0f, 0},
        {"no edge, standing hug, low cover", false, false, 0.0f, 10, 1.0f, false, 0.0f, 0.0f, 0},
        {"no edge, hug slot 12", false, false, 0.0f, 12, 1.5f, false, 0.0f, 0.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HugWall(row.cover);
        SetEdges(row.left, row.right);
        LateralStick(row.lateral);
        m_pxPlayer->SetPrimaryAnimNumber(row.slot);
        ASSERT_EQ(peek->ShouldStart(), row.starts);
        // These are read after a refusal too: ShouldStart has to clear the side and the over value
        // of the row before, or a later lean could use a stale choice.
        EXPECT_EQ(peek->GetSide(), row.side);
        EXPECT_EQ(peek->GetOver(), row.over);
        if (row.starts) {
            ASSERT_TRUE(peek->Start());
            EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), row.peekSlot);
        }
    }
    m_pxPlayer->SetHugging(false);
    // Both edges are open, so the missing hug is what refuses the peek.
    SetEdges(true, true);
    EXPECT_FALSE(peek->ShouldStart()) << "only while hugging";
}

TEST_F(CoverMoves, CrouchedPeeksUseTheirCrouchedSlots) {
    auto* const peek = Find<KX_Player_Move_Peek>("Peek");
    m_pxPlayer->SetCrouched(true);
    // Slot 19 leans to 24 at the left edge and 22 at the right. Slots 20 and 21 have leans of
    // their own, 117 to the right and 118 to the left, as 11 and 12 have in the standing hug.
    const struct {
        bool left;
        uint32_t hug;
        uint32_t slot;
    } rows[] = {{true, 19, 24}, {false, 19, 22}, {false, 20, 117}, {true, 21, 118}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.slot);
        HugWall(1.0f);
        SetEdges(row.left, !row.left);
        SetStick(0.0f, 0.0f);
        m_pxPlayer->SetPrimaryAnimNumber(row.hug);
        ASSERT_TRUE(peek->ShouldStart());
        ASSERT_TRUE(peek->Start());
        EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), row.slot);
    }
}

TEST_F(CoverMoves, CrouchingOrStandingWhileLeanedOutSwapsTheHeldPoseAtTheSameMoment) {
    auto* const stand = Find<KX_Player_Move_PeekStand>("PeekStand");
    HugWall(2.0f);
    // Slot 13 is the lean at the right edge. The held pose 14 may follow only when this clip has
    // finished.
    Play(13, 1.0f);
    FinishPrimary();
    ASSERT_TRUE(stand->ShouldStart());
    ASSERT_TRUE(stand->Start());
    ASSERT_EQ(m_pxPlayer->GetPrimaryAnim(), 14u);
    // A moment well inside the clip, so that a swap which started the new pose from 0 would be
    // caught in both directions.
    Primary()->m_fTime = 0.4f;

    m_pxPlayer->SetCrouched(true);
    EXPECT_EQ(stand->Update(), stand);
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 23u);
    EXPECT_FLOAT_EQ(Primary()->GetTime(), 0.4f);

    m_pxPlayer->SetCrouched(false);
    m_pxPlayer->UpdateCrouching();
    // Makes sure that the player really stands before the swap back is judged. If the crouch were
    // still on, slot 23 would be the right pose and the failure below would point at the wrong
    // place.
    ASSERT_FALSE(m_pxPlayer->IsCrouched());
    EXPECT_EQ(stand->Update(), stand);
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 14u);
    EXPECT_FLOAT_EQ(Primary()->GetTime(), 0.4f);

    m_pxPlayer->SetHugging(false);
    EXPECT_EQ(stand->Update(), nullptr) << "letting go of the wall ends it";
}

TEST_F(CoverMoves, TheHeldPoseTakesOverOnlyFromAFinishedLeanOrThrowAndNotFromTheCrouchedLeftReturn) {
    auto* const stand = Find<KX_Player_Move_PeekStand>("PeekStand");
    HugWall(2.0f);
    Play(115, 0.5f);
    EXPECT_FALSE(stand->ShouldStart()) << "the lean is still playing";
    FinishPrimary();
    ASSERT_TRUE(stand->ShouldStart());
    ASSERT_TRUE(stand->Start());
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 14u);

    // Besides the leans, these clips also end with the player leaned out, and each leads to the
    // held pose once it has played through.
    for (const uint32_t slot : {101u, 99u, 72u, 90u}) {
        Play(slot, 1.0f);
        FinishPrimary();
        EXPECT_TRUE(stand->ShouldStart()) << slot;
    }
    // 54 is played to its end just like the slots above, so its number alone is what refuses the
    // held pose.
    Play(54, 1.0f);
    FinishPrimary();
    EXPECT_FALSE(stand->ShouldStart()) << "54 is followed only by aiming";
}

TEST_F(CoverMoves, AnUnpeekReversesTheLeanFromWhereItHasGot) {
    auto* const unpeek = Find<KX_Player_Move_Unpeek>("Unpeek");
    HugWall(2.0f);
    // From a lean the way back starts at the lean's own time, but not below 0.01: 0.005 becomes
    // 0.01 while 0.6 stays. Slot 117 goes back as the plain lean 22. The held poses 14 and 27 go
    // back through their leans 13 and 26 with a start of 0.0; their own times of 0.7 and 0.5 are
    // not carried over.
    const struct {
        uint32_t slot;
        float time;
        uint32_t lean;
        float start;
    } rows[] = {{13, 0.005f, 13, 0.01f}, {13, 0.6f, 13, 0.6f}, {117, 0.3f, 22, 0.3f}, {14, 0.7f, 13, 0.0f},
                {27, 0.5f, 26, 0.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.slot);
        Play(row.slot, row.time);
        ASSERT_TRUE(unpeek->Start());
        EXPECT_EQ(unpeek->GetAnimation(), row.lean);
        EXPECT_FLOAT_EQ(unpeek->GetStartTime(), row.start);
        EXPECT_TRUE(unpeek->HasAnimProperty(KX_Player_Move_Anim::kAnimReversed));
    }
    // The plain hug has no lean to play back, so Start fails instead of choosing a slot.
    Play(10);
    EXPECT_FALSE(unpeek->Start());
}

TEST_F(CoverMoves, AnUnpeekNeedsTheStickBackTowardsTheWallsMiddle) {
    auto* const unpeek = Find<KX_Player_Move_Unpeek>("Unpeek");
    HugWall(2.0f);
    // Slot 14 is out at the right edge and needs the stick to the left, 16 is out at the left edge
    // and needs it to the right. 27 is over the top: pulling away from the wall or pushing
    // sideways brings the player back, pushing into the cover does not. From the hug slot 10 there
    // is nothing to return from.
    const struct {
        uint32_t slot;
        float strafe;
        float forward;
        bool starts;
    } rows[] = {{14, 1.0f, 0.0f, true},  {14, -1.0f, 0.0f, false}, {14, 0.0f, 0.0f, false}, {16, -1.0f, 0.0f, true},
                {116, 1.0f, 0.0f, false}, {27, 0.0f, 1.0f, true},   {27, 0.0f, -1.0f, false}, {27, 1.0f, 0.0f, true},
                {10, 1.0f, 0.0f, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.slot);
        m_pxPlayer->SetPrimaryAnimNumber(row.slot);
        SetStick(row.strafe, row.forward);
        EXPECT_EQ(unpeek->ShouldStart(), row.starts);
    }
}

TEST_F(CoverMoves, ARollThatEndsAwayFromAnyWallFacesAlongTheRollAndOneAtAWallHugsIt) {
    auto* const roll = Find<KX_Player_Move_PeekRoll>("PeekRoll");
    // The two rows bracket the distance at which a wall still counts as one to hug: 0.6 behind the
    // player does, 0.7 does not.
    const struct {
        const char* name;
        float wallBehind;
        bool facesSideways;
    } rows[] = {{"new wall 0.7 behind", 0.7f, true}, {"new wall 0.6 behind", 0.6f, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row leaves the player turned to -x. Facing and animation orientation are both
        // set back, or the second row would start sideways and its check for +z would say nothing
        // about the roll.
        m_pxPlayer->SetFacing(Tavik_Matrix_3x3());
        m_pxPlayer->ResetAnimOrientation(Tavik_Matrix_3x3(), 0.0f);
        HugWall(2.0f);
        // Assigned after HugWall, so that this wall is the one surface in the list when the roll
        // ends.
        m_pxPlayer->m_axSurfaces = {
            Surface{Tavik_Vector_3(0.0f, 0.0f, -row.wallBehind), Tavik_Vector_3(0.0f, 0.0f, 1.0f)}};
        Play(14);
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagActionPressed, true);
        ASSERT_TRUE(roll->ShouldStart());
        ASSERT_TRUE(roll->Start());
        ASSERT_EQ(m_pxPlayer->GetPrimaryAnim(), 58u);
        EXPECT_TRUE(m_pxPlayer->IsCrouched()) << "the roll crouches a standing player";
        roll->Finish();
        const Tavik_Vector_3 facing = m_pxPlayer->GetBodyOrientation().GetColumn(2);
        // Slot 14 is the lean at the right edge, and for a body facing +z the right is -x. The
        // roll goes that way, so a player with no wall to hug ends up facing along -x.
        if (row.facesSideways) {
            EXPECT_NEAR(facing.x, -1.0f, 1.0e-4f);
            EXPECT_NEAR(facing.z, 0.0f, 1.0e-4f);
            EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 0u) << "standing idle";
        } else {
            // At a wall the player keeps the back to it, so the facing stays on +z, and Finish
            // leaves the roll's slot 58 in place instead of playing the standing idle.
            EXPECT_NEAR(facing.z, 1.0f, 1.0e-4f);
            EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 58u);
        }
    }
}

TEST_F(CoverMoves, TheDoorwaySkipNeedsADoorwayMarkedCoverSurfaceWithinReachBehindThePlayer) {
    auto* const skip = Find<KX_Player_Move_DoorwaySkip>("DoorwaySkip");
    HugWall(2.0f);
    // Both bits of 0x900 are needed: 0x800 alone is refused at a distance that is otherwise
    // accepted, and 0x100 alone is refused even at 0.5. The reach ends between 0.59 and 0.61.
    const struct {
        const char* name;
        float distance;
        uint16_t flags;
        bool action;
        bool starts;
    } rows[] = {
        {"0x900 at 0.59", 0.59f, 0x900, true, true},
        {"0x800 alone at 0.59", 0.59f, 0x800, true, false},
        {"0x900 at 0.61", 0.61f, 0x900, true, false},
        {"0x100 alone at 0.5", 0.5f, 0x100, true, false},
        {"0x900 at 0.59 without the action key", 0.59f, 0x900, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The hugging player faces +z, so a negative z puts the surface behind the back, with its
        // normal pointing at the player.
        Surface doorway{Tavik_Vector_3(0.0f, 0.0f, -row.distance), Tavik_Vector_3(0.0f, 0.0f, 1.0f)};
        doorway.polyFlags = row.flags;
        m_pxPlayer->m_axSurfaces = {doorway};
        m_pxPlayer->SetPrimaryAnimNumber(16);
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagActionPressed, row.action);
        EXPECT_EQ(skip->ShouldStart(), row.starts);
    }
    Play(16);
    ASSERT_TRUE(skip->Start());
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 18u);
}

// ---- Peek firing -------------------------------------------------------------------------------------------

class PeekFiring : public CoverMoves {
protected:
    // The tests start with cover, aim key and fire key all in place. One that expects a refusal
    // has to take a key away or change the weapon, the slot or the stick.
    void SetUp() override {
        CoverMoves::SetUp();
        m_pxFiring = Find<KX_Player_Move_PeekFiring>("PeekFiring");
        HugWall(2.0f);
        Hold(kEntryAim);
        Hold(kEntryFire);
    }
    KX_Player_Move_PeekFiring* m_pxFiring = nullptr;
};

TEST_F(PeekFiring, TheWeaponGateRefusesAChangingDryBusyOrBlockedWeapon) {
    struct Row {
        const char* name;
        uint32_t type;
        uint32_t state;
        uint32_t autoAimIndex;
        bool holster;
        bool blockFlag;
        bool starts;
    };
    // Dry is refused only while the auto-aim index is 0; with index 1 the same state 3 starts the
    // aim. State 7 is refused for the types 3 and 4 but accepted for type 8, so the gate must look
    // at the type before it reads that state as loading an attachment.
    const Row rows[] = {
        {"rifle ready", 3, 0, 0, false, false, true},
        {"holstering", 3, 0, 0, true, false, false},
        {"holstered", 3, 6, 0, false, false, false},
        {"drawing", 3, 4, 0, false, false, false},
        {"dry, nothing to aim at", 3, 3, 0, false, false, false},
        {"dry, a target to aim at", 3, 3, 1, false, false, true},
        {"rifle loading an attachment", 3, 7, 0, false, false, false},
        {"rifle unloading an attachment", 3, 8, 0, false, false, false},
        {"sniping rifle loading an attachment", 4, 7, 0, false, false, false},
        {"another weapon in its state 7", 8, 7, 0, false, false, true},
        {"flag 0x80", 3, 0, 0, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestWeapon* const weapon = m_pxPlayer->HoldTestWeapon(row.type);
        weapon->SetState(row.state);
        weapon->SetAutoAimIndex(row.autoAimIndex);
        if (row.holster) {
            weapon->RequestHolster();
        }
        m_pxPlayer->SetPlayerFlag(KX_Player_Move_PeekFiring::kFlagBlocksFiringMoves, row.blockFlag);
        m_pxPlayer->SetPrimaryAnimNumber(14);
        EXPECT_EQ(m_pxFiring->ShouldStart(), row.starts);
    }
}

TEST_F(PeekFiring, ItNeedsTheAimKeyHeldWithEitherFireKey) {
    m_pxPlayer->HoldTestWeapon(3);
    m_pxPlayer->SetPrimaryAnimNumber(23);
    EXPECT_TRUE(m_pxFiring->ShouldStart());
    Release(kEntryFire);
    EXPECT_FALSE(m_pxFiring->ShouldStart());
    // The fire key is still up here, so the alternative key has to be enough by itself.
    Hold(kEntryFireAlternative);
    EXPECT_TRUE(m_pxFiring->ShouldStart());
    Release(kEntryAim);
    EXPECT_FALSE(m_pxFiring->ShouldStart());
    Hold(kEntryAim);
    // Aim and the alternative fire key are both down again, so the slot is all that can refuse the
    // move.
    m_pxPlayer->SetPrimaryAnimNumber(10);
    EXPECT_FALSE(m_pxFiring->ShouldStart()) << "not from the plain hug";
}

TEST_F(PeekFiring, FromBlindFireItNeedsTheStickTowardsTheEdgeOrIntoLowCover) {
    m_pxPlayer->HoldTestWeapon(3);
    struct Row {
        const char* name;
        uint32_t slot;
        bool left;
        bool right;
        float strafe;
        float forward;
        float cover;
        bool starts;
    };
    // 72 and 75 go with the left edge, 73 with the right one and 77 with low cover of at most 1.5.
    // The edge or the low cover is not enough without the push, nor the push without the edge. 74
    // is refused with the same stick and cover that let 77 start, so going over the top depends on
    // the slot as well.
    const Row rows[] = {
        {"72 pushed left at a left edge", 72, true, false, 1.0f, 0.0f, 2.0f, true},
        {"75 pushed left at a left edge", 75, true, false, 1.0f, 0.0f, 2.0f, true},
        {"72 pushed left without the edge", 72, false, false, 1.0f, 0.0f, 2.0f, false},
        {"73 pushed left at a left edge", 73, true, false, 1.0f, 0.0f, 2.0f, false},
        {"73 pushed right at a right edge", 73, false, true, -1.0f, 0.0f, 2.0f, true},
        {"72 stick at rest at a left edge", 72, true, false, 0.0f, 0.0f, 2.0f, false},
        {"77 pushed into cover 1.5", 77, false, false, 0.0f, -1.0f, 1.5f, true},
        {"77 pushed into cover 1.6", 77, false, false, 0.0f, -1.0f, 1.6f, false},
        {"77 stick at rest, cover 1.5", 77, false, false, 0.0f, 0.0f, 1.5f, false},
        {"74 pushed into cover 1.5", 74, false, false, 0.0f, -1.0f, 1.5f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HugWall(row.cover);
        SetEdges(row.left, row.right);
        SetStick(row.strafe, row.forward);
        m_pxPlayer->SetPrimaryAnimNumber(row.slot);
        EXPECT_EQ(m_pxFiring->ShouldStart(), row.starts);
    }
}

TEST_F(PeekFiring, AimingOutAgainPartWayBackResumesFromTheMirroredMomentAndKeepsTheFirstPeekStart) {
    m_pxPlayer->HoldTestWeapon(3);
    Play(13);
    // The first aim out records this place as the peek's start, which the system then holds for
    // the aims that follow.
    m_pxPlayer->SetPosition(Tavik_Vector_3(1.0f, 0.0f, 2.0f));
    ASSERT_TRUE(m_pxFiring->Start());
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 47u);
    EXPECT_FLOAT_EQ(m_pxFiring->GetStartTime(), 0.0f);
    ASSERT_TRUE(m_pxSystem->HasPeekStart());

    // Back on the way in, elsewhere: the aim resumes where the return has got to.
    Play(111, 0.3f);
    // The return 111 is the aim 47 mirrored: 0.3 of the way back is 1 - 0.3 = 0.7 of the way out.
    // The player is moved to show that Start keeps the place already recorded, x = 1 and z = 2,
    // and does not take the new one; otherwise the peek's start would wander with each aim.
    m_pxPlayer->SetPosition(Tavik_Vector_3(5.0f, 0.0f, 5.0f));
    ASSERT_TRUE(m_pxFiring->Start());
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 47u);
    EXPECT_NEAR(m_pxFiring->GetStartTime(), 0.7f, 1.0e-6f);
    EXPECT_FLOAT_EQ(m_pxFiring->GetBlendTime(), 0.1f);
    EXPECT_EQ(m_pxFiring->GetStartPosition().x, 1.0f);
    EXPECT_EQ(m_pxFiring->GetStartPosition().z, 2.0f);

    // The same mirroring for 112 gives 1 - 0.2 = 0.8 of slot 48. Between a start of 0.7 and one of
    // 0.8 the blend time goes from 0.1 to 0.
    Play(112, 0.2f);
    ASSERT_TRUE(m_pxFiring->Start());
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 48u);
    EXPECT_NEAR(m_pxFiring->GetStartTime(), 0.8f, 1.0e-6f);
    EXPECT_FLOAT_EQ(m_pxFiring->GetBlendTime(), 0.0f) << "this near the end there is nothing to blend";
}

TEST_F(PeekFiring, OnceAimedOutItFiresOnceWithTheSelectedBarrelAndHandsTheWeaponBack) {
    TestWeapon* const weapon = m_pxPlayer->HoldTestWeapon(3);
    Play(14);
    ASSERT_TRUE(m_pxFiring->Start());
    ASSERT_TRUE(m_pxFiring->HasProperty(KX_Player_Move::kDisablesWeapon));
    // Start is called directly and not through the move system, so the test disables the weapon
    // itself, as the property asks.
    weapon->SetDisabled(true);
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, true);
    // Finish is the moment at which the aim is out: it enables the weapon, requests a shot from
    // the barrel that the flag selects, and gives up the disabling property for the one that
    // allows posing.
    m_pxFiring->Finish();
    EXPECT_FALSE(weapon->IsDisabled());
    EXPECT_TRUE(weapon->HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE));
    EXPECT_FALSE(m_pxFiring->HasProperty(KX_Player_Move::kDisablesWeapon));
    EXPECT_TRUE(m_pxFiring->HasProperty(KX_Player_Move::kAllowsPosing));

    // Reset clears the first request, so a flag seen after the second Finish could come only from
    // that call.
    weapon->Reset();
    m_pxFiring->Finish();
    EXPECT_FALSE(weapon->HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE)) << "one request per aim";

    // A new Start makes the next shot possible. With the flag cleared the request must go to the
    // other barrel.
    Play(14);
    ASSERT_TRUE(m_pxFiring->Start());
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, false);
    m_pxFiring->Finish();
    EXPECT_TRUE(weapon->HasFlag(KX_Weapon::FLAG_SECONDARY_FIRE)) << "the underslung barrel";
}

TEST_F(PeekFiring, ReleasingFireEndsTheAimAtOnceExceptThePistolsHalfSecond) {
    auto* const unpeek = Find<KX_Player_Move_UnpeekFiring>("UnpeekFiring");
    const struct {
        const char* name;
        uint32_t type;
        int pollsBeforeRelease;
    } rows[] = {{"rifle", 3, 0}, {"pistol", 8, 30}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_pxPlayer->HoldWeapon(row.type);
        KX_Weapon* const weapon = m_pxPlayer->GetWeapon();
        ASSERT_NE(weapon, nullptr);
        // While this request is pending the return must not start. Reset then clears it, and the
        // wait is counted from there.
        ASSERT_TRUE(weapon->RequestPrimaryFire());
        EXPECT_FALSE(unpeek->ShouldStart()) << "a request is pending";
        weapon->Reset();
        int polls = 0;
        // ShouldStart moves its own wait on with each call, so a poll stands for a frame: at sixty
        // a second the pistol's half second is 30 polls, and the rifle needs none. The limit of
        // 100 ends the loop if the return does not start at all, and the check below then fails.
        while (!unpeek->ShouldStart() && polls < 100) {
            ++polls;
        }
        EXPECT_NEAR(polls, row.pollsBeforeRelease, 1);
    }
}

TEST_F(PeekFiring, TheReturnFromAimingPlaysItsSlotAndTheCrouchedLeftOneLeadsOnlyBackToAiming) {
    auto* const unpeek = Find<KX_Player_Move_UnpeekFiring>("UnpeekFiring");
    m_pxPlayer->HoldTestWeapon(3);
    const struct {
        uint32_t aim;
        uint32_t back;
    } rows[] = {{47, 111}, {48, 112}, {49, 113}, {50, 54}, {89, 90}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.aim);
        Play(row.aim);
        ASSERT_TRUE(unpeek->Start());
        EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), row.back);
    }
    // The stance is read after the last row, 89 to 90, which is the return over the top.
    EXPECT_TRUE(m_pxPlayer->IsCrouched()) << "the return over the top crouches";
    Play(54, 1.0f);
    FinishPrimary();
    EXPECT_FALSE(Find<KX_Player_Move_PeekStand>("PeekStand")->ShouldStart());
    // Aim and fire are still held from SetUp, so the aim may follow 54 although the held pose may
    // not, and it goes out through slot 50 again.
    EXPECT_TRUE(m_pxFiring->ShouldStart());
    ASSERT_TRUE(m_pxFiring->Start());
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 50u);
}

// ---- Blind fire ---------------------------------------------------------------------------------------------

TEST_F(CoverMoves, BlindFireLastsTwoSecondsAtLeastThenWhileEntry18IsHeld) {
    m_pxPlayer->HoldTestWeapon(3);
    HugWall(1.0f);
    // While a move runs the edge probes run every frame: the wall goes on to both sides.
    Surface wall{Tavik_Vector_3(0.0f, 0.0f, -0.4f), Tavik_Vector_3(0.0f, 0.0f, 1.0f)};
    wall.polyFlags = 0x100;
    m_pxPlayer->m_axSurfaces = {wall};
    Play(10);
    Press(kEntryFire);
    m_pxSystem->Update();
    // An assertion and not an expectation, because the next line reads the name through this
    // pointer.
    ASSERT_NE(m_pxSystem->GetCurrentMove(), nullptr);
    ASSERT_STREQ(m_pxSystem->GetCurrentMove()->GetName(), "BlindFire");
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 74u) << "over the top";
    // Fire stays down until the end of the test, yet blind fire ends when entry 18 is let go. It
    // is that entry, not the fire key, which carries it past the two seconds.
    Hold(kEntryFire);

    // With kFrame at a sixtieth of a second these 110 frames are 1.83 s, still inside the two
    // seconds, so blind fire goes on without entry 18. The 60 frames of the next loop take it to
    // 2.83 s, where only the held entry can keep it going.
    for (int frame = 0; frame < 110; ++frame) {
        m_pxSystem->Update();
    }
    EXPECT_STREQ(m_pxSystem->GetCurrentMove()->GetName(), "BlindFire");
    Hold(kEntryKeepFiring);
    for (int frame = 0; frame < 60; ++frame) {
        m_pxSystem->Update();
    }
    EXPECT_STREQ(m_pxSystem->GetCurrentMove()->GetName(), "BlindFire") << "past 2 s while entry 18 is held";
    Release(kEntryKeepFiring);
    // The two seconds are long over, so a single update without the entry is enough to end the
    // move.
    m_pxSystem->Update();
    ASSERT_NE(m_pxSystem->GetCurrentMove(), nullptr);
    EXPECT_STREQ(m_pxSystem->GetCurrentMove()->GetName(), "UnBlindFire");
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 74u) << "played back from where it is";
}

TEST_F(CoverMoves, BlindFireFiresEveryFrameOnceRaisedAndAbortsWhenTheWeaponRefuses) {
    auto* const blind = Find<KX_Player_Move_BlindFire>("BlindFire");
    TestWeapon* const weapon = m_pxPlayer->HoldTestWeapon(3);
    HugWall(1.0f);
    // Cover of 1.0 is low enough to fire over, but with the left edge open the edge goes first:
    // slot 75 is expected and not the one over the top.
    SetEdges(true, false);
    Play(19);
    m_pxPlayer->SetCrouched(true);
    ASSERT_TRUE(blind->Start());
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 75u) << "crouched, at the left edge";
    EXPECT_FLOAT_EQ(m_pxSystem->m_fBlindFireTimer, 2.0f);
    // Called by hand in place of playing the raise to its end. From here on the pose flag is set,
    // and Update requests a shot and returns the move itself, which means that it goes on.
    blind->Finish();
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagWeaponPoseHeld));
    EXPECT_EQ(blind->Update(), blind);
    EXPECT_TRUE(weapon->HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE));

    // A disabled weapon refuses the request. Update must then return no move and clear the pose
    // flag as well, or the raised pose would outlast the blind fire.
    weapon->SetDisabled(true);
    EXPECT_EQ(blind->Update(), nullptr);
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagWeaponPoseHeld));
}

// ---- Grenades -----------------------------------------------------------------------------------------------

class CoverGrenades : public CoverMoves {
protected:
    void SetUp() override {
        CoverMoves::SetUp();
        // The cheat status is a static shared by all tests. It is saved before the assertion
        // below, which can leave SetUp early, because TearDown runs even then and writes the saved
        // value back.
        m_bSavedCheat = KX_CheatSystem::s_abCheatStatus[3];
        KX_CheatSystem::s_abCheatStatus[3] = false;
        ASSERT_NE(m_pxPlayer->GetInventory(), nullptr);
        m_pxPlayer->m_pxInventory->SetNumInInventory(KX_Player_Dazidi::INV_FRAG_GRENADE, 3, false);
        // The key counts as freshly pressed when a test begins, so a test that wants a refusal for
        // another reason need not touch it.
        Press(kEntryGrenade);
    }
    void TearDown() override {
        KX_CheatSystem::s_abCheatStatus[3] = m_bSavedCheat;
        CoverMoves::TearDown();
    }
    bool m_bSavedCheat = false;
};

TEST_F(CoverGrenades, ABlindThrowGoesOverCoverLowEnoughForTheStanceOrAroundAnEdge) {
    auto* const throwMove = Find<KX_Player_Move_GrenadeBlindFire>("GrenadeBlindFire");
    struct Row {
        const char* name;
        uint32_t slot;
        float cover;
        bool left;
        bool right;
        bool starts;
        uint32_t throwSlot;
    };
    // Going over the top is tried first, up to 2.5 from the standing hug and up to 1.5 from the
    // crouched one. Above that an open edge is needed: 2.6 without one is refused, with the left
    // edge it gives 83 and with the right one 84. A player who is already leaning out is refused
    // even at cover 1.0.
    const Row rows[] = {
        {"standing, cover 2.5", 10, 2.5f, false, false, true, 85},
        {"standing, cover 2.6", 10, 2.6f, false, false, false, 0},
        {"standing, cover 2.6, left edge", 10, 2.6f, true, false, true, 83},
        {"standing, cover 2.6, right edge", 10, 2.6f, false, true, true, 84},
        {"crouched, cover 1.5", 19, 1.5f, false, false, true, 88},
        {"crouched, cover 1.6", 19, 1.6f, false, false, false, 0},
        {"crouched, cover 1.6, right edge", 19, 1.6f, false, true, true, 87},
        {"leaning out", 14, 1.0f, false, false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HugWall(row.cover);
        SetEdges(row.left, row.right);
        Play(row.slot);
        ASSERT_EQ(throwMove->ShouldStart(), row.starts);
        if (row.starts) {
            ASSERT_TRUE(throwMove->Start());
            EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), row.throwSlot);
        }
    }
}

TEST_F(CoverGrenades, AThrowNeedsAGrenadeOrTheCheatAndTheMicroMineOnlyLeavesFromTheHug) {
    auto* const blindThrow = Find<KX_Player_Move_GrenadeBlindFire>("GrenadeBlindFire");
    auto* const peekThrow = Find<KX_Player_Move_PeekGrenade>("PeekGrenade");
    HugWall(1.0f);
    m_pxPlayer->m_pxInventory->SetNumInInventory(KX_Player_Dazidi::INV_FRAG_GRENADE, 0, false);
    Play(10);
    EXPECT_FALSE(blindThrow->ShouldStart());
    // The count stays at 0 from here to the end of the test, so each throw accepted below rests on
    // the cheat.
    KX_CheatSystem::s_abCheatStatus[3] = true;
    EXPECT_TRUE(blindThrow->ShouldStart()) << "cheat 3 throws without grenades";

    Play(14);
    ASSERT_TRUE(peekThrow->ShouldStart());
    EXPECT_EQ(peekThrow->GetAnimation(), 103u);
    Release(kEntryGrenade);
    EXPECT_FALSE(peekThrow->ShouldStart()) << "only on the press";
    // Pressed again, so that the grenade type alone decides the next refusal.
    Press(kEntryGrenade);

    m_pxPlayer->SetSelectedGrenadeType(KX_Player_Move_PeekGrenade::kMicroMineType);
    EXPECT_FALSE(peekThrow->ShouldStart());
    // Back in the hug with the same grenade type, key and cheat: the type is barred from the peek
    // throw, not from the blind one.
    Play(10);
    EXPECT_TRUE(blindThrow->ShouldStart());
}

TEST_F(CoverGrenades, KeyIdentifiersOutsideTheInputSnapshotNeverCountAsDown) {
    auto* const blindThrow = Find<KX_Player_Move_GrenadeBlindFire>("GrenadeBlindFire");
    HugWall(1.0f);
    Play(10);
    // With the key the profile came with the throw starts, so the refusals in the loop come from
    // the key identifier alone.
    ASSERT_TRUE(blindThrow->ShouldStart());
    // The two large values turn negative when they are read as signed 32-bit numbers. A signed
    // check against the upper end alone would let them pass and index the snapshot far outside its
    // range.
    for (const uint32_t key : {533u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(key);
        m_pxProfile->GetKeyConfig().m_auKeys[kEntryGrenade] = key;
        EXPECT_FALSE(blindThrow->ShouldStart());
        // Asked directly as well, since the move's refusal by itself would not show that the key
        // test is what said no.
        EXPECT_FALSE(KX_Player_Move::IsProfileKeyDown(m_pxProfile, kEntryGrenade, false));
    }
    // kNumSlots is one past the last slot. Here it is the slot index that is out of range and not
    // the key stored in it, so the slot must be checked before the key is read.
    EXPECT_FALSE(KX_Player_Move::IsProfileKeyDown(m_pxProfile, KX_PlayerKeyConfig::kNumSlots, false));
}

}  // namespace KX_Player_Move_Cover_test_scope
}  // namespace
