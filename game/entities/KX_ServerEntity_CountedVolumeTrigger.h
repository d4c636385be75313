// Level entity type 44 as the game builds it: the engine's counted volume trigger counting, on one frame
// in eight, the players in person (mask bit 0), the NPCs (bit 1) and the players' decoys (bit 4) inside
// its volumes; the count holds on the frames between.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_CountedVolumeTrigger.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_CountedVolumeTrigger : public Tavik_ServerEntity_CountedVolumeTrigger {
public:
    static constexpr uint16_t kClassification = 44;
    static constexpr uint32_t kVersion = 0;
    static constexpr uint32_t kFlagLivingOnly = 0x80000000u;

    // Reads the engine's record, then the game part (version 0: the game flags and the count; another
    // version leaves both 0). Malformed data leaves the stream in error.
    KX_ServerEntity_CountedVolumeTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~KX_ServerEntity_CountedVolumeTrigger() override;

    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetTriggerObjectCount() override;

    uint32_t GetGameFlags() const { return m_uGameFlags; }
    uint32_t GetUpdateSlot() const { return m_uUpdateSlot; }

    static uint32_t s_uUpdateFrameCounter;

private:
    uint32_t m_uGameFlags = 0;
    uint32_t m_uUpdateSlot = 0;
    uint32_t m_uCount = 0;
};
