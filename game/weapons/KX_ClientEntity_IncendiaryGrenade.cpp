/*
 * Makes an incendiary grenade's twin from an update that reads whole; the grenade base then runs
 * the tick and the trail, asking this class for the trail's template.
 */
#include "game/weapons/KX_ClientEntity_IncendiaryGrenade.h"

#include <new>

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"

KX_ClientEntity_IncendiaryGrenade::KX_ClientEntity_IncendiaryGrenade(const Tavik_Message& message)
    : KX_ClientEntity_Grenade(message, kClassification) {}

KX_ClientEntity_IncendiaryGrenade* KX_ClientEntity_IncendiaryGrenade::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_Projectile_ClientUpdate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_IncendiaryGrenade* const grenade = new (std::nothrow) KX_ClientEntity_IncendiaryGrenade(*message);
    if (grenade != nullptr) {
        // With false the fired-by-player byte is not taken and the flag keeps its default; this
        // class's trail does not depend on it.
        grenade->StartGrenadeFromMessage(*message, false);
    }
    return grenade;
}
