// The physics object on both halves: when a static one tells its clients (once, again when forced, every
// time while dead or on a real network), what the client makes of the update, its chunk data by version,
// and the actor's one-word chunk data beside it.
#include "engine/entities/Tavik_ServerEntity_PhysicsObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entities/Tavik_ClientEntity_PhysicsObject.h"
#include "engine/entities/Tavik_ServerEntity_Actor.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "tests/engine/entities/Tavik_DoorTestSupport.h"

namespace door_test {
namespace Tavik_ServerEntity_PhysicsObject_test_scope {
namespace {

using Physics = Tavik_ServerEntity_PhysicsObject;

// Guid of the object under test. Tests that need a second object use kObject + 1, so that both can
// be listed at once.
constexpr uint32_t kObject = 5100;

class PhysicsObject : public BodyWorld {
protected:
    // The network flag is static and outlives the test that sets it. Left on, it would make static
    // objects in later tests send on each call, and their counts of 1 and 0 would fail.
    void TearDown() override {
        Tavik_Network::s_bExternalNetworkActive = false;
        BodyWorld::TearDown();
    }

    // Asks for the update as many times as the entity system's cycles would; how many reached the client.
    static size_t UpdatesSent(Physics& object, int cycles) {
        // Events logged earlier are dropped first, so the count covers only the calls made here.
        // Take also removes what it returns, so a later Take sees only newer updates.
        Events().clear();
        for (int cycle = 0; cycle < cycles; ++cycle) {
            object.MakeClientUpdateMessage();
        }
        return Take("client physics").size();
    }
};

TEST_F(PhysicsObject, IsMadeStaticAndBlockingWithAStaticBody) {
    TestPhysicsObject object(kObject);
    EXPECT_EQ(object.GetClassification(), Physics::kClassification);
    EXPECT_EQ(object.GetPhysicalObjectFlags(),
              Physics::FLAG_PHYSICS | Physics::FLAG_STATIC | Physics::FLAG_BLOCKS_LINKS);
    ASSERT_NE(object.GetDynamicObject(), nullptr);
    EXPECT_EQ(object.GetDynamicObject()->GetType(), TAVIK_DYNAMIC_BLOCK_STATIC);
    EXPECT_TRUE(object.GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_OWNER_KEPT));
    EXPECT_EQ(Physics::s_xList.FindObject(kObject), &object);

    // Built with false, the object gets no body, yet its flags are the same. The flags therefore
    // say nothing about whether GetDynamicObject returns null.
    TestPhysicsObject bodiless(kObject + 1, false);
    EXPECT_EQ(bodiless.GetDynamicObject(), nullptr);
    EXPECT_EQ(bodiless.GetPhysicalObjectFlags(), object.GetPhysicalObjectFlags());
}

TEST_F(PhysicsObject, AStaticObjectTellsItsClientsOnceThenOnlyWhenForced) {
    TestPhysicsObject* const object = new TestPhysicsObject(kObject);
    // The health must not be 0 here, because a static object with a health of exactly 0 sends on
    // each call and the count below would be 3.
    object->SetHealth(10.0f);
    EXPECT_EQ(UpdatesSent(*object, 3), 1u);
    // Forcing allows one more send, not a lasting change: of the next three calls the first sends
    // and the other two are silent.
    object->ForceUpdateMessage();
    EXPECT_EQ(UpdatesSent(*object, 3), 1u);

    // A change of flag 0x80 forces one more.
    object->SetPhysicalObjectFlags(object->GetPhysicalObjectFlags() | Physics::FLAG_NO_COLLISION_OBJECT);
    // This update left from inside SetPhysicalObjectFlags, as no MakeClientUpdateMessage call
    // comes between. It also used up the forcing, so the two cycles that follow send nothing.
    EXPECT_EQ(Take("client physics").size(), 1u);
    EXPECT_EQ(UpdatesSent(*object, 2), 0u);
}

TEST_F(PhysicsObject, AStaticObjectSendsEveryTimeWhileDeadOrOnARealNetwork) {
    TestPhysicsObject* const object = new TestPhysicsObject(kObject);
    object->SetHealth(0.0f);
    EXPECT_EQ(UpdatesSent(*object, 3), 3u);
    // The three sends above have already used up the object's single free update, so with a health
    // other than 0 it falls silent again.
    object->SetHealth(-1.0f);
    EXPECT_EQ(UpdatesSent(*object, 3), 0u) << "only a health of exactly 0";
    // The health is still -1, which alone gave 0 updates, so the three sends can only come from
    // the network flag.
    Tavik_Network::s_bExternalNetworkActive = true;
    EXPECT_EQ(UpdatesSent(*object, 3), 3u);
}

TEST_F(PhysicsObject, AMovingObjectSendsEveryTime) {
    TestPhysicsObject* const object = new TestPhysicsObject(kObject);
    object->SetHealth(10.0f);
    // Only the static flag is taken away. With a health of 10 and no external network, neither of
    // the other reasons for repeated sending applies.
    object->SetPhysicalObjectFlags(object->GetPhysicalObjectFlags() & ~Physics::FLAG_STATIC);
    EXPECT_EQ(UpdatesSent(*object, 3), 3u);
}

TEST_F(PhysicsObject, TheClientAppliesTheUpdateAndNothingElse) {
    TestPhysicsObject* const object = new TestPhysicsObject(kObject);
    object->SetHealth(25.0f);
    object->SetPosition(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    object->MakeClientUpdateMessage();
    // The cast gives null both when no client entity has this guid and when it is of another
    // class. The assertion then stops the test before the pointer is used.
    auto* const client = dynamic_cast<Tavik_ClientEntity_PhysicsObject*>(Tavik_Entity_Client::s_xList.FindObject(kObject));
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetClassification(), Physics::kClassification);
    EXPECT_EQ(client->GetHealth(), 25.0f);
    EXPECT_EQ(client->GetLastReportedPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));

