// An effect's 3-D sound: a repeating sound without delays plays as one looping sound at the effect and
// is cut when the effect stops; an effect whose sound cannot be found stays silent.
#include <gtest/gtest.h>

#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"

namespace {
namespace Tavik_PFX_Sound_test_scope {

using sound_test::SS;

// The base fixture comes up first and goes down last. Effects are cleared while the sound system
// still runs, because a live effect can hold the index of a playing sound.
class PfxSound : public PfxTest {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        sound_test::Recorder::Enable(true);
        SS::Initialise();
    }
    void TearDown() override {
        Tavik_PFX_System::ClearAllEffects();
        SS::Shutdown();
        sound_test::Recorder::Enable(false);
        sound_test::Recorder::Clear();
        PfxTest::TearDown();
    }
    // Version 12 is a form that carries sound names. The template keeps its default name, which
    // the tests look up as Hash("effect").
    void RegisterSounding(const std::vector<std::string>& names, uint32_t flags) {
        tools::PfxEffectTemplate effect;
        effect.version = 12;
        effect.sources = {Entry("source")};
        effect.soundNames = names;
        effect.flags = flags;
        RegisterEffect(effect, {Source("source")});
    }
};

TEST_F(PfxSound, ARepeatingSoundWithoutDelaysLoopsUntilTheEffectStops) {
    RegisterSounding({"fire_loop.wav"}, 0x40000000u | 0x04000000u | 0x01000000u);
    // The sample has to be loaded before the first Frame(), since that is when the effect starts
    // its sound.
    ASSERT_TRUE(sound_test::LoadSample(0x51, "fire_loop.wav"));
    const uint32_t id = Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 3.0f), Tavik_Matrix_3x3(),
                                                        Hash("effect"), nullptr, 0x0F);
    Tavik_PFX_Entity_Effect* effect = Tavik_PFX_System::s_xHandler.GetEffect(id);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetSound(), -1) << "the first delay (0) runs out in the first update";
    Frame();
    const int32_t sound = effect->GetSound();
    ASSERT_NE(sound, -1);
    EXPECT_NE(SS::s_pxActiveSoundList[sound].m_uFlags & Tavik_ActiveSoundSample::FLAG_LOOPING, 0u) << "one looping sound";
    // 120 frames make up the two seconds, so one frame stands for 1/60 s.
    for (int frame = 0; frame < 120; ++frame) {
        Frame();
    }
    EXPECT_EQ(effect->GetSound(), sound) << "still the same sound two seconds on";
    // The effect pointer is still read after this stop, so the effect must outlast the next frame
    // while its sound does not.
    effect->Stop(false);
    Frame();
    EXPECT_EQ(effect->GetSound(), -1) << "a repeating sound is cut when the effect stops";
}

TEST_F(PfxSound, ASoundThatIsNotLoadedLeavesTheEffectSilent) {
    // Neither name is loaded, so whichever one the effect picks, it finds nothing.
    RegisterSounding({"missing.wav", "also_missing.wav"}, 0x40000000u | 0x04000000u);
    const uint32_t id = Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 3.0f), Tavik_Matrix_3x3(),
                                                        Hash("effect"), nullptr, 0x0F);
    ASSERT_NE(id, 0u);
    for (int frame = 0; frame < 10; ++frame) {
        Frame();
    }
    // A missing sound costs the effect its sound and nothing else: it keeps its id and its place
    // in the registry.
    ASSERT_NE(Tavik_PFX_System::s_xHandler.GetEffect(id), nullptr);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetEffect(id)->GetSound(), -1);
}

}  // namespace Tavik_PFX_Sound_test_scope
}  // namespace
