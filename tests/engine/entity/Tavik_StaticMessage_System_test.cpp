// Static messages: the static-message chunk in all its versions, firing blocks with delays and
// probabilities, the queue of 100 and its overflow, pause, deleted blocks, and the queue's save chunk.
#include "engine/entity/Tavik_StaticMessage_System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Chunk_StaticMessages.h"
#include "engine/entity/Tavik_Chunk_StaticMessages_InGame.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tools/lib/EntityFileWriter.h"

namespace entity_test {
namespace Tavik_StaticMessage_System_test_scope {
namespace {

using tools::StaticMessageChunk;
using tools::StaticMessageRecord;
using Strings = std::vector<std::string>;
using Block = std::vector<StaticMessageRecord>;

// GUID of the entity that receives the test messages. To and the version rows address their
// messages to it.
constexpr uint32_t kTarget = 4000;

Tavik_StaticMessage_Handler& Handler() { return Tavik_StaticMessage_System::s_xHandler; }

// Runs the chunk's reader over one written SMSG chunk.
bool Read(const StaticMessageChunk& chunk) {
    // The chunk is written by the tools' own writer and read by the engine, so these tests also
    // hold the two sides to one format.
    tools::ChunkWriter writer;
    tools::EntityFileWriter::StaticMessages(writer, chunk);
    Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
    Tavik_Chunk_Header header;
    if (!stream.ReadChunk_GetNextID(header) || !stream.ReadChunk_GetNextHeader(header, 20)) {
        return false;
    }
    // The reader's verdict is passed on unchanged. Tests of refused chunks rely on false, and most
    // others stop at once if the read fails.
    return Tavik_Chunk_StaticMessages(header).Process(stream);
}

// A server entity that records each message with its source and first data byte.
class Recorder : public TestServer {
public:
    // The GUID passed here is what ties the entity to the messages: records sent to kTarget end up
    // in its HandleMessage.
    Recorder() : TestServer(9, kTarget, "target") {}
    bool HandleMessage(const Tavik_Message* message) override {
        std::string line = "got " + std::to_string(message->m_usID) + " from " + std::to_string(message->m_uSource);
        // The size is checked before the first byte is read, as a message without data has nothing
        // to point at. Three bytes starting with 42 give the ending " data 3:42".
        if (message->m_uSize > 0) {
            line += " data " + std::to_string(message->m_uSize) + ":" + std::to_string(message->m_pData[0]);
        }
        Record(line);
        return true;
    }
};

class StaticMessages : public EntityWorld {
protected:
    // The entity world comes first and the recorder last, because the recorder is an entity and
    // needs the world to exist. TearDown shuts the message system down before the world goes.
    void SetUp() override {
        EntityWorld::SetUp();
        Tavik_StaticMessage_System::Initialise();
        Tavik_Random::Initialise();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        // The pointer is not kept: the tests reach the recorder only through its GUID and read
        // what it recorded from Events().
        new Recorder();
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_StaticMessage_System::Shutdown();
        EntityWorld::TearDown();
    }
    // Plays one frame. The step is stored as the game time of the frame, which is what the queue
    // counts down by, so a step of zero acts as a paused frame.
    static void Frame(float step) {
        Tavik_Timers::s_fGameTime = step;
        Tavik_StaticMessage_System::Update();
    }
    // The defaults, no delay and probability 1, make a message that is sent at once and without a
    // random draw. Tests then change only what they are about.
    static StaticMessageRecord To(uint16_t id, float delay = 0.0f, float probability = 1.0f) {
        StaticMessageRecord record;
        record.id = id;
        record.destination = kTarget;
        record.delay = delay;
        record.probability = probability;
        return record;
    }

