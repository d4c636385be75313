/*
 * Stores a placed particle effect on the server and tells its client halves when to run it. The
 * record struct does the reading and writing, with the orientation packed into one word, and the
 * entity adds the clock. Elapsed time is turned into a start time on loading and back into elapsed
 * time on saving, so an effect resumes where it was. After construction, activation changes reach
 * the clients only through messages 3 and 4.
 */
#include "engine/entities/Tavik_ServerEntity_PFX_Effect.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/net/Tavik_Comp_Quat_Fast.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// Packs a rotation matrix into one 32-bit word by way of a quaternion. UnpackOrientation reverses
// it, but nine floats cannot survive this exactly, so a saved orientation comes back slightly
// rounded.
uint32_t PackOrientation(const Tavik_Matrix_3x3& orientation) {
    Tavik_Comp_Quat_Fast packed;
    packed.FromQuat(Tavik_Quat::FromRotationMatrix(orientation));
    return packed.GetValue();
}

Tavik_Matrix_3x3 UnpackOrientation(uint32_t value) {
    Tavik_Comp_Quat_Fast packed;
    packed.SetValue(value);
    Tavik_Quat quat;
    packed.ToQuat(quat);
    return quat.ToMatrix();
}

}  // namespace

bool Tavik_PFX_EffectRecord::Read(Tavik_Chunk_Stream& stream, Tavik_Entity_Server* entity) {
    uint32_t version = 0;
    if (stream.IsInError() || !stream.ReadU32(version)) {
        return false;
    }
    if (version >= kFirstVersionWithEventTable) {
        // Without an entity the table still has to be stepped over, or the record's fields would
        // be read from the table's bytes.
        const bool read = entity != nullptr ? Tavik_LevelDataCursor::ReadEventTable(stream, *entity)
                                            : Tavik_LevelDataCursor::SkipEventTable(stream);
        if (!read) {
            return false;
        }
    }
    // Versions outside 7 to 9 count as success with the record untouched. For a version above 9
    // the event table has already been consumed.
    if (version < kOldestVersion || version > kVersion) {
        return true;
    }
    // Fields are read into a copy, which replaces the record only at the end, so a failure halfway
    // changes nothing. The copy starts from the current values, which is why a version 7 record
    // keeps the delays it had.
    Tavik_PFX_EffectRecord record = *this;
    uint32_t packed = 0;
    if (!stream.ReadVector3(record.m_xPosition) || !stream.ReadU32(packed) || !stream.ReadU32(record.m_uTemplateHash) ||
        !stream.ReadVector3(record.m_xPlanePoint) || !stream.ReadVector3(record.m_xPlaneNormal) ||
        !stream.ReadFloat(record.m_fElapsed)) {
        return false;
    }
    if (version >= kFirstVersionWithDelays && (!stream.ReadFloat(record.m_fDelayMin) || !stream.ReadFloat(record.m_fDelayMax))) {
        return false;
    }
    if (!stream.ReadU32(record.m_uFlags)) {
        return false;
    }
    // A volume of a kind nobody knows has no size: the rest of the record cannot be found.
    if (!record.m_xVolume.ProcessFromFileHandle(stream)) {
        stream.SetError();
        return false;
    }
    record.m_xOrientation = UnpackOrientation(packed);
    *this = record;
    return true;
}

bool Tavik_PFX_EffectRecord::Write(Tavik_Chunk_Stream& stream, const Tavik_Entity_Server& entity) const {
    // The qualified call bypasses virtual dispatch. The effect entity overrides WriteToChunkStream
    // to call this method, so a plain call would come straight back here and never end. The buffer
    // overload below relies on the same thing.
    return stream.WriteU32(kVersion) && entity.Tavik_Entity_Server::WriteToChunkStream(stream) &&
           stream.WriteVector3(m_xPosition) && stream.WriteU32(PackOrientation(m_xOrientation)) &&
           stream.WriteU32(m_uTemplateHash) && stream.WriteVector3(m_xPlanePoint) && stream.WriteVector3(m_xPlaneNormal) &&
           stream.WriteFloat(m_fElapsed) && stream.WriteFloat(m_fDelayMin) && stream.WriteFloat(m_fDelayMax) &&
           stream.WriteU32(m_uFlags) && m_xVolume.WriteToChunkStream(stream);
}

