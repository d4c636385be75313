// The ground moves: the crouch-down transition, the dive and roll with its slot choice and wall rule, the
// roll that carries on crouched under a low ceiling, and which of the hard landing and the drop roll a fall
// ends in.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_PosAndOriInterpolator.h"

#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/player/KX_Player_Move_Crouch.h"
#include "game/player/KX_Player_Move_DiveAndRoll.h"
#include "game/player/KX_Player_Move_DropRoll.h"
#include "game/player/KX_Player_Move_Land.h"
#include "game/player/KX_Player_Movement_System.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_Player_Moves_test_scope {

using namespace player_body_test;

constexpr uint32_t kSlotAction = 18;

// The drop roll with the ground height the test says.
class GroundedDropRoll : public KX_Player_Move_DropRoll {
public:
    using KX_Player_Move_DropRoll::KX_Player_Move_DropRoll;
    // Replaces the ground measurement with a plain number, so the roll's decision can be tested at
    // an exact height.
    float GetHeightAboveGround() const override { return m_fHeight; }
    float m_fHeight = 1.0f;
};

// Fixture for the real ground moves on a test player at the origin. The tests mostly call
// ShouldStart, Start and Update on a move directly, after setting the stick, keys, stance and
// slabs it looks at.
class PlayerMoves : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        m_pxPlayer->GiveBody(Tavik_Vector_3());
        m_pxSystem = new KX_Player_Movement_System(m_pxPlayer);
    }
    void TearDown() override {
        delete m_pxSystem;
        for (Tavik_Dynamic_Object*& block : m_apxBlocks) {
            Tavik_Dynamics_System::ReleaseDynamicsBlock(block);
        }
        // The table handler is global and outlives the test, so it is emptied here to keep one
        // test's clips from serving the next.
        Tavik_AnimTable_System::s_xHandler.ReleaseAll();
        BodyTest::TearDown();
    }

    template <class Move>
    Move* Make() {
        auto* const move = new Move(m_pxSystem);
        m_pxSystem->AddMove(move);
        return move;
    }

    // A static slab between the heights above the floor (y points down).
    void AddSlab(float bottom, float top) {
        // Each block is given the address of its box at once, so the vector must not reallocate
        // afterwards. The reserve keeps the addresses valid for up to eight slabs in a test; raise
        // it before adding more.
        m_axBoxes.reserve(8);
        // y points down, so a slab from 2.2 to 2.5 above the floor spans y -2.5 to -2.2.
        m_axBoxes.emplace_back(-1.0f, 1.0f, -top, -bottom, -1.0f, 1.0f);
        Tavik_Dynamic_Object* block = nullptr;
        Tavik_Dynamics_System::AllocateDynamicsBlock(block, TAVIK_DYNAMIC_BLOCK_STATIC);
        ASSERT_NE(block, nullptr);
        block->SetCollisionObject(&m_axBoxes.back());
        block->SetPosition(Tavik_Vector_3());
        m_apxBlocks.push_back(block);
    }

    // One-second clips for the slots, in every state the player may be in.
    void PlayableSlots(std::initializer_list<uint32_t> slots) {
        Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID("moves_table"), 160, 1);
        ASSERT_NE(table, nullptr);
        // Each state gets its grid before any entry is written. The slots are then filled in all
        // four, so a clip is found whether Aim has put the player in state 1 or back in state 0.
        for (uint32_t state = 0; state < 4; ++state) {
            ASSERT_TRUE(table->EnsureStateGrid(state));
        }
        table->m_uNumStates = 4;
        for (const uint32_t slot : slots) {
            // A name for each slot keeps the hashes apart. The table stores the hash and not the
            // clip's pointer, so two clips with one name could not be told apart.
            const std::string name = "moves_clip_" + std::to_string(slot);
            Tavik_Hierarchy_Anim* clip = nullptr;
            Tavik_Animation_System::s_xHandler.NewAnimation(name.c_str(), clip);
            ASSERT_NE(clip, nullptr);
            clip->m_xName.Set(name.c_str());
            // With a length of one second, a time set on the clip is also the fraction of it
            // played.
            clip->m_fDuration = 1.0f;
            for (uint32_t state = 0; state < 4; ++state) {
                table->SetEntry(state, slot, 0, clip->m_uNameHash);
            }
        }
        m_pxPlayer->UseAnimTable(table);
    }

    // Sets both the key and the player's own pressed flag, so a test can afterwards clear the flag
    // alone and leave the key down.
    void PressAction() { SetKeySlot(kSlotAction, 0, 1); m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagActionPressed, true); }
    void Aim(bool aiming) { m_pxPlayer->ChangeAnimState(aiming ? 1u : 0u); }

    KX_Player_Movement_System* m_pxSystem = nullptr;
    std::vector<Tavik_Collision_Box> m_axBoxes;
    std::vector<Tavik_Dynamic_Object*> m_apxBlocks;
};

