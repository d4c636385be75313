#include "tools/lib/DemoMediaWriter.h"

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/DemoEffectsWriter.h"
#include "tools/lib/FrontEndSoundWriter.h"
#include "tools/lib/MediaEntityWriter.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace tools {

namespace {

constexpr uint16_t kSoundControllerType = 14;
constexpr uint16_t kLookAtTriggerType = 35;
constexpr uint16_t kTimelineTriggerType = 42;
constexpr uint16_t kParticleEffectType = 33;
constexpr uint16_t kTannoyType = 39;
constexpr uint16_t kActivate = 3;
constexpr uint16_t kDeactivate = 4;

// The blocks after firstBlock.
enum : uint16_t { kStartSet = 0, kLookedSet = 1, kHumBackSet = 2, kTannoySet = 3 };

}  // namespace

void DemoMediaWriter::AddEntities(ChunkWriter& chunks, uint16_t firstBlock) {
    // Switches the look-at trigger on once the opening cutscene, the first hint and the chip's line are over.
    EntityFileWriter::Entity(chunks, {.guid = DemoMediaGuids::kStarter,
                                      .type = kTimelineTriggerType,
                                      .data = VolumeTimeTriggerWriter::TimelineTriggerRecord(
                                          {}, {.entries = {{.id = 1,
                                                            .time = kLookAtStart,
                                                            .messageSet = static_cast<uint16_t>(firstBlock + kStartSet)},
                                                           {.id = 2,
                                                            .time = kTannoyStart,
                                                            .messageSet = static_cast<uint16_t>(firstBlock + kTannoySet)}}})});
    // A point at head height a few metres ahead of the start (y points down), seen from anywhere in a
    // wide cone in front of it: one camera for a second.
    EntityFileWriter::Entity(
        chunks, {.guid = DemoMediaGuids::kLookAt,
                 .type = kLookAtTriggerType,
                 .data = MediaEntityWriter::LookAtTrigger({.active = false},
                                                          {.triggerSet = static_cast<uint16_t>(firstBlock + kLookedSet)},
                                                          {.maxDistance = 60.0f,
                                                           .lowestCosine = 0.5f,
                                                           .duration = 1.0f,
                                                           .mode = 1,
                                                           .requiredCount = 1,
                                                           .point = {0.0f, -1.5f, 6.0f}})});
    // A looping fire on the floor ahead of the start, burning from the first frame (y points down).
    EntityFileWriter::Entity(chunks, {.guid = DemoMediaGuids::kFire,
                                      .type = kParticleEffectType,
                                      .data = MediaEntityWriter::PFXEffect(
                                          {.position = {2.0f, 0.0f, 7.0f},
                                           .templateHash = Tavik_GetHashID(DemoEffectNames::kFire),
                                           .planePoint = {2.0f, 0.0f, 7.0f}})});
    // Off until the starter switches it on; one line, heard from the speaker above the hall's middle.
    EntityFileWriter::Entity(chunks, {.guid = DemoMediaGuids::kTannoy,
                                      .type = kTannoyType,
                                      .data = MediaEntityWriter::Tannoy({.position = {0.0f, -3.0f, 5.0f},
                                                                         .firstDistance = 5.0f,
                                                                         .secondDistance = 30.0f,
                                                                         .announcements = {{.sound = kDemoSpokenLine}}})});
    EntityFileWriter::Entity(chunks, {.guid = DemoMediaGuids::kHumController,
                                      .type = kSoundControllerType,
                                      .data = MediaEntityWriter::SoundController({.active = true},
                                                                                 DemoMediaGuids::kHallHumEmitter)});
    // Off until the look-at trigger starts it; one entry, after which it stops.
    EntityFileWriter::Entity(
        chunks, {.guid = DemoMediaGuids::kHumTimeline,
                 .type = kTimelineTriggerType,
                 .data = VolumeTimeTriggerWriter::TimelineTriggerRecord(
                     {.active = false}, {.entries = {{.id = 1,
                                                      .time = kSilenceSeconds,
                                                      .messageSet = static_cast<uint16_t>(firstBlock + kHumBackSet)}}})});
}

std::vector<std::vector<StaticMessageRecord>> DemoMediaWriter::MessageBlocks() {
    return {
        {{.id = kActivate, .destination = DemoMediaGuids::kLookAt}},
        // Fires once: the trigger switches itself off with the hum.
        {{.id = kDeactivate, .destination = DemoMediaGuids::kHumController},
         {.id = kActivate, .destination = DemoMediaGuids::kHumTimeline},
         {.id = kDeactivate, .destination = DemoMediaGuids::kLookAt}},
        {{.id = kActivate, .destination = DemoMediaGuids::kHumController}},
        {{.id = kActivate, .destination = DemoMediaGuids::kTannoy}},
    };
}

}  // namespace tools
