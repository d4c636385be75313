/*
 * Keeps an objective marker's state, saves it in a versioned record and tells players and client
 * halves about it. Messages drive the state: activation and completion change it, log it and send
 * a HUD text, while counter messages only add to a number. Completion is final as far as messages
 * go, since activation is ignored afterwards. Loading accepts older layouts and converts them to
 * the present members, and saving always writes kRecordVersion. FillUpdate copies the whole state
 * into each client update, so an update does not depend on earlier ones.
 */
#include "game/entities/KX_ServerEntity_MarkerPoint.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_Connection.h"
#include "game/entities/KX_Msg_MarkerPoint_Update.h"
#include "game/player/KX_Msg_PlayerEvents.h"

namespace {

constexpr uint32_t kLogFlags = 0x1;

// The record behind its version word. Version 1 ends with one word packing the state (bit 31) and two
// flags; version 2 has no counter.
struct MarkerRecord {
    // One field list serves reading and writing, so the order here is the stored layout. After the
    // version word, version 1 takes 12 + 12 + 4 + 16 + 4 = 48 bytes, version 2 takes 60, and
    // version 3, with the counter, 64.
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPosition, m_xOffset, m_uFollowedGuid, m_afColour);
        const uint32_t version = archive.GetVersion();
        if (version == 1) {
            archive(m_uPackedState);
            return;
        }
        archive(m_uObjectiveNumber, m_uObjectiveText);
        if (version >= 3) {
            archive(m_iCounter);
        }
        archive(m_uState, m_uFlags);
    }

    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xOffset;
    uint32_t m_uFollowedGuid = 999;
    float m_afColour[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    uint32_t m_uObjectiveNumber = 0;
    uint32_t m_uObjectiveText = 0;
    int32_t m_iCounter = 0;
    uint32_t m_uState = 0;
    uint32_t m_uFlags = 0;
    // Filled by version 1 only; the other versions store state and flags as separate words.
    uint32_t m_uPackedState = 0;
};

}  // namespace

KX_ServerEntity_MarkerPoint::KX_ServerEntity_MarkerPoint(uint32_t guid) : Tavik_Entity_Server(guid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_MarkerPoint::~KX_ServerEntity_MarkerPoint() = default;

KX_ServerEntity_MarkerPoint* KX_ServerEntity_MarkerPoint::CreateFromChunkBuffer(uint32_t guid,
                                                                                Tavik_Chunk_Stream& data) {
    KX_ServerEntity_MarkerPoint* const marker = new (std::nothrow) KX_ServerEntity_MarkerPoint(guid);
    if (marker == nullptr) {
        data.SetError();
        return nullptr;
    }
    if (!marker->ReadRecord(data)) {
        data.SetError();
        delete marker;
        return nullptr;
    }
    return marker;
}

// ---- Level and save data ---------------------------------------------------------------------------------

template <class Cursor>
bool KX_ServerEntity_MarkerPoint::ReadRecord(Cursor& cursor) {
    Tavik_Field_U32 versionWord;
    // ReadRecord only reports failure; its callers put the cursor in error.
    if (cursor.IsInError() || !Tavik_FieldList::Read(cursor, versionWord)) {
        return false;
    }
    const uint32_t version = versionWord.m_xValue;
    // Version 0 ends here too. Nothing beyond the version word is consumed, and the caller sees
    // success, so a newly created marker keeps its defaults.
    if (version < 1 || version > kRecordVersion) {
        // A layout this build does not know: the marker keeps what it has.
        return true;
    }
    // The fields go into a local record, so a short one fails before any member of the marker has
    // changed.
    MarkerRecord record;
    if (!Tavik_FieldList::Read(cursor, record, version)) {
        return false;
    }
    m_xPosition = record.m_xPosition;
    m_xOffset = record.m_xOffset;
    m_uFollowedGuid = record.m_uFollowedGuid;
    for (int component = 0; component < 4; ++component) {
        m_afColour[component] = record.m_afColour[component];
    }
    if (version == 1) {
        // Bit 31 is the state (active or not); bits 30 and 29 are the two flags one place higher.
        const uint32_t packed = record.m_uPackedState;
        // A packed word of 0xA0000000 has bits 31 and 29 set: the marker is active with
        // FLAG_OWN_COLOUR and without FLAG_TURN_WITH_ENTITY. FLAG_CARRIED has no bit in this
        // layout and ends up clear.
        m_uState = (packed & 0x80000000u) != 0 ? STATE_ACTIVE : STATE_INACTIVE;
        m_uFlags = ((packed & 0x40000000u) != 0 ? FLAG_TURN_WITH_ENTITY : 0u) |
                   ((packed & 0x20000000u) != 0 ? FLAG_OWN_COLOUR : 0u);
        // Version 1 has no such fields. They are cleared so that a marker being reloaded does not
        // keep its earlier values.
        m_uObjectiveNumber = 0;
        m_uObjectiveText = 0;
        m_iCounter = 0;
        return true;
    }
    m_uObjectiveNumber = record.m_uObjectiveNumber;
    m_uObjectiveText = record.m_uObjectiveText;
    m_iCounter = version >= 3 ? record.m_iCounter : 0;
    m_uState = record.m_uState;
    m_uFlags = record.m_uFlags;
    return true;
}

bool KX_ServerEntity_MarkerPoint::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    if (!ReadRecord(reader)) {
        reader.SetError();
        return false;
    }
    return true;
}

