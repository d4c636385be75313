// A level built from entity records of every game kind, each made by the game's level entity factory as
// the chunk loader hands it a record (with the client half of the kinds that have one), then played for
// some frames of the real entity update while a level script's messages reach the entities: destroys
// that take entities out under the others, NPC pauses and deactivations with their ends, scripted
// orders to man a gun, take-focus requests from a gun's client half, and a cutscene holding the camera.
// Each message goes between frames or from inside a frame (from an entity updated first, or last), so
// what one entity keeps of another that is gone or has changed (a team, a zone, a rider's vehicle, a
// gunner's gun) is used in the frames after, also by minds that were kept from running meanwhile.
//
// Input: the frames to run less one (low 5 bits of the first byte), the number of script events (the
// second byte, at most 32), the events of 4 bytes each {frame in bits 0-4 and when in bits 5-6 (0
// between frames, 1 from the first entity updated, 2 and 3 from the last), what (below), record a,
// record b}, then records of {type u16, GUID u16, size u16, data}, big-endian, at most 32 of them, cut
// at the input's end. Events naming records take them modulo the count; with no records they do
// nothing. What: 0 destroy a; 1 pause NPC a (0x8069); 2 unpause a (0x806A); 3 deactivate a (4);
// 4 activate a (3); 5 order NPC a to man gun b (0x800F); 6 take-focus request of gun a for b (0x805C,
// from the gun itself); 7 give gun a back (0x805C with 999); 8 a cutscene takes the camera; 9 it gives
// the camera back; values above 9 are taken modulo 10.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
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
#include "engine/render/Tavik_Render.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "fuzz/FuzzSupport.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_UpdateScheduler.h"
#include "game/core/KX_Dynamics.h"
#include "game/core/KX_LevelEntityFactory.h"
#include "game/machines/KX_Msg_TakeFocus.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "tools/lib/AIBlockWriter.h"
#include "tools/lib/AIOrderWriter.h"
#include "tools/lib/AIZoneRecordWriter.h"
#include "tools/lib/GunEmplacementRecordWriter.h"
#include "tools/lib/NPCRecordWriter.h"
#include "tools/lib/PeripheryPropWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/SubmarineRecordWriter.h"
#include "tools/lib/TurretRecordWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"
#include "tools/lib/ZizadozorRecordWriter.h"
#include "tools/testing/PayloadBytes.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;
constexpr size_t kMaxRecords = 32;
constexpr size_t kMaxEvents = 32;
constexpr size_t kEventSize = 4;

// Messages of a level script to NPCs and guns.
constexpr uint16_t kMessageActivate = 3;
constexpr uint16_t kMessageDeactivate = 4;
constexpr uint16_t kMessageUseEmplacement = 0x800F;
constexpr uint16_t kMessagePause = 0x8069;
constexpr uint16_t kMessageUnpause = 0x806A;
constexpr uint32_t kNobody = 999;

enum EventKind : uint8_t {
    EVENT_DESTROY,
    EVENT_PAUSE,
    EVENT_UNPAUSE,
    EVENT_DEACTIVATE,
    EVENT_ACTIVATE,
    EVENT_MAN_GUN,
    EVENT_TAKE_FOCUS,
    EVENT_GIVE_BACK,
    EVENT_CUTSCENE_TAKES_CAMERA,
    EVENT_CUTSCENE_GIVES_CAMERA,
    kNumEventKinds
};

// When in its frame an event happens.
enum EventTime : uint8_t { BETWEEN_FRAMES, FIRST_IN_FRAME, LAST_IN_FRAME };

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

