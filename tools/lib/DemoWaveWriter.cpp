#include "tools/lib/DemoWaveWriter.h"

#include <string>

#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/DemoTriggerCircuit.h"
#include "tools/lib/EntityFileWriter.h"

namespace tools {

namespace {

using Names = DemoWaveNames;

constexpr int32_t kWaveType = 1001;
constexpr int32_t kWaveNpcKind = 1000;
constexpr int32_t kTrigger = 4;
constexpr int32_t kEnableFiring = 1003;
constexpr int32_t kRouteType = 1003;
constexpr int32_t kVehicleKind = 1002;
constexpr uint16_t kControllerType = 3;
constexpr uint32_t kStartCheck = 0x80000000u;
// Played at the level's start; no widescreen bars (the wave is fought, not watched).
constexpr uint32_t kWaveFlags = 0x8;
constexpr uint32_t kDestroyAtTrackEnd = 0x1000;
constexpr uint16_t kDamage = 0x804C;
constexpr uint16_t kArmourPlateOff = 0x801E;
constexpr float kKillingBlow = 1000.0f;
constexpr float kKindsTrackSeconds = 30.0f;
constexpr float kTrainSeconds = 60.0f;
// South of the hall: the train runs east along z = -80, the NPCs wait beside it along z = -70 (the
// dropships 12 above), 8 apart from x = -28. Every NPC stands over 60 from the player's ground, out of
// the soldiers' 40, the bomber's sight (the square root of 1500) and the rider's pistol.
constexpr float kTrainZ = -80.0f;
constexpr float kTrainX0 = -60.0f;
constexpr float kTrainX1 = 60.0f;
constexpr float kKindsZ = -70.0f;
constexpr float kKindsX0 = -28.0f;
constexpr float kKindsSpacing = 8.0f;
constexpr float kDropshipHeight = -12.0f;

// The soldier's skin and idle animation, the NPC kind, its flags and its death animation (-1 for none).
std::vector<uint8_t> NpcFields(int32_t kind, uint32_t flags, int32_t deathAnimation) {
    return CutsceneWriter::WaveNPCFields(
        {.npcKind = static_cast<uint32_t>(kind), .flags = flags, .deathAnimation = deathAnimation});
}

bool IsDropship(int32_t kind) { return kind == 7 || kind == 8; }
// The soldiers die into their death animation and fade; the bomber, the gun and the dropships go at once.
bool DiesAnimated(int32_t kind) { return kind == 0 || kind == 1 || kind == 3 || kind == 6; }
// The Zovadaz soldier, the flak cannon and both dropships are told to fire; the dropships' missiles fly
// at the train's engine.
bool Fires(int32_t kind) { return kind == 1 || kind == 5 || IsDropship(kind); }
bool FiresLate(int32_t kind) { return kind == 8; }

std::string KindActorName(uint32_t index) { return "wave_kind_" + std::to_string(Names::kKinds[index]); }

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    ChunkWriter data;
    for (uint32_t word : words) {
        data.U32(word);
    }
    return data.Data();
}

// A damage message as the damage service sends one: from the north, the whole blow at the NPC's place.
std::vector<uint8_t> KillingBlow(float x, float y, float z) {
    ChunkWriter data;
    data.Float(0.0f).Float(0.0f).Float(-1.0f);  // direction
    data.U32(0).Float(kKillingBlow).U32(999);   // flags, total, attacker
    data.U32(3).S32(2).U32(0);                  // weapon, bone, passed word
    data.Float(x).Float(y).Float(z);            // position
    return data.Data();
}

void AddKindsWave(ChunkWriter& chunks) {
    CutsceneWriter::Cutscene wave;
    wave.name = Names::kKindsWave;
    wave.type = kWaveType;
    wave.serverFlag = 1;
    wave.flags = kWaveFlags;
    wave.skins.entries = {{0, DemoShowcaseNames::kSoldierSkin}};
    wave.animations.entries = {{0, DemoShowcaseNames::kSoldierIdle}};
    wave.actorCount = static_cast<int32_t>(Names::kKindCount);
    int32_t events = 1;
    for (int32_t kind : Names::kKinds) {
        events += Fires(kind) ? 1 : 0;
    }
    wave.eventCount = events;
    CutsceneWriter::WriteCutscene(chunks, wave);

    for (uint32_t index = 0; index < Names::kKindCount; ++index) {
        const int32_t kind = Names::kKinds[index];
        const std::string name = KindActorName(index);
        CutsceneWriter::WriteActorChunk(
            chunks, {.kind = kWaveNpcKind,
                     .trackCount = 1,
                     .name = name,
                     .twinGuid = Names::kFirstKindGuid + index,
                     .kindFields = NpcFields(kind, kDestroyAtTrackEnd, DiesAnimated(kind) ? 0 : -1)});
        const float x = kKindsX0 + kKindsSpacing * static_cast<float>(index);
        const float y = IsDropship(kind) ? kDropshipHeight : 0.0f;
        CutsceneWriter::Track track;
        track.name = name + "_wait";
        // A slow drift east beside the train, so that each keeps a heading.
        track.points = {{x, y, kKindsZ}, {x + 3.0f, y, kKindsZ}};
        track.times = {0.0f, kKindsTrackSeconds};
        CutsceneWriter::WriteTrack(chunks, track);
    }
    const auto enableFiring = [&chunks](bool late) {
        for (uint32_t index = 0; index < Names::kKindCount; ++index) {
            if (Fires(Names::kKinds[index]) && FiresLate(Names::kKinds[index]) == late) {
                CutsceneWriter::WriteEvent(chunks, {.type = kEnableFiring,
                                                    .time = late ? Names::kLateFiringTime : Names::kFiringTime,
                                                    .target = KindActorName(index),
                                                    .kindFields = Words({1})});
            }
        }
    };
    // The events in the order of their times.
    enableFiring(false);
    // The plates and the blows go out from one trigger, each message at its own delay.
    CutsceneWriter::WriteEvent(chunks, {.type = kTrigger,
                                        .time = Names::kFiringTime,
                                        .kindFields = Words({static_cast<uint32_t>(DemoWaveFirstBlock()) << 16})});
    enableFiring(true);
}

void AddTrainRoute(ChunkWriter& chunks) {
    CutsceneWriter::Cutscene route;
    route.version = 16;
    route.writeReserved = true;
    route.name = Names::kTrainRoute;
    route.type = kRouteType;
    route.serverFlag = 1;
    route.flags = kWaveFlags;
    route.duration = kTrainSeconds;
    route.actorCount = 1;
    route.kindWords = {0, 0};
    CutsceneWriter::WriteCutscene(chunks, route);
    CutsceneWriter::SimpleVehicle engine;
    CutsceneWriter::WriteActorChunk(chunks, {.kind = kVehicleKind,
                                             .trackCount = 1,
                                             .name = Names::kTrainEngine,
                                             .boundGuid = Names::kTrainGuid,
                                             .kindFields = CutsceneWriter::SimpleVehicleFields(engine)});
    CutsceneWriter::Track track;
    track.name = "train_line";
    track.points = {{kTrainX0, 0.0f, kTrainZ}, {kTrainX1, 0.0f, kTrainZ}};
    track.times = {0.0f, kTrainSeconds};
    CutsceneWriter::WriteTrack(chunks, track);
}

void AddController(ChunkWriter& chunks, uint32_t guid, const char* cutscene) {
    ChunkWriter controller;
    controller.U32(7).S32(0).S32(0);  // record version; the entity base: version 0, no events
    controller.String(cutscene).U32(kStartCheck).Float(0.0f).U32(0xFFFFFFFFu);
    EntityFileWriter::Entity(chunks, {.guid = guid, .type = kControllerType, .data = controller.Data()});
}

// The soldier's hierarchy record and the wave NPC's own: kind 0, removed at its track's end.
std::vector<uint8_t> SoldierFields() { return NpcFields(0, kDestroyAtTrackEnd, -1); }

}  // namespace

