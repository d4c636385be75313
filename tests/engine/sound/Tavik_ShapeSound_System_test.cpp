// Destroyed-object sounds: played where the object broke, with the sound's default radii and a pitch
// that differs from one break to the next, and freed by the core when they end.
#include "engine/sound/Tavik_ShapeSound_System.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Random.h"
#include "engine/platform/Tavik_Platform_Sound.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "engine/sound/Tavik_Sound_System.h"

namespace {
namespace Tavik_ShapeSound_System_test_scope {

using SS = Tavik_Sound_System;
using Sample = Tavik_ActiveSoundSample;

// SetUp loads a sample for kCrash alone; kNotLoaded never gets one, so it stands for a record that
// names a sound with nothing behind it.
constexpr Tavik_Sound_ID kCrash = 0x600;
constexpr Tavik_Sound_ID kNotLoaded = 0x601;

class ShapeSounds : public testing::Test {
protected:
    // The load hook is replaced before SS::Initialise, so a call made during start-up already
    // finds the stub. The sample can be loaded only once file access and the sound system are up.
    void SetUp() override {
        m_xHooks->pfnLoadCoreProjectSounds = [] { return 0; };
        Tavik_FileAccess::Initialise();
        SS::Initialise();
        ASSERT_TRUE(sound_test::LoadSample(kCrash, "crash.wav"));
        // The handler is static and outlives each fixture object, so records left by an earlier
        // test must go before this one adds its own.
        Tavik_ShapeSound_System::Reset();
        Tavik_Random::Initialise();
    }
    void TearDown() override {
        Tavik_ShapeSound_System::Reset();
        SS::Shutdown();
        Tavik_FileAccess::Shutdown();
    }

    static void Add(uint32_t shape, uint32_t sound) { Tavik_ShapeSound_System::s_xHandler.AddShapeSounds({shape, 0, sound}); }

    // The records in use, by handle.
    static std::vector<int32_t> ActiveHandles() {
        std::vector<int32_t> handles;
        // The scan covers every handle from 0 upwards, so a sound left over from an earlier case
        // would be counted too. Tests therefore destroy what they play before going on.
        for (int32_t handle = 0; handle < SS::MAX_ACTIVE_SOUNDS; ++handle) {
            if (SS::SoundHandleIsInUse(handle)) handles.push_back(handle);
        }
        return handles;
    }

    Tavik_ProjectHooksOverride<SS::ProjectHooks> m_xHooks{SS::s_xProjectHooks};
};

TEST_F(ShapeSounds, ADestroyedSoundPlaysOnlyForAShapeWithALoadedOne) {
    // Shape 0xA gets kCrash first. If the later kNotLoaded record replaced it, the first case
    // would play nothing and its count of 1 would fail.
    Add(0xA, kCrash);
    Add(0xB, 0);
    Add(0xC, kNotLoaded);
    Add(0xA, kNotLoaded);  // a second record for a shape is not taken
    struct Case {
        const char* name;
        uint32_t shape;
        bool plays;
    };
    const Case cases[] = {
        {"a shape with a destroyed sound", 0xA, true},
        {"a shape without a record", 0xD, false},
        {"a record whose sound is none", 0xB, false},
        {"a sound that is not loaded", 0xC, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tavik_Vector_3 where(3.0f, -1.0f, 8.0f);
        Tavik_ShapeSound_System::s_xHandler.PlayDestroyedSound(c.shape, where);
        const std::vector<int32_t> handles = ActiveHandles();
        // This has to be an ASSERT, because handles[0] is read below and would be out of bounds on
        // an empty vector.
        ASSERT_EQ(handles.size(), c.plays ? 1u : 0u);
        if (!c.plays) continue;
        const Sample* record = SS::GetActiveSound(handles[0]);
        EXPECT_EQ(record->m_uSoundID, kCrash);
        EXPECT_EQ(record->m_xPosition, where);
        EXPECT_NE(record->m_uFlags & Sample::FLAG_POSITIONED, 0u);
        EXPECT_NE(record->m_uFlags & Sample::FLAG_FREE_WHEN_FINISHED, 0u) << "nobody keeps its handle";
        EXPECT_EQ(record->m_fOuterRadius, 20.0f) << "the sound's default radii";
        EXPECT_EQ(record->m_fInnerRadius, 1.0f);
        int32_t handle = handles[0];
        SS::DestroySound(handle);
    }
}

TEST_F(ShapeSounds, EachBreakPlaysAtItsOwnPitchFromPointNineToOnePointOne) {
    Add(0xA, kCrash);
    // The copy is taken before the first break, so both generators start from the same state. They
    // stay in step only while each break draws exactly one uniform float from the shared one.
    Tavik_RandomGenerator mirror = Tavik_Random::s_xSharedGenerator;
    std::set<float> pitches;
    for (int shot = 0; shot < 16; ++shot) {
        SCOPED_TRACE(shot);
        Tavik_ShapeSound_System::s_xHandler.PlayDestroyedSound(0xA, Tavik_Vector_3());
        const std::vector<int32_t> handles = ActiveHandles();
        ASSERT_EQ(handles.size(), 1u);
        const float pitch = SS::GetActiveSound(handles[0])->m_fPitch;
        // A draw of 0 gives 0.9, 0.5 gives 1.0 and 0.75 gives 1.05.
        EXPECT_FLOAT_EQ(pitch, 0.9f + 0.2f * mirror.GetUniformFloat());
        EXPECT_GE(pitch, 0.9f);
        EXPECT_LE(pitch, 1.1f);
        pitches.insert(pitch);
        int32_t handle = handles[0];
        SS::DestroySound(handle);
    }
    // At least 9 of the 16 pitches must differ, which leaves room for a few equal draws.
    EXPECT_GT(pitches.size(), 8u) << "breaks do not all sound alike";
}

TEST_F(ShapeSounds, ResetForgetsTheLevelsShapes) {
    Add(0xA, kCrash);
    Tavik_ShapeSound_System::Reset();
    EXPECT_EQ(Tavik_ShapeSound_System::s_xHandler.GetShapeSounds(0xA), nullptr);
    // kCrash is still loaded here, so the silence comes from the missing record and not from a
    // missing sample.
    Tavik_ShapeSound_System::s_xHandler.PlayDestroyedSound(0xA, Tavik_Vector_3());
    EXPECT_TRUE(ActiveHandles().empty());
}

}  // namespace Tavik_ShapeSound_System_test_scope
}  // namespace
