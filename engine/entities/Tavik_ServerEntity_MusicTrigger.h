// Level entity type 24: level logic's handle on the music. When triggered it tells every client machine
// to play a track of the music player's table (or, for track 0, to stop the music) with a fade time, a
// volume and a looping flag.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_Activatable.h"
#include "engine/sound/Tavik_Msg_Music.h"

class Tavik_ServerEntity_MusicTrigger : public Tavik_ServerEntity_Activatable {
public:
    static constexpr uint16_t kClassification = 24;
    static constexpr uint32_t kPartVersion = 2;
    static constexpr uint32_t kPartBytes = 20;
    static constexpr uint32_t kFlagLoop = 0x1;
    // The message's room: the track payload and a byte of padding.
    static constexpr uint32_t kMessageBytes = 8;

    // The activatable, then the music part: version 0 loops, versions below 2 play at full volume.
    // Malformed data leaves the stream in error.
    Tavik_ServerEntity_MusicTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_MusicTrigger() override;

    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Message 118 to every client machine.
    void OnTrigger() override;

    // What message 118 carries.
    Tavik_Msg_MusicTrack MakeTrackPayload() const;
    // The volume as the message carries it: 128 for full, rounded half away from zero, within 0 to 255.
    static uint8_t VolumeByte(float volume);

    uint32_t GetTrackID() const { return m_uTrackID; }
    float GetFadeTime() const { return m_fFadeTime; }
    uint32_t GetMusicFlags() const { return m_uMusicFlags; }
    float GetVolume() const { return m_fVolume; }

private:
    uint32_t m_uTrackID = 0;
    float m_fFadeTime = 0.0f;
    uint32_t m_uMusicFlags = 0;
    float m_fVolume = 1.0f;
};
