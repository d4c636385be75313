/*
 * Carries out an NPC's attacks, one command at a time. A starting method such as ShootBurst or
 * ThrowGrenade sets the command and target; Update then works out the weapon's position, its
 * default aim and the command's own aim, passes the result to the weapon, and ends the command
 * through EndCommand with a status. Bursts from ShootBurst and PanicShootBurst hold a team shoot
 * slot that has to be given back on each way out. Melee runs beside the command on its own timer.
 * CurrentWeapon decides throughout whether the NPC's own weapon or a gun emplacement is meant.
 */
#include "game/ai/KX_AI_Weapon_Manager.h"

#include <cmath>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_SupportArmourCannon.h"

namespace {
constexpr uint32_t kNoGuid = 999;
constexpr float kAimHeightFactor = 0.8f;
// Used when a mate or target has no box: the chest is taken 1 m up and a mate counts as 1 m wide.
constexpr float kMateHeightWithoutBox = 1.0f;
constexpr float kMateWidthWithoutBox = 1.0f;
constexpr float kStandingWeaponHeight = 1.5f;
constexpr float kCrouchedWeaponHeight = 0.5f;
constexpr float kMeleeDamage = 15.0f;
constexpr float kHeavyMeleeDamage = 60.0f;
constexpr uint16_t kFragGrenade = 0x8002;
// Largest scatter along x and z, in each direction, before the tactical factor scales it.
constexpr float kGrenadeScatterSpan = 10.0f;
constexpr float kGrenadeShortFactor = 0.95f;
constexpr float kGrenadeSpeedStep = 2.5f;
// Slope used when no speed reaches the target: 2 up for 1 along, about 63 degrees.
constexpr float kUnreachableTangent = 2.0f;
// An emplacement may turn 45 degrees to either side of its rest orientation, and 22.5 degrees up
// or down.
constexpr float kEmplacementYaw = 0.7853982f;
constexpr float kEmplacementPitch = 0.3926991f;

// Null when the entity has no box index or when no box is found for it, so callers need a
// fallback.
const Tavik_Collision_Object* FindBox(int32_t index, uint32_t guid) {
    if (index == KX_BoundingBox_System::kNoBox) {
        return nullptr;
    }
    return KX_BoundingBox_System::GetDynamicBoundingBox(index, 0, guid);
}

// An entity with a body (y points down, so raising subtracts).
KX_ServerEntity_PhysicalObject* FindBody(uint32_t guid) {
    // Null for an unknown GUID; otherwise it hands on what AsPhysicalObject gives, which callers
    // also test for null.
    KX_ServerEntity_HittableObject* const hittable = KX_ServerEntity_HittableObject::s_xList.FindObject(guid);
    return hittable != nullptr ? hittable->AsPhysicalObject() : nullptr;
}

// The body's position raised by 0.8 of its box height; unraised without a box.
Tavik_Vector_3 AimPointOf(const KX_ServerEntity_PhysicalObject& body) {
    // At y = 0 with a 1.8 m box the point is at y = -1.44.
    Tavik_Vector_3 point = body.GetPosition();
    if (const Tavik_Collision_Object* const box = FindBox(body.GetBBIndex(), body.GetGuid())) {
        point.y -= kAimHeightFactor * (box->GetBoundingBox().maxY - box->GetBoundingBox().minY);
    }
    return point;
}

// An NPC's chest: 0.8 of its box height, 1 m without a box; its width is the box's extent along z.
Tavik_Vector_3 NPCChest(const KX_ServerActor_NPC& npc, uint32_t guid, float* width) {
    Tavik_Vector_3 point = npc.GetPosition();
    const Tavik_Collision_Object* const box = FindBox(npc.GetBBIndex(), guid);
    if (box == nullptr) {
        point.y -= kMateHeightWithoutBox;
        // The width is optional: the shooter's own chest is asked for without it.
        if (width != nullptr) {
            *width = kMateWidthWithoutBox;
        }
        return point;
    }
    const Tavik_Bounding_Box& extents = box->GetBoundingBox();
    point.y -= kAimHeightFactor * (extents.maxY - extents.minY);
    if (width != nullptr) {
        *width = extents.maxZ - extents.minZ;
    }
    return point;
}

// Takes directions of differing length, since m_xAimDirection is often the raw offset from muzzle
// to target.
Tavik_Matrix_3x3 FromDirection(const Tavik_Vector_3& direction) {
    Tavik_Matrix_3x3 orientation;
    Tavik_Maths::OrientationFromDirection(orientation, direction);
    return orientation;
}

// Callers treat the result as running from 0 to 1.
float Random() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }
}  // namespace

// The private helpers use m_pxOwner unchecked, so the methods that call them test it first.
Tavik_Vector_3 KX_AI_Weapon_Manager::OwnPosition() const { return m_pxOwner->GetMovementSystem().GetPosition(); }

Tavik_Vector_3 KX_AI_Weapon_Manager::ForwardAxis() const {
    return m_pxOwner->GetMovementSystem().GetOrientation().GetColumn(2);
}

// An NPC without a team has nobody to share slots with and may shoot at once. A granted slot must
// be returned through ReleaseSlot, or the team goes on counting this NPC as shooting.
bool KX_AI_Weapon_Manager::RequestSlot() {
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    return team == nullptr || team->RequestShootSlot(m_pxOwner->GetGuid());
}

