// Level entity type 0x800A: an activatable with a place and a float parameter that the level sets. In
// this game its trigger has no effect: it makes no explosion and sends no message set. Messages 3, 4 and
// 10 still switch it and untrigger it like any activatable.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_ActivatableWithPosition.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_ExplosionTrigger : public Tavik_ServerEntity_ActivatableWithPosition {
public:
    static constexpr uint16_t kClassification = 0x800A;
    static constexpr uint32_t kVersion = 0;

    // Reads the engine's record, then the game part: a version word (not looked at) and the parameter.
    // Malformed data leaves the stream in error.
    KX_ServerEntity_ExplosionTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~KX_ServerEntity_ExplosionTrigger() override;

    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    void MakeClientUpdateMessage() override;
    void OnTrigger() override;

    float GetParameter() const { return m_fParameter; }

private:
    float m_fParameter = 0.0f;
};
