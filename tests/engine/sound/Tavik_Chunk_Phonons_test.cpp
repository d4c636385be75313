/*
 * Builds phonon chunks for chosen versions, loads them through the level file fixture and checks
 * what the phonon system then holds. WriteRecord lays the fields out in one fixed order and cuts
 * the tail, WritePhonons wraps records in a chunk, and Find and Count look into the static
 * handler. That handler and the counter for automatic keys are shared by all tests, so the fixture
 * resets both before a test and the loops reset the handler between cases.
 */
#include "engine/sound/Tavik_Chunk_Phonons.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "engine/sound/Tavik_Phonon_System.h"
#include "tests/engine/resource/LevelFileFixture.h"

namespace {
namespace Tavik_Chunk_Phonons_test_scope {

using tools::ChunkWriter;

// One bit per option, from bit 31 down to bit 24. A bit may be set in a record whose version does
// not read it yet; the test of the flag bits relies on that.
constexpr uint32_t kLooped = 1u << 31, kSpatial = 1u << 30, kCuboid = 1u << 29, kRandomStart = 1u << 28,
                   kActive = 1u << 27, kUseBox = 1u << 26, kUseOrient = 1u << 25, kInvertBox = 1u << 24;

// The fields a test varies; WriteRecord fills in the rest with fixed numbers. A key of 999 stands
// for a record without a key of its own: version 6 reads keys, yet a record with 999 ends up under
// an automatic one.
struct Record {
    uint32_t soundID = 0x1111;
    uint32_t flags = 0;
    uint32_t key = 999;
    float x = 1.0f;
};

Record R(uint32_t key = 999, float x = 1.0f, uint32_t flags = 0) {
    Record record;
    record.key = key;
    record.x = x;
    record.flags = flags;
    return record;
}

// One record as a version stores it: every field is written and the record cut to the version's size.
void WriteRecord(ChunkWriter& writer, uint32_t version, const Record& record, bool withName) {
    std::vector<uint8_t> bytes;
    auto Word = [&bytes](uint32_t value) {
        // Highest byte first: 0x1111 becomes 00 00 11 11.
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
    };
    auto Float = [&Word](float value) { Word(std::bit_cast<uint32_t>(value)); };
    Word(record.soundID);
    Float(record.x), Float(2.0f), Float(3.0f), Float(4.0f), Float(8.0f);  // position, inner and outer radius
    Float(0.5f), Float(2.5f);                                             // delays
    Word(0xFFFFFFFF);                                                     // not used
    Float(0.1f), Float(0.9f), Float(0.8f), Float(1.2f);                   // volumes and pitches
    Word(record.flags);
    Float(1.0f), Float(2.0f), Float(3.0f), Float(3.0f), Float(4.0f), Float(12.0f);  // cuboid extents
    Word(record.key);
    Float(-1.0f), Float(1.0f), Float(-2.0f), Float(2.0f), Float(-3.0f), Float(3.0f);  // bounding box
    Float(0.0f), Float(0.0f), Float(0.6f), Float(0.8f);                               // orientation
    Word(0);
    // Cutting the tail gives the shorter layouts because their fields come first: 56 bytes end
    // after the flags, 80 after the cuboid extents, 84 after the key, 108 after the bounding box,
    // 124 after the orientation and 128 after the last word. A field inserted further up would
    // shift all that follow it.
    bytes.resize(Tavik_Chunk_Phonons::GetRecordSize(version));
    writer.Bytes(bytes);
    if (withName) writer.String("emitter name");
}

void WritePhonons(ChunkWriter& writer, uint32_t version, const std::vector<Record>& records, bool withNames = false,
                  uint32_t claimed = 0xFFFFFFFFu) {
    // The third argument says whether names follow the records, so it has to agree with what
    // WriteRecord appends.
    writer.Begin("PHON", version, withNames ? 1 : 0,
                 {claimed != 0xFFFFFFFFu ? claimed : static_cast<uint32_t>(records.size())});
    for (const Record& record : records) WriteRecord(writer, version, record, withNames);
    writer.End();
}

class PhononsChunkTest : public LevelFileTest {
protected:
    void SetUp() override {
        LevelFileTest::SetUp();
        Tavik_Phonon_System::Initialise();
        Tavik_Phonon_System::Reset();
        // Tests look for keys 100000 and 100001 by number, so the counter has to start from the
        // same value whatever ran before.
        Tavik_Phonon_System::s_uNextGuid = Tavik_Phonon_System::FIRST_AUTOMATIC_GUID;
        Watch("PHON");
    }
    void TearDown() override {
        Tavik_Phonon_System::Shutdown();
        LevelFileTest::TearDown();
    }
    static Tavik_Phonon* Find(uint32_t key) { return Tavik_Phonon_System::s_xHandler.GetDataByHash(key); }
    static uint32_t Count() { return Tavik_Phonon_System::s_xHandler.GetNumPhonons(); }
};

TEST_F(PhononsChunkTest, VersionFiveReadsEightyByteRecordsUnderAutomaticKeys) {
    ChunkWriter writer;
    // Both records are given key 999, but 80 bytes end before the key, so it never reaches the
    // chunk.
    WritePhonons(writer, 5, {R(999, 1.0f, kCuboid | kLooped), R(999, 7.0f)});
    ASSERT_TRUE(LoadOne(writer));
    ASSERT_EQ(Count(), 2u);
    const Tavik_Phonon* first = Find(100000);
    const Tavik_Phonon* second = Find(100001);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_xPosition.x, 7.0f) << "the second record starts 80 bytes after the first";
    EXPECT_EQ(first->m_xCuboidOuterExtent.z, 12.0f);
    EXPECT_TRUE(first->m_bCuboidFalloff);
    EXPECT_TRUE(first->m_bActiveAtStart) << "active at start before version 6";
    // The length of (3, 4, 12) is sqrt(9 + 16 + 144) = 13; the outer radius in the same record is
    // 8.
    EXPECT_FLOAT_EQ(first->m_fLargestRadius, 13.0f) << "the cuboid's outer extent (3, 4, 12)";
    EXPECT_EQ(second->m_fLargestRadius, 8.0f) << "the outer radius without the cuboid";
    EXPECT_EQ(first->m_xOrientation.w, 1.0f);
    EXPECT_EQ(first->m_xBoundingBox.maxX, 0.0f);
}

TEST_F(PhononsChunkTest, EachVersionReadsItsRecordSizeAndTakesDefaultsForTheRest) {
    struct Case {
        uint32_t version;
        uint32_t recordSize;
        bool keyRead;
        bool extentsRead;
        bool boxRead;
        bool orientationRead;
    };
    // Version 0 has a record as long as version 8's, yet its key, extents, box and orientation are
    // not taken from the bytes. The size alone does not tell which fields count.
    const Case cases[] = {
        {0, 124, false, false, false, false}, {4, 56, false, false, false, false},
        {5, 80, false, true, false, false},   {6, 84, true, true, false, false},
        {7, 108, true, true, true, false},    {8, 124, true, true, true, true},
        {10, 124, true, true, true, true},    {11, 128, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Tavik_Phonon_System::Reset();
        Tavik_Phonon_System::s_uNextGuid = Tavik_Phonon_System::FIRST_AUTOMATIC_GUID;
        EXPECT_EQ(Tavik_Chunk_Phonons::GetRecordSize(c.version), c.recordSize);
        ChunkWriter writer;
        // With names on, the second record starts after the first one's name, so its x of 6 is
        // found when the reader steps over that name.
        WritePhonons(writer, c.version, {R(42, 5.0f), R(43, 6.0f)}, true);
        ASSERT_TRUE(LoadOne(writer));
        ASSERT_EQ(Count(), 2u);
        const Tavik_Phonon* first = Find(c.keyRead ? 42 : 100000);
        const Tavik_Phonon* second = Find(c.keyRead ? 43 : 100001);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->m_xPosition.x, 6.0f);
        // 5 and 10 are the defaults; the record's radii are 4 and 8, so the extents are not taken
        // from those.
        EXPECT_EQ(first->m_xCuboidInnerExtent.x, c.extentsRead ? 1.0f : 5.0f);
        EXPECT_EQ(first->m_xCuboidOuterExtent.x, c.extentsRead ? 3.0f : 10.0f);
        EXPECT_EQ(first->m_xBoundingBox.minZ, c.boxRead ? -3.0f : 0.0f);
        EXPECT_EQ(first->m_xOrientation.z, c.orientationRead ? 0.6f : 0.0f);
        EXPECT_EQ(first->m_xOrientation.w, c.orientationRead ? 0.8f : 1.0f);
        EXPECT_EQ(first->m_fDelayTimer, 0.5f) << "the minimum delay starts the timer";
        EXPECT_EQ(first->m_fMaxPitch, 1.2f);
    }
}

TEST_F(PhononsChunkTest, FlagBitsCountFromTheVersionThatCarriesThem) {
    const uint32_t all = kLooped | kSpatial | kCuboid | kRandomStart | kActive | kUseBox | kUseOrient | kInvertBox;
    struct Case {
        uint32_t version;
        uint32_t flags;
        bool cuboid, active, useBox, useOrient, randomStart;
    };
    // Version 4 has all bits set and still gets no cuboid, box, orientation or random start.
    // Version 6 has none set, which shows that the active bit is now read: in versions 4 and 5 the
    // phonon is active by default.
    const Case cases[] = {
        {4, all, false, true, false, false, false}, {5, all, true, true, false, false, false},
        {6, 0, false, false, false, false, false},  {7, all, true, true, true, false, false},
        {8, all, true, true, true, true, false},    {9, all, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Tavik_Phonon_System::Reset();
        ChunkWriter writer;
        WritePhonons(writer, c.version, {R(7, 1.0f, c.flags)});
        ASSERT_TRUE(LoadOne(writer));
        ASSERT_EQ(Count(), 1u);
        // The counter is not put back between these cases, so an automatic key is found as the one
        // handed out last.
        Tavik_Phonon* phonon = Find(c.version >= 6 ? 7 : Tavik_Phonon_System::s_uNextGuid - 1);
        ASSERT_NE(phonon, nullptr);
        EXPECT_EQ(phonon->m_bLooped, c.flags != 0);
        EXPECT_EQ(phonon->m_bSpatial, c.flags != 0);
        EXPECT_EQ(phonon->m_bInvertBoundingBox, c.flags != 0);
        EXPECT_EQ(phonon->m_bCuboidFalloff, c.cuboid);
        EXPECT_EQ(phonon->m_bActiveAtStart, c.active);
        EXPECT_EQ(phonon->m_bUseBoundingBox, c.useBox);
        EXPECT_EQ(phonon->m_bUseOrientation, c.useOrient);
        EXPECT_EQ(phonon->m_bRandomStartDelay, c.randomStart);
    }
}

TEST_F(PhononsChunkTest, ATakenKeyDropsItsRecordAndAutomaticKeysSkipTakenOnes) {
    ChunkWriter writer;
    // The second record is dropped for its taken key. The third needs an automatic key, finds
    // 100000 in use and gets 100001.
    WritePhonons(writer, 6, {R(100000, 1.0f), R(100000, 2.0f), R(999, 3.0f)});
    ASSERT_TRUE(LoadOne(writer));
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(Find(100000)->m_xPosition.x, 1.0f) << "the first record under a key keeps it";
    ASSERT_NE(Find(100001), nullptr);
    EXPECT_EQ(Find(100001)->m_xPosition.x, 3.0f);
}

TEST_F(PhononsChunkTest, MalformedChunksAreRefusedWithoutReadingPastThem) {
    struct Case {
        const char* name;
        uint32_t claimed;
        int written;
        bool names;
        bool cutName;
    };
    // 0x40000000 records of 124 bytes are 31 * 2^32 bytes, which is 0 in 32 bits, so a size check
    // done in 32 bits would let that count through.
    const Case cases[] = {
        {"more records claimed than written", 3, 2, false, false},
        {"a count that would overflow", 0x40000000u, 1, false, false},
        {"a name without its end", 1, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Phonon_System::Reset();
        ChunkWriter writer;
        writer.Begin("PHON", 8, c.names ? 1 : 0, {c.claimed});
        for (int i = 0; i < c.written; ++i) WriteRecord(writer, 8, R(static_cast<uint32_t>(i)), false);
        // The length 7 leaves out the literal's closing zero, so the name runs into the end of the
        // chunk.
        if (c.cutName) writer.Bytes("abcdefg", 7);
        writer.End();
        EXPECT_FALSE(LoadOne(writer));
        // In the first case two whole records come before the gap, and they must not stay behind
        // either.
        EXPECT_EQ(Count(), 0u);
    }
}

}  // namespace Tavik_Chunk_Phonons_test_scope
}  // namespace
