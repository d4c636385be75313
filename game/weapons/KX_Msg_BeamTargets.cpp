#include "game/weapons/KX_Msg_BeamTargets.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"

Tavik_Message* KX_Msg_BeamTargets::CreateMsgAndFillInData(const uint32_t* targets, uint32_t count) {
    count = count < kMaxTargets ? count : kMaxTargets;
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageID, 1 + 4 * count, 0, nullptr);
    if (message == nullptr) {
        return nullptr;
    }
    Tavik_DataWriter writer = Tavik_MessageData::GetWriter(*message);
    writer << static_cast<uint8_t>(count);
    for (uint32_t index = 0; index < count; ++index) {
        writer << targets[index];
    }
    return message;
}

bool KX_Msg_BeamTargets::Read(const Tavik_Message& message) {
    *this = KX_Msg_BeamTargets{};
    Tavik_DataReader reader = Tavik_MessageData::GetReader(message);
    uint8_t count = 0;
    reader >> count;
    if (reader.IsInError()) {
        return false;
    }
    // The count is the sender's word: only the GUIDs the data really holds are read.
    const uint32_t held = (message.m_uSize - 1) / 4;
    uint32_t taken = count < kMaxTargets ? count : kMaxTargets;
    taken = taken < held ? taken : held;
    for (uint32_t index = 0; index < taken; ++index) {
        reader >> m_auTargets[index];
    }
    m_uCount = taken;
    return !reader.IsInError();
}
