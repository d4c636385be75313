// The game's material effects: the type in a material's surface word picks the impact effect, footstep
// dust, footprints and the range footstep sounds are drawn from.
#include "game/core/KX_Material_System.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_Random.h"
#include "engine/render/Tavik_Material_System.h"

namespace {
namespace KX_Material_System_test_scope {

// Each test gets a newly initialised material system and shared random generator. Tests make a
// material with a chosen surface word, then pass only its id to the game's lookups, so the lookup
// from id to surface is exercised too.
class GameMaterials : public testing::Test {
protected:
    void SetUp() override {
        Tavik_Material_System::Initialise();
        Tavik_Random::Initialise();
    }
    void TearDown() override { Tavik_Material_System::Shutdown(); }

    static int32_t MaterialOfSurface(uint32_t surface) {
        const int32_t id = Tavik_Material_System::CreateMaterial(-1);
        Tavik_Material_System::GetMaterial(id)->m_uSurface = surface;
        return id;
    }
};

TEST_F(GameMaterials, TheSurfaceWordsTopByteChoosesTheEffects) {
    struct Row {
        const char* label;
        uint32_t surface;
        uint32_t impact;
        uint32_t dust;
        bool footprint;
    };
    // The type is the surface word shifted right by 24 bits: 0x01000000 gives 1. The first row
    // sets all the lower 24 bits and still expects type 0, so those bits must not affect the
    // choice.
    const Row rows[] = {
        {"type 0", 0x00FFFFFFu, 0x59CEBE74u, 0x6EC81F47u, false},
        {"type 1 leaves footprints", 0x01000000u, 0x925188F6u, 0xE79FB3A3u, true},
        {"type 3", 0x03000000u, 0x1DD8016Eu, 0u, false},
        {"type 5", 0x05000000u, 0xF30A8CD4u, 0u, false},
        {"type 6 counts as 0", 0x06000000u, 0x59CEBE74u, 0x6EC81F47u, false},
        {"type 255 counts as 0", 0xFF000000u, 0x59CEBE74u, 0x6EC81F47u, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const int32_t id = MaterialOfSurface(row.surface);
        EXPECT_EQ(KX_Material_System::GetImpactEffectFromMaterialID(id), row.impact);
        EXPECT_EQ(KX_Material_System::GetFootStepEffectFromMaterialID(id), row.dust);
        EXPECT_EQ(KX_Material_System::ShouldAddFootPrintDecalForMaterialID(id), row.footprint);
    }
    // Ids that yield no material must fall back to type 0's impact effect.
    for (int32_t missing : {-1, 999, 1499}) {
        EXPECT_EQ(KX_Material_System::GetImpactEffectFromMaterialID(missing), 0x59CEBE74u) << missing;
    }
}

TEST_F(GameMaterials, FootstepSoundsAreDrawnFromTheTypesRange) {
    const int32_t gravel = MaterialOfSurface(0x01000000u);
    bool seen[4] = {};
    for (int step = 0; step < 200; ++step) {
        // This copy must be taken before the call: stepping it predicts the draw without advancing
        // the shared generator.
        Tavik_RandomGenerator expected = Tavik_Random::s_xSharedGenerator;
        const int32_t sound = KX_Material_System::GetFootStepSoundFromMaterialID(gravel);
        // The lowest bit is dropped before the remainder, so a step of 11 becomes 5, then 1, and
        // gives sound 1005.
        ASSERT_EQ(sound, 1004 + static_cast<int32_t>((expected.Step() >> 1) % 4u));
        // These bounds stop the test before a bad sound could index outside seen.
        ASSERT_GE(sound, 1004);
        ASSERT_LE(sound, 1007);
        seen[sound - 1004] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
    // A type whose range is one value (0 to 0) gives that value and still draws once.
    const int32_t metal = MaterialOfSurface(0x03000000u);
    // The returned 0 cannot show whether a draw took place, so the generator's state is compared
    // instead.
    const uint32_t before = Tavik_Random::s_xSharedGenerator.m_uA;
    EXPECT_EQ(KX_Material_System::GetFootStepSoundFromMaterialID(metal), 0);
    EXPECT_NE(Tavik_Random::s_xSharedGenerator.m_uA, before);
}

}  // namespace KX_Material_System_test_scope
}  // namespace
