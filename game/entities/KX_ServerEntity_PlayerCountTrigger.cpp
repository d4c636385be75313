/*
 * Loads a player-count range from a level record, writes it back in the same layout and answers
 * whether the current number of players lies in it.
 */
#include "game/entities/KX_ServerEntity_PlayerCountTrigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/player/KX_ServerActor_Player.h"

KX_ServerEntity_PlayerCountTrigger::KX_ServerEntity_PlayerCountTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Trigger(guid, data) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    if (data.IsInError() || !data.ReadU32(version) || version != kVersion) {
        return;
    }
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    // Both words go to locals first, so a record that ends after the minimum keeps the default
    // pair instead of half a range.
    if (data.ReadU32(minimum) && data.ReadU32(maximum)) {
        m_uMinimumPlayers = minimum;
        m_uMaximumPlayers = maximum;
    }
}

KX_ServerEntity_PlayerCountTrigger::~KX_ServerEntity_PlayerCountTrigger() = default;

// The 12 bytes are the version word, the minimum and the maximum.
uint32_t KX_ServerEntity_PlayerCountTrigger::GetChunkBufferSize() { return Tavik_ServerEntity_Trigger::GetChunkBufferSize() + 12; }

bool KX_ServerEntity_PlayerCountTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_Trigger::FillInChunkBuffer(writer) && writer.WriteU32(kVersion) &&
           writer.WriteU32(m_uMinimumPlayers) && writer.WriteU32(m_uMaximumPlayers);
}

bool KX_ServerEntity_PlayerCountTrigger::IsTriggered() {
    uint32_t players = 0;
    Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::s_xList, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        players += iterator.GetCurrent() != nullptr ? 1 : 0;
    }
    // Both ends count: with 0 and 4, no players or four players trigger it and five do not. A
    // minimum above the maximum is never met.
    return m_uMinimumPlayers <= players && players <= m_uMaximumPlayers;
}