void KX_AI_Weapon_Manager::ReleaseSlot() {
    if (KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
        team->FinishedWithShootSlot(m_pxOwner->GetGuid());
    }
}

// Does not return the shoot slot: callers that hold one release it as well. The target and flags
// stay as they were, and the status remains for the caller to read.
void KX_AI_Weapon_Manager::EndCommand(int32_t status) {
    m_iCommand = COMMAND_NONE;
    m_iStatus = status;
}

// Sets the command first and takes it back if the weapon is missing or refuses the rounds. It
// knows nothing of shoot slots, so a caller that took one must release it when this returns false.
bool KX_AI_Weapon_Manager::StartBurst(int32_t command, uint32_t target, const Tavik_Vector_3* position,
                                      uint32_t rounds) {
    m_iCommand = command;
    m_iStatus = STATUS_RUNNING;
    m_uTargetGuid = target;
    // The flag and the position change together, so a position from an earlier command cannot
    // steer this burst.
    if (position != nullptr) {
        m_xGivenPosition = *position;
        m_uFlags |= FLAG_AIM_AT_POSITION;
    } else {
        m_xGivenPosition = Tavik_Vector_3();
        m_uFlags &= ~FLAG_AIM_AT_POSITION;
    }
    KX_Weapon* const weapon = CurrentWeapon();
    if (weapon == nullptr || !weapon->RequestBurstFire(rounds)) {
        EndCommand(STATUS_FAILED);
        return false;
    }
    // Stamped only once the weapon has accepted, so a refused burst does not count as an attack.
    m_fLastAttackTime = Tavik_Timers::s_fLocalScaledTime;
    return true;
}

// Asks for the slot first, then checks for mates in the line of fire, then starts the burst. Each
// failure after the first step gives the slot back. While another command runs the call is ignored
// and the status left alone.
void KX_AI_Weapon_Manager::ShootBurst(uint32_t target, const Tavik_Vector_3* position) {
    if (m_pxOwner == nullptr || m_iCommand != COMMAND_NONE) {
        return;
    }
    if (!RequestSlot()) {
        m_iStatus = STATUS_FAILED;
        return;
    }
    // The slot goes back at once so that another member can shoot while the mates on the warning
    // list move away.
    if (CheckForAndWarnGuysInTheWay(target)) {
        ReleaseSlot();
        m_iStatus = STATUS_MATE_IN_THE_WAY;
        return;
    }
    // The choice is made once here and holds for the whole burst.
    const int32_t command =
        m_pxOwner->GetTacticalSystem().GetShouldShootToMiss(target) ? COMMAND_BURST_TO_MISS : COMMAND_BURST;
    const KX_Weapon* const weapon = CurrentWeapon();
    // Without a weapon the length is 0 and StartBurst fails, which releases the slot below.
    const int32_t length = weapon != nullptr ? weapon->GetNPCBurstLength() : 0;
    if (!StartBurst(command, target, position, static_cast<uint32_t>(length))) {
        ReleaseSlot();
    }
}

// Takes no shoot slot, does not look for mates in the way and does not shoot to miss. For that
// reason UpdateShootAtEntity has no slot to release.
void KX_AI_Weapon_Manager::ShootBurstAtEntity(uint32_t target, const Tavik_Vector_3* position) {
    if (m_pxOwner == nullptr || m_iCommand != COMMAND_NONE) {
        return;
    }
    const KX_Weapon* const weapon = CurrentWeapon();
    const int32_t length = weapon != nullptr ? weapon->GetNPCBurstLength() : 0;
    StartBurst(COMMAND_BURST_AT_ENTITY, target, position, static_cast<uint32_t>(length));
}

// Fires without a target: the aim comes from the animated muzzle during the update, so mates in
// the line of fire are not checked.
void KX_AI_Weapon_Manager::PanicShootBurst() {
    if (m_pxOwner == nullptr || m_iCommand != COMMAND_NONE) {
        return;
    }
    if (!RequestSlot()) {
        m_iStatus = STATUS_FAILED;
        return;
    }
    m_iCommand = COMMAND_PANIC_BURST;
    m_iStatus = STATUS_RUNNING;
    m_uTargetGuid = kNoGuid;
    m_fLastAttackTime = Tavik_Timers::s_fLocalScaledTime;
    // Without a weapon the command stands and the next update ends it.
    KX_Weapon* const weapon = CurrentWeapon();
    // Asks for twice the normal burst, so a weapon with bursts of 5 is asked for 10 rounds.
    if (weapon != nullptr && !weapon->RequestBurstFire(2u * static_cast<uint32_t>(weapon->GetNPCBurstLength()))) {
        ReleaseSlot();
        EndCommand(STATUS_FAILED);
    }
}

// Only starts the throw animation and the clock; the grenade leaves the hand later, in
// UpdateThrowGrenade. No shoot slot is taken.
void KX_AI_Weapon_Manager::ThrowGrenade(const Tavik_Vector_3& position) {
    if (m_pxOwner == nullptr || m_iCommand != COMMAND_NONE) {
        return;
    }
    m_iCommand = COMMAND_GRENADE;
    m_iStatus = STATUS_RUNNING;
    m_uTargetGuid = kNoGuid;
    m_xGivenPosition = position;
    // The clock and the released flag must both be reset. With the flag left over from the last
    // throw, the animation would play but no grenade would be launched.
    m_fGrenadeTime = 0.0f;
    m_uFlags &= ~FLAG_GRENADE_RELEASED;
    m_pxOwner->GetCurrentAnimRequests().AddFlag(ANIM_REQUEST_THROW);
    m_fLastAttackTime = Tavik_Timers::s_fLocalScaledTime;
}

