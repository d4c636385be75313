/*
 * Turns one trigger pull into a shell in two steps, joined by a weapon hit message. FireRound on
 * the firing copy spends the round and sends the muzzle position in the message's hit point and
 * the auto-aim target as its entity. HandleHitMessage on the server reads both back, has
 * SolveLaunch choose a velocity and flight time, and creates the shell. SolveLaunch relies on
 * FindLaunchSpeed, which changes the world's gravity for the length of its search. Fuse, bomblets
 * and target are set on the shell after it has been created.
 */
#include "game/weapons/KX_Weapon_GrenadeLauncher.h"

#include <cmath>

#include "engine/core/Tavik_Random.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/core/KX_Connection.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_ServerEntity_FragmentMortarShell.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"

const KX_DamageBlock KX_Weapon_GrenadeLauncher::s_xDamage(0.0f, 20.0f, 0.0f, 0.0f, 0.0f);

const KX_Weapon::StateSoundData KX_Weapon_GrenadeLauncher::s_axWeaponSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 1},    {1373, false, 1.0f, 0.01f, 1}, {0, false, 1.0f, 0.0f, 1},
    {1312, false, 1.0f, 0.0f, 1}, {0, false, 1.0f, 0.0f, 1},     {0, false, 1.0f, 0.0f, 1},
    {0, false, 1.0f, 0.0f, 1},
};

Tavik_Hashed_List<KX_ClientEntity_HittableObject> KX_Weapon_GrenadeLauncher::s_xGrenadeLauncherTargetList(32);

namespace {

// Stands for no entity in this file: SolveLaunch skips the target lookup for it, and a player
// whose parent has this GUID is not riding anything.
constexpr uint32_t kNoGuid = 999;
constexpr uint32_t kMuzzleMarker = 0xC0AA4661u;
constexpr float kMuzzleFlashTime = 0.1f;
constexpr uint32_t kLogFlags = 0x1;

// The position of the local player's muzzle marker; false (the position untouched) when the owner is no
// local player or his model has no such marker.
bool LocalMuzzle(uint32_t ownerGuid, Tavik_Vector_3& position) {
    KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(ownerGuid);
    Tavik_Vector_3 marker;
    // The marker goes into a local first, so the caller's position changes only on success.
    // Callers rely on this: they fill in a fallback, call, and ignore the result.
    if (player == nullptr || !player->GetMarkerPositionAndOrientation(kMuzzleMarker, &marker, nullptr, 0)) {
        return false;
    }
    position = marker;
    return true;
}

}  // namespace

KX_Weapon_GrenadeLauncher::KX_Weapon_GrenadeLauncher(uint32_t ownerGuid) : KX_Weapon(ownerGuid, KX_WEAPON_GRENADE_LAUNCHER) {
    m_pxSoundTable = s_axWeaponSounds;
    // The model's animation table is shared with the Vizaz launcher, so a change to that table
    // shows on this weapon too.
    m_puWeaponAnims = KX_Weapon_VizazLauncher::s_auVizazWeaponAnims;
}

uint32_t KX_Weapon_GrenadeLauncher::GetAmmoInInventory() const {
    if (!IsPlayer()) {
        return kNoInventoryAmmo;
    }
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr;
    return inventory != nullptr ? inventory->GetNumInInventory(KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO) : 0u;
}

void KX_Weapon_GrenadeLauncher::SetAmmoInInventory(uint32_t rounds) {
    if (!IsPlayer()) {
        return;
    }
    KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    if (KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr) {
        inventory->SetNumInInventory(KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO, rounds, false);
    }
}

int32_t KX_Weapon_GrenadeLauncher::GetNPCBurstLength() const {
    Tavik_Random::s_xSharedGenerator.Step();
    return 1;
}

void KX_Weapon_GrenadeLauncher::GetRecoilCameraParams(float& amplitude, float& frequency, float& duration,
                                                      bool /*reduced*/) const {
    amplitude = 0.04f;
    frequency = 25.0f;
    duration = 0.3f;
}

void KX_Weapon_GrenadeLauncher::AddToGrenadeLauncherTargetList(KX_ClientEntity_HittableObject* target) {
    if (target == nullptr) {
        return;
    }
    // Entries are compared by pointer over the whole list, so registering an entity twice leaves
    // one entry and a single removal is enough.
    for (Tavik_Hashed_List_ConstIt<KX_ClientEntity_HittableObject> it(s_xGrenadeLauncherTargetList); !it.Done(); it.Next()) {
        if (it.GetCurrent() == target) {
            return;
        }
    }
    s_xGrenadeLauncherTargetList.AddToList(target);
}

void KX_Weapon_GrenadeLauncher::RemoveFromGrenadeLauncherTargetList(KX_ClientEntity_HittableObject* target) {
    s_xGrenadeLauncherTargetList.Remove(target);
}

