/*
 * Feeds hand-built game chunks through the engine's level loader and checks what the game's parser
 * makes of them. A test writes chunks in memory, Load stores them as a level file on a scratch
 * disc and loads it, and the parser installed by SetUp passes each chunk to the reader registered
 * for its tag. Readers leave their results in static game state, so the tests look there and SetUp
 * clears it beforehand. A refused chunk is skipped without failing the file, so a successful load
 * does not show that a chunk was accepted. The last tests cover the tag registry itself.
 */
#include "game/core/KX_ChunkParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"
#include "game/core/KX_Chunk_GameState.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_PlayerSetupData.h"
#include "game/hud/KX_Digimap_Data.h"
#include "game/vehicles/KX_Vehicle_Track.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "tools/lib/AILocationsWriter.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_ChunkParser_test_scope {

using tools::ChunkWriter;

// Takes reports and drops them, so that chunks refused on purpose do not fill the test output.
void QuietReport(const char*) {}

// Level files holding game chunks, loaded through the engine's loader with the game's parser installed.
class KXChunkParserTest : public testing::Test {
protected:
    // The disc folder is set before file access starts. The systems below keep their data in
    // statics that outlive a test, so they are cleared here; otherwise a chunk that was wrongly
    // ignored could pass on values left by an earlier test.
    void SetUp() override {
        console::os::SetReportSink(QuietReport);
        console::disc::SetFolder(disc_.Path());
        Tavik_FileAccess::Initialise();
        SetProjectSpecificChunkParser(KX_ChunkParser);
        KX_AI_Location_System::Shutdown();
        KX_AI_NPCTemplate_System::Shutdown();
        KX_PlayerSetupData::Reset();
        KX_Upgradeable_Object::Initialise();
        KX_Vehicle_Track::DeleteAll();
        KX_Digimap_Data::Reset();
        KX_GameStats::Reset();
        KX_Game_Core::s_eLevelStatus = 0;
    }
    // The parser and the report sink are process-wide hooks, so both go back to null. The disc
    // folder is cleared here because disc_ is destroyed after TearDown, and the console layer
    // should not keep naming it.
    void TearDown() override {
        SetProjectSpecificChunkParser(nullptr);
        KX_AI_Location_System::Shutdown();
        KX_AI_NPCTemplate_System::Shutdown();
        KX_PlayerSetupData::Reset();
        KX_Vehicle_Track::DeleteAll();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }

    // Loads the chunks (the terminator is added here); true when the file was read to its end.
    bool Load(ChunkWriter& writer) {
        // The terminator goes into the caller's writer, so a writer serves for one Load; tests
        // that load twice build a second one.
        writer.Terminator();
        disc_.WriteFile("level.wii", tools::ResourceFileWriter::Store(writer.Data(), tools::ResourceFileWriter::Storage::Plain));
        return LoadTavikFile("level.wii");
    }

    // Each extra word lengthens the 16-byte header by four bytes: one word gives 20, two give 24.
    // Values passed here are therefore header fields, while those chained on afterwards form the
    // body.
    static ChunkWriter& Begin(ChunkWriter& writer, const char* tag, uint32_t version, std::vector<uint32_t> extra = {}) {
        return writer.BeginUnchecked(ChunkWriter::TagID(tag), version, 0, extra);
    }

    // Made anew with each fixture, so a level file from one test is not there for the next.
    tools::ScratchDisc disc_;
};

// ---- Game state -----------------------------------------------------------------------------------

TEST_F(KXChunkParserTest, GameStateTakesTheStatusOnlyAtVersion3) {
    struct Case {
        const char* name;
        uint32_t version;
        int32_t expected;
    };
    const Case cases[] = {{"v3", 3, -1}, {"v2", 2, 0}, {"v4", 4, 0}};
    for (const Case& c : cases) {
        // Version 3 leaves -1 behind, so without this reset the two cases after it would not see
        // the 0 they expect.
        KX_Game_Core::s_eLevelStatus = 0;
        ChunkWriter writer;
        // The status is the first extra header word, and 0xFFFFFFFF read as signed is -1. The
        // chunk has no body at all.
        Begin(writer, "gmst", c.version, {0xFFFFFFFFu, 0xFFFFFFFFu}).End();
        EXPECT_TRUE(Load(writer)) << c.name;
        EXPECT_EQ(KX_Game_Core::s_eLevelStatus, c.expected) << c.name;
    }
}

