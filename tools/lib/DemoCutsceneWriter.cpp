#include "tools/lib/DemoCutsceneWriter.h"

#include <bit>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/DemoProps.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/LogicBlockWriter.h"

namespace tools {

namespace {

using Names = DemoCutsceneNames;

constexpr int32_t kShapeAttachment = 1;

constexpr uint32_t kBlendIntoNext = 0x1;

constexpr uint16_t kControllerType = 3;
constexpr uint32_t kStartCheck = 0x80000000u;
// Initial cutscene (played at the level's start), widescreen bars, skippable.
constexpr uint32_t kCutsceneFlags = 0x20C;
constexpr uint16_t kSetCount = 48;

enum EventType : int32_t { kFieldOfView = 2, kTrigger = 4, kFade = 10, kSubtitle = 15, kChangeCamera = 17 };

std::vector<uint8_t> Fields(const std::vector<uint32_t>& words) {
    ChunkWriter writer;
    for (uint32_t word : words) {
        writer.U32(word);
    }
    return writer.Data();
}

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }


void Event(ChunkWriter& chunks, int32_t type, float time, const char* target, std::vector<uint8_t> fields) {
    CutsceneWriter::WriteEvent(chunks, {.type = type, .time = time, .target = target, .kindFields = std::move(fields)});
}

}  // namespace

void DemoCutsceneWriter::Add(ChunkWriter& chunks) {
    CutsceneWriter::Cutscene scene;
    scene.name = Names::kCutscene;
    scene.soundTrack = Names::kSoundTrack;
    scene.duration = Names::kDuration;
    scene.flags = kCutsceneFlags;
    scene.endBlock = Names::kEndBlock;
    scene.skins.entries = {{0, DemoShowcaseNames::kSoldierSkin}};
    scene.animations.entries = {{0, DemoShowcaseNames::kSoldierIdle}};
    scene.actorCount = 6;
    scene.eventCount = 5;
    CutsceneWriter::WriteCutscene(chunks, scene);

    // The first camera sweeps from the left to the right of the hall at head height, looking at a
    // point that walks with the soldier. y points down.
    CutsceneWriter::WriteActorChunk(chunks, {.kind = CutsceneWriter::kCameraActor, .trackCount = 1, .name = "cam_a", .target = "look"});
    CutsceneWriter::WriteTrack(chunks, CutsceneWriter::PathTrack("cam_a_sweep", {{-4.5f, -2.4f, -1.0f}, {0.0f, -2.9f, -1.8f}, {4.0f, -2.2f, -0.5f}},
                                             {0.0f, 3.0f, 6.0f}, CutsceneWriter::kTrackKeepVertical | CutsceneWriter::kTrackArcLengths));
    CutsceneWriter::WriteActorChunk(chunks, {.kind = CutsceneWriter::kCameraTargetActor, .trackCount = 1, .name = "look"});
    CutsceneWriter::WriteTrack(chunks, CutsceneWriter::PathTrack("look_follow", {{-3.0f, -1.0f, 2.5f}, {3.0f, -1.0f, 2.5f}}, {0.0f, 6.0f}));
    CutsceneWriter::WriteActorChunk(chunks, {.kind = CutsceneWriter::kCameraActor, .trackCount = 1, .name = "cam_b", .target = "look"});
    CutsceneWriter::WriteTrack(chunks, CutsceneWriter::PathTrack("cam_b_hold", {{4.5f, -2.0f, 6.5f}, {3.5f, -2.0f, 5.5f}}, {0.0f, 6.0f},
                                             CutsceneWriter::kTrackKeepVertical));

    // The soldier walks across in front of the showcase on two tracks; the first blends into the second
    // through the half second between them.
    CutsceneWriter::WriteActorChunk(chunks, {.kind = CutsceneWriter::kHierarchyActor, .trackCount = 2, .name = "soldier", .skin = 0,
                                             .animation = 0, .mode = 1, .attachmentCount = 1});
    CutsceneWriter::WriteTrack(chunks, CutsceneWriter::PathTrack("soldier_in", {{-3.0f, 0.0f, 2.5f}, {-0.5f, 0.0f, 2.5f}}, {0.0f, 2.5f},
                                             kBlendIntoNext));
    CutsceneWriter::WriteTrack(chunks, CutsceneWriter::PathTrack("soldier_out", {{0.5f, 0.0f, 2.5f}, {3.0f, 0.0f, 2.5f}}, {3.0f, 6.0f}));
    CutsceneWriter::WriteAttachment(chunks, {.kind = kShapeAttachment, .name = Names::kMarker, .id = 1,
                                             .kindFields = Fields({Tavik_GetHashID(DemoShowcaseNames::kSmallCrate)})});

    // A crate stands where the level's plain prop stands, and slides a little.
    CutsceneWriter::WriteActorChunk(chunks, {.kind = CutsceneWriter::kShapeActor, .trackCount = 1, .name = "crate",
                                             .boundGuid = DemoPropGuids::kProp,
                                             .shapeHash = Tavik_GetHashID(DemoShowcaseNames::kCrate), .shapeFlags = 0});
    CutsceneWriter::WriteTrack(chunks, CutsceneWriter::PathTrack("crate_slide", {{-3.0f, 0.0f, 7.0f}, {-2.4f, 0.0f, 6.6f}}, {0.0f, 6.0f}));
    CutsceneWriter::WriteActorChunk(chunks, {.kind = CutsceneWriter::kCameraTargetActor, .name = "unused_target"});

    // Fade in from black over a second; a subtitle for three seconds; the view widens; the second
    // camera takes over; the trigger block goes out.
    Event(chunks, kFade, 0.0f, "", Fields({0, 0, 0, Bits(1.0f), 0}));
    Event(chunks, kSubtitle, 0.5f, "", Fields({Tavik_GetHashID("demo_cutscene"), Bits(3.0f)}));
    Event(chunks, kFieldOfView, 1.0f, "cam_a", Fields({Bits(1.5f), Bits(60.0f)}));
    Event(chunks, kChangeCamera, 3.0f, "cam_b", {});
    Event(chunks, kTrigger, 5.0f, "", Fields({static_cast<uint32_t>(Names::kTriggerBlock) << 16}));
}