// Works outside the command system: it sets neither command nor status and does nothing unless the
// current weapon is of this one type.
void KX_AI_Weapon_Manager::FireRocket(const Tavik_Vector_3& position) {
    KX_Weapon* const weapon = CurrentWeapon();
    if (weapon == nullptr || weapon->GetType() != kWeaponTypeSupportArmourCannon) {
        return;
    }
    if (auto* const cannon = dynamic_cast<KX_Weapon_SupportArmourCannon*>(weapon)) {
        cannon->FireRocket(position);
    }
    m_fLastAttackTime = Tavik_Timers::s_fLocalScaledTime;
}

// Picks a target and starts the swing; the damage follows in UpdateMelee when the timer runs out.
// It sets no command itself but will not start while one is running.
void KX_AI_Weapon_Manager::MeleeAttack() {
    if (m_pxOwner == nullptr || m_iCommand != COMMAND_NONE) {
        return;
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const Tavik_Vector_3 own = OwnPosition();
    const Tavik_Vector_3 forward = ForwardAxis();
    const float maxRangeSq = m_pxOwner->GetTacticalSystem().GetMaxMeleeRangeSq();
    float bestScore = -1.0e30f;
    uint32_t best = kNoGuid;
    for (int32_t index = 0; index < movement.GetNearbyCount(); ++index) {
        const uint32_t guid = movement.GetNearbyGuids()[index];
        // Only NPCs and other actors can be hit; other nearby entities are passed over.
        Tavik_Vector_3 position;
        if (const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(guid)) {
            position = npc->GetPosition();
        } else if (const KX_ServerEntity_PhysicalObject* const body = FindBody(guid);
                   body != nullptr && dynamic_cast<const KX_ServerEntity_Actor*>(body) != nullptr) {
            position = body->GetPosition();
        } else {
            continue;
        }
        const Tavik_Vector_3 offset = position - own;
        const float distanceSq = offset.LengthSquared();
        // A target at exactly the same spot is skipped too, as the division below needs a distance
        // above zero.
        if (distanceSq > maxRangeSq || distanceSq <= 0.0f) {
            continue;
        }
        // The cosine of the angle to the forward axis: 1 is dead ahead, and below 0 is behind and
        // not considered.
        const float facing = offset.Dot(forward) / std::sqrt(distanceSq);
        if (facing < 0.0f) {
            continue;
        }
        const float score = facing * distanceSq / maxRangeSq;
        if (score > bestScore) {
            bestScore = score;
            best = guid;
        }
    }
    // With nobody in reach the animation still plays, but no hit is scheduled.
    if (best != kNoGuid) {
        m_fMeleeHitTimer = kMeleeHitDelay;
        m_uMeleeTargetGuid = best;
    }
    m_pxOwner->GetCurrentAnimRequests().AddFlag(ANIM_REQUEST_MELEE);
}

// Stops the bursts that hold a shoot slot, with the panic burst included only on request. The
// abort count goes up even when there is nothing to stop.
void KX_AI_Weapon_Manager::AbortShootCommands(bool alsoPanic) {
    ++m_uAbortCount;
    if (m_iCommand != COMMAND_BURST && m_iCommand != COMMAND_BURST_TO_MISS &&
        !(m_iCommand == COMMAND_PANIC_BURST && alsoPanic)) {
        return;
    }
    if (KX_Weapon* const weapon = CurrentWeapon()) {
        weapon->RequestAbortBurstFire();
    }
    // Releasing the slot goes through the owner, which may not be set here.
    if (m_pxOwner != nullptr) {
        ReleaseSlot();
    }
    EndCommand(STATUS_NONE);
}

// The first call stops the weapon and returns the slot for slot-holding bursts; the second clears
// whichever command is left, such as a grenade throw.
void KX_AI_Weapon_Manager::AbortAllCommands() {
    AbortShootCommands(true);
    EndCommand(STATUS_NONE);
}

// Knowing the gun's GUID is not enough: the gun must also name this NPC as its user. If someone
// else has taken it over, or it is gone, the result is null.
KX_ServerEntity_GunEmplacement* KX_AI_Weapon_Manager::HeldEmplacement() const {
    if (m_uEmplacementGuid == kNoGuid || m_pxOwner == nullptr) {
        return nullptr;
    }
    KX_ServerEntity_GunEmplacement* const gun = KX_ServerEntity_GunEmplacement::FindEntity(m_uEmplacementGuid);
    return gun != nullptr && gun->GetTakeFocusGuid() == m_pxOwner->GetGuid() ? gun : nullptr;
}

// Falls back to the NPC's own weapon when the emplacement is not, or no longer, his. The result
// can be null, so callers test it, and it can change from one call to the next.
KX_Weapon* KX_AI_Weapon_Manager::CurrentWeapon() const {
    if (m_uEmplacementGuid == kNoGuid) {
        return m_pxOwnWeapon;
    }
    const KX_ServerEntity_GunEmplacement* const gun = HeldEmplacement();
    return gun != nullptr ? gun->GetWeapon() : m_pxOwnWeapon;
}

// The first claim holds: another gun is accepted only after FinishedWithGunEmplacement has been
// called for the current one.
void KX_AI_Weapon_Manager::UseGunEmplacement(uint32_t guid) {
    if (m_uEmplacementGuid != kNoGuid || guid == kNoGuid) {
        return;
    }
    m_uEmplacementGuid = guid;
}

void KX_AI_Weapon_Manager::FinishedWithGunEmplacement(uint32_t guid) {
    // A late call about some other gun must not drop the one in use.
    if (guid == kNoGuid || guid != m_uEmplacementGuid) {
        return;
    }
    m_uEmplacementGuid = kNoGuid;
}

void KX_AI_Weapon_Manager::SetWeaponTargetPosition(const Tavik_Vector_3& position) {
    // Only the weapons that lob at a point (the zovadaz, the mortar) aim through it.
    if (KX_Weapon* const weapon = CurrentWeapon()) {
        m_xWeaponTargetPosition = position;
        weapon->SetTargetPosition(position);
    }
}

float KX_AI_Weapon_Manager::GetBurstPauseTime() const {
    const KX_Weapon* const weapon = CurrentWeapon();
    // Without a weapon the pause is 1, so the wait between bursts does not fall to nothing.
    return weapon != nullptr ? weapon->GetNPCBurstPause() : 1.0f;
}

// Swaps the two GUIDs where the target is concerned. With 12 and 40, a target of 12 becomes 40 and
// a target of 40 becomes 12; the else keeps the first change from being undone by the second test.
void KX_AI_Weapon_Manager::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uTargetGuid == a) {
        m_uTargetGuid = b;
    } else if (m_uTargetGuid == b) {
        m_uTargetGuid = a;
    }
}