// ---- The client's round ---------------------------------------------------------------------------------

bool KX_Weapon_GrenadeLauncher::FireRound() {
    m_uFlags |= FLAG_ROUND_FIRED;
    m_fMuzzleFlashTimer = kMuzzleFlashTime;
    MakeGunshotSoundForAI();
    if (IsServer() || (m_uFlags & (FLAG_AI | FLAG_PLAYER)) == 0) {
        return true;
    }
    // The server and copies that are neither player nor AI have already returned, so they never
    // count rounds here. The count is unsigned, so the test for zero has to come before the
    // decrement, which would otherwise wrap round to a huge clip.
    if (m_uAmmoInWeapon == 0) {
        return false;
    }
    --m_uAmmoInWeapon;
    // Without a local player's muzzle marker the shell leaves from the muzzle's reach ahead of where the
    // weapon is held, clear of the holder's own body.
    Tavik_Vector_3 launchPoint = m_xPosition + m_xOrientation.GetColumn(2) * kMuzzleReach;
    // Replaces the fallback point only if the owner is a local player with a muzzle marker; for AI
    // owners the point ahead of the weapon stands.
    LocalMuzzle(m_uOwnerGuid, launchPoint);
    // The direction is left zero because the server works out the arc itself from the launch point
    // and the target.
    Tavik_Message* const message =
        KX_Msg_WeaponHit::CreateMsgAndFillInData(this, launchPoint, Tavik_Vector_3(), m_uAutoAimTarget, 0, 0, -1, false,
                                                 GetType(), KX_Msg_WeaponHit::kNoExtra);
    if (message != nullptr) {
        SendMessageFromOwner(message, m_uOwnerGuid);
    }
    AddRecoilFX(false);
    return true;
}

// ---- The server's launch --------------------------------------------------------------------------------

bool KX_Weapon_GrenadeLauncher::FindLaunchSpeed(float distance, float height, float& speed, float& elevation) {
    // The first guess grows with distance but is never below the base speed. For 40 units it is
    // 30, and the search may try 30, 38, 46 and so on up to 94, as 102 is past the limit. For 20
    // units the guess of 15 is raised to 20. From about 134 units the guess is already over 100,
    // so nothing is tried and the result is false.
    float tried = distance * kDistanceToSpeed;
    if (tried < s_fBaseLaunchSpeed) {
        tried = s_fBaseLaunchSpeed;
    }
    // The shell flies under half gravity, so the arc is solved under it; the world's value comes back after.
    const float gravity = Tavik_Dynamics_System::s_fGravity;
    // Gravity is a static shared by the whole dynamics system, so it must be put back on every
    // path. The loop has no early exit for that reason; a return added before the restore would
    // leave the world at half gravity.
    Tavik_Dynamics_System::s_fGravity = 0.5f * gravity;
    bool found = false;
    while (!found && tried < kMaxSearchSpeed) {
        found = Tavik_Dynamics_System::GetRequiredElevation(elevation, distance, height, tried);
        if (!found) {
            tried += kSearchSpeedStep;
        }
    }
    Tavik_Dynamics_System::s_fGravity = gravity;
    // On failure the caller's speed stays untouched, but the elevation may have been written by
    // the tries and must not be used.
    if (found) {
        speed = tried;
    }
    return found;
}