// ---- Crouch -----------------------------------------------------------------------------------------------

TEST_F(PlayerMoves, TheCrouchStartsOnlyOnTheFrameThePlayerCrouchesFromTheStandingIdle) {
    auto* const crouch = Make<KX_Player_Move_Crouch>();
    m_pxPlayer->SetPrimaryAnimNumber(0);
    // This poll also records that the player is standing, which is what the next one compares
    // against.
    EXPECT_FALSE(crouch->ShouldStart());
    m_pxPlayer->SetCrouched(true);
    // ShouldStart has memory: it says yes when the player is crouched now and was not at the last
    // poll, and asking uses that yes up. Poll it once a frame, or a start is lost.
    EXPECT_TRUE(crouch->ShouldStart());
    EXPECT_FALSE(crouch->ShouldStart()) << "holding crouch does not restart it";

    m_pxPlayer->SetCrouched(false);
    // Standing up goes through UpdateCrouching, while crouching takes effect with SetCrouched
    // alone; the assertion below makes sure he is really up.
    m_pxPlayer->UpdateCrouching();
    ASSERT_FALSE(m_pxPlayer->IsCrouched());
    // Polled while standing so that the change to crouched is new again. The refusal further down
    // is then due to the animation and not to the stance.
    EXPECT_FALSE(crouch->ShouldStart());
    m_pxPlayer->SetPrimaryAnimNumber(1);
    m_pxPlayer->SetCrouched(true);
    EXPECT_FALSE(crouch->ShouldStart()) << "crouching while walking plays no transition";
    EXPECT_EQ(crouch->GetProperties(), 0x2690);
    EXPECT_EQ(crouch->GetAnimation(), 5u);
}

// ---- Dive and roll ------------------------------------------------------------------------------------------

TEST_F(PlayerMoves, TheDiveSlotFollowsTheStickAgainstTheCameraTheAimAndTheStance) {
    // Every slot that a row expects gets a clip, so the choice is not swayed by one that is
    // missing.
    PlayableSlots({46, 94, 95, 96, 98, 134, 135, 148, 149, 150});
    auto* const dive = Make<KX_Player_Move_DiveAndRoll>();
    struct Row {
        const char* name;
        float strafe;
        float forward;
        bool aiming;
        bool crouched;
        uint32_t slot;
    };
    // While aiming, the stick's direction picks the slot and the stance picks between its two
    // versions. The diagonal row, atan(0.64 / 0.77), is about 39.7 degrees and still counts as
    // ahead. Without aiming, the direction plays no part unless the stick is at rest.
    const Row rows[] = {
        {"aiming, stick ahead", 0.0f, 1.0f, true, false, 98},
        {"aiming crouched, stick ahead", 0.0f, 1.0f, true, true, 148},
        {"aiming, stick back", 0.0f, -1.0f, true, false, 96},
        {"aiming crouched, stick back", 0.0f, -1.0f, true, true, 134},
        {"aiming, stick left", -1.0f, 0.0f, true, false, 94},
        {"aiming crouched, stick left", -1.0f, 0.0f, true, true, 149},
        {"aiming, stick right", 1.0f, 0.0f, true, false, 95},
        {"aiming crouched, stick right", 1.0f, 0.0f, true, true, 150},
        {"aiming, stick 40 degrees off ahead", 0.64f, 0.77f, true, false, 98},
        {"not aiming, any way", 1.0f, 0.0f, false, false, 98},
        {"not aiming crouched", 0.0f, -1.0f, false, true, 46},
        {"stick at rest: dodge", 0.0f, 0.0f, false, false, 135},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Aim(row.aiming);
        m_pxPlayer->SetCrouched(row.crouched);
        // The row before may have left the player crouched, and he is not up until UpdateCrouching
        // has run.
        if (!row.crouched) {
            m_pxPlayer->UpdateCrouching();
        }
        SetStick(row.strafe, row.forward);
        // Called without ShouldStart, so the action key and the room overhead play no part in the
        // choice of slot.
        dive->Start();
        EXPECT_EQ(dive->GetAnimation(), row.slot);
        if (row.aiming && row.crouched) {
            EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagCrouchRefreshNeeded))
                << "a roll while aiming stands the player up";
        }
    }
}

