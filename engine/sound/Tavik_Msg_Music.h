// The music messages' payloads. Each states its fields once, in wire order, in its field list; a short
// message fails its Read and is treated as no data.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"

#define TAVIK_MUSIC_PAYLOAD_IO(Type)                                                                       \
    bool Read(Tavik_DataReader& reader) { return Tavik_FieldList::Read(reader, *this); }               \
    bool Write(Tavik_DataWriter& writer) const { return Tavik_FieldList::Write(writer, *this); }       \
    static bool ReadFrom(const Tavik_Message* message, Type& payload) {                                  \
        return message != nullptr && Tavik_MessageData::Read(*message, payload);                         \
    }

// 118: a track of the music player's table by number; 0 stops the music.
struct Tavik_Msg_MusicTrack {
    static constexpr uint16_t kMessageID = 118;
    static constexpr uint32_t kDataSize = 7;
    float m_fFadeTime = 0.0f;
    uint8_t m_uTrackID = 0;
    uint8_t m_uLoop = 0;
    uint8_t m_uVolume = 128;  // in 1/128 steps

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_fFadeTime);
        archive(m_uTrackID);
        archive(m_uLoop);
        archive(m_uVolume);
    }
    TAVIK_MUSIC_PAYLOAD_IO(Tavik_Msg_MusicTrack)
};

// 31 and 32 (music zone on and off) and the game's zone enable and disable: a zone id.
struct Tavik_Msg_MusicZone {
    static constexpr uint32_t kDataSize = 4;
    uint32_t m_uZoneID = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uZoneID);
    }
    TAVIK_MUSIC_PAYLOAD_IO(Tavik_Msg_MusicZone)
};

// 119: play the adaptive-music track with an id (0: stop).
struct Tavik_Msg_MetaMusicPlay {
    static constexpr uint16_t kMessageID = 119;
    static constexpr uint32_t kDataSize = 8;
    uint32_t m_uTrackID = 0;
    uint8_t m_uOverride = 0;
    uint8_t m_auPadding[3] = {};

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uTrackID);
        archive(m_uOverride);
        archive(m_auPadding);
    }
    TAVIK_MUSIC_PAYLOAD_IO(Tavik_Msg_MetaMusicPlay)
};

// 120: change the adaptive music to a main state.
struct Tavik_Msg_MetaMusicState {
    static constexpr uint16_t kMessageID = 120;
    static constexpr uint32_t kDataSize = 2;
    uint8_t m_uState = 0;
    uint8_t m_uOverride = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uState);
        archive(m_uOverride);
    }
    TAVIK_MUSIC_PAYLOAD_IO(Tavik_Msg_MetaMusicState)
};

// 121: play the last requested adaptive-music track again.
struct Tavik_Msg_MetaMusicRestart {
    static constexpr uint16_t kMessageID = 121;
    static constexpr uint32_t kDataSize = 1;
    uint8_t m_uOverride = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uOverride);
    }
    TAVIK_MUSIC_PAYLOAD_IO(Tavik_Msg_MetaMusicRestart)
};
