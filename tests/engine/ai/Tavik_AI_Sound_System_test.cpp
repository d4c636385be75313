// The noises AI can hear: the list (newest first), ageing by game time, removal and the record pool.
#include "engine/ai/Tavik_AI_Sound_System.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/os.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ResizingMempool.h"

namespace {
namespace Tavik_AI_Sound_System_test_scope {

using Sounds = Tavik_AI_Sound_System;

uint64_t g_uFakeTick = 0;
uint64_t FakeTick() { return g_uFakeTick; }

class AISounds : public ::testing::Test {
protected:
    void SetUp() override {
        m_fSavedTime = Tavik_Timers::s_fLocalScaledTime;
        Tavik_Timers::s_fLocalScaledTime = 0.0f;
        Sounds::Initialise();
        ASSERT_NE(Sounds::m_pxSoundMempool, nullptr);
    }
    void TearDown() override {
        Sounds::Shutdown();
        EXPECT_EQ(Sounds::m_pxFirstSound, nullptr);
        EXPECT_EQ(Sounds::m_pxSoundMempool, nullptr);
        Tavik_Timers::s_fLocalScaledTime = m_fSavedTime;
    }

    // A noise told apart from the others by its source.
    static void Trigger(unsigned source, float lifetime = 5.0f) {
        Sounds::TriggerSoundForAI({1.0f, 2.0f, 3.0f}, 10.0f, source, 0, TAVIK_AI_SOUND_TYPE_NONE, false, lifetime);
    }

    // The sources in list order.
    static std::vector<unsigned> Sources() {
        std::vector<unsigned> sources;
        for (const Tavik_AI_SoundForAI* sound = Sounds::m_pxFirstSound; sound != nullptr; sound = sound->m_pxNext) {
            sources.push_back(sound->m_uSource);
        }
        return sources;
    }

    static uint32_t Blocks() { return Sounds::m_pxSoundMempool->GetBlockCount(); }

