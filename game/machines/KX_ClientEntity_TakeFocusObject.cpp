/*
 * Keeps the record of who holds a focus object and passes the holder's controls between the object
 * and the player. Requests go out through SendTakeFocusMessage; the result comes back as the
 * holder field of an update, which HandleMessage gives to FollowHolder, and that calls TakeFocus
 * or ReturnFocus. The holder GUID is the shared state, with 999 for free, and players and actors
 * are looked up by it at each use instead of being kept as pointers. FollowHolder has to run
 * before the base class handles the same update.
 */
#include "game/machines/KX_ClientEntity_TakeFocusObject.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_NameIDs.h"
#include "game/machines/KX_Msg_TakeFocus.h"
#include "game/machines/KX_Msg_TakeFocusObject_ClientUpdate.h"
#include "game/player/KX_ClientActor_Player.h"

Tavik_Hashed_List<KX_ClientEntity_TakeFocusObject> KX_ClientEntity_TakeFocusObject::s_xList(4);

KX_ClientEntity_TakeFocusObject::KX_ClientEntity_TakeFocusObject(const Tavik_Message& message, uint16_t classification)
    : KX_ClientEntity_UsableStaticObject(message, classification) {
    // Listed from construction to destruction, so FindEntity cannot return an object that is gone.
    s_xList.AddToList(this);
}

KX_ClientEntity_TakeFocusObject::~KX_ClientEntity_TakeFocusObject() { s_xList.Remove(this); }

KX_ClientEntity_TakeFocusObject* KX_ClientEntity_TakeFocusObject::FindEntity(uint32_t guid) {
    return guid == kHolderNone ? nullptr : s_xList.FindObject(guid);
}

int32_t KX_ClientEntity_TakeFocusObject::UserKindOfSkin(uint32_t skinHash) {
    if (skinHash == Tavik_GetHashID("tolvo_skirmer") || skinHash == KX_NameID::kGIZoru ||
        skinHash == Tavik_GetHashID("GI_Dodeza") || skinHash == Tavik_GetHashID("GI_Dazidi")) {
        return 0;
    }
    if (skinHash == KX_NameID::kRivu) {
        return 1;
    }
    if (skinHash == KX_NameID::kRivuSarge) {
        return 2;
    }
    if (skinHash == Tavik_GetHashID("gi_grunt")) {
        return 3;
    }
    return kUserKindNone;
}

KX_ClientActor_Player* KX_ClientEntity_TakeFocusObject::GetHoldingPlayer() const {
    // Null for a holder who is an actor but not a player, and for a player who has left the list,
    // so callers must test the result.
    return KX_ClientActor_Player::s_xList.FindObject(m_uHolderGUID);
}

void KX_ClientEntity_TakeFocusObject::SendTakeFocusMessage(uint32_t userGuid) {
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_TakeFocus::kMessageID, KX_Msg_TakeFocus::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    Tavik_MessageData::Write(KX_Msg_TakeFocus(userGuid), *message);
    // From the object to itself: the server twin takes it.
    Send(message, GetGuid());
}

// There is no separate release message: the same request with 999 as the user means free.
void KX_ClientEntity_TakeFocusObject::SendReturnFocusMessage() { SendTakeFocusMessage(kHolderNone); }

bool KX_ClientEntity_TakeFocusObject::TakeFocus(uint32_t userGuid) {
    if (m_uHolderGUID != kHolderNone || (GetUsableFlags() & USABLE_FLAG_ON) == 0 || userGuid == kHolderNone) {
        return false;
    }
    KX_ClientActor_Player* const player = KX_ClientActor_Player::s_xList.FindObject(userGuid);
    if (player != nullptr && player->GetTakeFocusObject() == kHolderNone) {
        m_uHolderGUID = userGuid;
        player->SetTakeFocusObject(GetGuid());
        return true;
    }
    // A player who already has an object fails the test above but can still become the holder here
    // if the actor list has his GUID; his own record of the object is then left as it was.
    if (KX_ClientEntity_Actor::s_xList.FindObject(userGuid) != nullptr) {
        m_uHolderGUID = userGuid;
        return true;
    }
    return false;
}

void KX_ClientEntity_TakeFocusObject::ReturnFocus() {
    // The lookup needs the holder GUID, so the player is released before it is cleared.
    if (KX_ClientActor_Player* const player = GetHoldingPlayer()) {
        player->SetTakeFocusObject(kHolderNone);
    }
    m_uHolderGUID = kHolderNone;
}

