// The loaded-sound store: assigned ids, id mappings and their chains, default radii and reset.
#include "engine/sound/Tavik_Sound_System.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_GetHashID.h"
#include "tests/engine/sound/SoundSystemFixture.h"

namespace {
namespace Tavik_Sound_System_test_scope {

using SS = Tavik_Sound_System;
using sound_test::LoadSample;

// File access is started before the sound system and shut down after it, so it is there for as
// long as the sound system runs.
class LoadedSounds : public testing::Test {
protected:
    void SetUp() override {
        Tavik_FileAccess::Initialise();
        SS::Initialise();
    }
    void TearDown() override {
        SS::Shutdown();
        Tavik_FileAccess::Shutdown();
    }
};

TEST_F(LoadedSounds, AssignedIdsAreBitReversedCountsSkippingIdsInUse) {
    // An assigned id is 0x10000000 plus the counter with its 16 bits reversed: 1 gives 0x8000, 2
    // gives 0x4000, which is taken here, and 3 gives 0xC000. So b.wav gets counter 3's id.
    ASSERT_TRUE(LoadSample(0x10004000u, "taken.wav"));  // counter 2's id
    const struct {
        const char* name;
        uint32_t id;
    } expected[] = {{"a.wav", 0x10008000u}, {"b.wav", 0x1000C000u}};
    for (const auto& e : expected) {
        ASSERT_TRUE(LoadSample(SS::ASSIGN_ID, e.name)) << e.name;
        EXPECT_EQ(SS::GetSoundIDFromHash(Tavik_GetHashID(e.name)), e.id) << e.name;
    }
    // 0xFFFF reversed is itself. The counter then wraps to 0 within 16 bits and never reaches the
    // 0x1000 in the upper half.
    SS::s_uNextDynamicSIDIndex = 0xFFFF;
    ASSERT_TRUE(LoadSample(SS::ASSIGN_ID, "wrap1.wav"));
    ASSERT_TRUE(LoadSample(SS::ASSIGN_ID, "wrap2.wav"));
    EXPECT_EQ(SS::GetSoundIDFromHash(Tavik_GetHashID("wrap1.wav")), 0x1000FFFFu);
    EXPECT_EQ(SS::GetSoundIDFromHash(Tavik_GetHashID("wrap2.wav")), 0x10000000u) << "counter 0 after 0xFFFF";
}

TEST_F(LoadedSounds, ADuplicateIdIsRefusedAndTheFirstStays) {
    ASSERT_TRUE(LoadSample(0x42, "first.wav"));
    EXPECT_FALSE(LoadSample(0x42, "second.wav"));
    EXPECT_EQ(SS::GetSoundIDFromHash(Tavik_GetHashID("first.wav")), 0x42u);
    // 0 is the answer for an unknown name, so the refused sound left no trace in the name lookup
    // either.
    EXPECT_EQ(SS::GetSoundIDFromHash(Tavik_GetHashID("second.wav")), 0u);
    EXPECT_EQ(SS::GetNumLoadedSounds(), 1);
}

TEST_F(LoadedSounds, AMappingOntoAMappingPlaysTheSampleAtTheEndOfTheChain) {
    ASSERT_TRUE(LoadSample(0x10, "base.wav"));
    SS::LoadSoundIDMapping(0x20, 0x10, 0);
    // The target must be loaded before a mapping onto it. The chain is resolved now: 0x30 stores
    // the index of 0x10's sample, not that of the mapping 0x20.
    SS::LoadSoundIDMapping(0x30, 0x20, 0);
    SS::LoadSoundIDMapping(0x40, 0x99, 0);  // unknown target
    EXPECT_EQ(SS::GetSoundPropertiesByID(0x30)->m_iSubstitute, SS::GetLoadedIndex(0x10));
    EXPECT_FALSE(SS::SoundIsLoaded(0x40));
    SS::GetSoundPropertiesByID(0x30)->m_fOuterRadius = 50.0f;
    EXPECT_EQ(SS::GetDefaultOuterRadius(0x30), 50.0f);
    EXPECT_EQ(SS::GetDefaultOuterRadius(0x10), 20.0f) << "a mapping keeps its own properties";
    // An id that is not loaded still answers with the default radii, 20 and 1.
    EXPECT_EQ(SS::GetDefaultOuterRadius(0x77), 20.0f);
    EXPECT_EQ(SS::GetDefaultInnerRadius(0x77), 1.0f);
}

TEST_F(LoadedSounds, AllLoadedIndicesInUseRefuseFurtherSounds) {
    for (uint32_t id = 1; id <= static_cast<uint32_t>(SS::MAX_LOADED_SOUNDS); ++id) {
        ASSERT_TRUE(LoadSample(id, nullptr)) << id;
    }
    EXPECT_FALSE(LoadSample(9999, "late.wav"));
    EXPECT_EQ(SS::SoundLoadedByPlatformCode(9999), -1);
    EXPECT_FALSE(SS::SoundIsLoaded(9999));
    SS::Reset();
    EXPECT_EQ(SS::GetNumLoadedSounds(), 0);
    EXPECT_FALSE(SS::SoundIsLoaded(1));
    EXPECT_TRUE(LoadSample(9999, "late.wav"));
    EXPECT_EQ(SS::GetLoadedIndex(9999), 0) << "indices are handed out from 0 again";
}

TEST_F(LoadedSounds, NothingLoadsBeforeInitialise) {
    // Undoes the fixture's Initialise. TearDown calls Shutdown again, so a second call has to do
    // no harm.
    SS::Shutdown();
    EXPECT_FALSE(LoadSample(5, "x.wav"));
    EXPECT_EQ(SS::SoundLoadedByPlatformCode(5), -1);
    EXPECT_FALSE(SS::SoundIsLoaded(5));
}

}  // namespace Tavik_Sound_System_test_scope
}  // namespace
