/*
 * Feeds small hand-built chunks through the level loader and checks what arrives in the static
 * state of Tavik_Fog. The fixture first fills that state with marker values, so a test can tell a
 * parameter the chunk wrote from one it left alone. The third argument of Begin carries the
 * switches: bit 0 goes with the fog and bit 1 with the graph fog. The switches are expected from
 * every version tried here, the ten floats behind them from version 1 alone.
 */
#include "engine/render/Tavik_Chunk_Fog.h"

#include <gtest/gtest.h>

#include "engine/render/Tavik_Fog.h"
#include "tests/engine/resource/LevelFileFixture.h"

namespace {
namespace Tavik_Chunk_Fog_test_scope {

using tools::ChunkWriter;

class FogChunkTest : public LevelFileTest {
protected:
    void SetUp() override {
        LevelFileTest::SetUp();
        Tavik_Fog::Initialise();
        Watch("FOG ");
        // Known values that a chunk without parameters must leave alone.
        Tavik_Fog::EnableFog(false);
        Tavik_Fog::EnableGraphFog(false);
        // The markers are numbers a float holds exactly, so they can be compared later with
        // EXPECT_EQ instead of a tolerance.
        Tavik_Fog::SetFogColour(0.25f, 0.5f, 0.75f);
        Tavik_Fog::SetFogNearPlane(7.0f);
        Tavik_Fog::SetFogFarPlane(9.0f);
        Tavik_Fog::SetFogValueAtFarPlane(0.5f);
        Tavik_Fog::SetSkyboxFogBlendFactor(0.25f);
        Tavik_Fog::SetGraphFogPoint(Tavik_Vector_2(0.5f, 0.5f));
    }
    void TearDown() override {
        Tavik_Fog::Shutdown();
        LevelFileTest::TearDown();
    }
    // The numbers here must stay equal to those in SetUp. The two switches are left out because a
    // chunk may change them while its parameters are ignored.
    static void ExpectParametersUnchanged() {
        EXPECT_EQ(Tavik_Fog::s_xFogColour.g, 0.5f);
        EXPECT_EQ(Tavik_Fog::s_fFogNearPlane, 7.0f);
        EXPECT_EQ(Tavik_Fog::s_fFogFarPlane, 9.0f);
        EXPECT_EQ(Tavik_Fog::s_fFogValueAtFarPlane, 0.5f);
        EXPECT_EQ(Tavik_Fog::s_fSkyboxFogBlendFactor, 0.25f);
    }
};

TEST_F(FogChunkTest, VersionZeroWithBothFlagsSwitchesBothFogsOnAndKeepsTheParameters) {
    ChunkWriter writer;
    // Flags 3 is 1 | 2, both switches, and no payload follows the header.
    writer.Begin("FOG ", 0, 3).End();
    EXPECT_TRUE(LoadOne(writer));
    EXPECT_TRUE(Tavik_Fog::s_bFogIsEnabled);
    EXPECT_TRUE(Tavik_Fog::s_bGraphFogEnabled);
    ExpectParametersUnchanged();
}

TEST_F(FogChunkTest, VersionOneSetsEveryParameter) {
    ChunkWriter writer;
    // Flags 1 asks for the fog only. The payload is ten floats, 40 bytes.
    writer.Begin("FOG ", 1, 1)
        .Float(0.2f).Float(0.4f).Float(0.6f).Float(1.0f)  // colour
        .Float(10.0f).Float(410.0f).Float(0.8f).Float(1.5f)  // near, far, value at far, sky blend
        .Float(0.3f).Float(0.7f)
        .End();
    EXPECT_TRUE(LoadOne(writer));
    EXPECT_TRUE(Tavik_Fog::s_bFogIsEnabled);
    EXPECT_FALSE(Tavik_Fog::s_bGraphFogEnabled);
    EXPECT_EQ(Tavik_Fog::s_xFogColour.r, 0.2f);
    EXPECT_EQ(Tavik_Fog::s_xFogColour.b, 0.6f);
    EXPECT_EQ(Tavik_Fog::s_xFogColour.a, 0.0f) << "the fog colour's alpha is always kept as 0";
    // Each channel is scaled by 255 and red ends highest: 0.2 gives 51 (0x33), 0.4 gives 102
    // (0x66), 0.6 gives 153 (0x99).
    EXPECT_EQ(Tavik_Fog::s_uFogColourRGB, 0x00336699u);
    EXPECT_EQ(Tavik_Fog::s_fFogNearPlane, 10.0f);
    EXPECT_EQ(Tavik_Fog::s_fFogFarPlane, 410.0f);
    // The planes are 410 - 10 = 400 apart; the reciprocal is a rounded quotient, hence the
    // tolerant comparison.
    EXPECT_FLOAT_EQ(Tavik_Fog::s_fOneOverFogPlaneSeparation, 1.0f / 400.0f);
    EXPECT_EQ(Tavik_Fog::s_fFogValueAtFarPlane, 0.8f);
    EXPECT_EQ(Tavik_Fog::s_fSkyboxFogBlendFactor, 1.0f) << "clamped to 1";
    EXPECT_EQ(Tavik_Fog::s_xGraphFogExtraPoint.x, 0.3f);
    EXPECT_EQ(Tavik_Fog::s_xGraphFogExtraPoint.y, 0.7f);
}

TEST_F(FogChunkTest, EqualPlanesGiveASeparationFactorOfOne) {
    Tavik_Fog::SetFogNearPlane(50.0f);
    Tavik_Fog::SetFogFarPlane(50.0f);
    // The planes are 0 apart here, and a plain 1 / 0 would put infinity into the factor.
    EXPECT_EQ(Tavik_Fog::s_fOneOverFogPlaneSeparation, 1.0f);
}

TEST_F(FogChunkTest, OnlyVersionOneCarriesParameters) {
    for (uint32_t version : {0u, 2u, 7u}) {
        SCOPED_TRACE(version);
        ChunkWriter writer;
        // Parameters after a version that has none are not read.
        writer.Begin("FOG ", version, 2).Float(100.0f).Float(100.0f).Float(100.0f).Float(100.0f).End();
        EXPECT_TRUE(LoadOne(writer));
        EXPECT_FALSE(Tavik_Fog::s_bFogIsEnabled);
        EXPECT_TRUE(Tavik_Fog::s_bGraphFogEnabled);
        ExpectParametersUnchanged();
    }
}

TEST_F(FogChunkTest, AShortVersionOneChunkIsRefusedWithoutReadingPastIt) {
    ChunkWriter writer;
    writer.Begin("FOG ", 1, 1);
    // One float is missing. A reader that stored fields while it was still reading would leave 3.0
    // in some of them, so the size has to be checked first.
    for (int i = 0; i < 9; ++i) {
        writer.Float(3.0f);  // 36 of the 40 bytes
    }
    writer.End();
    EXPECT_FALSE(LoadOne(writer));
    ExpectParametersUnchanged();
}

}  // namespace Tavik_Chunk_Fog_test_scope
}  // namespace
