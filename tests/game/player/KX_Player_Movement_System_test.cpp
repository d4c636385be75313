// The local player's movement system and the move bases: who starts and when, what an ending move gives
// back, Reset and death, the stand and placement queries, the animated move's follow-up protocol and the
// positioned move's walk, turn and time limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Tavik_Collision_Box.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/core/KX_Game_Core.h"
#include "game/player/KX_Player_Move.h"
#include "game/player/KX_Player_Movement_System.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_Player_Movement_System_test_scope {

using namespace player_body_test;

// A move whose wishes the test scripts and whose calls it counts.
class ScriptedMove : public KX_Player_Move {
public:
    // The given properties replace whatever the base constructor set instead of being added to it,
    // so a test that wants the defaults plus one more must pass both, joined with |.
    ScriptedMove(KX_Player_Movement_System* system, const char* name, uint16_t properties)
        : KX_Player_Move(system, name) {
        m_usProperties = properties;
    }
    // Counted before the answer is known, so a poll that says no counts too and a count of 0
    // proves the system did not even ask.
    bool ShouldStart() override {
        ++m_iPolls;
        return m_bWants;
    }
    // With m_bStartSucceeds false the && stops before the base Start, so a failed start has none
    // of the base's effects on the player; the attempt is still counted.
    bool Start() override {
        ++m_iStarts;
        return m_bStartSucceeds && KX_Player_Move::Start();
    }
    // The return value is the protocol: the move itself means carry on, nullptr means it has
    // ended. The animated moves below add a third answer, the move that takes over.
    KX_Player_Move* Update() override {
        ++m_iUpdates;
        return m_bEndsNow ? nullptr : this;
    }
    // The base Abort still runs, so the tests see the real effects of an abort and not just the
    // count.
    void Abort() override {
        ++m_iAborts;
        KX_Player_Move::Abort();
    }

    // Out of the box a scripted move asks for nothing, starts when told to and runs until
    // m_bEndsNow is set, so a test sets only the switch it is about.
    bool m_bWants = false;
    bool m_bStartSucceeds = true;
    bool m_bEndsNow = false;
    int m_iPolls = 0;
    int m_iStarts = 0;
    int m_iUpdates = 0;
    int m_iAborts = 0;
};

// Fixture with a real movement system on a test player whose body stands at the origin. Slabs are
// added and placed by the test itself, and the static game state the tests change is put back
// afterwards.
class MovementSystem : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        m_pxPlayer->GiveBody(Tavik_Vector_3());
        m_pxSystem = new KX_Player_Movement_System(m_pxPlayer);
        // The level status is a static shared by every test in the program, so its value is kept
        // here for TearDown to restore.
        m_iSavedLevelStatus = KX_Game_Core::s_eLevelStatus;
    }
    // The system is deleted before the base fixture's TearDown because it was built on that
    // fixture's player. The pause flag is simply cleared, while the level status gets its saved
    // value back.
    void TearDown() override {
        delete m_pxSystem;
        KX_Game_Core::s_bGamePaused = false;
        KX_Game_Core::s_eLevelStatus = m_iSavedLevelStatus;
        // Bound by reference so that the release works on the vector's own pointer and not on a
        // copy. The boxes the blocks were given are fixture members and still exist at this point.
        for (Tavik_Dynamic_Object*& block : m_apxBlocks) {
            Tavik_Dynamics_System::ReleaseDynamicsBlock(block);
        }
        BodyTest::TearDown();
    }

    // The order of the calls matters: the system polls moves in the order they were added, so the
    // first one added wins a tie. The move is handed to the system and the tests do not delete it.
    ScriptedMove* Add(const char* name, uint16_t properties = KX_Player_Move::kDefaultProperties) {
        auto* const move = new ScriptedMove(m_pxSystem, name, properties);
        m_pxSystem->AddMove(move);
        return move;
    }

    // A static slab between the heights (above the floor at y 0; y points down), 2 wide unless narrower.
    void AddSlab(float bottom, float top, float halfWidth = 1.0f) {
        // Heights are negated and swapped because y points down: a slab from 1.5 to 1.8 above the
        // floor becomes y from -1.8 to -1.5, which keeps the smaller value first.
        m_axBoxes.emplace_back(-halfWidth, halfWidth, -top, -bottom, -halfWidth, halfWidth);
    }
    // Call this once, after the last AddSlab. Each block is given the address of an element of
    // m_axBoxes, and a later emplace_back could reallocate the vector and leave those addresses
    // dangling.
    void PlaceSlabs() {
        for (const Tavik_Collision_Box& box : m_axBoxes) {
            Tavik_Dynamic_Object* block = nullptr;
            Tavik_Dynamics_System::AllocateDynamicsBlock(block, TAVIK_DYNAMIC_BLOCK_STATIC);
            // A fatal assertion in a helper returns from the helper only; the calling test goes
            // on, already marked as failed.
            ASSERT_NE(block, nullptr);
            block->SetCollisionObject(&box);
            block->SetPosition(Tavik_Vector_3());
            m_apxBlocks.push_back(block);
        }
    }

    KX_Player_Movement_System* m_pxSystem = nullptr;
    int32_t m_iSavedLevelStatus = 0;
    std::vector<Tavik_Collision_Box> m_axBoxes;
    std::vector<Tavik_Dynamic_Object*> m_apxBlocks;
};

