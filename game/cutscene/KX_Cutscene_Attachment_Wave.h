// Carries an enemy wave on a cutscene actor (troops in a dropship, gunners on a vehicle): switching it on
// starts the wave and holds all of its NPCs at the carrier until the wave is complete; switching it off
// ends the wave.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"
#include "engine/cutscene/Tavik_Cutscene_Attachment.h"

class KX_Cutscene_Wave;

class KX_Cutscene_Attachment_Wave : public Tavik_Cutscene_Attachment {
public:
    static constexpr int32_t kType = 1000;

    explicit KX_Cutscene_Attachment_Wave(Tavik_Cutscene_Actor_Hierarchy* owner) : Tavik_Cutscene_Attachment(owner) {}

    int32_t GetType() const override { return kType; }
    void Initialise() override;
    void HandleActiveStatusChange() override;
    void Update(float step) override;
    void Finish() override;
    uint32_t GetChunkSize() const override;
    void SaveToChunk(char*& cursor) const override;
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    KX_Cutscene_Wave* GetWave() const { return m_pxWave; }

    template <class Archive>
    void Fields(Archive& archive) {
        // Every version has this layout.
        uint32_t version = 0;
        archive(version, m_xWaveName);
    }

    Tavik_String m_xWaveName;

private:
    KX_Cutscene_Wave* m_pxWave = nullptr;
};
