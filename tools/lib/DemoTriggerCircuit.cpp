#include "tools/lib/DemoTriggerCircuit.h"

#include <bit>

#include "tools/lib/DemoCutsceneWriter.h"
#include "tools/lib/DemoEmpWriter.h"
#include "tools/lib/DemoLevelLogicWriter.h"
#include "tools/lib/DemoMediaWriter.h"
#include "tools/lib/DemoPeripheryWriter.h"
#include "tools/lib/DemoNPCWriter.h"
#include "tools/lib/DemoProps.h"
#include "tools/lib/DemoWaveWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/FrontEndSoundWriter.h"
#include "tools/lib/LogicBlockWriter.h"
#include "tools/lib/TriggerRecordWriter.h"
#include "tools/lib/VideoFileWriter.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace tools {

namespace {

constexpr uint16_t kTimelineTriggerType = 42;
constexpr uint32_t kLoop = 1;

constexpr uint32_t kStarter = 5100;
constexpr uint32_t kProxy = 5101;
constexpr uint32_t kCounter = 5102;
constexpr uint32_t kGate = 5103;
constexpr uint32_t kSplitter = 5104;
constexpr uint32_t kTicker = 5105;
constexpr uint32_t kOpeningVideo = 5106;
constexpr uint16_t kVideoTriggerType = 28;

// The blocks of static-message set 0.
enum : uint16_t {
    kTickSet = 0,
    kCountedSet = 1,
    kGateTrueSet = 2,
    kFastSet = 3,
    kSlowSet = 4,
    kStartSet = 5,
    kStopSet = 6,
    kSpeechSet = 7,
    kChipSet = 8,
    kHintSet = 9,
};

// Engine message ids the circuit sends.
constexpr uint16_t kActivate = 3;
constexpr uint16_t kTrigger = 5;
constexpr uint16_t kResetCount = 14;
constexpr uint16_t kSetInput = 20;
constexpr uint16_t kClearInput = 21;
constexpr uint16_t kRetimeEntry = 45;
constexpr uint16_t kStop = 46;
constexpr uint16_t kOpenDoor = 3;
// The scripted order: go to a position.
constexpr uint16_t kScrGetToPosition = 0x800A;
// Game messages to the players: the radar chip, and a hint of the table by id.
constexpr uint16_t kGainRadarChip = 0x8022;
constexpr uint16_t kShowHint = 0x801D;
constexpr uint16_t kGiveItems = 0x8032;
constexpr uint32_t kRifleAmmoItem = 0;
// The level's first hint: a modal one that leaves every control to the player once dismissed. (The
// tutorial's opening hints allow looking only, which would keep the player from walking and firing.)
constexpr uint32_t kFirstHint = 20;
// The routing code that reaches every player.
constexpr uint32_t kAllPlayers = 5;

constexpr uint32_t kTickEntry = 1;

// The spoken line: the actor speech message as a scripted line (kind 1) of the Dazidi chip (speaker flag
// 0x2, so the rest of the sound ducks under it), to every player. It comes after the opening video.
constexpr uint16_t kActorSpeech = 0x806F;
constexpr uint32_t kScriptedLine = 1;
constexpr uint32_t kDazidiFlag = 0x2;
// The first hint waits out the six-second opening cutscene and then stops game time until dismissed; the
// line comes a second and a half after that, so the hall is heard whole again before it ducks.
constexpr float kSpeechTime = 7.5f;

StaticMessageRecord Message(uint16_t id, uint32_t destination, std::vector<uint8_t> data = {}) {
    return {.id = id, .destination = destination, .data = std::move(data)};
}

// The ticker's period is the time of its one entry.
StaticMessageRecord Retime(float period) {
    return Message(kRetimeEntry, kTicker, LogicBlockWriter::MessageWords(kTickEntry, std::bit_cast<uint32_t>(period)));
}

std::vector<uint8_t> SpeechWords() {
    std::vector<uint8_t> words = LogicBlockWriter::MessageWords(kDemoSpokenLine, kScriptedLine);
    const std::vector<uint8_t> flags = LogicBlockWriter::MessageWord(kDazidiFlag);
    words.insert(words.end(), flags.begin(), flags.end());
    return words;
}

}  // namespace

