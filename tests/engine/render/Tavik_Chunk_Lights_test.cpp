/*
 * Writes light chunks field by field, loads them and inspects the static stores they end in. The
 * header words and the block behind them set the ambient values, and the records that follow are
 * appended to LightStorage up to MAX_LIGHTS. Lights flagged static also turn up as photons in
 * Tavik_Photon_System. Because chunks add to the store and do not replace it, a test that wants an
 * empty store between loads has to call Reset.
 */
#include "engine/render/Tavik_Chunk_Lights.h"

#include <gtest/gtest.h>

#include <bit>

#include "engine/render/Tavik_Lighting_System.h"
#include "engine/render/Tavik_Photon_System.h"
#include "tests/engine/resource/LevelFileFixture.h"

namespace {
namespace Tavik_Chunk_Lights_test_scope {

using tools::ChunkWriter;

// Header words are integers, so a float travels there as its bit pattern.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// One 108-byte light record: position, then the fields in store order, flags at byte 80, 24 spare bytes.
void WriteLight(ChunkWriter& writer, float x, float range, uint32_t flags) {
    writer.Float(x).Float(2.0f).Float(3.0f);
    // These three floats, like the two after the range, are not checked by the tests; they keep
    // the later fields at their offsets.
    for (int i = 0; i < 3; ++i) writer.Float(0.0f);
    writer.Float(1.0f).Float(0.5f).Float(0.0f);  // colour
    writer.Float(255.0f);                        // intensity
    writer.Float(range);
    writer.Float(0.0f).Float(0.0f);
    writer.Float(0.8f);  // shadow strength
    // The box is written as minimum and maximum in turn for x, y and z, so minY is -2 and maxZ is
    // 3.
    writer.Float(-1.0f).Float(1.0f).Float(-2.0f).Float(2.0f).Float(-3.0f).Float(3.0f);
    // Twenty floats come before this word, which puts it at byte 80.
    writer.U32(flags);
    // The filler is not zero, so a record step that is too short would read visible rubbish: 84 +
    // 24 = 108 bytes.
    writer.Padding(24, 0xEE);
}

// Leaves the chunk open: the caller adds the records and calls End. The count is only what the
// header claims and may differ from the records written.
void BeginLights(ChunkWriter& writer, uint32_t count) {
    writer.Begin("LITE", 0, 0, {count, Bits(30.0f), Bits(40.0f), Bits(50.0f)});
    writer.Float(0.2f).Float(0.4f).Float(1.0f);   // object ambient
    writer.Float(0.1f).Float(0.1f).Float(0.1f);   // bottom ambient
    // 7 instead of 1 shows that another nonzero word also switches the hemisphere ambient on.
    writer.U32(7);                               // hemisphere ambient wanted
}

class LightsChunkTest : public LevelFileTest {
protected:
    void SetUp() override {
        LevelFileTest::SetUp();
        Tavik_Lighting_System::Initialise();
        Tavik_Lighting_System::Reset();
        Watch("LITE");
    }
    void TearDown() override {
        Tavik_Lighting_System::Shutdown();
        LevelFileTest::TearDown();
    }
    // The number of active lights must fit both the storage allocated so far and the fixed limit.
    static void ExpectStorageHoldsTheLights() {
        EXPECT_LE(Tavik_Lighting_System::NumberOfActiveLights, Tavik_Lighting_System::s_iLightStorageSize);
        EXPECT_LE(Tavik_Lighting_System::NumberOfActiveLights, Tavik_Lighting_System::MAX_LIGHTS);
    }
};

TEST_F(LightsChunkTest, AmbientsAndLightsReachTheStore) {
    ChunkWriter writer;
    BeginLights(writer, 2);
    WriteLight(writer, 1.0f, 12.0f, Tavik_Light::FLAG_STATIC | Tavik_Light::FLAG_BOX);
    WriteLight(writer, 5.0f, 0.0f, 0);
    writer.End();
    ASSERT_TRUE(LoadOne(writer));

    EXPECT_EQ(Tavik_Lighting_System::AmbientR, 30.0f);
    EXPECT_EQ(Tavik_Lighting_System::AmbientB, 50.0f);
    EXPECT_EQ(Tavik_Lighting_System::s_fEntityAmbientG, 0.4f);
    // 0.2, 0.4 and 1.0 times 255 are 0x33, 0x66 and 0xFF, with red in the highest of the three
    // bytes.
    EXPECT_EQ(Tavik_Lighting_System::s_uEntityAmbientRGB, 0x003366FFu);
    EXPECT_EQ(Tavik_Lighting_System::s_fBottomAmbientR, 0.1f);
    EXPECT_TRUE(Tavik_Lighting_System::s_bUseHemisphereAmbient);

    ASSERT_EQ(Tavik_Lighting_System::NumberOfActiveLights, 2);
    const Tavik_Light& first = Tavik_Lighting_System::LightStorage[0];
    EXPECT_EQ(first.m_xPosition.x, 1.0f);
    EXPECT_EQ(first.m_xPosition.z, 3.0f);
    EXPECT_EQ(first.m_fRed, 1.0f);
    EXPECT_EQ(first.m_fGreen, 0.5f);
    EXPECT_EQ(first.m_fIntensity, 255.0f);
    EXPECT_EQ(first.m_fRange, 12.0f);
    EXPECT_EQ(first.m_fShadowStrength, 0.8f);
    EXPECT_EQ(first.m_xBoundingBox.minY, -2.0f);
    EXPECT_EQ(first.m_xBoundingBox.maxZ, 3.0f);
    EXPECT_EQ(first.m_uFlags, Tavik_Light::FLAG_STATIC | Tavik_Light::FLAG_BOX);
    // The base position and base range start out as copies of the loaded ones.
    EXPECT_EQ(first.m_xBasePosition.x, 1.0f);
    EXPECT_EQ(first.m_fBaseRange, 12.0f);
    EXPECT_TRUE(first.m_bEnabled);
    // The second record begins 108 bytes after the first, so a wrong record size would show here.
    EXPECT_EQ(Tavik_Lighting_System::LightStorage[1].m_xPosition.x, 5.0f);
}

TEST_F(LightsChunkTest, ASecondChunkAddsItsLightsBehindTheFirstOnes) {
    // x marks the chunk a light came from and also picks its count: two lights for 1, three for 2.
    // That makes five in all, with index 1 the last of the first chunk and index 4 the last of the
    // second.
    for (float x : {1.0f, 2.0f}) {
        ChunkWriter writer;
        BeginLights(writer, x == 1.0f ? 2 : 3);
        for (int i = 0; i < (x == 1.0f ? 2 : 3); ++i) WriteLight(writer, x, 1.0f, 0);
        writer.End();
        EXPECT_TRUE(LoadOne(writer));
    }
    ASSERT_EQ(Tavik_Lighting_System::NumberOfActiveLights, 5);
    ExpectStorageHoldsTheLights();
    EXPECT_EQ(Tavik_Lighting_System::LightStorage[1].m_xPosition.x, 1.0f) << "the first chunk's lights survive";
    EXPECT_EQ(Tavik_Lighting_System::LightStorage[4].m_xPosition.x, 2.0f);
}

// Each chunk brings one static light and one that is not, so four lights must give two photons, in
// the order in which the chunks were loaded.
TEST_F(LightsChunkTest, EveryChunksStaticLightsBecomeStaticPhotons) {
    for (float x : {1.0f, 2.0f}) {
        ChunkWriter writer;
        BeginLights(writer, 2);
        WriteLight(writer, x, 4.0f, Tavik_Light::FLAG_STATIC);
        WriteLight(writer, x, 4.0f, 0);
        writer.End();
        ASSERT_TRUE(LoadOne(writer));
    }
    ASSERT_EQ(Tavik_Photon_System::s_uNumberOfStaticPhotons, 2u);
    EXPECT_EQ(Tavik_Photon_System::s_pxStaticPhotonStorage[0].m_xPosition.x, 1.0f);
    EXPECT_EQ(Tavik_Photon_System::s_pxStaticPhotonStorage[1].m_xPosition.x, 2.0f);
    EXPECT_FLOAT_EQ(Tavik_Photon_System::s_pxStaticPhotonStorage[1].m_fRed, 0.5f) << "colour x 255 / 255 x 0.5";
    EXPECT_FLOAT_EQ(Tavik_Photon_System::s_pxStaticPhotonStorage[1].m_fGreen, 0.25f);
}

TEST_F(LightsChunkTest, AFullStoreRefusesTheChunkAndHandsOutNoRecordPastIt) {
    ChunkWriter first;
    // Leaves exactly one free place, so the next chunk runs out in the middle of its list.
    BeginLights(first, Tavik_Lighting_System::MAX_LIGHTS - 1);
    for (int i = 0; i < Tavik_Lighting_System::MAX_LIGHTS - 1; ++i) WriteLight(first, 1.0f, 1.0f, 0);
    first.End();
    EXPECT_TRUE(LoadOne(first));

    ChunkWriter second;
    BeginLights(second, 3);
    for (int i = 0; i < 3; ++i) WriteLight(second, 9.0f, 1.0f, 0);
    second.End();
    EXPECT_FALSE(LoadOne(second));
    // The refusal does not roll back: the first of the three lights took the last place and keeps
    // it.
    EXPECT_EQ(Tavik_Lighting_System::NumberOfActiveLights, Tavik_Lighting_System::MAX_LIGHTS);
    ExpectStorageHoldsTheLights();
    EXPECT_EQ(Tavik_Lighting_System::LightStorage[Tavik_Lighting_System::MAX_LIGHTS - 1].m_xPosition.x, 9.0f);
    EXPECT_EQ(Tavik_Lighting_System::AllocateLight(), nullptr);
}

TEST_F(LightsChunkTest, MalformedChunksAreRefusedWithoutReadingPastThem) {
    struct Case {
        const char* name;
        uint32_t claimedLights;
        int writtenLights;
        bool ambientBlock;
    };
    // 0xFFFFFFFF records of 108 bytes overflow 32 bits; cut down, the product is 0xFFFFFF94, or
    // -108 as a signed number. The last case claims no lights at all, so only the ambient block
    // can be what fails.
    const Case cases[] = {
        {"more lights claimed than written", 3, 2, true},
        {"a count near the top of the range", 0xFFFFFFFFu, 1, true},
        {"the ambient block cut short", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Lighting_System::Reset();
        ChunkWriter writer;
        if (c.ambientBlock) {
            BeginLights(writer, c.claimedLights);
        } else {
            // Two floats are 8 bytes, where the ambient block takes 28: six floats and one word.
            writer.Begin("LITE", 0, 0, {0, 0, 0, 0}).Float(1.0f).Float(1.0f);
        }
        for (int i = 0; i < c.writtenLights; ++i) WriteLight(writer, 1.0f, 1.0f, 0);
        writer.End();
        EXPECT_FALSE(LoadOne(writer));
        // Complete records were written in the first two cases, yet none may be stored. The
        // claimed count is therefore held against the chunk's size before the first light is
        // taken, unlike a full store, which is noticed on the way.
        EXPECT_EQ(Tavik_Lighting_System::NumberOfActiveLights, 0);
    }
}

TEST_F(LightsChunkTest, ResetEmptiesTheStoreAndRestoresTheAmbientDefaults) {
    ChunkWriter writer;
    BeginLights(writer, 1);
    WriteLight(writer, 1.0f, 1.0f, 0);
    writer.End();
    ASSERT_TRUE(LoadOne(writer));
    Tavik_Lighting_System::Reset();
    EXPECT_EQ(Tavik_Lighting_System::NumberOfActiveLights, 0);
    // The storage pointer itself goes back to null, so a light pointer held from before Reset must
    // not be used again.
    EXPECT_EQ(Tavik_Lighting_System::LightStorage, nullptr);
    // The ambient does not fall back to 0 but to its own default.
    EXPECT_EQ(Tavik_Lighting_System::AmbientG, 20.0f);
    EXPECT_EQ(Tavik_Lighting_System::s_uEntityAmbientRGB, 0u);
    EXPECT_FALSE(Tavik_Lighting_System::s_bUseHemisphereAmbient);
}

}  // namespace Tavik_Chunk_Lights_test_scope
}  // namespace
