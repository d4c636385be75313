// The game's client door: made from its create message when a level door's first update reaches a client
// that does not know it (both halves then logged as the level's first door), following the door state and the game object's messages, and colliding through a
// body of its own (with the shape's collision) only on a machine that runs no server.
#include "game/entities/KX_ClientEntity_Door.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "game/core/KX_PropCensus.h"
#include "game/entities/KX_ServerEntity_Door.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tests/game/entities/GameFactoryTestSupport.h"
#include "tests/game/entities/GameObjectTestSupport.h"
#include "tools/lib/DoorRecordWriter.h"

namespace {
namespace KX_ClientEntity_Door_test_scope {

using game_object_test::Bytes;
using game_object_test::GameObjectWorld;

// The server half and the client half of a door share this guid, so a test looks in either
// registry with the same number, and messages to the client door are addressed to it.
constexpr uint32_t kDoor = 7400;
constexpr uint32_t kOpenSound = 0x50E0001u;
constexpr uint32_t kBoxShape = 0xB0C5001u;
constexpr uint32_t kMeshShape = 0xB0C5002u;

void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class ClientDoor : public GameObjectWorld {
protected:
    // The base fixture is set up first. The game's factories follow, so that a level record and a
    // create request give the KX_ door types the first test casts to.
    void SetUp() override {
        GameObjectWorld::SetUp();
        game_object_test::UseTheGamesFactories();
    }
    // The handler is a static that outlives the fixture, so a test that cleared it would leave the
    // next one without a server. It is put back before the base fixture winds down.
    void TearDown() override {
        Tavik_Network::s_pfnProject_ServerMessageHandler = m_pfnSavedServerHandler;
        GameObjectWorld::TearDown();
    }

    // Null means either that no client entity has this guid or that the one found is of another
    // type, since the cast fails as well.
    static KX_ClientEntity_Door* FindClientDoor(uint32_t guid = kDoor) {
        return dynamic_cast<KX_ClientEntity_Door*>(Tavik_Entity_Client::s_xList.FindObject(guid));
    }

    // This machine as a client of a server elsewhere.
    void RunNoServer() { Tavik_Network::s_pfnProject_ServerMessageHandler = nullptr; }

    // The door made from a create message as the factory makes it, at a position with a model.
    static KX_ClientEntity_Door* CreateFromMessage(const Tavik_Vector_3& position, uint32_t shapeHash) {
        // Only the fields the tests read or depend on are filled in; the rest keep the message's
        // defaults. A shapeHash of 0 gives a door without a model.
        Tavik_Msg_DoorCreate create;
        create.m_xUpdate.m_xPhysical.m_xPosition = position;
        create.m_xUpdate.m_xPhysical.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
        create.m_xUpdate.m_xPhysical.m_fHealth = 50.0f;
        create.m_xUpdate.m_xPhysical.m_uModelHash = shapeHash;
        create.m_xUpdate.m_uState = TAVIK_DOOR_CLOSED;
        create.m_auSounds[Tavik_ClientEntity_Door::SOUND_OPENING_STARTS] = kOpenSound;
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(Tavik_Msg_DoorCreate::kMessageID, Tavik_Msg_DoorCreate::kDataSize, 19, nullptr);
        EXPECT_NE(message, nullptr);
        if (message == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(Tavik_MessageData::Write(create, *message));
        message->m_uSource = kDoor;
        // The door made next takes this guid, which is how SendToClient(kDoor, ...) reaches it
        // later. It goes back to kGuidNone right after creation, so that no later entity is given
        // the same one.
        Tavik_Entity_System::NextClientGuid = kDoor;
        KX_ClientEntity_Door* const door = KX_ClientEntity_Door::Create(message);
        Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
        // The message belongs to this helper, which releases it once the door has been made from
        // it. The early return above has nothing to release.
        Tavik_Network::DestroyMessage(message);
        return door;
    }

    // Initialised when the fixture is constructed, before SetUp or RunNoServer can run, so it
    // holds the handler as it was before the test.
    Tavik_ProjectMessageHandler m_pfnSavedServerHandler = Tavik_Network::s_pfnProject_ServerMessageHandler;
};

TEST_F(ClientDoor, ALevelDoorsFirstUpdateBringsItsTwinThroughTheCreateRequest) {
    tools::DoorPart engineDoor{.closed = {4.0f, 0.0f, 0.0f}, .open = {4.0f, -2.0f, 0.0f}, .travelTime = 1.0f};
    engineDoor.sounds[Tavik_ClientEntity_Door::SOUND_OPENING_STARTS] = kOpenSound;
    Bytes data;
    tools::DoorRecordWriter::GameDoorRecord(data, {.version = 3}, engineDoor, {},
                                            {.position = {4.0f, 0.0f, 0.0f}, .health = 60.0f});
    // The census is static, so it is emptied first. Otherwise a door reported by an earlier test
    // could satisfy the two WasReported checks below.
    KX_PropCensus::Reset();
    ASSERT_TRUE(trigger_test::LoadEntity(kDoor, KX_ServerEntity_Door::kClassification, data));
    auto* const server = dynamic_cast<KX_ServerEntity_Door*>(Tavik_Entity_Server::s_xList.FindObject(kDoor));
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(FindClientDoor(), nullptr) << "a door's client half comes from its messages";

    server->Update();
    // The client half appears only through this call: the lookup before it gave null, and the one
    // after it finds the door with the record's sound, position and health.
    server->MakeClientUpdateMessage();
    KX_ClientEntity_Door* const client = FindClientDoor();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetClassification(), KX_ClientEntity_Door::kClassification);
    EXPECT_EQ(client->GetSound(Tavik_ClientEntity_Door::SOUND_OPENING_STARTS), kOpenSound);
    EXPECT_EQ(client->GetState(), TAVIK_DOOR_CLOSED);
    ExpectNear(client->GetCurrentPosition(), {4.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(client->GetHealth(), 60.0f);
    EXPECT_EQ(KX_ClientEntity_HittableObject::s_xList.FindObject(kDoor), client) << "shots can find it";
    EXPECT_EQ(client->GetClientDynamicObject(), nullptr) << "the server's door collides on this machine";
    EXPECT_TRUE(KX_PropCensus::WasReported(KX_ClientEntity_Door::kClassification, KX_PropCensus::HALF_SERVER));
    EXPECT_TRUE(KX_PropCensus::WasReported(KX_ClientEntity_Door::kClassification, KX_PropCensus::HALF_CLIENT));

    // With a travel time of 1 second, one update after the open message leaves the door on its
    // way, so the state expected is OPENING, not open. The unchanged pointer shows that a later
    // update goes to the existing client door and makes no second one.
    Send(kDoor, Tavik_ServerEntity_Door::kMessageOpen);
    server->Update();
    server->MakeClientUpdateMessage();
    EXPECT_EQ(FindClientDoor(), client);
    EXPECT_EQ(client->GetState(), TAVIK_DOOR_OPENING);
}

TEST_F(ClientDoor, TheGameObjectTakesWhatTheEngineDoorDoesNot) {
    KX_ClientEntity_Door* const door = CreateFromMessage({1.0f, 0.0f, 0.0f}, 0);
    ASSERT_NE(door, nullptr);
    KX_Msg_Teleport teleport;
    teleport.m_xPosition = Tavik_Vector_3(9.0f, -1.0f, 2.0f);
    SendToClient(kDoor, KX_Msg_Teleport::kMessageID, physical_object_test::Encode(teleport));
    ExpectNear(door->GetCurrentPosition(), {9.0f, -1.0f, 2.0f});
}

// ---- The client body of a machine without a server ------------------------------------------------------

TEST_F(ClientDoor, WithoutAServerTheBodyTakesTheShapesBoxAndFollowsTheDoor) {
    Tavik_Shape* const shape = AddShape(kBoxShape, Tavik_Shape::DATA_HAS_BOX);
    ASSERT_NE(shape, nullptr);
    // The values are low and high pairs for x, y and z: 2 wide, 2 tall and 0.2 thick, from y = -2
    // to y = 0.
    const Tavik_Bounding_Box box(-1.0f, 1.0f, -2.0f, 0.0f, -0.1f, 0.1f);
    shape->SetShapeData(Tavik_Shape::DATA_HAS_BOX, &box);
    // This has to come before the door is made, because the body is expected straight after
    // creation, before any Update.
    RunNoServer();

    KX_ClientEntity_Door* const door = CreateFromMessage({3.0f, 0.0f, 1.0f}, kBoxShape);
    ASSERT_NE(door, nullptr);
    Tavik_Dynamic_Object* const body = door->GetClientDynamicObject();
    ASSERT_NE(body, nullptr);
    // Compares addresses: the body uses the shape's own box, not a copy, so the shape must outlive
    // the door.
    EXPECT_EQ(body->GetCollisionObject(), shape->m_pxCollisionBox);

    door->Update();
    ExpectNear(body->GetPosition(), {3.0f, 0.0f, 1.0f});

    KX_Msg_Teleport teleport;
    teleport.m_xPosition = Tavik_Vector_3(3.0f, -2.5f, 1.0f);
    SendToClient(kDoor, KX_Msg_Teleport::kMessageID, physical_object_test::Encode(teleport));
    // The teleport moves the door, and the body is checked only after the next Update, here 2.5
    // higher, since y points down.
    door->Update();
    ExpectNear(body->GetPosition(), {3.0f, -2.5f, 1.0f});
}

TEST_F(ClientDoor, WithoutABoxBitZeroOfTheShapeWordPicksTheMesh) {
    // Empty meshes are enough: only which one the body is given matters.
    const uint8_t noData[4] = {0, 0, 0, 0};
    struct Row {
        const char* name;
        uint32_t shapeData;
        bool second;
    };
    RunNoServer();
    for (const Row& row : {Row{"bit 0 clear: the first mesh", 0x0, false}, Row{"bit 0 set: the second", 0x1, true}}) {
        SCOPED_TRACE(row.name);
        Tavik_Shape* const shape = AddShape(kMeshShape, row.shapeData);
        ASSERT_NE(shape, nullptr);
        // Each mesh gets a fresh reader over the same four zero bytes, so the second does not
        // depend on how far the first one read.
        Tavik_DataReader firstReader(noData, 4);
        shape->m_pxCollisionMesh = new Tavik_CollisionMesh(firstReader);
        Tavik_DataReader secondReader(noData, 4);
        shape->m_pxSecondCollisionMesh = new Tavik_CollisionMesh(secondReader);

        KX_ClientEntity_Door* const door = CreateFromMessage({0.0f, 0.0f, 0.0f}, kMeshShape);
        ASSERT_NE(door, nullptr);
        ASSERT_NE(door->GetClientDynamicObject(), nullptr);
        EXPECT_EQ(door->GetClientDynamicObject()->GetCollisionObject(),
                  row.second ? static_cast<const Tavik_Collision_Object*>(shape->m_pxSecondCollisionMesh)
                             : static_cast<const Tavik_Collision_Object*>(shape->m_pxCollisionMesh));
        // The door goes before the shape, because its body points at one of the shape's meshes.
        // Removing both also frees kDoor and kMeshShape, which the next row uses again.
        delete door;
        Tavik_Shape_System::s_xHandler.RemoveNode(kMeshShape);
    }
}

}  // namespace KX_ClientEntity_Door_test_scope
}  // namespace