KX_Weapon_GrenadeLauncher::Launch KX_Weapon_GrenadeLauncher::SolveLaunch(const Tavik_Vector_3& launchPoint,
                                                                         uint32_t targetGuid) const {
    Launch launch;
    // With y pointing down, the -0.5 tilts the axis upwards by about 27 degrees from where the
    // weapon points. For a level weapon facing +z the default velocity at speed 20 is roughly (0,
    // -8.9, 17.9). It stays in force unless an arc to a target is found below.
    Tavik_Vector_3 forward = m_xOrientation * Tavik_Vector_3(0.0f, -0.5f, 1.0f);
    forward.Normalise();
    launch.m_xVelocity = forward * s_fBaseLaunchSpeed;
    const KX_ServerEntity_PhysicalObject* const target =
        targetGuid != kNoGuid ? KX_ServerEntity_PhysicalObject::s_xList.FindObject(targetGuid) : nullptr;
    // No target was reported, or the entity is no longer in the server's list: the default arc
    // goes out with the default flight time and no aim point.
    if (target == nullptr) {
        return launch;
    }
    Tavik_Vector_3 aim = target->GetPosition();
    aim.y -= kBodyAimLift;
    // For a hittable entity the auto-aim point takes the place of the raised body position and
    // gets its own, smaller lift.
    if (const KX_ClientEntity_HittableObject* const hittable = KX_ClientEntity_HittableObject::s_xList.FindObject(targetGuid)) {
        hittable->GetAutoTargetPosition(aim, 0);
        aim.y -= kAimPointLift;
    }
    launch.m_bHasTarget = true;
    launch.m_xAimPoint = aim;
    const float dx = aim.x - launchPoint.x;
    const float dz = aim.z - launchPoint.z;
    const float squared = dx * dx + dz * dz;
    // A target practically straight above or below counts as distance zero, which the division
    // further down checks for.
    const float distance = squared > 1.0e-15f ? std::sqrt(squared) : 0.0f;
    const float height = aim.y - launchPoint.y;
    float speed = 0.0f;
    float elevation = 0.0f;
    // If no speed reaches the target, the default velocity stays, but the launch still counts as
    // having a target, so the aim point and a flight time from the real distance are kept.
    if (FindLaunchSpeed(distance, height, speed, elevation)) {
        const float across = distance > 0.0f ? 1.0f / distance : 0.0f;
        // A horizontal unit vector towards the target, with the tangent of the elevation as its
        // rise, negative because y points down. For a target 3 across in x and 4 in z at 45
        // degrees this gives (0.6, -1, 0.8), which is then normalised and scaled by the speed.
        Tavik_Vector_3 direction(dx * across, -std::tan(elevation), dz * across);
        direction.Normalise();
        launch.m_xVelocity = direction * speed;
    }
    // Gravity does not change the horizontal speed, so distance divided by it gives the flight
    // time. A target 30 units away with a horizontal speed of 15 takes 2 seconds, and the fuse is
    // later set to 2.2.
    const float horizontal = std::sqrt(launch.m_xVelocity.x * launch.m_xVelocity.x +
                                       launch.m_xVelocity.z * launch.m_xVelocity.z);
    // A default arc pitched straight up has no horizontal speed to divide by: it keeps the default flight.
    launch.m_fFlightTime = horizontal > 1.0e-6f ? distance / horizontal : kDefaultFlightTime;
    return launch;
}

bool KX_Weapon_GrenadeLauncher::HandleHitMessage(const Tavik_Message* message) {
    // An empty or unreadable report is still answered with true, as handled, but no shell is
    // launched and the fired flag stays as it was.
    if (message == nullptr || message->m_uSize == 0 || message->m_pData == nullptr) {
        return true;
    }
    KX_Msg_WeaponHit hit;
    if (!Tavik_MessageData::Read(*message, hit)) {
        return true;
    }
    m_uFlags |= FLAG_ROUND_FIRED;
    // The entity GUID counts only when the message's flag says there is one; otherwise the launch
    // is made without a target.
    const uint32_t targetGuid = (hit.m_usFlags & KX_Msg_WeaponHit::FLAG_ENTITY) != 0 ? hit.m_uEntityGUID : kNoGuid;
    const Launch launch = SolveLaunch(hit.m_xHitPoint, targetGuid);

    Tavik_Vector_3 launchPoint = hit.m_xHitPoint;
    bool addFirerVelocity = false;
    const KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(m_uOwnerGuid);
    if (player != nullptr && player->GetParentEntity() != kNoGuid) {
        // A rider's shell takes the carrier's speed and leaves from where the muzzle is now.
        addFirerVelocity = true;
        LocalMuzzle(m_uOwnerGuid, launchPoint);
    }
    KX_ServerEntity_Projectile* const projectile = KX_ServerEntity_Projectile::CreateAndLaunch(
        kShellType, launchPoint, launch.m_xVelocity, m_uOwnerGuid, addFirerVelocity, Tavik_Vector_3());
    auto* const shell = dynamic_cast<KX_ServerEntity_FragmentMortarShell*>(projectile);
    // The cast gives null both when nothing was created and when the projectile is of another
    // class, so the settings below reach only a fragment mortar shell.
    if (shell == nullptr) {
        return true;
    }
    KX_Connection::Log(kLogFlags, u"Grenade launcher of %u lobs shell %u at target %u, fuse %.2f s", m_uOwnerGuid,
                       shell->GetGuid(), launch.m_bHasTarget ? targetGuid : kNoGuid,
                       kFuseMargin * launch.m_fFlightTime);
    // Without a target this is 1.5 times 1.1, or 1.65 seconds.
    shell->SetTimer(kFuseMargin * launch.m_fFlightTime);
    // The bomblet count and the damage both come through virtual calls, so a derived launcher
    // changes its shells by overriding them, without touching this method.
    shell->SetBombletCount(GetNumBomblets());
    shell->SetBombletDamage(*GetDamage());
    // Without a target the aim point is not a real position, so the shell is not given one.
    if (launch.m_bHasTarget) {
        shell->SetTargetPos(launch.m_xAimPoint);
    }
    return true;
}
