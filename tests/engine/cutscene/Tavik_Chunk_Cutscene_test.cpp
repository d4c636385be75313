/*
 * Writes cutscene chunks with the tools' writer, reads them back through the registered chunk
 * readers, and checks the cutscene that results. ReadChunks gives one bool for each chunk in file
 * order, which is how the tests tell an accepted chunk from a refused one. A cutscene chunk that
 * is accepted becomes CurrentCutscene, and the actor and event chunks after it are attached to
 * that, so the order of writing matters. The cases cover the fields of each version, the name
 * tables, saving back to the same bytes, duplicates, binding events to actors, and refusal of
 * malformed or orphaned chunks.
 */
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/cutscene/CutsceneTestSupport.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tools/lib/CutsceneWriter.h"

namespace {
namespace Tavik_Chunk_Cutscene_test_scope {

using namespace cutscene_test;
using tools::ChunkWriter;
using tools::CutsceneWriter;

using chunk_test::ReadChunks;

// Asks the handler and not CurrentCutscene, so a result shows that the reader registered the
// cutscene. Null means that no cutscene of that name is registered, which the refusal tests rely
// on.
Tavik_Cutscene* Find(const char* name) {
    return Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID(name));
}

// An actor whose record is its name, so that events can be bound to it.
Tavik_Cutscene_Actor* MakeNamedActor(int32_t kind, bool, Tavik_Cutscene* cutscene) {
    // The name starts empty and is filled by LoadFromChunk, since an event finds its actors by
    // name. A failed string read is passed on as a failed load.
    class NamedActor : public TestActor {
    public:
        NamedActor(Tavik_Cutscene* owner, int32_t actorKind) : TestActor(owner, "", actorKind) {}
        bool LoadFromChunk(const Tavik_Chunk_Header&, Tavik_Chunk_Stream& stream) override {
            return Tavik_Cutscene_ChunkStrings::Read(stream, m_xName);
        }
    };
    return new NamedActor(cutscene, kind);
}

// The engine's own reader: the game's kind 0 reads version 16 as it reads 15.
using CutsceneChunks = CutsceneReadingTest;

// Every row writes the same description and differs just in version. The start time of 2.5 comes
// back for versions 15 and 16, while 4 and 12 must leave it at 0.
TEST_F(CutsceneChunks, EachVersionReadsTheFieldsItHas) {
    const struct {
        const char* name;
        uint32_t version;
        bool writeReserved;
        float startTime;
    } cases[] = {
        {"v4", 4, false, 0.0f},
        {"v12", 12, false, 0.0f},
        {"v15", 15, false, 2.5f},
        {"v16", 16, false, 2.5f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CutsceneWriter::Cutscene description;
        description.version = row.version;
        // Each row needs its own name: the cutscenes of earlier rows are still registered, and a
        // second one of the same name would be skipped.
        description.name = row.name;
        description.type = 0;
        description.folder = "Folder";
        description.soundTrack = "sounds\\track.wav";
        description.duration = 6.0f;
        description.flags = 0x20C;
        description.endBlock = 0xABCD1234;
        // Neither the reserved word nor the extra words are checked directly. A reader that took
        // the wrong number of bytes for them would spoil whatever fields follow.
        description.reserved = 0xDEAD;
        description.extraWords = {1, 2};
        description.volume = 0.5f;
        description.startTime = 2.5f;
        description.actorCount = 2;
        description.eventCount = 3;
        ChunkWriter writer;
        CutsceneWriter::WriteCutscene(writer, description);
        writer.Terminator();
        // One cutscene chunk gives one result; the terminator adds none.
        EXPECT_EQ(ReadChunks(writer), std::vector<bool>{true});
        Tavik_Cutscene* const cutscene = Find(row.name);
        ASSERT_NE(cutscene, nullptr);
        EXPECT_EQ(cutscene->GetCutsceneType(), 0);
        EXPECT_STREQ(cutscene->m_xFolderName.GetText(), "Folder");
        EXPECT_TRUE(cutscene->ShouldUseSoundTrack());
        EXPECT_FLOAT_EQ(cutscene->GetDuration(), 6.0f);
        EXPECT_EQ(cutscene->GetFlags(), 0x20Cu);
        // The low 16 bits of the written word are what counts: 0xABCD1234 comes back as 0x1234.
        EXPECT_EQ(cutscene->GetEndMessageBlock(), 0x1234u);
        EXPECT_FLOAT_EQ(cutscene->m_fSoundTrackVolume, 0.5f);
        EXPECT_FLOAT_EQ(cutscene->GetStartTime(), row.startTime);
        EXPECT_EQ(cutscene->GetActorCapacity(), 2);
        EXPECT_EQ(cutscene->GetEventCapacity(), 3);
        // The reader leaves this pointing at the cutscene it has just read, ready for the child
        // chunks that would follow.
        EXPECT_EQ(Tavik_Chunk_Cutscene::CurrentCutscene, cutscene);
    }
}

// Tables are indexed by the number stored with each entry and not by its place in the file, so
// gaps are normal and must read as null strings.
TEST_F(CutsceneChunks, TablesGrowOnlyPastTheirCapacityAndStaySparse) {
    CutsceneWriter::Cutscene description;
    description.name = "tables";
    description.skins.entries = {{0, "zero"}, {3, "three"}};
    description.animations.entries = {{2, "walk"}, {20, "run"}};
    ChunkWriter writer;
    CutsceneWriter::WriteCutscene(writer, description);
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{true});
    Tavik_Cutscene* const cutscene = Find("tables");
    ASSERT_NE(cutscene, nullptr);
    // The highest skin index is 3, which fits in the capacity of 8, so the table stays that size.
    // The highest animation index is 20, which needs 21 places, and the table grows to exactly
    // that.
    EXPECT_EQ(cutscene->m_xSkinNames.m_iCapacity, 8);
    EXPECT_EQ(cutscene->m_xAnimationNames.m_iCapacity, 21);
    EXPECT_STREQ(cutscene->m_xAnimationNames.Get(20), "run");
    // Index 5 lies between the two written entries, 2 and 20, so its place exists but holds no
    // text.
    EXPECT_TRUE(cutscene->m_xAnimationNames.m_pxEntries[5].IsNull());
    EXPECT_STREQ(cutscene->m_xAnimationNames.Get(99), nullptr) << "outside reads the first entry, empty here";
    // A negative index falls back to the first entry as well; here that entry is filled, so its
    // text comes back.
    EXPECT_STREQ(cutscene->m_xSkinNames.Get(-5), "zero");
}

// Reads a chunk and saves it again in two ways. The writer's bytes are the reference, so a change
// to the field order, the padding or a size must be made in the writer, the reader and both save
// paths together.
TEST_F(CutsceneChunks, TheImageAndTheStreamWriterMatchTheWriterLayout) {
    CutsceneWriter::Cutscene description;
    description.version = 16;
    description.name = "round";
    // The two strings cover both padding cases: "abc" fills four bytes with its nul, while "abcd"
    // spills over into a second group of four.
    description.folder = "abc";
    description.soundTrack = "abcd";
    description.duration = 3.0f;
    description.skins.entries = {{0, "first"}, {5, "sixth"}};
    description.endBlock = 7;
    description.startTime = 1.0f;
    ChunkWriter writer;
    CutsceneWriter::WriteCutscene(writer, description);
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{true});
    Tavik_Cutscene* const cutscene = Find("round");
    ASSERT_NE(cutscene, nullptr);