bool KX_ServerEntity_MarkerPoint::FillInChunkBuffer(Tavik_DataWriter& writer) {
    MarkerRecord record;
    record.m_xPosition = m_xPosition;
    record.m_xOffset = m_xOffset;
    record.m_uFollowedGuid = m_uFollowedGuid;
    for (int component = 0; component < 4; ++component) {
        record.m_afColour[component] = m_afColour[component];
    }
    record.m_uObjectiveNumber = m_uObjectiveNumber;
    record.m_uObjectiveText = m_uObjectiveText;
    record.m_iCounter = m_iCounter;
    record.m_uState = m_uState;
    record.m_uFlags = m_uFlags;
    // The version word and the field list must use the same constant, because ReadRecord chooses
    // the layout from that word.
    return Tavik_FieldList::Write(writer, Tavik_Field_U32{kRecordVersion}) &&
           Tavik_FieldList::Write(writer, record, kRecordVersion);
}

// ---- Messages --------------------------------------------------------------------------------------------

bool KX_ServerEntity_MarkerPoint::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return Tavik_Entity_Server::HandleMessage(message);
    }
    switch (message->m_usID) {
        case kMessageActivate:
            // A complete marker swallows the message without a log line or text. Activating a
            // marker that is already active logs and sends the text again.
            if (m_uState != STATE_COMPLETE) {
                m_uState = STATE_ACTIVE;
                KX_Connection::Log(kLogFlags, u"Marker point %u is active: objective %u", GetGuid(), m_uObjectiveNumber);
                SendText(kTextActive);
            }
            return true;
        case kMessageComplete:
            // Accepted from any state, so a marker can complete without having been active, and a
            // repeated message sends the text again.
            m_uState = STATE_COMPLETE;
            KX_Connection::Log(kLogFlags, u"Marker point %u is complete: objective %u", GetGuid(), m_uObjectiveNumber);
            SendText(kTextComplete);
            return true;
        case kMessageDeactivate:
            // Reported as handled although the state stays as it is, so the base class never sees
            // this message.
            return true;
        case kMessageCounter: {
            KX_Msg_MarkerPoint_Counter counter;
            // An unreadable payload or a non-zero word leaves the counter alone, yet the message
            // still counts as handled. The sum is not clamped, and reaching a number triggers
            // nothing here.
            if (Tavik_MessageData::Read(*message, counter) && counter.m_uWord == 0) {
                m_iCounter += counter.m_iAmount;
            }
            return true;
        }
        default:
            return Tavik_Entity_Server::HandleMessage(message);
    }
}

// Until Send is called the message belongs to this method, which is why a failed write has to
// destroy it.
void KX_ServerEntity_MarkerPoint::SendText(uint32_t textId) const {
    // The HUD text is the players' own message: the payload is the one their client actor reads.
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_PlayerHUDText::kMessageID,
                                                                KX_Msg_PlayerHUDText::kDataSize, 0, nullptr);
    if (message == nullptr) {
        // The state change stands without its text.
        return;
    }
    KX_Msg_PlayerHUDText text;
    text.m_xValue = textId;
    if (!Tavik_MessageData::Write(text, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    message->m_uDestination = Tavik_Network::ROUTE_ALL_PLAYERS;
    message->m_uSource = GetGuid();
    // The text is sent once per accepted message and nothing here repeats it, so it is flagged
    // reliable. MakeClientUpdateMessage does not set this flag.
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Tavik_Network::Send(message, true, true);
}

void KX_ServerEntity_MarkerPoint::FillUpdate(KX_Msg_MarkerPoint_Update& update) const {
    update.m_xPosition = m_xPosition;
    update.m_xOffset = m_xOffset;
    update.m_uFollowedGuid = m_uFollowedGuid;
    // The four colour floats travel as one packed word.
    update.m_uPackedColour = KX_Msg_MarkerPoint_Update::PackColour(m_afColour);
    update.m_uObjectiveNumber = m_uObjectiveNumber;
    update.m_uObjectiveText = m_uObjectiveText;
    update.m_iCounter = m_iCounter;
    update.m_uState = m_uState;
    // Each flag bit is sent as a plain 0 or 1 in a field of its own, so the update carries no flag
    // word.
    update.m_ucTurnWithEntity = (m_uFlags & FLAG_TURN_WITH_ENTITY) != 0 ? 1 : 0;
    update.m_ucOwnColour = (m_uFlags & FLAG_OWN_COLOUR) != 0 ? 1 : 0;
    update.m_ucCarried = (m_uFlags & FLAG_CARRIED) != 0 ? 1 : 0;
}

void KX_ServerEntity_MarkerPoint::MakeClientUpdateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_MarkerPoint_Update::kMessageID, KX_Msg_MarkerPoint_Update::kDataSize, kClassification, nullptr);
    // Without a message this update is skipped and the marker's state is unaffected.
    if (message == nullptr) {
        return;
    }
    KX_Msg_MarkerPoint_Update update;
    FillUpdate(update);
    if (!Tavik_MessageData::Write(update, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
    // The source is the marker's own GUID, set only once the payload has been written
    // successfully.
    message->m_uSource = GetGuid();
    Tavik_Network::Send(message, true, true);
}