void AddDemoTriggerCircuit(ChunkWriter& chunks) {
    using W = LogicBlockWriter;
    // An entry at 0.0 is passed by the first update with any game time; past its last entry a timeline
    // that does not loop stops.
    EntityFileWriter::Entity(chunks, {.guid = kStarter,
                                      .type = kTimelineTriggerType,
                                      .data = VolumeTimeTriggerWriter::TimelineTriggerRecord(
                                          {}, {.entries = {{.id = 1, .time = 0.0f, .messageSet = kStartSet},
                                                           {.id = 2, .time = 0.5f, .messageSet = kChipSet},
                                                           {.id = 3, .time = 1.0f, .messageSet = kHintSet},
                                                           {.id = 4, .time = kSpeechTime, .messageSet = kSpeechSet}}})});
    EntityFileWriter::Entity(
        chunks, {.guid = kProxy,
                 .type = W::kProxyTriggerType,
                 .data = W::ProxyTrigger({.targetClassification = W::kCountedTriggerType, .targets = {kCounter}})});
    // Every time the count reaches 2 (the entry is repeatable and its set resets the count).
    const CountedEntry everySecond{.id = 1, .threshold = 2, .messageSet = kCountedSet, .flags = 0xC000};
    EntityFileWriter::Entity(chunks, {.guid = kCounter,
                                      .type = W::kCountedTriggerType,
                                      .data = W::CountedTrigger({}, {}, {.entries = {everySecond}})});
    EntityFileWriter::Entity(
        chunks, {.guid = kGate,
                 .type = W::kLogicTriggerType,
                 .data = W::LogicTrigger({}, {.mode = 0, .trueSet = kGateTrueSet, .inputs = {{1}, {2, true}}})});
    // Each output in turn, once: the circuit runs three rounds and stops.
    constexpr uint32_t kSequentialOnce = 0x8 | 0x2;
    EntityFileWriter::Entity(chunks, {.guid = kSplitter,
                                      .type = W::kSplitterBlockType,
                                      .data = W::SplitterBlock({}, {.flags = kSequentialOnce,
                                                                    .outputs = {{.messageSet = kFastSet},
                                                                                {.messageSet = kSlowSet},
                                                                                {.messageSet = kStopSet}}})});
    // The level's opening video, played when the starter fires on the first frame of play.
    std::vector<uint8_t> video = TriggerRecordWriter::TriggerRecord({}, {});
    TriggerRecordWriter::FMVTrigger(video, {.name = DemoLevelOpeningVideoName()});
    EntityFileWriter::Entity(chunks, {.guid = kOpeningVideo, .type = kVideoTriggerType, .data = video});
    EntityFileWriter::Entity(chunks, {.guid = kTicker,
                                      .type = kTimelineTriggerType,
                                      .data = VolumeTimeTriggerWriter::TimelineTriggerRecord(
                                          {.active = false},
                                          {.entries = {{.id = kTickEntry, .time = 0.5f, .messageSet = kTickSet}},
                                           .flags = kLoop})});
}

void AddDemoTriggerMessages(ChunkWriter& chunks) {
    std::vector<std::vector<StaticMessageRecord>> blocks = {
        {Message(kTrigger, kProxy)},
        // The count is passed on to the gate and starts again.
        {Message(kResetCount, kCounter), Message(kSetInput, kGate, LogicBlockWriter::MessageWord(1))},
        {Message(kTrigger, kSplitter), Message(kClearInput, kGate, LogicBlockWriter::MessageWord(1))},
        // The first round also switches the hall's objective marker on.
        {Message(kActivate, kTicker), Retime(0.25f), Message(kActivate, DemoPeripheryGuids::kMarker)},
        {Retime(0.5f)},
        // The first frame of play also fills the player's rifle reserve, so that the first hint the
        // player sees is the level's own rather than the empty-reserve one.
        {Message(kTrigger, kOpeningVideo), Message(kTrigger, kProxy), Message(kTrigger, kProxy),
         Message(kGiveItems, kAllPlayers, LogicBlockWriter::MessageWords(kRifleAmmoItem, 90))},
        // The last round stops the ticker, opens the props' door and sends the hall's patrolling soldier
        // to a point to hold.
        {Message(kStop, kTicker), Message(kOpenDoor, DemoPropGuids::kDoor),
         Message(kScrGetToPosition, DemoNPCNames::kGuid, DemoNPCWriter::OrderPayload())},
        {Message(kActorSpeech, kAllPlayers, SpeechWords())},
        // Half a second into play the player gets the radar chip; a second in, the first hint.
        {Message(kGainRadarChip, kAllPlayers)},
        {Message(kShowHint, kAllPlayers, LogicBlockWriter::MessageWord(kFirstHint))},
    };
    // The opening cutscene's blocks follow the circuit's, and the level logic's those.
    for (auto& block : DemoCutsceneWriter::MessageBlocks()) {
        blocks.push_back(std::move(block));
    }
    for (auto& block : DemoLevelLogicWriter::MessageBlocks()) {
        blocks.push_back(std::move(block));
    }
    for (auto& block : DemoEmpWriter::MessageBlocks()) {
        blocks.push_back(std::move(block));
    }
    for (auto& block : DemoMediaWriter::MessageBlocks()) {
        blocks.push_back(std::move(block));
    }
    for (auto& block : DemoWaveWriter::MessageBlocks()) {
        blocks.push_back(std::move(block));
    }
    EntityFileWriter::StaticMessages(chunks, {.version = 5, .set = 0, .blocks = std::move(blocks)});
}

uint16_t DemoLevelLogicFirstBlock() {
    return static_cast<uint16_t>(kHintSet + 1 + DemoCutsceneWriter::MessageBlocks().size());
}

uint16_t DemoEmpFirstBlock() {
    return static_cast<uint16_t>(DemoLevelLogicFirstBlock() + DemoLevelLogicWriter::MessageBlocks().size());
}

uint16_t DemoMediaFirstBlock() {
    return static_cast<uint16_t>(DemoEmpFirstBlock() + DemoEmpWriter::MessageBlocks().size());
}

uint16_t DemoWaveFirstBlock() {
    return static_cast<uint16_t>(DemoMediaFirstBlock() + DemoMediaWriter::MessageBlocks().size());
}

}  // namespace tools
