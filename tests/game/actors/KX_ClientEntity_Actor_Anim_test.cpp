/*
 * Checks how an actor picks animation clips from a table indexed by state, primary animation and
 * layer, and how it turns its body. The ActorLayers fixture builds a small table with several
 * kinds of gap, then an actor that reads it. Its tests start a primary animation, change the state
 * or add layers, and compare the actor's own record with the statuses that really play. A layer's
 * cell is found under the current state and primary, so the primary has to be set before a layer
 * is added. The orientation tests set the frame time by hand and measure the resulting heading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_ClientEntity_Actor_Anim_test_scope {

using client_actor_test::ClientActorWorld;
using client_actor_test::LayerActor;

// Marks a cell that does not exist, as opposed to 0, a cell that exists but names no clip. The two
// lead to different results, for instance when the state changes.
constexpr uint32_t kNone = KX_ClientEntity_Actor::kAnimEntryNone;

// The largest element difference between two orientations.
float Distance(const Tavik_Matrix_3x3& a, const Tavik_Matrix_3x3& b) {
    // Multiplying by the three unit axes brings out all nine elements of a matrix, three at a
    // time. Comparing elements instead of angles avoids trouble with angles that wrap round.
    const Tavik_Vector_3 axes[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    float largest = 0.0f;
    for (const Tavik_Vector_3& axis : axes) {
        const Tavik_Vector_3 d = a * axis - b * axis;
        largest = std::fmax(largest, std::fmax(std::fabs(d.x), std::fmax(std::fabs(d.y), std::fabs(d.z))));
    }
    return largest;
}

// The second Euler angle is the turn about the vertical, and Heading gives it back: Yaw(1.0f) has
// a heading of 1.
Tavik_Matrix_3x3 Yaw(float radians) { return KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, radians, 0.0f)); }

// The heading of an orientation: the angle of its forward axis about the vertical.
float Heading(const Tavik_Matrix_3x3& orientation) {
    // Forward is +z, so x comes first in the atan2: (0, 0, 1) gives 0 and (1, 0, 0) gives a
    // quarter turn. Results lie within half a turn either way, and the angles used in these tests
    // stay inside that.
    const Tavik_Vector_3 forward = orientation * Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    return std::atan2(forward.x, forward.z);
}

// Clips per state: rest (primary 0), walk (primary 1) and two secondary layers of walk; state 1 is the
// crouch whose walk continues the cycle, state 2 has no walk cell and state 3 leaves walk's clip blank.
class ActorLayers : public ClientActorWorld {
protected:
    void SetUp() override {
        ClientActorWorld::SetUp();
        m_uRest = MakeClip("rest");
        m_uCrouchRest = MakeClip("crouch_rest");
        m_uWalk = MakeClip("walk");
        m_uCrouchWalk = MakeClip("crouch_walk");
        m_uWave = MakeClip("wave");
        m_uLook = MakeClip("look");
        m_uCrouchWave = MakeClip("crouch_wave");
        // Just the hash, with no clip made for it: a cell can name this clip, but nothing can play
        // it.
        m_uMissing = Tavik_GetHashID("never_loaded");
        // The sizes are 4 states, 3 primaries and 7 layers, and each row reads state, primary,
        // layer, clip. Layer 0 is the primary clip itself.
        m_pxTable = MakeTable(4, 3, 7,
                              {
                                  {0, 0, 0, m_uRest},
                                  {0, 1, 0, m_uWalk},
                                  {0, 1, 1, m_uWave},
                                  {0, 1, 2, m_uLook},
                                  {0, 1, 3, MakeClip("layer3")},
                                  {0, 1, 4, MakeClip("layer4")},
                                  {0, 1, 5, MakeClip("layer5")},
                                  {0, 1, 6, 0},
                                  {0, 2, 0, m_uMissing},
                                  {1, 0, 0, m_uCrouchRest},
                                  {1, 1, 0, m_uCrouchWalk},
                                  {1, 1, 1, m_uCrouchWave},
                                  {1, 1, 2, kNone},
                                  {2, 0, 0, m_uCrouchRest},
                                  {2, 1, 0, kNone},
                                  {3, 0, 0, m_uRest},
                                  {3, 1, 0, 0},
                              });
        // The actor comes last because it starts its rest clip as soon as it is made, and for that
        // the table and the clips must already be there.
        m_pxActor = MakeActor();
    }
    void TearDown() override {
        // The actor goes before the world it was made in, the reverse of SetUp.
        delete m_pxActor;
        ClientActorWorld::TearDown();
    }

    KX_Animation_Posable& Animation() { return *m_pxActor->GetPosableAnimation(); }
    // Looked up again at every call, so an expectation sees the status that is primary at that
    // moment and not one from before a change.
    const Tavik_AnimationStatus* Primary() { return Animation().GetPrimaryStatus(); }
    static uint32_t ClipOf(const Tavik_AnimationStatus* status) {
        // A missing status and a status without a clip both read as 0, so tests can compare with a
        // hash and need no null checks of their own.
        return status != nullptr && status->GetAnim() != nullptr ? status->GetAnim()->m_uNameHash : 0u;
    }

    uint32_t m_uRest = 0, m_uCrouchRest = 0, m_uWalk = 0, m_uCrouchWalk = 0, m_uWave = 0, m_uLook = 0;
    uint32_t m_uCrouchWave = 0, m_uMissing = 0;
    Tavik_AnimTable* m_pxTable = nullptr;
    LayerActor* m_pxActor = nullptr;
};

// ---- Table lookup ---------------------------------------------------------------------------------------

TEST_F(ActorLayers, EntryReadsTheCellOrNoneOutsideTheTable) {
    const struct {
        const char* name;
        uint32_t state, primary, layer;
        uint32_t expected;
    } cases[] = {
        {"primary clip", 0, 1, 0, m_uWalk},
        {"secondary layer", 0, 1, 2, m_uLook},
        {"cell with no clip", 0, 1, 6, 0},
        {"cell marked absent", 2, 1, 0, kNone},
        {"state past the count", 4, 0, 0, kNone},
        {"primary past the count", 0, 3, 0, kNone},
        {"layer past the count", 0, 1, 7, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last three cases use indexes equal to the sizes, the first values past the end: 4 of
        // 4 states, 3 of 3 primaries and 7 of 7 layers.
        EXPECT_EQ(m_pxActor->Entry(c.state, c.primary, c.layer), c.expected);
    }
    // A table of no layers has no cell at all.
    m_pxTable->m_uNumColumns = 0;
    // This cell held the rest clip a moment ago. With zero columns even layer 0 is out of range,
    // so the bound has to be checked before the cell is read.
    EXPECT_EQ(m_pxActor->Entry(0, 0, 0), kNone);
}

// This runs on the plain world fixture, so no table is made. The actor must then refuse plays,
// layers and state changes instead of reading a table it lacks.
TEST_F(ClientActorWorld, WithoutATableNothingPlaysAndEveryLookupIsAbsent) {
    LayerActor* const actor = MakeActor();
    EXPECT_EQ(actor->GetAnimTable(), nullptr);
    EXPECT_EQ(actor->Entry(0, 0, 0), KX_ClientEntity_Actor::kAnimEntryNone);
    EXPECT_FALSE(actor->SetPrimaryAnim(1, true, false, 0.0f));
    EXPECT_FALSE(actor->PlayPrimaryAnimToPos(1, 0.0f, 1.0f));
    EXPECT_FALSE(actor->IsAnimApplicableInCurrentState(0, false));
    EXPECT_EQ(actor->AddSecondaryAnim(1, 0, 1.0f), -1);
    actor->ChangeAnimState(1);
    EXPECT_EQ(actor->GetAnimState(), 0u);
    // The fixture used here does not own the actor, so the test deletes it.
    delete actor;
}

TEST_F(ActorLayers, ApplicabilityAsksTheCurrentStateAndPrimary) {
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, true, false, 0.0f));
    EXPECT_TRUE(m_pxActor->IsAnimApplicableInCurrentState(1, false));
    // With true the number is a layer under the current primary, here cell (0, 1, 6); with false
    // it is a primary, as in the line above, which asks for cell (0, 1, 0).
    EXPECT_TRUE(m_pxActor->IsAnimApplicableInCurrentState(6, true)) << "a blank cell still exists";
    EXPECT_FALSE(m_pxActor->IsAnimApplicableInCurrentState(7, true));
    // SetState moves the state and leaves the playing clip alone, unlike ChangeAnimState. The
    // answer thus depends on the table's cell (2, 1, 0) and not on what is playing.
    m_pxActor->SetState(2);
    EXPECT_FALSE(m_pxActor->IsAnimApplicableInCurrentState(1, false));
}

// ---- Primary animation ----------------------------------------------------------------------------------

TEST_F(ActorLayers, SkinWithATableStartsTheRestClipLooped) {
    EXPECT_EQ(ClipOf(Primary()), m_uRest);
    EXPECT_TRUE(Animation().GetLooped(0));
    EXPECT_TRUE(m_pxActor->IsPlayingRestAnim());
}

TEST_F(ActorLayers, ZeroTweenDropsTheBlendBitsButKeepsTheLoop) {
    // In this form the second argument is a mode and the third the tween time. Of 0x81, the loop
    // bit 0x1 must survive a zero tween, while the blend part must not, as there is no time to
    // blend over.
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, 0x81, 0.0f, 0.0f, false, false));
    ASSERT_EQ(ClipOf(Primary()), m_uWalk);
    EXPECT_TRUE(Primary()->GetLooped());
    EXPECT_FALSE(Primary()->IsAnimatedTween());
    EXPECT_FALSE(Primary()->IsTweening());
    EXPECT_EQ(m_pxActor->GetPrimaryAnim(), 1u);

    // With a tween the same mode blends.
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(0, 0x81, 0.2f, 0.0f, false, false));
    // Either kind of blend is accepted; the point is that a tween time of 0.2 does not lose the
    // mode's blend as zero does.
    EXPECT_TRUE(Primary()->IsAnimatedTween() || Primary()->IsTweening());
}

TEST_F(ActorLayers, ReversePlayFromZeroStartsAtTheEnd) {
    // In the bool form the fourth argument is the start time and the last asks for reverse play. A
    // start of 0 would be over at once in reverse, so it is taken as the clip's end: from 1 back
    // to 0.
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, false, false, 0.0f, false, true));
    EXPECT_FLOAT_EQ(Primary()->GetTime(), 1.0f);
    EXPECT_FLOAT_EQ(Primary()->GetEndTime(), 0.0f);
    EXPECT_FALSE(Primary()->GetLooped());

    // A start given explicitly is kept.
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, false, false, 0.5f, false, true));
    EXPECT_FLOAT_EQ(Primary()->GetTime(), 0.5f);
}

TEST_F(ActorLayers, ACellWithoutALoadedClipFailsAndChangesNothing) {
    // The walk gives the failures something to leave alone: after each refused play it must still
    // be both the recorded primary and the playing clip.
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, true, false, 0.0f));
    const struct {
        const char* name;
        uint32_t state;
        uint32_t anim;
    } cases[] = {
        {"clip not loaded", 0, 2},
        {"cell absent", 2, 1},
        {"cell blank", 3, 1},
        {"primary past the table", 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ChangeAnimState would not do here, because it may swap the clip itself and so hide a
        // change made by the failing play.
        m_pxActor->SetState(c.state);
        EXPECT_FALSE(m_pxActor->SetPrimaryAnim(c.anim, true, false, 0.0f));
        EXPECT_FALSE(m_pxActor->PlayPrimaryAnimToPos(c.anim, 0.0f, 1.0f));
        EXPECT_EQ(m_pxActor->GetPrimaryAnim(), 1u);
        EXPECT_EQ(ClipOf(Primary()), m_uWalk);
    }
}

TEST_F(ActorLayers, DirectPlayTakesTheHashAsTheNumber) {
    // The last argument makes the number a clip hash, so the table is not consulted: the wave is
    // listed as a layer, yet it plays as the primary. The recorded primary is then the hash, not
    // an index.
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(m_uWave, 0x1, 0.0f, 0.0f, false, true));
    EXPECT_EQ(ClipOf(Primary()), m_uWave);
    EXPECT_EQ(m_pxActor->GetPrimaryAnim(), m_uWave);
    // Skipping the table does not skip the check that the clip is loaded.
    EXPECT_FALSE(m_pxActor->SetPrimaryAnim(m_uMissing, 0x1, 0.0f, 0.0f, false, true));
}

TEST_F(ActorLayers, PlayToPositionRunsBetweenTheTimesGiven) {
    ASSERT_TRUE(m_pxActor->PlayPrimaryAnimToPos(1, 0.25f, 0.75f));
    EXPECT_EQ(ClipOf(Primary()), m_uWalk);
    EXPECT_FLOAT_EQ(Primary()->GetTime(), 0.25f);
    EXPECT_FLOAT_EQ(Primary()->GetEndTime(), 0.75f);
    EXPECT_EQ(m_pxActor->GetPrimaryAnim(), 1u);
}

TEST_F(ActorLayers, ResetOrientationStraightensTheBodyOverASecond) {
    Tavik_Matrix_3x3 tilted;
    tilted.FromEuler(Tavik_Euler_3(0.4f, 1.0f, 0.2f));
    m_pxActor->TeleportTo(Tavik_Vector_3(0.0f, 0.0f, 0.0f), tilted);
    // The fifth argument asks for the orientation reset. The body is not straightened at once: a
    // target is set, together with a blend time of one second.
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, true, false, 0.0f, true));
    EXPECT_FLOAT_EQ(m_pxActor->GetOrientationBlendTime(), 1.0f);
    const Tavik_Matrix_3x3 target = m_pxActor->GetTargetOrientation().ToMatrix();
    // The pitch of 0.4 and the roll of 0.2 are gone from the target, while the yaw of 1.0 is kept,
    // so the actor stands up without turning.
    EXPECT_LT(Distance(target, Yaw(1.0f)), 1e-5f);
}

// ---- State changes --------------------------------------------------------------------------------------

TEST_F(ActorLayers, StateChangeContinuesTheCycleInTheNewClip) {
    // The start time of 0.4 lets the test tell a continued cycle from a restarted one, which would
    // read 0.
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, 0x1, 0.0f, 0.4f, false, false));
    m_pxActor->ChangeAnimState(1);
    EXPECT_EQ(m_pxActor->GetAnimState(), 1u);
    EXPECT_EQ(m_pxActor->GetPrimaryAnim(), 1u);
    EXPECT_EQ(ClipOf(Primary()), m_uCrouchWalk);
    EXPECT_NEAR(Primary()->GetTime(), 0.4f, 1e-6f);
    // The loop is taken over from the old clip together with its time.
    EXPECT_TRUE(Primary()->GetLooped());
}

TEST_F(ActorLayers, StateWithoutTheCellFallsBackToItsRest) {
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, true, false, 0.0f));
    // Cell (2, 1, 0) is marked absent, so the actor takes the new state's rest cell (2, 0, 0) and
    // its primary changes with it.
    m_pxActor->ChangeAnimState(2);
    EXPECT_EQ(m_pxActor->GetAnimState(), 2u);
    EXPECT_TRUE(m_pxActor->IsPlayingRestAnim());
    EXPECT_EQ(ClipOf(Primary()), m_uCrouchRest);
}

TEST_F(ActorLayers, BlankCellKeepsTheClipButChangesTheState) {
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, true, false, 0.0f));
    // Cell (3, 1, 0) is blank, not absent, so there is no fall back to rest: the walk plays on
    // from the old state's clip while the state moves.
    m_pxActor->ChangeAnimState(3);
    EXPECT_EQ(m_pxActor->GetAnimState(), 3u);
    EXPECT_EQ(ClipOf(Primary()), m_uWalk);
    EXPECT_EQ(m_pxActor->GetPrimaryAnim(), 1u);
}

TEST_F(ActorLayers, StatePastTheTableIsRefused) {
    // The table has states 0 to 3. Accepting 4 would leave an actor whose later lookups all miss.
    m_pxActor->ChangeAnimState(4);
    EXPECT_EQ(m_pxActor->GetAnimState(), 0u);
}

// ---- Secondary layers -----------------------------------------------------------------------------------

TEST_F(ActorLayers, SecondaryLayersTrackUpToFourAndAFifthPlaysUntracked) {
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, true, false, 0.0f));
    // Indexed by layer, so entry 0 stays unused.
    int32_t handles[6] = {};
    for (uint32_t layer = 1; layer <= 5; ++layer) {
        handles[layer] = m_pxActor->AddSecondaryAnim(layer, 0, 1.0f);
        // A real handle is above 0, since 0 and -1 are the answers for a layer that was not
        // started.
        EXPECT_GT(handles[layer], 0) << "layer " << layer;
    }
    for (uint32_t layer = 1; layer <= 4; ++layer) {
        EXPECT_EQ(m_pxActor->GetSecondaryAnimHandle(layer), handles[layer]);
        EXPECT_TRUE(m_pxActor->IsSecondaryPlaying(layer));
    }
    EXPECT_NE(Animation().FindStatus(handles[5]), nullptr) << "the fifth plays";
    // The actor has four slots, so the fifth handle is known to the caller and to the animation,
    // but not to the actor.
    EXPECT_EQ(m_pxActor->GetSecondaryAnimHandle(5), -1);
    EXPECT_FALSE(m_pxActor->RemoveSecondaryAnim(5, false)) << "but cannot be removed by its layer";

    // Asking again for a playing layer gives the same one-shot.
    EXPECT_EQ(m_pxActor->AddSecondaryAnim(2, 0, 1.0f), handles[2]);
}

TEST_F(ActorLayers, SecondaryRefusalsTellTheSpecies) {
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, true, false, 0.0f));
    EXPECT_EQ(m_pxActor->AddSecondaryAnim(0, 0, 1.0f), -1) << "layer 0 is the primary";
    EXPECT_EQ(m_pxActor->AddSecondaryAnim(7, 0, 1.0f), -1) << "no such cell";
    // Callers should test for a handle above 0: a blank cell answers 0, while a missing cell,
    // layer 0 and a running kill move answer -1.
    EXPECT_EQ(m_pxActor->AddSecondaryAnim(6, 0, 1.0f), 0) << "a blank cell";
    EXPECT_FALSE(m_pxActor->IsSecondaryPlaying(0));
    EXPECT_FALSE(m_pxActor->RemoveSecondaryAnim(0, false));

    // No layers while the actor is in a kill move.
    KX_Cutscene_KillMove killMove(1234, client_actor_test::kGuid);
    // The qualified name calls the base version directly and bypasses the override in the kill
    // move class.
    killMove.KX_Cutscene::Initialise();  // started as a story scene would be, without its play message
    Tavik_Cutscene_System::Update();
    EXPECT_EQ(m_pxActor->AddSecondaryAnim(1, 0, 1.0f), -1);
    killMove.Finish();
    Tavik_Cutscene_System::Update();
    // The same request succeeds once the scene has finished, so the refusal above came from the
    // kill move and not from the layer.
    EXPECT_GT(m_pxActor->AddSecondaryAnim(1, 0, 1.0f), 0);
}

TEST_F(ActorLayers, TheBoolFormBuildsTheMode) {
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, true, false, 0.0f));
    // Here the weight is the second argument, whereas in the mode form it comes last. The two true
    // values must show up as the loop and the tween-out flag of the status.
    const int32_t handle = m_pxActor->AddSecondaryAnim(1, 0.5f, true, false, true);
    ASSERT_GT(handle, 0);
    const Tavik_AnimationStatus* const status = Animation().FindStatus(handle);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->GetLooped());
    EXPECT_NE(status->m_uFlags & Tavik_AnimationStatus::FLAG_TWEEN_OUT_AT_END, 0u);
    EXPECT_FLOAT_EQ(status->GetWeight(), 0.5f);
}

TEST_F(ActorLayers, RemovingALayerAtOnceOrAtItsEnd) {
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, true, false, 0.0f));
    const int32_t wave = m_pxActor->AddSecondaryAnim(1, 0x1, 1.0f);
    const int32_t look = m_pxActor->AddSecondaryAnim(2, 0x1, 1.0f);

    // With false the one-shot goes at once, and its slot is released together with it.
    EXPECT_TRUE(m_pxActor->RemoveSecondaryAnim(1, false));
    EXPECT_EQ(Animation().FindStatus(wave), nullptr);
    EXPECT_EQ(m_pxActor->GetSecondaryAnimHandle(1), -1);

    // Left to finish: it plays on without its loop and removes itself at its end; the slot is free.
    EXPECT_TRUE(m_pxActor->RemoveSecondaryAnim(2, true));
    const Tavik_AnimationStatus* const status = Animation().FindStatus(look);
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->GetLooped());
    EXPECT_NE(status->m_uFlags & Tavik_AnimationStatus::FLAG_AUTO_REMOVE, 0u);
    EXPECT_EQ(m_pxActor->GetSecondaryAnimHandle(2), -1);
    // The look is still playing, but its slot was given up when it was told to finish, so the
    // layer can no longer be removed by number.
    EXPECT_FALSE(m_pxActor->RemoveSecondaryAnim(2, true));
}

TEST_F(ActorLayers, LayersFollowAStateChangeKeepingWeightAndTime) {
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, true, false, 0.0f));
    const int32_t wave = m_pxActor->AddSecondaryAnim(1, 0x1, 0.6f);
    ASSERT_GT(m_pxActor->AddSecondaryAnim(2, 0x1, 1.0f), 0);
    // The wave is moved away from 0 so that a crouching wave started from the beginning would be
    // noticed.
    Animation().SetTimer(0.3f, wave);

    // The state change alone leaves the layers on their old clips; they are brought along by
    // UpdateSecondaryAnimStatus, which looks their cells up under the new state. Hence this order.
    m_pxActor->ChangeAnimState(1);
    m_pxActor->UpdateSecondaryAnimStatus();

    // Layer 1 has a crouching clip: it swaps in at the same weight and time.
    const int32_t crouchWave = m_pxActor->GetSecondaryAnimHandle(1);
    ASSERT_GT(crouchWave, 0);
    const Tavik_AnimationStatus* const status = Animation().FindStatus(crouchWave);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(ClipOf(status), m_uCrouchWave);
    EXPECT_FLOAT_EQ(status->GetWeight(), 0.6f);
    EXPECT_NEAR(status->GetTime(), 0.3f, 1e-6f);
    EXPECT_TRUE(status->GetLooped());
    // Layer 2 has no cell when crouching: it goes.
    EXPECT_EQ(m_pxActor->GetSecondaryAnimHandle(2), -1);
}

TEST_F(ActorLayers, ANewClipForALayerStillPlayingAnotherTakesAFreeSlotAndBothCanBeRemoved) {
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, true, false, 0.0f));
    const int32_t wave = m_pxActor->AddSecondaryAnim(1, 0x1, 1.0f);
    ASSERT_GT(wave, 0);
    // Crouching without the layers being brought along: layer 1 still loops the standing wave.
    m_pxActor->ChangeAnimState(1);
    // Layer 1 now means cell (1, 1, 1), a different clip from the one playing. The request
    // therefore starts a new one-shot instead of returning the old handle, and two slots carry the
    // same layer.
    const int32_t crouchWave = m_pxActor->AddSecondaryAnim(1, 0x1, 1.0f);
    ASSERT_GT(crouchWave, 0);
    ASSERT_NE(crouchWave, wave);
    EXPECT_EQ(ClipOf(Animation().FindStatus(crouchWave)), m_uCrouchWave);
    // Slots count from 0 and layers from 1, so slot 0 holding layer 1 is no contradiction.
    EXPECT_EQ(m_pxActor->GetSecondarySlot(0).iHandle, wave) << "the old clip keeps its slot";
    EXPECT_EQ(m_pxActor->GetSecondarySlot(1).iHandle, crouchWave) << "the new one takes the first free slot";
    EXPECT_EQ(m_pxActor->GetSecondarySlot(1).uLayer, 1u);

    // Removing by layer takes the first slot, then the second: nothing of the layer is left playing.
    EXPECT_TRUE(m_pxActor->RemoveSecondaryAnim(1, false));
    EXPECT_EQ(Animation().FindStatus(wave), nullptr) << "the looping wave can still be stopped";
    EXPECT_NE(Animation().FindStatus(crouchWave), nullptr);
    // With slot 0 cleared, a search by layer goes on to slot 1. A caller that wants the layer
    // silent repeats the removal until it returns false.
    EXPECT_EQ(m_pxActor->GetSecondaryAnimHandle(1), crouchWave);
    EXPECT_TRUE(m_pxActor->RemoveSecondaryAnim(1, false));
    EXPECT_EQ(Animation().FindStatus(crouchWave), nullptr);
    EXPECT_FALSE(m_pxActor->RemoveSecondaryAnim(1, false));
}

TEST_F(ActorLayers, ALayersLaterSlotThatIsDoneGoesWithoutTakingItsFirstSlot) {
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, true, false, 0.0f));
    // Layer 2 goes first so that it takes slot 0 and pushes the wave into slot 1. Once layer 2 is
    // removed, the crouching wave gets slot 0 and the older clip sits in the later slot.
    ASSERT_GT(m_pxActor->AddSecondaryAnim(2, 0x1, 1.0f), 0);
    const int32_t wave = m_pxActor->AddSecondaryAnim(1, 0x1, 1.0f);
    ASSERT_GT(wave, 0);
    ASSERT_TRUE(m_pxActor->RemoveSecondaryAnim(2, false));  // slot 0 is free again, the wave is in slot 1
    m_pxActor->ChangeAnimState(1);
    const int32_t crouchWave = m_pxActor->AddSecondaryAnim(1, 0x1, 1.0f);
    ASSERT_EQ(m_pxActor->GetSecondarySlot(0).iHandle, crouchWave);
    // The old wave's one-shot goes from under its slot.
    Animation().RemoveOneShotAnim(wave);

    // The update must free the slot it is looking at. Freeing by layer number would find slot 0
    // first and stop the crouching wave instead.
    m_pxActor->UpdateSecondaryAnimStatus();
    // Layer 0 can mark a free slot because it is the primary and is refused as a secondary.
    EXPECT_EQ(m_pxActor->GetSecondarySlot(1).uLayer, 0u) << "the spent slot is freed";
    EXPECT_EQ(m_pxActor->GetSecondaryAnimHandle(1), crouchWave);
    EXPECT_TRUE(m_pxActor->IsSecondaryPlaying(1)) << "the layer's playing clip is left alone";
}

TEST_F(ActorLayers, ResetAllAnimStateClearsLayersAndSnapsTheBody) {
    ASSERT_TRUE(m_pxActor->SetPrimaryAnim(1, true, false, 0.0f));
    const int32_t wave = m_pxActor->AddSecondaryAnim(1, 0x1, 1.0f);
    // This leaves a one-second turn towards 2.0 pending, so the teleport below has a blend to
    // cancel as well as a layer.
    m_pxActor->ResetAnimOrientation(Yaw(2.0f), 1.0f);

    m_pxActor->TeleportTo(Tavik_Vector_3(5.0f, 0.0f, 0.0f), Yaw(-1.0f));
    EXPECT_EQ(Animation().FindStatus(wave), nullptr);
    for (uint32_t slot = 0; slot < KX_ClientEntity_Actor::kSecondarySlots; ++slot) {
        EXPECT_EQ(m_pxActor->GetSecondarySlot(slot).iHandle, -1);
        EXPECT_EQ(m_pxActor->GetSecondarySlot(slot).uLayer, 0u);
    }
    EXPECT_LT(Distance(m_pxActor->GetBodyOrientation(), Yaw(-1.0f)), 1e-5f);
    // A blend time left above 0 would make later updates turn the body away from the heading it
    // was teleported to.
    EXPECT_FLOAT_EQ(m_pxActor->GetOrientationBlendTime(), 0.0f);
    EXPECT_EQ(m_pxActor->GetPrimaryAnim(), 1u) << "the primary animation carries on";
}

// ---- Body orientation -----------------------------------------------------------------------------------

TEST_F(ActorLayers, ZeroBlendTimeSnapsTheBody) {
    m_pxActor->ResetAnimOrientation(Yaw(1.2f), 0.0f);
    EXPECT_LT(Distance(m_pxActor->GetBodyOrientation(), Yaw(1.2f)), 1e-6f);
}

TEST_F(ActorLayers, ABlendLandsExactlyWhenItsTimeRunsOut) {
    const struct {
        const char* name;
        float step;
        int frames;
    } cases[] = {
        {"small steps", 0.1f, 10},
        // The last step carries the blend time below 0: it must land, not overshoot.
        {"large steps", 0.4f, 3},
        {"one step past the end", 1.5f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first call snaps the body back to 0 and the second starts the blend. Without the
        // snap, every case after the first would begin at the target and prove nothing.
        m_pxActor->ResetAnimOrientation(Yaw(0.0f), 0.0f);
        m_pxActor->ResetAnimOrientation(Yaw(2.5f), 1.0f);
        Tavik_Timers::s_fGameTime = c.step;
        float previous = 0.0f;
        // With steps of 0.4 the blend time runs 1.0, 0.6, 0.2, -0.2, so the third frame has to
        // finish the turn although it covers more time than is left.
        for (int frame = 0; frame < c.frames; ++frame) {
            m_pxActor->UpdateAnimation();
            const float heading = Heading(m_pxActor->GetBodyOrientation());
            // Checked in each frame, because a blend that swung past the target and came back
            // could still end in the right place.
            EXPECT_GE(heading, previous - 1e-5f) << "frame " << frame << " turned back";
            EXPECT_LE(heading, 2.5f + 1e-5f) << "frame " << frame << " passed the target";
            previous = heading;
        }
        EXPECT_LT(Distance(m_pxActor->GetBodyOrientation(), Yaw(2.5f)), 1e-5f);
        EXPECT_LE(m_pxActor->GetOrientationBlendTime(), 0.0f);
        // Once over, the blend leaves the body alone.
        m_pxActor->UpdateAnimation();
        EXPECT_LT(Distance(m_pxActor->GetBodyOrientation(), Yaw(2.5f)), 1e-5f);
    }
}

TEST_F(ActorLayers, InterpolationTurnsFourTimesFasterWhileMoving) {
    Tavik_Timers::s_fGameTime = 0.01f;
    Tavik_Matrix_3x3 still = Yaw(0.0f);
    m_pxActor->InterpolateOrientation(still, Yaw(1.0f));
    // A step of 0.01 s covers 0.02 of the way, a rate of 2 per second, and the way here is 1
    // radian.
    EXPECT_NEAR(Heading(still), 0.02f, 1e-4f);

    // Moving at 2 m/s: well above the threshold of a squared speed of 1.
    m_pxActor->m_xVelocity = Tavik_Vector_3(2.0f, 0.0f, 0.0f);
    // The first argument is changed in place, so each measurement starts from a fresh matrix. The
    // rate is now 8 per second: 0.01 * 8 = 0.08.
    Tavik_Matrix_3x3 moving = Yaw(0.0f);
    m_pxActor->InterpolateOrientation(moving, Yaw(1.0f));
    EXPECT_NEAR(Heading(moving), 0.08f, 4e-4f);

    // At the slowest frame (0.2 s) a moving body's step would be 1.6 of the way: it stops on the target.
    Tavik_Timers::s_fGameTime = 0.2f;
    Tavik_Matrix_3x3 longFrame = Yaw(0.0f);
    m_pxActor->InterpolateOrientation(longFrame, Yaw(1.0f));
    // The share of 0.2 * 8 = 1.6 has to be cut to 1, or the body would swing 0.6 radians past its
    // target.
    EXPECT_LT(Distance(longFrame, Yaw(1.0f)), 1e-5f);
}

TEST(KX_ClientEntity_ActorSlerp, ShortestArcAndEnds) {
    const Tavik_Quat from = Tavik_Quat::FromRotationMatrix(Yaw(0.0f));
    const Tavik_Quat to = Tavik_Quat::FromRotationMatrix(Yaw(1.0f));
    // A quaternion and its negative describe the same rotation, but blending towards the negative
    // without flipping its sign would go the long way round.
    const Tavik_Quat negated(-to.x, -to.y, -to.z, -to.w);
    const struct {
        const char* name;
        Tavik_Quat target;
        float t;
        float heading;
    } cases[] = {
        {"start", to, 0.0f, 0.0f},
        {"middle", to, 0.5f, 0.5f},
        {"end", to, 1.0f, 1.0f},
        {"negated target takes the short way", negated, 0.5f, 0.5f},
        {"past the end stops at the end", to, 1.6f, 1.0f},
        {"before the start stays at the start", to, -0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Quat result = KX_ClientEntity_Actor::Slerp(from, c.target, c.t);
        // Normalising first keeps a small error in length from distorting the matrix that the
        // heading is read from.
        result.Normalise();
        EXPECT_NEAR(Heading(result.ToMatrix()), c.heading, 1e-5f);
    }
    // Nearly equal orientations interpolate linearly without dividing by a vanishing sine.
    const Tavik_Quat close = Tavik_Quat::FromRotationMatrix(Yaw(0.001f));
    // At a yaw of 0.001 the angle between the quaternions is so small that dividing by its sine
    // loses precision, and for equal inputs it would be 0 / 0, a NaN. The length must stay close
    // to 1 here without a Normalise call.
    const Tavik_Quat result = KX_ClientEntity_Actor::Slerp(from, close, 0.5f);
    EXPECT_FALSE(std::isnan(result.w));
    EXPECT_NEAR(result.LengthSquared(), 1.0f, 1e-5f);
}

TEST(KX_ClientEntity_ActorEuler, YawOnlyKeepsTheHeading) {
    // The yaw is negative and mixed with pitch and roll, so a heading that lost its sign or picked
    // up part of the tilt would fail.
    const Tavik_Matrix_3x3 tilted = KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.3f, -0.7f, 0.25f));
    const Tavik_Euler_3 angles = KX_ClientEntity_Actor::ToEuler(KX_ClientEntity_Actor::YawOnly(tilted));
    EXPECT_NEAR(angles.x, 0.0f, 1e-6f);
    EXPECT_NEAR(angles.y, -0.7f, 1e-5f);
    EXPECT_NEAR(angles.z, 0.0f, 1e-6f);
}

}  // namespace KX_ClientEntity_Actor_Anim_test_scope
}  // namespace
