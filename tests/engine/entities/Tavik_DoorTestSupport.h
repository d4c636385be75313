// Shared by the tests of doors, actors, physics objects and projectiles: the classes derived as the
// game's will derive them (level data read as the class's own part, then the physical object's; the
// class's messages first, then the physical object's), made from records that tools/ writes through the
// real chunk loader, and client halves made by the game's factory hook when their first message
// arrives. The world has the entity system, a one-console network, the static message sets (set b
// reports "set b from <GUID>" at the recorder) and the dynamics pools up; a door's events 5 to 10 are
// bound to sets 1 to 6.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ClientEntity_Door.h"
#include "engine/entities/Tavik_ClientEntity_PhysicsObject.h"
#include "engine/entities/Tavik_ServerEntity_Actor.h"
#include "engine/entities/Tavik_ServerEntity_Door.h"
#include "engine/entities/Tavik_ServerEntity_PhysicsObject.h"
#include "engine/entities/Tavik_ServerEntity_ProjectileObject.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tests/engine/entity/Tavik_ChunkEntityTestHooks.h"
#include "tools/lib/DoorRecordWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace door_test {

using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;
using entity_test::Events;
using entity_test::Record;

// Game-range level types: the engine's factory knows none of them.
constexpr uint16_t kDoorType = 0x8119;
constexpr uint16_t kProjectileType = 0x8120;
constexpr uint16_t kPhysicsType = 0x8121;
constexpr uint16_t kActorType = 0x8122;
// The message set a door event fires.
constexpr uint16_t SetOfEvent(uint16_t event) { return static_cast<uint16_t>(event - 4); }

inline std::string EventLine(uint16_t event, uint32_t guid) {
    return "set " + std::to_string(SetOfEvent(event)) + " from " + std::to_string(guid);
}

// ---- Server halves ------------------------------------------------------------------------------------

class TestDoor : public Tavik_ServerEntity_Door {
public:
    TestDoor(uint32_t guid, Tavik_Chunk_Stream& data)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), Tavik_ServerEntity_Door() {
        if (ReadLevelData(data)) {
            Tavik_ServerEntity_PhysicalObject::ReadLevelData(data);
        }
    }
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr) {
            Record("door " + std::to_string(GetGuid()) + " got " + std::to_string(message->m_usID) +
                   ((message->m_uFlags & Tavik_Message::kFlagForwarded) != 0 ? " forwarded" : ""));
        }
        return Tavik_ServerEntity_Door::HandleMessage(message) ||
               Tavik_ServerEntity_PhysicalObject::HandleMessage(message);
    }
    uint32_t GetChunkBufferSize() override {
        return Tavik_ServerEntity_Door::GetChunkBufferSize() + Tavik_ServerEntity_PhysicalObject::GetChunkBufferSize();
    }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override {
        return Tavik_ServerEntity_Door::FillInChunkBuffer(writer) &&
               Tavik_ServerEntity_PhysicalObject::FillInChunkBuffer(writer);
    }
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override {
        return Tavik_ServerEntity_Door::InitialiseFromChunkBuffer(reader) &&
               Tavik_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(reader);
    }
    // Gives the body a box of the given half size about its position, so that actors can block it.
    void SetBox(float halfSize) {
        m_xBox.ChangeBB(Tavik_Bounding_Box(-halfSize, halfSize, -halfSize, halfSize, -halfSize, halfSize));
        GetDynamicObject()->SetCollisionObject(&m_xBox);
    }

private:
    Tavik_Collision_Box m_xBox{-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f};
};

class TestActor : public Tavik_ServerEntity_Actor {
public:
    TestActor(uint32_t guid, const Tavik_Vector_3& position, float health)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), Tavik_ServerEntity_Actor() {
        // Entities are swept between levels only once they have a classification.
        m_usClassification = kActorType;
        SetHealth(health);
        GetDynamicObject()->SetCollisionObject(&m_xBox);
        SetPosition(position);
    }

private:
    Tavik_Collision_Box m_xBox{-0.5f, 0.5f, -1.0f, 1.0f, -0.5f, 0.5f};
};

class TestProjectile : public Tavik_ServerEntity_ProjectileObject {
public:
    explicit TestProjectile(uint32_t guid)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), Tavik_ServerEntity_ProjectileObject() {
        m_usClassification = kProjectileType;
    }
    TestProjectile(uint32_t guid, Tavik_Chunk_Stream& data) : TestProjectile(guid) { ReadLevelData(data); }
    void TimerReachedZero() override { Record("timer " + std::to_string(GetGuid())); }
    void ProcessImpact() override { Record("impact " + std::to_string(GetGuid())); }
};

