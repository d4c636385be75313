// An activatable that also carries a position and an orientation (the game's explosion and teleport
// triggers are built on it). Its level-data part follows the activatable part.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ServerEntity_Activatable.h"

class Tavik_ServerEntity_ActivatableWithPosition : public Tavik_ServerEntity_Activatable {
public:
    static constexpr uint32_t kPartVersion = 0;
    // Version word, position and orientation.
    static constexpr uint32_t kPartBytes = 52;

    // Active, at the origin, with the identity orientation.
    explicit Tavik_ServerEntity_ActivatableWithPosition(uint32_t guid);
    // Reads the activatable part, then the position part (any version word is accepted).
    Tavik_ServerEntity_ActivatableWithPosition(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_ActivatableWithPosition() override;

    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The activatable's save record, then s32 0, the position and the orientation.
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    void SetPosition(const Tavik_Vector_3& position) { m_xPosition = position; }
    void SetOrientation(const Tavik_Matrix_3x3& orientation) { m_xOrientation = orientation; }

protected:
    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
};
