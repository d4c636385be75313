/*
 * Specialises the static prop so that a hit activates an effect already placed in the level, found
 * by GUID. Creation follows the static object's path: check the message, construct, then let the
 * inherited handler apply it.
 */
#include "game/entities/KX_ClientEntity_Shield.h"

#include <new>

#include "engine/entities/Tavik_ClientEntity_PFX_Effect.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"

KX_ClientEntity_Shield::KX_ClientEntity_Shield(bool interpolate) : KX_ClientEntity_StaticObject(interpolate) {
    // The base constructor has already written its own classification, 7, so this has to come
    // after it.
    m_usClassification = kClassification;
}

KX_ClientEntity_Shield::~KX_ClientEntity_Shield() = default;

KX_ClientEntity_Shield* KX_ClientEntity_Shield::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_StaticObject_ClientUpdate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_Shield* const object = new (std::nothrow) KX_ClientEntity_Shield(false);
    if (object != nullptr) {
        // The handler's result is not looked at, and it may already have marked a dead, shapeless
        // shield as destroyed, so a non-null return does not promise a live one.
        object->HandleMessage(message);
    }
    return object;
}

void KX_ClientEntity_Shield::MakeImpactEffect(KX_WEAPON_ID /*weapon*/, const Tavik_Vector_3& /*hitPosition*/,
                                              const Tavik_LOS_InputData& /*input*/,
                                              const Tavik_LOS_OutputData& /*output*/, uint32_t /*value*/,
                                              bool /*flag*/) {
    // The lookup skips destroyed effects.
    if (Tavik_ClientEntity_PFX_Effect* const effect = Tavik_ClientEntity_PFX_Effect::s_xList.FindObject(kHitEffectGuid)) {
        effect->Activate(true);
    }
}