namespace {

// The line of fire from a shooter's chest to its target's aim point, and who is asking.
struct LineOfFire {
    Tavik_Vector_3 start;
    Tavik_Vector_3 line;
    // The line divided by its length. The length must be above zero, because WarnMatesOnLine
    // divides by it again.
    Tavik_Vector_3 unit;
    float length;
    uint32_t ownGuid;
    uint32_t teamGuid;
};

// Every active, unpaused, living mate of the shooter's team (not of a kind it is hostile to) whose chest
// lies across the line is put on the team's out-of-the-way list; true when any was. A function of its
// own, so that the walk's code does not change with what its caller takes in.
[[gnu::noinline]] bool WarnMatesOnLine(const LineOfFire& fire, KX_ServerEntity_AITeam* team, const KX_AI_Tactical_System& tactics) {
    // Team-mates are mostly of one kind: the allegiance of the last kind asked about answers the next
    // mate of the same kind.
    bool known = false;
    // Means nothing until known is true, so the first mate across the line always causes an
    // allegiance lookup.
    int32_t lastCharType = 0;
    bool lastHostile = false;
    bool inTheWay = false;
    for (Tavik_Hashed_List_It<KX_ServerActor_NPC> it(KX_ServerActor_NPC::s_xList, false); !it.Done(); it.Next(false)) {
        const KX_ServerActor_NPC* const mate = it.GetCurrent();
        // A mate in the way passes every test whatever their order, so the order only decides how much
        // is read of the others: the team first (what most NPCs fail on), then the line (what most
        // team-mates fail on), and the rest of the mate and its mind only for one across the line.
        const KX_AI_System* const ai = mate->GetAISystem();
        if (!mate->IsActive() || ai == nullptr || ai->GetTeamGuid() != fire.teamGuid) {
            continue;
        }
        const uint32_t guid = it.GetCurrentGuid();
        float width = kMateWidthWithoutBox;
        const Tavik_Vector_3 chest = NPCChest(*mate, guid, &width);
        // Position along the line as a fraction: on a 20 m line, a mate 5 m ahead gives 0.25. At
        // or below 0 he is level with or behind the shooter, and at 1 or more he is level with or
        // beyond the target.
        const float along = (chest - fire.start).Dot(fire.unit) / fire.length;
        if (along <= 0.0f || along >= 1.0f) {
            continue;
        }
        // Compares the chest with the nearest point on the line. A mate 0.6 m wide counts when
        // closer than 0.6 m, tested as 0.36 in squares. In this negated form a NaN distance counts
        // as not in the way.
        if (!(chest.SqdDistanceTo(fire.start + fire.line * along) < width * width)) {
            continue;
        }
        if (ai->IsPaused() || guid == kNoGuid || guid == fire.ownGuid || mate->GetHealth() <= 0.0f) {
            continue;
        }
        const int32_t charType = mate->GetCharType();
        if (!known || charType != lastCharType) {
            known = true;
            lastCharType = charType;
            lastHostile = tactics.GetAllegianceLevel(charType) == KX_AI_Tactical_System::kHostile;
        }
        if (lastHostile) {
            continue;
        }
        // Without a team object there is no list to add to, but the mate still counts as in the
        // way.
        if (team != nullptr) {
            team->AddOOTWEntry(guid);
        }
        // The walk goes on after the first find, so that each mate across the line is warned and
        // not just the nearest in the list.
        inTheWay = true;
    }
    return inTheWay;
}

}  // namespace