    const std::vector<uint8_t>& bytes = writer.Data();
    // The first 36 bytes are the chunk's header, which SaveToChunk does not write. No terminator
    // was added, so everything after them belongs to this one chunk.
    const std::vector<uint8_t> payload(bytes.begin() + 36, bytes.end());
    EXPECT_EQ(cutscene->GetChunkSize(), bytes.size());
    // Sixteen spare bytes let a slightly overlong save show up in the cursor check and not as a
    // write past the buffer. The 0x55 fill makes a skipped byte differ from an expected zero.
    std::vector<char> image(payload.size() + 16, 0x55);
    char* cursor = image.data();
    // The cursor is moved along by the call, so its distance from the start is the number of bytes
    // written.
    cutscene->SaveToChunk(cursor);
    EXPECT_EQ(static_cast<size_t>(cursor - image.data()), payload.size());
    EXPECT_EQ(std::memcmp(image.data(), payload.data(), payload.size()), 0);

    Tavik_Chunk_Memory_Stream stream(1024);
    ASSERT_TRUE(cutscene->WriteToChunkStream(stream));
    ASSERT_EQ(stream.GetPosition(), payload.size());

    // A string takes its length plus a nul, rounded up to a multiple of four: 3 + 1 gives 4, 4 + 1
    // gives 8, and the empty string's lone nul still takes 4.
    EXPECT_EQ(Tavik_Cutscene_ChunkStrings::Size(Tavik_String("abc")), 4u);
    EXPECT_EQ(Tavik_Cutscene_ChunkStrings::Size(Tavik_String("abcd")), 8u);
    EXPECT_EQ(Tavik_Cutscene_ChunkStrings::Size(Tavik_String()), 4u);
}