    Tavik_Message message;
    message.m_usID = 84;
    // One byte less than a full update. The handler returns true for it but must not apply it, so
    // the health stays at the 25 sent before. The message holds a bare pointer into this vector,
    // which has to outlive the calls below.
    std::vector<uint8_t> shortRecord(Tavik_Message_PhysicalObject_ClientUpdate::kDataSize - 1, 0);
    message.m_uSize = static_cast<uint32_t>(shortRecord.size());
    message.m_pData = shortRecord.data();
    EXPECT_TRUE(client->Tavik_ClientEntity_PhysicsObject::HandleMessage(&message)) << "handled, as carrying nothing";
    EXPECT_EQ(client->GetHealth(), 25.0f);
    // The class-qualified call skips virtual dispatch, so the answer is this class's own and not
    // that of an override. False means that the id is not one it handles.
    for (const uint16_t id : {2, 8, 27, 107, 134}) {
        message.m_usID = id;
        EXPECT_FALSE(client->Tavik_ClientEntity_PhysicsObject::HandleMessage(&message)) << id;
    }
    // The message still carries 134, the last id of the loop, and the server half does not handle
    // it either.
    EXPECT_FALSE(object->Physics::HandleMessage(&message));
}

// ---- Chunk data ---------------------------------------------------------------------------------------

struct ChunkCase {
    // Becomes the suffix of the generated test's name, so it may hold only letters and digits and
    // must be unique in the table.
    const char* name;
    uint32_t version;
    // Size of the whole part, version word included, which is why version 1 takes 4 bytes and not
    // 0.
    uint32_t bytes;
};

// Each version appends to the one before: 4 bytes, then 4 more for the static word, 24 more in
// version 3 and a last float of 4 in version 4.
const ChunkCase kChunkCases[] = {
    {"Version1IsTheWordAlone", 1, 4},
    {"Version2AddsTheStaticWord", 2, 8},
    {"Version3LacksTheLastFloat", 3, 32},
    {"Version4", 4, 36},
};

class PhysicsObjectChunk : public PhysicsObject, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(PhysicsObjectChunk, IsReadToItsEndAndRefusedWhenShort) {
    const ChunkCase& row = GetParam();
    Bytes data;
    tools::DoorRecordWriter::PhysicsObject(data, {.version = row.version});
    ASSERT_EQ(data.size(), row.bytes);
    // A marker word behind the part shows where reading stops. For version 3 the data is 32 + 4 =
    // 36 bytes, as long as a version 4 part, so a reader that ignored the version would swallow
    // the marker as its last float.
    tools::TriggerRecordWriter::U32(data, 0xC0FFEE11u);

