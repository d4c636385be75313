// Shared by the light tests: lights derived as the game's light classes will derive them (level data
// read as the advanced part, the destructible part, then the physical object's part; messages to the
// most derived light first, then down the chain; each frame the advanced update, the destructible
// update, then the physics object's), made from records that tools/ writes through the real chunk
// loader, and client halves made by the game's factory hook when their first message arrives. The
// world has the entity system, a one-console network, the dynamics, the photons and the coronas up.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ClientEntity_AdvancedLight.h"
#include "engine/entities/Tavik_ClientEntity_DestructibleLight.h"
#include "engine/entities/Tavik_ServerEntity_AdvancedLight.h"
#include "engine/entities/Tavik_ServerEntity_DestructibleLight.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Photon_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/LightRecordWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace light_test {

using Bytes = std::vector<uint8_t>;

// ---- Server halves ------------------------------------------------------------------------------------

class ServerDestructibleLight : public Tavik_ServerEntity_DestructibleLight {
public:
    // The record is read in two steps from one stream, the light's part and then the body's, in
    // the order DestructibleRecord writes them. The initialisers name virtual bases, which C++ has
    // the most derived class construct, so the GUID and the other arguments must be given here and
    // not by the light class in between.
    ServerDestructibleLight(uint32_t guid, Tavik_Chunk_Stream& data)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), Tavik_ServerEntity_PhysicsObject(true) {
        // When the light's part fails to read, the body's part is left unread, since the stream
        // would not stand at its start.
        if (ReadLevelData(data)) {
            Tavik_ServerEntity_PhysicalObject::ReadLevelData(data);
        }
    }
    bool HandleMessage(const Tavik_Message* message) override {
        return Tavik_ServerEntity_DestructibleLight::HandleMessage(message) ||
               Tavik_ServerEntity_PhysicalObject::HandleMessage(message);
    }
    void Update() override {
        Tavik_ServerEntity_DestructibleLight::Update();
        Tavik_ServerEntity_PhysicalObject::Update();
    }
    // Must cover the same parts that FillInChunkBuffer writes, or the buffer would not fit them.
    uint32_t GetChunkBufferSize() override {
        return Tavik_ServerEntity_DestructibleLight::GetChunkBufferSize() +
               Tavik_ServerEntity_PhysicalObject::GetChunkBufferSize();
    }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override {
        return Tavik_ServerEntity_DestructibleLight::FillInChunkBuffer(writer) &&
               Tavik_ServerEntity_PhysicalObject::FillInChunkBuffer(writer);
    }
    // Reads the parts in the order FillInChunkBuffer wrote them; the && leaves the body alone when
    // the light's part fails.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override {
        return Tavik_ServerEntity_DestructibleLight::InitialiseFromChunkBuffer(reader) &&
               Tavik_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(reader);
    }
};

class ServerAdvancedLight : public Tavik_ServerEntity_AdvancedLight {
public:
    // One ReadLevelData call stands for two parts here: AdvancedRecord writes the advanced part,
    // the destructible part and the body, and the body is read straight after that call. The call
    // must therefore consume both light parts, or the body would be read from the wrong place.
    ServerAdvancedLight(uint32_t guid, Tavik_Chunk_Stream& data)
        : Tavik_Entity_Server(guid),
          Tavik_ServerEntity_PhysicalObject(-1),
          Tavik_ServerEntity_PhysicsObject(true),
          Tavik_ServerEntity_DestructibleLight() {
        if (ReadLevelData(data)) {
            Tavik_ServerEntity_PhysicalObject::ReadLevelData(data);
        }
    }
    // Messages name the destructible light outright, unlike the level data and chunk methods. The
    // || stops at the first class that takes the message, so the body sees just what both lights
    // turned down.
    bool HandleMessage(const Tavik_Message* message) override {
        return Tavik_ServerEntity_AdvancedLight::HandleMessage(message) ||
               Tavik_ServerEntity_DestructibleLight::HandleMessage(message) ||
               Tavik_ServerEntity_PhysicalObject::HandleMessage(message);
    }
    void Update() override {
        Tavik_ServerEntity_AdvancedLight::Update();
        Tavik_ServerEntity_DestructibleLight::Update();
    }
    // The three chunk methods pair the advanced light with the body and must keep the same pair in
    // the same order.
    uint32_t GetChunkBufferSize() override {
        return Tavik_ServerEntity_AdvancedLight::GetChunkBufferSize() +
               Tavik_ServerEntity_PhysicalObject::GetChunkBufferSize();
    }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override {
        return Tavik_ServerEntity_AdvancedLight::FillInChunkBuffer(writer) &&
               Tavik_ServerEntity_PhysicalObject::FillInChunkBuffer(writer);
    }
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override {
        return Tavik_ServerEntity_AdvancedLight::InitialiseFromChunkBuffer(reader) &&
               Tavik_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(reader);
    }
};