TEST_F(KXChunkParserTest, GameStateWrittenToACheckpointReadsBack) {
    Tavik_StaticSaveBlock block(256);
    KX_Game_Core::s_eLevelStatus = 1;
    // The chunk is measured from here, so the check holds even if the block already has bytes in
    // it.
    const int32_t start = block.GetBytesUsed();
    ASSERT_TRUE(KX_Chunk_GameState::Create(block));
    ASSERT_EQ(block.GetBytesUsed() - start, 24);
    const uint8_t* chunk = block.GetData() + start;
    // Words are stored big-endian, and the tag as one word, which makes "gmst" read backwards.
    // Then come the size 24, the version 3, a zero, the status 1 and a last word of -1: six words,
    // 24 bytes.
    const uint8_t expected[] = {'t', 's', 'm', 'g', 0, 0, 0, 24, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(chunk, expected, sizeof expected), 0);
    // Cleared so that the 1 expected at the end can come from nowhere but the chunk.
    KX_Game_Core::s_eLevelStatus = 0;
    Tavik_Chunk_Header header;
    ASSERT_TRUE(header.ReadFrom(chunk, 24));
    // All 24 bytes are header, so the body starts at the chunk's end and is empty.
    EXPECT_TRUE(KX_Chunk_GameState::Process(header, chunk + 24, 0));
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, 1);
}

// ---- AI locations -----------------------------------------------------------------------------------

// Coverpoints with these emerge-point counts (each point at x = its running index), spare room for
// coverCapacity coverpoints and two spare emerge points; emergeUsed overrides the stored emerge count.
ChunkWriter& AILocations(ChunkWriter& writer, std::vector<int32_t> emergeCounts, uint32_t coverCapacity,
                         uint32_t emergeUsed) {
    tools::AILocations locations;
    float next = 0.0f;
    for (int32_t count : emergeCounts) {
        tools::AICoverpointRecord record;
        record.position = {next, 0.0f, 1.0f};
        // `next` is both the running emerge-point index and its x. The loop stops at emergeUsed,
        // so the points written never exceed the stored total, whatever the counts ask for. With
        // {2, 0, 3, 2} and 6, the last coverpoint gets one point, index 5. A zero or negative
        // count writes none and leaves `next` alone.
        for (int32_t i = 0; i < count && next < static_cast<float>(emergeUsed); ++i) {
            record.emergePoints.push_back({next, 0.0f, 0.0f});
            next += 1.0f;
        }
        // The count is stored as asked, even when fewer points were written above; this is how a
        // test makes a coverpoint claim more than there is.
        record.emergeCount = count;
        locations.coverpoints.push_back(record);
    }
    locations.coverpointCapacity = coverCapacity;
    locations.emergePointCount = emergeUsed;
    locations.emergePointCapacity = emergeUsed + 2;
    tools::AILocationsWriter::Write(writer, locations);
    return writer;
}