TEST_F(CutsceneChunks, ASecondCutsceneOfTheSameNameIsSkippedWithItsChildren) {
    CutsceneWriter::Cutscene description;
    description.name = "twice";
    // Room for two events, though the first cutscene gets one. A stray child of the duplicate
    // would therefore fit, and the count of 1 below proves it was skipped and not added to the
    // first cutscene.
    description.eventCount = 2;
    ChunkWriter writer;
    CutsceneWriter::WriteCutscene(writer, description);
    CutsceneWriter::WriteEvent(writer, {.time = 1.0f});
    description.duration = 9.0f;
    CutsceneWriter::WriteCutscene(writer, description);
    CutsceneWriter::WriteEvent(writer, {.time = 2.0f});
    CutsceneWriter::WriteActor(writer, 3, 1);
    // The first cutscene and its event are read; the duplicate, its event and its actor are each
    // refused.
    EXPECT_EQ(ReadChunks(writer), (std::vector<bool>{true, true, false, false, false}));
    Tavik_Cutscene* const cutscene = Find("twice");
    ASSERT_NE(cutscene, nullptr);
    // The duration was set to 9 after the first chunk was written, so 0 shows that the duplicate
    // did not overwrite the registered cutscene.
    EXPECT_EQ(cutscene->GetDuration(), 0.0f);
    EXPECT_EQ(cutscene->GetEventCount(), 1);
}

// The same full set of values goes to the writer each time, and the columns say what must come
// back. Version 3 falls back to -1 and mask 1, version 8 has the reserved value and the mask,
// version 10 adds the flags, and version 11 adds the condition.
TEST_F(CutsceneChunks, EventRecordsOfEachVersionFillTheirDefaults) {
    const struct {
        const char* name;
        uint32_t version;
        int32_t reserved;
        uint32_t mask;
        uint32_t flags;
        int32_t condition;
    } cases[] = {
        {"v3", 3, -1, 1, 0, 0},
        {"v8", 8, 5, 6, 0, 0},
        {"v10", 10, 5, 6, 0x80000000u, 0},
        {"v11", 11, 5, 6, 0x80000000u, 7},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CutsceneWriter::Cutscene description;
        description.name = row.name;
        description.eventCount = 1;
        ChunkWriter writer;
        CutsceneWriter::WriteCutscene(writer, description);
        CutsceneWriter::WriteEvent(writer, {.version = row.version,
                                            .type = 10,
                                            .time = 1.5f,
                                            .target = "nobody",
                                            .reserved = 5,
                                            .flagSource = "none",
                                            .frameMask = 6,
                                            .flags = 0x80000000u,
                                            .condition = 7,
                                            .extraBytes = {1, 2, 3},
                                            .kindFields = std::vector<uint8_t>(20, 0)});
        EXPECT_EQ(ReadChunks(writer), (std::vector<bool>{true, true}));
        Tavik_Cutscene_Event* const event = Find(row.name)->GetEvent(0);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->GetType(), 10);
        EXPECT_FLOAT_EQ(event->m_fTime, 1.5f);
        EXPECT_STREQ(event->m_xTargetActorName.GetText(), "nobody");
        EXPECT_EQ(event->m_iReserved, row.reserved);
        EXPECT_EQ(event->m_uFrameFlagMask, row.mask);
        EXPECT_EQ(event->m_uEventFlags, row.flags);
        EXPECT_EQ(event->m_iCondition, row.condition);
        // No actor is called "nobody", so the name is kept but the pointer stays null; the chunk
        // is still accepted.
        EXPECT_EQ(event->m_pxTargetActor, nullptr);
    }
}

