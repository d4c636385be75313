// A level built from entity records of every game kind, each made by the game's level entity factory as
// the chunk loader hands it a record (with the client half of the kinds that have one), then played for
// a few frames of the real entity update while destroy messages (as a level script sends them) take
// entities out under the others. What one entity keeps of another that is gone (a team, a zone, a
// rider's vehicle) is used in the frames after.
//
// Input: a control byte (bits 0-2: frames to run less one; bits 3-7: the record the first destroy
// names), a byte whose bit n sends a destroy in frame n, then records of {type u16, GUID u16, size u16,
// data}, big-endian, at most 32 of them, cut at the input's end.
#include <cstdint>
#include <vector>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "fuzz/FuzzSupport.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_UpdateScheduler.h"
#include "game/core/KX_Dynamics.h"
#include "game/core/KX_LevelEntityFactory.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "tools/lib/AIBlockWriter.h"
#include "tools/lib/AIZoneRecordWriter.h"
#include "tools/lib/NPCRecordWriter.h"
#include "tools/lib/PeripheryPropWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/SubmarineRecordWriter.h"
#include "tools/lib/TurretRecordWriter.h"
#include "tools/lib/ZizadozorRecordWriter.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;
constexpr size_t kMaxRecords = 32;

// The server kinds the game's factory takes (the engine's own kinds are fuzzed with the engine).
constexpr uint16_t kGameKinds[] = {
    1,      7,      8,      9,      17,     19,     20,     22,     41,     44,     0x8000, 0x8001, 0x8002,
    0x8003, 0x8006, 0x8008, 0x800A, 0x800B, 0x800D, 0x800E, 0x800F, 0x8010, 0x8012, 0x8013, 0x8014, 0x8015,
    0x8016, 0x8017, 0x8018, 0x8019, 0x801A, 0x801B, 0x801C, 0x801D, 0x801E, 0x801F, 0x8020, 0x8021, 0x8022,
    0x8023, 0x8024, 0x8025, 0x8026, 0x8027, 0x8028, 0x8029, 0x802A, 0x802D, 0x802E, 0x802F, 0x8030, 0x8031,
    0x8032, 0x8033, 0x8034, 0x8035, 0x8036, 0x8037, 0x8038, 0x8039, 0x803A, 0x803B, 0x803C, 0x803D, 0x803E,
    0x803F, 0x8040, 0x8041, 0x8042, 0x8043, 0x8044, 0x8045, 0x8046, 0x8047, 0x8049, 0x804B, 0x804C, 0x804D,
    0x804E, 0x804F, 0x8053};

// The kinds whose record also makes a client half here. The local player's own record (0x8004) is left
// out: it restores a player into the client world of a running game (camera, HUD, controllers), which
// this target does not bring up.
constexpr uint16_t kClientKinds[] = {0x8015, 0x8046};

// No level geometry is loaded: every place counts as inside a linked-in module, or every NPC would stay
// dormant and no mind would run.
bool InAModule(const Tavik_Vector_3& /*position*/, int32_t& /*hintModule*/) { return true; }

struct Record {
    uint16_t type;
    uint16_t guid;
    std::vector<uint8_t> data;
};

void SetUpOnce() {
    static const bool done = [] {
        fuzz::StartMessageWorld();
        Tavik_Timers::Initialise();
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
        Tavik_Random::Initialise();
        Tavik_Dynamics_System::Initialise();
        Tavik_Dynamic_Extents::SetExtentsHandler(&KX_BoundingBox_System::GetDynamicBoundingBox);
        KX_Dynamics::Initialise();
        KX_Upgradeable_Object::Initialise();
        KX_AI_System::PreLoadInitialise();
        KX_AI_UpdateScheduler::s_xHooks.pfnIsInLinkedInModule = &InAModule;
        return true;
    }();
    (void)done;
}

uint16_t ReadU16(const uint8_t* data) { return static_cast<uint16_t>((data[0] << 8) | data[1]); }

std::vector<Record> ParseRecords(const uint8_t* data, size_t size) {
    std::vector<Record> records;
    size_t offset = 0;
    while (records.size() < kMaxRecords && offset + 6 <= size) {
        Record record;
        record.type = ReadU16(data + offset);
        record.guid = ReadU16(data + offset + 2);
        size_t length = ReadU16(data + offset + 4);
        offset += 6;
        if (length > size - offset) {
            length = size - offset;
        }
        record.data.assign(data + offset, data + offset + length);
        offset += length;
        records.push_back(std::move(record));
    }
    return records;
}

void MakeEntity(const Record& record) {
    // Two entities never answer to one GUID in a level: the loader's second record of a GUID is the
    // level's fault, not a reader's.
    if (record.guid == Tavik_Entity::kGuidNone || Tavik_Entity_System::IsGuidTaken(record.guid)) {
        return;
    }
    static const Record* s_pxMaking = nullptr;
    s_pxMaking = &record;
    fuzz::ReadAsLoaderHandsIt(record.data.data(), record.data.size(), [](Tavik_Chunk_Stream& stream) {
        KX_LevelEntityFactory::MakeServerEntity(s_pxMaking->guid, s_pxMaking->type, stream);
    });
    for (const uint16_t kind : kClientKinds) {
        if (kind != record.type) {
            continue;
        }
        // As the loader makes a client half: it takes the record's GUID, and a half read short is not kept.
        fuzz::ReadAsLoaderHandsIt(record.data.data(), record.data.size(), [](Tavik_Chunk_Stream& stream) {
            Tavik_Entity_System::NextClientGuid = s_pxMaking->guid;
            const bool made = KX_LevelEntityFactory::MakeClientEntity(s_pxMaking->guid, s_pxMaking->type, stream);
            Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
            if (made && stream.IsInError()) {
                delete Tavik_Entity_Client::s_xList.FindObject(s_pxMaking->guid);
            }
        });
    }
}