// A plain body for a light to follow.
class ServerBody : public Tavik_ServerEntity_PhysicsObject {
public:
    explicit ServerBody(uint32_t guid)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), Tavik_ServerEntity_PhysicsObject(true) {}
};

// ---- Client halves ------------------------------------------------------------------------------------

class ClientDestructibleLight : public Tavik_ClientEntity_DestructibleLight {
public:
    bool HandleMessage(const Tavik_Message* message) override {
        return Tavik_ClientEntity_DestructibleLight::HandleMessage(message) ||
               Tavik_ClientEntity_PhysicalObject::HandleMessage(message);
    }
    void Update() override {
        Tavik_ClientEntity_DestructibleLight::Update();
        Tavik_ClientEntity_PhysicsObject::Update();
    }
};

class ClientAdvancedLight : public Tavik_ClientEntity_AdvancedLight {
public:
    bool HandleMessage(const Tavik_Message* message) override {
        return Tavik_ClientEntity_AdvancedLight::HandleMessage(message) ||
               Tavik_ClientEntity_DestructibleLight::HandleMessage(message) ||
               Tavik_ClientEntity_PhysicalObject::HandleMessage(message);
    }
    void Update() override {
        Tavik_ClientEntity_AdvancedLight::Update();
        Tavik_ClientEntity_DestructibleLight::Update();
        Tavik_ClientEntity_PhysicsObject::Update();
    }
};

// A plain client body for a light to follow, placed by hand.
class ClientBody : public Tavik_ClientEntity_PhysicsObject {
public:
    // The constructor takes no GUID, so the value goes through the static NextClientGuid and must
    // be set before the object is made.
    static ClientBody* Make(uint32_t guid) {
        Tavik_Entity_System::NextClientGuid = guid;
        return new ClientBody();
    }
};

// ---- Records --------------------------------------------------------------------------------------------

// A lamp's body: living, at a place of its own.
inline tools::PhysicalObjectPart LampBody() {
    return {.position = {5.0f, -1.0f, 2.0f}, .health = 25.0f};
}

// Appends to what data already holds, so the record builders below call it last, after the light's
// parts.
inline void PhysicalPart(Bytes& data, const tools::PhysicalObjectPart& body = LampBody()) {
    tools::PhysicalObjectRecordWriter::PhysicalObject(data, body);
}

inline Bytes DestructibleRecord(const tools::DestructibleLightPart& light,
                                const tools::PhysicalObjectPart& body = LampBody()) {
    Bytes data;
    tools::LightRecordWriter::DestructibleLight(data, light);
    PhysicalPart(data, body);
    return data;
}

// The light and the body have defaults, so a test of the advanced settings can give those alone.
// The parts must stay in the order in which ServerAdvancedLight reads them.
inline Bytes AdvancedRecord(const tools::AdvancedLightPart& advanced, const tools::DestructibleLightPart& light = {},
                            const tools::PhysicalObjectPart& body = LampBody()) {
    Bytes data;
    tools::LightRecordWriter::AdvancedLight(data, advanced);
    tools::LightRecordWriter::DestructibleLight(data, light);
    PhysicalPart(data, body);
    return data;
}

// ---- The world ------------------------------------------------------------------------------------------

// The client halves as the game's factory hook makes them: a destructible light from its first update
// and an advanced light from its create record, each handed the message that made it.
inline bool MakeClientLight(const Tavik_Message* message) {
    Tavik_Entity_Client* light = nullptr;
    // The create ID is enough for an advanced light, but the update ID counts only together with
    // the destructible classification. Any other message makes nothing and gives false.
    if (message->m_usID == Tavik_ClientEntity_AdvancedLight::kMessageCreate) {
        light = new ClientAdvancedLight();
    } else if (message->m_usID == Tavik_ClientEntity_DestructibleLight::kMessageClientUpdate &&
               message->m_usClassification == Tavik_ServerEntity_DestructibleLight::kClassification) {
        light = new ClientDestructibleLight();
    }
    if (light == nullptr) {
        return false;
    }
    // The light did not exist when the message arrived, so it is handed over here, or the state it
    // carries would not reach the light. The light's own answer is ignored: true means that a
    // light was made.
    light->HandleMessage(message);
    return true;
}

