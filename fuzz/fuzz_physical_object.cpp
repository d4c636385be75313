// The level-data readers of the objects with a body: the first input byte picks a reader, the rest is
// the record it reads. The server's physical part is read as the chunk loader hands it (a stream that
// ends where the record ends) and from a buffer, the client's part from a buffer, and the save stream
// over a live object. Each reader gets a fresh object, which is then asked for its level data again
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
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "fuzz/FuzzSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DoorRecordWriter.h"
#include "tools/lib/LightRecordWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace {

constexpr uint16_t kBodyType = 0x8177;
constexpr uint32_t kGuid = 5000;
constexpr size_t kMaxInput = 1 << 16;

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

// What is left of a read: the object writes its level data again.
template <class Object>
void RefillLevelData(Object& object) {
    std::vector<uint8_t> buffer(object.GetChunkBufferSize());
    Tavik_DataWriter writer(buffer.data(), static_cast<uint32_t>(buffer.size()));
    object.FillInChunkBuffer(writer);
}

void UseBody(FuzzBody& body) {
    RefillLevelData(body);
    body.UpdateWaypointLinkBlocks(false);
}

// The record inside a chunk of its own, as the entity loader hands a record's data to a constructor.
template <class Read>
void ReadAsLoaderHandsIt(const uint8_t* data, size_t size, Read&& read) {
    tools::ChunkWriter chunk;
    chunk.Begin("FUZZ").Bytes(data, size).End();
    Tavik_Chunk_Memory_Stream stream(chunk.Data().data(), static_cast<uint32_t>(chunk.Size()));
    Tavik_Chunk_Header header;
    if (!stream.ReadChunk_GetNextID(header) || !stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE)) {
        return;
    }
    read(stream);
}

void ServerFromStream(const uint8_t* data, size_t size) {
    ReadAsLoaderHandsIt(data, size, [](Tavik_Chunk_Stream& stream) {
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
    ReadAsLoaderHandsIt(data, size, [](Tavik_Chunk_Stream& stream) {
        Object* const object = new Object();
        if (object->ReadLevelData(stream)) {
            object->Tavik_ServerEntity_PhysicalObject::ReadLevelData(stream);
        }
        RefillLevelData(*object);
        object->Update();
    });
}

// One reader per selector value (the first input byte, modulo the count).
using Reader = void (*)(const uint8_t* data, size_t size);
const Reader kReaders[] = {ServerFromStream, ServerFromBuffer,           ServerFromSave,
                           ClientFromBuffer, DerivedFromStream<FuzzLight>, DerivedFromStream<FuzzDoor>};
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

std::vector<uint8_t> Seed(uint8_t reader, const std::vector<uint8_t>& record) {
    std::vector<uint8_t> seed{reader};
    seed.insert(seed.end(), record.begin(), record.end());
    return seed;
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
        seeds.push_back(Seed(0, record));
        seeds.push_back(Seed(1, record));
        if (version == 15) {
            // Version 15 starting on a 4-byte boundary is also the save layout.
            seeds.push_back(Seed(2, record));
            std::vector<uint8_t> client;
            tools::PhysicalObjectRecordWriter::ClientPhysicalObject(client, part);
            seeds.push_back(Seed(3, client));
        }
    }
    for (uint32_t version = 2; version <= 4; ++version) {
        std::vector<uint8_t> record;
        tools::LightRecordWriter::AdvancedLight(record, {.version = version, .parentGuid = kGuid + 1});
        tools::LightRecordWriter::DestructibleLight(record, {.version = version + 1, .lightFlags = 0xF0000000u});
        tools::PhysicalObjectRecordWriter::PhysicalObject(record, {.health = 10.0f});
        seeds.push_back(Seed(4, record));
    }
    for (const uint32_t version : {0u, 5u, 6u, 7u}) {
        std::vector<uint8_t> record;
        tools::DoorRecordWriter::Door(record, {.version = version,
                                               .open = {0.0f, -2.0f, 0.0f},
                                               .sounds = {1, 2, 3, 4, 5, 6, 7, 8, 9},
                                               .linkedDoors = {kGuid + 1},
                                               .blockedLinks = {{0, 0}, {1, 2}}});
        tools::PhysicalObjectRecordWriter::PhysicalObject(record, {.version = version < 7 ? 12u : 15u});
        seeds.push_back(Seed(5, record));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    SetUpOnce();
    kReaders[data[0] % kReaderCount](data + 1, size - 1);
    Tavik_Entity_System::DestroyAllEntities();
    return 0;
}
