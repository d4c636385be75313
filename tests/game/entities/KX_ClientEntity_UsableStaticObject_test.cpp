/*
 * Follows a usable static object on the client from its create message through updates to its
 * destruction, using the game's own factories to make both halves. The fixture hooks level records
 * to the server factory and messages for unknown client GUIDs to the client factory. One test
 * starts from a level record on the server and lets the messages between the halves bring the
 * client object into being. The others send an encoded create message directly, whole or cut
 * short, and those that continue feed further messages to the resulting object and read its state
 * back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_LevelEntityFactory.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"
#include "game/entities/KX_Msg_UsableStaticObject_ClientUpdate.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"
#include "game/entities/KX_ServerEntity_UsableStaticObject.h"
#include "tests/game/entities/GameObjectTestSupport.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"

namespace {
namespace KX_ClientEntity_UsableStaticObject_test_scope {

using game_object_test::Bytes;
using physical_object_test::Encode;

constexpr uint32_t kGuid = 6100;
// In an update's physical flags this bit means riding; the client object shows it as 0x08000000
// among its usable flags.
constexpr uint32_t kParentRelative = 0x20000;

// Adapts the chunk hook to the game factory: GUID and type come from the record, the rest is read
// from the stream, and the result says whether an entity was made.
bool MakeThroughGameFactory(const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
    return KX_LevelEntityFactory::MakeServerEntity(record.GetGuid(), record.GetType(), data);
}

// The animations, yaw and health all differ, so a field read from the wrong offset would show. The
// flags mean enabled and toggle, without on or riding, and the use volume is centred on the object
// in x and z.
KX_Msg_UsableStaticObject_Create CreatePayload() {
    KX_Msg_UsableStaticObject_Create create;
    create.m_xPhysical.m_xPosition = Tavik_Vector_3(4.0f, 0.0f, 2.0f);
    create.m_xPhysical.m_fHealth = 80.0f;
    create.m_uUsableFlags = 0xA0000000u;
    create.m_xUseVolume = Tavik_OrientedVolume(Tavik_Bounding_Box(3.0f, 5.0f, -1.0f, 0.0f, 1.0f, 3.0f),
                                               Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f));
    create.m_xUsePosition = Tavik_Vector_3(4.0f, 0.0f, 1.0f);
    create.m_fUseYaw = 1.25f;
    create.m_uUseAnim = 91;
    create.m_uSwitchOffAnim = 92;
    create.m_uRefusedAnim = 93;
    return create;
}

// Place and default health repeat those of the create payload, so a test sees only the changes it
// passes in.
KX_Msg_UsableStaticObject_ClientUpdate UpdatePayload(uint32_t usableFlags, uint32_t physicalFlags = 0,
                                                     float health = 80.0f) {
    KX_Msg_UsableStaticObject_ClientUpdate update;
    update.m_xPhysical.m_xPosition = Tavik_Vector_3(4.0f, 0.0f, 2.0f);
    update.m_xPhysical.m_fHealth = health;
    update.m_xPhysical.m_uPhysicalObjectFlags = physicalFlags;
    update.m_uUsableFlags = usableFlags;
    return update;
}

class UsableStaticObjectClient : public game_object_test::GameObjectWorld {
protected:
    void SetUp() override {
        GameObjectWorld::SetUp();
        entity_test::ServerChunkHook() = &MakeThroughGameFactory;
        entity_test::ClientCreateHook() = [](const Tavik_Message* message) {
            return KX_Entity_System::ClientCreateEntity(message);
        };
    }

    static KX_ClientEntity_UsableStaticObject* Client(uint32_t guid = kGuid) {
        return dynamic_cast<KX_ClientEntity_UsableStaticObject*>(Tavik_Entity_Client::s_xList.FindObject(guid));
    }

    // A client object made from a create message through the client factory.
    static KX_ClientEntity_UsableStaticObject* MakeFromCreate(const Bytes& data) {
        SendToClient(kGuid, KX_Msg_UsableStaticObject_Create::kMessageID, data);
        return Client();
    }
};

TEST_F(UsableStaticObjectClient, AnUnknownPropsUpdateAsksForItsCreateMessageAndOnlyThenShowsIt) {
    tools::UsableStaticObjectRecord record;
    record.usable.useAnim = 104;
    record.usable.flags = 0x80000000u;
    tools::StaticObjectRecord prop;
    prop.physical.position = {7.0f, 0.0f, -2.0f};
    record.staticRecord = tools::StaticObjectRecordWriter::Record(prop);
    // The engine part is copied from the same physical part that went into the static record, so
    // both agree on the place the client is later checked against.
    record.engine = prop.physical;
    const Bytes data = tools::UsableStaticObjectRecordWriter::Record(record);
    const Bytes entity = tools::EntityFileWriter::EntityBytes({.guid = kGuid, .type = 0x8008, .data = data});
    Tavik_Chunk_Entity::Process(entity.data(), static_cast<uint32_t>(entity.size()));
    auto* const server =
        dynamic_cast<KX_ServerEntity_UsableStaticObject*>(Tavik_Entity_Server::s_xList.FindObject(kGuid));
    ASSERT_NE(server, nullptr);
    // The client must know nothing yet, or the update below would simply be applied and the
    // request would never be sent.
    ASSERT_EQ(Client(), nullptr);

    // The whole exchange runs inside this one call, with no step in between to deliver messages.
    // The update meets an unknown GUID, the client asks for the object, and the server's create
    // message then brings the use data.
    server->MakeClientUpdateMessage();

    KX_ClientEntity_UsableStaticObject* const client = Client();
    ASSERT_NE(client, nullptr) << "update 84, request 87, create 0x805A";
    EXPECT_EQ(client->GetClassification(), 0x8008);
    EXPECT_TRUE(client->IsUsableActive());
    EXPECT_FLOAT_EQ(client->GetCurrentPosition().x, 7.0f);
    // The 104 was set only in the level record, so getting it back shows that the animation made
    // the full trip from server to client.
    EXPECT_EQ(client->Use(999), 104u);
}

TEST_F(UsableStaticObjectClient, TheCreateMessageGivesTheUseDataAndPlacesTheObject) {
    KX_ClientEntity_UsableStaticObject* const client = MakeFromCreate(Encode(CreatePayload()));
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetUsableFlags(), 0xA0000000u);
    EXPECT_FLOAT_EQ(client->GetHealth(), 80.0f);
    EXPECT_FLOAT_EQ(client->GetCurrentPosition().z, 2.0f);
    Tavik_Vector_3 usePosition;
    client->GetUsePosition(usePosition, 999);
    EXPECT_FLOAT_EQ(usePosition.z, 1.0f);
    // The riding bit is not set in the create flags, so yaw and use position come back exactly as
    // sent, without the object's own place or turn added.
    EXPECT_FLOAT_EQ(client->GetUseOrientation(999), 1.25f);
    Tavik_OrientedVolume volume;
    client->GetUseVolume(volume);
    EXPECT_FLOAT_EQ(volume.m_xBox.maxX, 5.0f);
    // The create payload sets no marker, so the slot stays empty.
    EXPECT_EQ(client->GetAutoTargetMarker(0), 0u);
}

TEST_F(UsableStaticObjectClient, AShortCreateMessageMakesNoObject) {
    Bytes data = Encode(CreatePayload());
    data.pop_back();
    EXPECT_EQ(MakeFromCreate(data), nullptr) << "147 bytes of a 148-byte create make nothing";
}

TEST_F(UsableStaticObjectClient, UpdatesCarryTheUsableFlagsAndTheRidingBit) {
    KX_ClientEntity_UsableStaticObject* const client = MakeFromCreate(Encode(CreatePayload()));
    ASSERT_NE(client, nullptr);

    // 0x70000000 lacks the enable bit, and the riding bit from the physical flags adds 0x08000000,
    // giving 0x78000000. Riding alone does not bring an interpolator.
    SendToClient(kGuid, 84, Encode(UpdatePayload(0x70000000u, kParentRelative)));
    EXPECT_EQ(client->GetUsableFlags(), 0x78000000u) << "refused, toggle, on, riding";
    EXPECT_EQ(client->GetInterpolator(), nullptr) << "placed directly until attached";
    // Physical flag 0x10000 is the attached one and not the riding one, so the riding bit set
    // before is cleared while the interpolator appears.
    SendToClient(kGuid, 84, Encode(UpdatePayload(0xB0000000u, 0x10000)));
    EXPECT_EQ(client->GetUsableFlags(), 0xB0000000u);
    EXPECT_NE(client->GetInterpolator(), nullptr) << "attached: moves smoothly from now on";
}

TEST_F(UsableStaticObjectClient, AShortUpdateIsNoUpdate) {
    KX_ClientEntity_UsableStaticObject* const client = MakeFromCreate(Encode(CreatePayload()));
    ASSERT_NE(client, nullptr);
    // Flags and health both differ from those of the create message, so applying either would be
    // noticed.
    Bytes data = Encode(UpdatePayload(0x10000000u, 0, 20.0f));
    // What is left still holds the new health but not the usable flags. Health staying at 80 shows
    // that the physical part is not applied on its own.
    data.resize(64);  // a plain physical-object record
    SendToClient(kGuid, 84, data);
    EXPECT_EQ(client->GetUsableFlags(), 0xA0000000u);
    EXPECT_FLOAT_EQ(client->GetHealth(), 80.0f);
}

TEST_F(UsableStaticObjectClient, DeathWithoutAModelDestroysTheTwin) {
    KX_ClientEntity_UsableStaticObject* const client = MakeFromCreate(Encode(CreatePayload()));
    ASSERT_NE(client, nullptr);
    // Neither payload names a model, so at health 0 the object has nothing left to show and goes,
    // although its enable bit is still set.
    SendToClient(kGuid, 84, Encode(UpdatePayload(0x80000000u, 0, 0.0f)));
    EXPECT_TRUE(client->IsDestroyed());
}

TEST_F(UsableStaticObjectClient, OnlyCreateUpdateAndDestroyAreHandled) {
    KX_ClientEntity_UsableStaticObject* const client = MakeFromCreate(Encode(CreatePayload()));
    ASSERT_NE(client, nullptr);
    Tavik_Message invisible;
    // The message is passed straight to the handler so that its return value can be seen. Number
    // 27 must be refused and must leave the invisible flags at 0.
    invisible.m_usID = 27;
    EXPECT_FALSE(client->HandleMessage(&invisible));
    EXPECT_EQ(client->GetInvisibleFlags(), 0);
    Tavik_Message destroy;
    // Message 2 needs no payload. Destroying marks the object and leaves it in place for now, so
    // it can still be asked afterwards.
    destroy.m_usID = 2;
    EXPECT_TRUE(client->HandleMessage(&destroy));
    EXPECT_TRUE(client->IsDestroyed());
}

}  // namespace KX_ClientEntity_UsableStaticObject_test_scope
}  // namespace