    TestPhysicsObject object(kObject);
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(object.InitialiseFromChunkBuffer(reader));
    uint32_t marker = 0;
    EXPECT_TRUE(reader.ReadU32(marker));
    EXPECT_EQ(marker, 0xC0FFEE11u) << "the next part starts where this one ends";

    // The stream loader is a second way in and must consume the same number of bytes, leaving just
    // the 4 of the marker.
    trigger_test::LevelData stream(data);
    EXPECT_TRUE(object.ReadFromChunkStream(stream.Stream()));
    EXPECT_EQ(stream.BytesLeft(), 4u);

    // The length given ends one byte before the part does, so the marker cannot make up for the
    // missing byte. For version 1 that leaves 3 bytes, less than the version word itself.
    Tavik_DataReader shortReader(data.data(), row.bytes - 1);
    EXPECT_FALSE(object.InitialiseFromChunkBuffer(shortReader));
}

INSTANTIATE_TEST_SUITE_P(Versions, PhysicsObjectChunk, ::testing::ValuesIn(kChunkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsObject, WritesVersion4WithItsStaticWord) {
    TestPhysicsObject object(kObject);
    EXPECT_EQ(object.GetChunkBufferSize(), 36u);
    // The order matters: a new object is static, so the first pass needs no change, and the second
    // clears the flag for good.
    for (const bool isStatic : {true, false}) {
        if (!isStatic) {
            object.SetPhysicalObjectFlags(object.GetPhysicalObjectFlags() & ~Physics::FLAG_STATIC);
        }
        Bytes written(36);
        Tavik_DataWriter writer(written.data(), 36);
        ASSERT_TRUE(object.FillInChunkBuffer(writer));
        Bytes expected;
        tools::DoorRecordWriter::PhysicsObject(expected, {.version = 4, .isStatic = isStatic});
        EXPECT_EQ(written, expected) << (isStatic ? "static" : "moving");
    }
    // One byte less than GetChunkBufferSize reports is enough for the write to be refused.
    Bytes tooSmall(35);
    Tavik_DataWriter writer(tooSmall.data(), 35);
    EXPECT_FALSE(object.FillInChunkBuffer(writer));
}

TEST_F(PhysicsObject, AnActorIsListedWithAMovingBodyAndAOneWordPart) {
    TestActor* const actor = new TestActor(6000, Tavik_Vector_3(0.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(Tavik_ServerEntity_Actor::s_xList.FindObject(6000), actor);
    EXPECT_EQ(actor->GetDynamicObject()->GetType(), TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    // The qualified calls in this test reach the actor class's own part and pass over whatever a
    // derived class overrides.
    EXPECT_EQ(actor->Tavik_ServerEntity_Actor::GetChunkBufferSize(), 4u);
    // Filled with 0xFF beforehand, so the zeros expected below prove that all four bytes were
    // written.
    Bytes written(4, 0xFF);
    Tavik_DataWriter writer(written.data(), 4);
    ASSERT_TRUE(actor->Tavik_ServerEntity_Actor::FillInChunkBuffer(writer));
    EXPECT_EQ(written, Bytes(4, 0));

    // The fifth byte belongs to whatever follows the part. The reader must leave it, hence the one
    // byte left over; cut to 3 bytes, the word is incomplete and refused.
    const Bytes part = {0, 0, 0, 0, 0xAB};
    Tavik_DataReader reader(part.data(), 5);
    EXPECT_TRUE(actor->Tavik_ServerEntity_Actor::InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(reader.BytesLeft(), 1u);
    Tavik_DataReader shortReader(part.data(), 3);
    EXPECT_FALSE(actor->Tavik_ServerEntity_Actor::InitialiseFromChunkBuffer(shortReader));
    EXPECT_FALSE(actor->Tavik_ServerEntity_Actor::HandleMessage(nullptr));
}

}  // namespace
}  // namespace Tavik_ServerEntity_PhysicsObject_test_scope
}  // namespace door_test