// False means the line is free or could not be judged, and ShootBurst then goes ahead. That covers
// an NPC without a team, a target without a body and a target at the same spot.
bool KX_AI_Weapon_Manager::CheckForAndWarnGuysInTheWay(uint32_t target) {
    if (m_pxOwner == nullptr || m_pxOwner->GetTeamGuid() == kNoGuid) {
        return false;
    }
    const KX_ServerActor_NPC* const self = m_pxOwner->GetOwnerNPC();
    const KX_ServerEntity_PhysicalObject* const body = FindBody(target);
    if (self == nullptr || body == nullptr) {
        return false;
    }
    LineOfFire fire;
    fire.start = NPCChest(*self, self->GetGuid(), nullptr);
    // Worked out here and not through AimPointOf because a target without a box is raised by 1 m,
    // as NPCChest does for the shooter.
    Tavik_Vector_3 end = body->GetPosition();
    if (const Tavik_Collision_Object* const box = FindBox(body->GetBBIndex(), target)) {
        end.y -= kAimHeightFactor * (box->GetBoundingBox().maxY - box->GetBoundingBox().minY);
    } else {
        end.y -= kMateHeightWithoutBox;
    }
    fire.line = end - fire.start;
    fire.length = fire.line.Length();
    if (fire.length <= 0.0f) {
        return false;
    }
    fire.unit = fire.line * (1.0f / fire.length);
    fire.ownGuid = m_pxOwner->GetGuid();
    fire.teamGuid = m_pxOwner->GetTeamGuid();
    return WarnMatesOnLine(fire, m_pxOwner->GetTeam(), m_pxOwner->GetTacticalSystem());
}

// A timer at or below zero means no blow is pending, so the swing lands in the one update that
// takes it from above zero to zero or less.
void KX_AI_Weapon_Manager::UpdateMelee() {
    if (m_fMeleeHitTimer <= 0.0f) {
        return;
    }
    m_fMeleeHitTimer -= Tavik_Timers::s_fGameTime;
    if (m_fMeleeHitTimer > 0.0f) {
        return;
    }
    m_fLastAttackTime = Tavik_Timers::s_fLocalScaledTime;
    // Stays 0 when the target has vanished or is no actor, so the test below drops the blow in
    // those cases as well as for a dead target. Its distance is not measured again.
    float health = 0.0f;
    if (const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(m_uMeleeTargetGuid)) {
        health = npc->GetHealth();
    } else if (const KX_ServerEntity_PhysicalObject* const body = FindBody(m_uMeleeTargetGuid);
               body != nullptr && dynamic_cast<const KX_ServerEntity_Actor*>(body) != nullptr) {
        health = body->GetHealth();
    }
    if (health <= 0.0f) {
        return;
    }
    KX_Msg_Damage blow;
    // The blow pushes the way the attacker faces now, not the way he faced when the swing began.
    blow.m_xDirection = ForwardAxis();
    blow.m_uFlags = 0;
    const KX_ServerActor_NPC* const self = m_pxOwner->GetOwnerNPC();
    // The heavy hitter does 60, other attackers 15.
    blow.m_fTotalDamage = self != nullptr && self->GetCharType() == kHeavyHitterCharType ? kHeavyMeleeDamage : kMeleeDamage;
    blow.m_uAttackerGuid = m_pxOwner->GetGuid();
    blow.m_uWeapon = kMeleeWeaponId;
    blow.m_iBoneId = 2;
    blow.m_uPassedWord = 0;
    blow.m_xPosition = Tavik_Vector_3();
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_Damage::kMessageID, KX_Msg_Damage::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    if (!Tavik_MessageData::Write(blow, *message)) {
        // The message has not been sent, so it is still ours to destroy.
        Tavik_Network::DestroyMessage(message);
        return;
    }
    message->m_uDestination = m_uMeleeTargetGuid;
    message->m_uSource = m_pxOwner->GetGuid();
    message->m_uFlags |= 0x80000000u;
    Tavik_Network::Send(message, true, true);
}

// Reloads for two reasons: now and then to top up a part-used clip while no threat is known, and
// at once when the weapon is empty.
void KX_AI_Weapon_Manager::UpdateReload(KX_Weapon& weapon) {
    if (m_fReloadCheckTimer <= 0.0f) {
        m_fReloadCheckTimer = kReloadCheckPeriod;
        // The threat question comes first: its answer is cached for the rest of the sense interval whether
        // or not the clip is short.
        if (m_pxOwner->GetKnowledgeSystem().GetClosestActorThreat(KX_AI_KNOWLEDGE_ANY, 1.0e30f) == nullptr &&
            weapon.GetAmmoInWeapon() < weapon.GetClipSize() && weapon.GetAmmoInInventory() != 0) {
            weapon.RequestReload();
        }
    }
    // Checked on each update whatever the timer or the threats say, because an empty weapon cannot
    // wait for the next period.
    if (weapon.GetAmmoInWeapon() == 0) {
        weapon.RequestReload();
    }
}

