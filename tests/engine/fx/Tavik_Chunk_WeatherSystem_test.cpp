/*
 * Loads weather (WTHR) chunks of several versions and checks that the sun settings reach the
 * weather system and the glow settings reach the glow system. Chunks up to version 9 put a list of
 * old records before the settings, which the loader has to step over by its count. The stores are
 * static and shared between passes, so the tests plant marker values to tell a fresh write from a
 * leftover.
 */
#include "engine/fx/Tavik_Chunk_WeatherSystem.h"

#include <gtest/gtest.h>

#include "engine/fx/Tavik_Weather_System.h"
#include "engine/render/Tavik_Glow_System.h"
#include "tests/engine/resource/LevelFileFixture.h"

namespace {
namespace Tavik_Chunk_WeatherSystem_test_scope {

using tools::ChunkWriter;

void WriteSettings(ChunkWriter& writer) {
    // The two flags combine to 5, the value the test expects back.
    writer.U32(Tavik_Weather_System::SUN_FLAG_SUN_GLARE | Tavik_Weather_System::SUN_FLAG_HORIZON_GLARE);
    writer.Float(100.0f).Float(-200.0f).Float(300.0f);
    writer.Float(0.9f).Float(0.8f).Float(0.7f);
    writer.U32(0x80FF3300u);  // glow tint: alpha, red, green, blue
    writer.Float(0.25f).Float(4.0f).Float(6.0f);
}

void WriteWeather(ChunkWriter& writer, uint32_t version, uint32_t oldRecords) {
    writer.Begin("WTHR", version);
    if (version <= 9) {
        // A count, 20 bytes and 36 bytes per record come before the settings: three records make 4
        // + 20 + 108 = 132 bytes. The non-zero fill makes settings read from a wrong offset come
        // out wrong.
        writer.U32(oldRecords).Padding(20, 0x11).Padding(oldRecords * 36, 0x22);
    }
    WriteSettings(writer);
    writer.End();
}

class WeatherChunkTest : public LevelFileTest {
protected:
    void SetUp() override {
        LevelFileTest::SetUp();
        Tavik_Weather_System::Initialise();
        Watch("WTHR");
        // This is the last value in the settings, so finding -1 after a refused load shows that it
        // was not written.
        Tavik_Weather_System::s_fHorizonGlareSizeUp = -1.0f;
    }
    void TearDown() override {
        Tavik_Weather_System::Shutdown();
        LevelFileTest::TearDown();
    }
};

TEST_F(WeatherChunkTest, TheSunAndGlowReachTheirStoresInEveryVersion) {
    struct Case {
        uint32_t version;
        uint32_t oldRecords;
    };
    for (const Case& c : {Case{0, 0}, Case{9, 3}, Case{10, 0}, Case{12, 0}}) {
        SCOPED_TRACE(c.version);
        Tavik_Weather_System::s_uSunFlags = 0;
        ChunkWriter writer;
        WriteWeather(writer, c.version, c.oldRecords);
        ASSERT_TRUE(LoadOne(writer));
        EXPECT_EQ(Tavik_Weather_System::s_uSunFlags, 5u);
        EXPECT_EQ(Tavik_Weather_System::s_xSunPos.y, -200.0f);
        EXPECT_EQ(Tavik_Weather_System::s_fSunColourB, 0.7f);
        EXPECT_EQ(Tavik_Weather_System::s_fHorizonGlareSizeDown, 4.0f);
        EXPECT_EQ(Tavik_Weather_System::s_fHorizonGlareSizeUp, 6.0f);
        EXPECT_FLOAT_EQ(Tavik_Glow_System::s_afColorParams[0], 1.0f);
        // Green is 0x33, or 51 of 255. The fourth parameter is the float 0.25 that follows the
        // tint, not the tint's alpha of 0x80.
        EXPECT_FLOAT_EQ(Tavik_Glow_System::s_afColorParams[1], 51.0f / 255.0f);
        EXPECT_FLOAT_EQ(Tavik_Glow_System::s_afColorParams[2], 0.0f);
        EXPECT_EQ(Tavik_Glow_System::s_afColorParams[3], 0.25f);
    }
}

TEST_F(WeatherChunkTest, MalformedChunksAreRefusedWithoutReadingPastThem) {
    struct Case {
        const char* name;
        uint32_t version;
        uint32_t claimedOldRecords;
        uint32_t writtenOldRecords;
        bool settings;
    };
    // Four claimed records need 144 bytes, but one record and the settings supply only 80. In the
    // second case 0x10000000 records of 36 bytes exceed 32 bits. The last writes 8 of the 44
    // settings bytes.
    const Case cases[] = {
        {"more old records claimed than written", 9, 4, 1, true},
        {"an old-record count that would overflow", 9, 0x10000000u, 0, true},
        {"the settings cut short", 10, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChunkWriter writer;
        writer.Begin("WTHR", c.version);
        if (c.version <= 9) {
            writer.U32(c.claimedOldRecords).Padding(20).Padding(c.writtenOldRecords * 36);
        }
        if (c.settings) {
            WriteSettings(writer);
        } else {
            writer.U32(1).Float(1.0f);
        }
        writer.End();
        EXPECT_FALSE(LoadOne(writer));
        EXPECT_EQ(Tavik_Weather_System::s_fHorizonGlareSizeUp, -1.0f);
    }
}

}  // namespace Tavik_Chunk_WeatherSystem_test_scope
}  // namespace