    float m_fSavedStep = 0.0f;
};

// ---- Reading the chunk ------------------------------------------------------------------------------------

struct VersionRow {
    // Doubles as the name of the test instance, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* label;
    uint16_t version;
    // Whether the writer pads the block counts. The flag is tried both with and without the extra
    // bytes.
    bool padded;
    // Whether the writer is asked for the extra bytes. The row named V3ExtraFlagIgnored sets it at
    // version 3 and expects the same result as without it.
    bool extra;
    uint32_t set;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const VersionRow& row, std::ostream* out) { *out << row.label; }

class StaticMessageVersions : public StaticMessages, public testing::WithParamInterface<VersionRow> {};

// Versions add fields step by step: data from 1, the set number from 2, delays from 3 and
// probabilities from 5. Whatever a version lacks must read as a delay of 0, a probability of 1 and
// no data.
TEST_P(StaticMessageVersions, EveryVersionReadsItsFieldsAndDefaultsTheRest) {
    const VersionRow& row = GetParam();
    const StaticMessageRecord first{
        .id = 11, .destination = kTarget, .delay = 0.25f, .probability = 0.5f, .data = {7, 8, 9, 10, 11}};
    const StaticMessageRecord second{.id = 12, .destination = 2, .delay = 1.5f, .probability = 0.75f, .data = {}};
    const StaticMessageRecord third{.id = 13, .destination = 77, .delay = 2.0f, .probability = 0.0f, .data = {1}};
    // The empty block in the middle checks that the reader keeps block numbers in step: the third
    // message must end up in block 2, not in block 1.
    ASSERT_TRUE(Read({.version = row.version,
                      .paddedCounts = row.padded,
                      .extraBytes = row.extra,
                      .set = row.set,
                      .blocks = {{first, second}, {}, {third}}}));

    // Before version 2 the chunk names no set, and its blocks go to set 0.
    const Tavik_StaticMessageSet& set = Handler().GetSet(row.version >= 2 ? row.set : 0);
    ASSERT_EQ(set.GetBlockCount(), 3);
    EXPECT_EQ(set.GetMessageCount(0), 2);
    EXPECT_EQ(set.GetMessageCount(1), 0);
    EXPECT_EQ(set.GetBlock(1), nullptr) << "an empty block gets no storage";
    ASSERT_EQ(set.GetMessageCount(2), 1);

    const uint16_t v = row.version;
    const Tavik_StaticMessage& a = set.GetBlock(0)[0];
    const Tavik_StaticMessage& c = set.GetBlock(2)[0];
    EXPECT_EQ(a.m_usMessageID, 11);
    EXPECT_EQ(a.m_uDestination, kTarget);
    // This message follows the one with five data bytes. If the reader stepped over five bytes
    // instead of the padded eight, the destination would be read from the wrong place.
    EXPECT_EQ(set.GetBlock(0)[1].m_uDestination, 2u);
    EXPECT_EQ(c.m_usMessageID, 13);
    EXPECT_EQ(c.m_uDestination, 77u);
    EXPECT_EQ(a.m_fDelay, v >= 3 ? 0.25f : 0.0f);
    // The last message is checked too, since a field of the wrong size early in the chunk shifts
    // everything that comes after it.
    EXPECT_EQ(c.m_fDelay, v >= 3 ? 2.0f : 0.0f);
    EXPECT_EQ(a.m_fProbability, v >= 5 ? 0.5f : 1.0f);
    EXPECT_EQ(c.m_fProbability, v >= 5 ? 0.0f : 1.0f);
    if (v >= 1) {
        // Fatal, because the bytes are read just below. The stored size stays 5 while the last
        // real byte, 11, is found at index 4.
        ASSERT_EQ(a.m_usDataSize, 5) << "five data bytes are read as eight and keep their size";
        ASSERT_NE(a.m_pData, nullptr);
        EXPECT_EQ(a.m_pData[4], 11);
        EXPECT_EQ(c.m_pData[0], 1);
    } else {
        EXPECT_EQ(a.m_usDataSize, 0);
        EXPECT_EQ(a.m_pData, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, StaticMessageVersions,
    testing::Values(VersionRow{"V0", 0, false, false, 0}, VersionRow{"V1", 1, false, false, 0},
                    VersionRow{"V2Set1", 2, false, false, 1}, VersionRow{"V2PaddedCounts", 2, true, false, 1},
                    VersionRow{"V3", 3, false, false, 0}, VersionRow{"V4ExtraBytes", 4, false, true, 0},
                    VersionRow{"V5", 5, false, false, 1}, VersionRow{"V5PaddedWithExtraBytes", 5, true, true, 0},
                    VersionRow{"V3ExtraFlagIgnored", 3, false, true, 0}),
    [](const testing::TestParamInfo<VersionRow>& info) { return info.param.label; });

TEST_F(StaticMessages, ASetOfTwoOrMoreAndUnknownVersionsAreRefusedChangingNothing) {
    // Loads one known block first, so that a refused chunk which had already cleared or replaced
    // the set would be noticed.
    ASSERT_TRUE(Read({.version = 2, .set = 0, .blocks = {{To(1)}}}));
    EXPECT_FALSE(Read({.version = 2, .set = 2, .blocks = {{To(2)}, {To(3)}}}));
    // Version 6 is one past the newest known. The refused chunks hold two blocks, so the count of
    // 1 below can only come from the first chunk.
    EXPECT_FALSE(Read({.version = 6, .set = 0, .blocks = {{To(2)}, {To(3)}}}));
    EXPECT_EQ(Handler().GetSet(0).GetBlockCount(), 1);
    EXPECT_EQ(Handler().GetSet(0).GetBlock(0)[0].m_usMessageID, 1);
}

struct OversizedRow {
    const char* label;
    // A plain function pointer is enough, since the lambdas in the table capture nothing. Each
    // writes a whole chunk whose counts promise more than it holds.
    void (*write)(tools::ChunkWriter& chunks);
};

void PrintTo(const OversizedRow& row, std::ostream* out) { *out << row.label; }

class StaticMessageCounts : public StaticMessages, public testing::WithParamInterface<OversizedRow> {};

TEST_P(StaticMessageCounts, CountsTheChunkCannotHoldAreRefusedBeforeAllocating) {
    // Fills the set beforehand, so that finding it empty at the end shows the refusal cleared it.
    // This differs from a bad set number or version, which leaves the old blocks in place.
    ASSERT_TRUE(Read({.version = 5, .set = 0, .blocks = {{To(1)}}}));
    tools::ChunkWriter chunks;
    GetParam().write(chunks);
    Tavik_Chunk_Memory_Stream stream(chunks.Data().data(), static_cast<uint32_t>(chunks.Size()));
    Tavik_Chunk_Header header;
    ASSERT_TRUE(stream.ReadChunk_GetNextID(header) && stream.ReadChunk_GetNextHeader(header, 20));
    EXPECT_FALSE(Tavik_Chunk_StaticMessages(header).Process(stream));
    EXPECT_EQ(Handler().GetSet(0).GetBlockCount(), 0) << "a refused chunk leaves its set empty";
}

INSTANTIATE_TEST_SUITE_P(
    Counts, StaticMessageCounts,
    testing::Values(
        OversizedRow{"BlockCount", [](tools::ChunkWriter& c) { c.Begin("SMSG", 5, 0, {60000}).U32(0).U8(1).End(); }},
        OversizedRow{"MessageCount",
                     [](tools::ChunkWriter& c) { c.Begin("SMSG", 5, 0, {1}).U32(0).U8(255).U32(0).U32(0).End(); }},
        OversizedRow{
            "DataSize",
            [](tools::ChunkWriter& c) {
                // The record carries four data bytes while its size field claims 60000, so a
                // reader that trusted the field would run far past the chunk.
                tools::EntityFileWriter::StaticMessages(
                    c, {.version = 5,
                        .set = 0,
                        .blocks = {{StaticMessageRecord{.id = 1, .data = {1, 2, 3, 4}, .dataSizeField = 60000}}}});
            }},
        OversizedRow{"RecordCutShort",
                     [](tools::ChunkWriter& c) {
                         // Two blocks of one message each are promised, but only four words follow
                         // the two counts. The total is wrong by a record, not wildly, which a
                         // coarse check on large counts would miss.
                         c.Begin("SMSG", 5, 0, {2}).U32(0).U8(1).U8(1).U32(0).U32(0).U32(0).U32(0).End();
                     }}),
    [](const testing::TestParamInfo<OversizedRow>& info) { return info.param.label; });

// ---- Sending ------------------------------------------------------------------------------------------------

TEST_F(StaticMessages, UndelayedMessagesGoOutAtOnceFromTheSource) {
    StaticMessageRecord withData = To(21);
    withData.data = {42, 0, 0};
    ASSERT_TRUE(Read({.version = 5, .set = 1, .blocks = {{To(20), withData}}}));
    // Block numbers from 30000 up address set 1, so 30000 is its block 0. The third argument is an
    // extra delay, zero here, and so both messages arrive during the call itself.
    Handler().SendMessages(30000, 1234, 0.0f);
    EXPECT_EQ(Events(), (Strings{"got 20 from 1234", "got 21 from 1234 data 3:42"}));
    Events().clear();
    Handler().SendMessages(0, 1234, 0.0f);      // set 0 holds no blocks
    // Set 1 holds one block, so its block 1 does not exist. Such numbers are ignored silently, as
    // is 0xFFFF, which stands for no block.
    Handler().SendMessages(30001, 1234, 0.0f);  // past the set's count
    Handler().SendMessages(0xFFFF, 1234, 0.0f);
    EXPECT_EQ(Events(), Strings{});
    // Every message taken for sending has been given back, including the one with data.
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(StaticMessages, DelayedMessagesCountDownInGameTimeAndWaitWhilePaused) {
    ASSERT_TRUE(Read({.version = 5, .set = 0, .blocks = {{To(30)}}}));
    // The message itself has no delay, so all of the 0.5 s comes from the caller. The two are
    // added, and any positive sum puts the message in the queue.
    Handler().SendMessages(0, 1, 0.5f);
    EXPECT_EQ(Handler().GetQueuedCount(), 1u);
    EXPECT_EQ(Events(), Strings{});
    Frame(0.25f);
    Frame(0.0f);  // paused: no count-down
    Frame(0.0f);
    EXPECT_EQ(Events(), Strings{});
    // The two steps of 0.25 add up to exactly 0.5, so this also shows that a message is due when
    // its remaining time reaches zero, not only when it falls below.
    Frame(0.25f);
    EXPECT_EQ(Events(), (Strings{"got 30 from 1"}));
    EXPECT_EQ(Handler().GetQueuedCount(), 0u);
}

TEST_F(StaticMessages, MessagesDueInOneFrameGoMostOverdueFirstThenByIndex) {
    ASSERT_TRUE(Read({.version = 5, .set = 0, .blocks = {{To(1, 0.3f), To(2, 0.1f), To(3, 0.3f), To(4, 0.2f)}}}));
    Handler().SendMessages(0, 7, 0.0f);
    // After one second the remaining times are -0.7, -0.9, -0.7 and -0.8. Message 2 is the most
    // overdue, then 4, and the tie between 1 and 3 goes to the lower queue index.
    Frame(1.0f);
    EXPECT_EQ(Events(), (Strings{"got 2 from 7", "got 4 from 7", "got 1 from 7", "got 3 from 7"}));
}

TEST_F(StaticMessages, TheEntitySystemSendsDueMessagesBeforeUpdatingEntities) {
    ASSERT_TRUE(Read({.version = 5, .set = 0, .blocks = {{To(50, 0.1f)}}}));
    new TestServer(3, 4001, "other");
    Handler().SendMessages(0, 7, 0.0f);
    Tavik_Timers::s_fGameTime = 0.2f;
    // Uses the entity system's own update instead of Frame, because the order between the two
    // systems is the point. The queued message must be handled before either entity gets its
    // update.
    Tavik_Entity_System::Update();
    EXPECT_EQ(Events(), (Strings{"got 50 from 7", "update other", "update target"}));
}

TEST_F(StaticMessages, ProbabilityDrawsFromTheSharedGeneratorUnlessItIsOne) {
    ASSERT_TRUE(
        Read({.version = 5, .set = 0, .blocks = {{To(60, 0.0f, 1.0f)}, {To(61, 0.0f, 0.0f)}, {To(62, 0.0f, 0.5f)}}}));
    // A known seed lets the next check see whether the generator moved at all.
    Tavik_Random::s_xSharedGenerator.Seed(12345, 678);
    Handler().SendMessages(0, 1, 0.0f);
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, 12345u) << "probability 1.0 draws nothing";

    // A generator at zero draws exactly 0.0, which even probability 0.0 lets through.
    Tavik_Random::s_xSharedGenerator.Seed(0, 0);
    Handler().SendMessages(1, 1, 0.0f);
    Tavik_Random::s_xSharedGenerator.Seed(12345, 678);
    // With this seed the draw is above zero, so a probability of 0.0 stops the message. Only one
    // 61 appears in the events, from the call with the zeroed generator.
    Handler().SendMessages(1, 1, 0.0f);
    EXPECT_EQ(Events(), (Strings{"got 60 from 1", "got 61 from 1"}));

    // Probability 0.5: sent exactly when the draw is at most 0.5.
    Events().clear();
    // The copy runs through the same numbers as the shared generator without disturbing it, so the
    // expected total can be worked out alongside. This holds only if each message takes exactly
    // one draw.
    Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
    int expected = 0;
    for (int i = 0; i < 40; ++i) {
        expected += copy.GetUniformFloat() <= 0.5f ? 1 : 0;
        Handler().SendMessages(2, 1, 0.0f);
    }
    EXPECT_EQ(static_cast<int>(Events().size()), expected);
    // With this and the next check the test cannot pass on a run where all or none of the messages
    // were sent, which would say nothing about the comparison.
    EXPECT_GT(expected, 0);
    EXPECT_LT(expected, 40);
}

TEST_F(StaticMessages, AFullQueueSendsTheSoonestEarlyAndNeverGrows) {
    Block waiting;
    // Message 101 waits 1 s, 102 waits 2 s and so on up to 200 with 100 s, so an id tells its
    // delay when events are compared.
    for (int delay = 1; delay <= 100; ++delay) {
        waiting.push_back(To(static_cast<uint16_t>(100 + delay), static_cast<float>(delay)));
    }
    ASSERT_TRUE(Read({.version = 5, .set = 0, .blocks = {waiting, {To(70, 50.0f)}, {To(71, 0.5f)}}}));
    Handler().SendMessages(0, 1, 0.0f);
    // The queue is now exactly full, with nothing sent yet. The next message has to push something
    // out.
    ASSERT_EQ(Handler().GetQueuedCount(), 100u);
    EXPECT_EQ(Events(), Strings{});

    // The new message waits 50 s and the soonest in the queue only 1 s, so the queued one is sent
    // early and the new one takes its place.
    Handler().SendMessages(1, 2, 0.0f);
    EXPECT_EQ(Events(), (Strings{"got 101 from 1"})) << "the waiting message of delay 1.0 goes early";
    // Now the soonest in the queue has 2 s left and the new message 0.5 s, so the new one is sent
    // straight away and the queue is left alone.
    Handler().SendMessages(2, 3, 0.0f);
    EXPECT_EQ(Events(), (Strings{"got 101 from 1", "got 71 from 3"})) << "the new message is due soonest itself";
    EXPECT_EQ(Handler().GetQueuedCount(), 100u);

    Events().clear();
    // Delays 2 to 50 make 49 messages, and message 70 with its 50 s is the fiftieth. The other 50
    // stay in the queue.
    Frame(50.0f);
    EXPECT_EQ(Events().size(), 50u) << "delays 2 to 50 and the new 50";
    EXPECT_EQ(Events().front(), "got 102 from 1");
    // Messages 70 and 150 both reach zero in this frame. That 150 comes last shows that 70 took
    // over the freed low place in the queue instead of joining at the end.
    EXPECT_EQ(Events().back(), "got 150 from 1");
    EXPECT_NE(std::find(Events().begin(), Events().end(), "got 70 from 2"), Events().end());
}

TEST_F(StaticMessages, QueuedMessagesOfADeletedBlockAreDroppedWhenDue) {
    ASSERT_TRUE(Read({.version = 5, .set = 0, .blocks = {{To(80, 0.1f), To(81, 0.1f)}, {To(82, 0.1f)}}}));
    // Both blocks are queued before one is deleted. Deleting does not search the queue; the
    // entries of the missing block are dropped when they fall due.
    Handler().SendMessages(0, 1, 0.0f);
    Handler().SendMessages(1, 1, 0.0f);
    Handler().DeleteMessageBlock(0);
    Handler().DeleteMessageBlock(0);       // a second time: nothing
    Handler().DeleteMessageBlock(0xFFFF);  // no block
    Handler().DeleteMessageBlock(29999);   // beyond the set's count
    EXPECT_EQ(Handler().GetSet(0).GetMessageCount(0), 0);
    // All three queued messages are due in this frame, so a stale entry for block 0 would be
    // looked up right here. The remaining block's message must still go out.
    Frame(1.0f);
    EXPECT_EQ(Events(), (Strings{"got 82 from 1"}));
}

// A receiver that deletes the block its message came from (a cutscene going away) leaves the message's
// data whole: the message carries its own copy, not a pointer into the block.
TEST_F(StaticMessages, AMessageKeepsItsDataWhenAReceiverDeletesItsBlock) {
    StaticMessageRecord record = To(83);
    record.destination = kTarget + 1;
    record.data = {5, 6, 7};
    ASSERT_TRUE(Read({.version = 5, .set = 0, .blocks = {{record}}}));
    class Deleter : public TestServer {
    public:
        Deleter() : TestServer(9, kTarget + 1, "deleter") {}
        bool HandleMessage(const Tavik_Message* message) override {
            // Fetched before the block is deleted, while the stored message still exists, so that
            // the two data pointers can be compared.
            const uint8_t* const blockData = Handler().GetSet(0).GetMessage(0, 0)->m_pData;
            m_bOwnCopy = message->m_pData != blockData && (message->m_uFlags & Tavik_Message::kFlagOwnsData) != 0;
            Handler().DeleteMessageBlock(0);
            // Copies the bytes after the deletion on purpose. If the message pointed into the
            // block, this would read memory that the block had given up.
            m_aBytes.assign(message->m_pData, message->m_pData + message->m_uSize);
            return true;
        }
        bool m_bOwnCopy = false;
        std::vector<uint8_t> m_aBytes;
    };
    Deleter* const deleter = new Deleter();
    Handler().SendMessages(0, 1, 0.0f);
    EXPECT_TRUE(deleter->m_bOwnCopy);
    EXPECT_EQ(deleter->m_aBytes, (std::vector<uint8_t>{5, 6, 7}));
    // Confirms that the block really went while its message was being delivered; otherwise the
    // byte check above would prove nothing.
    EXPECT_EQ(Handler().GetSet(0).GetMessageCount(0), 0);
}

TEST_F(StaticMessages, EntityEventsFireTheirBoundBlocks) {
    ASSERT_TRUE(Read({.version = 5, .set = 0, .blocks = {{To(90)}, {To(91)}}}));
    class Eventful : public TestServer {
    public:
        Eventful() : TestServer(5, 4500, "eventful") {
            // Big-endian table: a count of 2, then pairs of event and block number. Event 7 is
            // bound to block 1, and event 8 to 0xFFFF, which sends nothing.
            const uint8_t table[] = {0, 0, 0, 2, 0, 7, 0, 1, 0, 8, 0xFF, 0xFF};  // event 7: block 1; event 8: none
            Tavik_DataReader reader(table, sizeof table);
            ReadEventsFromChunkBuffer(reader);
        }
    };
    Eventful* const entity = new Eventful();
    entity->SendMessagesForEvent(7);
    entity->SendMessagesForEvent(8);
    // The source is the entity's own GUID, 4500. Block 0 is bound to no event, so its message 90
    // must not appear.
    EXPECT_EQ(Events(), (Strings{"got 91 from 4500"}));
}

// ---- The save chunk ------------------------------------------------------------------------------------------

TEST_F(StaticMessages, TheQueueSurvivesASaveAndIsCappedOnReading) {
    ASSERT_TRUE(Read({.version = 5, .set = 0, .blocks = {{To(1, 1.0f), To(2, 2.0f)}}}));
    Tavik_StaticSaveBlock empty(256);
    ASSERT_TRUE(Tavik_Chunk_StaticMessages_InGame::Create(empty));
    // Create still succeeds with nothing to save. The 8 bytes are there before any chunk, which is
    // why the chunk is looked for at offset 8 further down.
    EXPECT_EQ(empty.GetBytesUsed(), 8) << "no chunk while the queue is empty";

    Handler().SendMessages(0, 33, 0.5f);
    Tavik_StaticSaveBlock block(256);
    ASSERT_TRUE(Tavik_Chunk_StaticMessages_InGame::Create(block));
    // The 8 leading bytes, a 16-byte chunk header, the record count in four bytes and two records
    // of 12 bytes each: 52 in all.
    ASSERT_EQ(block.GetBytesUsed(), 8 + 16 + 4 + 2 * 12);

    Tavik_StaticMessage_System::ResetDelayedMessages();
    EXPECT_EQ(Handler().GetQueuedCount(), 0u);
    Tavik_Chunk_Header header;
    header.ReadFrom(block.GetData() + 8, 16);
    // The chunk's data begins after the 8 leading bytes and the 16 of the header, so at 24, and 28
    // bytes remain: the count and two records.
    ASSERT_TRUE(Tavik_Chunk_StaticMessages_InGame::Process(header, block.GetData() + 24, block.GetBytesUsed() - 24));
    ASSERT_EQ(Handler().GetQueuedCount(), 2u);
    // The delay of the second message, 2.0, plus the 0.5 given when sending. The sum is what gets
    // saved, so the delay is not added again on loading.
    EXPECT_EQ(Handler().GetRecord(1).m_fDelay, 2.5f);
    EXPECT_EQ(Handler().GetRecord(1).m_uSourceGuid, 33u);
    // The step leaves the first message at -1.0 and the second at exactly 0, so both go in this
    // one frame, the more overdue first. They can still find their blocks, as only the queue was
    // reset.
    Frame(2.5f);
    EXPECT_EQ(Events(), (Strings{"got 1 from 33", "got 2 from 33"}));

    // A chunk claiming more records than the queue holds keeps 100; one claiming more than its data
    // holds, a negative count or an unknown version changes nothing.
    tools::ChunkWriter many;
    many.S32(150);
    for (int i = 0; i < 150; ++i) {
        // Two 16-bit numbers, a float and a 32-bit number give the 12 bytes of one queue record,
        // so 150 of them and the count take 1804 bytes.
        many.U16(0).U16(0).Float(1.0f).U32(5);
    }
    Tavik_Chunk_Header v1;
    // Word 2 of the header carries the version. A header built by hand is enough here, because the
    // data is passed separately with its own length.
    v1.SetWord(2, 1);
    Tavik_StaticMessage_System::ResetDelayedMessages();
    EXPECT_TRUE(Tavik_Chunk_StaticMessages_InGame::Process(v1, many.Data().data(), static_cast<uint32_t>(many.Size())));
    EXPECT_EQ(Handler().GetQueuedCount(), 100u);
    // The count still says 150, but the data ends after 149 records. It is refused although more
    // than the 100 that would be kept are present: the count is checked against the data before
    // the cap applies.
    EXPECT_FALSE(Tavik_Chunk_StaticMessages_InGame::Process(v1, many.Data().data(), 4 + 12 * 149));
    tools::ChunkWriter negative;
    negative.S32(-1);
    // The count is signed. Taken as unsigned, -1 would be a huge number of records with only the
    // four bytes of the count behind it.
    EXPECT_FALSE(Tavik_Chunk_StaticMessages_InGame::Process(v1, negative.Data().data(), 4));
    Tavik_Chunk_Header v2;
    v2.SetWord(2, 2);
    EXPECT_FALSE(
        Tavik_Chunk_StaticMessages_InGame::Process(v2, many.Data().data(), static_cast<uint32_t>(many.Size())));
    // The 100 records from the accepted chunk are still queued after the three refusals, so a
    // refused chunk neither adds to the queue nor clears it.
    EXPECT_EQ(Handler().GetQueuedCount(), 100u);
}

}  // namespace
}  // namespace Tavik_StaticMessage_System_test_scope
}  // namespace entity_test
