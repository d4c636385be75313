/*
 * Keeps the wanted sequence and speed of one texture animation, named by its hash, and turns them
 * into client updates and chunk data. A change message alters the stored values and requests an
 * update; MakeClientUpdateMessage packs them through FillInUpdate and broadcasts them. Saving
 * writes a version word, the entity server's part and then the three values, and both
 * InitialiseFromChunkBuffer overloads read that layout back through ReadPart.
 */
#include "engine/entities/Tavik_ServerEntity_EnvTextureAnimControl.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/entities/Tavik_Msg_TextureAnimationChange.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Msg_TextureAnimation.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// Four words of four bytes. It has to grow with ControlPart, because GetChunkBufferSize adds it to
// the entity server's size to cover what FillInChunkBuffer writes.
constexpr uint32_t kOwnBytes = 16;  // version, hash, sequence, speed

// The control's own words after its version word and event table.
struct ControlPart {
    uint32_t m_uAnimationHash = 0;
    uint32_t m_uSequence = 0;
    float m_fSpeed = 1.0f;

    // Reading and writing both follow this order, so moving an argument makes data already saved
    // unreadable.
    template <class Archive> void Fields(Archive& archive) { archive(m_uAnimationHash, m_uSequence, m_fSpeed); }
};

// A template, so that the data reader and the level stream share one parse. On false the caller
// marks its own cursor as in error.
template <class Cursor>
bool ReadPart(Cursor& cursor, Tavik_Entity_Server& entity, ControlPart& part) {
    uint32_t version = 0;
    if (!cursor.ReadU32(version)) {
        return false;
    }
    // Version 0 goes straight from the version word to the three values. With any other version
    // the event table lies between, and not reading it would take its bytes for the hash.
    if (version > 0 && !Tavik_LevelDataCursor::ReadEventTable(cursor, entity)) {
        return false;
    }
    return Tavik_FieldList::Read(cursor, part);
}

}  // namespace

Tavik_ServerEntity_EnvTextureAnimControl::Tavik_ServerEntity_EnvTextureAnimControl(uint32_t guid)
    : Tavik_Entity_Server(guid) {
    m_usClassification = kClassification;
    SetAlwaysUpdateClient(false);
}

Tavik_ServerEntity_EnvTextureAnimControl::~Tavik_ServerEntity_EnvTextureAnimControl() = default;

bool Tavik_ServerEntity_EnvTextureAnimControl::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID != Tavik_Msg_TextureAnimationChange::kMessageID) {
        return Tavik_Entity_Server::HandleMessage(message);
    }
    // A change too short to hold its fields changes nothing.
    Tavik_Msg_TextureAnimationChange change;
    if (Tavik_MessageData::Read(*message, change)) {
        // Each flag guards its own field: a change with only the speed flag leaves the sequence as
        // it was.
        if ((change.m_uFlags & Tavik_Msg_TextureAnimationChange::kFlagSetSequence) != 0) {
            m_uSequence = change.m_uSequence;
        }
        if ((change.m_uFlags & Tavik_Msg_TextureAnimationChange::kFlagSetSpeed) != 0) {
            m_fSpeed = change.m_fSpeed;
        }
    }
    // The request is made even when no value changed, and the message counts as handled either
    // way.
    RequestClientUpdate();
    return true;
}

bool Tavik_ServerEntity_EnvTextureAnimControl::CanBeSavedToChunk() const { return true; }

uint32_t Tavik_ServerEntity_EnvTextureAnimControl::GetChunkBufferSize() {
    return Tavik_Entity_Server::GetChunkBufferSize() + kOwnBytes;
}

bool Tavik_ServerEntity_EnvTextureAnimControl::FillInChunkBuffer(Tavik_DataWriter& writer) {
    ControlPart part;
    part.m_uAnimationHash = m_uAnimationHash;
    part.m_uSequence = m_uSequence;
    part.m_fSpeed = m_fSpeed;
    // The order has to match ReadPart, and the first failed write stops the rest.
    return writer.WriteU32(kPartVersion) && Tavik_Entity_Server::FillInChunkBuffer(writer) &&
           Tavik_FieldList::Write(writer, part);
}

bool Tavik_ServerEntity_EnvTextureAnimControl::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    // Reading into a local part means a failure leaves the hash, sequence and speed members as
    // they were.
    ControlPart part;
    if (!ReadPart(reader, *this, part)) {
        reader.SetError();
        return false;
    }
    m_uAnimationHash = part.m_uAnimationHash;
    m_uSequence = part.m_uSequence;
    m_fSpeed = part.m_fSpeed;
    return true;
}

bool Tavik_ServerEntity_EnvTextureAnimControl::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data) {
    ControlPart part;
    if (!ReadPart(data, *this, part)) {
        data.SetError();
        return false;
    }
    m_uAnimationHash = part.m_uAnimationHash;
    m_uSequence = part.m_uSequence;
    m_fSpeed = part.m_fSpeed;
    return true;
}

void Tavik_ServerEntity_EnvTextureAnimControl::MakeClientUpdateMessage() {
    Tavik_Msg_TextureAnimation update;
    if (!FillInUpdate(update)) {
        return;
    }
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(Tavik_Msg_TextureAnimation::kMessageID, Tavik_Msg_TextureAnimation::kDataSize, 0, nullptr);
    // With the pool empty this update is skipped; the heartbeat sends the values again.
    if (message == nullptr) {
        return;
    }
    // The message is still this method's to release until it is sent, so a failed write has to
    // destroy it.
    if (!Tavik_MessageData::Write(update, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    message->m_uDestination = Tavik_Network::ROUTE_ALL_CLIENTS;
    message->m_uSource = m_uGuid;
    Tavik_Network::Send(message, true, true);
}

bool Tavik_ServerEntity_EnvTextureAnimControl::FillInUpdate(Tavik_Msg_TextureAnimation& update) const {
    // Hash 0 stands for no animation; the update is left untouched and the caller sends nothing.
    if (m_uAnimationHash == 0) {
        return false;
    }
    // Only the low byte of the sequence travels, so 258 would arrive as 2, while the member keeps
    // the full value for saving.
    update.m_uAnimationHash = m_uAnimationHash;
    update.m_sSpeedTimes100 = Tavik_Msg_TextureAnimation::EncodeSpeed(m_fSpeed);
    // The message has one byte for the sequence.
    update.m_ucSequence = static_cast<uint8_t>(m_uSequence & 0xFFu);
    return true;
}
