#include "game/entities/KX_ClientEntity_UsableStaticObject.h"

#include <new>

#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/entities/KX_Msg_UsableStaticObject_ClientUpdate.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"

Tavik_Hashed_List<KX_ClientEntity_UsableStaticObject> KX_ClientEntity_UsableStaticObject::s_xList(4);

KX_ClientEntity_UsableStaticObject::KX_ClientEntity_UsableStaticObject(const Tavik_Message& message)
    : KX_ClientEntity_UsableStaticObject(message, kClassification) {}

// Placed directly by its updates (no interpolation) until it is seen riding a parent.
KX_ClientEntity_UsableStaticObject::KX_ClientEntity_UsableStaticObject(const Tavik_Message& message,
                                                                       uint16_t classification)
    : KX_ClientEntity_StaticObject(false), KX_ClientEntity_UsableObject() {
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : classification;
    s_xList.AddToList(this);
    // Called by name: a constructor reaches only its own class's handler, and the create message is this
    // class's to read.
    KX_ClientEntity_UsableStaticObject::HandleMessage(&message);
}

KX_ClientEntity_UsableStaticObject::~KX_ClientEntity_UsableStaticObject() { s_xList.Remove(this); }

KX_ClientEntity_UsableStaticObject* KX_ClientEntity_UsableStaticObject::Create(const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_UsableStaticObject_Create>(message)) {
        return nullptr;
    }
    return new (std::nothrow) KX_ClientEntity_UsableStaticObject(*message);
}

bool KX_ClientEntity_UsableStaticObject::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageCreate: {
            KX_Msg_UsableStaticObject_Create create;
            if (Tavik_MessageData::Read(*message, create)) {
                ProcessCreateMessage(&create, message->m_fTime);
            }
            return true;
        }
        case KX_Msg_UsableStaticObject_ClientUpdate::kMessageID: {
            // A payload shorter than this kind's 68 bytes is no update at all.
            KX_Msg_UsableStaticObject_ClientUpdate update;
            if (!Tavik_MessageData::Read(*message, update)) {
                return true;
            }
            ApplyServerUsableFlags(update.m_uUsableFlags, update.m_xPhysical.m_uPhysicalObjectFlags);
            ApplyUpdate(update.m_xPhysical, message->m_fTime);
            return true;
        }
        case Tavik_PhysicalObjectMessages::kMessageDestroy:
            return KX_ClientEntity_StaticObject::HandleMessage(message);
        default:
            return false;
    }
}

// What a static object does with its update, less the markers this update does not carry (a usable
// static object's stay 0).
void KX_ClientEntity_UsableStaticObject::ApplyUpdate(const Tavik_Message_PhysicalObject_ClientUpdate& update,
                                                     float time) {
    ApplyPhysicalFlags(update.m_uPhysicalObjectFlags);
    ProcessClientUpdate(&update, time, true);
    DestroyIfEmptyAndDead();
}

void KX_ClientEntity_UsableStaticObject::ProcessCreateMessage(const KX_Msg_UsableStaticObject_Create* data,
                                                              float time) {
    if (data == nullptr) {
        return;
    }
    SetUseVolume(data->m_xUseVolume);
    SetUsePosition(data->m_xUsePosition);
    SetUseYaw(data->m_fUseYaw);
    SetUseAnims(data->m_uUseAnim, data->m_uSwitchOffAnim, data->m_uRefusedAnim);
    SetVolumeCentre(data->m_xVolumeCentre);
    // The riding bit comes with the data it describes: a create message sent while riding carries use
    // data in the object's frame, and its physical flags say so.
    ApplyServerUsableFlags(data->m_uUsableFlags, data->m_xPhysical.m_uPhysicalObjectFlags);
    m_ucPositionTaken = 0;
    ProcessClientUpdate(&data->m_xPhysical, time, true);
}

// The model is drawn once: the object is one physical object however many bases reach it, and a second
// draw would double the blending of its translucent parts.
void KX_ClientEntity_UsableStaticObject::Render() { Tavik_ClientEntity_PhysicalObject::Render(); }
