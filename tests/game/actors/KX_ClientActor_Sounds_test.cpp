// The actor sound set over the real sound system: slot choice, general sounds following the actor,
// the voice and scrambled slots, animation event bits and hit-reaction edges.
#include "game/actors/KX_ClientActor_Sounds.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/actors/KX_ClientActor_Sounds_GIGrunt.h"
#include "game/actors/KX_ClientActor_Sounds_RivuInfantryman.h"
#include "tests/game/actors/ActorSoundsFixture.h"

namespace actor_sounds_test {
namespace KX_ClientActor_Sounds_test_scope {
namespace {

// Five units along z from a listener at the origin, so a sound played here is well within reach:
// with radii 1 and 21 its factor is (21 - 5) / 20 = 0.8.
const Tavik_Vector_3 kNear(0.0f, 0.0f, 5.0f);
const Tavik_Vector_3 kZero(0.0f, 0.0f, 0.0f);

// ---- Slot choice ----------------------------------------------------------------------------------------------

TEST_F(ActorSounds, SoundsFillTheSlotsInOrderAndAReplayRestartsInItsOwnSlot) {
    KX_ClientActor_Sounds sounds(3);
    sounds.Update(kNear, kZero);
    sounds.PlayGeneralSound(kSoundA, 1.0f, false, 1.0f);
    sounds.PlayGeneralSound(kSoundB, 1.0f, false, 1.0f);
    ASSERT_EQ(SlotId(*sounds.GetGeneralSlot(0)), kSoundA);
    ASSERT_EQ(SlotId(*sounds.GetGeneralSlot(1)), kSoundB);
    EXPECT_TRUE(sounds.GetGeneralSlot(2)->IsEmpty());

    // The handle of B is noted before the replay: an equal handle afterwards shows that slot 1 was
    // not stopped and started again, which an equal id alone would not show.
    const int32_t oldB = sounds.GetGeneralSlot(1)->m_iHandle;
    // This is a copy by value, so it keeps the generator's state from before the play. A replay
    // has to find its own slot by id, without going through the random choice made for a full set.
    const Tavik_RandomGenerator before = Tavik_Random::s_xSharedGenerator;
    sounds.PlayGeneralSound(kSoundA, 1.0f, false, 1.0f);
    EXPECT_TRUE(GeneratorUnchangedSince(before)) << "no slot was drawn";
    EXPECT_EQ(SlotId(*sounds.GetGeneralSlot(0)), kSoundA) << "restarted in its own slot";
    EXPECT_EQ(sounds.GetGeneralSlot(1)->m_iHandle, oldB) << "the other slots are untouched";
    EXPECT_TRUE(sounds.GetGeneralSlot(2)->IsEmpty()) << "not played twice at once";
    // A and B give two; a third active sound would be the old A, still playing with no slot left
    // to stop it.
    EXPECT_EQ(SS::GetNumActiveSounds(), 2) << "the old sound of A was destroyed";
}

TEST_F(ActorSounds, AFullSetSacrificesADrawnSlotEvenALoopedOne) {
    KX_ClientActor_Sounds sounds(3);
    sounds.Update(kNear, kZero);
    // Loops are used here because a set that spared them would find no slot to give up. Three
    // loops in three slots leave the new sound nothing but a sacrifice.
    sounds.PlayGeneralSound(kSoundA, 1.0f, true, 1.0f);
    sounds.PlayGeneralSound(kSoundB, 1.0f, true, 1.0f);
    sounds.PlayGeneralSound(kSoundC, 1.0f, true, 1.0f);

    // The prediction has to come before the play, because the play itself draws from the shared
    // generator. With 1 drawn, the slots must end up as A, D, C.
    const uint32_t drawn = PredictBelow(3);
    sounds.PlayGeneralSound(kSoundD, 1.0f, false, 1.0f);
    const Tavik_Sound_ID before[] = {kSoundA, kSoundB, kSoundC};
    for (uint32_t index = 0; index < 3; ++index) {
        const Tavik_Sound_ID expected = index == drawn ? kSoundD : before[index];
        EXPECT_EQ(SlotId(*sounds.GetGeneralSlot(index)), expected) << "slot " << index << ", drawn " << drawn;
    }
    // The flags must be rewritten along with the sound: a looped bit left over from the sacrificed
    // loop would keep this one-shot's slot busy after it has ended.
    EXPECT_FALSE(sounds.GetGeneralSlot(drawn)->IsLooped());
    EXPECT_EQ(SS::GetNumActiveSounds(), 3) << "the sacrificed loop was destroyed";
}

TEST_F(ActorSounds, ASetOfNoSlotsIsUnusableAndPlaysNothing) {
    KX_ClientActor_Sounds sounds(0);
    EXPECT_FALSE(sounds.SlotsAreUsable());
    EXPECT_EQ(sounds.GetGeneralSlot(0), nullptr);
    const Tavik_RandomGenerator before = Tavik_Random::s_xSharedGenerator;
    // -1 stands for no slot. The play calls below must give up on it before they index the slots
    // or create a sound that no slot could hold.
    EXPECT_EQ(sounds.GetFreeIndex(kSoundA), -1);
    sounds.Update(kNear, kZero);
    sounds.PlayGeneralSound(kSoundA, 1.0f, false, 1.0f);
    sounds.PlayGeneralSound2D(kSoundA, 1.0f, false, 1.0f);
    sounds.PlayGeneralSoundWithMinimumVolume(kSoundA, 0.5f, false, 1.0f);
    sounds.StopAllSounds();
    EXPECT_FALSE(sounds.GeneralSoundIsPlaying(kSoundA));
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
    EXPECT_TRUE(GeneratorUnchangedSince(before)) << "no draw below zero slots";
    // Update was given kNear, whose z is 5, so a z still at 0 shows that an unusable set returns
    // before it stores the position.
    EXPECT_EQ(sounds.GetPosition().z, 0.0f) << "Update does nothing";
}

TEST_F(ActorSounds, AnIdNoBankHoldsLeavesTheSlotEmpty) {
    KX_ClientActor_Sounds sounds(1);
    // With a single slot both failing calls land in slot 0, and looping is asked for so that a bit
    // set before the creation failed would show up.
    sounds.PlayGeneralSound(kMissingSound, 0.5f, true, 1.0f);
    EXPECT_TRUE(sounds.GetGeneralSlot(0)->IsEmpty());
    EXPECT_EQ(sounds.GetGeneralSlot(0)->m_ucFlags, 0u) << "a failed creation leaves no looped bit";
    // The flat variant would set the non-positional bit instead, so it is checked separately for
    // leftovers.
    sounds.PlayGeneralSound2D(kMissingSound, 1.0f, false, 1.0f);
    EXPECT_EQ(sounds.GetGeneralSlot(0)->m_ucFlags, 0u);
}

// ---- General sounds -------------------------------------------------------------------------------------------

TEST_F(ActorSounds, GeneralSoundsPlayAtTheSetAndFollowItButFlatOnesStayPut) {
    KX_ClientActor_Sounds sounds(3);
    sounds.Update(kNear, kZero);
    sounds.PlayGeneralSound(kSoundA, 0.5f, true, 1.25f);
    sounds.PlayGeneralSound2D(kSoundB, 1.0f, true, 1.0f);
    // These are references to the slots, not copies, so the checks after the later Update read the
    // current handle and flags.
    const Slot& placed = *sounds.GetGeneralSlot(0);
    const Slot& flat = *sounds.GetGeneralSlot(1);

    EXPECT_TRUE(IsPositioned(placed));
    EXPECT_EQ(SlotSound(placed).m_xPosition.z, 5.0f);
    EXPECT_EQ(SlotSound(placed).m_fOuterRadius, kOuterRadius) << "default radii";
    EXPECT_EQ(SlotSound(placed).m_fVolume, 0.5f);
    EXPECT_EQ(SlotSound(placed).m_fPitch, 1.25f);
    EXPECT_TRUE(SS::SoundIsLooping(placed.m_iHandle));
    EXPECT_EQ(placed.m_ucFlags, Slot::FLAG_LOOPED);
    EXPECT_FALSE(IsPositioned(flat));
    // The two bits are independent: looping comes from the call's argument, while the flat variant
    // adds the non-positional bit itself.
    EXPECT_EQ(flat.m_ucFlags, Slot::FLAG_LOOPED | Slot::FLAG_NON_POSITIONAL);

    // SetPosition only stores: the sounds move at the next Update.
    sounds.SetPosition(Tavik_Vector_3(0.0f, 0.0f, 8.0f));
    EXPECT_EQ(SlotSound(placed).m_xPosition.z, 5.0f);
    // The position passed to Update replaces the one stored by SetPosition, so z becomes 6 and not
    // 8. The second argument is kept as the velocity.
    sounds.Update(Tavik_Vector_3(2.0f, 0.0f, 6.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(SlotSound(placed).m_xPosition.x, 2.0f);
    EXPECT_EQ(SlotSound(placed).m_xPosition.z, 6.0f);
    EXPECT_EQ(sounds.GetVelocity().x, 1.0f);
    // The placed sound has just moved to x = 2 in the same Update; the non-positional bit is what
    // keeps this one at 0.
    EXPECT_EQ(SS::GetActiveSound(flat.m_iHandle)->m_xPosition.x, 0.0f) << "a flat sound is never moved";
}

TEST_F(ActorSounds, UpdateFreesEndedOneShotsButKeepsStoppedLoops) {
    KX_ClientActor_Sounds sounds(3);
    sounds.Update(kNear, kZero);
    sounds.PlayGeneralSound(kSoundA, 1.0f, false, 1.0f);
    sounds.PlayGeneralSound(kSoundB, 1.0f, true, 1.0f);
    sounds.Update(kNear, kZero);
    // An Update with both sounds running must free nothing. Without this check, the empty slot
    // found below could have been emptied too early.
    EXPECT_FALSE(sounds.GetGeneralSlot(0)->IsEmpty()) << "still playing";

    sound_test::RunOutOneShots();
    // Out of earshot the loop gives its voice up after a run of silent updates and stops playing, yet
    // its slot stays busy.
    PlaceCameras({{{0.0f, 0.0f, 500.0f}, sound_test::FacingZ()}});
    // The bound is inclusive, so the sound system gets one update more than the limit and the loop
    // is certain to be past it.
    for (uint32_t update = 0; update <= Tavik_Sound_System::SILENT_UPDATES_BEFORE_GIVING_UP_VOICE; ++update) {
        SS::Update();
    }
    // The case depends on a loop that has really stopped playing while its slot holds the handle.
    // If it were still audible, the busy slot below would prove nothing.
    ASSERT_FALSE(SS::SoundIsPlaying(sounds.GetGeneralSlot(1)->m_iHandle));
    sounds.Update(kNear, kZero);
    EXPECT_TRUE(sounds.GetGeneralSlot(0)->IsEmpty());
    EXPECT_EQ(sounds.GetGeneralSlot(0)->m_ucFlags, 0u);
    EXPECT_FALSE(sounds.GetGeneralSlot(1)->IsEmpty());
    // The one active sound is the silent loop: it still exists in the sound system, so it can be
    // heard again if the listener comes back.
    EXPECT_EQ(SS::GetNumActiveSounds(), 1);
}

TEST_F(ActorSounds, QueriesAdjustmentsAndStopActOnTheSoundsOwnSlot) {
    KX_ClientActor_Sounds sounds(3);
    sounds.Update(kNear, kZero);
    sounds.PlayGeneralSound(kSoundA, 1.0f, true, 1.0f);
    sounds.PlayGeneralSound(kSoundB, 1.0f, true, 1.0f);
    EXPECT_TRUE(sounds.GeneralSoundIsPlaying(kSoundB));
    EXPECT_FALSE(sounds.GeneralSoundIsPlaying(kSoundC));

    sounds.AdjustGeneralSoundVolume(kSoundB, 0.3f);
    sounds.AdjustGeneralSoundPitch(kSoundB, 0.7f);
    EXPECT_EQ(SlotSound(*sounds.GetGeneralSlot(1)).m_fVolume, 0.3f);
    EXPECT_EQ(SlotSound(*sounds.GetGeneralSlot(1)).m_fPitch, 0.7f);
    // A was created at volume 1, so a change here would mean that the adjustment went to a slot
    // other than the one holding B's id.
    EXPECT_EQ(SlotSound(*sounds.GetGeneralSlot(0)).m_fVolume, 1.0f);

    // Stopping clears the flags as well as the handle, although B was looped. A loop is not freed
    // by Update when it falls silent, so a stop like this is how its slot is given back.
    sounds.StopGeneralSound(kSoundB);
    EXPECT_TRUE(sounds.GetGeneralSlot(1)->IsEmpty());
    EXPECT_EQ(sounds.GetGeneralSlot(1)->m_ucFlags, 0u);
    EXPECT_FALSE(sounds.GeneralSoundIsPlaying(kSoundB));
    sounds.StopGeneralSound(kSoundC);  // none: nothing happens
    EXPECT_FALSE(sounds.GetGeneralSlot(0)->IsEmpty());
}

// The reach is widened only for a listener that hears some but less than the minimum; the factor is
// judged with inner radius 1 and outer 21 (listener at the origin).
struct MinimumVolumeCase {
    const char* name;
    // Distance of the actor from the listener along z.
    float distance;
    // The least factor the listener should hear, on the scale from 0 at the outer radius to 1 at
    // the inner one. It is a share of the falloff and not a volume.
    float minimumVolume;
    // The outer radius the sound should end up with; kOuterRadius in the cases where the default
    // is kept.
    float expectedOuter;
};

// Joining the sound fixture with a parameter gives each case below a fresh sound system and set of
// banks to play from.
class MinimumVolume : public ActorSounds, public testing::WithParamInterface<MinimumVolumeCase> {};

TEST_P(MinimumVolume, WidensTheReachOnlyForAFaintListener) {
    const MinimumVolumeCase& c = GetParam();
    KX_ClientActor_Sounds sounds(1);
    sounds.Update(Tavik_Vector_3(0.0f, 0.0f, c.distance), kZero);
    sounds.PlayGeneralSoundWithMinimumVolume(kSoundA, c.minimumVolume, false, 1.0f);
    const Slot& slot = *sounds.GetGeneralSlot(0);
    // Widening puts the listener exactly at the minimum: with an outer radius of 31 the factor at
    // 16 is (31 - 16) / 30 = 0.5. The tolerance covers the rounding of that division.
    EXPECT_NEAR(SlotSound(slot).m_fOuterRadius, c.expectedOuter, 1e-4f);
    EXPECT_EQ(SlotSound(slot).m_fInnerRadius, kInnerRadius) << "the default inner radius";
    EXPECT_EQ(SlotSound(slot).m_xPosition.z, c.distance);
}

// The lambda turns the name field into the test's name, so names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(ActorSounds, MinimumVolume,
                         testing::Values(
                             // factor (21-16)/20 = 0.25 < 0.5: outer = 1 + 15 / 0.5
                             MinimumVolumeCase{"FaintIsWidened", 16.0f, 0.5f, 31.0f},
                             // factor 0.75 already loud enough
                             MinimumVolumeCase{"LoudEnoughKeepsTheDefault", 6.0f, 0.5f, kOuterRadius},
                             // factor 0: out of reach stays out of reach
                             MinimumVolumeCase{"OutOfReachKeepsTheDefault", 30.0f, 0.5f, kOuterRadius}),
                         [](const testing::TestParamInfo<MinimumVolumeCase>& info) { return info.param.name; });

// ---- Voice and scrambled slots --------------------------------------------------------------------------------

TEST_F(ActorSounds, AHurtWaitsForTheVoiceToEndAndUsesTheGivenReach) {
    KX_ClientActor_Sounds_GIGrunt sounds(3);
    sounds.Update(kNear, kZero);
    // This set's hurts are 1638 and 1639. The id is predicted before the call, since the call
    // moves the generator on.
    const Tavik_Sound_ID hurt = 1638 + PredictBelow(2);
    sounds.PlayHurtSound(12.0f);
    // A reference again: it follows the voice slot through the second and third hurt below.
    const Slot& voice = sounds.GetVoiceSlot();
    ASSERT_FALSE(voice.IsEmpty());
    EXPECT_EQ(SlotId(voice), hurt);
    EXPECT_EQ(SlotSound(voice).m_fOuterRadius, 12.0f);
    EXPECT_EQ(SlotSound(voice).m_fInnerRadius, kInnerRadius);
    EXPECT_FALSE(SS::SoundIsLooping(voice.m_iHandle));

    const int32_t first = voice.m_iHandle;
    const Tavik_RandomGenerator before = Tavik_Random::s_xSharedGenerator;
    sounds.PlayHurtSound(-1.0f);
    EXPECT_EQ(voice.m_iHandle, first) << "dropped while the hurt plays";
    EXPECT_TRUE(GeneratorUnchangedSince(before)) << "a dropped hurt draws no id";

    // No Update runs between here and the next hurt, so PlayHurtSound itself has to notice that
    // the voice has ended and free it. Waiting for an empty handle alone would drop this hurt too.
    sound_test::RunOutOneShots();
    sounds.PlayHurtSound(-1.0f);
    ASSERT_FALSE(voice.IsEmpty());
    EXPECT_EQ(SlotSound(voice).m_fOuterRadius, kOuterRadius) << "-1 takes the default reach";
    EXPECT_EQ(SS::GetNumActiveSounds(), 1) << "the ended hurt was freed first";
}

TEST_F(ActorSounds, AHurtIsDroppedWhileScrambledAndTheScrambledSoundCutsTheVoice) {
    KX_ClientActor_Sounds_RivuInfantryman sounds(3);
    sounds.Update(kNear, kZero);
    sounds.PlayHurtSound(-1.0f);
    ASSERT_FALSE(sounds.GetVoiceSlot().IsEmpty());

    // Four ids, 1614 to 1617. The prediction stands after the hurt because the hurt has already
    // drawn a number; made earlier, it would foretell the wrong draw.
    const Tavik_Sound_ID scrambled = 1614 + PredictBelow(4);
    sounds.PlayScrambledSound();
    EXPECT_TRUE(sounds.GetVoiceSlot().IsEmpty()) << "the hurt is cut off";
    ASSERT_FALSE(sounds.GetScrambledSlot().IsEmpty());
    EXPECT_EQ(SlotId(sounds.GetScrambledSlot()), scrambled);
    EXPECT_EQ(SlotSound(sounds.GetScrambledSlot()).m_fOuterRadius, kOuterRadius);

    // The scrambled sound ends here, but neither Update nor a stop has run, so its slot still
    // holds the old handle. The voice slot is judged differently: an ended hurt does not block the
    // next one.
    sound_test::RunOutOneShots();
    sounds.PlayHurtSound(-1.0f);
    EXPECT_TRUE(sounds.GetVoiceSlot().IsEmpty()) << "a scrambled slot that still holds a handle drowns the hurt";

    // The stop clears the handle even though the sound is already over, and that is enough to let
    // hurts through again.
    sounds.StopScrambledSound();
    EXPECT_TRUE(sounds.GetScrambledSlot().IsEmpty());
    sounds.PlayHurtSound(-1.0f);
    EXPECT_FALSE(sounds.GetVoiceSlot().IsEmpty());
}

TEST_F(ActorSounds, ADeathCutsAPlayingHurtOrScrambledSoundAndALaterHurtWaitsForIt) {
    for (const bool scrambled : {false, true}) {
        // The set is built anew in each pass and destroyed at its end, which silences the death
        // sound. Otherwise the count of one active sound would be two in the second pass.
        KX_ClientActor_Sounds_RivuInfantryman sounds(3);
        sounds.Update(kNear, kZero);
        if (scrambled) {
            sounds.PlayScrambledSound();
            ASSERT_FALSE(sounds.GetScrambledSlot().IsEmpty());
        } else {
            sounds.PlayHurtSound(-1.0f);
            ASSERT_FALSE(sounds.GetVoiceSlot().IsEmpty());
        }

        // Drawn after the hurt or scrambled sound has taken its own number. The ids run from 1606
        // to 1609.
        const Tavik_Sound_ID death = 1606 + PredictBelow(4);
        sounds.PlayDeathSound(KX_WEAPON_NONE, false, 30.0f);
        EXPECT_TRUE(sounds.GetScrambledSlot().IsEmpty()) << "scrambled " << scrambled;
        ASSERT_FALSE(sounds.GetVoiceSlot().IsEmpty()) << "scrambled " << scrambled;
        EXPECT_EQ(SlotId(sounds.GetVoiceSlot()), death) << "scrambled " << scrambled;
        EXPECT_EQ(SlotSound(sounds.GetVoiceSlot()).m_fOuterRadius, 30.0f);
        EXPECT_EQ(SS::GetNumActiveSounds(), 1) << "the cut sound was destroyed, scrambled " << scrambled;

        const int32_t deathHandle = sounds.GetVoiceSlot().m_iHandle;
        // A death replaces whatever the voice is doing, but a hurt gives way to it. An unchanged
        // handle shows that the death was neither cut nor restarted.
        sounds.PlayHurtSound(-1.0f);
        EXPECT_EQ(sounds.GetVoiceSlot().m_iHandle, deathHandle) << "a hurt waits for the death to finish";
    }
}

TEST_F(ActorSounds, VoiceSoundsFollowTheActorAndAreFreedOnceEnded) {
    KX_ClientActor_Sounds_GIGrunt sounds(3);
    sounds.Update(kNear, kZero);
    sounds.PlayHurtSound(-1.0f);
    sounds.Update(Tavik_Vector_3(0.0f, 0.0f, 7.0f), kZero);
    EXPECT_EQ(SlotSound(sounds.GetVoiceSlot()).m_xPosition.z, 7.0f);
    sound_test::RunOutOneShots();
    // Update does two jobs for the voice slot: it moves a playing sound, as checked above with z =
    // 7, and frees an ended one, as checked here.
    sounds.Update(kNear, kZero);
    EXPECT_TRUE(sounds.GetVoiceSlot().IsEmpty());
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
}

TEST_F(ActorSounds, TheBaseSetsVoiceIdsAreSilent) {
    KX_ClientActor_Sounds sounds(3);
    sounds.Update(kNear, kZero);
    // The base set's voice ids lead to no sound, so a set that wants a voice has to supply its own
    // ids, as the two derived sets in these tests do.
    sounds.PlayHurtSound(-1.0f);
    sounds.PlayDeathSound(KX_WEAPON_NONE, true, -1.0f);
    sounds.PlayScrambledSound();
    EXPECT_TRUE(sounds.GetVoiceSlot().IsEmpty());
    EXPECT_TRUE(sounds.GetScrambledSlot().IsEmpty());
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
}

TEST_F(ActorSounds, StopAllSoundsAndTheDestructorFreeEveryHandle) {
    {
        // The inner block is there so that the destructor runs before the last count of active
        // sounds.
        KX_ClientActor_Sounds_RivuInfantryman sounds(3);
        sounds.Update(kNear, kZero);
        sounds.PlayGeneralSound(kSoundA, 1.0f, true, 1.0f);
        sounds.PlayGeneralSound2D(kSoundB, 1.0f, false, 1.0f);
        sounds.PlayHurtSound(-1.0f);
        // A body hit on this set fills two slots, impact and armour, which brings the total to 2 +
        // 1 + 2 = 5.
        sounds.PlayBulletHitSound(false);
        ASSERT_EQ(SS::GetNumActiveSounds(), 5) << "two general, voice, impact and armour";
        sounds.StopAllSounds();
        EXPECT_TRUE(sounds.GetGeneralSlot(0)->IsEmpty());
        EXPECT_TRUE(sounds.GetGeneralSlot(1)->IsEmpty());
        EXPECT_TRUE(sounds.GetVoiceSlot().IsEmpty());
        EXPECT_TRUE(sounds.GetImpactSlot().IsEmpty());
        EXPECT_FALSE(sounds.GetArmourSlot().IsEmpty()) << "the armour layer runs out on its own";
        EXPECT_EQ(SS::GetNumActiveSounds(), 1);

        // These calls refill the general, scrambled and impact slots, while the armour layer is
        // still playing. The destructor therefore has to release more than StopAllSounds does, or
        // the armour sound would outlive its set.
        sounds.PlayGeneralSound(kSoundA, 1.0f, true, 1.0f);
        sounds.PlayScrambledSound();
        sounds.PlayBulletHitSound(true);
    }
    EXPECT_EQ(SS::GetNumActiveSounds(), 0) << "the destructor frees armour, general, scrambled and impact";
}

// ---- Animation event bits -------------------------------------------------------------------------------------

// Records which per-event sound each call asked for.
class RecordingSounds : public KX_ClientActor_Sounds {
public:
    // The overrides write a word instead of playing, so tests with this class need no sound system
    // and can run outside the ActorSounds fixture.
    RecordingSounds() : KX_ClientActor_Sounds(3) {}
    void PlayFootstepSound(short material) override { m_xCalls.push_back("step" + std::to_string(material)); }
    void PlayBodyFallSound() override { m_xCalls.push_back("fall"); }
    void PlayFloorScuffSound() override { m_xCalls.push_back("scuff"); }
    void PlayMovementJangleSound() override { m_xCalls.push_back("jangle"); }
    void PlayGruntJumpSound() override { m_xCalls.push_back("jump"); }
    void PlayGruntLandSound() override { m_xCalls.push_back("land"); }
    void PlayBulletHitSound(bool headHit) override { m_xCalls.push_back(headHit ? "head" : "body"); }
    // Calls are appended as they come, so comparing the whole vector checks order and count
    // together: two footsteps must appear as two entries.
    std::vector<std::string> m_xCalls;
};

struct EventBitsCase {
    const char* name;
    // As the cases below show, 0x1 and 0x2 are footsteps, 0x4 a fall, 0x8 a scuff, 0x10 a jangle,
    // 0x40 a jump and 0x80 a landing.
    int bits;
    // Being on the floor matters for the fall, scuff and jangle; footsteps and grunts sound either
    // way.
    bool onFloor;
    std::vector<std::string> expected;
};

class EventBits : public testing::TestWithParam<EventBitsCase> {};

TEST_P(EventBits, PlayTheirSoundsLowestBitFirst) {
    const EventBitsCase& c = GetParam();
    RecordingSounds sounds;
    // The 5 is a material that has to reach PlayFootstepSound unchanged, which is why the expected
    // entries read step5.
    sounds.PlaySoundsForAnimFlags(c.bits, 5, c.onFloor);
    EXPECT_EQ(sounds.m_xCalls, c.expected);
}

// The full set 0xFF has eight bits but expects seven sounds, because 0x20 has none.
INSTANTIATE_TEST_SUITE_P(
    ActorSounds, EventBits,
    testing::Values(EventBitsCase{"BothFeetTwoFootsteps", 0x3, true, {"step5", "step5"}},
                    EventBitsCase{"OneFootOffTheFloorStillSteps", 0x2, false, {"step5"}},
                    EventBitsCase{"BodyNoisesOnTheFloor", 0x1C, true, {"fall", "scuff", "jangle"}},
                    EventBitsCase{"BodyNoisesOffTheFloorAreSilent", 0x1C, false, {}},
                    EventBitsCase{"BitFiveAloneIsNothing", 0x20, true, {}},
                    EventBitsCase{"GruntsOffTheFloor", 0xC0, false, {"jump", "land"}},
                    EventBitsCase{"HigherBitsAreIgnored", 0x7F00, true, {}},
                    EventBitsCase{"AllInOrder", 0xFF, true,
                                  {"step5", "step5", "fall", "scuff", "jangle", "jump", "land"}}),
    [](const testing::TestParamInfo<EventBitsCase>& info) { return info.param.name; });

// ---- Hit reactions --------------------------------------------------------------------------------------------

KX_AnimFlag Flags(std::initializer_list<uint32_t> flags) {
    KX_AnimFlag set;
    for (uint32_t flag : flags) {
        set.AddFlag(flag);
    }
    return set;
}

TEST(ActorSoundsHitFlags, OneBulletHitPerRisingEdgeAndTheHeadVariantForFlag27) {
    RecordingSounds sounds;
    const KX_AnimFlag none;
    // The first argument holds the flags of now and the second those of before. A flag counts when
    // it is in the first and not in the second.
    sounds.PlaySoundsForAnimFlags(Flags({22}), none);
    sounds.PlaySoundsForAnimFlags(Flags({22, 23}), Flags({22}));  // still raised: no second sound
    sounds.PlaySoundsForAnimFlags(none, Flags({22, 23}));
    // Two hit flags rise together here and give one sound between them; 27 being among them makes
    // it the head variant.
    sounds.PlaySoundsForAnimFlags(Flags({21, 27}), none);
    sounds.PlaySoundsForAnimFlags(Flags({28}), Flags({20, 29}));  // 20 and 29 are not hit reactions
    sounds.PlaySoundsForAnimFlags(Flags({29, 30}), none);
    // The entries come from 22, from 21 with 27, and from 28, in that order. The held, falling and
    // unrelated flags add nothing.
    EXPECT_EQ(sounds.m_xCalls, (std::vector<std::string>{"body", "head", "body"}));
}

TEST_F(ActorSounds, ABulletHitIsAFlatHalfVolumeSoundInTheImpactSlot) {
    KX_ClientActor_Sounds sounds(3);
    sounds.Update(kNear, kZero);
    const struct {
        bool head;
        Tavik_Sound_ID first;
        uint32_t count;
    } cases[] = {{true, 1389, 2}, {false, 1378, 4}};
    // The second pass starts while the first hit is still playing. Unlike a hurt, a new hit does
    // not wait but replaces the one in the slot.
    for (const auto& c : cases) {
        // Predicted afresh in each pass, since the hit before it has drawn. Head hits span 1389 to
        // 1390 and body hits 1378 to 1381.
        const Tavik_Sound_ID expected = c.first + PredictBelow(c.count);
        sounds.PlayBulletHitSound(c.head);
        const Slot& impact = sounds.GetImpactSlot();
        ASSERT_FALSE(impact.IsEmpty()) << "head " << c.head;
        EXPECT_EQ(SlotId(impact), expected) << "head " << c.head;
        EXPECT_EQ(impact.m_ucFlags, Slot::FLAG_NON_POSITIONAL);
        EXPECT_FALSE(IsPositioned(impact));
        EXPECT_EQ(SlotSound(impact).m_fVolume, 0.5f);
        EXPECT_EQ(SS::GetNumActiveSounds(), 1) << "the last hit was freed first";
    }
    sound_test::RunOutOneShots();
    sounds.Update(kNear, kZero);
    EXPECT_TRUE(sounds.GetImpactSlot().IsEmpty());
}

TEST_F(ActorSounds, TheBaseFootstepAndGruntsUseTheMaterialAndTheirRanges) {
    KX_ClientActor_Sounds sounds(3);
    sounds.Update(kNear, kZero);
    // Material 0 is no material: type 0, footsteps 1000-1003; the id is drawn before the pitch.
    const Tavik_Sound_ID step = 1000 + PredictBelow(4);
    // The pitch lies between 0.9 and 1.1: a fraction of 0.5 gives 0.9 + 0.2 * 0.5 = 1.0. The
    // argument 1 skips the draw spent on the footstep's id.
    const float pitch = 0.9f + 0.2f * PredictFraction(1);
    // The second argument counts the draws that come first: id and pitch of the step, so 2 for the
    // jump and 3 for the landing. An added or reordered draw in the sounds would break these
    // predictions.
    const Tavik_Sound_ID jump = 1100 + PredictBelow(4, 2);
    const Tavik_Sound_ID land = 1104 + PredictBelow(4, 3);
    // The fall, scuff and jangle bits are raised on the floor on purpose: if the base set drew a
    // number for them or took a slot, the jump and landing would no longer match.
    sounds.PlaySoundsForAnimFlags(0x1 | 0x1C | 0xC0, 0, true);
    EXPECT_EQ(SlotId(*sounds.GetGeneralSlot(0)), step);
    EXPECT_FLOAT_EQ(SlotSound(*sounds.GetGeneralSlot(0)).m_fPitch, pitch);
    EXPECT_EQ(SlotSound(*sounds.GetGeneralSlot(0)).m_fVolume, 1.0f);
    EXPECT_EQ(SlotId(*sounds.GetGeneralSlot(1)), jump) << "fall, scuff and jangle are silent in the base set";
    EXPECT_EQ(SlotId(*sounds.GetGeneralSlot(2)), land);
}

}  // namespace
}  // namespace KX_ClientActor_Sounds_test_scope
}  // namespace actor_sounds_test
