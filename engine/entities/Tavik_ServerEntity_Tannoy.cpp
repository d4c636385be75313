/*
 * Loads, saves and runs the server side of a loudspeaker entity. The level record and the saved
 * form share one layout, so a single Read template serves both InitialiseFromChunkBuffer
 * overloads, and Write produces what Read takes back. GetChunkBufferSize has to agree with Write
 * byte for byte. While the game runs, messages change the flag word in m_xSettings, and because
 * that word is saved, a reloaded tannoy comes back in the state it was left in.
 */
#include "engine/entities/Tavik_ServerEntity_Tannoy.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

// Everything is read into locals and copied to the members at the end, so a failure part way
// leaves the old settings and the old array in place.
template <class Cursor>
bool Tavik_TannoySettings::Read(Cursor& stream, Tavik_Entity_Server* entity) {
    uint32_t version = 0;
    if (stream.IsInError() || !stream.ReadU32(version)) {
        return false;
    }
    // The event table sits directly behind the version word, so it must be consumed before the
    // settings can be reached.
    if (version >= kFirstVersionWithEventTable) {
        const bool read = entity != nullptr ? Tavik_LevelDataCursor::ReadEventTable(stream, *entity)
                                            : Tavik_LevelDataCursor::SkipEventTable(stream);
        if (!read) {
            return false;
        }
    }
    // An unsupported version is not an error: version 1 or 5 returns true here and leaves the
    // settings as they were.
    if (version < kOldestVersion || version > kVersion) {
        return true;
    }
    Tavik_Vector_3 position;
    float first = 0.0f, second = 0.0f, pauseMin = 0.0f, pauseMax = 0.0f, volume = 0.0f;
    uint32_t flags = 0;
    int32_t count = 0;
    // A version 2 record holds no finished set, so this value stands for it.
    uint16_t finishedSet = 0xFFFF;
    if (!stream.ReadVector3(position) || !stream.ReadFloat(first) || !stream.ReadFloat(second) ||
        !stream.ReadFloat(pauseMin) || !stream.ReadFloat(pauseMax) || !stream.ReadFloat(volume) ||
        !stream.ReadU32(flags) || !stream.ReadS32(count)) {
        return false;
    }
    // Two filler bytes follow the 16-bit set and must be consumed with it, or the count of bytes
    // read would be off for the announcements.
    uint16_t padding = 0;
    if (version >= kFirstVersionWithFinishedSet && (!stream.ReadU16(finishedSet) || !stream.ReadU16(padding))) {
        return false;
    }
    // The sign is tested first, because a count of -1 cast to unsigned would become 4294967295.
    // The room test comes before the allocation, so a damaged count cannot ask for a huge array.
    if (count < 0 || !Tavik_LevelDataCursor::HasRoomFor(stream, static_cast<uint32_t>(count), kAnnouncementBytes)) {
        stream.SetError();
        return false;
    }
    SoundPauseFlags* announcements = nullptr;
    if (count > 0) {
        announcements = new (std::nothrow) SoundPauseFlags[static_cast<uint32_t>(count)];
        if (announcements == nullptr) {
            stream.SetError();
            return false;
        }
        for (int32_t index = 0; index < count; ++index) {
            SoundPauseFlags& entry = announcements[index];
            if (!stream.ReadU32(entry.m_uSound) || !stream.ReadFloat(entry.m_fGap) || !stream.ReadU32(entry.m_uFlags)) {
                // The new array belongs to nobody yet, so it is freed here.
                delete[] announcements;
                return false;
            }
        }
    }
    // Nothing below can fail, so the settings change as a whole.
    m_xPosition = position;
    m_fFirstDistance = first;
    m_fSecondDistance = second;
    m_fPauseMin = pauseMin;
    m_fPauseMax = pauseMax;
    m_fVolume = volume;
    m_uFlags = flags;
    m_iCount = count;
    m_usFinishedSet = finishedSet;
    // The struct owns its array: the old one is released before the pointer is replaced. With a
    // count of zero the new pointer is null.
    delete[] m_pxAnnouncements;
    m_pxAnnouncements = announcements;
    return true;
}