TEST_F(KXChunkParserTest, CoverpointsTakeTheirEmergePointsInOrder) {
    ChunkWriter writer;
    AILocations(writer, {2, 0, 3, 1}, 10, 6);
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(KX_AI_Location_System::s_iMaxCoverpoints, 10);
    // Each first index is the sum of the counts before it: 0, then 2 for the third coverpoint,
    // then 2 + 3 = 5 for the fourth. The second owns none and gets -1 instead of 2.
    const int32_t expectedFirst[] = {0, -1, 2, 5};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(KX_AI_Location_System::s_pxCoverpoints[i].IsInUse()) << i;
        EXPECT_EQ(KX_AI_Location_System::s_pxCoverpoints[i].m_iFirstEmergePoint, expectedFirst[i]) << i;
    }
    for (uint32_t i = 4; i < 10; ++i) {
        EXPECT_FALSE(KX_AI_Location_System::s_pxCoverpoints[i].IsInUse()) << i;
    }
    // Six points are used and the capacity is 6 + 2 = 8, so index 7 is the last spare slot.
    EXPECT_FALSE(KX_AI_Location_System::s_pxEmergePoints[7].IsInUse());
    // Fields come big-endian in file order; the third coverpoint's emerge points are its own.
    const KX_AI_Coverpoint* const third = KX_AI_Location_System::GetCoverpointByIndex(2);
    // Its x is 2 because two emerge points were laid before it. The group and the arc cosine (that
    // of 45 degrees) are not set by AILocations; they are what the writer supplies. Its third
    // emerge point is index 2 + 2 = 4, hence x = 4.
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->m_iAllegianceGroup, 6);
    EXPECT_EQ(third->m_xPosition, Tavik_Vector_3(2, 0, 1));
    EXPECT_NEAR(third->m_fArcCosine, 0.70710677f, 1e-6f);
    EXPECT_EQ(KX_AI_Location_System::s_pxEmergePoints[third->m_iFirstEmergePoint + 2].m_xPosition.x, 4.0f);
    // This coverpoint is in use, as the loop above checked, yet the lookup withholds it; being in
    // use is not enough to be handed out.
    EXPECT_EQ(KX_AI_Location_System::GetCoverpointByIndex(1), nullptr) << "no emerge points and not low";
    EXPECT_EQ(KX_AI_Location_System::GetCoverpointByIndex(4), nullptr) << "spare";
}

// A stored count of 0 or below owns no emerge points and is kept as stored, a negative one too; only the
// pointer is left naming nothing, and such a coverpoint never emerges.
TEST_F(KXChunkParserTest, ACoverpointsStoredEmergeCountIsKeptEvenWhenItOwnsNone) {
    ChunkWriter writer;
    // The -3 must not move the running index. The last coverpoint starts at 2, straight after the
    // first one's two points; adding the -3 in would give -1.
    AILocations(writer, {2, -3, 0, 1}, 4, 3);
    ASSERT_TRUE(Load(writer));
    const int32_t expectedCount[] = {2, -3, 0, 1};
    const int32_t expectedFirst[] = {0, -1, -1, 2};
    for (uint32_t i = 0; i < 4; ++i) {
        const KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[i];
        EXPECT_EQ(point.m_iNumEmergePoints, expectedCount[i]) << i;
        EXPECT_EQ(point.m_iFirstEmergePoint, expectedFirst[i]) << i;
    }
    const KX_AI_Coverpoint& negative = KX_AI_Location_System::s_pxCoverpoints[1];
    EXPECT_FALSE(negative.ShouldEmerge());
    EXPECT_EQ(KX_AI_Location_System::GetCoverpointByIndex(1), nullptr) << "no emerge points and not low";
}

TEST_F(KXChunkParserTest, AILocationsLinkingPastTheEmergePointsOrOverrunningAreRefused) {
    {
        ChunkWriter writer;
        AILocations(writer, {2, 0, 3, 2}, 10, 6);  // the last coverpoint would reach emerge point 7 of 6
        EXPECT_TRUE(Load(writer));
        // The limit is the used count, not the capacity: indices 5 and 6 would fit the 8 slots,
        // but index 6 is not a used point. One bad link refuses the whole chunk, so there are no
        // coverpoints at all, not three good ones.
        EXPECT_EQ(KX_AI_Location_System::s_pxCoverpoints, nullptr);
    }
    {
        ChunkWriter writer;
        // Two counts of 65536 with no records behind them, so accepting them would mean reading
        // far past the chunk.
        writer.BeginUnchecked(ChunkWriter::TagID("ailc"), 0, 0, {}).U32(0x10000).U32(0x10000).U32(4).U32(2).End();
        EXPECT_TRUE(Load(writer)) << "a refused chunk is skipped; the file still loads";
        EXPECT_EQ(KX_AI_Location_System::s_iMaxCoverpoints, 0);
    }
}

// ---- Player setup -----------------------------------------------------------------------------------