class LightWorld : public entity_test::EntityWorld {
protected:
    static constexpr uint16_t kDestructibleType = Tavik_ServerEntity_DestructibleLight::kClassification;
    static constexpr uint16_t kAdvancedType = Tavik_ServerEntity_AdvancedLight::kClassification;

    // The base world comes first, then the systems that the lights use, and the two hooks last, so
    // that no light is made through them before the rest is up. The game step and the frame number
    // are statics that outlive a test, hence the copies for TearDown.
    void SetUp() override {
        EntityWorld::SetUp();
        Tavik_Dynamics_System::Initialise();
        Tavik_Photon_System::Initialise();
        Tavik_Corona_System::s_xHandler.Reset();
        Tavik_Random::Initialise();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_fGameTime = 0.1f;
        entity_test::ServerChunkHook() = &MakeServerLight;
        entity_test::ClientCreateHook() = &MakeClientLight;
    }
    // The base teardown runs while the dynamics, photons and coronas are still up. They are then
    // closed in the reverse of the order in SetUp.
    void TearDown() override {
        EntityWorld::TearDown();
        entity_test::ServerChunkHook() = nullptr;
        Tavik_Corona_System::s_xHandler.Reset();
        Tavik_Photon_System::Shutdown();
        Tavik_Dynamics_System::Shutdown();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        Tavik_Random::Initialise();
    }

    // The server half of a level record, made through the chunk loader; null when it was refused.
    template <class Light>
    static Light* Load(uint32_t guid, uint16_t type, const Bytes& data) {
        // Wraps the light's bytes in a whole entity record. Process reaches MakeServerLight
        // through the hook set in SetUp, and the light is then looked up by GUID, since Process
        // gives back just success or failure.
        const Bytes record = tools::EntityFileWriter::EntityBytes({.guid = guid, .type = type, .data = data});
        if (!Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size()))) {
            return nullptr;
        }
        // The cast also gives null when the GUID belongs to an entity that is not a Light.
        return dynamic_cast<Light*>(Tavik_Entity_Server::s_xList.FindObject(guid));
    }
    template <class Light>
    static Light* Client(uint32_t guid) {
        return dynamic_cast<Light*>(Tavik_Entity_Client::s_xList.FindObject(guid));
    }

    // A message from the server half to the client halves, as the router delivers it.
    static void SendToClient(uint32_t guid, uint16_t id, uint16_t classification, const Bytes& data, float time = 0.0f) {
        // The message is made with room for the payload but no source to copy from; the loop below
        // puts the bytes in, and does nothing for an empty payload.
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), classification, nullptr);
        ASSERT_NE(message, nullptr);
        for (size_t index = 0; index < data.size(); ++index) {
            message->m_pData[index] = data[index];
        }
        message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        message->m_uSource = guid;
        message->m_fTime = time;
        Tavik_Network::Send(message, true, false);
    }
    template <class Record>
    static Bytes Written(const Record& record) {
        // The parentheses matter: they make kDataSize zero bytes, where braces would make a vector
        // with one element.
        Bytes data(Record::kDataSize);
        Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
        EXPECT_TRUE(record.Write(writer));
        return data;
    }

    // One frame of client work with the given game step.
    static void ClientFrame(Tavik_Entity_Client& light, float step = 0.1f) {
        // The step stays set after the call, until the next frame or TearDown changes it. The
        // frame number moves on by hand because this updates one light and does not run the entity
        // system.
        Tavik_Timers::s_fGameTime = step;
        ++Tavik_Timers::s_uFrameNumber;
        light.Update();
    }

private:
    // The pointer from new is not kept, as Load finds the light in the server list by its GUID.
    static bool MakeServerLight(const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
        if (record.GetType() == kDestructibleType) {
            new ServerDestructibleLight(record.GetGuid(), data);
            return true;
        }
        if (record.GetType() == kAdvancedType) {
            new ServerAdvancedLight(record.GetGuid(), data);
            return true;
        }
        return false;
    }

    // Holds s_fGameTime, which is the length of one frame here, such as the 0.1 set in SetUp, and
    // not a running clock.
    float m_fSavedStep = 0.0f;
    uint32_t m_uSavedFrame = 0;
};

}  // namespace light_test
