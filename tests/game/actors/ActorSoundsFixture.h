// A started sound system with one listener at the origin and every sound id the actor sound sets
// choose loaded as a short sample, so a set's slots hold real handles whose id, volume, pitch, place
// and radii can be read back. The shared generator starts from its fixed state in every test, and
// Predict* replay its next draws on a copy so a test knows which id a choice makes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Tavik_Random.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "tests/engine/sound/SoundSystemFixture.h"

namespace actor_sounds_test {

using sound_test::SS;
using Sample = Tavik_ActiveSoundSample;
using Slot = KX_ClientActor_Sounds::SoundData;

// Ids of the sets' choices: footsteps of material type 0, grunts, bullet hits, armour, voices.
inline const struct {
    Tavik_Sound_ID first;
    Tavik_Sound_ID last;
} kLoadedRanges[] = {
    {1000, 1003}, {1016, 1016}, {1100, 1107}, {1200, 1204}, {1358, 1361}, {1378, 1383},
    {1389, 1390}, {1500, 1505}, {1600, 1641}, {1800, 1813}, {7000, 7009},
};

// Ids for the general-slot tests.
constexpr Tavik_Sound_ID kSoundA = 7000;
constexpr Tavik_Sound_ID kSoundB = 7001;
constexpr Tavik_Sound_ID kSoundC = 7002;
constexpr Tavik_Sound_ID kSoundD = 7003;
// Registered nowhere: creating it gives no handle.
constexpr Tavik_Sound_ID kMissingSound = 9999;

// Every loaded sound reaches 21 and is heard fully within 1.
constexpr float kOuterRadius = 21.0f;
constexpr float kInnerRadius = 1.0f;

class ActorSounds : public sound_test::SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        for (const auto& range : kLoadedRanges) {
            for (Tavik_Sound_ID id = range.first; id <= range.last; ++id) {
                const std::string name = "actor" + std::to_string(id) + ".wav";
                ASSERT_TRUE(sound_test::LoadSample(id, name.c_str()));
                Tavik_Sound_Properties* const properties = SS::GetSoundPropertiesByID(id);
                properties->m_fOuterRadius = kOuterRadius;
                properties->m_fInnerRadius = kInnerRadius;
            }
        }
        PlaceCameras({{{0.0f, 0.0f, 0.0f}, sound_test::FacingZ()}});
        SS::RefreshListeners();
        Tavik_Random::Initialise();
    }

    // The record behind a slot's handle; fails the test for an empty slot.
    static const Sample& SlotSound(const Slot& slot) {
        const Sample* const sample = SS::GetActiveSound(slot.m_iHandle);
        EXPECT_NE(sample, nullptr) << "the slot holds no sound";
        static const Sample kNone;
        return sample != nullptr ? *sample : kNone;
    }
    static Tavik_Sound_ID SlotId(const Slot& slot) { return SS::GetSoundID(slot.m_iHandle); }
    static bool IsPositioned(const Slot& slot) { return (SlotSound(slot).m_uFlags & Sample::FLAG_POSITIONED) != 0; }

    // The value of the shared generator's next draw below n, and of the draw after `skip` draws.
    static uint32_t PredictBelow(uint32_t count, int skip = 0) {
        Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
        for (int i = 0; i < skip; ++i) {
            copy.Step();
        }
        return (copy.Step() >> 1) % count;
    }
    static float PredictFraction(int skip = 0) {
        Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
        for (int i = 0; i < skip; ++i) {
            copy.Step();
        }
        return static_cast<float>(copy.Step() >> 1) / 2147483648.0f;
    }
    static bool GeneratorUnchangedSince(const Tavik_RandomGenerator& before) {
        return before.m_uA == Tavik_Random::s_xSharedGenerator.m_uA &&
               before.m_uB == Tavik_Random::s_xSharedGenerator.m_uB;
    }
};

}  // namespace actor_sounds_test