// The order matters: the weapon position comes first because the aim is measured from it, then the
// default aim, which the command's handler may replace, and last the weapon gets the final pose.
void KX_AI_Weapon_Manager::Update() {
    if (m_pxOwner == nullptr) {
        return;
    }
    // Fetched on the first update in which the NPC has a weapon, and kept from then on.
    if (m_pxOwnWeapon == nullptr && m_pxOwner->GetOwnerNPC() != nullptr) {
        m_pxOwnWeapon = m_pxOwner->GetOwnerNPC()->GetWeapon();
    }
    const float step = Tavik_Timers::s_fGameTime;
    if (m_fReloadCheckTimer > 0.0f) {
        m_fReloadCheckTimer -= step;
    }
    // Advanced before the command is handled, so UpdateThrowGrenade sees the time including this
    // step.
    if (m_iCommand == COMMAND_GRENADE) {
        m_fGrenadeTime += step;
    }
    // Runs whatever the command, because a swing keeps its own timer.
    UpdateMelee();
    if (KX_Weapon* const weapon = CurrentWeapon()) {
        UpdateReload(*weapon);
    }
    CalculateWeaponPosition();
    // On an emplacement the aim follows the current target even between bursts. If the target is
    // no actor, the last aim direction stays.
    if (HeldEmplacement() != nullptr) {
        const KX_ServerEntity_PhysicalObject* const body = FindBody(m_uTargetGuid);
        if (body != nullptr && dynamic_cast<const KX_ServerEntity_Actor*>(body) != nullptr) {
            const Tavik_Vector_3 aim = (m_uFlags & FLAG_AIM_AT_POSITION) != 0 ? m_xGivenPosition : AimPointOf(*body);
            m_xAimDirection = aim - m_xWeaponPosition;
        }
    } else {
        // A starting value: burst handlers overwrite it, while during a grenade throw or with no
        // command the weapon simply points ahead.
        m_xAimDirection = ForwardAxis();
    }
    switch (m_iCommand) {
        case COMMAND_BURST: UpdateShootBurst(false); break;
        case COMMAND_BURST_TO_MISS: UpdateShootBurst(true); break;
        case COMMAND_BURST_AT_ENTITY: UpdateShootAtEntity(); break;
        case COMMAND_PANIC_BURST:
            if (const KX_Weapon* const weapon = CurrentWeapon(); weapon == nullptr) {
                ReleaseSlot();
                EndCommand(STATUS_FAILED);
            } else {
                // Aims before the round count is checked, so the update that ends the burst still
                // has a fresh aim.
                AimWeaponFromAnim();
                if (weapon->GetRemainingRoundsInBurst() == 0) {
                    ReleaseSlot();
                    EndCommand(STATUS_BURST_DONE);
                }
            }
            break;
        case COMMAND_GRENADE: UpdateThrowGrenade(); break;
        default: break;
    }
    // Comes after the command handler, so the weapon is given this update's aim and not the last
    // one's.
    if (KX_Weapon* const weapon = CurrentWeapon()) {
        weapon->SetPositionAndOrientation(m_xWeaponPosition, FromDirection(m_xAimDirection));
    }
    SetEmplacementOrientation();
}

// Ends on three conditions, a lost target, a lost weapon or no rounds left, and releases the slot
// in each.
void KX_AI_Weapon_Manager::UpdateShootBurst(bool toMiss) {
    const KX_ServerEntity_PhysicalObject* const body = FindBody(m_uTargetGuid);
    // A given aim position does not help here: once the target entity is gone, the burst fails.
    if (body == nullptr) {
        ReleaseSlot();
        EndCommand(STATUS_FAILED);
        m_uTargetGuid = kNoGuid;
        return;
    }
    const KX_Weapon* const weapon = CurrentWeapon();
    if (weapon == nullptr) {
        ReleaseSlot();
        EndCommand(STATUS_FAILED);
        return;
    }
    if (toMiss) {
        // Called anew on each update of the burst, so both side and offset are drawn again and the
        // shots spread around the target.
        AimWeaponToMiss(body);
    } else {
        const Tavik_Vector_3 aim = (m_uFlags & FLAG_AIM_AT_POSITION) != 0 ? m_xGivenPosition : AimPointOf(*body);
        m_xAimDirection = aim - m_xWeaponPosition;
    }
    if (weapon->GetRemainingRoundsInBurst() == 0) {
        ReleaseSlot();
        EndCommand(STATUS_BURST_DONE);
    }
}

// Looks in the list of physical objects, not just the hittable ones, so a plain object can be shot
// at. It aims at the object's own position without raising it.
void KX_AI_Weapon_Manager::UpdateShootAtEntity() {
    const Tavik_ServerEntity_PhysicalObject* const body = Tavik_ServerEntity_PhysicalObject::s_xList.FindObject(m_uTargetGuid);
    if (body == nullptr) {
        EndCommand(STATUS_FAILED);
        m_uTargetGuid = kNoGuid;
        return;
    }
    const KX_Weapon* const weapon = CurrentWeapon();
    if (weapon == nullptr) {
        EndCommand(STATUS_FAILED);
        return;
    }
    const Tavik_Vector_3 aim = (m_uFlags & FLAG_AIM_AT_POSITION) != 0 ? m_xGivenPosition : body->GetPosition();
    m_xAimDirection = aim - m_xWeaponPosition;
    if (weapon->GetRemainingRoundsInBurst() == 0) {
        EndCommand(STATUS_BURST_DONE);
    }
}

