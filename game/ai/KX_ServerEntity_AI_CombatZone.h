// Level entity type 0x8029: a zone that AI actors fight in.
// Not built yet beyond its creation data, its list of live zones and the centre and radius that NPCs
// copy from it at play start; reading them from its level data comes later.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_AI_CombatZone : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8029;

    explicit KX_ServerEntity_AI_CombatZone(uint32_t uGuid);
    ~KX_ServerEntity_AI_CombatZone() override;

    using Tavik_Entity_Server::InitialiseFromChunkBuffer;
    // Reads the creation data at the stream's position; false when it could not.
    virtual bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData);

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    const Tavik_Vector_3& GetCentre() const { return m_xCentre; }
    float GetRadius() const { return m_fRadius; }
    void SetCentreAndRadius(const Tavik_Vector_3& centre, float radius) {
        m_xCentre = centre;
        m_fRadius = radius;
    }

    static KX_ServerEntity_AI_CombatZone* FindEntity(uint32_t guid) { return s_xList.FindObject(guid); }
    static Tavik_Hashed_List<KX_ServerEntity_AI_CombatZone> s_xList;

private:
    Tavik_EntityCreationData m_xCreationData;
    Tavik_Vector_3 m_xCentre;
    float m_fRadius = 0.0f;
};
