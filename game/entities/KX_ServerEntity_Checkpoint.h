// Level entity type 0x8010: a volume that, when a player in person enters it, has the server save the
// game's checkpoint (0x8007), shows "checkpoint" text to every player (0x8004) and switches itself off
// for good, also after the game is loaded from that save.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_ServerEntity_AdvancedVolumeTrigger.h"

class Tavik_Chunk_Stream;

// 0x8007 to the server: the checkpoint reached.
struct KX_Msg_CheckpointReached : Tavik_Payload<KX_Msg_CheckpointReached, 0x8007, 8> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uCheckpoint, m_uZero); }

    uint32_t m_uCheckpoint = 999;
    uint32_t m_uZero = 0;
};

// 0x8004 to every player: a localised text for the HUD's message box, shown for a time.
struct KX_Msg_CheckpointText : Tavik_Payload<KX_Msg_CheckpointText, 0x8004, 8> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uTextId, m_fTime); }

    uint32_t m_uTextId = 0;
    float m_fTime = 0.0f;
};

class KX_ServerEntity_Checkpoint : public Tavik_ServerEntity_AdvancedVolumeTrigger {
public:
    static constexpr uint16_t kClassification = 0x8010;
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kTextId = 421;
    static constexpr float kTextTime = 3.0f;

    // Reads the engine's record and the game's version word; a checkpoint saved as reached is switched
    // off at once. Malformed data leaves the stream in error.
    KX_ServerEntity_Checkpoint(uint32_t guid, Tavik_Chunk_Stream& data);
    ~KX_ServerEntity_Checkpoint() override;

    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The first player in person inside reaches the checkpoint. Both messages are taken before anything
    // changes: with no message free the checkpoint stays as it was and tries again on its next update.
    bool IsVolumeOccupied() override;

    bool IsReached() const { return (m_uFlags & kFlagTriggered) != 0; }

    // GUID of the last checkpoint reached (999 before any).
    static uint32_t s_uLastTriggeredCheckpoint;

private:
    void SwitchOffForGood();
};