// Tries the real muzzle first and otherwise estimates a height above the NPC's position.
void KX_AI_Weapon_Manager::CalculateWeaponPosition() {
    m_xWeaponPosition = OwnPosition();
    if (HeldEmplacement() != nullptr) {
        // A manned gun fires from its own first muzzle; without its client half, from the fallback height.
        if (const KX_ClientEntity_GunEmplacement* const gun = KX_ClientEntity_GunEmplacement::FindEntity(m_uEmplacementGuid)) {
            gun->GetMuzzleFlashPosition(m_xWeaponPosition, 0, nullptr);
            return;
        }
    } else if (KX_ClientEntity_Actor* const twin = KX_ClientEntity_Actor::s_xList.FindObject(m_pxOwner->GetGuid());
               twin != nullptr && twin->GetPosableAnimation() != nullptr && twin->GetWeapon() != nullptr) {
        // Static, so the name is hashed only on the first call.
        static const uint32_t s_uEyes = Tavik_GetHashID("eyes");
        Tavik_Vector_3 marker;
        const KX_Weapon* const held = twin->GetWeapon();
        // With a sniper rifle the shot starts at the eyes, otherwise at the muzzle marker of the
        // held weapon's attachment.
        const bool found = held->GetType() == kWeaponTypeSniperRifle
                               ? twin->GetMarkerPositionAndOrientation(s_uEyes, &marker, nullptr, 0)
                               : twin->GetMarkerPositionAndOrientation(kMuzzleMarker, &marker, nullptr,
                                                                       held->GetAttachmentID());
        if (found) {
            m_xWeaponPosition = marker;
            return;
        }
    }
    // Also reached by a manned gun without its client half. From y = 0 this gives -0.5 crouched
    // and -1.5 standing.
    const bool crouched = m_pxOwner->GetCurrentAnimRequests().CheckFlag(ANIM_REQUEST_CROUCHED);
    m_xWeaponPosition.y -= crouched ? kCrouchedWeaponHeight : kStandingWeaponHeight;
}

// Shifts the aim point sideways by more than the target's size, or by a share of the range when a
// position was given.
void KX_AI_Weapon_Manager::AimWeaponToMiss(const KX_ServerEntity_PhysicalObject* target) {
    if (target == nullptr) {
        return;
    }
    // As y points down, this unit vector points up, and a cross product with it is horizontal and
    // at right angles to the line of fire. Its sign does not matter, since the coin toss picks the
    // side.
    const Tavik_Vector_3 down(0.0f, -1.0f, 0.0f);
    Tavik_Vector_3 aim;
    Tavik_Vector_3 side;
    float miss = 0.0f;
    if ((m_uFlags & FLAG_AIM_AT_POSITION) != 0) {
        aim = m_xGivenPosition;
        const Tavik_Vector_3 offset = aim - OwnPosition();
        side = offset.Cross(down);
        side.Normalise();
        // A tenth of the range: at 20 m the shots go at least 2 m wide.
        miss = 0.1f * offset.Length();
    } else {
        aim = target->GetPosition();
        const Tavik_Collision_Object* const box = FindBox(target->GetBBIndex(), target->GetGuid());
        // Without a box there is no width to work the offset from, so the aim goes to the target's
        // position itself.
        if (box == nullptr) {
            m_xAimDirection = aim - m_xWeaponPosition;
            return;
        }
        const Tavik_Bounding_Box& extents = box->GetBoundingBox();
        aim.y -= kAimHeightFactor * (extents.maxY - extents.minY);
        side = (target->GetPosition() - OwnPosition()).Cross(down);
        side.Normalise();
        // Twice the box's extent along x: a box 0.6 m wide gives 1.2 m, which clears its edge at
        // 0.3 m.
        miss = 2.0f * (extents.maxX - extents.minX);
    }
    // A coin toss is bit 1 of the new state word.
    const bool left = (Tavik_Random::s_xSharedGenerator.Step() & 2u) != 0;
    // Stretches the offset by up to an eighth: 1.2 m becomes at most 1.35 m.
    const float offset = miss * (1.0f + 0.125f * Random());
    aim = aim + side * (left ? offset : -offset);
    m_xAimDirection = aim - m_xWeaponPosition;
}

// Makes the panic burst go where the animated muzzle points. If there is no twin, animation or
// marker, the position and forward aim set earlier in Update stand.
void KX_AI_Weapon_Manager::AimWeaponFromAnim() {
    KX_ClientEntity_Actor* const twin = KX_ClientEntity_Actor::s_xList.FindObject(m_pxOwner->GetGuid());
    if (twin == nullptr || twin->GetPosableAnimation() == nullptr) {
        return;
    }
    Tavik_Vector_3 marker;
    Tavik_Matrix_3x3 orientation;
    const uint32_t attachment = twin->GetWeapon() != nullptr ? twin->GetWeapon()->GetAttachmentID() : 0;
    if (!twin->GetMarkerPositionAndOrientation(kMuzzleMarker, &marker, &orientation, attachment)) {
        return;
    }
    m_xWeaponPosition = marker;
    m_xAimDirection = orientation.GetColumn(2);
}

