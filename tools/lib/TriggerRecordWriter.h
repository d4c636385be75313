// Writes the creation data of the level's logic entities from readable descriptions: the activatable
// part, the part of the activatable with a position, the trigger part (each in any of its versions,
// and with overridable count fields for malformed fixtures), and the records of the video trigger, the
// texture-animation control and the template. The other logic-entity writers append their own parts
// behind these:
//
//     std::vector<uint8_t> data;
//     tools::TriggerRecordWriter::Activatable(data, {.active = true});
//     tools::TriggerRecordWriter::Trigger(data, {.triggerSet = 7});
//     tools::EntityFileWriter::Entity(chunks, {.guid = 5000, .type = 28, .data = data});
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct EventEntry {
    uint16_t event = 0;
    uint16_t messageSet = 0xFFFF;
};

struct ActivatablePart {
    // 3: event table; 2: none; 1: nothing at all, the next part's version word (1) serving as this
    // part's too.
    uint32_t version = 3;
    std::vector<EventEntry> events = {};  // written from version 3
    bool active = true;              // written from version 2
    // Overrides the event count field (for malformed fixtures); -1: the entries'.
    int64_t eventCountField = -1;
};

struct PositionPart {
    uint32_t version = 0;
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    std::array<float, 9> orientation = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};  // row by row
};

struct TriggerPart {
    uint32_t version = 4;  // 1 and 2: four sets (1 then the active word); 3: five sets; 4: five and padding
    uint16_t activationSet = 0xFFFF;
    uint16_t deactivationSet = 0xFFFF;
    uint16_t triggerSet = 0xFFFF;
    uint16_t destructionSet = 0xFFFF;
    uint16_t unTriggerSet = 0xFFFF;  // written from version 3
    bool active = true;              // written in version 1 only
};

struct FMVTriggerPart {
    uint32_t version = 0;
    uint32_t word = 0;
    bool nullName = false;  // the null-string marker in place of the name
    std::string name = {};
};

struct EnvTextureAnimControlPart {
    uint32_t version = 1;            // 0: no event table
    std::vector<EventEntry> events = {};  // written from version 1
    uint32_t animationHash = 0;
    uint32_t sequence = 0;
    float speed = 1.0f;
};

struct TemplateEntry {
    uint32_t key = 0;
    uint16_t messageSet = 0xFFFF;
};

struct TemplatePart {
    uint32_t version = 7;            // below 6: no event table
    bool active = true;
    std::vector<TemplateEntry> first = {};
    std::vector<TemplateEntry> second = {};
    std::vector<uint8_t> skippedBlock = {};
    std::vector<EventEntry> events = {};  // written from version 6
    // Override the count and length fields (for malformed fixtures); -1: the data's.
    int64_t firstCountField = -1;
    int64_t secondCountField = -1;
    int64_t skippedLengthField = -1;
};

class TriggerRecordWriter {
public:
    // Big-endian appenders that the logic-entity writers share.
    static void U8(std::vector<uint8_t>& data, uint8_t value);
    static void U16(std::vector<uint8_t>& data, uint16_t value);
    static void U32(std::vector<uint8_t>& data, uint32_t value);
    static void S32(std::vector<uint8_t>& data, int32_t value);
    static void Float(std::vector<uint8_t>& data, float value);
    template <size_t Count>
    static void Floats(std::vector<uint8_t>& data, const std::array<float, Count>& values) {
        for (const float value : values) {
            Float(data, value);
        }
    }
    // A count field: the override when it is 0 or more, otherwise the data's own count.
    static uint32_t CountField(int64_t field, size_t count) {
        return field >= 0 ? static_cast<uint32_t>(field) : static_cast<uint32_t>(count);
    }
    // Event entries (event, message set) without a count.
    static void EventEntries(std::vector<uint8_t>& data, const std::vector<EventEntry>& events);

    static void Activatable(std::vector<uint8_t>& data, const ActivatablePart& part);
    static void Position(std::vector<uint8_t>& data, const PositionPart& part);
    static void Trigger(std::vector<uint8_t>& data, const TriggerPart& part);
    // The entity server's event table: version 0, the count and the entries.
    static void EventTable(std::vector<uint8_t>& data, const std::vector<EventEntry>& events, int64_t countField = -1);
    // The video part, behind the trigger part.
    static void FMVTrigger(std::vector<uint8_t>& data, const FMVTriggerPart& part);
    // The whole records of the texture-animation control and of the template.
    static std::vector<uint8_t> EnvTextureAnimControl(const EnvTextureAnimControlPart& part);
    static std::vector<uint8_t> Template(const TemplatePart& part);

    // The activatable part followed by the trigger part, the start of every trigger's record.
    static std::vector<uint8_t> TriggerRecord(const ActivatablePart& activatable, const TriggerPart& trigger);
};

}  // namespace tools
