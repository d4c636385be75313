// Level entity type 14: the client half of a placed sound.
// Not built yet: a shell that reads and keeps its creation data, so that level files load, and keeps
// what a cutscene attachment asks of it (switched on or off, moved) without playing anything.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Client.h"

class Tavik_Chunk_Stream;

class Tavik_ClientEntity_SoundController : public Tavik_Entity_Client {
public:
    static constexpr uint16_t kClassification = 14;

    // Takes the GUID the entity system holds for the record being processed (NextClientGuid) and reads
    // the creation data at the stream's position.
    explicit Tavik_ClientEntity_SoundController(Tavik_Chunk_Stream& xData);

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    void Activate(bool active) { m_bActive = active; }
    void SetPosition(const Tavik_Vector_3& position) {
        m_xPosition = position;
        ++m_iMoves;
    }
    bool IsActive() const { return m_bActive; }
    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    int32_t GetMoveCount() const { return m_iMoves; }

private:
    Tavik_EntityCreationData m_xCreationData;
    bool m_bActive = false;
    Tavik_Vector_3 m_xPosition;
    int32_t m_iMoves = 0;
};
