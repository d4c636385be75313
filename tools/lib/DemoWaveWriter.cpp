#include "tools/lib/DemoWaveWriter.h"

#include <string>

#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/EntityFileWriter.h"

namespace tools {

namespace {

using Names = DemoWaveNames;

constexpr int32_t kWaveType = 1001;
constexpr int32_t kWaveNpcKind = 1000;
constexpr int32_t kTrigger = 4;
constexpr uint16_t kControllerType = 3;
constexpr uint32_t kStartCheck = 0x80000000u;
// Played at the level's start; no widescreen bars (the wave is fought, not watched).
constexpr uint32_t kWaveFlags = 0x8;
constexpr uint32_t kDestroyAtTrackEnd = 0x1000;

// The soldier's hierarchy record and the wave NPC's own: kind 0, removed at its track's end.
std::vector<uint8_t> NpcFields() {
    ChunkWriter fields;
    fields.S32(0).S32(0).U32(1).Float(0.0f).S32(0).U32(1).U32(0);  // skin, animation, mode, start, attachments, render, texture
    fields.U32(6).U32(0).U32(kDestroyAtTrackEnd);                   // version, NPC kind, flags
    fields.U32(6);                                                  // six message blocks, none used
    for (int block = 0; block < 3; ++block) {
        fields.U32(0xFFFFFFFFu);
    }
    fields.U32(1).S32(-1).Float(0.0f).Float(40.0f).Float(3.0f);     // death animation, its time, health, craft
    return fields.Data();
}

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
        CutsceneWriter::WriteActorChunk(chunks, {.kind = kWaveNpcKind, .trackCount = 1, .name = name,
                                                 .kindFields = NpcFields()});
        CutsceneWriter::Track track;
        track.name = name + "_run";
        track.points = {{-4.0f, 0.0f, lanes[index]}, {4.0f, 0.0f, lanes[index]}};
        track.times = {0.0f, Names::kTrackSeconds};
        CutsceneWriter::WriteTrack(chunks, track);
    }
    // A trigger with no message block: it marks the wave's last point of completion.
    CutsceneWriter::WriteEvent(chunks, {.type = kTrigger, .time = Names::kTriggerTime, .kindFields = {0xFF, 0xFF, 0, 0}});
}

void DemoWaveWriter::AddEntities(ChunkWriter& chunks) {
    ChunkWriter controller;
    controller.U32(7).S32(0).S32(0);  // record version; the entity base: version 0, no events
    controller.String(Names::kWave).U32(kStartCheck).Float(0.0f).U32(0xFFFFFFFFu);
    EntityFileWriter::Entity(chunks, {.guid = Names::kControllerGuid, .type = kControllerType, .data = controller.Data()});
}

}  // namespace tools