struct Event {
    uint8_t frame;
    EventTime time;
    EventKind kind;
    uint8_t a;
    uint8_t b;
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

// The events the second byte counts, as many as the input holds; returns where the records start.
size_t ParseEvents(const uint8_t* data, size_t size, std::vector<Event>& events) {
    size_t count = data[1] < kMaxEvents ? data[1] : kMaxEvents;
    size_t offset = 2;
    for (; count > 0 && offset + kEventSize <= size; --count, offset += kEventSize) {
        const uint8_t when = static_cast<uint8_t>((data[offset] >> 5) & 3);
        events.push_back({static_cast<uint8_t>(data[offset] & 0x1F),
                          when == 0 ? BETWEEN_FRAMES : when == 1 ? FIRST_IN_FRAME : LAST_IN_FRAME,
                          static_cast<EventKind>(data[offset + 1] % kNumEventKinds), data[offset + 2],
                          data[offset + 3]});
    }
    return offset;
}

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

using tools::Deliver;

// The request a gun's client half sends its server twin, from the gun's own GUID: the user takes the
// gun, or 999 gives it back.
void RequestFocus(uint32_t gun, uint32_t user) {
    Deliver(KX_Msg_TakeFocus::kMessageID, gun, gun, tools::Encode(KX_Msg_TakeFocus(user)));
}

void RunEvent(const Event& event, const std::vector<Record>& records) {
    switch (event.kind) {
        case EVENT_CUTSCENE_TAKES_CAMERA:
            Tavik_Render::s_bCutsceneHasCameraControl = true;
            return;
        case EVENT_CUTSCENE_GIVES_CAMERA:
            Tavik_Render::s_bCutsceneHasCameraControl = false;
            return;
        default:
            break;
    }
    if (records.empty()) {
        return;
    }
    const uint32_t a = records[event.a % records.size()].guid;
    const uint32_t b = records[event.b % records.size()].guid;
    switch (event.kind) {
        case EVENT_DESTROY: Deliver(Tavik_Entity::kMessageDestroy, a, a); break;
        case EVENT_PAUSE: Deliver(kMessagePause, a, a); break;
        case EVENT_UNPAUSE: Deliver(kMessageUnpause, a, a); break;
        case EVENT_DEACTIVATE: Deliver(kMessageDeactivate, a, a); break;
        case EVENT_ACTIVATE: Deliver(kMessageActivate, a, a); break;
        case EVENT_MAN_GUN: Deliver(kMessageUseEmplacement, a, a, tools::AIOrderWriter::OneWord(b)); break;
        case EVENT_TAKE_FOCUS: RequestFocus(a, b); break;
        case EVENT_GIVE_BACK: RequestFocus(a, kNobody); break;
        default: break;
    }
}

// The events of this input and where play stands, for the script entities below.
struct Script {
    const std::vector<Event>* events = nullptr;
    const std::vector<Record>* records = nullptr;
    int frame = 0;