void DemoCutsceneWriter::AddEntities(ChunkWriter& chunks) {
    ChunkWriter controller;
    controller.U32(7).S32(0).S32(0);  // record version; the entity base: version 0, no events
    controller.String(Names::kCutscene).U32(kStartCheck).Float(0.0f).U32(0xFFFFFFFFu);
    EntityFileWriter::Entity(chunks, {.guid = Names::kControllerGuid, .type = kControllerType, .data = controller.Data()});
    using W = LogicBlockWriter;
    // Each counter passes its threshold of 1 once: the log reports it.
    for (uint32_t guid : {Names::kEndCounterGuid, Names::kTriggerCounterGuid}) {
        const CountedEntry once{.id = 1, .threshold = 1, .messageSet = Names::kCountedBlock, .flags = 0x8000};
        EntityFileWriter::Entity(chunks, {.guid = guid, .type = W::kCountedTriggerType,
                                          .data = W::CountedTrigger({}, {}, {.entries = {once}})});
    }
}

std::vector<std::vector<StaticMessageRecord>> DemoCutsceneWriter::MessageBlocks() {
    return {
        {{.id = kSetCount, .destination = Names::kEndCounterGuid, .data = LogicBlockWriter::MessageWord(1)}},
        {{.id = kSetCount, .destination = Names::kTriggerCounterGuid, .data = LogicBlockWriter::MessageWord(1)}},
        {},
    };
}

std::vector<ToneStream> DemoCutsceneWriter::SoundTrackFiles() {
    std::vector<ToneStream> files;
    for (const char* name : Names::kSoundTrackFiles) {
        files.push_back({.discName = name, .hz = Names::kToneHz, .seconds = Names::kDuration});
    }
    return files;
}

}  // namespace tools
