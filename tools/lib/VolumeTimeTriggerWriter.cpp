/*
 * Every function here appends to the end of a caller's byte vector and keeps no state of its own,
 * so the order of the calls is the record's layout. The record builders start a vector with the
 * shared leading parts, let one part writer append the kind's own fields and return the result.
 * Each part begins with its version word, which then decides the fields that follow.
 */
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace tools {

namespace {

using W = TriggerRecordWriter;

// Appends ten floats per volume and no count. The caller must already have written the count:
// directly before in AdvancedVolume, seven words earlier in CountedVolume.
void Volumes(std::vector<uint8_t>& data, const std::vector<VolumeBox>& volumes) {
    for (const VolumeBox& volume : volumes) {
        W::Floats(data, volume.box);
        W::Floats(data, volume.rotation);
    }
}

}  // namespace

void VolumeTimeTriggerWriter::AdvancedVolume(std::vector<uint8_t>& data, const AdvancedVolumePart& part) {
    W::U32(data, part.version);
    if (part.version >= 2 && part.version <= 4) {
        W::U32(data, part.objectMask);
        W::U32(data, part.flags);
        W::U32(data, part.watchedEntity);
        // An override changes this number alone. With two volumes and a field of 5, the word says
        // 5 and two boxes still follow.
        W::U32(data, W::CountField(part.volumeCountField, part.volumes.size()));
        Volumes(data, part.volumes);
        return;
    }
    // The single-box layout puts the box ahead of the mask and flags, and drops its rotation and
    // any further volumes. With no volumes, six zeros hold the box's place so that the later
    // fields don't shift.
    W::Floats(data, part.volumes.empty() ? std::array<float, 6>{} : part.volumes.front().box);
    W::U32(data, part.objectMask);
    W::U32(data, part.flags);
    if (part.version == 1) {
        W::U32(data, part.watchedEntity);
    }
}

void VolumeTimeTriggerWriter::ClientVolume(std::vector<uint8_t>& data, uint32_t version) { W::U32(data, version); }

void VolumeTimeTriggerWriter::CountedVolume(std::vector<uint8_t>& data, const CountedVolumePart& part) {
    W::U32(data, part.version);
    if (part.version != 0) {
        return;
    }
    // Worked out once because it is used twice: as a word ahead of the volumes and as the limit of
    // the set loop after them.
    const uint32_t setCount = W::CountField(part.setCountField, 3);
    W::U32(data, part.objectMask);
    W::U32(data, W::CountField(part.volumeCountField, part.volumes.size()));
    W::U32(data, setCount);
    W::U32(data, part.increaseStep);
    W::U32(data, part.decreaseStep);
    W::U32(data, part.targetCount);
    W::U32(data, part.flags);
    W::U32(data, part.previousCount);
    W::U32(data, part.currentCount);
    Volumes(data, part.volumes);
    const uint16_t sets[3] = {part.increaseSet, part.decreaseSet, part.targetSet};
    // Both limits matter: a count of 1 writes the increase set alone, while an overridden count of
    // 5 stops after the third set instead of reading past the array.
    for (uint32_t index = 0; index < setCount && index < 3; ++index) {
        W::U16(data, sets[index]);
    }
    // Written whatever the set count; after the usual three sets it makes four half-words, a whole
    // number of words.
    W::U16(data, 0);
}

void VolumeTimeTriggerWriter::Time(std::vector<uint8_t>& data, const TimePart& part) {
    W::U32(data, part.version);
    W::Float(data, part.duration);
    if (part.version >= 1) {
        W::Float(data, part.timeLeft);
    }
    // Versions 1 and 2 match neither branch and end after the time left.
    if (part.version >= 4) {
        W::U32(data, part.flags);
    } else if (part.version == 3) {
        // Keeps bit 0 alone: flags of 3 give the byte 1, and flags of 2 give 0.
        W::U8(data, (part.flags & 1u) != 0 ? 1 : 0);
    }
}

void VolumeTimeTriggerWriter::Clock(std::vector<uint8_t>& data, const ClockPart& part) {
    W::U32(data, part.version);
    if (part.version > 1) {
        return;
    }
    W::U32(data, part.clockFlags);
    W::U8(data, part.chimeEnable);
    // One zero byte and a zero half-word fill the chime byte up to four bytes.
    W::U8(data, 0);
    W::U16(data, 0);
    W::Float(data, part.chimeInterval);
    W::Float(data, part.secondValue);
    W::S32(data, part.alarmHour);
    W::S32(data, part.alarmMinute);
    W::S32(data, part.alarmSecond);
    if (part.version == 1) {
        W::U32(data, part.hourHand);
        W::U32(data, part.minuteHand);
    }
    // Both versions that get this far end with all six sets, in array order.
    for (const uint16_t set : part.sets) {
        W::U16(data, set);
    }
}

void VolumeTimeTriggerWriter::Timeline(std::vector<uint8_t>& data, const TimelinePart& part) {
    W::U32(data, part.version);
    W::Float(data, part.currentTime);
    W::U32(data, W::CountField(part.entryCountField, part.entries.size()));
    for (const TimelineEntry& entry : part.entries) {
        W::U32(data, entry.id);
        W::Float(data, entry.time);
        W::U16(data, entry.messageSet);
        W::U16(data, entry.flags);
    }
    // The flags word sits between the entries and the skipped-byte count, so in version 0 that
    // count follows the last entry directly.
    if (part.version >= 1) {
        W::U32(data, part.flags);
    }
    W::U32(data, W::CountField(part.skippedCountField, part.skippedBytes.size()));
    data.insert(data.end(), part.skippedBytes.begin(), part.skippedBytes.end());
}

std::vector<uint8_t> VolumeTimeTriggerWriter::AdvancedVolumeTriggerRecord(const ActivatablePart& activatable,
                                                                          const TriggerPart& trigger,
                                                                          const AdvancedVolumePart& volumes) {
    std::vector<uint8_t> data = W::TriggerRecord(activatable, trigger);
    AdvancedVolume(data, volumes);
    return data;
}

std::vector<uint8_t> VolumeTimeTriggerWriter::ClientVolumeTriggerRecord(const ActivatablePart& activatable,
                                                                        const TriggerPart& trigger,
                                                                        const AdvancedVolumePart& volumes) {
    // Builds on the complete advanced volume record, so the client part's version word, 0 by
    // default, comes last.
    std::vector<uint8_t> data = AdvancedVolumeTriggerRecord(activatable, trigger, volumes);
    ClientVolume(data);
    return data;
}

std::vector<uint8_t> VolumeTimeTriggerWriter::CountedVolumeTriggerRecord(const ActivatablePart& activatable,
                                                                         const TriggerPart& trigger,
                                                                         const CountedVolumePart& counted) {
    std::vector<uint8_t> data = W::TriggerRecord(activatable, trigger);
    CountedVolume(data, counted);
    return data;
}

std::vector<uint8_t> VolumeTimeTriggerWriter::TimeTriggerRecord(const ActivatablePart& activatable,
                                                                const TriggerPart& trigger, const TimePart& time) {
    std::vector<uint8_t> data = W::TriggerRecord(activatable, trigger);
    Time(data, time);
    return data;
}

std::vector<uint8_t> VolumeTimeTriggerWriter::ClockTriggerRecord(const ActivatablePart& activatable,
                                                                 const TriggerPart& trigger, const ClockPart& clock) {
    std::vector<uint8_t> data = W::TriggerRecord(activatable, trigger);
    Clock(data, clock);
    return data;
}

std::vector<uint8_t> VolumeTimeTriggerWriter::TimelineTriggerRecord(const ActivatablePart& activatable,
                                                                    const TimelinePart& timeline) {
    std::vector<uint8_t> data;
    // A timeline has no trigger part: its own fields follow the activatable part directly.
    W::Activatable(data, activatable);
    Timeline(data, timeline);
    return data;
}

}  // namespace tools
