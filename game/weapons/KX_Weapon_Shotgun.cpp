/*
 * Fires blasts of several pellets from a single round of ammunition use. FireRound does the shared
 * firing effects on every copy, then on the copy that owns the shot spends ammunition and, for
 * each pellet, takes a direction from GetRoundTrajectory, traces it with CastPellet and sends a
 * hit message. Statistics and recoil are handled once after the loop. Reserve shells live in the
 * player's inventory, not in the weapon.
 */
#include "game/weapons/KX_Weapon_Shotgun.h"

#include "engine/net/Tavik_Message.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Material_System.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_WeaponID.h"

const float KX_Weapon_Shotgun::s_fRange = 40.0f;
const uint32_t KX_Weapon_Shotgun::s_uClipSize = 12;
const float KX_Weapon_Shotgun::s_fReloadTime = 0.5f;
const float KX_Weapon_Shotgun::s_fRateOfFire = 1.0f;
const float KX_Weapon_Shotgun::s_fMaxRecoil = 0.04f;
const float KX_Weapon_Shotgun::s_fRecoilIncreasePerRound = 0.0125f;
const float KX_Weapon_Shotgun::s_fRecoilCoolOffRate = 0.04f;
const float KX_Weapon_Shotgun::s_fBurstFireDelay = 1.0f;
const float KX_Weapon_Shotgun::s_fIdealCombatRange = 17.0f;
const float KX_Weapon_Shotgun::s_fMaxCombatRange = 25.0f;
const float KX_Weapon_Shotgun::s_fNPCBurstPause = 1.5f;
const KX_DamageBlock KX_Weapon_Shotgun::s_xDamage(3.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_Shotgun::s_axWeaponSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0}, {1317, false, 1.0f, 0.01f, 1}, {0, false, 1.0f, 0.0f, 0}, {1312, false, 1.0f, 0.0f, 1},
    {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0},     {0, false, 1.0f, 0.0f, 0}};
const uint32_t KX_Weapon_Shotgun::s_auShotgunWeaponAnims[NUM_BASE_STATES] = {
    0x1C983B69u, 0x59544E73u, 0x1C983B69u, 0x1C983B69u, 0x1C983B69u, 0x1C983B69u, 0x1C983B69u};
const uint32_t KX_Weapon_Shotgun::g_auShotgunSecondaries[NUM_BASE_STATES] = {0, 11, 0, 0, 0, 0, 0};

namespace {

constexpr int32_t kImpactFlags = 0x0F;

}  // namespace

// KX_Weapon is a virtual base, so the most derived class constructs it and this initialiser is
// skipped when the shotgun is itself a base. The body still runs then, and sets the three tables.
KX_Weapon_Shotgun::KX_Weapon_Shotgun(uint32_t ownerGuid) : KX_Weapon(ownerGuid, KX_WEAPON_SHOTGUN) {
    m_pxSoundTable = s_axWeaponSounds;
    m_puOwnerAnims = g_auShotgunSecondaries;
    m_puWeaponAnims = s_auShotgunWeaponAnims;
}

uint32_t KX_Weapon_Shotgun::GetAmmoInInventory() const {
    // A copy that is not the local player's gets the kNoInventoryAmmo marker, while a player whose
    // inventory cannot be found gets 0, so the two cases stay distinct.
    if (!IsPlayer()) {
        return kNoInventoryAmmo;
    }
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr;
    return inventory != nullptr ? inventory->GetNumInInventory(KX_Player_Dazidi::INV_SHOTGUN_AMMO) : 0u;
}

void KX_Weapon_Shotgun::SetAmmoInInventory(uint32_t rounds) {
    if (!IsPlayer()) {
        return;
    }
    KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    if (KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr) {
        inventory->SetNumInInventory(KX_Player_Dazidi::INV_SHOTGUN_AMMO, rounds, false);
    }
}

void KX_Weapon_Shotgun::GetRoundTrajectory(Tavik_Vector_3& direction) {
    KX_Weapon::GetRoundTrajectory(direction);
    // Runs once per pellet, so each pellet draws its own direction around the one the base gives.
    direction = direction.ChooseRandomDirectionInCone(GetBlastSpreadAngle(), 0.0f);
}

void KX_Weapon_Shotgun::GetRecoilCameraParams(float& amplitude, float& frequency, float& duration,
                                              bool /*reduced*/) const {
    amplitude = 0.04f;
    frequency = 9.0f;
    duration = 0.35f;
}

