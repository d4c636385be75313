// Level entity type 0x8036: a trigger that fires on every update while the number of players lies
// within its range (0 to 4 unless the level says otherwise).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_Trigger.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_PlayerCountTrigger : public Tavik_ServerEntity_Trigger {
public:
    static constexpr uint16_t kClassification = 0x8036;
    static constexpr uint32_t kVersion = 0;

    // Reads the engine's trigger record, then the game part (version 0: minimum and maximum; another
    // version leaves 0 and 4). Malformed data leaves the stream in error.
    KX_ServerEntity_PlayerCountTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~KX_ServerEntity_PlayerCountTrigger() override;

    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Minimum <= live server players <= maximum.
    bool IsTriggered() override;

    uint32_t GetMinimumPlayers() const { return m_uMinimumPlayers; }
    uint32_t GetMaximumPlayers() const { return m_uMaximumPlayers; }

private:
    uint32_t m_uMinimumPlayers = 0;
    uint32_t m_uMaximumPlayers = 4;
};
