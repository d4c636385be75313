// Level entity type 33: a particle effect placed in the level. The server half keeps the level's values
// and turns activation into messages for the client halves, which run the effect itself; it never
// updates.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/fx/Tavik_PFX_Volume.h"

class Tavik_Chunk_Stream;

// The level record both halves read (and the server writes back as its save record).
struct Tavik_PFX_EffectRecord {
    static constexpr uint32_t kVersion = 9;
    static constexpr uint32_t kOldestVersion = 7;
    static constexpr uint32_t kFirstVersionWithEventTable = 9;
    static constexpr uint32_t kFirstVersionWithDelays = 8;
    // The record's bytes besides the event table and the volume.
    static constexpr uint32_t kBytes = 64;

    static constexpr uint32_t kFlagActive = 0x80000000u;
    static constexpr uint32_t kFlagIgnoreModuleLinking = 0x40000000u;
    static constexpr uint32_t kFlagSkybox = 0x20000000u;

    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    uint32_t m_uTemplateHash = 0;
    Tavik_Vector_3 m_xPlanePoint;
    Tavik_Vector_3 m_xPlaneNormal;
    float m_fElapsed = 0.0f;
    float m_fDelayMin = 0.0f;
    float m_fDelayMax = 0.0f;
    uint32_t m_uFlags = 0;
    Tavik_PFX_Volume m_xVolume;

    // Reads the version word, the event table (into the entity, or skipped without one) and, for
    // versions 7 to 9, the record and its volume; other versions leave the record as it was. False
    // (stream in error) on a short record or an unknown volume kind.
    bool Read(Tavik_Chunk_Stream& stream, Tavik_Entity_Server* entity);
    // Version 9, the entity's event table, the record and the volume.
    bool Write(Tavik_Chunk_Stream& stream, const Tavik_Entity_Server& entity) const;
    bool Write(Tavik_DataWriter& writer, Tavik_Entity_Server& entity) const;
};

class Tavik_ServerEntity_PFX_Effect : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 33;
    static constexpr uint16_t kMessageStarted = 131;

    // 131: how long the effect has already run, in seconds.
    struct Msg_Started : Tavik_Payload<Msg_Started, kMessageStarted, 4> {
        template <class Archive> void Fields(Archive& archive) { archive(m_fElapsed); }

        float m_fElapsed = 0.0f;
    };

    // Reads the record (malformed data leaves the stream in error), counts the effect as started the
    // elapsed time ago, and tells the client halves: 131 with the time it has run when active, else 4.
    Tavik_ServerEntity_PFX_Effect(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_PFX_Effect() override;

    // 2 destroys both halves, 3 and 4 switch the effect and tell the client halves; the rest is not
    // handled.
    bool HandleMessage(const Tavik_Message* message) override;
    bool IsFilledFromChunkBuffer() const override;
    bool CanBeSavedToChunk() const override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
    void MakeClientUpdateMessage() override;

    bool IsEffectActive() const { return (m_xRecord.m_uFlags & Tavik_PFX_EffectRecord::kFlagActive) != 0; }
    float GetStartTime() const { return m_fStartTime; }
    const Tavik_PFX_EffectRecord& GetRecord() const { return m_xRecord; }

private:
    // The record as it is written now: the elapsed time taken from the start time.
    Tavik_PFX_EffectRecord CurrentRecord() const;
    void SendToClients(uint16_t messageID);

    Tavik_PFX_EffectRecord m_xRecord;
    float m_fStartTime = 0.0f;
};
