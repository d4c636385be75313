/*
 * Aims and fires a foot soldier's gun at the player and works out the push that throws his ragdoll
 * off the train. StateDefault places the gun first, then asks it to fire, then updates it.
 * SetRagdollInitialImpulse compares the rider's place with the train's centre to choose the side
 * he falls to.
 */
#include "game/vehicles/KX_ServerEntity_WaveNPC_DuzarerRiderDismounted.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/weapons/KX_Weapon.h"

KX_ServerEntity_WaveNPC_DuzarerRiderDismounted::KX_ServerEntity_WaveNPC_DuzarerRiderDismounted(
    KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex, int32_t animationIndex, uint32_t animationMode,
    float animationStart, uint32_t guid)
    : Tavik_Entity_Server(guid),
      KX_ServerEntity_WaveNPC(actor, skinIndex, animationIndex, animationMode, animationStart, guid) {
    SetUpArmedKind(kKind, false, kWeaponID);
}

void KX_ServerEntity_WaveNPC_DuzarerRiderDismounted::StateDefault() {
    if (m_pxServerWeapon == nullptr) {
        return;
    }
    uint32_t playerGuid = 0;
    Tavik_Vector_3 muzzle;
    Tavik_Vector_3 aimPoint;
    if (FindPlayerTargetFromBelow(kMuzzleHeight, muzzle, playerGuid, aimPoint)) {
        m_pxServerWeapon->SetPositionAndOrientation(muzzle, FacingDirection(aimPoint - muzzle));
        // Only the trigger depends on the cutscene's permission: the gun follows the player even
        // while firing is disabled.
        if (m_bFiringEnabled && m_pxServerWeapon->IsReadyToFire()) {
            m_pxServerWeapon->RequestPrimaryFire();
        }
    }
    // Runs without a player too, so the gun's own state keeps advancing.
    m_pxServerWeapon->Update();
}

void KX_ServerEntity_WaveNPC_DuzarerRiderDismounted::SetRagdollInitialImpulse(Tavik_Vector_3& out,
                                                                              const Tavik_Vector_3& in) const {
    KX_ServerEntity_Cutscene_Actor_SimpleVehicle* const train = KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_pxThis;
    const Tavik_Cutscene_Actor* const trainActor = train != nullptr ? train->GetActor() : nullptr;
    if (trainActor == nullptr) {
        out = in;
        return;
    }
    const Tavik_Dynamic_Object* const body = train->GetDynamicObject();
    const Tavik_Bounding_Box& box = body->GetBoundingBox();
    // The body's box already sits where the body is: its middle is the train's centre.
    const Tavik_Vector_3 centre(0.5f * (box.minX + box.maxX), 0.5f * (box.minY + box.maxY),
                                0.5f * (box.minZ + box.maxZ));
    // The centre stands in when the client half has no usable bone; the offset is then zero and
    // the throw goes to the positive side.
    Tavik_Vector_3 rider = centre;
    if (const KX_ClientEntity_WaveNPC* const client = KX_ClientEntity_WaveNPC::FindEntity(GetGuid())) {
        Tavik_Vector_3 bone;
        if (!client->IsDestroyed() && client->GetAnimation() != nullptr &&
            client->GetAnimation()->GetBoneLocation(0, &bone, nullptr, false)) {
            rider = client->GetCurrentOrientation() * bone + client->GetCurrentPosition();
        }
    }
    const Tavik_Vector_3 side = trainActor->GetOrientation().GetColumn(0);
    // Only the sign of the offset along the train's side axis counts: 2 units to the negative side
    // gives -1 and a sideways push of -1.25, and so does half a unit.
    const float sign = (rider - centre).Dot(side) < 0.0f ? -1.0f : 1.0f;
    out = side * (kThrowSideways * sign);
    // Negative y is up, so subtracting lifts him.
    out.y -= kThrowUpwards;
    // The hit's push is read after out has been written, so the caller must pass two separate
    // vectors.
    out = out + in;
}