TEST_F(KXChunkParserTest, PlayerSetupVersion3ReadsTenShortOverridesForTheHeadersPlayer) {
    ChunkWriter writer;
    // Version 3 has a word ahead of the health. Its value is arbitrary and must be stepped over;
    // read as the health, it would fail the check for 75.
    Begin(writer, "plrd", 3, {1001}).U32(0xDEADBEEF).Float(75.0f);
    for (uint32_t i = 0; i < 10; ++i) {
        // Three words make one override, and the second is the feature: the tenth has 9 + 100 =
        // 109. The player is not in the record, so it has to come from the header's 1001.
        writer.U32(i).U32(i + 100).U32(2);
    }
    writer.End();
    ASSERT_TRUE(Load(writer));
    KX_PlayerSetupData* data = KX_PlayerSetupData::FindDataForPlayer(1001);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_fMaxHealth, 75.0f);
    ASSERT_EQ(KX_Upgradeable_Object::s_uNumFeatureOverrides, 10u);
    EXPECT_EQ(KX_Upgradeable_Object::s_axFeatureOverrides[9].m_uFeature, 109u);
    EXPECT_EQ(KX_Upgradeable_Object::s_axFeatureOverrides[9].m_uPlayerGUID, 1001u);
}

TEST_F(KXChunkParserTest, PlayerSetupVersion7KeepsFortyItemsAndDropsTheRest) {
    ChunkWriter writer;
    // Here the health comes first, followed by a counted list of flags and a counted list of item
    // counts.
    Begin(writer, "plrd", 7, {1000}).Float(50.0f).U32(42);
    for (uint32_t i = 0; i < 42; ++i) {
        writer.U32(i % 2);
    }
    // The two flags past the fortieth must still be read. If the reader stopped at forty, it would
    // take flag 40, which is 0, for this count and load no item counts.
    writer.U32(41);
    for (uint32_t i = 0; i < 41; ++i) {
        writer.U32(i + 1);
    }
    writer.End();
    ASSERT_TRUE(Load(writer));
    KX_PlayerSetupData* data = KX_PlayerSetupData::FindDataForPlayer(1000);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(KX_Upgradeable_Object::s_uNumFeatureOverrides, 0u);
    // Flags are i % 2, so 39 is set and 38 is not; item count 39 is 39 + 1 = 40. Index 39 is the
    // last one kept.
    EXPECT_TRUE(data->m_abItemFlags[39]);
    EXPECT_FALSE(data->m_abItemFlags[38]);
    EXPECT_EQ(data->m_auItemCounts[39], 40u);
}

TEST_F(KXChunkParserTest, PlayerSetupRefusesUnknownVersionsAndOverlongCounts) {
    ChunkWriter writer;
    Begin(writer, "plrd", 8, {1000}).Float(5.0f).End();
    // 0x40000000 times any entry size that is a multiple of four wraps to 0 in 32 bits, so a size
    // check done that way would let this count through.
    Begin(writer, "plrd", 5, {1002}).Float(5.0f).U32(0x40000000u).U32(1).End();
    ASSERT_TRUE(Load(writer));
    EXPECT_EQ(KX_PlayerSetupData::FindDataForPlayer(1000), nullptr);
    EXPECT_EQ(KX_Upgradeable_Object::s_uNumFeatureOverrides, 0u);
}

// ---- Vehicle tracks -----------------------------------------------------------------------------------

void Track(ChunkWriter& writer, uint32_t version, uint32_t points) {
    // The fields lie in separate arrays, one after another, not point by point: positions, four
    // floats each, flags, then speeds. A reader that gets one length wrong misreads everything
    // behind it.
    writer.BeginUnchecked(ChunkWriter::TagID("vtrk"), version, 0, {}).U32(points).String("track_a");
    if (version >= 1) {
        writer.String("track_b");
    }
    for (uint32_t i = 0; i < points; ++i) {
        writer.Float(static_cast<float>(i)).Float(0.0f).Float(1.0f);
    }
    for (uint32_t i = 0; i < points; ++i) {
        writer.Float(0.0f).Float(0.0f).Float(0.0f).Float(1.0f);
    }
    for (uint32_t i = 0; i < points; ++i) {
        writer.U32(i == 0 ? 0x1u : 0u);  // the first section straight
    }
    writer.U32(0x40);  // track flags
    // Speeds per point exist from version 2 on, and the next track's name from version 1 on.
    if (version >= 2) {
        for (uint32_t i = 0; i < points; ++i) {
            writer.Float(2.0f);
        }
    }
    writer.End();
}