    void Run(EventTime time) const {
        for (const Event& event : *events) {
            if (event.frame == frame && event.time == time) {
                RunEvent(event, *records);
            }
        }
    }
} g_xScript;

// Sends the script's in-frame messages from its place in the frame's update walk, which goes by
// classification: the lowest first, the highest last.
class ScriptEntity : public Tavik_Entity_Server {
public:
    ScriptEntity(uint32_t guid, uint16_t classification, EventTime time) : Tavik_Entity_Server(guid), m_eTime(time) {
        m_usClassification = classification;
    }
    void Update() override { g_xScript.Run(m_eTime); }

private:
    EventTime m_eTime;
};

// GUIDs no record can name (record GUIDs have 16 bits).
constexpr uint32_t kFirstScriptGuid = 0x10000;
constexpr uint32_t kLastScriptGuid = 0x10001;
constexpr uint16_t kFirstClassification = 1;
constexpr uint16_t kLastClassification = 0xFFFF;

void AppendEvent(std::vector<uint8_t>& input, uint8_t frame, EventTime time, EventKind kind, uint8_t a,
                 uint8_t b = 0) {
    input.push_back(static_cast<uint8_t>(frame | (time << 5)));
    input.push_back(kind);
    input.push_back(a);
    input.push_back(b);
    ++input[1];
}

// A heavy machine gun facing along z, manned from 1.5 m behind it.
std::vector<uint8_t> GunRecord(const std::array<float, 3>& position) {
    tools::UsableStaticObjectRecord usable;
    usable.usable.box = {-2.0f, 2.0f, -2.0f, 2.0f, -2.0f, 2.0f};
    usable.usable.flags = 0xB0000000u;
    usable.usable.usePosition = {position[0], position[1], position[2] - 1.5f};
    usable.engine.position = position;
    usable.engine.health = 100.0f;
    tools::StaticObjectRecord prop;
    prop.physical = usable.engine;
    usable.staticRecord = tools::StaticObjectRecordWriter::Record(prop);
    tools::GunEmplacementRecord gun;
    gun.usableStaticRecord = tools::UsableStaticObjectRecordWriter::Record(usable);
    return tools::GunEmplacementRecordWriter::Record(gun);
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
    // team is destroyed before the first frame and the members think on for seven more.
    {
        const auto level = [](std::vector<uint8_t>& input) {
            std::vector<uint8_t> team;
            tools::AIZoneRecordWriter::Team(team, {.members = {{.guid = 6001}, {.guid = 6002}}});
            Append(input, 0x8003, 6000, team);
            for (uint16_t guid : {6001, 6002}) {
                tools::NPCRecord npc{.actor = {.charType = 4, .skin = 0x0033AFC3}};
                npc.actor.engine.position = {static_cast<float>(guid - 6000) * 3.0f, 0.0f, 0.0f};
                npc.aiBlock = tools::AIBlockWriter::Block(
                    tools::AIBlockRecord{.teamGuid = 6000, .guardZoneGuid = 6003, .combatZoneGuid = 6004});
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
        };
        std::vector<uint8_t> input = {0x07, 0};
        AppendEvent(input, 0, BETWEEN_FRAMES, EVENT_DESTROY, 0);
        level(input);
        seeds.push_back(input);
        // The same level with the zones destroyed instead, the second from inside a frame, and with no
        // destroy at all.
        input = {0x07, 0};
        AppendEvent(input, 0, BETWEEN_FRAMES, EVENT_DESTROY, 3);
        AppendEvent(input, 1, LAST_IN_FRAME, EVENT_DESTROY, 4);
        level(input);
        seeds.push_back(input);
        input = {0x07, 0};
        level(input);
        seeds.push_back(input);
    }
    // Machines and props from their writers, one destroyed in each frame, between frames and inside.
    {
        std::vector<uint8_t> input = {0x07, 0};
        for (uint8_t frame = 0; frame < 8; ++frame) {
            AppendEvent(input, frame, frame % 2 == 0 ? BETWEEN_FRAMES : LAST_IN_FRAME, EVENT_DESTROY, frame);
        }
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
        const auto start = [] {
            std::vector<uint8_t> input = {0x07, 0};
            for (uint8_t frame = 0; frame < 8; frame += 2) {
                AppendEvent(input, frame, frame % 4 == 0 ? BETWEEN_FRAMES : FIRST_IN_FRAME, EVENT_DESTROY, frame);
            }
            return input;
        };
        std::vector<uint8_t> input = start();
        const size_t recordsStart = input.size();
        uint16_t guid = 6200;
        for (const uint16_t kind : kGameKinds) {
            Append(input, kind, guid++, std::vector<uint8_t>(16, 0));
            if (input.size() > recordsStart + kMaxRecords * 22) {
                seeds.push_back(input);
                input = start();
            }
        }
        seeds.push_back(input);
    }
    // A gunner (an infantryman in a team, with a rifle) ordered to man a heavy machine gun, another
    // infantryman, and the gun; the gunner takes the gun in the first frames. Then the gun goes, or is
    // taken over, while his mind is kept from running or after it ran in the frame.
    {
        const auto level = [](std::vector<uint8_t>& input) {
            std::vector<uint8_t> team;
            tools::AIZoneRecordWriter::Team(team, {.members = {{.guid = 6301}, {.guid = 6302}}});
            Append(input, 0x8003, 6300, team);
            for (uint16_t guid : {6301, 6302}) {
                tools::NPCRecord npc{.actor = {.charType = 4, .skin = 0x0033AFC3}};
                npc.actor.engine.position = {static_cast<float>(guid - 6301) * 4.0f, 0.0f, 8.5f};
                npc.weaponType = 1;
                npc.weaponRecord = tools::NPCRecordWriter::WeaponRecord(30);
                npc.aiBlock = tools::AIBlockWriter::Block(tools::AIBlockRecord{.teamGuid = 6300});
                Append(input, 0x8001, guid, tools::NPCRecordWriter::Record(npc));
            }
            Append(input, 0x8019, 6303, GunRecord({0.0f, -1.28f, 10.0f}));
        };
        constexpr uint8_t kGunner = 1;
        constexpr uint8_t kOther = 2;
        constexpr uint8_t kGun = 3;
        const auto ordered = [](EventKind before, EventKind after) {
            std::vector<uint8_t> input = {0x1F, 0};
            AppendEvent(input, 0, BETWEEN_FRAMES, EVENT_MAN_GUN, kGunner, kGun);
            if (before == EVENT_CUTSCENE_TAKES_CAMERA) {
                AppendEvent(input, 6, BETWEEN_FRAMES, before, 0);
            } else {
                AppendEvent(input, 6, BETWEEN_FRAMES, before, kGunner);
            }
            AppendEvent(input, 7, BETWEEN_FRAMES, EVENT_DESTROY, kGun);
            AppendEvent(input, 10, BETWEEN_FRAMES, after, kGunner);
            return input;
        };
        for (const auto& [before, after] : {std::pair{EVENT_PAUSE, EVENT_UNPAUSE},
                                            std::pair{EVENT_CUTSCENE_TAKES_CAMERA, EVENT_CUTSCENE_GIVES_CAMERA},
                                            std::pair{EVENT_DEACTIVATE, EVENT_ACTIVATE}}) {
            std::vector<uint8_t> input = ordered(before, after);
            level(input);
            seeds.push_back(input);
        }
        // The gun destroyed by an entity updated after the gunner in the frame.
        std::vector<uint8_t> input = {0x1F, 0};
        AppendEvent(input, 0, BETWEEN_FRAMES, EVENT_MAN_GUN, kGunner, kGun);
        AppendEvent(input, 7, LAST_IN_FRAME, EVENT_DESTROY, kGun);
        level(input);
        seeds.push_back(input);
        // The gun taken over by the other infantryman, then given back; the gunner is ordered to it again.
        input = {0x1F, 0};
        AppendEvent(input, 0, BETWEEN_FRAMES, EVENT_MAN_GUN, kGunner, kGun);
        AppendEvent(input, 7, BETWEEN_FRAMES, EVENT_TAKE_FOCUS, kGun, kOther);
        AppendEvent(input, 12, FIRST_IN_FRAME, EVENT_GIVE_BACK, kGun);
        AppendEvent(input, 14, BETWEEN_FRAMES, EVENT_MAN_GUN, kGunner, kGun);
        level(input);
        seeds.push_back(input);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > kMaxInput) {
        return 0;
    }
    SetUpOnce();
    std::vector<Event> events;
    const size_t recordsStart = ParseEvents(data, size, events);
    const std::vector<Record> records = ParseRecords(data + recordsStart, size - recordsStart);
    for (const Record& record : records) {
        MakeEntity(record);
    }
    // The script speaks from inside the frames too: from the first entity updated and from the last.
    new ScriptEntity(kFirstScriptGuid, kFirstClassification, FIRST_IN_FRAME);
    new ScriptEntity(kLastScriptGuid, kLastClassification, LAST_IN_FRAME);
    g_xScript.events = &events;
    g_xScript.records = &records;
    // Play starts: the NPCs find their teams and zones.
    KX_AI_System::PrePlayInitialise();
    const int frames = 1 + (data[0] & 0x1F);
    for (int frame = 0; frame < frames; ++frame) {
        g_xScript.frame = frame;
        g_xScript.Run(BETWEEN_FRAMES);
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
        KX_AI_UpdateScheduler::BeginFrame();
        KX_Dynamics::Update();
        Tavik_Entity_System::Update();
        KX_AI_UpdateScheduler::EndFrame();
    }
    // The level ends: everything goes, as between levels, and no cutscene holds the camera.
    g_xScript = Script();
    Tavik_Render::s_bCutsceneHasCameraControl = false;
    Tavik_Entity_System::DestroyAllEntities();
    KX_AI_UpdateScheduler::PrePlayInitialise();
    KX_AI_System::PreLoadInitialise();
    return 0;
}
