// Level entity type 33: the client half of a placed particle effect.
// Not built yet: a shell that reads and keeps its creation data, so that level files load, and keeps
// what a cutscene attachment asks of it (switched on or off, moved) without making an effect.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Client.h"

class Tavik_Chunk_Stream;

class Tavik_ClientEntity_PFX_Effect : public Tavik_Entity_Client {
public:
    static constexpr uint16_t kClassification = 33;

    // Takes the GUID the entity system holds for the record being processed (NextClientGuid) and reads
    // the creation data at the stream's position.
    explicit Tavik_ClientEntity_PFX_Effect(Tavik_Chunk_Stream& xData);

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    void Activate(bool active) { m_bActive = active; }
    void SetIgnoreModuleLinking(bool ignore) { m_bIgnoreModuleLinking = ignore; }
    void SetPositionAndOrientation(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation, bool teleport) {
        m_xPosition = position;
        m_xOrientation = orientation;
        m_bLastMoveTeleported = teleport;
        ++m_iMoves;
    }
    bool IsActive() const { return m_bActive; }
    bool IgnoresModuleLinking() const { return m_bIgnoreModuleLinking; }
    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    bool LastMoveTeleported() const { return m_bLastMoveTeleported; }
    int32_t GetMoveCount() const { return m_iMoves; }

private:
    Tavik_EntityCreationData m_xCreationData;
    bool m_bActive = false;
    bool m_bIgnoreModuleLinking = false;
    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    bool m_bLastMoveTeleported = false;
    int32_t m_iMoves = 0;
};