TEST_F(PlayerMoves, ASidewaysRollWhileAimingFirstTurnsTheBodyToTheAimsYaw) {
    PlayableSlots({94, 95});
    auto* const dive = Make<KX_Player_Move_DiveAndRoll>();
    Aim(true);
    Tavik_Matrix_3x3 aim;
    // A pitch of 0.3 and a yaw of 1.0 together, so that a turn which copied the whole aim would
    // show up as a facing with a y part.
    aim.FromEuler(Tavik_Euler_3(0.3f, 1.0f, 0.0f));
    m_pxPlayer->SetFacing(aim);
    // The next frame's place and facing, as the player's own update hands them to the entity.
    ++Tavik_Timers::s_uFrameNumber;
    ASSERT_NE(m_pxPlayer->GetInterpolator(), nullptr);
    m_pxPlayer->GetInterpolator()->TeleportTo(m_pxPlayer->GetCurrentPosition(), aim);
    // The body is turned to the identity last, one radian of yaw away from the aim, so the facing
    // checked below must come from Start.
    m_pxPlayer->SetBodyFacing(Tavik_Matrix_3x3());
    SetStick(-1.0f, 0.0f);
    dive->Start();
    EXPECT_EQ(dive->GetAnimation(), 94u);
    const Tavik_Vector_3 facing = m_pxPlayer->GetBodyOrientation().GetColumn(2);
    // For a facing in the x-z plane, atan2(x, z) gives the yaw back: 0 along z and 1.0 for this
    // aim.
    EXPECT_NEAR(std::atan2(facing.x, facing.z), 1.0f, 1.0e-4f) << "the yaw of where he aims, pitch dropped";
    EXPECT_NEAR(facing.y, 0.0f, 1.0e-5f);
}

TEST_F(PlayerMoves, ADodgeInPlaceNeedsRoomHalfAMetreUpAndIsRefusedInTheScope) {
    auto* const dive = Make<KX_Player_Move_DiveAndRoll>();
    PressAction();
    SetStick(0.0f, 0.0f);
    // With the stick at rest this is the dodge in place, the one case here that asks for room
    // above.
    EXPECT_TRUE(dive->ShouldStart());

    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    EXPECT_FALSE(dive->ShouldStart());
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL;

    // Raised 0.5, the standing box (2.0) meets a slab at 2.2; the crouched box fits: not room enough.
    AddSlab(2.2f, 2.5f);
    EXPECT_FALSE(dive->ShouldStart());

    SetStick(0.0f, 1.0f);
    EXPECT_TRUE(dive->ShouldStart()) << "a dive along the stick does not need the room";
    // The key itself stays down and the stick stays ahead, so the refusal comes from the flag
    // alone.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagActionPressed, false);
    EXPECT_FALSE(dive->ShouldStart()) << "only on the frame the action key goes down";
}

TEST_F(PlayerMoves, ADiveIntoTheHuggedWallIsRefusedAndOneAwayFromItLeavesTheWall) {
    auto* const dive = Make<KX_Player_Move_DiveAndRoll>();
    PressAction();
    // The wall is 0.4 ahead along z with its normal pointing back at the player. A stick of (0, 1)
    // therefore goes against the normal and (0, -1) goes along it, away from the wall.
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.4f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 1.0f, 0.4f);
    m_pxPlayer->SetHugging(true);

    SetStick(0.0f, 1.0f);
    EXPECT_FALSE(dive->ShouldStart()) << "into the wall";
    // Sideways, so it does not point into the wall; it is refused for its size. Away from a wall,
    // a stick at rest gives a dodge instead.
    SetStick(0.05f, 0.0f);
    EXPECT_FALSE(dive->ShouldStart()) << "too little stick near a wall";
    SetStick(0.0f, -1.0f);
    EXPECT_TRUE(dive->ShouldStart());
    dive->Start();
    EXPECT_FALSE(m_pxPlayer->IsHugging());
}

