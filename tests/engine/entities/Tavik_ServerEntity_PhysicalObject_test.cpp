/*
 * Drives the server's physical object through its whole life: loading from level data, saving and
 * rebuilding, messages, updates to clients, collisions, navigation links, line of sight and parent
 * links. Records built by the tools writers, mostly variations of Sample(), are loaded into a
 * world fixture, and the tests then compare the body's getters with the lines the fixture logs for
 * outside effects. Take() empties that log, or with a word takes out just the matching lines, so a
 * test drains it before the step it checks. Saved state is read back into a second body under
 * another guid and compared by ExpectSameState().
 */
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_MemoryManagement_System.h"
#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/entities/Tavik_Msg_TextureAnimationChange.h"
#include "engine/entity/Tavik_Fragment_System.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/entities/Tavik_PhysicalObjectTestSupport.h"
#include "tests/engine/entities/Tavik_NavigationTestSupport.h"
#include "tools/lib/ChunkWriter.h"

namespace {
namespace Tavik_ServerEntity_PhysicalObject_test_scope {

using namespace physical_object_test;
using Strings = std::vector<std::string>;
using Body = Tavik_ServerEntity_PhysicalObject;

// These guids appear in decimal in the expected log lines, such as "twin 5000 got 26", so the
// strings have to follow any change here. The value 999, used throughout as a parent guid, is what
// a body linked to nothing reports.
constexpr uint32_t kGuid = 5000;
constexpr uint32_t kOtherGuid = 5001;
constexpr uint32_t kThirdGuid = 5002;

class ServerPhysicalObject : public PhysicalObjectWorld {};

// ---- Level data ------------------------------------------------------------------------------------------------

struct VersionCase {
    const char* name;
    tools::PhysicalObjectPart part;
    uint32_t flags;            // after the fix-ups
    uint32_t blockedLinks;
    // Rows whose data holds no end position expect the default 1.0. Sample() writes 2.5, so a
    // value read from the wrong place is not mistaken for the default.
    float endPosition;
    int32_t events;
    bool recordApplied;        // position, health and model taken from the record
};

// The shared record. Its values differ from the defaults the tests know, such as animation flags 5
// against 1 and end position 2.5 against 1.0, so a skipped field shows. The skin hash is left
// unset, which is why the flags stay 0x200 without the 0x400 bit that follows a skin.
tools::PhysicalObjectPart Sample(uint32_t version) {
    tools::PhysicalObjectPart part;
    part.version = version;
    part.events = {{3, 7}};
    part.position = {1.0f, 2.0f, 3.0f};
    part.health = 40.0f;
    part.shapeHash = 0x5A5A;
    part.animationHash = 0x1111;
    part.animationFlags = 5;
    part.bbIndex = 2;
    part.damageableWord = 0x80000001u;
    part.flags = 0x200;
    part.animationTime = 0.25f;
    part.textureAnimationSpeed = 150;
    part.textureAnimationSequence = 3;
    part.animationEnd = 2.5f;
    part.blockedLinks = {{0, 0}, {1, 1}};
    return part;
}

// The part is taken by value, so a row changes its own copy and not a shared one. The change is a
// plain function pointer, so the lambdas passed in cannot capture anything.
tools::PhysicalObjectPart With(tools::PhysicalObjectPart part, void (*change)(tools::PhysicalObjectPart&)) {
    change(part);
    return part;
}

// The flags column can be worked out by hand. From 0x00ABCD12 version 10 loses only bit 0x400, as
// there is no skin hash: 0xCD00 becomes 0xC900, giving 0x00ABC912. Version 9 keeps the low byte
// 0x12 and moves 0xABCD up to the top half, giving 0xABCD0012, and a skin hash then adds 0x400.
// Versions 9 to 12 expect no links, even where the version 12 row puts 3 in the count field.
const VersionCase kVersionCases[] = {
    {"V15EntityPartRecordAndLinks", Sample(15), 0x200, 2, 2.5f, 1, true},
    {"V14RecordEventsLinks", Sample(14), 0x200, 2, 2.5f, 1, true},
    {"V13HasNoEndPosition", Sample(13), 0x200, 2, 1.0f, 1, true},
    {"V12IgnoresByte71", With(Sample(12), [](auto& p) { p.blockedLinks = {}; p.blockedLinkCountField = 3; }), 0x200, 0,
     1.0f, 1, true},
    {"V11SkipsThreeFloats", With(Sample(11), [](auto& p) { p.blockedLinks = {}; p.version11Extra = {7, 8, 9}; }), 0x200,
     0, 1.0f, 1, true},
    {"V10KeepsItsFlags", With(Sample(10), [](auto& p) { p.blockedLinks = {}; p.flags = 0x00ABCD12; }), 0x00ABC912, 0,
     1.0f, 1, true},
    // Bits 8 to 23 move up a byte; bits 8 to 15 end clear; 0x400 then follows the skin hash.
    {"V9RewritesItsFlags", With(Sample(9), [](auto& p) { p.blockedLinks = {}; p.flags = 0x00ABCD12; }), 0xABCD0012, 0,
     1.0f, 1, true},
    {"V9SkinnedGains0x400",
     With(Sample(9), [](auto& p) { p.blockedLinks = {}; p.flags = 0x00ABCD12; p.skinHash = 0x77; }),
     0xABCD0412, 0, 1.0f, 1, true},
    {"SkinnedAlwaysHas0x400", With(Sample(15), [](auto& p) { p.skinHash = 0x77; p.flags = 0x200; }), 0x600, 2, 2.5f, 1,
     true},
    {"UnskinnedNeverHas0x400", With(Sample(15), [](auto& p) { p.flags = 0x600; }), 0x200, 2, 2.5f, 1, true},
    // Older layouts carry nothing but the version word: defaults, with the old-version fix-ups.
    {"V6OnlyItsVersionWord", With(Sample(6), [](auto&) {}), 0x1, 0, 1.0f, 0, false},
    {"V16HasOnlyTheEntityPart", With(Sample(16), [](auto&) {}), 0, 0, 1.0f, 0, false},
};

class LevelDataByVersion : public PhysicalObjectWorld, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(LevelDataByVersion, ReadsItsLayout) {
    const VersionCase& row = GetParam();
    Bytes data = Part(row.part);
    if (row.part.version == 16) {
        // The entity-server part is read for versions above 15 as well; nothing of the record is.
        data.clear();
        tools::TriggerRecordWriter::U32(data, 16);
        tools::TriggerRecordWriter::EventTable(data, {});
        // The marker follows the empty event table directly. If the loader read a record field for
        // version 16, it would consume the marker and the tail check below would fail.
        tools::TriggerRecordWriter::U32(data, kTailMarker);
    }
    GameBody* const body = Load(kGuid, data);
    ASSERT_NE(body, nullptr);
    // The fixture's body reads one more word after the part. Finding the marker there shows that
    // the layout was consumed to the exact byte, which the field values alone would not prove.
    EXPECT_EQ(body->m_uTail, kTailMarker) << "the part was not read to its end";
    EXPECT_EQ(body->GetPhysicalObjectFlags(), row.flags);
    EXPECT_EQ(body->GetBlockedLinkCount(), row.blockedLinks);
    EXPECT_EQ(body->GetAnimationEndPosition(), row.endPosition);
    EXPECT_EQ(body->GetEventCount(), row.events);
    if (row.recordApplied) {
        EXPECT_EQ(body->GetPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(body->GetHealth(), 40.0f);
        EXPECT_EQ(body->GetShapeHash(), 0x5A5Au);
        EXPECT_EQ(body->GetAnimationHash(), 0x1111u);
        EXPECT_EQ(body->GetAnimationFlags(), 5);
        EXPECT_EQ(body->GetBBIndex(), 2);
        EXPECT_TRUE(body->IsDamageable());
        EXPECT_EQ(body->GetAnimationTime(), 0.25f);
        EXPECT_EQ(body->GetTextureAnimationSpeed(), 150);
        EXPECT_EQ(body->GetTextureAnimationSequence(), 3);
    } else {
        EXPECT_EQ(body->GetHealth(), 0.0f);
        EXPECT_EQ(body->GetAnimationFlags(), 1);
        EXPECT_EQ(body->GetParentGuid(), 999u);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, LevelDataByVersion, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerPhysicalObject, TheRecordsRotationBecomesTheOrientation) {
    tools::PhysicalObjectPart part = Sample(15);
    // A quarter turn about y.
    const float half = std::sqrt(0.5f);
    part.rotation = {0.0f, half, 0.0f, half};
    GameBody* const body = Load(kGuid, Part(part));
    ASSERT_NE(body, nullptr);
    const Tavik_Matrix_3x3 orientation = body->GetOrientation();
    // With y and w both 0.7071, the rotation matrix has 2wy = 1 at row 0, column 2 and -2wy = -1
    // at row 2, column 0, while the y axis stays as it is. Swapped signs here would mean the
    // transposed matrix, a turn the other way.
    EXPECT_NEAR(orientation.m[0][2], 1.0f, 1e-6f);
    EXPECT_NEAR(orientation.m[2][0], -1.0f, 1e-6f);
    EXPECT_NEAR(orientation.m[1][1], 1.0f, 1e-6f);
    // A quaternion and its negation are the same rotation, so the matrix cannot tell them apart.
    // Checking y and w against the positive value also pins the sign that the conversion back
    // returns.
    const Tavik_Quat back = Tavik_Quat::FromRotationMatrix(orientation);
    EXPECT_NEAR(back.y, half, 1e-6f);
    EXPECT_NEAR(back.w, half, 1e-6f);
}

// A part cut anywhere, or whose counts reach past the record, refuses the entity.
struct ShortCase {
    const char* name;
    Bytes data;
};

// The subtraction is unsigned, so the data must be at least as long as the cut.
Bytes Cut(Bytes data, size_t bytes) {
    data.resize(data.size() - bytes);
    return data;
}

std::vector<ShortCase> ShortCases() {
    std::vector<ShortCase> cases;
    static const char* const kNames[] = {"V9CutShort",  "V10CutShort", "V11CutShort", "V12CutShort",
                                         "V13CutShort", "V14CutShort", "V15CutShort"};
    // The name is picked with version - 9, so the range of this loop and the list of seven names
    // have to grow together.
    for (uint32_t version = 9; version <= 15; ++version) {
        Bytes whole;
        // The record is written without the tail marker. The one byte cut off therefore belongs to
        // the part itself and not to what follows it.
        tools::PhysicalObjectRecordWriter::PhysicalObject(whole, Sample(version));
        cases.push_back({kNames[version - 9], Cut(whole, 1)});
    }
    {
        tools::PhysicalObjectPart part = Sample(15);
        // The record holds two links but claims 200, so the reader has to measure the count
        // against the bytes that are left.
        part.blockedLinkCountField = 200;
        cases.push_back({"LinkCountPastTheRecord", Part(part, false)});
    }
    {
        tools::PhysicalObjectPart part = Sample(12);
        // Times a four-byte event this count is exactly 2 to the power 32, which is 0 in 32 bits.
        // A bound computed from the product would see an empty table, so the count has to be
        // checked without wrapping.
        part.eventCountField = 0x40000000;
        cases.push_back({"OldEventCountPastTheRecord", Part(part, false)});
    }
    {
        tools::PhysicalObjectPart part = Sample(13);
        // Read as a signed number this is -1, which passes a test that looks for counts that are
        // too large and nothing else.
        part.eventCountField = 0xFFFFFFFF;
        cases.push_back({"NegativeOldEventCount", Part(part, false)});
    }
    {
        Bytes data;
        // A version word and an event table that claims five events and holds none: the data ends
        // where the first event should begin.
        tools::TriggerRecordWriter::U32(data, 15);
        tools::TriggerRecordWriter::EventTable(data, {}, 5);
        cases.push_back({"EntityPartCountPastTheRecord", data});
    }
    cases.push_back({"NoVersionWord", Bytes{0, 0, 15}});
    return cases;
}

class ShortLevelData : public PhysicalObjectWorld, public ::testing::WithParamInterface<ShortCase> {};

// A refused entity must also be gone from the server's registry, or later lookups by guid would
// find a half-read body.
TEST_P(ShortLevelData, RefusesTheEntity) {
    EXPECT_EQ(Load(kGuid, GetParam().data), nullptr);
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kGuid), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Records, ShortLevelData, ::testing::ValuesIn(ShortCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerPhysicalObject, ABufferReaderIsBoundedToo) {
    GameBody& body = *new GameBody(kGuid);
    Bytes data;
    tools::PhysicalObjectRecordWriter::PhysicalObject(data, Sample(14));
    // The version 14 layout ends with the links, four bytes apiece, so two missing bytes split the
    // last one. The body must then report no links at all, not the one that was read whole.
    data.resize(data.size() - 2);
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_FALSE(body.InitialiseFromChunkBuffer(reader));
    EXPECT_TRUE(reader.IsInError());
    EXPECT_EQ(body.GetBlockedLinkCount(), 0);
}

// ---- Save and rebuild --------------------------------------------------------------------------------------------

void ExpectSameState(const GameBody& copy, const GameBody& original) {
    EXPECT_EQ(copy.GetPosition(), original.GetPosition());
    const Tavik_Matrix_3x3 a = copy.GetOrientation();
    const Tavik_Matrix_3x3 b = original.GetOrientation();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The record stores the rotation as a quaternion while the body is asked for a matrix,
            // so the orientation is compared with a tolerance. The plain numbers are copied and
            // must match exactly.
            EXPECT_NEAR(a.m[row][column], b.m[row][column], 1e-5f);
        }
    }
    EXPECT_EQ(copy.GetHealth(), original.GetHealth());
    EXPECT_EQ(copy.GetShapeHash(), original.GetShapeHash());
    EXPECT_EQ(copy.GetSkinHash(), original.GetSkinHash());
    EXPECT_EQ(copy.GetAnimationHash(), original.GetAnimationHash());
    EXPECT_EQ(copy.GetSecondAnimationWord(), original.GetSecondAnimationWord());
    EXPECT_EQ(copy.GetAnimationFlags(), original.GetAnimationFlags());
    EXPECT_EQ(copy.GetBBIndex(), original.GetBBIndex());
    EXPECT_EQ(copy.IsDamageable(), original.IsDamageable());
    EXPECT_EQ(copy.GetPhysicalObjectFlags(), original.GetPhysicalObjectFlags());
    EXPECT_EQ(copy.GetAnimationTime(), original.GetAnimationTime());
    EXPECT_EQ(copy.GetAnimationEndPosition(), original.GetAnimationEndPosition());
    EXPECT_EQ(copy.GetTextureAnimationSpeed(), original.GetTextureAnimationSpeed());
    EXPECT_EQ(copy.GetTextureAnimationSequence(), original.GetTextureAnimationSequence());
    // This stops the helper when the counts differ, because the loop below indexes both lists with
    // the copy's count. It returns from the helper alone; the calling test carries on and is still
    // marked as failed.
    ASSERT_EQ(copy.GetBlockedLinkCount(), original.GetBlockedLinkCount());
    for (uint32_t index = 0; index < copy.GetBlockedLinkCount(); ++index) {
        EXPECT_EQ(copy.GetBlockedLinks()[index].m_usWaypoint, original.GetBlockedLinks()[index].m_usWaypoint);
        EXPECT_EQ(copy.GetBlockedLinks()[index].m_usLink, original.GetBlockedLinks()[index].m_usLink);
    }
    EXPECT_EQ(copy.GetEventCount(), original.GetEventCount());
}

// Loads a complete entity record through the entity chunk's own entry point. It adds a skin hash,
// a second animation word and a quarter turn about z, which Sample() leaves unset, so the save
// tests cover those fields as well. The skin hash also brings in 0x400, making the flags 0x600.
GameBody* LoadSample(uint32_t guid) {
    tools::PhysicalObjectPart part = Sample(15);
    part.skinHash = 0x99;
    part.secondAnimationWord = 0x4242;
    part.rotation = {0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
    const Bytes record = tools::EntityFileWriter::EntityBytes(
        {.guid = guid, .type = kBodyType, .data = [&] {
             Bytes data;
             tools::PhysicalObjectRecordWriter::PhysicalObject(data, part);
             tools::TriggerRecordWriter::U32(data, kTailMarker);
             return data;
         }()});
    Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size()));
    // The cast gives null when no entity was created or it is of another type, so callers assert
    // on the result before using it.
    return dynamic_cast<GameBody*>(Tavik_Entity_Server::s_xList.FindObject(guid));
}

TEST_F(ServerPhysicalObject, TheChunkBufferIsVersion15AndReadsBack) {
    GameBody* const original = LoadSample(kGuid);
    ASSERT_NE(original, nullptr);
    // The filler is not zero, so a byte the writer skips cannot pass for a written zero.
    Bytes buffer(original->GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_TRUE(original->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), buffer.size()) << "the size asked for is the size written";
    // The sum is 100 bytes: 8 for the version and event count, 4 for the event, 80 for the record
    // and 8 for the two links. A new field in the record has to change the size method, the writer
    // and this number together.
    EXPECT_EQ(buffer.size(), 8u + 4u + 80u + 2u * 4u);  // entity part with one event, record, two links
    EXPECT_EQ(Tavik_BigEndian::ReadU32(buffer.data()), 15u);

    // The copy needs its own guid because the original is still registered. It starts from the
    // defaults, so matching values can have come only from the buffer.
    GameBody& copy = *new GameBody(kOtherGuid);
    Tavik_DataReader reader(buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_TRUE(copy.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(reader.BytesLeft(), 0u);
    ExpectSameState(copy, *original);
}

TEST_F(ServerPhysicalObject, ASavedStreamRebuildsThroughTheLevelDataPath) {
    GameBody* const original = LoadSample(kGuid);
    ASSERT_NE(original, nullptr);
    Tavik_Chunk_Memory_Stream stream(64);
    ASSERT_TRUE(original->WriteToChunkStream(stream));
    const Bytes saved(stream.GetBuffer(), stream.GetBuffer() + stream.GetPosition());
    EXPECT_EQ(saved.size() % 4, 0u);

    // A saved game is loaded by rebuilding the entity from its record.
    Bytes data = saved;
    // The level-data path ends in the fixture's body reading its tail word, so the marker has to
    // be added to the saved bytes. The stream reader used further down stops at the end of the
    // part and takes the saved bytes without it.
    tools::TriggerRecordWriter::U32(data, kTailMarker);
    GameBody* const rebuilt = Load(kOtherGuid, data);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->m_uTail, kTailMarker);
    ExpectSameState(*rebuilt, *original);

    // And the stream reader reads it back over a live object.
    GameBody& reread = *new GameBody(kThirdGuid);
    Tavik_Chunk_Memory_Stream input(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(reread.ReadFromChunkStream(input));
    ExpectSameState(reread, *original);
}

// Level data sets the collision object up from the model it reads; the save-stream reader takes the
// values over a live body and leaves its collision object as it stands.
TEST_F(ServerPhysicalObject, OnlyLevelDataSetsUpTheCollisionObject) {
    // Registers a shape under the hash that Sample() uses, with no flags against collision, so the
    // collision set-up has a model to find.
    AddShape(0x5A5A, 0);
    tools::PhysicalObjectPart part = Sample(15);
    part.bbIndex = 4;
    part.flags |= Body::FLAG_NO_COLLISION_OBJECT;
    GameBody* const original = Load(kGuid, Part(part));
    ASSERT_NE(original, nullptr);
    ASSERT_TRUE(original->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    Tavik_Chunk_Memory_Stream stream(64);
    ASSERT_TRUE(original->WriteToChunkStream(stream));
    const Bytes saved(stream.GetBuffer(), stream.GetBuffer() + stream.GetPosition());

    GameBody& reread = *new GameBody(kOtherGuid);
    Take();
    Tavik_Chunk_Memory_Stream input(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(reread.ReadFromChunkStream(input));
    // The bit itself does arrive in the flag word, yet the collision object stays active and no
    // extents are requested. A caller that restores over a live body must not expect the collision
    // state to follow the flags.
    EXPECT_EQ(reread.GetPhysicalObjectFlags() & Body::FLAG_NO_COLLISION_OBJECT, Body::FLAG_NO_COLLISION_OBJECT);
    EXPECT_EQ(Take("extents"), Strings{});
    EXPECT_FALSE(reread.GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));

    // The same record through the level-data path: the collision set-up runs and finds the bit.
    Bytes data = saved;
    tools::TriggerRecordWriter::U32(data, kTailMarker);
    GameBody* const rebuilt = Load(kThirdGuid, data);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(rebuilt->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));

    // Without the bit the level-data path asks for the shape's collision object, the stream reader not.
    part.flags &= ~Body::FLAG_NO_COLLISION_OBJECT;
    GameBody* const plain = Load(kGuid + 10, Part(part));
    ASSERT_NE(plain, nullptr);
    // The line gives the box index 4, the shape hash 0x5A5A in decimal and the guid kGuid + 10.
    // The log was last drained of such lines before the previous body was loaded, so a single line
    // also shows that the body with the bit set requested nothing.
    EXPECT_EQ(Take("extents"), Strings{"extents 4 23130 5010"});
    Tavik_Chunk_Memory_Stream plainStream(64);
    ASSERT_TRUE(plain->WriteToChunkStream(plainStream));
    GameBody& plainCopy = *new GameBody(kGuid + 11);
    Take();
    Tavik_Chunk_Memory_Stream plainInput(plainStream.GetBuffer(), plainStream.GetPosition());
    ASSERT_TRUE(plainCopy.ReadFromChunkStream(plainInput));
    EXPECT_EQ(Take("extents"), Strings{});
}

TEST_F(ServerPhysicalObject, ASavedStreamPadsBeforeTheLinks) {
    GameBody* const original = LoadSample(kGuid);
    ASSERT_NE(original, nullptr);
    Tavik_Chunk_Memory_Stream stream(64);
    ASSERT_TRUE(stream.WriteU8(0xAB));  // the record starts off a 4-byte boundary
    ASSERT_TRUE(original->WriteToChunkStream(stream));
    // The padding follows the position in the stream and not the distance from the start of the
    // record: the end is on a 4-byte boundary even though the record began at byte 1.
    EXPECT_EQ(stream.GetPosition() % 4, 0u);

    const Bytes saved(stream.GetBuffer(), stream.GetBuffer() + stream.GetPosition());
    GameBody& reread = *new GameBody(kOtherGuid);
    Tavik_Chunk_Memory_Stream input(saved.data(), static_cast<uint32_t>(saved.size()));
    uint8_t lead = 0;
    // The reader has to step over the same lead byte, or it would work out a different padding
    // from the writer and read the links from the wrong place.
    ASSERT_TRUE(input.ReadU8(lead));
    ASSERT_TRUE(reread.ReadFromChunkStream(input));
    ExpectSameState(reread, *original);
}

TEST_F(ServerPhysicalObject, ASavedStreamWhoseLinksAreCutIsRefused) {
    GameBody* const original = LoadSample(kGuid);
    ASSERT_NE(original, nullptr);
    Tavik_Chunk_Memory_Stream stream(64);
    ASSERT_TRUE(original->WriteToChunkStream(stream));
    tools::ChunkWriter writer;
    // The chunk's stated length ends in the middle of the last link, so the limit the reader meets
    // here comes from a chunk inside the stream.
    writer.Begin("SAVE").Bytes(stream.GetBuffer(), stream.GetPosition() - 2).End();
    Tavik_Chunk_Memory_Stream input(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
    Tavik_Chunk_Header header;
    // Reading the id and then the rest of the header leaves the stream at the start of the chunk's
    // data, where the saved record begins.
    ASSERT_TRUE(input.ReadChunk_GetNextID(header) && input.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE));
    GameBody& reread = *new GameBody(kOtherGuid);
    EXPECT_FALSE(reread.ReadFromChunkStream(input));
    EXPECT_EQ(reread.GetBlockedLinkCount(), 0);
}

// The stream reader takes the record and its links whole: cut anywhere in them, it refuses and the object
// keeps every value it had, its blocked links included, rather than being left half overwritten.
TEST_F(ServerPhysicalObject, ASavedStreamCutShortLeavesTheObjectAsItWas) {
    GameBody* const original = LoadSample(kGuid);
    ASSERT_NE(original, nullptr);
    // The saved health differs from the 40 of the freshly loaded bodies. A reader that applied the
    // record before finding the links cut would leave 99 in the target, and the comparison below
    // would show it.
    original->SetHealth(99.0f);
    Tavik_Chunk_Memory_Stream stream(64);
    ASSERT_TRUE(original->WriteToChunkStream(stream));
    const Bytes saved(stream.GetBuffer(), stream.GetBuffer() + stream.GetPosition());
    // The part's version word and the entity part (its version, count and one event) come first.
    const uint32_t recordStart = 4 + 8 + 4;

    // Both bodies come from the same sample, so the untouched one stands for the target's state
    // before the reads. Comparing with the original would not do, since its health has changed.
    GameBody* const target = LoadSample(kOtherGuid);
    GameBody* const untouched = LoadSample(kThirdGuid);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(untouched, nullptr);
    ASSERT_EQ(target->GetBlockedLinkCount(), 2);
    // The cuts run from byte 16, where the record starts, to one byte short of the whole. Cuts
    // inside the entity part before it are outside this promise and are not tried. The same target
    // is used throughout, so damage done by one cut would still be visible at the next.
    for (uint32_t size = recordStart; size < saved.size(); ++size) {
        SCOPED_TRACE(size);
        Tavik_Chunk_Memory_Stream input(saved.data(), size);
        EXPECT_FALSE(target->ReadFromChunkStream(input));
        ExpectSameState(*target, *untouched);
    }
    Tavik_Chunk_Memory_Stream whole(saved.data(), static_cast<uint32_t>(saved.size()));
    // After the refusals the whole stream is still accepted by the same body, and the health of 99
    // shows that its values were really taken over.
    ASSERT_TRUE(target->ReadFromChunkStream(whole));
    EXPECT_EQ(target->GetHealth(), 99.0f);
}

// ---- Messages ------------------------------------------------------------------------------------------------------

Bytes TextureAnimation(uint32_t mask, uint32_t sequence, float speed) {
    Tavik_Msg_TextureAnimationChange change;
    change.m_uFlags = mask;
    change.m_uSequence = sequence;
    change.m_fSpeed = speed;
    // The data is three four-byte words, 12 bytes in all, which is why the ignored payload in the
    // cases below has 11.
    Bytes bytes(Tavik_Msg_TextureAnimationChange::kDataSize);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(change.Write(writer));
    return bytes;
}

struct TextureCase {
    const char* name;
    Bytes data;
    int16_t speed;
    uint8_t sequence;
    bool forwarded;
};

const TextureCase kTextureCases[] = {
    {"SpeedRoundsUp", TextureAnimation(0x40000000u, 9, 0.555f), 56, 3, true},
    {"NegativeSpeedRoundsDown", TextureAnimation(0x40000000u, 9, -0.555f), -56, 3, true},
    {"SequenceKeepsItsLowByte", TextureAnimation(0x80000000u, 0x1FF, 0.555f), 150, 0xFF, true},
    {"BothBits", TextureAnimation(0xC0000000u, 4, 2.0f), 200, 4, true},
    {"NeitherBitChangesNothingButIsForwarded", TextureAnimation(0, 4, 2.0f), 150, 3, true},
    // A speed past the percentage's range saturates instead of wrapping.
    {"HugeSpeedSaturates", TextureAnimation(0x40000000u, 0, 1.0e9f), 32767, 3, true},
    {"HugeNegativeSpeedSaturates", TextureAnimation(0x40000000u, 0, -1.0e9f), -32768, 3, true},
    {"ShortPayloadIgnored", Bytes(11, 0xFF), 150, 3, false},
};

class TextureAnimationMessage : public PhysicalObjectWorld, public ::testing::WithParamInterface<TextureCase> {};

TEST_P(TextureAnimationMessage, StoresAndForwards) {
    GameBody* const body = Load(kGuid, Part(Sample(15)));
    ASSERT_NE(body, nullptr);
    MakeTwin(kGuid);
    // Making the body and its client twin may log lines of its own, so the log is emptied before
    // the message is sent.
    Take();
    Send(kGuid, 26, GetParam().data);
    EXPECT_EQ(body->GetTextureAnimationSpeed(), GetParam().speed);
    EXPECT_EQ(body->GetTextureAnimationSequence(), GetParam().sequence);
    EXPECT_EQ(Take("twin"), GetParam().forwarded ? Strings{"twin 5000 got 26"} : Strings{});
}

INSTANTIATE_TEST_SUITE_P(Rounding, TextureAnimationMessage, ::testing::ValuesIn(kTextureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each payload one byte short of its layout: ignored, answered, nothing changed or sent.
struct ShortPayloadCase {
    const char* name;
    uint16_t id;
    uint32_t size;
};

// The sizes follow from the full layouts: a change of animation is six four-byte words, 24 bytes,
// and LinkPayload() below builds the three link forms with 8, 36 and 24 bytes. The two messages
// with size 0 need a single byte.
const ShortPayloadCase kShortPayloads[] = {
    {"ChangeAnimation", 8, 23},
    {"HideForCutscene", 107, 0},
    {"LinkToParent", 134, 7},
    {"LinkBoneRelative", 135, 35},
    {"LinkSticky", 136, 23},
    {"Damageable", 38, 0},
};

class ShortPayload : public PhysicalObjectWorld, public ::testing::WithParamInterface<ShortPayloadCase> {};

TEST_P(ShortPayload, IsIgnored) {
    GameBody* const body = Load(kGuid, Part(Sample(15)));
    ASSERT_NE(body, nullptr);
    // The would-be parent really exists. Without it a link message could be refused for naming an
    // unknown entity, and the test would not show that the short size is what stops it.
    new GameBody(kOtherGuid);
    MakeTwin(kGuid);
    Take();
    Tavik_Message message;
    Bytes data(GetParam().size, 0);
    if (GetParam().size >= 4) {
        // The parent guid is the first word of the link payloads and is filled in even though the
        // rest is too short. The two empty payloads have no room for it and are passed as null.
        Tavik_BigEndian::WriteU32(data.data(), kOtherGuid);
    }
    message.m_usID = GetParam().id;
    message.m_uSize = GetParam().size;
    message.m_pData = data.empty() ? nullptr : data.data();
    // The message goes straight to the handler because the return value matters: a short payload
    // counts as handled, so the sender is not told that the id is unknown.
    EXPECT_TRUE(body->HandleMessage(&message));
    EXPECT_EQ(body->GetAnimationHash(), 0x1111u);
    EXPECT_EQ(body->GetAnimationTime(), 0.25f);
    EXPECT_EQ(body->GetParentGuid(), 999u);
    EXPECT_TRUE(body->IsDamageable());
    EXPECT_EQ(Take(), Strings{});
}

INSTANTIATE_TEST_SUITE_P(Payloads, ShortPayload, ::testing::ValuesIn(kShortPayloads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerPhysicalObject, ChangeOfAnimationRestartsTheTimeAndTellsTheTwins) {
    GameBody* const body = Load(kGuid, Part(Sample(15)));
    ASSERT_NE(body, nullptr);
    GameTwin* const twin = MakeTwin(kGuid);
    Take();
    Tavik_Msg_ChangeAnimation change;
    change.m_uAnimationHash = 0x2222;
    change.m_uSecondWord = 0x3333;
    change.m_iAnimationFlags = 0x40000004;
    change.m_fBlendTime = 0.3f;
    change.m_fStartPosition = 0.1f;
    change.m_fEndPosition = 0.9f;
    const Bytes payload = Encode(change);
    Send(kGuid, 8, payload);
    EXPECT_EQ(body->GetAnimationHash(), 0x2222u);
    EXPECT_EQ(body->GetAnimationFlags(), 0x40000004);
    EXPECT_EQ(body->GetAnimationEndPosition(), 0.9f);
    // The time goes back to 0 from the sample's 0.25, and not to the message's start position of
    // 0.1.
    EXPECT_EQ(body->GetAnimationTime(), 0.0f);
    // The second word goes to the clients but is not kept.
    EXPECT_EQ(body->GetSecondAnimationWord(), 0u);
    EXPECT_EQ(Take("twin"), Strings{"twin 5000 got 8"});
    // The twins receive the payload byte for byte, so they still get the second word, the blend
    // time and the start position.
    EXPECT_EQ(twin->m_xLastData, payload);

    // The time runs only while there is an animation.
    body->Update();
    // One update adds the world's step of 0.1 to the restarted time. Once the animation hash is 0,
    // the next update leaves the time at 0.
    EXPECT_FLOAT_EQ(body->GetAnimationTime(), 0.1f);
    body->ChangeAnim(0, 0, 0, 0.0f, 0.0f, 1.0f);
    body->Update();
    EXPECT_EQ(body->GetAnimationTime(), 0.0f);
}

TEST_F(ServerPhysicalObject, VisibilityDamageAndCutsceneMessages) {
    GameBody* const body = Load(kGuid, Part(Sample(15)));
    ASSERT_NE(body, nullptr);
    GameTwin* const twin = MakeTwin(kGuid);
    Take();
    Send(kGuid, 27);
    EXPECT_EQ(body->GetPhysicalObjectFlags() & Body::FLAG_INVISIBLE, Body::FLAG_INVISIBLE);
    EXPECT_NE(twin->GetInvisibleFlags() & Tavik_Entity_Renderable::kInvisiblePhysical, 0);
    Send(kGuid, 28);
    EXPECT_EQ(body->GetPhysicalObjectFlags() & Body::FLAG_INVISIBLE, 0u);
    EXPECT_EQ(twin->GetInvisibleFlags(), 0);
    EXPECT_EQ(Take("twin"), (Strings{"twin 5000 got 27", "twin 5000 got 28"}));

    // Only the lowest bit of the byte counts: 0xFE is not zero, yet it turns damage off.
    Send(kGuid, 38, {0xFE});
    EXPECT_FALSE(body->IsDamageable());
    Send(kGuid, 38, {0x01});
    EXPECT_TRUE(body->IsDamageable());

    Send(kGuid, 107, {1});
    // Asking for the "hide" lines leaves the others in the log. That is why the twin's line for
    // message 107 turns up in the next, unfiltered Take(), ahead of the line from the direct call.
    // The same list shows that message 38 was not passed on to the twin.
    EXPECT_EQ(Take("hide"), Strings{"hide 5000 on"});
    body->HideForCutscene(false);
    EXPECT_EQ(Take(), (Strings{"twin 5000 got 107", "hide 5000 off"}));
}

// Without events: the static messages are not loaded in this world.
tools::PhysicalObjectPart WithoutEvents() {
    tools::PhysicalObjectPart part = Sample(15);
    part.events = {};
    return part;
}

TEST_F(ServerPhysicalObject, DestroyMarksItAndTellsTheTwins) {
    GameBody* const body = Load(kGuid, Part(WithoutEvents()));
    ASSERT_NE(body, nullptr);
    MakeTwin(kGuid);
    Take();
    Send(kGuid, 2);
    EXPECT_TRUE(body->IsDestroyed());
    // The log marks this message as reliable, unlike the forwarded animation and visibility
    // messages above, whose lines carry no such word.
    EXPECT_EQ(Take("twin"), Strings{"twin 5000 got 2 reliable"});
}

TEST_F(ServerPhysicalObject, MakeDeadZeroesTheHealth) {
    GameBody* const body = Load(kGuid, Part(WithoutEvents()));
    ASSERT_NE(body, nullptr);
    // Death and destruction are separate states: the health drops to 0, but the body stays in the
    // world until it is destroyed.
    body->MakeDead();
    EXPECT_EQ(body->GetHealth(), 0.0f);
    EXPECT_FALSE(body->IsDestroyed());
}

// ---- Updates --------------------------------------------------------------------------------------------------------

TEST_F(ServerPhysicalObject, TheUpdateRecordCarriesThePhysicalPart) {
    tools::PhysicalObjectPart part = Sample(15);
    part.skinHash = 0x99;
    GameBody* const body = Load(kGuid, Part(part));
    ASSERT_NE(body, nullptr);
    Tavik_Message_PhysicalObject_ClientUpdate update;
    body->FillInClientUpdate(update);
    EXPECT_EQ(update.m_xPosition, Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(update.m_fHealth, 40.0f);
    EXPECT_EQ(update.m_uModelHash, 0x99u) << "the skin hash stands for the model when there is one";
    EXPECT_EQ(update.m_uAnimationHash, 0x1111u);
    EXPECT_EQ(update.m_iAnimationFlags, 5);
    EXPECT_EQ(update.m_fAnimationTime, 0.25f);
    EXPECT_EQ(update.m_fAnimationEnd, 2.5f);
    // The record's 0x200 together with the 0x400 that the skin hash brings.
    EXPECT_EQ(update.m_uPhysicalObjectFlags, 0x600u);
    EXPECT_EQ(update.m_uParentGuid, 999u);
    EXPECT_EQ(update.m_sTextureAnimationSpeed, 150);
    EXPECT_EQ(update.m_ucTextureAnimationSequence, 3);

    // Without an animation the flags go as 0, whatever is stored; the model is then the shape.
    body->SetSkinHash(0);
    body->ChangeAnim(0, 0, 7, 0.0f, 0.0f, 1.0f);
    body->FillInClientUpdate(update);
    EXPECT_EQ(update.m_iAnimationFlags, 0);
    // The zero is put into the update alone. The stored flags keep their 7, so filling in an
    // update does not alter the body.
    EXPECT_EQ(body->GetAnimationFlags(), 7);
    EXPECT_EQ(update.m_uModelHash, 0x5A5Au);
}

TEST_F(ServerPhysicalObject, TheUpdateRecordIsSixtyFourBytesBothWays) {
    Tavik_Message_PhysicalObject_ClientUpdate update;
    update.m_xOrientation = {0.1f, 0.2f, 0.3f, 0.9f};
    update.m_xPosition = {4.0f, 5.0f, 6.0f};
    update.m_fHealth = 12.0f;
    update.m_uModelHash = 0xAABB;
    update.m_uAnimationHash = 0xCCDD;
    update.m_iAnimationFlags = -2;
    update.m_fAnimationTime = 1.5f;
    update.m_fAnimationEnd = 0.5f;
    update.m_uPhysicalObjectFlags = 0x1234;
    update.m_uParentGuid = 77;
    update.m_sTextureAnimationSpeed = -12;
    update.m_ucTextureAnimationSequence = 200;
    Bytes bytes(64, 0xEE);
    Tavik_DataWriter writer(bytes.data(), 64);
    ASSERT_TRUE(update.Write(writer));
    EXPECT_EQ(writer.GetPosition(), 64u);
    // The offset is the sum of the fields before it: 16 bytes of orientation, 12 of position and
    // seven four-byte words make 56. The speed follows at 60, where -12 is written as 0xFFF4, and
    // the sequence at 62.
    EXPECT_EQ(Tavik_BigEndian::ReadU32(bytes.data() + 56), 77u);
    EXPECT_EQ(Tavik_BigEndian::ReadU16(bytes.data() + 60), 0xFFF4u);
    EXPECT_EQ(bytes[62], 200);
    // The buffer was filled with 0xEE, so a zero here shows that the last byte is written as
    // padding and not left over.
    EXPECT_EQ(bytes[63], 0);

    Tavik_Message_PhysicalObject_ClientUpdate read;
    Tavik_DataReader reader(bytes.data(), 64);
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(read.m_uParentGuid, 77u);
    EXPECT_EQ(read.m_iAnimationFlags, -2);
    EXPECT_EQ(read.m_sTextureAnimationSpeed, -12);

    Tavik_Message_PhysicalObject_ClientUpdate untouched;
    // One byte short of the layout, the read fails and the model hash keeps its default instead of
    // the 0xAABB that was available in the data.
    Tavik_DataReader shortReader(bytes.data(), 63);
    EXPECT_FALSE(untouched.Read(shortReader));
    EXPECT_EQ(untouched.m_uModelHash, 0u);
}

TEST_F(ServerPhysicalObject, TheEntitySystemRegistersTheUpdateLayoutOfPhysicsObjects) {
    // The descriptors are shared by the whole process. Clearing them first makes sure the one
    // found below was registered here, and clearing them again at the end keeps it from other
    // tests.
    Tavik_NetMsg::DestroyAll();
    ASSERT_TRUE(Tavik_Entity_System::RegisterUpdateMessage(84, 7));
    const Tavik_NetMsg* const descriptor = Tavik_NetMsg::Find(84, 7);
    ASSERT_NE(descriptor, nullptr);
    Tavik_NetMsg::DestroyAll();
}

// ---- Flags, collisions and navigation links --------------------------------------------------------------------------

TEST_F(ServerPhysicalObject, CollisionObjectFollowsTheModelAndTheFlags) {
    // The shape allows collisions, so every change of the inactive flag that follows comes from
    // the body's own flags.
    AddShape(0x5A5A, 0);
    tools::PhysicalObjectPart part = Sample(15);
    part.bbIndex = 4;
    GameBody* const body = Load(kGuid, Part(part));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Take("extents"), Strings{"extents 4 23130 5000"});
    Tavik_Dynamic_Object* const dynamic = body->GetDynamicObject();
    EXPECT_FALSE(dynamic->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));

    // No collisions: on and off through the flag word.
    body->SetNoCollisionsFlag(true);
    EXPECT_TRUE(dynamic->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    body->SetNoCollisionsFlag(false);
    EXPECT_FALSE(dynamic->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    // A removed object stays without collisions when 0x4 clears.
    body->SetPhysicalObjectFlags(body->GetPhysicalObjectFlags() | Body::FLAG_REMOVED | Body::FLAG_NO_COLLISIONS);
    body->SetNoCollisionsFlag(false);
    EXPECT_TRUE(dynamic->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));

    // Removed: no collision object is asked for.
    Take();
    // Setting the box index is what makes a body request its extents, so the tests use it as the
    // trigger. On a removed body it logs nothing.
    body->SetBBIndex(1);
    EXPECT_EQ(Take("extents"), Strings{});

    // A skinned object asks without its shape.
    body->SetPhysicalObjectFlags(0);
    body->SetSkinHash(0x99);
    body->SetBBIndex(3);
    EXPECT_EQ(Take("extents"), Strings{"extents 3 0 5000"});
}

TEST_F(ServerPhysicalObject, AShapeWithoutCollisionGetsNoCollisionObject) {
    AddShape(0x5A5A, Tavik_Shape::DATA_NO_COLLISION);
    GameBody* const body = Load(kGuid, Part(Sample(15)));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Take("extents"), Strings{});
    EXPECT_TRUE(body->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    // Clearing 0x4 does not give it collisions either.
    body->SetNoCollisionsFlag(true);
    body->SetNoCollisionsFlag(false);
    EXPECT_TRUE(body->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
}

TEST_F(ServerPhysicalObject, ClassificationSixKeepsItsCollisionObject) {
    GameBody& body = *new GameBody(kGuid);
    // With this classification the new index is stored but no extents are requested, so the
    // collision object is left as it was.
    body.SetClassification(6);
    Take();
    body.SetBBIndex(3);
    EXPECT_EQ(Take("extents"), Strings{});
    EXPECT_EQ(body.GetBBIndex(), 3);
}

TEST_F(ServerPhysicalObject, ChangingTheNoCollisionObjectBitForcesAnUpdate) {
    GameBody& body = *new GameBody(kGuid);
    Take();
    // The update is forced by a change of this one bit, in either direction. Setting it logs the
    // pair of lines, adding another flag while it stays set logs nothing, and the third call,
    // which leaves it out, logs the pair again. That last call asks for 0x400 without a skin hash,
    // so the stored word ends as 0.
    body.SetPhysicalObjectFlags(Body::FLAG_NO_COLLISION_OBJECT);
    EXPECT_EQ(Take(), (Strings{"force update 5000", "client update 5000"}));
    body.SetPhysicalObjectFlags(Body::FLAG_NO_COLLISION_OBJECT | Body::FLAG_INVISIBLE);
    EXPECT_EQ(Take(), Strings{});
    body.SetPhysicalObjectFlags(Body::FLAG_SKINNED);
    EXPECT_EQ(Take(), (Strings{"force update 5000", "client update 5000"}));
    EXPECT_EQ(body.GetPhysicalObjectFlags(), 0u) << "0x400 follows the skin hash";
}

TEST_F(ServerPhysicalObject, ADestroyedShapeReplacesTheModel) {
    Tavik_Fragment_System::Initialise();
    Tavik_FragmentType* type = nullptr;
    ASSERT_TRUE(Tavik_Fragment_System::NewFragmentType(0xF00D, type));
    type->m_pxFragments = static_cast<Tavik_Fragment*>(Tavik_Malloc(2 * sizeof(Tavik_Fragment)));
    ASSERT_NE(type->m_pxFragments, nullptr);
    type->m_iNumFragments = 2;
    // Two pieces of debris, of which only the second is marked as the destroyed shape. Taking the
    // first one regardless would give 0xAAAA and fail below. The count set above has to match the
    // entries filled in here.
    type->m_pxFragments[0] = Tavik_Fragment{0xAAAA, {}, 0, 1};
    type->m_pxFragments[1] = Tavik_Fragment{0xBBBB, {}, Tavik_Fragment::FLAG_DESTROYED_SHAPE, 1};
    // The last argument ties the shape to the debris type registered above. The second shape has 0
    // there and serves as the one without debris.
    AddShape(0x5A5A, 0, 0xF00D);
    AddShape(0x6B6B, 0, 0);

    tools::PhysicalObjectPart part = Sample(15);
    GameBody* const body = Load(kGuid, Part(part));
    ASSERT_NE(body, nullptr);
    Take();
    EXPECT_TRUE(body->ChangeToDestroyedShape());
    EXPECT_EQ(body->GetShapeHash(), 0xBBBBu);
    EXPECT_EQ(body->GetAnimationHash(), 0u);
    // The new model is 0xBBBB, 48059 in decimal. The collision object is requested again for it
    // with the box index the body already had.
    EXPECT_EQ(Take("extents"), Strings{"extents 2 48059 5000"});
    // The destroyed shape has no debris of its own: nothing further changes.
    EXPECT_FALSE(body->ChangeToDestroyedShape());

    body->SetShapeHash(0x6B6B);
    EXPECT_FALSE(body->ChangeToDestroyedShape()) << "a shape without a debris type";
    body->SetShapeHash(0x5A5A);
    body->SetPhysicalObjectFlags(Body::FLAG_REMOVED);
    EXPECT_FALSE(body->ChangeToDestroyedShape()) << "a removed object";
    Tavik_Fragment_System::Shutdown();
}

using navigation_test::IsBlocked;
using navigation_test::LoadNavigation;

struct BlockingCase {
    const char* name;
    uint32_t flags;
    bool blocked;
};

// A link is blocked when 0x200 is set and 0x4, no collisions, is clear. The value 0x204 has both,
// so the body is able to block but is not doing so.
const BlockingCase kBlockingCases[] = {
    {"BlocksWith0x200", 0x200, true},
    {"NothingWithout0x200", 0x0, false},
    {"NoCollisionsReleases", 0x204, false},
    {"NoCollisionsAloneBlocksNothing", 0x4, false},
};

class LinkBlocking : public PhysicalObjectWorld, public ::testing::WithParamInterface<BlockingCase> {};

TEST_P(LinkBlocking, FollowsTheFlagsFromLevelDataOnwards) {
    // The navigation data has to be in place before the body is loaded, because the body blocks
    // its links while loading.
    LoadNavigation();
    tools::PhysicalObjectPart part = Sample(15);
    part.flags = GetParam().flags;
    part.blockedLinks = {{0, 0}, {2, 0}};
    GameBody* const body = Load(kGuid, Part(part));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(IsBlocked(0, 0), GetParam().blocked);
    EXPECT_EQ(IsBlocked(2, 0), GetParam().blocked);
    EXPECT_FALSE(IsBlocked(1, 0)) << "only the listed links";

    // Collisions off releases the links; back on restores what the flags say.
    Send(kGuid, 30);
    EXPECT_FALSE(IsBlocked(0, 0));
    Send(kGuid, 29);
    // Message 29 clears the no-collisions bit, so 0x200 alone decides now. The row with 0x204
    // started out unblocked and ends up blocked here, which is why this does not compare with the
    // row's own expectation.
    EXPECT_EQ(IsBlocked(0, 0), (GetParam().flags & 0x200) != 0);

    // Going away releases every link.
    Tavik_Entity_System::DestroyAllEntities();
    EXPECT_FALSE(IsBlocked(0, 0));
    EXPECT_FALSE(IsBlocked(2, 0));
}

INSTANTIATE_TEST_SUITE_P(Flags, LinkBlocking, ::testing::ValuesIn(kBlockingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerPhysicalObject, TheBlockedLinkListHoldsAtMost255) {
    GameBody& body = *new GameBody(kGuid);
    // The entries are all alike, and the accepted list still counts 255, so duplicates are not
    // merged. A list of 256 is refused as a whole and not shortened to fit.
    std::vector<Body::BlockedLink> links(256, Body::BlockedLink{1, 1});
    EXPECT_FALSE(body.SetBlockedLinks(links.data(), 256));
    EXPECT_EQ(body.GetBlockedLinkCount(), 0);
    EXPECT_TRUE(body.SetBlockedLinks(links.data(), 255));
    EXPECT_EQ(body.GetBlockedLinkCount(), 255);
}

// ---- Line of sight ------------------------------------------------------------------------------------------------------

struct LOSCase {
    const char* name;
    uint32_t flags;
    uint32_t ignoredGuid;
    bool hit;
};

// Three of the rows use 999 as the ignored guid, which matches no body. The last one ignores the
// body itself, with no flag set.
const LOSCase kLOSCases[] = {
    {"BodyIsHit", 0, 999, true},
    {"RemovedPassesThrough", Body::FLAG_REMOVED, 999, false},
    {"IgnoredByLineOfSight", Body::FLAG_NO_LINE_OF_SIGHT, 999, false},
    {"TheRequestIgnoresIt", 0, kGuid, false},
};

class ServerLineOfSight : public PhysicalObjectWorld, public ::testing::WithParamInterface<LOSCase> {};

TEST_P(ServerLineOfSight, TestsTheCollisionObject) {
    GameBody* const body = Load(kGuid, Part(Sample(15)));
    ASSERT_NE(body, nullptr);
    // The body stands 5 units along a ray that starts at x = 0 and reaches 20, so the geometry
    // gives a hit in every row. A miss can then come only from the flags or the ignored guid.
    body->SetPosition({5.0f, 0.0f, 0.0f});
    body->SetRawFlags(GetParam().flags);
    Tavik_LOS_InputData input;
    // The default box stands 1.8 tall with its feet at the origin (+y down): aim at its middle.
    input.Initialise({0.0f, -0.9f, 0.0f}, {1.0f, 0.0f, 0.0f}, GetParam().ignoredGuid, 20.0f);
    Tavik_LOS_OutputData output;
    output.m_fDistance = 20.0f;
    EXPECT_EQ(body->LOSTest(&input, &output), GetParam().hit);
    // A miss leaves the entity guid in the output at 0, so the caller does not see a body that was
    // passed through.
    EXPECT_EQ(output.m_uEntityGUID, GetParam().hit ? kGuid : 0u);
    EXPECT_FALSE(body->LOSTest(nullptr, &output));
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerLineOfSight, ::testing::ValuesIn(kLOSCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerPhysicalObject, WithoutADynamicObjectNothingIsHitAndNothingMoves) {
    // With false as its second argument the body is made without a collision object. Position and
    // velocity then have nowhere to be kept: the setters do nothing and the getters return zero
    // vectors.
    GameBody& body = *new GameBody(kGuid, false);
    body.SetPosition({1.0f, 1.0f, 1.0f});
    body.SetLinVelocity({1.0f, 0.0f, 0.0f});
    EXPECT_EQ(body.GetPosition(), Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(body.GetVelocity(), Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    Tavik_LOS_InputData input;
    // The ray runs through the origin at mid-height, where a body with the default box would have
    // been hit.
    input.Initialise({-5.0f, -0.9f, 0.0f}, {1.0f, 0.0f, 0.0f}, 999, 20.0f);
    Tavik_LOS_OutputData output;
    EXPECT_FALSE(body.LOSTest(&input, &output));
}

// ---- Update packages' level of detail ------------------------------------------------------------------------------

// The level of detail of update packages finds a player's or an entity's body among the live physical
// objects, as start-up wires it: a dead player has no position, a destroyed body none at all.
TEST_F(ServerPhysicalObject, TheUpdatePackagesFindLiveBodiesByGuid) {
    GameBody* const living = new GameBody(kGuid);
    living->SetPosition({1.0f, -2.0f, 3.0f});
    living->SetHealth(10.0f);
    GameBody* const dead = new GameBody(kOtherGuid);
    dead->SetPosition({4.0f, 5.0f, 6.0f});
    dead->SetHealth(0.0f);
    GameBody* const destroyed = new GameBody(kThirdGuid);
    destroyed->SetHealth(10.0f);
    // The destroyed body still has health 10, so it is its destruction and not its health that
    // hides it from the lookup.
    destroyed->SetAsDestroyed();

    struct Case {
        const char* name;
        uint32_t guid;
        // True is the question asked for a player, which also needs health above 0. The dead body
        // is therefore missing for a player and found for an entity.
        bool requireAlive;
        bool found;
        Tavik_Vector_3 position;
    };
    const Case cases[] = {
        {"LivingPlayer", kGuid, true, true, {1.0f, -2.0f, 3.0f}},
        {"LivingEntity", kGuid, false, true, {1.0f, -2.0f, 3.0f}},
        {"DeadPlayer", kOtherGuid, true, false, {}},
        {"DeadEntityStillHasABody", kOtherGuid, false, true, {4.0f, 5.0f, 6.0f}},
        {"Destroyed", kThirdGuid, false, false, {}},
        {"Unknown", 7777, false, false, {}},
    };
    const Tavik_NetMsg_WorldQueries& world = Tavik_NetMsg_System::GetWorldQueries();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Vector_3 position(-9.0f, -9.0f, -9.0f);
        EXPECT_EQ(world.m_pfnGetServerObjectPosition(row.guid, row.requireAlive, position), row.found);
        if (row.found) {
            // The position is compared only when a body was found; what the call leaves in it
            // otherwise is not part of the check.
            EXPECT_EQ(position, row.position);
        }
    }
    // No level is loaded: no module holds a point, and a module is linked with itself only.
    EXPECT_EQ(world.m_pfnFindModule({1.0f, -2.0f, 3.0f}, -1), -1);
    EXPECT_TRUE(world.m_pfnAreModulesLinked(2, 2));
    EXPECT_FALSE(world.m_pfnAreModulesLinked(2, 3));
}

// ---- Parent links ----------------------------------------------------------------------------------------------------

TEST_F(ServerPhysicalObject, LinkingRecordsTheParentAndTellsTheTwinsReliably) {
    GameBody* const child = new GameBody(kGuid);
    GameBody* const parent = new GameBody(kOtherGuid);
    MakeTwin(kGuid);
    Take();
    Tavik_Msg_LinkToParentSticky link;
    link.m_uParentGuid = kOtherGuid;
    link.m_uBoneHash = 0xB0;
    link.m_uStickyValue = 3;
    link.m_xOffset = {1.0f, 2.0f, 3.0f};
    Send(kGuid, 136, Encode(link));
    EXPECT_EQ(child->GetParentGuid(), kOtherGuid);
    // A linked body gives up its own collisions, and unlinking further down gives them back.
    EXPECT_TRUE(child->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    EXPECT_EQ(Take("twin"), Strings{"twin 5000 got 136 reliable"});

    // The server follows only the parent's position.
    parent->SetPosition({7.0f, 8.0f, 9.0f});
    // The child takes over the parent's position during its own update, not when the parent moves.
    // The link's offset of 1, 2, 3 is not added: the result is exactly the parent's 7, 8, 9.
    child->Update();
    EXPECT_EQ(child->GetPosition(), Tavik_Vector_3(7.0f, 8.0f, 9.0f));

    // A second link is refused while linked.
    EXPECT_FALSE(child->LinkToParent(kThirdGuid, 0xB1));
    EXPECT_EQ(Take("twin"), Strings{});

    Send(kGuid, 137);
    EXPECT_EQ(child->GetParentGuid(), 999u);
    EXPECT_FALSE(child->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    EXPECT_EQ(Take("twin"), Strings{"twin 5000 got 137 reliable"});
    EXPECT_FALSE(child->UnlinkFromParent()) << "not linked any more";
}

struct CycleCase {
    const char* name;
    uint16_t id;
};

const CycleCase kCycleCases[] = {{"BoneLink", 134}, {"BoneRelativeLink", 135}, {"StickyLink", 136}};

Bytes LinkPayload(uint16_t id, uint32_t parent) {
    // The sizes are the full layouts of the three link messages: 8 bytes for 134, 36 for 135 and
    // 24 for 136. The zeros serve for the fields these tests do not look at.
    Bytes data(id == 134 ? 8 : id == 135 ? 36 : 24, 0);
    Tavik_BigEndian::WriteU32(data.data(), parent);
    if (id == 135) {
        // The rotation is the last 16 bytes, so its w starts at offset 32. Left at zero the
        // quaternion would be no rotation at all, and the link might be refused for that instead
        // of for the cycle.
        Tavik_BigEndian::WriteFloat(data.data() + 32, 1.0f);  // the rotation's w: the identity
    }
    return data;
}

class LinkCycles : public PhysicalObjectWorld, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(LinkCycles, AreRefused) {
    GameBody* const first = new GameBody(kGuid);
    GameBody* const second = new GameBody(kOtherGuid);
    GameBody* const third = new GameBody(kThirdGuid);
    const uint16_t id = GetParam().id;

    // The two simplest refusals come first, while the body is still free. Once it is linked, a
    // further link would be refused for that reason alone.
    Send(kGuid, id, LinkPayload(id, kGuid));
    EXPECT_EQ(first->GetParentGuid(), 999u) << "linked to itself";
    Send(kGuid, id, LinkPayload(id, 999));
    EXPECT_EQ(first->GetParentGuid(), 999u) << "linked to no entity";

    Send(kGuid, id, LinkPayload(id, kOtherGuid));
    Send(kOtherGuid, id, LinkPayload(id, kThirdGuid));
    ASSERT_EQ(first->GetParentGuid(), kOtherGuid);
    ASSERT_EQ(second->GetParentGuid(), kThirdGuid);
    // third -> first would close first -> second -> third -> first.
    Send(kThirdGuid, id, LinkPayload(id, kGuid));
    EXPECT_EQ(third->GetParentGuid(), 999u);
    // An accepted link switches the child's collisions off, so an active collision object shows
    // that the refusal came before anything was changed. Finding this cycle means following the
    // parents beyond the first, since the direct parent, first, is not the third body itself.
    EXPECT_FALSE(third->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
}

INSTANTIATE_TEST_SUITE_P(Forms, LinkCycles, ::testing::ValuesIn(kCycleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace Tavik_ServerEntity_PhysicalObject_test_scope
}  // namespace
