/*
 * Loads usable props from binary level records through the chunk loader and the game's factory,
 * then checks their state, their save data and the messages they send. The fixture installs the
 * factory hook in SetUp, so Load works only after that; it wraps a record as an entity chunk,
 * processes it and looks the result up by GUID. Message tests pair the object with a recording
 * client twin of the same GUID and read what it got through Received, for the ids, and Decode, for
 * the last payload. The riding tests also need a parent prop, and the last one a running dynamics
 * system.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_Dynamics.h"
#include "game/core/KX_LevelEntityFactory.h"
#include "game/entities/KX_Msg_UsableStaticObject_ClientUpdate.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"
#include "game/entities/KX_ServerEntity_UsableStaticObject.h"
#include "tests/game/entities/GameObjectTestSupport.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"

namespace {
namespace KX_ServerEntity_UsableStaticObject_test_scope {

using game_object_test::Bytes;
using game_object_test::ClientProp;
using game_object_test::ServerProp;

constexpr uint32_t kGuid = 5100;
constexpr uint32_t kParentGuid = 5200;
constexpr uint16_t kType = 0x8008;

// Adapter with the signature the loader's hook takes: it passes on the GUID, the type and the
// stream, and the factory's verdict goes back to the loader.
bool MakeThroughGameFactory(const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
    return KX_LevelEntityFactory::MakeServerEntity(record.GetGuid(), record.GetType(), data);
}

// A usable prop as a level holds it: a toggle that starts enabled, use data away from the origin and a
// prop body with health 60.
tools::UsableStaticObjectRecord LevelRecord(uint32_t version, bool withDestructibility = false) {
    tools::UsableStaticObjectRecord record;
    record.version = version;
    // The order is min and max per axis, so this spans x 1 to 2, y -1 to 0 and z 3 to 4. The use
    // position below lies at its middle in x and z, which is why spot and volume centre share
    // their offsets in the riding tests.
    record.usable.box = {1.0f, 2.0f, -1.0f, 0.0f, 3.0f, 4.0f};
    // A unit quaternion (0.36 + 0.64 = 1) that differs from the identity, so a lost orientation
    // shows up.
    record.usable.orientation = {0.0f, 0.6f, 0.0f, 0.8f};
    record.usable.usePosition = {1.5f, 0.0f, 3.5f};
    record.usable.useYaw = 0.75f;
    record.usable.useAnim = 91;
    record.usable.switchOffAnim = 92;
    record.usable.refusedAnim = 93;
    record.usable.flags = 0xA0000000u;  // enabled, toggle
    // Two different ids, so that the used and switched-off blocks cannot be swapped unnoticed.
    record.usable.messageSets = {12, 13};
    tools::StaticObjectRecord prop;
    prop.physical.health = 60.0f;
    prop.physical.shapeHash = 0x1234;
    if (withDestructibility) {
        prop.statics.destructibility = tools::DestructibilityPart{};
    }
    // The prop is serialised here, so every change to it has to be made above this line to reach
    // the record.
    record.staticRecord = tools::StaticObjectRecordWriter::Record(prop);
    record.engine = prop.physical;
    return record;
}

// Reads the payload a recording twin was handed last.
template <class Payload>
Payload Decode(const Bytes& data) {
    // A failed read is reported without stopping the test, because a function that returns a value
    // cannot use the ASSERT macros; the caller still gets a payload.
    Payload payload;
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_TRUE(payload.Read(reader));
    return payload;
}

// Reads a word high byte first: A0 00 00 00 gives 0xA0000000. The offset is not checked, so the
// caller must first make sure that offset + 4 lies within the data.
uint32_t WordAt(const Bytes& data, size_t offset) {
    return (uint32_t{data[offset]} << 24) | (uint32_t{data[offset + 1]} << 16) | (uint32_t{data[offset + 2]} << 8) |
           uint32_t{data[offset + 3]};
}

class UsableStaticObjectServer : public game_object_test::GameObjectWorld {
protected:
    void SetUp() override {
        GameObjectWorld::SetUp();
        entity_test::ServerChunkHook() = &MakeThroughGameFactory;
    }

    // Gives null when nothing stands under the GUID and also when what stands there is of another
    // class. The loader's own result is not looked at, and an object made earlier under the same
    // GUID would be found instead, so a second load in one test needs a GUID of its own.
    static KX_ServerEntity_UsableStaticObject* Load(const Bytes& data, uint16_t type = kType, uint32_t guid = kGuid) {
        const Bytes record = tools::EntityFileWriter::EntityBytes({.guid = guid, .type = type, .data = data});
        Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size()));
        return dynamic_cast<KX_ServerEntity_UsableStaticObject*>(Tavik_Entity_Server::s_xList.FindObject(guid));
    }

    // A prop loaded from a version-2 record with a recording twin that sees what it sends its clients.
    KX_ServerEntity_UsableStaticObject* LoadWithTwin() {
        KX_ServerEntity_UsableStaticObject* const object =
            Load(tools::UsableStaticObjectRecordWriter::Record(LevelRecord(2)));
        // The shared GUID is what brings the object's client messages to this twin. It is made
        // even when the load failed, so each test asserts the object before using it.
        m_pxTwin = game_object_test::MakeClientProp(kGuid);
        return object;
    }

    // The ids the twin was handed, and forgets them.
    std::vector<uint16_t> Received() {
        // Only the ids are cleared; the twin's last payload stays, so a test can call this first
        // and decode afterwards. The twin must exist, which means LoadWithTwin has to come before.
        std::vector<uint16_t> received = m_pxTwin->m_axReceived;
        m_pxTwin->m_axReceived.clear();
        return received;
    }

    // Null until LoadWithTwin has run.
    ClientProp* m_pxTwin = nullptr;
};

// ---- Level records ---------------------------------------------------------------------------------------

struct VersionRow {
    const char* name;
    uint32_t version;
    // Whether the volume comes with an orientation besides its box. Where it does not, the test
    // expects the identity.
    bool volumeOrientation;
    bool destructible;
};

class UsableStaticObjectVersions : public UsableStaticObjectServer, public testing::WithParamInterface<VersionRow> {};

TEST_P(UsableStaticObjectVersions, LoadThroughTheLevelLoader) {
    const VersionRow& row = GetParam();
    tools::UsableStaticObjectRecord record = LevelRecord(row.version, row.destructible);
    record.oldVolumeHasOrientation = row.volumeOrientation;
    // A non-zero value unlike either result expected at the end, so static flags mistaken for
    // usable flags would be noticed.
    record.oldStaticFlags = 0x12345;
    KX_ServerEntity_UsableStaticObject* const object = Load(tools::UsableStaticObjectRecordWriter::Record(record));
    ASSERT_NE(object, nullptr);

    EXPECT_EQ(object->GetClassification(), kType);
    EXPECT_FLOAT_EQ(object->GetHealth(), 60.0f) << "from the static object's record";
    EXPECT_EQ(object->GetShapeHash(), 0x1234u);
    // Only the presence of the part is compared, since the record holds it with default values.
    EXPECT_EQ(object->GetDestructibilityData() != nullptr, row.destructible);
    EXPECT_EQ(object->GetUseAnim(), 91u);
    EXPECT_EQ(object->GetSwitchOffAnim(), 92u);
    EXPECT_EQ(object->GetRefusedAnim(), 93u);
    EXPECT_FLOAT_EQ(object->GetUseOrientY(999), 0.75f);
    EXPECT_FLOAT_EQ(object->GetUsePosition(999).z, 3.5f);
    EXPECT_FLOAT_EQ(object->GetUseVolume().m_xBox.minZ, 3.0f);
    EXPECT_FLOAT_EQ(object->GetUseVolume().m_xBox.maxZ, 4.0f);
    // With an orientation the record's (0, 0.6, 0, 0.8) must come back; a box-only volume must end
    // as the identity, y 0 and w 1.
    EXPECT_FLOAT_EQ(object->GetUseVolume().m_xOrientation.y, row.volumeOrientation ? 0.6f : 0.0f);
    EXPECT_FLOAT_EQ(object->GetUseVolume().m_xOrientation.w, row.volumeOrientation ? 0.8f : 1.0f);
    EXPECT_EQ(object->GetMessageBlock(KX_USABLE_MESSAGE_BLOCK_USED), 12u);
    EXPECT_EQ(object->GetMessageBlock(KX_USABLE_MESSAGE_BLOCK_SWITCHED_OFF), 13u);
    // Old records carry no usable flags: the object stays as made, enabled and no toggle.
    EXPECT_EQ(object->GetUsableFlags(), row.version == 2 ? 0xA0000000u : 0x80000000u);
}

// The row's name becomes the end of the test's name, so googletest needs it to be unique and made
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, UsableStaticObjectVersions,
                         testing::Values(VersionRow{"Version2", 2, true, false},
                                         VersionRow{"Version2Destructible", 2, true, true},
                                         VersionRow{"Version1", 1, true, false},
                                         VersionRow{"Version1BoxOnly", 1, false, false},
                                         VersionRow{"Version0BoxOnlyDestructible", 0, false, true}),
                         [](const testing::TestParamInfo<VersionRow>& info) { return std::string(info.param.name); });

TEST_F(UsableStaticObjectServer, ARecordCutShortOrOfAnUnknownVersionMakesNothing) {
    for (uint32_t version : {0u, 2u}) {
        Bytes data = tools::UsableStaticObjectRecordWriter::Record(LevelRecord(version));
        // Losing just the last four bytes leaves the front of the record readable, so the refusal
        // has to come after much of it has been taken in.
        data.resize(data.size() - 4);
        EXPECT_EQ(Load(data), nullptr) << "version " << version << " cut short";
    }
    Bytes future = tools::UsableStaticObjectRecordWriter::Record(LevelRecord(2));
    // The record opens with its version as a word stored high byte first, so byte 3 is the low one
    // and version 2 becomes 3.
    future[3] = 3;
    EXPECT_EQ(Load(future), nullptr);
    // Load also gives null for an object of another class, so the list itself is asked whether
    // something was left behind.
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kGuid), nullptr);
}

TEST_F(UsableStaticObjectServer, SaveDataReadsBackTheSameObject) {
    KX_ServerEntity_UsableStaticObject* const object =
        Load(tools::UsableStaticObjectRecordWriter::Record(LevelRecord(2)));
    ASSERT_NE(object, nullptr);
    {
        // The buffer takes exactly the size the object promises, so a wrong promise shows up
        // either as a failed write or as a difference in the comparison.
        Bytes asLoaded(object->GetChunkBufferSize(), 0);
        Tavik_DataWriter writer(asLoaded.data(), static_cast<uint32_t>(asLoaded.size()));
        ASSERT_TRUE(object->FillInChunkBuffer(writer));
        EXPECT_EQ(asLoaded, tools::UsableStaticObjectRecordWriter::Record(LevelRecord(2)))
            << "an untouched object saves the record it was made from";
    }
    // Clears the enabled bit, 0xA0000000 to 0x20000000. The second save thus has to carry the
    // object's present state and cannot pass by repeating the record it was loaded from.
    object->SetUsableActive(false);
    Bytes saved(object->GetChunkBufferSize(), 0);
    Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(object->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.BytesLeft(), 0u) << "the size promised is the size written";

    // The first object still holds kGuid, so a copy loaded under that GUID could not be told from
    // it.
    KX_ServerEntity_UsableStaticObject* const copy = Load(saved, kType, kGuid + 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetUsableFlags(), 0x20000000u);
    EXPECT_FLOAT_EQ(copy->GetHealth(), 60.0f);
    EXPECT_EQ(copy->GetUseAnim(), 91u);
    EXPECT_EQ(copy->GetMessageBlock(KX_USABLE_MESSAGE_BLOCK_SWITCHED_OFF), 13u);
}

// ---- Messages to the clients -------------------------------------------------------------------------------

TEST_F(UsableStaticObjectServer, ARequestIsAnsweredWithTheCreateMessage) {
    KX_ServerEntity_UsableStaticObject* const object = LoadWithTwin();
    ASSERT_NE(object, nullptr);
    Tavik_Message* const request =
        Tavik_Network::CreateMessage(KX_ServerEntity_UsableStaticObject::kMessageRequestCreate, 0, 0, nullptr);
    ASSERT_NE(request, nullptr);
    // The destination is the prop being asked, while the source tells it whom to answer.
    request->m_uDestination = kGuid;
    request->m_uSource = 999;  // every machine
    Tavik_Network::Send(request, true, false);

    ASSERT_EQ(Received(), std::vector<uint16_t>{KX_Msg_UsableStaticObject_Create::kMessageID});
    const Bytes& data = m_pxTwin->m_xLastData;
    // This must stop the test on a mismatch: the fixed offsets below are read unchecked, and the
    // last word, at 144, ends exactly at byte 148.
    ASSERT_EQ(data.size(), 148u);
    // The use data sits where a client reads it.
    EXPECT_EQ(WordAt(data, 64), 0xA0000000u);
    // Raw offsets pin the layout itself. Decode alone would still pass if writer and reader both
    // moved a field in the same way.
    EXPECT_EQ(WordAt(data, 136), 91u);
    EXPECT_EQ(WordAt(data, 144), 93u);
    const auto create = Decode<KX_Msg_UsableStaticObject_Create>(data);
    EXPECT_FLOAT_EQ(create.m_xPhysical.m_fHealth, 60.0f);
    // The object's shape hash travels as the model hash of the physical part.
    EXPECT_EQ(create.m_xPhysical.m_uModelHash, 0x1234u);
    EXPECT_FLOAT_EQ(create.m_xUseVolume.m_xBox.maxX, 2.0f);
    EXPECT_FLOAT_EQ(create.m_xUseVolume.m_xOrientation.y, 0.6f);
    EXPECT_FLOAT_EQ(create.m_xUsePosition.x, 1.5f);
    EXPECT_FLOAT_EQ(create.m_fUseYaw, 0.75f);
    EXPECT_EQ(create.m_uSwitchOffAnim, 92u);
}

TEST_F(UsableStaticObjectServer, TheUpdateGoesAtEveryHeartbeatAndReportsARefusalOnce) {
    KX_ServerEntity_UsableStaticObject* const object = LoadWithTwin();
    ASSERT_NE(object, nullptr);
    // Nothing changes between the two calls, so two messages with id 84 show that the update does
    // not wait for a change.
    object->MakeClientUpdateMessage();
    object->MakeClientUpdateMessage();
    EXPECT_EQ(Received(), (std::vector<uint16_t>{84, 84})) << "unchanged, and still sent";
    EXPECT_EQ(m_pxTwin->m_xLastData.size(), 68u);

    // The order matters: the use has to meet a prop that is already disabled to be refused. The
    // flags go from 0xA0000000 to 0x20000000, and the refusal adds 0x40000000, giving 0x60000000.
    Send(kGuid, KX_ServerEntity_UsableObject::kMessageDeactivate);
    Send(kGuid, KX_ServerEntity_UsableObject::kMessageUse);
    object->MakeClientUpdateMessage();
    EXPECT_EQ(Decode<KX_Msg_UsableStaticObject_ClientUpdate>(m_pxTwin->m_xLastData).m_uUsableFlags, 0x60000000u)
        << "disabled, refused, toggle";
    // The update before has already reported the refusal, so its bit is gone and only the toggle
    // bit is left.
    object->MakeClientUpdateMessage();
    EXPECT_EQ(Decode<KX_Msg_UsableStaticObject_ClientUpdate>(m_pxTwin->m_xLastData).m_uUsableFlags, 0x20000000u);
}

TEST_F(UsableStaticObjectServer, ARefusalOutlivesAnUpdateThatCouldNotBeMade) {
    KX_ServerEntity_UsableStaticObject* const object = LoadWithTwin();
    ASSERT_NE(object, nullptr);
    Send(kGuid, KX_ServerEntity_UsableObject::kMessageDeactivate);
    Send(kGuid, KX_ServerEntity_UsableObject::kMessageUse);
    std::vector<Tavik_Message*> held;
    // Takes messages until the pool gives null, and keeps them so that the update below finds none
    // to use.
    while (Tavik_Message* const message = Tavik_Network::CreateMessage(1, 0, 0, nullptr)) {
        held.push_back(message);
    }
    object->MakeClientUpdateMessage();
    // These were never sent, so they are given back by hand; without that the second update could
    // not be made either.
    for (Tavik_Message* const message : held) {
        Tavik_Network::DestroyMessage(message);
    }
    EXPECT_TRUE(Received().empty()) << "the pool was empty";

    object->MakeClientUpdateMessage();
    // Only the refusal bit is compared. It must be cleared when an update really goes out, not
    // when one is merely attempted.
    EXPECT_EQ(Decode<KX_Msg_UsableStaticObject_ClientUpdate>(m_pxTwin->m_xLastData).m_uUsableFlags & 0x40000000u,
              0x40000000u)
        << "the refusal goes out with the next update that is sent";
}

TEST_F(UsableStaticObjectServer, UseMessagesSwitchAndOthersReachTheProp) {
    KX_ServerEntity_UsableStaticObject* const object = LoadWithTwin();
    ASSERT_NE(object, nullptr);
    // Switching on comes first, so that the off message after it has a state to change.
    Send(kGuid, KX_ServerEntity_UsableObject::kMessageSwitchOn);
    EXPECT_TRUE(object->IsOn());
    Send(kGuid, KX_ServerEntity_UsableObject::kMessageSwitchOff);
    EXPECT_FALSE(object->IsOn());
    // Collisions off (30) is the physical object's, reached through the static object.
    Send(kGuid, 30);
    EXPECT_NE(object->GetPhysicalObjectFlags() & Tavik_ServerEntity_PhysicalObject::FLAG_NO_COLLISIONS, 0u);
}

TEST_F(UsableStaticObjectServer, AModellessPropThatDiedGoesAfterTheUpdateThatSaysSo) {
    KX_ServerEntity_UsableStaticObject* const object = LoadWithTwin();
    ASSERT_NE(object, nullptr);
    // Both conditions are needed for this case: no model left to show and no health.
    object->SetShapeHash(0);
    object->SetHealth(0.0f);
    object->MakeClientUpdateMessage();
    EXPECT_EQ(Received(), std::vector<uint16_t>{84});
    // The object is marked, not deleted, within the call, which is why it can still be asked here.
    // The update had to go out before the mark, or the clients would not hear of the death.
    EXPECT_TRUE(object->IsDestroyed()) << "kept, it would answer every heartbeat for a twin that is gone";
}

// ---- Riding a parent -----------------------------------------------------------------------------------

TEST_F(UsableStaticObjectServer, RidingSendsEveryFrameWithUseDataInTheObjectsFrame) {
    KX_ServerEntity_UsableStaticObject* const object = LoadWithTwin();
    ASSERT_NE(object, nullptr);
    MakeProp(kParentGuid, {10.0f, 0.0f, 0.0f});
    object->SetPosition({1.0f, 0.0f, 3.0f});
    // Drops whatever the twin has been sent so far, so that the checks below see only what the
    // ride causes.
    Received();

    object->UseParentRelativeDynamics(kParentGuid, Tavik_Matrix_3x3(), {0.0f, 0.0f, 2.0f});
    EXPECT_NE(Tavik_Entity_System::s_xConstantClientUpdateList.FindObject(kGuid), nullptr);
    std::vector<uint16_t> received = Received();
    ASSERT_FALSE(received.empty());
    // Other messages may come before it, but the create message must be the last, because the
    // payload decoded next is the last one received.
    EXPECT_EQ(received.back(), KX_Msg_UsableStaticObject_Create::kMessageID);
    const auto riding = Decode<KX_Msg_UsableStaticObject_Create>(m_pxTwin->m_xLastData);
    EXPECT_NE(riding.m_xPhysical.m_uPhysicalObjectFlags & KX_ServerEntity_PhysicalObject::FLAG_PARENT_RELATIVE, 0u);
    // The expected spot is worked out from wherever the object says it is: at x 1, for instance,
    // 1.5 - 1 gives 0.5.
    const Tavik_Vector_3 place = object->GetPosition();
    EXPECT_NEAR(riding.m_xUsePosition.x, 1.5f - place.x, 1e-4f) << "about the object, not the world";
    EXPECT_NEAR(riding.m_xUsePosition.z, 3.5f - place.z, 1e-4f);

    object->StopUsingParentRelativeDynamics();
    EXPECT_EQ(Tavik_Entity_System::s_xConstantClientUpdateList.FindObject(kGuid), nullptr);
    // Leaving the parent sends one create message and nothing else, now with the parent flag
    // cleared and the use spot back in world coordinates.
    ASSERT_EQ(Received(), std::vector<uint16_t>{KX_Msg_UsableStaticObject_Create::kMessageID});
    const auto stopped = Decode<KX_Msg_UsableStaticObject_Create>(m_pxTwin->m_xLastData);
    EXPECT_EQ(stopped.m_xPhysical.m_uPhysicalObjectFlags & KX_ServerEntity_PhysicalObject::FLAG_PARENT_RELATIVE, 0u);
    EXPECT_NEAR(stopped.m_xUsePosition.x, 1.5f, 1e-4f);
    EXPECT_NEAR(stopped.m_xUsePosition.z, 3.5f, 1e-4f);
}

TEST_F(UsableStaticObjectServer, ARideThatMovesTheBodyTakesTheUseSpotAlong) {
    // The level puts the use spot 0.5 beside the prop; joining the parent's dynamics moves the body to
    // the parent's seat, and the spot must stay beside it, for the server and for every client.
    KX_ServerEntity_UsableStaticObject* const object = LoadWithTwin();
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->GetDynamicObject(), nullptr);
    // With the body here, the spot (1.5, 0, 3.5) is (0.5, 0, 0.5) away from it, and that offset
    // has to survive the ride.
    object->SetPosition({1.0f, 0.0f, 3.0f});
    ServerProp* const parent = MakeProp(kParentGuid, {10.0f, 0.0f, 0.0f});
    KX_Dynamics::Initialise();
    // Registers the parent's body as a dynamics system under its GUID. It must be there before the
    // ride starts, since joining that system is what moves the prop.
    KX_Dynamics::AddIndependentDynamicsSystem(kParentGuid, parent->GetDynamicObject());
    Received();

    // The seat is the parent's place plus this offset, unturned: (10, 0, 0) + (0, -1, 3) = (10,
    // -1, 3).
    object->UseParentRelativeDynamics(kParentGuid, Tavik_Matrix_3x3(), {0.0f, -1.0f, 3.0f});
    ASSERT_TRUE(object->IsRidingParent());
    EXPECT_EQ(object->GetPosition(), (Tavik_Vector_3{10.0f, -1.0f, 3.0f})) << "the ride moved the body";
    const Tavik_Vector_3 relative = object->GetUsePosition(999);
    EXPECT_NEAR(relative.x, 0.5f, 1e-4f);
    EXPECT_NEAR(relative.y, 0.0f, 1e-4f);
    EXPECT_NEAR(relative.z, 0.5f, 1e-4f);
    // The box centre starts at x 1.5 and z 3.5, so less the body's 1 and 3 it is 0.5 on both axes,
    // as for the spot.
    EXPECT_NEAR(object->GetVolumeCentre().x, 0.5f, 1e-4f) << "the volume is carried the same way";
    EXPECT_NEAR(object->GetVolumeCentre().z, 0.5f, 1e-4f);
    const auto riding = Decode<KX_Msg_UsableStaticObject_Create>(m_pxTwin->m_xLastData);
    EXPECT_NEAR(riding.m_xUsePosition.x, 0.5f, 1e-4f) << "clients are told the spot beside the body";
    EXPECT_NEAR(riding.m_xUsePosition.z, 0.5f, 1e-4f);

    // Getting off at the seat leaves the spot beside the body in the world.
    object->StopUsingParentRelativeDynamics();
    // Off the parent, the same call answers in world coordinates: (10, -1, 3) + (0.5, 0, 0.5) =
    // (10.5, -1, 3.5).
    const Tavik_Vector_3 world = object->GetUsePosition(999);
    EXPECT_NEAR(world.x, 10.5f, 1e-4f);
    EXPECT_NEAR(world.y, -1.0f, 1e-4f);
    EXPECT_NEAR(world.z, 3.5f, 1e-4f);
    KX_Dynamics::Shutdown();
}

}  // namespace KX_ServerEntity_UsableStaticObject_test_scope
}  // namespace