TEST_F(KXChunkParserTest, VehicleTracksAtEachVersion) {
    ChunkWriter writer;
    Track(writer, 0, 3);
    Track(writer, 2, 2);
    Track(writer, 3, 2);  // unknown version: skipped
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(KX_Vehicle_Track::s_xList.m_uCount, 2u);
    // The track loaded last heads the list.
    const KX_Vehicle_Track* second = KX_Vehicle_Track::s_xList.m_pxFirst;
    const KX_Vehicle_Track* first = second->m_pxNext;
    ASSERT_NE(first, nullptr);
    // This is the version 0 track. It has no next name, so the hash stays 0 and HasNextTrack is
    // false. It stores no speeds either, yet the array is still there, filled with zeros, so it
    // can be indexed at every version.
    EXPECT_EQ(first->m_uNameHash, Tavik_GetHashID("track_a"));
    EXPECT_EQ(first->m_uNextNameHash, 0u);
    EXPECT_FALSE(first->HasNextTrack());
    EXPECT_EQ(first->GetNumberOfPoints(), 3);
    EXPECT_EQ(first->GetPoints()[2].x, 2.0f);
    EXPECT_EQ(first->m_pfSpeedChanges[2], 0.0f);
    EXPECT_EQ(first->m_puPointFlags[0], 0x1u);
    EXPECT_EQ(first->m_uTrackFlags, 0x40u);
    // The lengths are computed once read: two unit sections.
    EXPECT_NEAR(first->GetTotalLength(), 2.0f, 1e-3f);
    EXPECT_EQ(second->m_uNextNameHash, Tavik_GetHashID("track_b"));
    EXPECT_STREQ(second->m_xNextName.GetText(), "track_b");
    EXPECT_EQ(second->m_pfSpeedChanges[1], 2.0f);
}

TEST_F(KXChunkParserTest, AVehicleTrackWhosePointsAreNotInTheChunkIsRefused) {
    ChunkWriter writer;
    // A million positions would need 12,000,000 bytes, and the body has a single float after the
    // name. The count has to be held against the bytes present.
    writer.BeginUnchecked(ChunkWriter::TagID("vtrk"), 0, 0, {}).U32(1000000).String("t").Float(1.0f).End();
    ASSERT_TRUE(Load(writer));
    EXPECT_EQ(KX_Vehicle_Track::s_xList.m_uCount, 0u);
}

// ---- HUD map, statistics, templates, unknown tags ------------------------------------------------------

TEST_F(KXChunkParserTest, HUDMapVersions) {
    struct Case {
        const char* name;
        uint32_t version;
    };
    for (const Case& c : {Case{"v0", 0}, Case{"v2", 2}, Case{"v4", 4}}) {
        // Every pass writes the same hash and dimensions, so without this a version that failed to
        // load would pass on the previous one's values.
        KX_Digimap_Data::Reset();
        ChunkWriter writer;
        Begin(writer, "hmap", c.version);
        // Below version 3 there is a leading word, and 24 more bytes after the hash. Skipping
        // either wrongly shifts what follows; the hash and dimension checks catch the first.
        if (c.version < 3) {
            writer.U32(1);
        }
        writer.Float(1.0f).Float(2.0f).Float(3.0f).Float(100.0f).Float(50.0f).U32(0x1234);
        if (c.version < 3) {
            writer.Padding(24);
        }
        if (c.version >= 1) {
            writer.U32(1);
        }
        // Version 2 has a counted list of strings where version 3 and later have one string
        // without a count. The north angle follows that string from version 4, so its check also
        // shows that the string was passed correctly.
        if (c.version == 2) {
            writer.U32(2).String("a").String("b");
        } else if (c.version >= 3) {
            writer.String("map");
        }
        if (c.version >= 4) {
            writer.Float(0.5f);
        }
        writer.End();
        ASSERT_TRUE(Load(writer)) << c.name;
        EXPECT_EQ(KX_Digimap_Data::s_uMapTextureHash, 0x1234u) << c.name;
        EXPECT_EQ(KX_Digimap_Data::s_xMapDimensions.y, 50.0f) << c.name;
        EXPECT_EQ(KX_Digimap_Data::s_bPortrait, c.version >= 1) << c.name;
        EXPECT_EQ(KX_Digimap_Data::s_fNorthAngle, c.version >= 4 ? 0.5f : 0.0f) << c.name;
    }
}

