// The species sound sets: each one's voice ids as one table, the armour layers under bullet hits, the
// player character's footstep volumes and gear layer, and the tactical armour's silent steps.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/actors/KX_ClientActor_Sounds_Armoured.h"
#include "game/actors/KX_ClientActor_Sounds_Duzarer.h"
#include "game/actors/KX_ClientActor_Sounds_DuzarerRider.h"
#include "game/actors/KX_ClientActor_Sounds_GIGrunt.h"
#include "game/actors/KX_ClientActor_Sounds_RivuInfantryman.h"
#include "game/actors/KX_ClientActor_Sounds_RivuSergeant.h"
#include "game/actors/KX_ClientActor_Sounds_RivuSniper.h"
#include "game/actors/KX_ClientActor_Sounds_SandR.h"
#include "game/actors/KX_ClientActor_Sounds_TAN.h"
#include "game/actors/KX_ClientActor_Sounds_Tolvo.h"
#include "game/actors/KX_ClientActor_Sounds_VozizozInfantryman.h"
#include "tests/game/actors/ActorSoundsFixture.h"

namespace actor_sounds_test {
namespace KX_ClientActor_Sounds_Species_test_scope {
namespace {

// These are the arguments given to Update. The second one is the velocity, so kZero stands for an
// actor at rest.
const Tavik_Vector_3 kNear(0.0f, 0.0f, 5.0f);
const Tavik_Vector_3 kZero(0.0f, 0.0f, 0.0f);

// ---- Voice ids --------------------------------------------------------------------------------------------------

// An id choice: first + a draw below count; count 0 is a fixed id that draws nothing.
struct Choice {
    // The range is half open: {1600, 6} covers 1600 to 1605.
    Tavik_Sound_ID first;
    uint32_t count;
};

// One row holds the full expected voice table of a set; the three death columns split by weapon
// and by head hit, and equal columns mean the set ignores that difference.
struct SpeciesCase {
    const char* name;
    std::function<KX_ClientActor_Sounds*()> make;
    Choice hurt;
    Choice death;          // an ordinary weapon, body hit
    Choice deathHead;      // an ordinary weapon, head hit
    Choice deathExplosion; // weapons 80, 82 and 85
    Choice scrambled;
};

template <class T>
std::function<KX_ClientActor_Sounds*()> Make() {
    // A fresh set is built on each call and belongs to the caller, which wraps it in a unique_ptr.
    // T needs a constructor that accepts the integer 3.
    return [] { return new T(3); };
}

// Id 0 with no draw: a set without such a voice must return 0 and leave the random generator
// alone.
const Choice kSilent{0, 0};

// RivuInfantryman is the one row whose three death columns differ: 1606 to 1609 for the body, 1632
// or 1633 for the head, 1628 to 1631 for explosions. RivuSergeant's scrambled voice is the fixed
// id 1624, which must not draw even though it is not silent.
const SpeciesCase kSpecies[] = {
    {"Base", Make<KX_ClientActor_Sounds>(), kSilent, kSilent, kSilent, kSilent, kSilent},
    {"Tolvo", Make<KX_ClientActor_Sounds_Tolvo>(), {1500, 4}, {1504, 2}, {1504, 2}, {1504, 2}, kSilent},
    {"GIGrunt", Make<KX_ClientActor_Sounds_GIGrunt>(), {1638, 2}, {1640, 2}, {1640, 2}, {1640, 2}, kSilent},
    {"RivuInfantryman", Make<KX_ClientActor_Sounds_RivuInfantryman>(), {1600, 6}, {1606, 4}, {1632, 2}, {1628, 4},
     {1614, 4}},
    {"RivuSniper", Make<KX_ClientActor_Sounds_RivuSniper>(), {1600, 6}, {1628, 4}, {1628, 4}, {1628, 4}, {1614, 4}},
    {"RivuSergeant", Make<KX_ClientActor_Sounds_RivuSergeant>(), {1620, 2}, {1622, 2}, {1622, 2}, {1622, 2},
     {1624, 0}},
    {"VozizozInfantryman", Make<KX_ClientActor_Sounds_VozizozInfantryman>(), {1634, 2}, {1636, 2}, {1636, 2},
     {1636, 2}, kSilent},
    {"SandR", Make<KX_ClientActor_Sounds_SandR>(), {1800, 3}, kSilent, kSilent, kSilent, kSilent},
    {"Duzarer", Make<KX_ClientActor_Sounds_Duzarer>(), {1803, 2}, kSilent, kSilent, kSilent, kSilent},
    {"DuzarerRider", Make<KX_ClientActor_Sounds_DuzarerRider>(), {1808, 3}, {1811, 3}, {1811, 3}, {1811, 3},
     kSilent},
    {"TAN", Make<KX_ClientActor_Sounds_TAN>(), kSilent, kSilent, kSilent, kSilent, kSilent},
};

// ActorSounds is also used by plain TEST_F tests, so the parameter is mixed in through
// WithParamInterface and not taken from TestWithParam.
class SpeciesIds : public ActorSounds, public testing::WithParamInterface<SpeciesCase> {
protected:
    // Asks for the id and checks both the value and that exactly the named draw was made.
    void ExpectChoice(const char* what, const Choice& choice, const std::function<Tavik_Sound_ID()>& ask) {
        for (int round = 0; round < 8; ++round) {
            // A copy of the shared generator: stepping it foretells the next draw without using
            // that draw up. It must be taken before ask() runs.
            Tavik_RandomGenerator expected = Tavik_Random::s_xSharedGenerator;
            Tavik_Sound_ID id = choice.first;
            if (choice.count != 0) {
                // The low bit of the draw is dropped before the remainder. With a raw draw of 13
                // and the choice {1500, 4}, 13 >> 1 is 6, 6 % 4 is 2, and the id is 1502.
                id += (expected.Step() >> 1) % choice.count;
            }
            EXPECT_EQ(ask(), id) << what << ", round " << round;
            // The copy has stepped once for a ranged choice and not at all for a fixed one, so a
            // missing draw fails here as well as an extra one.
            EXPECT_TRUE(GeneratorUnchangedSince(expected)) << what << " made other draws";
            // A fixed choice draws nothing, so without this step all eight rounds would start from
            // the same generator state.
            Tavik_Random::s_xSharedGenerator.Step();  // vary the next round
        }
    }
};

TEST_P(SpeciesIds, ChooseTheirVoices) {
    const SpeciesCase& c = GetParam();
    std::unique_ptr<KX_ClientActor_Sounds> sounds(c.make());
    ExpectChoice("hurt", c.hurt, [&] { return sounds->GetHurtSID(); });
    ExpectChoice("death", c.death, [&] { return sounds->GetDeathSID(static_cast<KX_WEAPON_ID>(3), false); });
    ExpectChoice("head death", c.deathHead, [&] { return sounds->GetDeathSID(static_cast<KX_WEAPON_ID>(3), true); });
    for (const uint32_t weapon : {80u, 82u, 85u}) {
        // The head flag is true on purpose: an explosion weapon has to win over the head hit. For
        // RivuInfantryman that means an id from 1628 to 1631, not 1632 or 1633.
        ExpectChoice("explosion death", c.deathExplosion,
                     [&] { return sounds->GetDeathSID(static_cast<KX_WEAPON_ID>(weapon), true); });
    }
    ExpectChoice("scrambled", c.scrambled, [&] { return sounds->GetScrambledSID(); });
}

INSTANTIATE_TEST_SUITE_P(ActorSounds, SpeciesIds, testing::ValuesIn(kSpecies),
                         [](const testing::TestParamInfo<SpeciesCase>& info) { return info.param.name; });

// ---- Bullet hits ----------------------------------------------------------------------------------------------

struct ArmourCase {
    const char* name;
    std::function<KX_ClientActor_Sounds*()> make;
    bool baseHit;  // the ordinary bullet hit plays first in the impact slot
    Choice armour;
    float volume;
};

// TAN differs from the other rows in two ways: its armour sound stands in for the ordinary hit,
// and it picks from four ids, 1358 to 1361, not two. The volumes are powers of two, so the test
// can compare them exactly.
const ArmourCase kArmour[] = {
    {"RivuInfantryman", Make<KX_ClientActor_Sounds_RivuInfantryman>(), true, {1382, 2}, 0.25f},
    {"RivuSniper", Make<KX_ClientActor_Sounds_RivuSniper>(), true, {1382, 2}, 0.25f},
    {"RivuSergeant", Make<KX_ClientActor_Sounds_RivuSergeant>(), true, {1382, 2}, 0.25f},
    {"VozizozInfantryman", Make<KX_ClientActor_Sounds_VozizozInfantryman>(), true, {1382, 2}, 0.125f},
    {"TAN", Make<KX_ClientActor_Sounds_TAN>(), false, {1358, 4}, 0.5f},
};

// The armour slot of whichever armoured set it is.
const Slot* ArmourOf(KX_ClientActor_Sounds* sounds) {
    // Gives null for a set that is not armoured, which the caller must check. The slot lives
    // inside the set, so the pointer is good only as long as the set is.
    auto* const armoured = dynamic_cast<KX_ClientActor_Sounds_Armoured*>(sounds);
    return armoured != nullptr ? &armoured->GetArmourSlot() : nullptr;
}

class ArmourLayer : public ActorSounds, public testing::WithParamInterface<ArmourCase> {};

TEST_P(ArmourLayer, LiesUnderTheBulletHitAndRunsOutOnItsOwn) {
    const ArmourCase& c = GetParam();
    std::unique_ptr<KX_ClientActor_Sounds> sounds(c.make());
    sounds->Update(kNear, kZero);
    const Slot* const armour = ArmourOf(sounds.get());
    ASSERT_NE(armour, nullptr);

    // Draws in order: the base hit's id (body: below 4), the armour id, then the armour pitch.
    const int skip = c.baseHit ? 1 : 0;
    // All three predictions read the generator's current state, so they have to come before
    // PlayBulletHitSound, which uses those draws up. For a set without the base hit this value
    // goes unused.
    const Tavik_Sound_ID baseId = 1378 + PredictBelow(4);
    // The second argument is the number of draws to pass over. With a base hit the armour id is
    // the second draw and the pitch the third; for TAN they are the first and the second.
    const Tavik_Sound_ID armourId = c.armour.first + PredictBelow(c.armour.count, skip);
    // The pitch varies by about five percent either way: a fraction of 0 gives 0.95 and a fraction
    // of 0.5 gives 1.0.
    const float pitch = 0.95f + 0.1f * PredictFraction(skip + 1);
    sounds->PlayBulletHitSound(false);

    if (c.baseHit) {
        // Fatal, because the next checks read the sound held by the slot.
        ASSERT_FALSE(sounds->GetImpactSlot().IsEmpty());
        EXPECT_EQ(SlotId(sounds->GetImpactSlot()), baseId);
        EXPECT_EQ(SlotSound(sounds->GetImpactSlot()).m_fVolume, 0.5f);
    } else {
        EXPECT_TRUE(sounds->GetImpactSlot().IsEmpty()) << "the plating hit replaces the ordinary one";
    }
    ASSERT_FALSE(armour->IsEmpty());
    EXPECT_EQ(SlotId(*armour), armourId);
    EXPECT_EQ(armour->m_ucFlags, Slot::FLAG_NON_POSITIONAL);
    EXPECT_FALSE(IsPositioned(*armour));
    EXPECT_EQ(SlotSound(*armour).m_fVolume, c.volume);
    EXPECT_FLOAT_EQ(SlotSound(*armour).m_fPitch, pitch);
    EXPECT_FALSE(SS::SoundIsLooping(armour->m_iHandle));

    // A second hit replaces the layer rather than stacking it.
    sounds->PlayBulletHitSound(true);
    // The count covers both layers: one impact sound plus one armour sound, or the armour sound
    // alone for TAN. Stacking in either slot would raise it.
    EXPECT_EQ(SS::GetNumActiveSounds(), c.baseHit ? 2 : 1);

    sounds->StopAllSounds();
    EXPECT_FALSE(armour->IsEmpty()) << "StopAllSounds leaves the armour layer";
    // Update must tell a playing sound from an ended one, so this call, made before the sound runs
    // out, has to leave the slot filled.
    sounds->Update(kNear, kZero);
    EXPECT_FALSE(armour->IsEmpty()) << "still playing";
    // Ending the sound does not empty the slot by itself; the Update that follows notices the end
    // and frees it.
    sound_test::RunOutOneShots();
    sounds->Update(kNear, kZero);
    EXPECT_TRUE(armour->IsEmpty()) << "freed by Update once ended";
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
}

INSTANTIATE_TEST_SUITE_P(ActorSounds, ArmourLayer, testing::ValuesIn(kArmour),
                         [](const testing::TestParamInfo<ArmourCase>& info) { return info.param.name; });

// ---- Footsteps ------------------------------------------------------------------------------------------------

struct TolvoStepCase {
    const char* name;
    bool followSpeed;
    bool quiet;
    float speed;  // horizontal, against a reference speed of 5
    // Applies to the footstep and to its gear layer alike.
    float expectedVolume;
};

class TolvoFootstep : public ActorSounds, public testing::WithParamInterface<TolvoStepCase> {};

TEST_P(TolvoFootstep, VolumeFollowsSpeedAndQuietAndAGearLayerFollows) {
    const TolvoStepCase& c = GetParam();
    // Each step fills two general slots and the test also looks at a third, so the set needs at
    // least three.
    KX_ClientActor_Sounds_Tolvo sounds(10);
    sounds.SetReferenceSpeed(5.0f);
    sounds.SetMovementFlag(KX_ClientActor_Sounds_Tolvo::kMovementFollowSpeed, c.followSpeed);
    sounds.SetMovementFlag(KX_ClientActor_Sounds_Tolvo::kMovementQuiet, c.quiet);
    // Falling fast changes nothing: only the horizontal speed counts.
    sounds.Update(kNear, Tavik_Vector_3(0.6f * c.speed, 40.0f, 0.8f * c.speed));

    // Draws in order: the pitch, the material's footstep id, the gear rattle.
    const float pitch = 0.9f + 0.2f * PredictFraction();
    const Tavik_Sound_ID step = 1000 + PredictBelow(4, 1);
    const Tavik_Sound_ID gear = 1201 + PredictBelow(4, 2);
    sounds.PlaySoundsForAnimFlags(KX_ClientActor_Sounds::kEventFootstepFirst, 0, true);

    const Slot& stepSlot = *sounds.GetGeneralSlot(0);
    const Slot& gearSlot = *sounds.GetGeneralSlot(1);
    ASSERT_FALSE(stepSlot.IsEmpty());
    ASSERT_FALSE(gearSlot.IsEmpty()) << "a step takes two general slots";
    EXPECT_EQ(SlotId(stepSlot), step);
    EXPECT_NEAR(SlotSound(stepSlot).m_fVolume, c.expectedVolume, 1e-6f);
    EXPECT_FLOAT_EQ(SlotSound(stepSlot).m_fPitch, pitch);
    EXPECT_EQ(SlotId(gearSlot), gear);
    EXPECT_NEAR(SlotSound(gearSlot).m_fVolume, c.expectedVolume, 1e-6f);
    // The random pitch belongs to the footstep alone; the gear layer plays at its natural pitch.
    EXPECT_EQ(SlotSound(gearSlot).m_fPitch, 1.0f);
    EXPECT_TRUE(sounds.GetGeneralSlot(2)->IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    ActorSounds, TolvoFootstep,
    testing::Values(TolvoStepCase{"Plain", false, false, 0.0f, 1.0f},
                    TolvoStepCase{"FollowSpeedStandingStill", true, false, 0.0f, 0.1f},
                    TolvoStepCase{"FollowSpeedHalfReference", true, false, 2.5f, 0.5f},
                    TolvoStepCase{"FollowSpeedTwiceReference", true, false, 10.0f, 1.0f},
                    TolvoStepCase{"QuietStandingStillKeepsTheFloor", true, true, 0.0f, 0.1f},
                    TolvoStepCase{"QuietTwiceReference", true, true, 10.0f, 0.5f},
                    TolvoStepCase{"QuietAlone", false, true, 0.0f, 0.5f}),
    [](const testing::TestParamInfo<TolvoStepCase>& info) { return info.param.name; });

TEST_F(ActorSounds, TolvoBodyNoisesAndGruntsSoftenWhenQuiet) {
    for (const bool quiet : {false, true}) {
        // A new set for each pass, so its general slots start empty and fill again from index 0.
        KX_ClientActor_Sounds_Tolvo sounds(10);
        sounds.SetMovementFlag(KX_ClientActor_Sounds_Tolvo::kMovementQuiet, quiet);
        sounds.Update(kNear, kZero);
        // Only three of the five sounds draw, in the order jangle, jump, land. Ids 1016 and 1200
        // are fixed and take no draw, so they do not shift the offsets.
        const Tavik_Sound_ID jangle = 1201 + PredictBelow(4);
        const Tavik_Sound_ID jump = 1100 + PredictBelow(4, 1);
        const Tavik_Sound_ID land = 1104 + PredictBelow(4, 2);
        // The mask is 0xDC, which has five bits set, one for each row of the expected table. The
        // sounds take general slots 0 to 4 in the order of that table.
        sounds.PlaySoundsForAnimFlags(0x1C | 0xC0, 0, true);
        const float loud = quiet ? 0.5f : 1.0f;
        const struct {
            Tavik_Sound_ID id;
            // The first two sounds stay at 0.5 whether or not the actor is quiet; only the last
            // three are halved.
            float volume;
        } expected[] = {{1016, 0.5f}, {1200, 0.5f}, {jangle, loud}, {jump, loud}, {land, loud}};
        for (uint32_t index = 0; index < 5; ++index) {
            const Slot& slot = *sounds.GetGeneralSlot(index);
            ASSERT_FALSE(slot.IsEmpty()) << "slot " << index << ", quiet " << quiet;
            EXPECT_EQ(SlotId(slot), expected[index].id) << "slot " << index << ", quiet " << quiet;
            EXPECT_EQ(SlotSound(slot).m_fVolume, expected[index].volume) << "slot " << index << ", quiet " << quiet;
        }
    }
}

TEST_F(ActorSounds, TheTacticalArmourNeverPlaysAFootstep) {
    KX_ClientActor_Sounds_TAN sounds(3);
    sounds.Update(kNear, kZero);
    // Copied after Update, so the comparison at the end covers just the PlaySoundsForAnimFlags
    // call.
    const Tavik_RandomGenerator before = Tavik_Random::s_xSharedGenerator;
    // Both feet are raised in one call, so a set that silenced only one of them would still fail.
    const int bothFeet = KX_ClientActor_Sounds::kEventFootstepFirst | KX_ClientActor_Sounds::kEventFootstepSecond;
    sounds.PlaySoundsForAnimFlags(bothFeet, 0, true);
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
    // Silence alone is not enough: an ordinary step draws a pitch and an id, and a step that was
    // drawn but not played would shift later random results.
    EXPECT_TRUE(GeneratorUnchangedSince(before));
}

}  // namespace
}  // namespace KX_ClientActor_Sounds_Species_test_scope
}  // namespace actor_sounds_test