class TestPhysicsObject : public Tavik_ServerEntity_PhysicsObject {
public:
    explicit TestPhysicsObject(uint32_t guid, bool allocateDynamics = true)
        : Tavik_Entity_Server(guid),
          Tavik_ServerEntity_PhysicalObject(-1),
          Tavik_ServerEntity_PhysicsObject(allocateDynamics) {}
};

// ---- Client halves ------------------------------------------------------------------------------------

// Notes each message with the door state it carries.
class TestClientDoor : public Tavik_ClientEntity_Door {
public:
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr) {
            std::string line = "client door " + std::to_string(GetGuid()) + " got " + std::to_string(message->m_usID);
            Tavik_DataReader reader(message->m_pData, message->m_uSize);
            Tavik_Message_Door_ClientUpdate update;
            if (update.Read(reader)) {
                line += " state " + std::to_string(update.m_uState);
            }
            Record(line);
        }
        return Tavik_ClientEntity_Door::HandleMessage(message);
    }
};

class TestClientPhysicsObject : public Tavik_ClientEntity_PhysicsObject {
public:
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr) {
            Record("client physics " + std::to_string(GetGuid()) + " got " + std::to_string(message->m_usID));
        }
        return Tavik_ClientEntity_PhysicsObject::HandleMessage(message);
    }
};

// The game's client factory: a door or physics object for the classification of its first message,
// which is then handed to it.
inline bool MakeClientHalf(const Tavik_Message* message) {
    Tavik_Entity_Client* client = nullptr;
    if (message->m_usClassification == Tavik_ServerEntity_Door::kClassification) {
        client = new TestClientDoor();
    } else if (message->m_usClassification == Tavik_ServerEntity_PhysicsObject::kClassification) {
        client = new TestClientPhysicsObject();
    } else {
        return false;
    }
    client->HandleMessage(message);
    return true;
}

inline bool MakeServerHalf(const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
    switch (record.GetType()) {
        case kDoorType:
            new TestDoor(record.GetGuid(), data);
            return true;
        case kProjectileType:
            new TestProjectile(record.GetGuid(), data);
            return true;
        default:
            return false;
    }
}

// ---- The world ----------------------------------------------------------------------------------------

class BodyWorld : public trigger_test::TriggerWorld {
protected:
    void SetUp() override {
        TriggerWorld::SetUp();
        Tavik_Dynamics_System::Initialise();
        Tavik_Timers::s_fGameTime = 0.1f;
        entity_test::ServerChunkHook() = &MakeServerHalf;
        entity_test::ClientCreateHook() = &MakeClientHalf;
    }
    void TearDown() override {
        TriggerWorld::TearDown();
        entity_test::ServerChunkHook() = nullptr;
        Tavik_Dynamics_System::Shutdown();
    }

    // The door's events bound to their sets, as the physical object's part carries them.
    static std::vector<tools::EventEntry> DoorEvents() {
        std::vector<tools::EventEntry> events;
        for (uint16_t event = Tavik_ServerEntity_Door::kEventOpeningStarted;
             event <= Tavik_ServerEntity_Door::kEventUnlocked; ++event) {
            events.push_back({event, SetOfEvent(event)});
        }
        return events;
    }

    static Bytes DoorRecord(const tools::DoorPart& door, tools::PhysicalObjectPart physical = {}) {
        Bytes data;
        tools::DoorRecordWriter::Door(data, door);
        physical.events = DoorEvents();
        tools::PhysicalObjectRecordWriter::PhysicalObject(data, physical);
        return data;
    }

    // The server half of a level record through the chunk loader; null when it was refused.
    template <class Kind>
    static Kind* Load(uint32_t guid, uint16_t type, const Bytes& data) {
        if (!trigger_test::LoadEntity(guid, type, data)) {
            return nullptr;
        }
        return dynamic_cast<Kind*>(Tavik_Entity_Server::s_xList.FindObject(guid));
    }
    static TestDoor* LoadDoor(uint32_t guid, const tools::DoorPart& door, const tools::PhysicalObjectPart& physical = {}) {
        return Load<TestDoor>(guid, kDoorType, DoorRecord(door, physical));
    }

    static TestClientDoor* FindClientDoor(uint32_t guid) {
        return dynamic_cast<TestClientDoor*>(Tavik_Entity_Client::s_xList.FindObject(guid));
    }

    // Lines that start with the prefix, in order; every line is forgotten.
    static Strings Take(const std::string& prefix) {
        Strings taken;
        for (const std::string& line : Events()) {
            if (line.rfind(prefix, 0) == 0) {
                taken.push_back(line);
            }
        }
        Events().clear();
        return taken;
    }
    // The message sets fired since the last call.
    static Strings TakeSets() { return Take("set "); }
};

}  // namespace door_test
