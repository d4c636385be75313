// Level entity type 20 as the game builds it: the engine's advanced volume trigger with the game's
// occupancy test. The class mask says who counts (bit 0 players in person, 1 NPCs, 2 every player at
// once, 3 the watched entity, 4 players' decoys, 5 micro mines); the first bit whose test succeeds makes
// the volume occupied. NPCs are scanned on one frame in eight and the answer held between.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_AdvancedVolumeTrigger.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_AdvancedVolumeTrigger : public Tavik_ServerEntity_AdvancedVolumeTrigger {
public:
    static constexpr uint16_t kClassification = 20;
    static constexpr uint32_t kVersion = 0;
    static constexpr uint32_t kFlagLivingOnly = 0x80000000u;

    static constexpr uint32_t kMaskPlayers = 1u << 0;
    static constexpr uint32_t kMaskNPCs = 1u << 1;
    static constexpr uint32_t kMaskAllPlayers = 1u << 2;
    static constexpr uint32_t kMaskWatchedEntity = 1u << 3;
    static constexpr uint32_t kMaskDecoys = 1u << 4;
    static constexpr uint32_t kMaskMicroMines = 1u << 5;

    // Reads the engine's record, then the game part (version 0: the game flags; another version leaves
    // them 0). Malformed data leaves the stream in error.
    KX_ServerEntity_AdvancedVolumeTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~KX_ServerEntity_AdvancedVolumeTrigger() override;

    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool IsVolumeOccupied() override;

    uint32_t GetGameFlags() const { return m_uGameFlags; }
    uint32_t GetUpdateSlot() const { return m_uUpdateSlot; }

    // The next trigger's scan slot (the counter modulo 8).
    static uint32_t s_uUpdateFrameCounter;

protected:
    // The occupancy of the class mask, tested bit by bit.
    bool IsOccupiedByMask();

    uint32_t m_uGameFlags = 0;
    uint32_t m_uUpdateSlot = 0;
    bool m_bNPCResult = false;
};