bool KX_ClientEntity_TakeFocusObject::CanUse(uint32_t userGuid) const {
    // Once the object is held, only the holder passes, and the base class's conditions are not
    // asked.
    if (m_uHolderGUID != kHolderNone) {
        return userGuid == m_uHolderGUID;
    }
    return KX_ClientEntity_UsableStaticObject::CanUse(userGuid);
}

void KX_ClientEntity_TakeFocusObject::Update() {
    if (KX_ClientActor_Player* const player = GetHoldingPlayer()) {
        Tavik_Vector_3 velocity;
        player->GetCurrentVelocity(velocity);
        // Only x and z count: a velocity of (0, 2, 0) does not halt him, (0.1, 0, 0) does.
        if (velocity.x != 0.0f || velocity.z != 0.0f) {
            player->HaltForFocusObject();
        }
    }
    UpdateControllerAnims();
}

// Acts on two changes, free to held and held to free. An update that repeats the holder, or names
// another while one is held, changes nothing, so a change of hands has to pass through 999.
void KX_ClientEntity_TakeFocusObject::FollowHolder(uint32_t holder) {
    if (m_uHolderGUID == kHolderNone && holder != kHolderNone) {
        KX_ClientEntity_Actor* const actor = KX_ClientEntity_Actor::s_xList.FindObject(holder);
        KX_ClientActor_Player* const player = KX_ClientActor_Player::s_xList.FindObject(holder);
        const uint32_t previousFocus = actor != nullptr ? actor->GetTakeFocusObject() : kHolderNone;
        const uint32_t previousSelection = player != nullptr ? player->GetSelectedUsableGUID() : kHolderNone;
        if (actor != nullptr) {
            actor->SetTakeFocusObject(GetGuid());
            m_iUserKind = UserKindOfSkin(actor->GetSkin());
            if (player != nullptr) {
                player->SetSelectedUsableGUID(GetGuid());
            }
        }
        // A refused take (the gun switched off) leaves the actor as he was: pointing him at a free gun
        // would hold his own controls and camera until a later update. The next update tries again.
        if (!TakeFocus(holder) && actor != nullptr) {
            actor->SetTakeFocusObject(previousFocus);
            if (player != nullptr) {
                player->SetSelectedUsableGUID(previousSelection);
            }
            m_iUserKind = kUserKindNone;
        }
    } else if (m_uHolderGUID != kHolderNone && holder == kHolderNone) {
        // ReturnFocus clears the object only for players, so any other kind of actor is cleared
        // here, while his GUID is still known.
        if (KX_ClientEntity_Actor* const actor = KX_ClientEntity_Actor::s_xList.FindObject(m_uHolderGUID)) {
            actor->SetTakeFocusObject(kHolderNone);
            if (KX_ClientActor_Player* const player = KX_ClientActor_Player::s_xList.FindObject(m_uHolderGUID)) {
                player->SetSelectedUsableGUID(kHolderNone);
            }
        }
        ReturnFocus();
        m_iUserKind = kUserKindNone;
    }
}

bool KX_ClientEntity_TakeFocusObject::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID == KX_Msg_TakeFocusObject_ClientUpdate::kMessageID) {
        // Every take-focus kind's update begins with this one: the holder lies at the same place in all.
        KX_Msg_TakeFocusObject_ClientUpdate update;
        const Tavik_MessageRead read = Tavik_MessageData::Read(*message, update);
        // A refused update ends here and counts as handled; one that merely fails to read goes on
        // to the base class without a hand-over.
        if (read.IsRefused()) {
            return true;
        }
        if (read) {
            FollowHolder(update.m_uHolderGUID);
        }
        return KX_ClientEntity_UsableStaticObject::HandleMessage(message);
    }
    // The test for 999 is needed because a free object would otherwise take a message addressed to
    // 999 as its holder's.
    if (m_uHolderGUID != kHolderNone && IsForHolder(*message)) {
        return false;
    }
    return KX_ClientEntity_UsableStaticObject::HandleMessage(message);
}

bool KX_ClientEntity_TakeFocusObject::IsForHolder(const Tavik_Message& message) const {
    // A message to a client half carries a routing code as its destination and names the half by its
    // source, the server twin that sent it; one sent to an entity by GUID names it as the destination.
    const uint32_t addressee =
        message.m_uDestination < Tavik_Network::ROUTE_COUNT ? message.m_uSource : message.m_uDestination;
    return addressee == m_uHolderGUID;
}
