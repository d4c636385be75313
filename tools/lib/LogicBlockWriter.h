// Writes the creation data of the level's counting, gate, proxy and splitter entities from readable
// descriptions, behind the activatable and trigger parts of TriggerRecordWriter, each part in any of its
// versions and with overridable count fields for malformed fixtures; and the data of the messages that
// drive them, for static-message records:
//
//     using W = tools::LogicBlockWriter;
//     tools::EntityFileWriter::Entity(chunks, {.guid = 5001, .type = W::kLogicTriggerType,
//                                              .data = W::LogicTrigger({}, {.inputs = {{1}, {2}}})});
//     ... {.id = 20, .destination = 5001, .data = W::MessageWord(1)} ...
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

struct CountedEntry {
    uint32_t id = 0;
    int32_t threshold = 0;
    uint16_t messageSet = 0xFFFF;
    uint16_t flags = 0x8000;  // 0x8000 enabled, 0x4000 repeatable
};

struct CountedPart {
    uint32_t version = 2;  // 0 and 1: the single-threshold form; 2: count and entries
    // Version 2.
    int32_t count = 0;
    std::vector<CountedEntry> entries = {};
    std::vector<uint8_t> skipped = {};  // the trailing block the reader skips
    // Versions 0 and 1 (remaining from version 1).
    uint32_t threshold = 0;
    uint32_t remaining = 0;
    // Override the count fields (for malformed fixtures); -1: the real counts.
    int64_t entryCountField = -1;
    int64_t skippedCountField = -1;
};

struct LogicInput {
    uint32_t id = 0;
    bool state = false;  // written as bit 31 of the state word
};

struct LogicPart {
    uint32_t version = 1;
    uint32_t mode = 0;  // 0 AND, 1 OR
    uint16_t trueSet = 0xFFFF;
    uint16_t falseSet = 0xFFFF;
    std::vector<LogicInput> inputs = {};
    std::vector<uint8_t> skipped = {};
    int64_t inputCountField = -1;
    int64_t skippedCountField = -1;
};

struct SplitterOutput {
    uint16_t messageSet = 0xFFFF;
    uint16_t flags = 0x8000;  // 0x8000 enabled
    uint32_t weight = 1;
    float pendingTimer = 0.0f;  // written when the splitter keeps timers
};

struct SplitterPart {
    uint32_t version = 6;  // delays from 3, the cursor from 4, the skipped block from 5
    // 1 random, 2 disable after firing, 4 random delay, 8 sequential, 0x100 delays in the message queue.
    uint32_t flags = 0;
    std::vector<SplitterOutput> outputs = {};
    float minimumDelay = 0.0f;
    float maximumDelay = 0.0f;
    uint32_t sequenceCursor = 0;
    std::vector<uint8_t> skipped = {};
    int64_t outputCountField = -1;
};

struct ProxyRecord {
    int32_t version = 1;  // 0: no event table
    std::vector<EventEntry> events = {};
    uint32_t flags = 1;  // bit 0 enabled
    int32_t targetClassification = 0;
    std::vector<uint32_t> targets = {};
    int64_t eventCountField = -1;
    int64_t targetCountField = -1;
};

class LogicBlockWriter {
public:
    // Level entity types (and classifications) of these kinds.
    static constexpr uint16_t kSplitterBlockType = 11;
    static constexpr uint16_t kCountedTriggerType = 13;
    static constexpr uint16_t kLogicTriggerType = 38;
    static constexpr uint16_t kProxyTriggerType = 52;

    // The parts alone, appended to data.
    static void Counted(std::vector<uint8_t>& data, const CountedPart& part);
    static void Logic(std::vector<uint8_t>& data, const LogicPart& part);
    // Pending timers are written when the splitter keeps them: outputs, flag 4 and not flag 0x100.
    static void Splitter(std::vector<uint8_t>& data, const SplitterPart& part);

    // Whole records: the activatable part (and the trigger part for the counter), then the kind's part.
    static std::vector<uint8_t> CountedTrigger(const ActivatablePart& activatable, const TriggerPart& trigger,
                                               const CountedPart& counted);
    static std::vector<uint8_t> LogicTrigger(const ActivatablePart& activatable, const LogicPart& logic);
    static std::vector<uint8_t> SplitterBlock(const ActivatablePart& activatable, const SplitterPart& splitter);
    // The proxy's record, which is also its saved form.
    static std::vector<uint8_t> ProxyTrigger(const ProxyRecord& proxy);

    // Message data: one big-endian word (entry, input, target or output messages, and the count of
    // message 48), and two (message 51: entry id, threshold).
    static std::vector<uint8_t> MessageWord(uint32_t value);
    static std::vector<uint8_t> MessageWords(uint32_t first, uint32_t second);
    // One big-endian float (the times of the time and timeline triggers' messages).
    static std::vector<uint8_t> MessageFloat(float value);
};

}  // namespace tools
