/*
 * Turns the firing of a level trigger into at most two messages for every client machine. The
 * constructor takes a track and a flag word from the level record, and the chunk methods write the
 * same words back. MakeCommands decodes the flags into payloads without sending, so the decision
 * can be read on its own. OnTrigger then sends what was chosen, with the state last because it
 * applies to the music just started.
 */
#include "engine/entities/Tavik_ServerEntity_MetaMusicTrigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_Msg_Music.h"

namespace {

template <class Payload>
void SendToAllClients(Tavik_Entity& from, const Payload& payload) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(Payload::kMessageID, Payload::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    Tavik_DataWriter writer(message->m_pData, message->m_uSize);
    // A payload that does not fit is destroyed here instead of being sent cut short. The other
    // messages of the same trigger still go out, since each is built on its own.
    if (!payload.Write(writer)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    from.Send(message, Tavik_Network::ROUTE_ALL_CLIENTS);
}

}  // namespace

Tavik_ServerEntity_MetaMusicTrigger::Tavik_ServerEntity_MetaMusicTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Activatable(guid, data) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    uint32_t track = 0;
    uint32_t flags = 0;
    // Nothing is stored until all three words have been read. A short record therefore keeps track
    // 0 and flags 0, and such a trigger sends nothing. The version is read only to step over it.
    if (!data.IsInError() && data.ReadU32(version) && data.ReadU32(track) && data.ReadU32(flags)) {
        m_uTrackID = track;
        m_uFlags = flags;
    }
}

Tavik_ServerEntity_MetaMusicTrigger::~Tavik_ServerEntity_MetaMusicTrigger() = default;

uint32_t Tavik_ServerEntity_MetaMusicTrigger::GetChunkBufferSize() {
    return Tavik_ServerEntity_Activatable::GetChunkBufferSize() + kPartBytes;
}

bool Tavik_ServerEntity_MetaMusicTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_Activatable::FillInChunkBuffer(writer) && writer.WriteU32(kPartVersion) &&
           writer.WriteU32(m_uTrackID) && writer.WriteU32(m_uFlags);
}

Tavik_ServerEntity_MetaMusicTrigger::Commands Tavik_ServerEntity_MetaMusicTrigger::MakeCommands() const {
    Commands commands;
    // With track 9 and flags 0x37, passed is 1, bit 4 plays track 9, bit 5 is ignored because bit
    // 4 is set, and bit 1 gives state 4 ahead of bit 2.
    const uint8_t passed = (m_uFlags & kFlagPassed) != 0 ? 1 : 0;
    if ((m_uFlags & kFlagSelectTrack) != 0) {
        commands.m_bPlay = true;
        commands.m_xPlay.m_uTrackID = m_uTrackID;
        commands.m_xPlay.m_uOverride = passed;
        // Stopping the music leaves no state to change.
        if (m_uTrackID == 0) {
            return commands;
        }
    } else if ((m_uFlags & kFlagRestart) != 0) {
        commands.m_bRestart = true;
        commands.m_xRestart.m_uOverride = passed;
    }
    uint8_t state = 0;
    if ((m_uFlags & kFlagState4) != 0) {
        state = 4;
    } else if ((m_uFlags & kFlagState7) != 0) {
        state = 7;
    } else if ((m_uFlags & kFlagState10) != 0) {
        state = 10;
    }
    if (state != 0) {
        commands.m_bState = true;
        commands.m_xState.m_uState = state;
        commands.m_xState.m_uOverride = passed;
    }
    return commands;
}

void Tavik_ServerEntity_MetaMusicTrigger::OnTrigger() {
    const Commands commands = MakeCommands();
    if (commands.m_bPlay) {
        SendToAllClients(*this, commands.m_xPlay);
    }
    if (commands.m_bRestart) {
        SendToAllClients(*this, commands.m_xRestart);
    }
    if (commands.m_bState) {
        SendToAllClients(*this, commands.m_xState);
    }
}
