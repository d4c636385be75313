/*
 * Keeps track of who holds a usable object and tells its client half. A take-focus message from
 * the client half sets or frees the holder, and for a player also sets the focus object on the
 * player himself. The holder then steers CanUse and decides which messages are declined in
 * HandleMessage. Holder and usable flags go out in the client update; the holder is also saved
 * ahead of the base part of the record.
 */
#include "game/machines/KX_ServerEntity_TakeFocusObject.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/machines/KX_Msg_TakeFocus.h"
#include "game/machines/KX_Msg_TakeFocusObject_ClientUpdate.h"
#include "game/player/KX_ServerActor_Player.h"

Tavik_Hashed_List<KX_ServerEntity_TakeFocusObject> KX_ServerEntity_TakeFocusObject::s_xList(4);

namespace {

// Used for writing and for the size, 4 + 4 = 8 bytes. ReadTakeFocusRecord reads the same two words
// by hand, because the version decides whether a holder follows, so a change of order here has to
// be made there too.
struct TakeFocusRecord {
    template <class Archive> void Fields(Archive& archive) { archive(m_uVersion, m_uHolder); }

    uint32_t m_uVersion = 0;
    uint32_t m_uHolder = 999;
};

}  // namespace

// The first three bases are virtual, so the most derived class supplies their arguments; those
// given here are ignored when a gun class is being built.
KX_ServerEntity_TakeFocusObject::KX_ServerEntity_TakeFocusObject(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_UsableStaticObject(guid) {
    s_xList.AddToList(this);
}

// The list holds plain pointers, so the object must leave it here or FindEntity could return a
// dead one.
KX_ServerEntity_TakeFocusObject::~KX_ServerEntity_TakeFocusObject() { s_xList.Remove(this); }

bool KX_ServerEntity_TakeFocusObject::IsLiveActor(uint32_t guid) {
    return KX_ServerEntity_Actor::s_xList.FindObject(guid, false) != nullptr;
}

bool KX_ServerEntity_TakeFocusObject::TakeFocus(uint32_t userGuid) {
    if (userGuid == kHolderNone) {
        m_uHolderGUID = kHolderNone;
        return true;
    }
    // A refused user leaves the present holder in place, so a failed hand-over does not free the
    // object.
    if (!IsLiveActor(userGuid)) {
        return false;
    }
    m_uHolderGUID = userGuid;
    return true;
}

void KX_ServerEntity_TakeFocusObject::ReturnFocus(uint32_t userGuid) {
    // A late return from a former holder must not throw out the one who has taken over since.
    if (userGuid == m_uHolderGUID) {
        m_uHolderGUID = kHolderNone;
    }
}

bool KX_ServerEntity_TakeFocusObject::CanUse(uint32_t userGuid) const {
    // While 57 holds it, 57 gets true without the base rule being asked and 58 gets false.
    if (m_uHolderGUID != kHolderNone) {
        return userGuid == m_uHolderGUID;
    }
    return KX_ServerEntity_UsableStaticObject::CanUse(userGuid);
}

void KX_ServerEntity_TakeFocusObject::Update() {
    KX_ServerEntity_UsableStaticObject::Update();
    UpdateControllerAnims();
}

bool KX_ServerEntity_TakeFocusObject::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID == KX_Msg_TakeFocus::kMessageID) {
        // Only the object's own client half may hand its focus over.
        if (message->m_uSource != GetGuid()) {
            // Refused and unreadable requests still count as handled, so they do not go on to the
            // base class.
            return true;
        }
        KX_Msg_TakeFocus request;
        if (!Tavik_MessageData::Read(*message, request)) {
            return true;
        }
        if (request.m_uUserGUID == kHolderNone) {
            // The player is looked up before ReturnFocus, which resets the holder GUID needed to
            // find him.
            if (KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(m_uHolderGUID)) {
                player->SetFocusObjectGUID(kHolderNone);
            }
            ReturnFocus(m_uHolderGUID);
        } else {
            if (KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(request.m_uUserGUID)) {
                player->SetFocusObjectGUID(GetGuid());
            }
            TakeFocus(request.m_uUserGUID);
        }
        // The reservation ends with either kind of request, even if TakeFocus refused the user.
        m_uReserverGUID = kHolderNone;
        return true;
    }
    // Addressed to the holder and offered here first: his own handling takes it.
    if (m_uHolderGUID != kHolderNone && message->m_uDestination == m_uHolderGUID) {
        return false;
    }
    const bool handled = KX_ServerEntity_UsableStaticObject::HandleMessage(message);
    if (handled && (message->m_usID == kMessageSwitchOn || message->m_usID == kMessageSwitchOff)) {
        // Switching changes the usable flags, so the client half is told at once.
        MakeClientUpdateMessage();
    }
    return handled;
}

// ---- Record ---------------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_TakeFocusObject::GetChunkBufferSize() {
    return KX_ServerEntity_UsableStaticObject::GetChunkBufferSize() + Tavik_FieldList::GetSize(TakeFocusRecord{});
}

bool KX_ServerEntity_TakeFocusObject::FillInChunkBuffer(Tavik_DataWriter& writer) { return WriteTakeFocusRecord(writer); }

bool KX_ServerEntity_TakeFocusObject::WriteTakeFocusRecord(Tavik_DataWriter& writer) {
    TakeFocusRecord record;
    record.m_uVersion = kRecordVersion;
    record.m_uHolder = m_uHolderGUID;
    // Version and holder go before the base part, in the order ReadTakeFocusRecord expects.
    return Tavik_FieldList::Write(writer, record) && KX_ServerEntity_UsableStaticObject::FillInChunkBuffer(writer);
}

bool KX_ServerEntity_TakeFocusObject::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    return ReadTakeFocusRecord(reader);
}

bool KX_ServerEntity_TakeFocusObject::ReadTakeFocusRecord(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    // Only the first layout carries the holder; a later one keeps the holder as it is.
    if (version == 0) {
        uint32_t holder = kHolderNone;
        if (!reader.ReadU32(holder)) {
            return false;
        }
        // A stored 100007 becomes 999, while 512 is kept without checking that such an actor
        // exists yet.
        m_uHolderGUID = holder >= kFirstRunTimeGuid ? kHolderNone : holder;
    }
    return KX_ServerEntity_UsableStaticObject::InitialiseFromChunkBuffer(reader);
}

// ---- Update ---------------------------------------------------------------------------------------------

void KX_ServerEntity_TakeFocusObject::FillClientUpdate(KX_Msg_TakeFocusObject_ClientUpdate& update) const {
    FillInClientUpdate(update.m_xPhysical);
    update.m_uUsableFlags = GetUsableFlags();
    update.m_uHolderGUID = m_uHolderGUID;
}

void KX_ServerEntity_TakeFocusObject::MakeClientUpdateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_TakeFocusObject_ClientUpdate::kMessageID, KX_Msg_TakeFocusObject_ClientUpdate::kDataSize,
        GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_TakeFocusObject_ClientUpdate update;
    FillClientUpdate(update);
    if (!Tavik_MessageData::Write(update, *message)) {
        // An unsent message still belongs to this method and has to be destroyed here.
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
    // Reached only after the send, so a failed create or write leaves the refused use standing for
    // a later update.
    ClearRefusedUse();
}
