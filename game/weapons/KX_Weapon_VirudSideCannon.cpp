/*
 * Throws the side gun's shell casings and turns its reported hits into small explosions. Casings
 * take their start from the gun emplacement and part of their speed from the owner. A hit report
 * is acted on only by server or AI copies of the weapon, which make the blast, the impact effect
 * and, if asked for, a tracer message.
 */
#include "game/weapons/KX_Weapon_VirudSideCannon.h"

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Damage_System.h"
#include "game/entities/KX_ClientEntity_Ephemeron.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_VirudSideCannon::s_xStatistics = {
    KX_Weapon_Tabled::kEndlessClip, 500.0f, 0.0f, 1.0f / 6.0f, 0.0f, 0.0f, 1.0f, 8, 1.0f, 17.0f, 25.0f, 10, 30, 1.5f,
    0, 0, 0, 0xb5b45a3du};
const KX_DamageBlock KX_Weapon_VirudSideCannon::s_xDamage(0.0f, 25.0f, 0.0f, 0.0f, 5.0f);

KX_Weapon_VirudSideCannon::KX_Weapon_VirudSideCannon(uint32_t ownerGuid)
    : KX_Weapon_SentryGun_Cannon(ownerGuid, KX_WEAPON_VIRUD_SIDE_CANNON, s_xStatistics, s_xDamage) {}

void KX_Weapon_VirudSideCannon::CreateShellCasing() {
    const KX_ClientEntity_GunEmplacement* const gun = GetEmplacement();
    if (gun == nullptr) {
        return;
    }
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    Tavik_Vector_3 direction;
    gun->GetShellCasingPosAndOri(position, orientation, direction);
    const float length = direction.Length();
    // Reduces the direction to unit length. A direction of almost no length would mean dividing by
    // zero, so the casing then starts with no speed of its own.
    Tavik_Vector_3 velocity = length > 1e-15f ? direction * (1.0f / length) : Tavik_Vector_3();
    if (const KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid)) {
        Tavik_Vector_3 ownerVelocity;
        owner->GetCurrentVelocity(ownerVelocity);
        // Three quarters of the owner's velocity is added, so a casing from a dropship moving at
        // 20 gets 15 along its path on top of the throw.
        velocity = velocity + ownerVelocity * 0.75f;
    }
    KX_ClientEntity_Ephemeron::Create(kCasingShape, orientation, position, velocity, false, 5.0f, 2.0f, 0.25f);
}

bool KX_Weapon_VirudSideCannon::HandleHitMessage(const Tavik_Message* message) {
    // False leaves the message unhandled by this copy; every later exit returns true.
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) == 0) {
        return false;
    }
    KX_Msg_WeaponHit hit;
    // A report that is not whole is taken without effect.
    if (!Tavik_MessageData::Read(*message, hit)) {
        return true;
    }
    // Runs from the weapon to the hit and is not normalised, so its length is the distance between
    // them.
    const Tavik_Vector_3 direction = hit.m_xHitPoint - m_xPosition;
    Tavik_Vector_3 normal;
    Tavik_NetMsg_Data_CompressedNormal::From16Bits(hit.m_usNormal, &normal);
    // Set before the decoy test, so a decoy's shot still counts as a fired round.
    m_uFlags |= FLAG_ROUND_FIRED;
    if (IsServer()) {
        const KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(m_uOwnerGuid);
        // A holo decoy's report ends here, with no blast, impact effect or tracer.
        if (player != nullptr && player->IsHoloDecoy()) {
            return true;
        }
    }
    KX_Damage_System::CreateExplosion(hit.m_xHitPoint, direction, kBlastRadius, *GetDamage(), hit.m_uEntityGUID,
                                      m_uOwnerGuid, static_cast<KX_WEAPON_ID>(hit.m_ucWeapon), kGuidNone);
    KX_SpecialFX_System::MakeGlobalImpactPFX(kImpactEffect, hit.m_xHitPoint, normal, normal, kGuidNone, 4, 0xF);
    if (hit.HasTracer()) {
        // The creation can yield null, in which case the tracer is dropped and the hit still
        // counts as handled.
        if (Tavik_Message* const tracer = KX_Msg_CreateTracerFire::CreateMsgAndFillInData(hit.m_xHitPoint, GetType())) {
            SendMessageFromOwner(tracer, Tavik_Network::ROUTE_CLIENT_ENTITY);
        }
    }
    return true;
}
