/*
 * Copies at most four target GUIDs into a chain record, then sizes, creates and writes the message
 * from it, giving null if either the creation or the write fails.
 */
#include "game/weapons/KX_Msg_BeamTargets.h"

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"

Tavik_Message* KX_Msg_BeamTargets::CreateMsgAndFillInData(const uint32_t* targets, uint32_t count) {
    KX_Msg_BeamTargets chain;
    chain.m_uCount = count < kMaxTargets ? count : kMaxTargets;
    for (uint32_t index = 0; index < chain.m_uCount; ++index) {
        chain.m_auTargets[index] = targets[index];
    }
    // The size comes from the filled record, so the count must be set first: three targets take 1
    // + 12 = 13 bytes.
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(kMessageID, Tavik_FieldList::GetSize(chain), 0, nullptr);
    if (message != nullptr && !Tavik_MessageData::Write(chain, *message)) {
        Tavik_Network::DestroyMessage(message);
        return nullptr;
    }
    return message;
}