void DemoWaveWriter::Add(ChunkWriter& chunks) {
    CutsceneWriter::Cutscene wave;
    wave.name = Names::kWave;
    wave.type = kWaveType;
    wave.serverFlag = 1;
    wave.flags = kWaveFlags;
    wave.skins.entries = {{0, DemoShowcaseNames::kSoldierSkin}};
    wave.animations.entries = {{0, DemoShowcaseNames::kSoldierIdle}};
    wave.actorCount = 2;
    wave.eventCount = 1;
    CutsceneWriter::WriteCutscene(chunks, wave);

    // Across the hall behind the opening scene's soldier, one after the other.
    const float lanes[] = {4.0f, 5.5f};
    for (int index = 0; index < 2; ++index) {
        const std::string name = "wave_soldier_" + std::to_string(index);
        CutsceneWriter::WriteActorChunk(
            chunks, {.kind = kWaveNpcKind, .trackCount = 1, .name = name, .kindFields = SoldierFields()});
        CutsceneWriter::Track track;
        track.name = name + "_run";
        track.points = {{-4.0f, 0.0f, lanes[index]}, {4.0f, 0.0f, lanes[index]}};
        track.times = {0.0f, Names::kTrackSeconds};
        CutsceneWriter::WriteTrack(chunks, track);
    }
    // A trigger with no message block: it marks the wave's last point of completion.
    CutsceneWriter::WriteEvent(chunks,
                               {.type = kTrigger, .time = Names::kTriggerTime, .kindFields = {0xFF, 0xFF, 0, 0}});

    AddTrainRoute(chunks);
    AddKindsWave(chunks);
}

void DemoWaveWriter::AddEntities(ChunkWriter& chunks) {
    AddController(chunks, Names::kControllerGuid, Names::kWave);
    AddController(chunks, Names::kTrainControllerGuid, Names::kTrainRoute);
    AddController(chunks, Names::kKindsControllerGuid, Names::kKindsWave);
}

std::vector<std::vector<StaticMessageRecord>> DemoWaveWriter::MessageBlocks() {
    std::vector<StaticMessageRecord> block;
    // The traitor general's dropship: the next plate thrown off each second from the trigger on.
    const uint32_t general = Names::kFirstKindGuid + Names::kKindCount - 1;
    for (int plate = 0; plate < 3; ++plate) {
        block.push_back({.id = kArmourPlateOff,
                         .destination = general,
                         .delay = 1.0f + static_cast<float>(plate),
                         .data = Words({0, 1})});
    }
    // Then a killing blow each half second, in kind order.
    for (uint32_t index = 0; index < Names::kKindCount; ++index) {
        const int32_t kind = Names::kKinds[index];
        const float x = kKindsX0 + kKindsSpacing * static_cast<float>(index);
        const float delay =
            Names::kFirstBlowTime - Names::kFiringTime + Names::kBlowInterval * static_cast<float>(index);
        block.push_back({.id = kDamage,
                         .destination = Names::kFirstKindGuid + index,
                         .delay = delay,
                         .data = KillingBlow(x, IsDropship(kind) ? kDropshipHeight : 0.0f, kKindsZ)});
    }
    return {block};
}

}  // namespace tools
