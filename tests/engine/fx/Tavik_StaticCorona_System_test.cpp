// Placed light glows: CRNA chunks of every version into the table (two chunks append), records marked
// free, counts the chunk cannot hold, and the live coronas the records own.
#include "engine/fx/Tavik_StaticCorona_System.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/fx/Tavik_Chunk_Corona.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "tests/engine/resource/LevelFileFixture.h"
#include "tools/lib/AtmosphereWriter.h"
#include "tools/lib/ChunkWriter.h"

namespace {
namespace Tavik_StaticCorona_System_test_scope {

// Holds just the values the tests vary, in the order their brace lists use: red, size, texture, x,
// flags. A texture of -1 means none, and such a record gets no live corona.
struct Record {
    float red = 1.0f;
    float size = 0.5f;
    int32_t texture = -1;
    float x = 0.0f;
    uint32_t flags = 0;
};

// One CRNA chunk in the layout of the version.
tools::ChunkWriter Crna(uint32_t version, const std::vector<Record>& records, uint32_t claimedCount = 0xFFFFFFFF) {
    std::vector<tools::CoronaRecord> coronas;
    for (const Record& record : records) {
        coronas.push_back({.colour = {record.red, 0.5f, 0.25f},
                           .size = record.size,
                           .texture = record.texture,
                           .position = {record.x, -2.0f, 3.0f},
                           .direction = {0.0f, 0.0f, 1.0f},
                           .flags = record.flags,
                           .name = "glow"});
    }
    tools::ChunkWriter chunks;
    // 0xFFFFFFFF stands for the true number of records, so it cannot itself be claimed as a false
    // count. The largest the tests can claim is 0xFFFFFFFE.
    tools::AtmosphereWriter::Coronas(chunks, coronas, version,
                                     claimedCount == 0xFFFFFFFF ? std::nullopt : std::optional<uint32_t>(claimedCount));
    return chunks;
}

// Starts the textures, the live coronas and the placed coronas on top of the level file fixture,
// and takes them down in the opposite order.
class StaticCoronaTest : public LevelFileTest {
protected:
    void SetUp() override {
        LevelFileTest::SetUp();
        Tavik_Texture_Management::Initialise();
        Tavik_Corona_System::Initialise();
        Tavik_StaticCorona_System::Initialise();
        Watch("CRNA");
    }
    void TearDown() override {
        // Has to come before the corona system shuts down, because the records own live coronas
        // there and Reset gives them back.
        Tavik_StaticCorona_System::Reset();
        Tavik_Corona_System::Shutdown();
        Tavik_Texture_Management::Shutdown();
        LevelFileTest::TearDown();
    }
    static Tavik_StaticCorona_Handler& Table() { return Tavik_StaticCorona_System::s_xHandler; }
};

TEST_F(StaticCoronaTest, EveryVersionReadsItsRecordsAndTheirCoronas) {
    for (uint32_t version = 0; version <= 3; ++version) {
        // Chunks append, so without this the second version would find four records, and record 0
        // would still be the one read from version 0.
        Tavik_StaticCorona_System::Reset();
        ASSERT_TRUE(LoadOne(Crna(version, {{0.75f, 2.0f, 0, 4.0f, 0x80000000u}, {1.0f, 0.5f, -1, 8.0f, 0}})))
            << version;
        ASSERT_EQ(Table().GetCount(), 2u) << version;
        const Tavik_StaticCorona* const lit = Table().GetCorona(0);
        ASSERT_NE(lit, nullptr);
        EXPECT_FLOAT_EQ(lit->m_afColour[0], 0.75f) << version;
        EXPECT_FLOAT_EQ(lit->m_fSize, 2.0f) << version;
        EXPECT_EQ(lit->m_xPosition, Tavik_Vector_3(4.0f, -2.0f, 3.0f)) << version;
        // A record keeps only an index into the other system's table, with -1 for none, so the
        // live corona is looked up there.
        const Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(lit->m_iCorona);
        ASSERT_NE(corona, nullptr) << version;
        EXPECT_FLOAT_EQ(corona->m_fSize, 2.0f);
        EXPECT_NE(corona->m_uFlags & Tavik_Corona::FLAG_DIRECTIONAL, 0u);
        // No texture: no glow.
        EXPECT_EQ(Table().GetCorona(1)->m_iCorona, -1) << version;
        // Two records but one live corona: the one without a texture takes none.
        EXPECT_EQ(Tavik_Corona_System::s_xHandler.GetNumLive(), 1) << version;
    }
}

TEST_F(StaticCoronaTest, TwoChunksAppendAndAFreeRecordIsNotFound) {
    ASSERT_TRUE(LoadOne(Crna(1, {{0.1f, 1.0f, 0, 1.0f, 0}})));
    // The second chunk has another version than the first, so appending must not depend on both
    // sharing a layout.
    ASSERT_TRUE(LoadOne(Crna(3, {{0.2f, 1.0f, 0, 2.0f, 0}, {0.3f, 1.0f, 0, 3.0f, 0x1}})));
    // The free record is counted and keeps its place. Only the lookup by index hides it, so a
    // count of 3 does not promise three usable records.
    ASSERT_EQ(Table().GetCount(), 3u);
    EXPECT_FLOAT_EQ(Table().GetCorona(0)->m_afColour[0], 0.1f);
    EXPECT_FLOAT_EQ(Table().GetCorona(1)->m_afColour[0], 0.2f);
    EXPECT_EQ(Table().GetCorona(2), nullptr) << "bit 0 of its flags marks it free";
    EXPECT_EQ(Table().GetCorona(3), nullptr);
    Tavik_StaticCorona_System::Reset();
    EXPECT_EQ(Table().GetCount(), 0u);
    // Emptying the table must also release the live coronas, or they would outlast their owners.
    EXPECT_EQ(Tavik_Corona_System::s_xHandler.GetNumLive(), 0);
}

// A count from the file drives the table's growth and the record loop: one the chunk cannot hold is
// refused before anything is allocated.
TEST_F(StaticCoronaTest, ACountBeyondTheChunkIsRefusedWithNoRecordAdded) {
    // The chunk holds two records, so 3 is the smallest count that is too large. The other two are
    // so big that count times record size would wrap in 32 bits, and a check done that way could
    // let them through.
    for (const uint32_t claimed : {3u, 0x7FFFFFFFu, 0xFFFFFFFEu}) {
        EXPECT_FALSE(LoadOne(Crna(0, {{0.5f, 1.0f, 0, 1.0f, 0}, {0.5f, 1.0f, 0, 1.0f, 0}}, claimed))) << claimed;
        // Each refusal leaves the table empty, so the loop needs no Reset between the counts.
        EXPECT_EQ(Table().GetCount(), 0u) << claimed;
    }
    EXPECT_EQ(Tavik_Corona_System::s_xHandler.GetNumLive(), 0);
}

}  // namespace Tavik_StaticCorona_System_test_scope
}  // namespace