// ---- Starting ------------------------------------------------------------------------------------------------

TEST_F(MovementSystem, OfTwoMovesThatWantToStartTheEarlierRegisteredStartsAndTheLaterIsNotPolled) {
    ScriptedMove* const first = Add("first");
    ScriptedMove* const second = Add("second");
    first->m_bWants = true;
    second->m_bWants = true;

    // Both want to start, but polling stops at the first yes. The first gets one poll and one
    // Start, and the second is not asked.
    m_pxSystem->Update();
    EXPECT_EQ(m_pxSystem->GetCurrentMove(), first);
    EXPECT_EQ(first->m_iStarts, 1);
    EXPECT_EQ(first->m_iUpdates, 0) << "a move the system starts is first updated the next frame";
    EXPECT_EQ(second->m_iPolls, 0);

    // The first ends and no longer wants to: the second is polled and starts in the same frame.
    first->m_bEndsNow = true;
    first->m_bWants = false;
    // One call does three things in order: it updates the first, which returns nullptr, then polls
    // the moves again from the front, then starts the second. With m_bWants left true the first
    // would be ahead of the second again.
    m_pxSystem->Update();
    EXPECT_EQ(first->m_iUpdates, 1);
    EXPECT_EQ(second->m_iPolls, 1);
    EXPECT_EQ(m_pxSystem->GetCurrentMove(), second);
}

TEST_F(MovementSystem, AMoveWhoseStartFailsIsAbortedAndNoOtherStartsThatFrame) {
    ScriptedMove* const first = Add("first");
    ScriptedMove* const second = Add("second");
    first->m_bWants = true;
    first->m_bStartSucceeds = false;
    second->m_bWants = true;

    // The failed Start uses up the frame: the system calls Abort on the move it had picked and
    // stops there, although the second move was ready to go.
    m_pxSystem->Update();
    EXPECT_FALSE(m_pxSystem->IsMoveInProgress());
    EXPECT_EQ(first->m_iAborts, 1);
    EXPECT_EQ(second->m_iPolls, 0);
}

TEST_F(MovementSystem, NoMoveStartsWhilePausedOrAfterTheLevelIsCompleteButARunningMoveGoesOn) {
    ScriptedMove* const move = Add("move");
    move->m_bWants = true;
    // Each pass tests one block on its own: first paused with the ordinary level status, then
    // unpaused with the status at 1.
    for (const bool paused : {true, false}) {
        KX_Game_Core::s_bGamePaused = paused;
        KX_Game_Core::s_eLevelStatus = paused ? m_iSavedLevelStatus : 1;
        m_pxSystem->Update();
        EXPECT_FALSE(m_pxSystem->IsMoveInProgress()) << (paused ? "paused" : "level complete");
        // The count runs on over both passes, so 0 after the second shows that neither block gets
        // as far as asking the move.
        EXPECT_EQ(move->m_iPolls, 0);
    }
    // The last pass left the pause flag false, so the level status is the only block still to
    // lift.
    KX_Game_Core::s_eLevelStatus = m_iSavedLevelStatus;
    m_pxSystem->Update();
    ASSERT_TRUE(m_pxSystem->IsMoveInProgress());
    KX_Game_Core::s_bGamePaused = true;
    // Pausing stops new starts but not the current move. The count is 1 and not 2 because the
    // starting frame does not update the move.
    m_pxSystem->Update();
    EXPECT_EQ(move->m_iUpdates, 1);
    EXPECT_TRUE(m_pxSystem->IsMoveInProgress());
}