// Writes the same fields in the same order as the stream overload, and Read depends on that order.
// A new field has to go into all three, and into kBytes.
bool Tavik_PFX_EffectRecord::Write(Tavik_DataWriter& writer, Tavik_Entity_Server& entity) const {
    const auto vector = [&writer](const Tavik_Vector_3& value) {
        return writer.WriteFloat(value.x) && writer.WriteFloat(value.y) && writer.WriteFloat(value.z);
    };
    return writer.WriteU32(kVersion) && entity.Tavik_Entity_Server::FillInChunkBuffer(writer) && vector(m_xPosition) &&
           writer.WriteU32(PackOrientation(m_xOrientation)) && writer.WriteU32(m_uTemplateHash) && vector(m_xPlanePoint) &&
           vector(m_xPlaneNormal) && writer.WriteFloat(m_fElapsed) && writer.WriteFloat(m_fDelayMin) &&
           writer.WriteFloat(m_fDelayMax) && writer.WriteU32(m_uFlags) && m_xVolume.FillInChunkBuffer(writer);
}

Tavik_ServerEntity_PFX_Effect::Tavik_ServerEntity_PFX_Effect(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_Entity_Server(guid) {
    m_usClassification = kClassification;
    m_xRecord.Read(data, this);
    // Moves the start into the past by the time already run: at time 100 with 2.5 elapsed it
    // becomes 97.5. If the record could not be read, elapsed stays 0 and the active flag is clear,
    // so the branch below sends message 4.
    m_fStartTime = Tavik_Timers::s_fLocalScaledTime - m_xRecord.m_fElapsed;
    if (IsEffectActive()) {
        const float elapsed = Tavik_Timers::s_fLocalScaledTime - m_fStartTime;
        Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageStarted, Msg_Started::kDataSize, 0, nullptr);
        if (message != nullptr) {
            Msg_Started started;
            started.m_fElapsed = elapsed;
            static_cast<void>(Tavik_MessageData::Write(started, *message));
            message->m_uFlags |= Tavik_Message::kFlagReliable;
            Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
        }
    } else {
        SendToClients(4);
    }
    SetNeverUpdates(true);
    SetNeverUpdateClient();
}

Tavik_ServerEntity_PFX_Effect::~Tavik_ServerEntity_PFX_Effect() = default;

void Tavik_ServerEntity_PFX_Effect::SendToClients(uint16_t messageID) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(messageID, 0, 0, nullptr);
    if (message != nullptr) {
        // The entity never updates, so no later update would repeat a lost switch. The message is
        // therefore marked reliable.
        message->m_uFlags |= Tavik_Message::kFlagReliable;
        Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
    }
}

bool Tavik_ServerEntity_PFX_Effect::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageDestroy:
            SetThisAndClientsAsDestroyed();
            return true;
        case 3:
            SendToClients(3);
            // Message 3 restarts the clock even when the effect is already active. Message 4
            // clears the flag but leaves the start time as it was.
            m_fStartTime = Tavik_Timers::s_fLocalScaledTime;
            m_xRecord.m_uFlags |= Tavik_PFX_EffectRecord::kFlagActive;
            return true;
        case 4:
            SendToClients(4);
            m_xRecord.m_uFlags &= ~Tavik_PFX_EffectRecord::kFlagActive;
            return true;
        default:
            return false;
    }
}

bool Tavik_ServerEntity_PFX_Effect::IsFilledFromChunkBuffer() const { return false; }

bool Tavik_ServerEntity_PFX_Effect::CanBeSavedToChunk() const { return true; }

uint32_t Tavik_ServerEntity_PFX_Effect::GetChunkBufferSize() {
    // The 64 bytes of kBytes are the version word (4), position (12), orientation (4), template
    // hash (4), plane point and normal (24), elapsed time (4), delays (8) and flags (4). The event
    // table and the volume report their own sizes.
    return Tavik_Entity_Server::GetChunkBufferSize() + m_xRecord.m_xVolume.GetChunkBufferSize() + Tavik_PFX_EffectRecord::kBytes;
}

Tavik_PFX_EffectRecord Tavik_ServerEntity_PFX_Effect::CurrentRecord() const {
    Tavik_PFX_EffectRecord record = m_xRecord;
    // The stored elapsed time is the one loaded, so it is worked out afresh for each save. A start
    // time of 97.5 saved at 110 writes 12.5.
    record.m_fElapsed = Tavik_Timers::s_fLocalScaledTime - m_fStartTime;
    return record;
}

bool Tavik_ServerEntity_PFX_Effect::FillInChunkBuffer(Tavik_DataWriter& writer) { return CurrentRecord().Write(writer, *this); }

bool Tavik_ServerEntity_PFX_Effect::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return CurrentRecord().Write(stream, *this);
}

// Empty because changes of state travel as messages 3, 4 and 131.
void Tavik_ServerEntity_PFX_Effect::MakeClientUpdateMessage() {}