    float m_fSavedTime = 0.0f;
};

TEST_F(AISounds, ATriggerKeepsWhatItWasGivenAndTheNewestComesFirst) {
    Tavik_Timers::s_fLocalScaledTime = 4.5f;
    Sounds::TriggerSoundForAI({1.0f, -2.0f, 3.5f}, 12.5f, 0x1234, 77, static_cast<Tavik_AI_Sound_Type>(6), true, 2.5f);
    Trigger(2);
    Trigger(3);
    EXPECT_EQ(Sources(), (std::vector<unsigned>{3, 2, 0x1234}));

    const Tavik_AI_SoundForAI* oldest = Sounds::m_pxFirstSound->m_pxNext->m_pxNext;
    EXPECT_EQ(oldest->m_xPosition, Tavik_Vector_3(1.0f, -2.0f, 3.5f));
    EXPECT_EQ(oldest->m_fRadius, 12.5f);
    EXPECT_EQ(oldest->m_uSound, 77u);
    EXPECT_EQ(oldest->m_eType, 6);
    EXPECT_EQ(oldest->m_ucFlag, 1);
    EXPECT_EQ(oldest->m_fLifetime, 2.5f);
    EXPECT_EQ(oldest->m_fTriggerTime, 4.5f);
    EXPECT_EQ(oldest->m_pxNext, nullptr);
}

TEST_F(AISounds, ANoiseLastsUntilItsAgeExceedsItsLifetime) {
    Tavik_Timers::s_fLocalScaledTime = 10.0f;
    Trigger(1, 1.0f);
    Trigger(2, 0.0f);
    Trigger(3, 5.0f);

    // No time has passed: even the noise with no lifetime is still there.
    Sounds::Update();
    EXPECT_EQ(Sources(), (std::vector<unsigned>{3, 2, 1}));

    Tavik_Timers::s_fLocalScaledTime = 11.0f;
    Sounds::Update();
    EXPECT_EQ(Sources(), (std::vector<unsigned>{3, 1})) << "an age of exactly the lifetime keeps the noise";

    Tavik_Timers::s_fLocalScaledTime = 11.01f;
    Sounds::Update();
    EXPECT_EQ(Sources(), (std::vector<unsigned>{3}));

    Tavik_Timers::s_fLocalScaledTime = 20.0f;
    Sounds::Update();
    EXPECT_EQ(Sources(), std::vector<unsigned>{});
}

TEST_F(AISounds, RemovingUnlinksFromAnyPlaceAndIgnoresWhatIsNotListed) {
    Trigger(1);
    Trigger(2);
    Trigger(3);
    Sounds::RemoveSound(Sounds::m_pxFirstSound->m_pxNext);
    EXPECT_EQ(Sources(), (std::vector<unsigned>{3, 1}));
    Sounds::RemoveSound(Sounds::m_pxFirstSound->m_pxNext);
    EXPECT_EQ(Sources(), (std::vector<unsigned>{3}));

    Sounds::RemoveSound(nullptr);
    Tavik_AI_SoundForAI stranger;
    Sounds::RemoveSound(&stranger);
    EXPECT_EQ(Sources(), (std::vector<unsigned>{3}));
    EXPECT_EQ(Blocks(), 1u);

    Sounds::Reset();
    EXPECT_EQ(Sounds::m_pxFirstSound, nullptr);
    ASSERT_NE(Sounds::m_pxSoundMempool, nullptr) << "a reset keeps the pool";
    EXPECT_EQ(Blocks(), 0u);
    Trigger(4);
    EXPECT_EQ(Sources(), (std::vector<unsigned>{4}));
}

TEST_F(AISounds, BlocksOfThirtyTwoOpenAndCloseWithTheirRecords) {
    for (unsigned source = 1; source <= Sounds::kRecordsPerBlock; ++source) {
        Trigger(source);
    }
    EXPECT_EQ(Blocks(), 1u);
    Trigger(33);
    EXPECT_EQ(Blocks(), 2u) << "the 33rd record opens a second block";

    // The 33rd record is its block's only one: removing it frees the block, and the next trigger
    // opens a new one.
    Sounds::RemoveSound(Sounds::m_pxFirstSound);
    EXPECT_EQ(Blocks(), 1u);
    Trigger(34);
    EXPECT_EQ(Blocks(), 2u);
    EXPECT_EQ(Sounds::m_pxFirstSound->m_uSource, 34u);

    // A noise that ages out gives its record back the same way.
    Tavik_Timers::s_fLocalScaledTime = 1.0f;
    Trigger(35, 0.5f);
    Tavik_Timers::s_fLocalScaledTime = 2.0f;
    Sounds::Update();
    EXPECT_EQ(Sources().size(), 33u);
    EXPECT_EQ(Blocks(), 2u);

    Sounds::Reset();
    EXPECT_EQ(Blocks(), 0u);
}

TEST_F(AISounds, TriggersWithoutAPoolAreIgnored) {
    Sounds::Shutdown();
    Trigger(1);
    EXPECT_EQ(Sounds::m_pxFirstSound, nullptr);
    Sounds::Update();
    Sounds::Reset();
    Sounds::RemoveSound(nullptr);
    Sounds::Initialise();
    Trigger(2);
    EXPECT_EQ(Sources(), (std::vector<unsigned>{2}));
}

// Driven by the frame timer itself: while the system pause holds the game step at 0, no noise ages,
// however much real time passes.
class AISoundsOverFrames : public AISounds {
protected:
    void SetUp() override {
        g_uFakeTick = 1000;
        console::os::SetTimeSource(&FakeTick);
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Timers::Initialise();
        AISounds::SetUp();
    }
    void TearDown() override {
        AISounds::TearDown();
        Tavik_Timers::s_bSystemPause = false;
        console::os::SetTimeSource(nullptr);
    }
    // Frames of a tenth of a second, each followed by the frame's ageing.
    static void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            g_uFakeTick += console::os::kTicksPerSecond / 10;
            Tavik_Timers::HandlePrimaryTimer();
            Sounds::Update();
        }
    }
};

TEST_F(AISoundsOverFrames, APausedGameAgesNoNoise) {
    Trigger(1, 0.55f);
    Tavik_Timers::s_bSystemPause = true;
    Frames(30);
    EXPECT_EQ(Sources(), (std::vector<unsigned>{1}));

    Tavik_Timers::s_bSystemPause = false;
    Frames(5);
    EXPECT_EQ(Sources(), (std::vector<unsigned>{1})) << "half a second of play: still within its lifetime";
    Frames(1);
    EXPECT_EQ(Sources(), std::vector<unsigned>{});
}

}  // namespace Tavik_AI_Sound_System_test_scope
}  // namespace