// ---- Ending, Reset and death -----------------------------------------------------------------------------------

TEST_F(MovementSystem, AnEndingMoveGivesBackTheWeaponOnlyWhenItTookItAndTheWallsAreProbedAgain) {
    TestWeapon* const weapon = m_pxPlayer->HoldTestWeapon();
    struct Row {
        const char* name;
        uint16_t properties;
        bool disabledAfter;
    };
    // The second row passes kVelocityDriven alone, which replaces the defaults and with them the
    // weapon property. Such a move must not enable a weapon that something else disabled.
    const Row rows[] = {
        {"a move that disables the weapon", KX_Player_Move::kDefaultProperties, false},
        {"a move that leaves the weapon alone", KX_Player_Move::kVelocityDriven, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Moves from earlier rows stay registered and are still polled first, but their m_bWants
        // is false by then, so the new move is the one that starts.
        ScriptedMove* const move = Add(row.name, row.properties);
        move->m_bWants = true;
        m_pxSystem->Update();
        ASSERT_EQ(m_pxSystem->GetCurrentMove(), move);
        // Cleared before the move ends; otherwise the same Update could start it again and a move
        // would still be in progress.
        move->m_bWants = false;
        // Something else disabled the weapon meanwhile.
        weapon->SetDisabled(true);
        move->m_bEndsNow = true;
        // Taken after the move has started, so only probes made by the ending Update can raise the
        // count.
        const int probes = m_pxPlayer->m_iLevelProbes;
        m_pxSystem->Update();
        EXPECT_FALSE(m_pxSystem->IsMoveInProgress());
        EXPECT_EQ(weapon->HasFlag(KX_Weapon::FLAG_DISABLED), row.disabledAfter);
        EXPECT_GT(m_pxPlayer->m_iLevelProbes, probes) << "the walls are probed again";
        // The second row ends with the weapon still disabled, so the flag is cleared by hand to
        // give each row the same beginning.
        weapon->SetDisabled(false);
    }
}

TEST_F(MovementSystem, ResetDropsTheMoveWithoutAbortingItAndLeavesTheCrouchAsItWas) {
    ScriptedMove* const move = Add("crouching", KX_Player_Move::kDefaultProperties | KX_Player_Move::kCrouches);
    move->m_bWants = true;
    m_pxSystem->SetHuggingAbortPos(Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    m_pxSystem->Update();
    ASSERT_TRUE(m_pxPlayer->IsCrouched()) << "a crouching move crouches the player at its start";

    // Reset forgets the current move and the remembered hugging place without telling the move. No
    // Abort runs, and the crouch that the start brought about stays in force.
    m_pxSystem->Reset();
    EXPECT_FALSE(m_pxSystem->IsMoveInProgress());
    EXPECT_EQ(move->m_iAborts, 0);
    EXPECT_TRUE(m_pxPlayer->IsCrouched());
    EXPECT_FALSE(m_pxSystem->HasHuggingAbortPos());
}

TEST_F(MovementSystem, DeathAbortsTheMoveButKeepsItActiveSoTheNextUpdateStillRunsIt) {
    ScriptedMove* const move = Add("move", KX_Player_Move::kDefaultProperties | KX_Player_Move::kCrouches);
    move->m_bWants = true;
    m_pxSystem->Update();
    // Death calls Abort but leaves the move as the current one, so a move has to cope with an
    // Update that comes after its own Abort.
    m_pxSystem->HandlePlayerDeath();
    EXPECT_EQ(move->m_iAborts, 1);
    EXPECT_TRUE(m_pxSystem->IsMoveInProgress());
    m_pxSystem->Update();
    EXPECT_EQ(move->m_iUpdates, 1);
}

TEST_F(MovementSystem, TheFirstRememberedPlaceWinsUntilItIsRestoredOrTheWallIsLeft) {
    m_pxPlayer->SetHugging(true);
    m_pxSystem->SetPeekStartPosAndOrient(Tavik_Vector_3(1.0f, 0.0f, 0.0f), Tavik_Matrix_3x3());
    // Ignored, because a start is already held: the place read back is still x = 1 and not x = 2.
    m_pxSystem->SetPeekStartPosAndOrient(Tavik_Vector_3(2.0f, 0.0f, 0.0f), Tavik_Matrix_3x3());
    EXPECT_EQ(m_pxSystem->GetPeekStartPos(), Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    // An Update while the player is on the wall keeps the remembered start. It takes an Update
    // after hugging has ended to drop it.
    m_pxSystem->Update();
    EXPECT_TRUE(m_pxSystem->HasPeekStart());
    m_pxPlayer->SetHugging(false);
    m_pxSystem->Update();
    EXPECT_FALSE(m_pxSystem->HasPeekStart()) << "leaving the wall forgets it";

    m_pxSystem->SetHuggingAbortPos(Tavik_Vector_3(0.5f, 0.0f, 0.0f));
    m_pxSystem->SetHuggingAbortPos(Tavik_Vector_3(3.0f, 0.0f, 0.0f));
    // Restoring puts the player at the first of the two places, x = 0.5, and forgets it at once,
    // so the next place set will be taken.
    m_pxSystem->RestoreHuggingAbortPos();
    EXPECT_EQ(m_pxPlayer->GetCurrentPosition(), Tavik_Vector_3(0.5f, 0.0f, 0.0f));
    EXPECT_FALSE(m_pxSystem->HasHuggingAbortPos());
}

// ---- Standing and placing --------------------------------------------------------------------------------------

// The static slabs are fixed once the first placement query has run: one arrangement per test.
struct StandRow {
    // Doubles as the test's name, where gtest accepts only letters, digits and underscores; hence
    // 1_5 for 1.5.
    const char* name;
    float slabBottom;
    float slabTop;
    // True also when only the crouched box fits, so a caller that needs the player upright must
    // look at crouchOnly as well.
    bool fits;
    bool crouchOnly;
    // The y of the place reported back. Up is negative, so 0.19 up reads -0.19.
    float outputY;
};

// Parameterised instead of looping over rows, since each parameter gets a fresh fixture and so its
// own slab arrangement.
class StandTest : public MovementSystem, public ::testing::WithParamInterface<StandRow> {};

TEST_P(StandTest, TriesTwentyPlacesPerBoxAndSaysWhenOnlyTheCrouchedBoxFits) {
    const StandRow& row = GetParam();
    AddSlab(row.slabBottom, row.slabTop);
    PlaceSlabs();
    bool crouchOnly = false;
    // Starts at 9 on each axis, a value no row expects, so a query that left the output unwritten
    // would fail.
    Tavik_Vector_3 output(9.0f, 9.0f, 9.0f);
    // The candidates are 0.01 apart and begin at the place itself, so the twentieth is 19 * 0.01 =
    // 0.19 up. When neither box fits, that last candidate is reported. The crouched box starts
    // again from the place, which is why the slab at 1.5 gives y 0.
    EXPECT_EQ(m_pxSystem->CanPlayerStandAtPosition(Tavik_Vector_3(), &crouchOnly, &output), row.fits);
    EXPECT_EQ(crouchOnly, row.crouchOnly);
    EXPECT_NEAR(output.y, row.outputY, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Places, StandTest,
    ::testing::Values(StandRow{"OpenSpaceStandsAtThePlace", 5.0f, 5.5f, true, false, 0.0f},
                      StandRow{"ASlabAt1_5LeavesRoomToCrouchOnly", 1.5f, 1.8f, true, true, 0.0f},
                      StandRow{"ASlabAt1_0LeavesNoRoomAndTheLastCandidateIs0_19Up", 1.0f, 1.2f, false, false, -0.19f}),
    [](const ::testing::TestParamInfo<StandRow>& info) { return std::string(info.param.name); });

TEST_F(MovementSystem, FixingThePositionLiftsThePlayerOutOfAnObstacleStepByStep) {
    // A slab from just below the floor to 0.1 up: nothing below to stand on, so up 0.01 a try.
    AddSlab(-0.05f, 0.1f);
    PlaceSlabs();
    m_pxSystem->FixPlayerPosition(Tavik_Vector_3());
    // The slab's top is at y -0.1, ten steps of 0.01 up. The lower bound leaves room for a step or
    // two more, but not for a large jump.
    EXPECT_LE(m_pxPlayer->GetCurrentPosition().y, -0.1f);
    EXPECT_GT(m_pxPlayer->GetCurrentPosition().y, -0.13f);
}

TEST_F(MovementSystem, FixingThePositionGivesUpAfterAThousandTriesAtTheLastCandidate) {
    // A thin post through the player's box, far taller than 1000 steps: always in the way.
    AddSlab(-0.05f, 12.5f, 0.05f);
    PlaceSlabs();
    m_pxSystem->FixPlayerPosition(Tavik_Vector_3());
    // The first try is at the start itself, so the thousandth is 999 * 0.01 = 9.99 up, still below
    // the post's top at 12.5. The player is left there although the place is blocked.
    EXPECT_NEAR(m_pxPlayer->GetCurrentPosition().y, -9.99f, 1.0e-2f);
}

// ---- The animated move's protocol --------------------------------------------------------------------------

class ScriptedAnimMove : public KX_Player_Move_Anim {
public:
    ScriptedAnimMove(KX_Player_Movement_System* system, const char* name) : KX_Player_Move_Anim(system, name) {}
    // Scripted, so the protocol can be tested without a clip that really plays to its end.
    bool HasFinished() const override { return m_bFinished; }
    void Finish() override {
        ++m_iFinishes;
        KX_Player_Move_Anim::Finish();
    }
    bool ShouldStart() override { return m_bWants; }
    // Leaves out the base Start, so the follow-up can take over without an animation of its own.
    bool Start() override {
        ++m_iStarts;
        return true;
    }
    void LoopAtEnd_Finish() override { ++m_iLoopFinishes; }
    using KX_Player_Move_Anim::m_ucAnimProperties;
    using KX_Player_Move_Anim::m_usProperties;

    bool m_bFinished = false;
    bool m_bWants = false;
    int m_iFinishes = 0;
    int m_iStarts = 0;
    int m_iLoopFinishes = 0;
};

class AnimProtocol : public MovementSystem {
protected:
    // Both moves are registered as follow-ups, then the second is linked to the first as its next
    // move. The tests call Update on the first directly and judge the move it returns, without the
    // system in between.
    void SetUp() override {
        MovementSystem::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so the move pointers are not
        // used while still null.
        ASSERT_NE(m_pxPlayer->GetPosableAnimation(), nullptr);
        m_pxMove = new ScriptedAnimMove(m_pxSystem, "anim");
        m_pxNext = new ScriptedAnimMove(m_pxSystem, "next");
        m_pxSystem->AddFollowUpMove(m_pxMove);
        m_pxSystem->AddFollowUpMove(m_pxNext);
        m_pxMove->AddNextMove(m_pxNext);
    }
    ScriptedAnimMove* m_pxMove = nullptr;
    ScriptedAnimMove* m_pxNext = nullptr;
};

TEST_F(AnimProtocol, APlainMoveEndsOnTheFrameItsAnimationFinishesAfterExactlyOneFinish) {
    EXPECT_EQ(m_pxMove->Update(), m_pxMove);
    EXPECT_EQ(m_pxMove->m_iFinishes, 0);
    m_pxMove->m_bFinished = true;
    // Finish runs inside the same Update that returns nullptr, so the caller has no separate
    // finishing call to make.
    EXPECT_EQ(m_pxMove->Update(), nullptr);
    EXPECT_EQ(m_pxMove->m_iFinishes, 1);
}

TEST_F(AnimProtocol, AHoldingMoveFinishesEveryFrameAtRestUntilAFollowUpTakesOver) {
    m_pxMove->m_ucAnimProperties |= KX_Player_Move_Anim::kAnimHoldsAtEnd;
    m_pxMove->m_bFinished = true;
    for (int frame = 1; frame <= 3; ++frame) {
        // A holding move stays current after its end and has Finish called again each frame, so an
        // override of Finish must bear being repeated.
        EXPECT_EQ(m_pxMove->Update(), m_pxMove);
        EXPECT_EQ(m_pxMove->m_iFinishes, frame);
        // Begins non-zero to prove that GetVelocity writes a zero and does not just leave the
        // argument alone.
        Tavik_Vector_3 velocity(1.0f, 1.0f, 1.0f);
        m_pxMove->GetVelocity(velocity);
        EXPECT_EQ(velocity, Tavik_Vector_3());
    }
    m_pxNext->m_bWants = true;
    // The handover happens inside the holding move's Update: it calls its own LoopAtEnd_Finish
    // once and starts the follow-up, so the move it returns is already running.
    EXPECT_EQ(m_pxMove->Update(), m_pxNext);
    EXPECT_EQ(m_pxMove->m_iLoopFinishes, 1);
    EXPECT_EQ(m_pxNext->m_iStarts, 1);
}

TEST_F(AnimProtocol, AMoveThatPollsItsFollowUpsIsCutShortByOneAndALoopedMoveNeverEndsByItself) {
    m_pxMove->m_usProperties |= KX_Player_Move::kPollsFollowUps;
    EXPECT_EQ(m_pxMove->Update(), m_pxMove);
    m_pxNext->m_bWants = true;
    EXPECT_EQ(m_pxMove->Update(), m_pxNext);
    // A follow-up that cuts the move short skips Finish, so Finish cannot be the only place for
    // work that must happen whichever way a move ends.
    EXPECT_EQ(m_pxMove->m_iFinishes, 0) << "cut short before its end";

    m_pxNext->m_bWants = false;
    m_pxMove->m_usProperties &= ~KX_Player_Move::kPollsFollowUps;
    m_pxMove->m_ucAnimProperties |= KX_Player_Move_Anim::kAnimLooped;
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(m_pxMove->Update(), m_pxMove);
    }
}

// ---- The positioned move ---------------------------------------------------------------------------------------

class WalkMove : public KX_Player_Move_Position {
public:
    using KX_Player_Move_Position::KX_Player_Move_Position;
    using KX_Player_Move_Position::m_usProperties;
};

class PositionMove : public MovementSystem {
protected:
    void SetUp() override {
        MovementSystem::SetUp();
        m_pxWalk = new WalkMove(m_pxSystem, "walk");
        m_pxSystem->AddFollowUpMove(m_pxWalk);
    }
    WalkMove* m_pxWalk = nullptr;
};

TEST_F(PositionMove, ArrivesWithinTheRadiusWhichGrowsOnAMovingPlatformAndSlowsOverTheLastMetre) {
    struct Row {
        const char* name;
        float distance;
        bool onPlatform;
        bool arrived;
    };
    // The limits are on the squared distance: 0.27 squared is 0.0729, under 0.075, and 0.28
    // squared is 0.0784, over it. On a platform 0.54 squared is 0.2916, under 0.3, and 0.55
    // squared is 0.3025.
    const Row rows[] = {
        {"0.27 away: within root 0.075", 0.27f, false, true},
        {"0.28 away: not yet", 0.28f, false, false},
        {"0.54 away on a platform: within root 0.3", 0.54f, true, true},
        {"0.55 away on a platform: not yet", 0.55f, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Having a parent other than kGuidNone is what counts as being on a platform.
        m_pxPlayer->m_uParentDynamicsGUID = row.onPlatform ? 5000u : KX_ClientActor_Player::kGuidNone;
        m_pxPlayer->SetPosition(Tavik_Vector_3());
        m_pxWalk->m_xTargetPosition = Tavik_Vector_3(row.distance, -3.0f, 0.0f);
        EXPECT_EQ(m_pxWalk->IsAtTargetPosition(), row.arrived) << "the height does not count";
    }
    m_pxPlayer->m_uParentDynamicsGUID = KX_ClientActor_Player::kGuidNone;

    m_pxWalk->m_xTargetPosition = Tavik_Vector_3(0.0f, 0.0f, 0.5f);
    Tavik_Vector_3 velocity;
    m_pxWalk->GetVelocity(velocity);
    // Half a metre out, the speed is 0.51 of the full 5.017, about 2.56. Four metres out, below,
    // there is no slowing.
    EXPECT_NEAR(velocity.z, 5.017f * 0.51f, 1.0e-4f);
    m_pxWalk->m_xTargetPosition = Tavik_Vector_3(0.0f, 0.0f, 4.0f);
    m_pxWalk->GetVelocity(velocity);
    EXPECT_NEAR(velocity.z, 5.017f, 1.0e-4f);
}

TEST_F(PositionMove, IsAbortedWhenStuckForAQuarterSecondOrStillWalkingAfterThreeSeconds) {
    m_pxWalk->m_xTargetPosition = Tavik_Vector_3(0.0f, 0.0f, 10.0f);
    // The frame's length, added up at each Update. At 0.1 the slow time reaches 0.1, 0.2 and then
    // 0.3, so the third Update is the first to pass 0.25. The body's 0.1 is under the 0.2 that
    // counts as moving.
    Tavik_Timers::s_fGameTime = 0.1f;
    ASSERT_TRUE(m_pxWalk->Start());
    m_pxPlayer->Body()->SetLinVelocity(Tavik_Vector_3(0.0f, 0.0f, 0.1f));
    EXPECT_EQ(m_pxWalk->Update(), m_pxWalk);
    EXPECT_EQ(m_pxWalk->Update(), m_pxWalk);
    EXPECT_EQ(m_pxWalk->Update(), nullptr) << "below 0.2 a second for more than 0.25 s";

    // A quarter is exact in binary, so twelve frames add up to 3.0 without rounding and the strict
    // comparison can be tested right at its edge.
    Tavik_Timers::s_fGameTime = 0.25f;
    // Starting again clears the times from the first half; left-over time would end the walk
    // before the thirteenth frame.
    ASSERT_TRUE(m_pxWalk->Start());
    int frames = 0;
    while (frames < 100) {
        // Fast enough to keep the stuck rule out of it. Setting a velocity does not bring the
        // player nearer the target here, so the time limit alone can end the walk.
        m_pxPlayer->Body()->SetLinVelocity(Tavik_Vector_3(0.0f, 0.0f, 1.0f));
        ++frames;
        if (m_pxWalk->Update() == nullptr) {
            break;
        }
    }
    EXPECT_EQ(frames, 13) << "twelve frames use up the 3.0 s exactly; the thirteenth passes it";
}

TEST_F(PositionMove, TurnsAtTheTargetUntilNearlyFacingItThenSnapsAndAFrameLongerThanASixthNeverOvershoots) {
    m_pxWalk->m_usProperties |= KX_Player_Move::kDrivesOrientation;
    m_pxWalk->m_xTargetOrientation = Tavik_Quat::FromRotationMatrix(
        KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, 1.5707963f, 0.0f)));
    // The target is where the player already stands, which leaves the turn as the one thing to
    // finish.
    m_pxWalk->m_xTargetPosition = Tavik_Vector_3();
    m_pxPlayer->ResetAnimOrientation(Tavik_Matrix_3x3(), 0.0f);
    ASSERT_TRUE(m_pxWalk->Start());
    ASSERT_TRUE(m_pxWalk->IsAtTargetPosition());
    EXPECT_FALSE(m_pxWalk->HasFinished()) << "facing a quarter turn away";

    int frames = 0;
    KX_Player_Move* result = m_pxWalk;
    // The test plays the player's part: it asks for the next orientation, applies it, then lets
    // Update judge the result. The cap turns an endless turn into a failure instead of a hang.
    while (result == m_pxWalk && frames < 100) {
        Tavik_Matrix_3x3 turn;
        m_pxWalk->GetOrient(turn);
        m_pxPlayer->ResetAnimOrientation(turn, 0.0f);
        result = m_pxWalk->Update();
        ++frames;
    }
    EXPECT_EQ(result, nullptr);
    EXPECT_GT(frames, 1) << "the turn takes several frames";
    // Column 2 is the forward axis. A quarter turn of yaw takes it from z to x, hence the 1.
    const Tavik_Vector_3 facing = m_pxPlayer->GetBodyOrientation().GetColumn(2);
    EXPECT_NEAR(facing.x, 1.0f, 1.0e-4f) << "snapped to the target at the finish";

    const Tavik_Quat start(0.0f, 0.0f, 0.0f, 1.0f);
    // A half-second frame at rate 6 gives a fraction of 3, which has to be held at 1. One sixth of
    // a second gives exactly 1.
    const Tavik_Quat turned = KX_Player_Move_Position::TurnTowards(start, m_pxWalk->m_xTargetOrientation, 6.0f * 0.5f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::fabs(turned.Dot(m_pxWalk->m_xTargetOrientation)), 1.0f, 1.0e-5f);
}

}  // namespace KX_Player_Movement_System_test_scope
}  // namespace
