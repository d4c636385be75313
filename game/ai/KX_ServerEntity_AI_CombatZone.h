// Level entity type 0x8029: a sphere that bounds where an NPC fights. NPCs that name it copy its centre
// and radius at play start. Server only, no update of its own; saved with the level state.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_AI_CombatZone : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8029;
    static constexpr uint32_t kVersion = 0;

    explicit KX_ServerEntity_AI_CombatZone(uint32_t uGuid);
    ~KX_ServerEntity_AI_CombatZone() override;

    // Version 0: centre and radius. Another version consumes its version word only and keeps the
    // defaults.
    using Tavik_Entity_Server::InitialiseFromChunkBuffer;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The level record through the level's stream; logs the zone made. An overload beside the base's
    // buffer reader, not its override: the loader hands a stream, a saved game the buffer above.
    virtual bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData);
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return 20; }
    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }
    bool CanBeSavedToChunk() const override { return true; }

    const Tavik_Vector_3& GetCentre() const { return m_xCentre; }
    float GetRadius() const { return m_fRadius; }
    void SetCentreAndRadius(const Tavik_Vector_3& centre, float radius) {
        m_xCentre = centre;
        m_fRadius = radius;
    }

    static KX_ServerEntity_AI_CombatZone* FindEntity(uint32_t guid) { return s_xList.FindObject(guid); }
    static Tavik_Hashed_List<KX_ServerEntity_AI_CombatZone> s_xList;

private:
    template <class Source>
    bool ReadRecord(Source& source);

    Tavik_EntityCreationData m_xCreationData;
    Tavik_Vector_3 m_xCentre;
    float m_fRadius = 0.0f;
};
