/*
 * Drives an arm cannon from a fixed statistics row and throws its casings from a marker on the
 * owner's animated body. It borrows the sound table and the casing speed draw of
 * KX_Weapon_SupportArmourCannon, so a change to either there is felt here as well.
 */
#include "game/weapons/KX_Weapon_TacticalArmourCannon.h"

#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/entities/KX_ClientEntity_ShellCasing.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_SupportArmourCannon.h"

const KX_WeaponStatistics KX_Weapon_TacticalArmourCannon::s_xStatistics = {
    KX_Weapon_Tabled::kEndlessClip, 40.0f, 1.0f, 0.2f, 0.035f, 0.01f, 0.0f, 4, 2.0f, 12.5f, 20.0f, -1, -1, 2.0f,
    0, 0, 0, 0xF8E74051u};
const KX_DamageBlock KX_Weapon_TacticalArmourCannon::s_xDamage(25.0f, 0.0f, 0.0f, 0.0f, 0.0f);

KX_Weapon_TacticalArmourCannon::KX_Weapon_TacticalArmourCannon(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_TACTICAL_ARMOUR_CANNON, s_xStatistics, s_xDamage,
                       KX_Weapon_SupportArmourCannon::s_axCannonSounds) {}

void KX_Weapon_TacticalArmourCannon::GetTracerFireParams(float /*distance*/, uint32_t& beamTemplate, float& /*speed*/,
                                                         float& streak) const {
    SetTracer(2, 3.0f, beamTemplate, streak);
}

void KX_Weapon_TacticalArmourCannon::CreateShellCasing() {
    KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    // The suit's own skinned body carries the marker (the physical object's shape has no skin).
    const Tavik_Animation* const animation = owner != nullptr ? owner->GetPosableAnimation() : nullptr;
    Tavik_Vector_3 local;
    Tavik_Matrix_3x3 localOrientation;
    // A missing owner leaves the animation null, so passing this test also proves the owner valid
    // for the code below. Unlike the support cannon, this one throws no casing when the marker is
    // missing.
    if (animation == nullptr || !animation->GetMarkerLocationFromHash(kCasingMarker, &local, &localOrientation, false)) {
        return;
    }
    const Tavik_Matrix_3x3 actor = owner->GetCurrentOrientation();
    // The marker is given relative to the body, so it is turned by the actor's orientation first
    // and moved to the actor's position afterwards.
    const Tavik_Vector_3 position = actor * local + owner->GetCurrentPosition();
    const Tavik_Matrix_3x3 world = actor * localOrientation;
    const Tavik_Vector_3 velocity = world.GetColumn(2) * KX_Weapon_SupportArmourCannon::DrawCasingSpeed();
    // A quarter turn about the marker's own y axis.
    const Tavik_Matrix_3x3 quarterTurn(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    // The turn is multiplied on the right so that it acts in the marker's frame. It changes only
    // how the casing is turned; the velocity was taken from the unturned matrix.
    KX_ClientEntity_ShellCasing::Create(kCasingModel, world * quarterTurn, position, velocity, true, 5.0f, 2.0f);
}
