/*
 * Plays or stops one music track on every client machine when level logic fires it. The
 * constructor reads a versioned record and fills in what older versions lack, while
 * FillInChunkBuffer writes the newest layout. OnTrigger packs the stored values into one small
 * message through MakeTrackPayload and VolumeByte.
 */
#include "engine/entities/Tavik_ServerEntity_MusicTrigger.h"

#include <cmath>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_Msg_Music.h"

Tavik_ServerEntity_MusicTrigger::Tavik_ServerEntity_MusicTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Activatable(guid, data) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    uint32_t track = 0;
    float fade = 0.0f;
    if (data.IsInError() || !data.ReadU32(version) || !data.ReadU32(track) || !data.ReadFloat(fade)) {
        return;
    }
    // Defaults for older records: version 1 reads its flags but keeps volume 1.0. The members are
    // assigned only after the last read, so a short record changes none of them.
    uint32_t flags = kFlagLoop;
    float volume = 1.0f;
    if ((version >= 1 && !data.ReadU32(flags)) || (version >= 2 && !data.ReadFloat(volume))) {
        return;
    }
    m_uTrackID = track;
    m_fFadeTime = fade;
    m_uMusicFlags = flags;
    m_fVolume = volume;
}

Tavik_ServerEntity_MusicTrigger::~Tavik_ServerEntity_MusicTrigger() = default;

uint32_t Tavik_ServerEntity_MusicTrigger::GetChunkBufferSize() {
    return Tavik_ServerEntity_Activatable::GetChunkBufferSize() + kPartBytes;
}

bool Tavik_ServerEntity_MusicTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_Activatable::FillInChunkBuffer(writer) && writer.WriteU32(kPartVersion) &&
           writer.WriteU32(m_uTrackID) && writer.WriteFloat(m_fFadeTime) && writer.WriteU32(m_uMusicFlags) &&
           writer.WriteFloat(m_fVolume);
}

uint8_t Tavik_ServerEntity_MusicTrigger::VolumeByte(float volume) {
    const float scaled = std::round(volume * 128.0f);
    // Written as a negated test so that a NaN volume also gives 0. In range, 0.5 gives 64; 2.0
    // scales to 256 and is held at 255.
    if (!(scaled > 0.0f)) {
        return 0;
    }
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

Tavik_Msg_MusicTrack Tavik_ServerEntity_MusicTrigger::MakeTrackPayload() const {
    Tavik_Msg_MusicTrack track;
    track.m_fFadeTime = m_fFadeTime;
    // Only the low eight bits travel, so track 300 goes out as 44.
    track.m_uTrackID = static_cast<uint8_t>(m_uTrackID & 0xFFu);
    track.m_uLoop = (m_uMusicFlags & kFlagLoop) != 0 ? 1 : 0;
    track.m_uVolume = VolumeByte(m_fVolume);
    return track;
}

void Tavik_ServerEntity_MusicTrigger::OnTrigger() {
    const Tavik_Msg_MusicTrack track = MakeTrackPayload();
    Tavik_Message* const message = Tavik_Network::CreateMessage(Tavik_Msg_MusicTrack::kMessageID, kMessageBytes, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    Tavik_DataWriter writer(message->m_pData, message->m_uSize);
    // The zero fills the last of the eight bytes: four for the fade, then one each for track, loop
    // and volume.
    if (!track.Write(writer) || !writer.WriteU8(0)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_ALL_CLIENTS);
}