TEST_F(CutsceneChunks, EventsBindTheirActorsIgnoringCase) {
    Tavik_ProjectHooksOverride<Tavik_Cutscene_Actor::ProjectHooks> hooks(Tavik_Cutscene_Actor::s_xProjectHooks);
    // With this hook set, each actor chunk below produces a NamedActor, whose whole record is one
    // string.
    hooks->pfnProject_AllocateActor = &MakeNamedActor;
    CutsceneWriter::Cutscene description;
    description.name = "bound";
    description.actorCount = 2;
    description.eventCount = 1;
    ChunkWriter writer;
    CutsceneWriter::WriteCutscene(writer, description);
    // The actor records are written by hand because NamedActor reads nothing but a name. Both come
    // before the event, so they already exist when its names are looked up.
    writer.Begin("CTAC", 1, 0, {3, 0}).String("Guard").End();
    writer.Begin("CTAC", 1, 0, {3, 0}).String("Door").End();
    CutsceneWriter::WriteEvent(writer, {.target = "GUARD", .flagSource = "door"});
    EXPECT_EQ(ReadChunks(writer), (std::vector<bool>{true, true, true, true}));
    Tavik_Cutscene* const cutscene = Find("bound");
    Tavik_Cutscene_Event* const event = cutscene->GetEvent(0);
    ASSERT_NE(event, nullptr);
    // "GUARD" finds "Guard" and "door" finds "Door", each in the slot given by the order of the
    // actor chunks.
    EXPECT_EQ(event->m_pxTargetActor, cutscene->GetActor(0));
    EXPECT_EQ(event->m_pxFlagSourceActor, cutscene->GetActor(1));
    EXPECT_TRUE(event->IsFrameFlagEvent());
}