TEST_F(KXChunkParserTest, GameStatsTakesItsBlockAtVersion0Only) {
    ChunkWriter writer;
    Begin(writer, "gsts", 0).U32(11).Float(11.0f).Padding(56, 0).End();
    // Placed second on purpose: if version 1 were accepted, its 22 would overwrite the 11.
    Begin(writer, "gsts", 1).U32(11).Float(22.0f).Padding(56, 0).End();
    ASSERT_TRUE(Load(writer));
    EXPECT_EQ(KX_GameStats::s_fTimeTaken, 11.0f);
}

TEST_F(KXChunkParserTest, GameStatsReadsAnOlderSixtyByteBlockWithoutRunningIntoTheNextChunk) {
    ChunkWriter writer;
    // The body is 4 + 4 + 52 = 60 bytes, against 64 in the test above. A reader that took 64
    // regardless would swallow the first four bytes of the next chunk, so the level status is
    // checked as well.
    Begin(writer, "gsts", 0).U32(10).Float(7.0f).Padding(52, 0).End();
    Begin(writer, "gmst", 3, {1, 0xFFFFFFFFu}).End();
    ASSERT_TRUE(Load(writer));
    EXPECT_EQ(KX_GameStats::s_fTimeTaken, 7.0f);
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, 1);
}

TEST_F(KXChunkParserTest, NPCTemplatesLoadAtVersion8WithTheirHashesRecomputed) {
    // A record is 124 bytes with the name at its front, zero-filled behind. The hash expected at
    // the end is computed from the name, so keeping the stored one would fail.
    auto templateRecord = [](const char* name) {
        std::vector<uint8_t> record(124, 0);
        std::memcpy(record.data(), name, std::strlen(name));
        record[35] = 0x55;  // a stale hash
        return record;
    };
    {
        ChunkWriter writer;
        Begin(writer, "npct", 7, {1}).Bytes(templateRecord("grunt")).End();
        ASSERT_TRUE(Load(writer));
        EXPECT_EQ(KX_AI_NPCTemplate_System::s_uNumTemplates, 0u);
    }
    {
        ChunkWriter writer;
        // Five records would be 620 bytes, but 124 are there. Nothing is kept, not even the one
        // complete record.
        Begin(writer, "npct", 8, {5}).Bytes(templateRecord("grunt")).End();  // count beyond the chunk
        ASSERT_TRUE(Load(writer));
        EXPECT_EQ(KX_AI_NPCTemplate_System::s_uNumTemplates, 0u);
    }
    ChunkWriter writer;
    Begin(writer, "npct", 8, {2}).Bytes(templateRecord("grunt")).Bytes(templateRecord("sniper")).End();
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(KX_AI_NPCTemplate_System::s_uNumTemplates, 2u);
    const KX_AI_NPCTemplate* sniper = KX_AI_NPCTemplate_System::GetTemplateByName("sniper");
    ASSERT_NE(sniper, nullptr);
    EXPECT_EQ(sniper->GetNameHash(), Tavik_GetHashID("sniper"));
}

