/*
 * Turns each order into a payload of its own, returned in a fresh vector. The sequence of calls is
 * the layout: the payload holds neither the order's number nor a length, so the sender has to
 * supply the number separately. Reordering the struct fields is harmless, reordering the calls is
 * not.
 */
#include "tools/lib/AIOrderWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

std::vector<uint8_t> AIOrderWriter::GetToPosition(const AIGetToPositionOrder& order) {
    std::vector<uint8_t> data;
    // This word leads the payload, and a reader's offsets count it: the position starts at word 1
    // and the whole order takes 13 words.
    TriggerRecordWriter::U32(data, 0);
    TriggerRecordWriter::Floats(data, order.position);
    TriggerRecordWriter::Float(data, order.heading);
    TriggerRecordWriter::Float(data, order.scatterRadius);
    TriggerRecordWriter::U32(data, order.flags);
    TriggerRecordWriter::U32(data, order.speed);
    TriggerRecordWriter::U32(data, order.arrivalAction);
    TriggerRecordWriter::U32(data, order.repeatCount);
    TriggerRecordWriter::U32(data, order.animationKind);
    TriggerRecordWriter::U32(data, order.subjectGuid);
    // Written as signed because the default is -1.
    TriggerRecordWriter::S32(data, order.staticMessageIndex);
    return data;
}

std::vector<uint8_t> AIOrderWriter::GetToCover(const AIGetToCoverOrder& order) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, 0);
    // The index may be negative too, -1 being its default, while the other whole numbers in this
    // order are unsigned.
    TriggerRecordWriter::S32(data, order.coverpointIndex);
    TriggerRecordWriter::U32(data, order.flags);
    TriggerRecordWriter::Float(data, order.combatRange);
    TriggerRecordWriter::U32(data, order.speed);
    TriggerRecordWriter::U32(data, order.fightMode);
    return data;
}

std::vector<uint8_t> AIOrderWriter::FollowActor(const AIFollowActorOrder& order) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, 0);
    // Here the flags come before the GUID, unlike in the dialogue order, where they follow it.
    TriggerRecordWriter::U32(data, order.flags);
    TriggerRecordWriter::U32(data, order.leaderGuid);
    TriggerRecordWriter::Float(data, order.nearDistance);
    TriggerRecordWriter::Float(data, order.farDistance);
    return data;
}

// The orders sharing this form produce identical bytes for the same value, so only the order
// number sent with them tells them apart.
std::vector<uint8_t> AIOrderWriter::OneWord(uint32_t value) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, 0);
    TriggerRecordWriter::U32(data, value);
    return data;
}

std::vector<uint8_t> AIOrderWriter::DeliverDialogue(const AIDeliverDialogueOrder& order) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, 0);
    TriggerRecordWriter::U32(data, order.sound);
    TriggerRecordWriter::U32(data, order.addresseeGuid);
    TriggerRecordWriter::U32(data, order.flags);
    TriggerRecordWriter::U32(data, order.speechWord);
    // Nothing is squared here; the caller passes the squared distance, 25 for a reach of 5.
    TriggerRecordWriter::Float(data, order.talkDistanceSq);
    TriggerRecordWriter::S32(data, order.staticMessageIndex);
    return data;
}

}  // namespace tools