TEST_F(PlayerMoves, ARollThatEndsUnderALowCeilingCarriesOnAsItsCrouchedTwinFromTheSameMoment) {
    PlayableSlots({98, 148});
    ASSERT_NE(m_pxPlayer->GetPosableAnimation(), nullptr);
    auto* const dive = Make<KX_Player_Move_DiveAndRoll>();
    // Stick ahead without aiming picks slot 98, whose crouched counterpart is 148.
    SetStick(0.0f, 1.0f);
    ASSERT_TRUE(dive->Start());
    ASSERT_EQ(m_pxPlayer->GetPrimaryAnim(), 98u);
    // The tuck crouched the player; the roll is past it now, under a slab at 1.5.
    m_pxPlayer->SetCrouched(true);
    // At 1.5 there is room for the crouched box but not for the standing one, so the roll cannot
    // end upright.
    AddSlab(1.5f, 1.8f);
    Tavik_AnimationStatus* const primary = m_pxPlayer->GetPosableAnimation()->GetPrimaryStatus();
    ASSERT_NE(primary, nullptr);
    // 0.9 of the one-second clip: late enough for the roll to look for room to stand, yet before
    // its end.
    primary->m_fTime = 0.9f;
    dive->Update();
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 148u);
    EXPECT_TRUE(m_pxPlayer->IsCrouched());
    // The swap goes on with the same move: the weapon stays disabled and the rolling flag stays
    // set until the crouched clip is done with.
    EXPECT_TRUE(dive->HasProperty(KX_Player_Move::kDisablesWeapon));
    EXPECT_NE(m_pxPlayer->m_uSecondFlags & KX_ClientActor_Player::kSecondFlagRolling, 0u);
}

// ---- Landing ------------------------------------------------------------------------------------------------

TEST_F(PlayerMoves, AFallEndsInAHardLandingARollOrNeitherByItsSpeedTheStickAndTheGround) {
    PlayableSlots({38, 39, 97});
    ASSERT_NE(m_pxPlayer->GetPosableAnimation(), nullptr);
    auto* const land = Make<KX_Player_Move_Land>();
    auto* const roll = Make<GroundedDropRoll>();
    struct Row {
        const char* name;
        float fall;
        bool stick;
        float ground;
        const char* expected;
    };
    // At 0.2 above the ground a landing needs a speed of 7 without the stick and a roll needs 10
    // with it; both limits are included. With the stick, speeds from 7 up to 10 give neither. At
    // 0.3 the ground is too far for either move.
    const Row rows[] = {
        {"7 without the stick onto near ground: lands", 7.0f, false, 0.2f, "Land"},
        {"7 with the stick: neither", 7.0f, true, 0.2f, "none"},
        {"9.9 with the stick: neither", 9.9f, true, 0.2f, "none"},
        {"10 with the stick: rolls", 10.0f, true, 0.2f, "DropRoll"},
        {"10 without the stick: lands", 10.0f, false, 0.2f, "Land"},
        {"6.9 without the stick: neither", 6.9f, false, 0.2f, "none"},
        {"10 without the stick, ground 0.3 below: neither", 10.0f, false, 0.3f, "none"},
        {"10 with the stick, ground 0.3 below: neither", 10.0f, true, 0.3f, "none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Positive y is below the player, and the normal of -1 points up, so this is a floor at
        // the row's distance under him.
        m_pxPlayer->m_axSurfaces = {Surface{Tavik_Vector_3(0.0f, row.ground, 0.0f), Tavik_Vector_3(0.0f, -1.0f, 0.0f)}};
        // The roll is told the same height that the surface gives, so both moves judge one and the
        // same ground.
        roll->m_fHeight = row.ground;
        m_pxPlayer->SetPrimaryAnimNumber(38);
        // Falling is positive y. The sideways 2.0 is the same in each row, so the fall speed is
        // what tells the rows apart.
        m_pxPlayer->Body()->SetLinVelocity(Tavik_Vector_3(2.0f, row.fall, 0.0f));
        SetStick(row.stick ? 1.0f : 0.0f, 0.0f);
        // The landing is polled before the roll.
        const char* started = "none";
        // Only polled, not started, so no row leaves a running move behind for the next one.
        if (land->ShouldStart()) {
            started = "Land";
        } else if (roll->ShouldStart()) {
            started = "DropRoll";
        }
        EXPECT_STREQ(started, row.expected);
    }
    EXPECT_EQ(land->GetAnimation(), 39u);
    EXPECT_EQ(roll->GetAnimation(), 97u);
}

}  // namespace KX_Player_Moves_test_scope
}  // namespace