// The destroy message a level script sends to an entity, as the router hands it over.
void SendDestroy(uint32_t guid) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(Tavik_Entity::kMessageDestroy, 0, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    message->m_uDestination = guid;
    Tavik_Entity_System::DeliverMessageToServerEntity(message);
    Tavik_Network::DestroyMessage(message);
}

void Append(std::vector<uint8_t>& input, uint16_t type, uint16_t guid, const std::vector<uint8_t>& data) {
    for (const uint16_t word : {type, guid, static_cast<uint16_t>(data.size())}) {
        input.push_back(static_cast<uint8_t>(word >> 8));
        input.push_back(static_cast<uint8_t>(word));
    }
    input.insert(input.end(), data.begin(), data.end());
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    Seeds seeds;
    // A team (the first record) of two infantrymen guarding a zone, a marker point and a prop; the
    // team is destroyed in the first frame and the members think on for seven more.
    {
        std::vector<uint8_t> input = {0x07, 0x01};
        std::vector<uint8_t> team;
        tools::AIZoneRecordWriter::Team(team, {.members = {{.guid = 6001}, {.guid = 6002}}});
        Append(input, 0x8003, 6000, team);
        for (uint16_t guid : {6001, 6002}) {
            tools::NPCRecord npc{.actor = {.charType = 4, .skin = 0x0033AFC3}};
            npc.actor.engine.position = {static_cast<float>(guid - 6000) * 3.0f, 0.0f, 0.0f};
            npc.aiBlock = tools::AIBlockWriter::Block(tools::AIBlockRecord{.teamGuid = 6000, .guardZoneGuid = 6003,
                                                                           .combatZoneGuid = 6004});
            Append(input, 0x8001, guid, tools::NPCRecordWriter::Record(npc));
        }
        std::vector<uint8_t> guard;
        tools::AIZoneRecordWriter::GuardZone(guard, {.points = {{.position = {0, 0, 5}}}});
        Append(input, 0x8012, 6003, guard);
        std::vector<uint8_t> combat;
        tools::AIZoneRecordWriter::CombatZone(combat, {});
        Append(input, 0x8029, 6004, combat);
        Append(input, 0x8006, 6005, tools::PeripheryPropWriter::MarkerPoint({}));
        Append(input, 7, 6006, tools::StaticObjectRecordWriter::Record({}));
        seeds.push_back(input);
        // The same level with the zones destroyed instead, and with no destroy at all.
        input[0] = static_cast<uint8_t>(0x07 | (3 << 3));
        input[1] = 0x03;
        seeds.push_back(input);
        input[1] = 0x00;
        seeds.push_back(input);
    }
    // Machines and props from their writers, each destroyed in turn.
    {
        std::vector<uint8_t> input = {0x07, 0xFF};
        Append(input, 0x8047, 6100, tools::ZizadozorRecordWriter::Record({}));
        Append(input, 0x8028, 6101, tools::TurretRecordWriter::PillBoxRecord({}));
        Append(input, 0x8043, 6102, tools::SubmarineRecordWriter::Record({.flags = 0x80000000u}));
        Append(input, 0x801A, 6103, tools::PeripheryPropWriter::CorpseRecord({}));
        Append(input, 0x804F, 6104, tools::PeripheryPropWriter::ShieldRecord({}));
        Append(input, 0x8015, 6105, tools::PeripheryPropWriter::FogVolume({}));
        seeds.push_back(input);
    }
    // Every game kind once, from a short record of zeros (a version word of 0 and little else), with a
    // destroy every other frame.
    {
        std::vector<uint8_t> input = {0x07, 0x55};
        uint16_t guid = 6200;
        for (const uint16_t kind : kGameKinds) {
            Append(input, kind, guid++, std::vector<uint8_t>(16, 0));
            if (input.size() > 2 + kMaxRecords * 22) {
                seeds.push_back(input);
                input = {0x07, 0x55};
            }
        }
        seeds.push_back(input);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > kMaxInput) {
        return 0;
    }
    SetUpOnce();
    const std::vector<Record> records = ParseRecords(data + 2, size - 2);
    for (const Record& record : records) {
        MakeEntity(record);
    }
    // Play starts: the NPCs find their teams and zones.
    KX_AI_System::PrePlayInitialise();
    const int frames = 1 + (data[0] & 0x7);
    for (int frame = 0; frame < frames; ++frame) {
        if (!records.empty() && ((data[1] >> frame) & 1) != 0) {
            SendDestroy(records[(static_cast<size_t>(data[0] >> 3) + frame) % records.size()].guid);
        }
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
        KX_AI_UpdateScheduler::BeginFrame();
        KX_Dynamics::Update();
        Tavik_Entity_System::Update();
        KX_AI_UpdateScheduler::EndFrame();
    }
    // The level ends: everything goes, as between levels.
    Tavik_Entity_System::DestroyAllEntities();
    KX_AI_UpdateScheduler::PrePlayInitialise();
    KX_AI_System::PreLoadInitialise();
    return 0;
}
