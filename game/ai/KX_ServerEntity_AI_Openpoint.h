// Level entity type 0x8034: a firing position open towards an arc of directions, for NPCs that fire
// from the open. The behaviour that uses it marks it occupied. Server only; saved with the level state.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_AI_Openpoint : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8034;
    static constexpr uint32_t kVersion = 0;

    explicit KX_ServerEntity_AI_Openpoint(uint32_t uGuid);
    ~KX_ServerEntity_AI_Openpoint() override;

    static KX_ServerEntity_AI_Openpoint* CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData);

    // Version 0; another version consumes its version word only and keeps the defaults. The stored arc
    // cosine is taken as it is; writing recomputes it from the arc first.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData);
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return 36; }
    bool CanBeSavedToChunk() const override { return true; }

    // Whether a position lies within the arc, looking horizontally from the point. A position straight
    // above or below counts as open only for an arc cosine of 0 or less.
    bool IsOpenFrom(const Tavik_Vector_3& position) const;

    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    const Tavik_Vector_3& GetFacing() const { return m_xFacing; }
    float GetArc() const { return m_fArc; }
    float GetArcCosine() const { return m_fArcCosine; }
    bool IsOccupied() const { return m_bOccupied; }
    void SetOccupied(bool occupied) { m_bOccupied = occupied; }

    static KX_ServerEntity_AI_Openpoint* FindEntity(uint32_t guid) { return s_xList.FindObject(guid); }
    static Tavik_Hashed_List<KX_ServerEntity_AI_Openpoint> s_xList;

private:
    template <class Source>
    bool ReadRecord(Source& source);

    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xFacing{0.0f, 0.0f, 1.0f};
    float m_fArc = 1.5707964f;
    float m_fArcCosine = 0.70710677f;
    bool m_bOccupied = false;
};
