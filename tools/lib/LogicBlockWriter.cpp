/*
 * Builds record bytes in two layers: part writers append to a caller's vector, and whole-record
 * functions start a fresh vector, write the leading parts and then call the part writer. Each list
 * is preceded by its count, which an override can replace without changing the elements written,
 * so a count and its data can disagree on purpose. The version word picks the optional fields in
 * the counted, splitter and proxy layouts. The proxy record has no activatable part and begins
 * with its own version.
 */
#include "tools/lib/LogicBlockWriter.h"

namespace tools {

namespace {

using W = TriggerRecordWriter;

// Writes the byte count, then the bytes as they are, with no padding. An empty block still takes
// the four bytes of its count.
void Skipped(std::vector<uint8_t>& data, const std::vector<uint8_t>& skipped, int64_t countField) {
    W::U32(data, W::CountField(countField, skipped.size()));
    data.insert(data.end(), skipped.begin(), skipped.end());
}

}  // namespace

void LogicBlockWriter::Counted(std::vector<uint8_t>& data, const CountedPart& part) {
    W::U32(data, part.version);
    // The old form has no lists: version 0 is 8 bytes and version 1 is 12. Any version above 1
    // takes the entry form below.
    if (part.version <= 1) {
        W::U32(data, part.threshold);
        if (part.version == 1) {
            W::U32(data, part.remaining);
        }
        return;
    }
    W::S32(data, part.count);
    W::U32(data, W::CountField(part.entryCountField, part.entries.size()));
    for (const CountedEntry& entry : part.entries) {
        W::U32(data, entry.id);
        W::S32(data, entry.threshold);
        W::U16(data, entry.messageSet);
        W::U16(data, entry.flags);
    }
    Skipped(data, part.skipped, part.skippedCountField);
}

void LogicBlockWriter::Logic(std::vector<uint8_t>& data, const LogicPart& part) {
    W::U32(data, part.version);
    // The version is written but does not change this layout. Both message sets sit between the
    // input count and the inputs, so two inputs with nothing skipped give 16 + 16 + 4 = 36 bytes.
    W::U32(data, part.mode);
    W::U32(data, W::CountField(part.inputCountField, part.inputs.size()));
    W::U16(data, part.trueSet);
    W::U16(data, part.falseSet);
    for (const LogicInput& input : part.inputs) {
        W::U32(data, input.id);
        W::U32(data, input.state ? 0x80000000u : 0u);
    }
    Skipped(data, part.skipped, part.skippedCountField);
}

void LogicBlockWriter::Splitter(std::vector<uint8_t>& data, const SplitterPart& part) {
    // Decided once for all outputs because it changes their size: flags 0x4 give 12 bytes per
    // output, while 0x104 gives 8, without the timer.
    const bool timers = !part.outputs.empty() && (part.flags & 0x4u) != 0 && (part.flags & 0x100u) == 0;
    W::U32(data, part.version);
    W::U32(data, part.flags);
    W::U32(data, W::CountField(part.outputCountField, part.outputs.size()));
    for (const SplitterOutput& output : part.outputs) {
        W::U16(data, output.messageSet);
        W::U16(data, output.flags);
        W::U32(data, output.weight);
        if (timers) {
            W::Float(data, output.pendingTimer);
        }
    }
    // These checks add up: version 4 has the delays and the cursor, and version 5 or later has the
    // skipped block too.
    if (part.version >= 3) {
        W::Float(data, part.minimumDelay);
        W::Float(data, part.maximumDelay);
    }
    if (part.version >= 4) {
        W::U32(data, part.sequenceCursor);
    }
    if (part.version >= 5) {
        Skipped(data, part.skipped, -1);
    }
}

std::vector<uint8_t> LogicBlockWriter::CountedTrigger(const ActivatablePart& activatable, const TriggerPart& trigger,
                                                      const CountedPart& counted) {
    std::vector<uint8_t> data = W::TriggerRecord(activatable, trigger);
    Counted(data, counted);
    return data;
}

std::vector<uint8_t> LogicBlockWriter::LogicTrigger(const ActivatablePart& activatable, const LogicPart& logic) {
    std::vector<uint8_t> data;
    W::Activatable(data, activatable);
    Logic(data, logic);
    return data;
}

std::vector<uint8_t> LogicBlockWriter::SplitterBlock(const ActivatablePart& activatable,
                                                     const SplitterPart& splitter) {
    std::vector<uint8_t> data;
    W::Activatable(data, activatable);
    Splitter(data, splitter);
    return data;
}

std::vector<uint8_t> LogicBlockWriter::ProxyTrigger(const ProxyRecord& proxy) {
    std::vector<uint8_t> data;
    W::S32(data, proxy.version);
    // Version 0 or below goes straight from the version word to the flags, without even an empty
    // event table.
    if (proxy.version > 0) {
        W::EventTable(data, proxy.events, proxy.eventCountField);
    }
    W::U32(data, proxy.flags);
    W::S32(data, proxy.targetClassification);
    W::U32(data, W::CountField(proxy.targetCountField, proxy.targets.size()));
    for (uint32_t target : proxy.targets) {
        W::U32(data, target);
    }
    return data;
}

std::vector<uint8_t> LogicBlockWriter::MessageWord(uint32_t value) {
    std::vector<uint8_t> data;
    W::U32(data, value);
    return data;
}

std::vector<uint8_t> LogicBlockWriter::MessageWords(uint32_t first, uint32_t second) {
    std::vector<uint8_t> data;
    W::U32(data, first);
    W::U32(data, second);
    return data;
}

std::vector<uint8_t> LogicBlockWriter::MessageFloat(float value) {
    std::vector<uint8_t> data;
    W::Float(data, value);
    return data;
}

}  // namespace tools
