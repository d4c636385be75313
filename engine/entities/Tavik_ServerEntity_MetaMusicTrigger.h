// Level entity type 31: level logic's handle on the adaptive music. When triggered it tells every
// client machine to select a track, to play the last track again, and/or to change the music's state,
// as its flags say.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_Activatable.h"
#include "engine/sound/Tavik_Msg_Music.h"

class Tavik_ServerEntity_MetaMusicTrigger : public Tavik_ServerEntity_Activatable {
public:
    static constexpr uint16_t kClassification = 31;
    static constexpr uint32_t kPartVersion = 0;
    static constexpr uint32_t kPartBytes = 12;

    // Flags: bit 0 travels with every message; bits 1 to 3 change the state to 4, 7 or 10 (the lowest
    // wins); bit 4 selects the track; bit 5 (without bit 4) sends the restart.
    static constexpr uint32_t kFlagPassed = 0x01;
    static constexpr uint32_t kFlagState4 = 0x02;
    static constexpr uint32_t kFlagState7 = 0x04;
    static constexpr uint32_t kFlagState10 = 0x08;
    static constexpr uint32_t kFlagSelectTrack = 0x10;
    static constexpr uint32_t kFlagRestart = 0x20;

    // The activatable, then any version word, the track and the flags. Malformed data leaves the stream
    // in error.
    Tavik_ServerEntity_MetaMusicTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_MetaMusicTrigger() override;

    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Messages 119, 121 and 120 to every client machine, as the flags say.
    void OnTrigger() override;

    // What a trigger sends, in order: the track (119) or the restart (121), then the state (120).
    struct Commands {
        bool m_bPlay = false;
        Tavik_Msg_MetaMusicPlay m_xPlay;
        bool m_bRestart = false;
        Tavik_Msg_MetaMusicRestart m_xRestart;
        bool m_bState = false;
        Tavik_Msg_MetaMusicState m_xState;
    };
    Commands MakeCommands() const;

    uint32_t GetTrackID() const { return m_uTrackID; }
    uint32_t GetFlags() const { return m_uFlags; }

private:
    uint32_t m_uTrackID = 0;
    uint32_t m_uFlags = 0;
};
