// Level entity type 0x8032: when triggered, moves one entity (the first player unless the level names
// another) to the trigger's place and facing, crouched if the trigger says so, by the teleport message.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_ActivatableWithPosition.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_TeleportTrigger : public Tavik_ServerEntity_ActivatableWithPosition {
public:
    static constexpr uint16_t kClassification = 0x8032;
    static constexpr uint32_t kVersion = 0;
    static constexpr uint8_t kFlagCrouched = 0x80;

    // Reads the engine's record, then the game part (version 0: the target and the crouched word;
    // another version leaves 1000, not crouched). Malformed data leaves the stream in error.
    KX_ServerEntity_TeleportTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~KX_ServerEntity_TeleportTrigger() override;

    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Sends 0x804E, reliably, to the target.
    void OnTrigger() override;

    uint32_t GetTarget() const { return m_uTarget; }
    bool IsCrouched() const { return m_bCrouched; }

private:
    uint32_t m_uTarget = 1000;
    bool m_bCrouched = false;
};