TEST_F(KXChunkParserTest, AnUnknownTagBetweenGameChunksIsSkipped) {
    ChunkWriter writer;
    Begin(writer, "gmst", 3, {1, 0xFFFFFFFFu}).End();
    // The loader can get past this only by its stored size. The status shows the chunk before it
    // was read, and the time of 33 shows reading resumed exactly at the next header.
    Begin(writer, "zzzz", 0).U32(7).U32(8).End();
    Begin(writer, "gsts", 0).U32(11).Float(33.0f).Padding(56, 0).End();
    ASSERT_TRUE(Load(writer));
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, 1);
    EXPECT_EQ(KX_GameStats::s_fTimeTaken, 33.0f);
}

// ---- The registry the owners fill -----------------------------------------------------------------

TEST_F(KXChunkParserTest, EveryGameTagIsRegisteredWithItsHeaderSize) {
    struct Case {
        const char* tag;
        uint32_t headerSize;
    };
    // Sizes are 16 bytes plus four per extra word: the player for plrd and the record count for
    // npct make 20, and the two words of gmst make 24.
    const Case cases[] = {{"ailc", 16}, {"plrd", 20}, {"vtrk", 16}, {"hmap", 16},
                          {"gsts", 16}, {"subt", 16}, {"npct", 20}, {"gmst", 24}};
    for (const Case& c : cases) {
        const KX_GameChunkTag* entry = KX_ChunkParser_FindTag(ChunkWriter::TagID(c.tag));
        ASSERT_NE(entry, nullptr) << c.tag;
        EXPECT_EQ(entry->uHeaderSize, c.headerSize) << c.tag;
        EXPECT_NE(entry->pfnReader, nullptr) << c.tag;
    }
    // The checkpoint-only music chunk is read from save blocks, never from a level file.
    EXPECT_EQ(KX_ChunkParser_FindTag(ChunkWriter::TagID("kxmm")), nullptr);
}

struct SeenHeader {
    int calls = 0;
    uint32_t extraWord = 0;
    uint32_t firstBodyWord = 0;
};
// The registry holds plain function pointers, which carry no state, so the reader below has to
// report through a global.
SeenHeader g_seen;

// Extra word 0 exists because the replacement is registered with a 20-byte header. The result of
// the read is passed on, so a body too short for one word counts as a failure.
bool RecordingReader(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    ++g_seen.calls;
    g_seen.extraWord = header.GetExtraWord(0);
    return stream.ReadU32(g_seen.firstBodyWord);
}

TEST_F(KXChunkParserTest, AReaderRegisteredAgainReplacesTheOwnersUntilPutBack) {
    const uint32_t id = ChunkWriter::TagID("gmst");
    const KX_GameChunkTag* owner = KX_ChunkParser_FindTag(id);
    ASSERT_NE(owner, nullptr);
    // Copied by value, since the entry behind the pointer may no longer hold the owner's reader
    // once the replacement is registered.
    const KX_GameChunkTag original = *owner;
    // The size is 20, not the owner's 24, to show that it comes from the entry. The chunk below
    // has one extra word, so 0xABCD is its body; with 24 it would be taken as a second header
    // word.
    const KX_GameChunkTag replacement = {id, 20, &RecordingReader};
    ASSERT_TRUE(KX_ChunkParser_RegisterTags(&replacement, 1));

    g_seen = {};
    {
        ChunkWriter writer;
        Begin(writer, "gmst", 3, {1}).U32(0xABCD).End();
        ASSERT_TRUE(Load(writer));
    }
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.extraWord, 1u) << "the replacement's header size was used";
    EXPECT_EQ(g_seen.firstBodyWord, 0xABCDu);
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, 0) << "the owner's reader did not run";

    // SetUp does not restore the registry, so the owner must be put back here or later tests that
    // load gmst would reach the recording reader.
    ASSERT_TRUE(KX_ChunkParser_RegisterTags(&original, 1));
    ChunkWriter writer;
    Begin(writer, "gmst", 3, {1, 0xFFFFFFFFu}).End();
    ASSERT_TRUE(Load(writer));
    // Still 1 after a second load: the replacement did not run again, and the status of 1 shows
    // that the owner's reader did.
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, 1);
}

}  // namespace KX_ChunkParser_test_scope
}  // namespace