// Each row writes a single chunk with one thing wrong. Refusal must be complete: a false result,
// nothing registered, and no current cutscene for later children to attach to.
TEST_F(CutsceneChunks, MalformedChunksAreRefused) {
    struct Row {
        const char* name;
        void (*write)(ChunkWriter&);
    };
    const Row cases[] = {
        {"NegativeActorCount",
         [](ChunkWriter& w) {
             CutsceneWriter::Cutscene c;
             c.actorCount = -1;
             CutsceneWriter::WriteCutscene(w, c);
         }},
        {"HugeEventCount",
         [](ChunkWriter& w) {
             CutsceneWriter::Cutscene c;
             c.eventCount = 1025;
             CutsceneWriter::WriteCutscene(w, c);
         }},
        {"HighestIndexPastTheLimit",
         [](ChunkWriter& w) {
             CutsceneWriter::Cutscene c;
             c.skins.highest = 1025;
             CutsceneWriter::WriteCutscene(w, c);
         }},
        {"HighestIndexBelowMinusOne",
         [](ChunkWriter& w) {
             CutsceneWriter::Cutscene c;
             c.skins.highest = -2;
             CutsceneWriter::WriteCutscene(w, c);
         }},
        {"EntryPastTheHighestIndex",
         [](ChunkWriter& w) {
             CutsceneWriter::Cutscene c;
             c.skins.entries = {{4, "x"}};
             // Set by hand to contradict the entries: with a highest index of 3 the table covers 0
             // to 3, so an entry at 4 falls outside.
             c.skins.highest = 3;
             CutsceneWriter::WriteCutscene(w, c);
         }},
        {"EntriesPastTheChunk",
         [](ChunkWriter& w) {
             CutsceneWriter::Cutscene c;
             // Announces 1000 entries while none are written, so the reader would run out of chunk
             // long before the count is used up.
             c.skins.count = 1000;
             CutsceneWriter::WriteCutscene(w, c);
         }},
        {"StringWithoutANulIn512Bytes",
         [](ChunkWriter& w) {
             CutsceneWriter::Cutscene c;
             c.folder = std::string(600, 'f');
             CutsceneWriter::WriteCutscene(w, c);
         }},
        {"ExtraWordsPastTheChunk",
         [](ChunkWriter& w) {
             CutsceneWriter::Cutscene c;
             c.version = 16;
             CutsceneWriter::WriteCutscene(w, c);
             // Overwrites the count of extra words, which stands 12 bytes before the end of the
             // chunk. At four bytes a word, 0x40000000 words come to 0x100000000 bytes, which is 0
             // in 32 bits, so the size check has to hold without wrapping.
             w.PatchU32(w.Size() - 12, 0x40000000u);
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Starts every row with no registered cutscene and no current one, so the checks below
        // cannot be answered by an earlier row.
        Tavik_Cutscene_System::Reset();
        ChunkWriter writer;
        row.write(writer);
        EXPECT_EQ(ReadChunks(writer), std::vector<bool>{false});
        EXPECT_EQ(Find("cutscene"), nullptr);
        EXPECT_EQ(Tavik_Chunk_Cutscene::CurrentCutscene, nullptr);
    }
}

TEST_F(CutsceneChunks, ChildrenWithoutTheirParentOrPastTheirCountAreRefused) {
    ChunkWriter orphans;
    CutsceneWriter::WriteEvent(orphans, {});
    CutsceneWriter::WriteActor(orphans, 3, 1);
    orphans.Begin("CTTR", 1, 0, {0}).End();
    orphans.Begin("CTAT", 1, 0, {1}).End();
    // No cutscene has been read yet in this test, so all four kinds of child chunk are refused for
    // want of a parent.
    EXPECT_EQ(ReadChunks(orphans), (std::vector<bool>{false, false, false, false}));

    // Actors have no engine kinds yet: the actor and its children are refused, the events still count
    // up to the announced number only.
    CutsceneWriter::Cutscene description;
    description.name = "counted";
    description.actorCount = 1;
    description.eventCount = 1;
    ChunkWriter writer;
    CutsceneWriter::WriteCutscene(writer, description);
    CutsceneWriter::WriteActor(writer, 2, 1);
    writer.Begin("CTTR", 1, 0, {0}).End();
    writer.Begin("CTAT", 1, 0, {1}).End();
    CutsceneWriter::WriteEvent(writer, {});
    CutsceneWriter::WriteEvent(writer, {});
    CutsceneWriter::WriteEvent(writer, {.type = 20});
    // In order: the cutscene, the actor, its two children, then three events. The first event
    // takes the only slot, and the other two find it full.
    EXPECT_EQ(ReadChunks(writer), (std::vector<bool>{true, false, false, false, true, false, false}));
    EXPECT_EQ(Find("counted")->GetActorCount(), 0);
    EXPECT_EQ(Find("counted")->GetEventCount(), 1);

    // A new cutscene forgets the actor of the last one; Reset forgets them all.
    Tavik_Chunk_Actor::CurrentActor = Find("counted")->GetActor(0);
    Tavik_Cutscene_System::Reset();
    // Both pointers are static and outlive the cutscene. Left set after a reset, they would let
    // the next child chunk attach to something already dropped.
    EXPECT_EQ(Tavik_Chunk_Cutscene::CurrentCutscene, nullptr);
    EXPECT_EQ(Tavik_Chunk_Actor::CurrentActor, nullptr);
}

}  // namespace Tavik_Chunk_Cutscene_test_scope
}  // namespace
