// The level-data readers of the objects with a body: the first input byte picks a reader, the rest is
// the record it reads. The server's physical part is read as the chunk loader hands it (a stream that
// ends where the record ends) and from a buffer, the client's part from a buffer, and the save stream
// over a live object; the game's props and lights read their whole records the same ways, and the
// client prop takes its 72-byte update. Each reader gets a fresh object, which is then asked for its level data again
// (size and fill), so that whatever a malformed record left behind is used once.
#include <cstdint>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/entities/Tavik_ServerEntity_AdvancedLight.h"
#include "engine/entities/Tavik_ServerEntity_Door.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/net/Tavik_Message.h"
#include "fuzz/FuzzSupport.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"
#include "game/entities/KX_Msg_UsableStaticObject_ClientUpdate.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"
#include "game/entities/KX_ServerEntity_AdvancedLight.h"
#include "game/entities/KX_ServerEntity_DestructibleLight.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"
#include "game/entities/KX_ServerEntity_UsableStaticObject.h"
#include "tools/lib/DoorRecordWriter.h"
#include "tools/lib/LightRecordWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"

namespace {

constexpr uint16_t kBodyType = 0x8177;
constexpr uint32_t kGuid = 5000;

class FuzzBody : public Tavik_ServerEntity_PhysicalObject {
public:
    FuzzBody() : Tavik_Entity_Server(kGuid), Tavik_ServerEntity_PhysicalObject(-1) {
        m_usClassification = kBodyType;
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    }
};

class FuzzTwin : public Tavik_ClientEntity_PhysicalObject {
public:
    FuzzTwin() { m_usClassification = kBodyType; }
};

// A light as the game's light classes derive it: its record is the advanced part, the destructible
// part, then the physical object's.
class FuzzLight : public Tavik_ServerEntity_AdvancedLight {
public:
    FuzzLight()
        : Tavik_Entity_Server(kGuid),
          Tavik_ServerEntity_PhysicalObject(-1),
          Tavik_ServerEntity_PhysicsObject(true),
          Tavik_ServerEntity_DestructibleLight() {}
};

// A door as the game's door classes derive it: its record is the door's part, then the physical object's.
class FuzzDoor : public Tavik_ServerEntity_Door {
public:
    FuzzDoor() : Tavik_Entity_Server(kGuid), Tavik_ServerEntity_PhysicalObject(-1), Tavik_ServerEntity_Door() {}
};

void UseBody(FuzzBody& body) {
    fuzz::RefillLevelData(body);
    body.UpdateWaypointLinkBlocks(false);
}

void ServerFromStream(const uint8_t* data, size_t size) {
    fuzz::ReadAsLoaderHandsIt(data, size, [](Tavik_Chunk_Stream& stream) {
        FuzzBody* const body = new FuzzBody();
        body->ReadLevelData(stream);
        UseBody(*body);
    });
}

void ServerFromBuffer(const uint8_t* data, size_t size) {
    FuzzBody* const body = new FuzzBody();
    Tavik_DataReader reader(data, static_cast<uint32_t>(size));
    body->InitialiseFromChunkBuffer(reader);
    UseBody(*body);
}

void ServerFromSave(const uint8_t* data, size_t size) {
    Tavik_Chunk_Memory_Stream stream(data, static_cast<uint32_t>(size));
    FuzzBody* const body = new FuzzBody();
    body->ReadFromChunkStream(stream);
    UseBody(*body);
}

void ClientFromBuffer(const uint8_t* data, size_t size) {
    Tavik_Entity_System::NextClientGuid = kGuid;
    FuzzTwin* const twin = new FuzzTwin();
    Tavik_DataReader reader(data, static_cast<uint32_t>(size));
    twin->InitialiseFromChunkBuffer(reader);
}

// A light or a door reads its own part, then the physical object's.
template <class Object>
void DerivedFromStream(const uint8_t* data, size_t size) {
    fuzz::ReadAsLoaderHandsIt(data, size, [](Tavik_Chunk_Stream& stream) {
        Object* const object = new Object();
        if (object->ReadLevelData(stream)) {
            object->Tavik_ServerEntity_PhysicalObject::ReadLevelData(stream);
        }
        fuzz::RefillLevelData(*object);
        object->Update();
    });
}

void PropFromStream(const uint8_t* data, size_t size) {
    fuzz::ReadAsLoaderHandsIt(data, size, [](Tavik_Chunk_Stream& stream) {
        KX_ServerEntity_StaticObject* const prop = new KX_ServerEntity_StaticObject(kGuid);
        prop->InitialiseFromChunkBuffer(stream);
        fuzz::RefillLevelData(*prop);
        prop->MakeDead();
    });
}

void PropFromBuffer(const uint8_t* data, size_t size) {
    KX_ServerEntity_StaticObject* const prop = new KX_ServerEntity_StaticObject(kGuid);
    Tavik_DataReader reader(data, static_cast<uint32_t>(size));
    prop->InitialiseFromChunkBuffer(reader);
    fuzz::RefillLevelData(*prop);
}

// The game's lights are made as the factory makes them; a refused record makes nothing.
template <class Light>
void GameLightFromStream(const uint8_t* data, size_t size) {
    fuzz::ReadAsLoaderHandsIt(data, size, [](Tavik_Chunk_Stream& stream) {
        Light* const light = Light::CreateFromChunkBuffer(kGuid, stream);
        if (light != nullptr) {
            fuzz::RefillLevelData(*light);
            light->Update();
        }
    });
}

// A message over the payload's bytes (none for an empty payload), for the client half at kGuid.
Tavik_Message MessageOver(std::vector<uint8_t>& payload, uint16_t id, uint16_t classification) {
    Tavik_Message message;
    message.m_usID = id;
    message.m_usClassification = classification;
    message.m_pData = payload.empty() ? nullptr : payload.data();
    message.m_uSize = static_cast<uint32_t>(payload.size());
    Tavik_Entity_System::NextClientGuid = kGuid;
    return message;
}

// Any bytes as the client update of a prop, once to make it and once more to a live prop.
void PropUpdateOnClient(const uint8_t* data, size_t size) {
    std::vector<uint8_t> payload(data, data + size);
    Tavik_Message message = MessageOver(payload, KX_Msg_StaticObject_ClientUpdate::kMessageID,
                                        KX_ServerEntity_StaticObject::kClassification);
    KX_ClientEntity_StaticObject* const prop = KX_ClientEntity_StaticObject::Create(&message);
    if (prop != nullptr) {
        prop->HandleMessage(&message);
        Tavik_Vector_3 target;
        prop->GetAutoTargetPosition(target, 1);
    }
}

// A usable prop is made as the factory makes it (its record in any of its versions); what it read is
// then saved and offered to its clients.
void UsablePropFromStream(const uint8_t* data, size_t size) {
    fuzz::ReadAsLoaderHandsIt(data, size, [](Tavik_Chunk_Stream& stream) {
        KX_ServerEntity_UsableStaticObject* const prop =
            KX_ServerEntity_UsableStaticObject::CreateFromChunkBuffer(kGuid, stream);
        if (prop != nullptr) {
            fuzz::RefillLevelData(*prop);
            prop->MakeCreateMessage(KX_ServerEntity_UsableStaticObject::kAllMachines);
            prop->MakeClientUpdateMessage();
        }
    });
}

// Any bytes as a usable prop's create message, then as its update to the prop it made.
void UsablePropMessagesOnClient(const uint8_t* data, size_t size) {
    std::vector<uint8_t> payload(data, data + size);
    Tavik_Message message = MessageOver(payload, KX_Msg_UsableStaticObject_Create::kMessageID,
                                        KX_ClientEntity_UsableStaticObject::kClassification);
    KX_ClientEntity_UsableStaticObject* const prop = KX_ClientEntity_UsableStaticObject::Create(&message);
    if (prop != nullptr) {
        message.m_usID = KX_Msg_UsableStaticObject_ClientUpdate::kMessageID;
        prop->HandleMessage(&message);
        prop->CanUse(999);
        Tavik_Vector_3 usePosition;
        prop->GetUsePosition(usePosition, 999);
    }
}

// One reader per selector value (the first input byte, modulo the count).
const fuzz::Reader kReaders[] = {ServerFromStream,
                           ServerFromBuffer,
                           ServerFromSave,
                           ClientFromBuffer,
                           DerivedFromStream<FuzzLight>,
                           DerivedFromStream<FuzzDoor>,
                           PropFromStream,
                           PropFromBuffer,
                           GameLightFromStream<KX_ServerEntity_DestructibleLight>,
                           GameLightFromStream<KX_ServerEntity_AdvancedLight>,
                           PropUpdateOnClient,
                           UsablePropFromStream,
                           UsablePropMessagesOnClient};
constexpr uint8_t kReaderCount = sizeof(kReaders) / sizeof(kReaders[0]);

void SetUpOnce() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    fuzz::Quiet();
    Tavik_ClassifiedList_System::Initialise();
    Tavik_Entity_System::Initialise();
    Tavik_Dynamics_System::Initialise();
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    Seeds seeds;
    for (uint32_t version = 9; version <= 15; ++version) {
        tools::PhysicalObjectPart part;
        part.version = version;
        part.events = {{3, 7}, {4, 0xFFFF}};
        part.skinHash = version == 12 ? 0x77u : 0u;
        part.shapeHash = 0x5A5A;
        part.flags = 0x00ABCD12;
        part.blockedLinks = {{0, 0}, {1, 2}};
        std::vector<uint8_t> record;
        tools::PhysicalObjectRecordWriter::PhysicalObject(record, part);
        seeds.push_back(Selected(0, record));
        seeds.push_back(Selected(1, record));
        if (version == 15) {
            // Version 15 starting on a 4-byte boundary is also the save layout.
            seeds.push_back(Selected(2, record));
            std::vector<uint8_t> client;
            tools::PhysicalObjectRecordWriter::ClientPhysicalObject(client, part);
            seeds.push_back(Selected(3, client));
        }
    }
    for (uint32_t version = 2; version <= 4; ++version) {
        std::vector<uint8_t> record;
        tools::LightRecordWriter::AdvancedLight(record, {.version = version, .parentGuid = kGuid + 1});
        tools::LightRecordWriter::DestructibleLight(record, {.version = version + 1, .lightFlags = 0xF0000000u});
        tools::PhysicalObjectRecordWriter::PhysicalObject(record, {.health = 10.0f});
        seeds.push_back(Selected(4, record));
    }
    for (const uint32_t version : {0u, 5u, 6u, 7u}) {
        std::vector<uint8_t> record;
        tools::DoorRecordWriter::Door(record, {.version = version,
                                               .open = {0.0f, -2.0f, 0.0f},
                                               .sounds = {1, 2, 3, 4, 5, 6, 7, 8, 9},
                                               .linkedDoors = {kGuid + 1},
                                               .blockedLinks = {{0, 0}, {1, 2}}});
        tools::PhysicalObjectRecordWriter::PhysicalObject(record, {.version = version < 7 ? 12u : 15u});
        seeds.push_back(Selected(5, record));
    }
    for (const uint32_t version : {0u, 1u, 2u, 3u}) {
        for (const bool destructible : {false, true}) {
            tools::StaticObjectRecord prop;
            prop.statics.version = version;
            prop.statics.markers = {0, 0xFACEu};
            if (destructible) {
                prop.statics.destructibility = tools::DestructibilityPart{};
            }
            const std::vector<uint8_t> record = tools::StaticObjectRecordWriter::Record(prop);
            seeds.push_back(Selected(6, record));
            seeds.push_back(Selected(7, record));
        }
    }
    tools::StaticObjectRecord lamp;
    lamp.physical.shapeHash = 0x1A3B;
    seeds.push_back(Selected(8, tools::StaticObjectRecordWriter::DestructibleLightRecord({}, lamp)));
    seeds.push_back(Selected(9, tools::StaticObjectRecordWriter::AdvancedLightRecord({}, {}, lamp)));
    KX_Msg_StaticObject_ClientUpdate update;
    update.m_xPhysical.m_fHealth = 50.0f;
    update.m_xPhysical.m_uPhysicalObjectFlags = 0x10000u | 0x40000u | 0x80000u;
    update.m_auMarkers[1] = 0xFACEu;
    std::vector<uint8_t> payload(KX_Msg_StaticObject_ClientUpdate::kDataSize);
    Tavik_DataWriter writer(payload.data(), static_cast<uint32_t>(payload.size()));
    update.Write(writer);
    seeds.push_back(Selected(10, payload));
    for (const uint32_t version : {0u, 1u, 2u}) {
        for (const bool destructible : {false, true}) {
            tools::UsableStaticObjectRecord usable;
            usable.version = version;
            usable.oldVolumeHasOrientation = !destructible;
            usable.usable.flags = 0xB0000000u;
            tools::StaticObjectRecord prop;
            if (destructible) {
                prop.statics.destructibility = tools::DestructibilityPart{};
            }
            usable.staticRecord = tools::StaticObjectRecordWriter::Record(prop);
            seeds.push_back(Selected(11, tools::UsableStaticObjectRecordWriter::Record(usable)));
        }
    }
    KX_Msg_UsableStaticObject_Create create;
    create.m_xPhysical.m_fHealth = 40.0f;
    create.m_xPhysical.m_uPhysicalObjectFlags = 0x10000u | 0x20000u;
    create.m_uUsableFlags = 0xF0000000u;
    create.m_uUseAnim = 91;
    std::vector<uint8_t> createPayload(KX_Msg_UsableStaticObject_Create::kDataSize);
    Tavik_DataWriter createWriter(createPayload.data(), static_cast<uint32_t>(createPayload.size()));
    create.Write(createWriter);
    seeds.push_back(Selected(12, createPayload));
    createPayload.resize(KX_Msg_UsableStaticObject_ClientUpdate::kDataSize);
    seeds.push_back(Selected(12, createPayload));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::RunSelectedReader(kReaders, kReaderCount, SetUpOnce, data, size);
}
