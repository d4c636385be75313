// The music messages' payloads. Each states its fields once, in wire order, in Visit, which takes any
// archive (the bounded reader, the writer); a short message fails its Read and is treated as no data.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"

namespace Tavik_Msg_Music_Archive {

// Reads a payload whole: on a short read every field is back at its default and the read fails.
template <class Payload>
bool Read(Tavik_DataReader& reader, Payload& payload) {
    payload.Visit([&reader](auto& field) { reader >> field; });
    if (reader.IsInError()) {
        payload = Payload{};
        return false;
    }
    return true;
}

template <class Payload>
bool Write(Tavik_DataWriter& writer, const Payload& payload) {
    Payload copy = payload;
    copy.Visit([&writer](auto& field) { writer << field; });
    return !writer.IsInError();
}

}  // namespace Tavik_Msg_Music_Archive

#define TAVIK_MUSIC_PAYLOAD_IO(Type)                                                                       \
    bool Read(Tavik_DataReader& reader) { return Tavik_Msg_Music_Archive::Read(reader, *this); }       \
    bool Write(Tavik_DataWriter& writer) const { return Tavik_Msg_Music_Archive::Write(writer, *this); } \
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
    void Visit(Archive&& field) {
        field(m_fFadeTime);
        field(m_uTrackID);
        field(m_uLoop);
        field(m_uVolume);
    }
    TAVIK_MUSIC_PAYLOAD_IO(Tavik_Msg_MusicTrack)
};

// 31 and 32 (music zone on and off) and the game's zone enable and disable: a zone id.
struct Tavik_Msg_MusicZone {
    static constexpr uint32_t kDataSize = 4;
    uint32_t m_uZoneID = 0;

    template <class Archive>
    void Visit(Archive&& field) {
        field(m_uZoneID);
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
    void Visit(Archive&& field) {
        field(m_uTrackID);
        field(m_uOverride);
        for (uint8_t& padding : m_auPadding) {
            field(padding);
        }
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
    void Visit(Archive&& field) {
        field(m_uState);
        field(m_uOverride);
    }
    TAVIK_MUSIC_PAYLOAD_IO(Tavik_Msg_MetaMusicState)
};

// 121: play the last requested adaptive-music track again.
struct Tavik_Msg_MetaMusicRestart {
    static constexpr uint16_t kMessageID = 121;
    static constexpr uint32_t kDataSize = 1;
    uint8_t m_uOverride = 0;

    template <class Archive>
    void Visit(Archive&& field) {
        field(m_uOverride);
    }
    TAVIK_MUSIC_PAYLOAD_IO(Tavik_Msg_MetaMusicRestart)
};
