/*
 * Turns an arm cannon towards the player and fires rockets from it at intervals. Update runs the
 * pause between rockets down after the base class's update, and StateDefault spends it when the
 * player is inside the aiming cone. The gun is turned and updated even when no rocket is due.
 */
#include "game/vehicles/KX_ServerEntity_WaveNPC_HeavyArmouredRivu.h"

#include "engine/core/Tavik_Timers.h"
#include "game/core/KX_Connection.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"
#include "game/weapons/KX_Weapon_SupportArmourCannon.h"

namespace {
constexpr uint32_t kLogFlags = 2;

Tavik_Vector_3 FlatUnit(const Tavik_Vector_3& vector) {
    Tavik_Vector_3 flat(vector.x, 0.0f, vector.z);
    flat.Normalise();
    return flat;
}
}  // namespace

KX_ServerEntity_WaveNPC_HeavyArmouredRivu::KX_ServerEntity_WaveNPC_HeavyArmouredRivu(
    KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex, int32_t animationIndex, uint32_t animationMode,
    float animationStart, uint32_t guid)
    : Tavik_Entity_Server(guid),
      KX_ServerEntity_WaveNPC(actor, skinIndex, animationIndex, animationMode, animationStart, guid) {
    SetUpArmedKind(kKind, true, kWeaponID);
}

void KX_ServerEntity_WaveNPC_HeavyArmouredRivu::Update() {
    KX_ServerEntity_WaveNPC::Update();
    CountDownWhileGunIsQuiet(m_fRocketTimer);
}

void KX_ServerEntity_WaveNPC_HeavyArmouredRivu::StateDefault() {
    if (m_pxServerWeapon == nullptr) {
        return;
    }
    uint32_t playerGuid = 0;
    Tavik_Vector_3 aimPoint;
    if (FindPlayerTarget(playerGuid, aimPoint)) {
        const Tavik_Matrix_3x3 facing =
            m_pxWaveActor != nullptr ? m_pxWaveActor->GetOrientation() : m_pxServerWeapon->GetOrientation();
        // The offset turns with the soldier; its negative y puts the muzzle 2.5 above his
        // position.
        const Tavik_Vector_3 muzzle = GetPosition() + facing * Tavik_Vector_3(1.75f, -2.5f, 0.0f);
        Tavik_Vector_3 direction = aimPoint - muzzle;
        direction.Normalise();
        Tavik_Matrix_3x3 aim = facing;
        // Height is left out, so only the horizontal angle counts: 45 degrees off gives 0.71 and
        // passes, 70 degrees gives 0.34 and the gun turns back to his facing.
        if (FlatUnit(direction).Dot(FlatUnit(facing.GetColumn(2))) >= kAimCone) {
            if (m_pxServerWeapon->GetType() == kWeaponID && m_fRocketTimer <= 0.0f) {
                m_fRocketTimer = kRocketInterval;
                if (auto* const cannon = dynamic_cast<KX_Weapon_SupportArmourCannon*>(m_pxServerWeapon)) {
                    cannon->FireRocketAtTarget(playerGuid);
                    KX_Connection::Log(kLogFlags, u"Wave NPC %u (%s) fires a rocket at player %u", GetGuid(),
                                       GetKindName(), playerGuid);
                }
            }
            aim = FacingDirection(direction);
        }
        // Each step covers a share of the remaining turn: at 1/60 second it is 8/60, about 13
        // percent, so the gun slows as it nears its aim.
        m_pxServerWeapon->SetPositionAndOrientation(
            muzzle, TurnTowards(m_pxServerWeapon->GetOrientation(), aim, kTurnRate * Tavik_Timers::s_fGameTime));
    }
    m_pxServerWeapon->Update();
}
