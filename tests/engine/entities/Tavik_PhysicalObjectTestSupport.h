// Shared by the physical-object tests: a server body and a client twin derived as the game derives them
// (the engine's factory never builds either), a world with the entity system, a one-console network and
// the dynamics pools, and level records written by the tools writer and loaded through the real chunk
// loader. The body reads a marker word after its physical part, so a row whose layout is read wrong
// shows as a wrong marker, not only as a wrong field.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "tests/engine/entity/Tavik_ChunkEntityTestHooks.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"
#include "tools/lib/TriggerRecordWriter.h"
#include "tools/testing/PayloadBytes.h"

namespace physical_object_test {

using Bytes = std::vector<uint8_t>;
using entity_test::Events;
using entity_test::Record;

// A game-range type: the engine's factory knows no such kind.
constexpr uint16_t kBodyType = 0x8177;
constexpr uint32_t kTailMarker = 0xC0FFEE11u;

// A server body as a game class makes one: it allocates the dynamic object, reads the physical part and
// then its own (here a marker word).
class GameBody : public Tavik_ServerEntity_PhysicalObject {
public:
    explicit GameBody(uint32_t guid, bool withDynamicObject = true)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {
        m_usClassification = kBodyType;
        if (withDynamicObject) {
            Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
        }
    }
    GameBody(uint32_t guid, Tavik_Chunk_Stream& data) : GameBody(guid) {
        if (ReadLevelData(data)) {
            data.ReadU32(m_uTail);
        }
    }
    void ForceUpdateMessage() override { Record("force update " + std::to_string(GetGuid())); }
    void MakeClientUpdateMessage() override { Record("client update " + std::to_string(GetGuid())); }
    void HandleHideForCutscene(bool hide) override {
        Record("hide " + std::to_string(GetGuid()) + (hide ? " on" : " off"));
    }
    void SetClassification(uint16_t classification) { m_usClassification = classification; }
    void SetRawFlags(uint32_t flags) { m_uPhysicalObjectFlags = flags; }

    uint32_t m_uTail = 0;
};

// A client twin: records each message it is handed, then applies it as the engine class does.
class GameTwin : public Tavik_ClientEntity_PhysicalObject {
public:
    GameTwin() { m_usClassification = kBodyType; }
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr) {
            std::string line = "twin " + std::to_string(GetGuid()) + " got " + std::to_string(message->m_usID);
            if ((message->m_uFlags & Tavik_Message::kFlagReliable) != 0) {
                line += " reliable";
            }
            Record(line);
            m_xLastData.assign(message->m_pData, message->m_pData + message->m_uSize);
        }
        return Tavik_ClientEntity_PhysicalObject::HandleMessage(message);
    }
    void MakeDead() override {
        Record("make dead");
        Tavik_ClientEntity_PhysicalObject::MakeDead();
    }
    void HealthChanged(float health) override { Record("health changed " + std::to_string(health)); }

    Bytes m_xLastData;
};

inline GameTwin* MakeTwin(uint32_t guid) {
    Tavik_Entity_System::NextClientGuid = guid;
    return new GameTwin();
}

inline bool MakeBodyFromRecord(const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
    new GameBody(record.GetGuid(), data);
    return true;
}

// Records each collision-object request and answers with the default box.
inline const Tavik_Collision_Object* RecordExtents(int32_t index, uint32_t shapeHash, uint32_t guid) {
    Record("extents " + std::to_string(index) + " " + std::to_string(shapeHash) + " " + std::to_string(guid));
    return Tavik_Dynamic_Extents::GetDefaultBox();
}

// The physical part of a body's record, then (unless asked not to) the body's marker word.
inline Bytes Part(const tools::PhysicalObjectPart& part, bool withTail = true) {
    Bytes data;
    tools::PhysicalObjectRecordWriter::PhysicalObject(data, part);
    if (withTail) {
        tools::TriggerRecordWriter::U32(data, kTailMarker);
    }
    return data;
}

using tools::Encode;

class PhysicalObjectWorld : public entity_test::EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        Tavik_Dynamics_System::Initialise();
        Tavik_Dynamic_Extents::SetExtentsHandler(&RecordExtents);
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 0.1f;
        entity_test::ServerChunkHook() = &MakeBodyFromRecord;
    }
    void TearDown() override {
        EntityWorld::TearDown();
        entity_test::ServerChunkHook() = nullptr;
        Tavik_Dynamic_Extents::SetExtentsHandler(nullptr);
        Tavik_Dynamics_System::Shutdown();
        Tavik_AI_Navigation_System::s_xHandler.Reset();
        for (uint32_t hash : m_xShapes) {
            Tavik_Shape_System::s_xHandler.RemoveNode(hash);
        }
        Tavik_Timers::s_fGameTime = m_fSavedStep;
    }

    // The server half of a level record, through the chunk loader; null when the record was refused.
    static GameBody* Load(uint32_t guid, const Bytes& data) {
        const Bytes record = tools::EntityFileWriter::EntityBytes({.guid = guid, .type = kBodyType, .data = data});
        if (!Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size()))) {
            return nullptr;
        }
        return dynamic_cast<GameBody*>(Tavik_Entity_Server::s_xList.FindObject(guid));
    }

    // Sends a message with data to an entity through the router, as another entity would.
    static void Send(uint32_t guid, uint16_t id, const Bytes& data = {}) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), 0, nullptr);
        ASSERT_NE(message, nullptr);
        for (size_t index = 0; index < data.size(); ++index) {
            message->m_pData[index] = data[index];
        }
        message->m_uDestination = guid;
        message->m_uSource = 8000;
        Tavik_Network::Send(message, true, false);
    }

    // A shape known to the shape system with a data word and a debris type.
    Tavik_Shape* AddShape(uint32_t hash, uint32_t shapeData, uint32_t fragmentType = 0) {
        Tavik_Shape* const shape = Tavik_Shape_System::s_xHandler.AddNode(hash);
        if (shape == nullptr) {
            return nullptr;
        }
        shape->m_uHash = hash;
        shape->m_uShapeData = shapeData;
        shape->m_uFragmentType = fragmentType;
        m_xShapes.push_back(hash);
        return shape;
    }

    // Lines that start with the prefix, in order, and forgets every line.
    static std::vector<std::string> Take(const std::string& prefix = "") {
        std::vector<std::string> taken;
        for (const std::string& line : Events()) {
            if (line.rfind(prefix, 0) == 0 && line.rfind("game ", 0) != 0 && line.rfind("~", 0) != 0) {
                taken.push_back(line);
            }
        }
        Events().clear();
        return taken;
    }

private:
    float m_fSavedStep = 0.0f;
    std::vector<uint32_t> m_xShapes;
};

}  // namespace physical_object_test
