// Writes the creation data of the volume, counted-volume, time, clock and timeline triggers from
// readable descriptions: each kind's own part (in any of its versions, with overridable count fields
// for malformed fixtures) and whole records that put it behind the activatable and trigger parts:
//
//     tools::AdvancedVolumePart volumes;
//     volumes.volumes = {{.box = {0, 10, 0, 10, 0, 10}}};
//     const std::vector<uint8_t> data =
//         tools::VolumeTimeTriggerWriter::ClientVolumeTriggerRecord({}, {.triggerSet = 7}, volumes);
//     tools::EntityFileWriter::Entity(chunks, {.guid = 5000, .type = 40, .data = data});
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

struct VolumeBox {
    std::array<float, 6> box = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // min x, max x, min y, max y, min z, max z
    std::array<float, 4> rotation = {0.0f, 0.0f, 0.0f, 1.0f};         // x, y, z, w
};

struct AdvancedVolumePart {
    // 2 to 4: a volume array; 1: the first volume's box and the watched entity; 0 and above 4: the box
    // alone.
    uint32_t version = 4;
    uint32_t objectMask = 0;
    uint32_t flags = 0;  // 0x80000000 triggered, 0x40000000 deactivate after untrigger, 0x20000000 inverted
    uint32_t watchedEntity = 999;
    std::vector<VolumeBox> volumes = {};
    // Overrides the volume count field (for malformed fixtures); -1: the volumes'.
    int64_t volumeCountField = -1;
};

struct CountedVolumePart {
    uint32_t version = 0;  // only 0 holds anything after the version word
    uint32_t objectMask = 0;
    std::vector<VolumeBox> volumes = {};
    uint32_t increaseStep = 0;
    uint32_t decreaseStep = 0;
    uint32_t targetCount = 0;
    uint32_t flags = 0;  // 0x80000000 triggered, 0x40000000 deactivate after untrigger
    uint32_t previousCount = 0;
    uint32_t currentCount = 0;
    uint16_t increaseSet = 0xFFFF;
    uint16_t decreaseSet = 0xFFFF;
    uint16_t targetSet = 0xFFFF;
    // Overrides the volume count field; -1: the volumes'.
    int64_t volumeCountField = -1;
    // The number of sets written (at most 3 are written, whatever the field says); -1: 3.
    int64_t setCountField = -1;
};

struct TimePart {
    uint32_t version = 4;  // 0: duration only; 1 and 2: time left; 3: a repeat byte; 4: the flags word
    float duration = 0.0f;
    float timeLeft = 0.0f;
    uint32_t flags = 0;  // 1 repeat, 2 hold while a cutscene has the camera; version 3 writes bit 0 as a byte
};

struct ClockPart {
    uint32_t version = 1;  // 0: no hands; other versions: the version word alone
    uint32_t clockFlags = 0;  // 1 quarter past, 2 half past, 4 quarter to, 8 hour, 16 alarm
    uint8_t chimeEnable = 0;
    float chimeInterval = 0.0f;
    float secondValue = 0.0f;
    int32_t alarmHour = 0;
    int32_t alarmMinute = 0;
    int32_t alarmSecond = 0;
    uint32_t hourHand = 999;
    uint32_t minuteHand = 999;
    // Quarter past, half past, quarter to, hour, chime, alarm.
    std::array<uint16_t, 6> sets = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
};

struct TimelineEntry {
    uint32_t id = 0;
    float time = 0.0f;
    uint16_t messageSet = 0xFFFF;
    uint16_t flags = 0x8000;  // 0x8000 enabled
};

struct TimelinePart {
    uint32_t version = 1;  // 0 has no flags word
    float currentTime = 0.0f;
    std::vector<TimelineEntry> entries = {};
    uint32_t flags = 0;  // 1 loop
    std::vector<uint8_t> skippedBytes = {};
    // Override the entry count and skipped-byte count fields; -1: the vectors'.
    int64_t entryCountField = -1;
    int64_t skippedCountField = -1;
};

class VolumeTimeTriggerWriter {
public:
    // The kinds' own parts, appended.
    static void AdvancedVolume(std::vector<uint8_t>& data, const AdvancedVolumePart& part);
    // The client volume trigger's part after the volume part: its version word.
    static void ClientVolume(std::vector<uint8_t>& data, uint32_t version = 0);
    static void CountedVolume(std::vector<uint8_t>& data, const CountedVolumePart& part);
    static void Time(std::vector<uint8_t>& data, const TimePart& part);
    static void Clock(std::vector<uint8_t>& data, const ClockPart& part);
    static void Timeline(std::vector<uint8_t>& data, const TimelinePart& part);

    // Whole records (level entity types 20, 40, 44, 1, 36 and 42).
    static std::vector<uint8_t> AdvancedVolumeTriggerRecord(const ActivatablePart& activatable, const TriggerPart& trigger,
                                                            const AdvancedVolumePart& volumes);
    static std::vector<uint8_t> ClientVolumeTriggerRecord(const ActivatablePart& activatable, const TriggerPart& trigger,
                                                          const AdvancedVolumePart& volumes);
    static std::vector<uint8_t> CountedVolumeTriggerRecord(const ActivatablePart& activatable, const TriggerPart& trigger,
                                                           const CountedVolumePart& counted);
    static std::vector<uint8_t> TimeTriggerRecord(const ActivatablePart& activatable, const TriggerPart& trigger,
                                                  const TimePart& time);
    static std::vector<uint8_t> ClockTriggerRecord(const ActivatablePart& activatable, const TriggerPart& trigger,
                                                   const ClockPart& clock);
    static std::vector<uint8_t> TimelineTriggerRecord(const ActivatablePart& activatable, const TimelinePart& timeline);
};

}  // namespace tools
