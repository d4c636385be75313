/*
 * Sets up the boat bomblet as a grenade with one fixed damage block, whoever fired it, and with
 * flags that make it ignore other objects and modules.
 */
#include "game/weapons/KX_ServerEntity_BoatMortarBomblet.h"

#include "engine/physics/Tavik_Dynamic_Object.h"

const KX_DamageBlock KX_ServerEntity_BoatMortarBomblet::s_xDamage(5.0f, 130.0f, 0.0f, 0.0f, 0.0f);

KX_ServerEntity_BoatMortarBomblet::KX_ServerEntity_BoatMortarBomblet(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Grenade(kModelHash, guid, kClassification) {
    m_fTimer = kFuse;
    // The object can be absent, so its flag is set only when it exists.
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    }
    m_uPhysicalObjectFlags |= FLAG_IGNORE_MODULES;
}

KX_ServerEntity_BoatMortarBomblet::~KX_ServerEntity_BoatMortarBomblet() = default;