Tavik_LOS_OutputData KX_Weapon_Shotgun::CastPellet(const Tavik_LOS_InputData& input) {
    // The shared record is overwritten by the next cast: keep a copy.
    return *Tavik_LOS::TestAgainstEverything(input);
}

bool KX_Weapon_Shotgun::FireRound() {
    m_uFlags |= FLAG_ROUND_FIRED;
    m_fMuzzleFlashTimer = 0.1f;
    MakeGunshotSoundForAI();
    // These copies have already set the flag, flash timer and gunshot noise above, and stop before
    // ammunition and tracing. That keeps a shot from being traced and reported by more than one
    // kind of copy.
    if (IsServer() || (!IsPlayer() && !IsAI())) {
        return true;
    }
    if (m_uAmmoInWeapon == 0) {
        return false;
    }
    // The blast spends the usage once, whatever the pellets.
    const uint32_t usage = GetAmmoUsagePerShot();
    // The count is unsigned, so it is held at 0: a usage of 2 with 1 round left would otherwise
    // wrap to a huge number.
    m_uAmmoInWeapon = usage < m_uAmmoInWeapon ? m_uAmmoInWeapon - usage : 0u;
    bool anyHit = false;
    // The local player's copy knows where its muzzle is (its render pass keeps it); an NPC's copy on the
    // server is never rendered, so nothing keeps a muzzle for it and its pellets leave from the gun.
    const Tavik_Vector_3 origin = IsPlayer() ? m_xMuzzlePosition : m_xPosition;
    const uint32_t pellets = GetNumPelletsInBlast();
    for (uint32_t pellet = 0; pellet < pellets; ++pellet) {
        Tavik_Vector_3 direction;
        GetRoundTrajectory(direction);
        Tavik_LOS_InputData input;
        input.Initialise(origin, direction, m_uOwnerGuid, GetRange());
        const Tavik_LOS_OutputData output = CastPellet(input);
        const uint32_t entity = output.m_uEntityGUID;
        // A pellet that met neither an entity nor the environment has no hit point, so it sends no
        // message.
        if (entity == 0 && !output.m_bHitEnvironment) {
            continue;
        }
        const Tavik_Vector_3 point = origin + direction * output.m_fDistance;
        if (entity == 0) {
            // Only the effect is limited to the local player; the environment hit is still
            // reported below, with entity 0.
            if (IsPlayer()) {
                KX_SpecialFX_System::MakeLocalImpactPFX(KX_Material_System::GetImpactEffectFromMaterialID(output.m_sMaterial),
                                                        point, direction, output.m_xNormal, 0, kImpactFlags);
            }
        } else {
            // Counts entities only, so a blast that strikes nothing but walls is registered as a
            // miss.
            anyHit = true;
            // The entity may not be in this list. The effect is then left out, but the message
            // still goes out with its GUID.
            if (KX_ClientEntity_HittableObject* const hit = KX_ClientEntity_HittableObject::s_xList.FindObject(entity)) {
                hit->MakeImpactEffect(static_cast<KX_WEAPON_ID>(GetType()), point, input, output, m_uOwnerGuid,
                                      IsPlayer());
            }
        }
        const uint32_t bone = output.m_iPart < 0 ? 0u : static_cast<uint32_t>(output.m_iPart);
        // A negative part means no bone, but a sub-part can be a hash that reads as negative, so
        // here only -1 means none.
        const uint32_t attachment = output.m_iSubPart == -1 ? 0u : static_cast<uint32_t>(output.m_iSubPart);
        if (Tavik_Message* const message =
                KX_Msg_WeaponHit::CreateMsgAndFillInData(this, point, output.m_xNormal, entity, attachment, bone,
                                                         output.m_sMaterial, false, GetType(), KX_Msg_WeaponHit::kNoExtra)) {
            SendMessageFromOwner(message, m_uOwnerGuid);
        }
    }
    // One call for the whole blast: three hits out of eight pellets count as one shot that hit.
    if (IsPlayer() && KX_Settings::s_eGameType == 0) {
        KX_GameStats::RegisterShotFired(m_uOwnerGuid, anyHit);
    }
    // Raised after the loop and once per blast, so it cannot affect the pellets just traced and
    // does not grow with their number.
    m_fRecoil += GetRecoilIncreasePerRound();
    AddRecoilFX(false);
    return true;
}
