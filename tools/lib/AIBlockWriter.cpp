/*
 * Lays out one record as a flat run of words in a fixed order, since the fields carry no tags and
 * a reader can only go by position. The patrol route, the pending message and the two ready-made
 * blocks vary in length; the rest is fixed. The short overload fills in a record and hands it to
 * the full one.
 */
#include "tools/lib/AIBlockWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

std::vector<uint8_t> AIBlockWriter::Block(const AIBlockRecord& record) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, record.version);
    TriggerRecordWriter::U32(data, record.teamGuid);
    TriggerRecordWriter::U32(data, record.guardZoneGuid);
    TriggerRecordWriter::U32(data, record.combatZoneGuid);
    TriggerRecordWriter::U32(data, record.emplacementGuid);
    TriggerRecordWriter::U32(data, record.reservedFlag);
    // The override changes only this count; the loop further down still writes every real point,
    // so the two can disagree on purpose.
    TriggerRecordWriter::U32(data, static_cast<uint32_t>(TriggerRecordWriter::CountField(record.patrolCountField,
                                                                                        record.patrol.size())));
    TriggerRecordWriter::U16(data, record.goalType);
    // Fills the other half of the goal type's word.
    TriggerRecordWriter::U16(data, 0);
    TriggerRecordWriter::U32(data, record.paused ? 0x80000000u : 0u);
    for (uint32_t id : record.scriptedBehaviours) {
        TriggerRecordWriter::U32(data, id);
    }
    // Without a pending order its data is left out even if the record holds some, and the real
    // size is taken as 0.
    const bool pending = record.pendingMessageId != 0xFFFF;
    TriggerRecordWriter::U16(data, record.pendingMessageId);
    TriggerRecordWriter::U16(data, static_cast<uint16_t>(TriggerRecordWriter::CountField(
                                       record.messageSizeField, pending ? record.pendingMessageData.size() : 0)));
    for (const AIPatrolPointRecord& point : record.patrol) {
        TriggerRecordWriter::Floats(data, point.position);
        TriggerRecordWriter::Floats(data, point.facing);
        TriggerRecordWriter::Float(data, point.lookConeAngle);
        TriggerRecordWriter::Float(data, point.standTime);
    }
    if (pending) {
        data.insert(data.end(), record.pendingMessageData.begin(), record.pendingMessageData.end());
        // The padding is not counted in the size field above: five message bytes are stored as
        // size 5 and followed by three zeros.
        while (data.size() % 4 != 0) {
            data.push_back(0);
        }
    }
    // Both blocks are copied as given, without length or padding, so their sizes should be
    // multiples of 4 to keep the words after them aligned.
    data.insert(data.end(), record.goalBlock.begin(), record.goalBlock.end());
    data.insert(data.end(), record.behaviourBlocks.begin(), record.behaviourBlocks.end());
    TriggerRecordWriter::U32(data, 8);
    TriggerRecordWriter::Float(data, record.grenadeScatter);
    TriggerRecordWriter::Float(data, record.healthFraction);
    TriggerRecordWriter::U32(data, static_cast<uint32_t>(record.shootToMissMode));
    TriggerRecordWriter::Float(data, record.leaveEmplacementForward);
    TriggerRecordWriter::Float(data, record.leaveEmplacementBack);
    TriggerRecordWriter::U32(data, 1);  // movement
    // Each sense opens with its own version word: 2 here, then 1 before hearing and 0 before
    // touch.
    TriggerRecordWriter::U32(data, 2);
    TriggerRecordWriter::Float(data, record.fieldOfView);
    TriggerRecordWriter::Float(data, record.sightRangeSq);
    TriggerRecordWriter::U32(data, 1);
    TriggerRecordWriter::Float(data, record.hearingFactor);
    TriggerRecordWriter::U32(data, 0);
    TriggerRecordWriter::U32(data, record.touchIgnoresDamage ? 1u : 0u);
    return data;
}

std::vector<uint8_t> AIBlockWriter::Block(uint32_t teamGuid, uint32_t guardZoneGuid, uint32_t combatZoneGuid,
                                          const std::vector<AIPatrolPointRecord>& patrol) {
    // Fields not named here keep the record's defaults, among them goal type 0 and no pending
    // message.
    return Block(AIBlockRecord{
        .teamGuid = teamGuid, .guardZoneGuid = guardZoneGuid, .combatZoneGuid = combatZoneGuid, .patrol = patrol});
}

}  // namespace tools
