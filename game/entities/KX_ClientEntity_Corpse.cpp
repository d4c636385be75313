/*
 * Turns a static-object update message into a client entity for a body and keeps it on the class's
 * list and the updateable list for its whole life. Create checks the message, constructs the
 * entity, then feeds it the same message, since the constructor ignores its argument.
 */
#include "game/entities/KX_ClientEntity_Corpse.h"

#include <new>

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"

Tavik_Hashed_List<KX_ClientEntity_Corpse> KX_ClientEntity_Corpse::s_xList(16);

KX_ClientEntity_Corpse::KX_ClientEntity_Corpse(const Tavik_Message& /*message*/) : KX_ClientEntity_StaticObject(false) {
    m_usClassification = kClassification;
    AddToUpdateableList();
    s_xList.AddToList(this);
}

KX_ClientEntity_Corpse::~KX_ClientEntity_Corpse() {
    // Undoes the constructor's two registrations, so neither list keeps a pointer to a deleted
    // body.
    RemoveFromUpdateableList();
    s_xList.Remove(this);
}

KX_ClientEntity_Corpse* KX_ClientEntity_Corpse::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_StaticObject_ClientUpdate>(message)) {
        return nullptr;
    }
    // A failed allocation yields null, which skips HandleMessage and is returned to the caller.
    KX_ClientEntity_Corpse* const object = new (std::nothrow) KX_ClientEntity_Corpse(*message);
    if (object != nullptr) {
        object->HandleMessage(message);
    }
    return object;
}

void KX_ClientEntity_Corpse::MakeImpactEffect(KX_WEAPON_ID /*weapon*/, const Tavik_Vector_3& /*hitPosition*/,
                                              const Tavik_LOS_InputData& /*input*/,
                                              const Tavik_LOS_OutputData& /*output*/, uint32_t /*value*/,
                                              bool /*flag*/) {}
