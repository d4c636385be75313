#include "game/machines/KX_ClientEntity_TakeFocusObject.h"

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/machines/KX_Msg_TakeFocus.h"

Tavik_Hashed_List<KX_ClientEntity_TakeFocusObject> KX_ClientEntity_TakeFocusObject::s_xList(4);

KX_ClientEntity_TakeFocusObject::KX_ClientEntity_TakeFocusObject(const Tavik_Message& message, uint16_t classification)
    : KX_ClientEntity_UsableStaticObject(message, classification) {
    s_xList.AddToList(this);
}

KX_ClientEntity_TakeFocusObject::~KX_ClientEntity_TakeFocusObject() { s_xList.Remove(this); }

KX_ClientEntity_TakeFocusObject* KX_ClientEntity_TakeFocusObject::FindEntity(uint32_t guid) {
    return guid == kHolderNone ? nullptr : s_xList.FindObject(guid);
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

void KX_ClientEntity_TakeFocusObject::SendReturnFocusMessage() { SendTakeFocusMessage(kHolderNone); }
