// Level entity type 0x8015: a sphere inside which the distance fog changes, server half. It only keeps
// the volume's record so that saves carry it; it never updates and never sends client updates (the
// client half is made from the same level record and does the work).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;

// The volume's record (level and save data, 52 bytes): a version word (written as 0, skipped), the
// centre, the inner and outer radii and the fog the volume gives at full strength.
struct KX_DistanceFogVolumeData : Tavik_FieldRecord<KX_DistanceFogVolumeData> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uVersion, m_xCentre, m_fInnerRadius, m_fOuterRadius, m_afColour, m_fNearPlane, m_fFarPlane,
                m_fValueAtFarPlane, m_fSkyboxFogBlendFactor);
    }

    static constexpr uint32_t kBytes = 52;

    uint32_t m_uVersion = 0;
    Tavik_Vector_3 m_xCentre;
    float m_fInnerRadius = 0.0f;
    float m_fOuterRadius = 0.0f;
    float m_afColour[3] = {0.0f, 0.0f, 0.0f};
    float m_fNearPlane = 0.0f;
    float m_fFarPlane = 0.0f;
    float m_fValueAtFarPlane = 0.0f;
    float m_fSkyboxFogBlendFactor = 0.0f;
};

class KX_ServerEntity_DistanceFogVolume : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8015;

    explicit KX_ServerEntity_DistanceFogVolume(uint32_t guid);
    ~KX_ServerEntity_DistanceFogVolume() override;

    // Builds the volume from its record (level or save data). Null without memory or when the record is
    // short (the stream is then in error and nothing is kept).
    static KX_ServerEntity_DistanceFogVolume* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    bool CanBeSavedToChunk() const override { return true; }
    uint32_t GetChunkBufferSize() override { return KX_DistanceFogVolumeData::kBytes; }
    // The 52-byte record, version 0.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The same record; false (reader in error) when short.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

    const KX_DistanceFogVolumeData& GetData() const { return m_xData; }

private:
    KX_DistanceFogVolumeData m_xData;
};