void KX_AI_Weapon_Manager::UpdateThrowGrenade() {
    // Release and finish are branches of one test, so a single long step past both times still
    // launches the grenade first and ends the command on the next update. The flag keeps the
    // launch to one per throw.
    if (m_fGrenadeTime > kGrenadeReleaseTime && (m_uFlags & FLAG_GRENADE_RELEASED) == 0) {
        m_uFlags |= FLAG_GRENADE_RELEASED;
        CalculateWeaponPosition();
        const float scatter = m_pxOwner->GetTacticalSystem().GetGrenadeScatterFactor();
        Tavik_Vector_3 target = m_xGivenPosition;
        // With a factor of 0.5 and a draw of 0.75 the shift is 0.5 x (-10 + 15) = 2.5 m. Height is
        // not scattered.
        target.x += scatter * (-kGrenadeScatterSpan + 2.0f * kGrenadeScatterSpan * Random());
        target.z += scatter * (-kGrenadeScatterSpan + 2.0f * kGrenadeScatterSpan * Random());
        Tavik_Vector_3 velocity;
        Tavik_Vector_3 position;
        SetLaunchVelocityAndPositionForGrenade(target, velocity, position);
        m_xLastGrenadeVelocity = velocity;
        KX_ServerEntity_Projectile::CreateAndLaunch(kFragGrenade, position, velocity, m_pxOwner->GetGuid(), true,
                                                    Tavik_Vector_3());
    } else if (m_fGrenadeTime > kGrenadeFinishTime) {
        m_xGivenPosition = Tavik_Vector_3();
        EndCommand(STATUS_GRENADE_THROWN);
    }
}

// Looks for the lowest speed, in steps, at which the arc reaches the target, starting from half
// the distance to it.
void KX_AI_Weapon_Manager::SetLaunchVelocityAndPositionForGrenade(const Tavik_Vector_3& target,
                                                                  Tavik_Vector_3& velocity, Tavik_Vector_3& position) {
    const Tavik_Vector_3 offset = target - m_xWeaponPosition;
    // The height difference is passed to the solver separately, so only the level distance counts
    // here.
    Tavik_Vector_3 horizontal(offset.x, 0.0f, offset.z);
    const float horizontalLength = horizontal.Length();
    // Never faster than an NPC can throw, even for a far point (it then falls short at the steep angle).
    float speed = std::fmin(0.5f * offset.Length(), s_fMaxGrenadeSpeed);
    float angle = 0.0f;
    // Solves for 95 percent of the level distance, so a target 20 m away is treated as 19 m.
    bool reachable =
        Tavik_Dynamics_System::GetRequiredElevation(angle, kGrenadeShortFactor * horizontalLength, offset.y, speed);
    // A target 16 m off is tried at 8, 10.5, 13 and so on up to the limit. The limit itself is
    // tried last, and the loop ends there because the speed cannot rise further.
    while (!reachable && speed < s_fMaxGrenadeSpeed) {
        speed = std::fmin(speed + kGrenadeSpeedStep, s_fMaxGrenadeSpeed);
        reachable =
            Tavik_Dynamics_System::GetRequiredElevation(angle, kGrenadeShortFactor * horizontalLength, offset.y, speed);
    }
    const float tangent = reachable ? std::tan(angle) : kUnreachableTangent;
    horizontal.Normalise();
    // The level part has length 1, so the tangent is the rise; it is negated because up is
    // negative y. An angle of 45 degrees gives 1 along and 1 up before normalising.
    Tavik_Vector_3 direction(horizontal.x, -tangent, horizontal.z);
    direction.Normalise();
    velocity = direction * speed;
    // The arc was solved from the weapon position; where the animation supplies a left hand
    // marker, only the starting point moves there and the velocity stays.
    position = m_xWeaponPosition;
    KX_ClientEntity_Actor* const twin = KX_ClientEntity_Actor::s_xList.FindObject(m_pxOwner->GetGuid());
    if (twin != nullptr && twin->GetPosableAnimation() != nullptr) {
        static const uint32_t s_uLeftHand = Tavik_GetHashID("hand_left");
        Tavik_Vector_3 hand;
        if (twin->GetMarkerPositionAndOrientation(s_uLeftHand, &hand, nullptr, 0)) {
            position = hand;
        }
    }
}

void KX_AI_Weapon_Manager::SetEmplacementOrientation() {
    // Only a gun the NPC holds: one another user has taken over is his to turn.
    KX_ServerEntity_GunEmplacement* const gun = HeldEmplacement();
    if (gun == nullptr) {
        return;
    }
    // Without an actor as target the gun follows the NPC's own facing.
    Tavik_Matrix_3x3 orientation = m_pxOwner->GetMovementSystem().GetOrientation();
    const KX_ServerEntity_PhysicalObject* const body = FindBody(m_uTargetGuid);
    if (body != nullptr && dynamic_cast<const KX_ServerEntity_Actor*>(body) != nullptr) {
        // Measured from the gun's own position and not from the muzzle, because the gun turns
        // about itself.
        orientation = FromDirection(AimPointOf(*body) - gun->GetPosition());
    }
    // The gun keeps its own rest orientation: the limits hold whichever way the last user left it.
    gun->ClampAndSetOrientation(orientation, -kEmplacementYaw, kEmplacementYaw, -kEmplacementPitch, kEmplacementPitch);
}