// The order must mirror Read. The base call is qualified on purpose: a virtual call would land in
// the tannoy's own FillInChunkBuffer, which calls Write again without end. The two client flags
// are masked out of the saved word, while the active flag stays in.
bool Tavik_TannoySettings::Write(Tavik_DataWriter& writer, Tavik_Entity_Server& entity) const {
    if (!writer.WriteU32(kVersion) || !entity.Tavik_Entity_Server::FillInChunkBuffer(writer) ||
        !writer.WriteFloat(m_xPosition.x) || !writer.WriteFloat(m_xPosition.y) || !writer.WriteFloat(m_xPosition.z) ||
        !writer.WriteFloat(m_fFirstDistance) || !writer.WriteFloat(m_fSecondDistance) || !writer.WriteFloat(m_fPauseMin) ||
        !writer.WriteFloat(m_fPauseMax) || !writer.WriteFloat(m_fVolume) ||
        !writer.WriteU32(m_uFlags & ~(kFlagHasFinishedSet | kFlagPausedMusic)) || !writer.WriteS32(m_iCount) ||
        !writer.WriteU16(m_usFinishedSet) || !writer.WriteU16(0)) {
        return false;
    }
    for (int32_t index = 0; index < m_iCount; ++index) {
        const SoundPauseFlags& entry = m_pxAnnouncements[index];
        if (!writer.WriteU32(entry.m_uSound) || !writer.WriteFloat(entry.m_fGap) || !writer.WriteU32(entry.m_uFlags)) {
            return false;
        }
    }
    return true;
}

Tavik_ServerEntity_Tannoy::Tavik_ServerEntity_Tannoy(uint32_t guid) : Tavik_Entity_Server(guid) {
    m_usClassification = kClassification;
    SetNeverUpdateClient();
    SetNeverUpdates(true);
}

Tavik_ServerEntity_Tannoy::~Tavik_ServerEntity_Tannoy() = default;

bool Tavik_ServerEntity_Tannoy::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case 3:
        case 4:
            if (message->m_usID == 3) {
                m_xSettings.m_uFlags |= Tavik_TannoySettings::kFlagActive;
            } else {
                m_xSettings.m_uFlags &= ~Tavik_TannoySettings::kFlagActive;
            }
            Tavik_Network::Forward(message, Tavik_Network::ROUTE_CLIENT_ENTITY, GetGuid(), false);
            return true;
        case kMessageListFinished:
            // A list end that arrives after the tannoy was switched off is taken but has no
            // effect.
            if (IsActive()) {
                // The flag is cleared before the set is sent, so a message in the set that
                // switches this tannoy on again is not undone.
                if ((m_xSettings.m_uFlags & Tavik_TannoySettings::kFlagRepeat) == 0) {
                    m_xSettings.m_uFlags &= ~Tavik_TannoySettings::kFlagActive;
                }
                if (m_xSettings.m_usFinishedSet != kNoMessageSet) {
                    Tavik_StaticMessage_System::s_xHandler.SendMessages(m_xSettings.m_usFinishedSet, GetGuid(), 0.0f);
                }
            }
            return true;
        default:
            return Tavik_Entity_Server::HandleMessage(message);
    }
}

bool Tavik_ServerEntity_Tannoy::CanBeSavedToChunk() const { return true; }

// Three announcements, for example, need 48 + 12 * 3 = 84 bytes on top of the base's. The count
// cannot be negative here, since Read refuses such a record.
uint32_t Tavik_ServerEntity_Tannoy::GetChunkBufferSize() {
    return Tavik_Entity_Server::GetChunkBufferSize() + Tavik_TannoySettings::kBytes +
           Tavik_TannoySettings::kAnnouncementBytes * static_cast<uint32_t>(m_xSettings.m_iCount);
}

bool Tavik_ServerEntity_Tannoy::FillInChunkBuffer(Tavik_DataWriter& writer) { return m_xSettings.Write(writer, *this); }

bool Tavik_ServerEntity_Tannoy::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data) { return m_xSettings.Read(data, this); }

bool Tavik_ServerEntity_Tannoy::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return m_xSettings.Read(reader, this); }

// The body of Read lives in this source file, so other sources can link only to the cursor types
// instantiated here. A new cursor type needs its own line.
template bool Tavik_TannoySettings::Read(Tavik_Chunk_Stream& stream, Tavik_Entity_Server* entity);
template bool Tavik_TannoySettings::Read(Tavik_DataReader& stream, Tavik_Entity_Server* entity);
