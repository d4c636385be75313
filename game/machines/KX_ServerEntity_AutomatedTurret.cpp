/*
 * Runs one unmanned gun from Update: the fire delay and scrambler grenades come first, then either
 * the scrambled behaviour or the periodic search, then aiming and firing, and the weapon's own
 * update last. Search and aiming are linked by m_uTarget and FLAG_HAS_TARGET, so a target is
 * followed between searches. Settings and allegiance messages change members that Update reads
 * when it next runs. The rest orientation is what the record stores, the frame for the aim limits
 * and the centre of the random sweep.
 */
#include "game/machines/KX_ServerEntity_AutomatedTurret.h"

#include <cmath>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Tactical_System.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_MachineRecordHead.h"
#include "game/machines/KX_Msg_AutomatedTurret.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"
#include "game/weapons/KX_Weapon.h"

float KX_ServerEntity_AutomatedTurret::s_fScramblerRadiusSqrd = -1.0f;

namespace {

constexpr uint32_t kEngineActiveFlag = 0x80000000u;
constexpr float kAimRaise = 0.8f;
constexpr float kScrambledGunRaise = 1.5f;
constexpr float kSearchInterval = 1.0f;
// A burst is followed by a pause of the base plus a random share of the spread, so 1.5 to 3
// seconds.
constexpr float kFireDelayBase = 1.5f;
constexpr float kFireDelaySpread = 1.5f;
constexpr float kSweepSpeed = 1.5f * KX_EmplacementOrientation::kPi;

float Random01() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

// A world direction in the frame whose axes are the orientation's columns.
Tavik_Vector_3 IntoFrame(const Tavik_Matrix_3x3& frame, const Tavik_Vector_3& d) {
    // Multiplying by the transpose undoes the rotation, because an orientation's columns are unit
    // length and at right angles. If the third column is (1, 0, 0), the world direction (1, 0, 0)
    // becomes z = 1, so a positive local z means in front.
    return Tavik_Vector_3(frame.m[0][0] * d.x + frame.m[1][0] * d.y + frame.m[2][0] * d.z,
                          frame.m[0][1] * d.x + frame.m[1][1] * d.y + frame.m[2][1] * d.z,
                          frame.m[0][2] * d.x + frame.m[1][2] * d.y + frame.m[2][2] * d.z);
}

// Enemies by allegiance: the two human sides (1 and 2) are one camp to a turret of either.
bool IsEnemy(uint32_t turretGroup, int32_t actorGroup) {
    // A turret of group 1 spares groups 1 and 2 but takes group 3 as an enemy; a turret of group 3
    // spares group 3 alone.
    if (turretGroup == 1 || turretGroup == 2) {
        return actorGroup != 1 && actorGroup != 2;
    }
    return actorGroup != static_cast<int32_t>(turretGroup);
}

}  // namespace

// ---- Construction -----------------------------------------------------------------------------------

KX_ServerEntity_AutomatedTurret::KX_ServerEntity_AutomatedTurret(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {
    // The first search falls due after a random wait, so turrets created together do not all
    // search in the same frame.
    m_fTargetingTimer = Random01();
    SetPhysicalObjectFlags(GetPhysicalObjectFlags() | kEngineActiveFlag);
    SetDamageable(true);
    SetHealth(100.0f);
    // This must follow the plain 100 above, which would otherwise overwrite the health for levels
    // 1 and 2.
    ApplyDifficultyHealth();
    Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_STATIC);
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetUseRotatedBB(false);
    }
}

KX_ServerEntity_AutomatedTurret::~KX_ServerEntity_AutomatedTurret() = default;

void KX_ServerEntity_AutomatedTurret::ApplyDifficultyHealth() {
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    if (profile == nullptr) {
        return;
    }
    const int32_t level = profile->GetDifficultyLevel();
    if (level == 1) {
        SetHealth(175.0f);
    } else if (level == 2) {
        SetHealth(225.0f);
    }
}

void KX_ServerEntity_AutomatedTurret::GetGunPosition(Tavik_Vector_3& out) const { out = GetPosition(); }

bool KX_ServerEntity_AutomatedTurret::IsClientInKillMove() const {
    const KX_ClientEntity_PhysicalObject* const client = KX_ClientEntity_PhysicalObject::s_xList.FindObject(GetGuid());
    return client != nullptr && client->IsKillMoveParticipant();
}

Tavik_Vector_3 KX_ServerEntity_AutomatedTurret::GetAimPoint(uint32_t actorGuid, const Tavik_Vector_3& position,
                                                           int32_t boxIndex) {
    Tavik_Vector_3 point = position;
    // The client entity's own target point is preferred. With neither a client entity nor a
    // bounding box, the actor's bare position is returned.
    if (const KX_ClientEntity_HittableObject* const client = KX_ClientEntity_HittableObject::s_xList.FindObject(actorGuid)) {
        client->GetAutoTargetPosition(point, 0);
        return point;
    }
    if (const Tavik_Collision_Object* const box = KX_BoundingBox_System::GetDynamicBoundingBox(boxIndex, 0, kNone)) {
        const Tavik_Bounding_Box& bounds = box->GetBoundingBox();
        // Up is negative y, so subtracting raises the point: a box 1.8 high moves it up by 1.44.
        point.y -= kAimRaise * (bounds.maxY - bounds.minY);
    }
    return point;
}

// ---- Messages ---------------------------------------------------------------------------------------

bool KX_ServerEntity_AutomatedTurret::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageWeaponHit:
        case kMessageTracerFire:
            // The message counts as handled even when there is no weapon or the weapon refuses it.
            if (m_pxWeapon != nullptr) {
                m_pxWeapon->HandleMessage(message);
            }
            return true;
        case kMessageAllegiance: {
            // A message too short for the group changes nothing.
            KX_Msg_AutomatedTurret_Word allegiance;
            if (Tavik_MessageData::Read(*message, allegiance)) {
                m_uAllegianceGroup = allegiance.m_uWord;
            }
            return true;
        }
        case kMessageSettings: {
            KX_Msg_AutomatedTurret_Word settings;
            if (!Tavik_MessageData::Read(*message, settings)) {
                return true;
            }
            const uint32_t word = settings.m_uWord;
            // Each on/off pair leaves its flag alone when neither bit is set, and the "on" bit
            // wins when both are.
            if ((word & 0x1) != 0) {
                m_uFlags |= FLAG_DISABLED;
            } else if ((word & 0x2) != 0) {
                m_uFlags &= ~FLAG_DISABLED;
            }
            if ((word & 0x10) != 0) {
                m_uFlags |= FLAG_TARGETING_OFF;
            } else if ((word & 0x20) != 0) {
                m_uFlags &= ~FLAG_TARGETING_OFF;
            }
            // Unlike the pairs above, these two flags are rewritten by every settings message, so
            // a missing bit clears its flag. The word 0x102 clears FLAG_DISABLED, leaves
            // FLAG_TARGETING_OFF as it was, sets FLAG_IGNORE_GROUP_2 and clears
            // FLAG_IGNORE_OTHER_GROUPS.
            m_uFlags = (m_uFlags & ~(FLAG_IGNORE_GROUP_2 | FLAG_IGNORE_OTHER_GROUPS)) |
                       ((word & 0x100) != 0 ? FLAG_IGNORE_GROUP_2 : 0u) |
                       ((word & 0x200) != 0 ? FLAG_IGNORE_OTHER_GROUPS : 0u);
            return true;
        }
        case kMessageActivate:
            m_uFlags |= FLAG_ACTIVE;
            return true;
        case kMessageDeactivate:
            m_uFlags &= ~FLAG_ACTIVE;
            return true;
        default:
            return KX_ServerEntity_PhysicalObject::HandleMessage(message);
    }
}

void KX_ServerEntity_AutomatedTurret::MakeDeadByMessage(const KX_Msg_Damage* message) {
    KX_ServerEntity_PhysicalObject::MakeDeadByMessage(message);
    // A derived class may have survived without its weapon.
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->Reset();
    }
}

void KX_ServerEntity_AutomatedTurret::FillAutomatedTurret(KX_Msg_AutomatedTurret_ClientUpdate& update) const {
    FillInClientUpdate(update.m_xPhysical);
    update.m_ucFiring = m_pxWeapon != nullptr && m_pxWeapon->IsFiring() ? 1 : 0;
    update.m_ucActive = IsTurretActive() ? 1 : 0;
}

void KX_ServerEntity_AutomatedTurret::MakeClientUpdateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_AutomatedTurret_ClientUpdate::kMessageID, KX_Msg_AutomatedTurret_ClientUpdate::kDataSize,
        m_usClassification, nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_AutomatedTurret_ClientUpdate update;
    FillAutomatedTurret(update);
    // A message that could not be filled is destroyed here instead of being sent.
    if (!Tavik_MessageData::Write(update, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

// ---- Record -----------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_AutomatedTurret::GetChunkBufferSize() {
    return KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + kPartSize;
}

bool KX_ServerEntity_AutomatedTurret::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The base part keeps the rest orientation, not where the gun happens to aim.
    SetOrientation(m_xRestOrientation);
    // The order must match InitialiseFromChunkBuffer. Four 32-bit words and two 16-bit indices
    // make the 20 bytes of kPartSize; the second index is written as empty and the reader skips
    // it.
    return writer.WriteU32(kRecordVersion) && writer.WriteU32(m_uFlags & kFlagBits) &&
           writer.WriteU32(m_uAllegianceGroup) && writer.WriteU32(2) && writer.WriteU16(m_usTargetMessageSet) &&
           writer.WriteU16(kNoMessageSet) && KX_ServerEntity_PhysicalObject::FillInChunkBuffer(writer);
}

bool KX_ServerEntity_AutomatedTurret::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        reader.SetError();
        return false;
    }
    if (version != kRecordVersion) {
        return true;
    }
    uint32_t flags = 0;
    uint32_t group = 0;
    uint32_t count = 0;
    // The count comes from the record, so it is checked against both the limit and the bytes left
    // before the loop relies on it.
    if (!reader.ReadU32(flags) || !reader.ReadU32(group) || !reader.ReadU32(count) || count > kMaxMessageSets ||
        !reader.HasRoomFor(count, 2)) {
        reader.SetError();
        return false;
    }
    uint16_t first = kNoMessageSet;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t index = 0;
        if (!reader.ReadU16(index)) {
            reader.SetError();
            return false;
        }
        // Only the first index is kept, but the others must still be read so that the base part
        // starts at the right byte.
        if (i == 0) {
            first = index;
        }
    }
    if (!KX_ReadPhysicalPartKeepingClass(*this, m_usClassification, reader)) {
        return false;
    }
    // The turret's own members are set only after the base part has been read, so a refused record
    // leaves them unchanged.
    m_uFlags = flags & kFlagBits;
    m_uAllegianceGroup = group;
    m_usTargetMessageSet = first;
    // The base part has just restored the orientation, and that becomes the rest pose. A derived
    // class that turns the body afterwards has to update the rest pose as well.
    m_xRestOrientation = GetOrientation();
    // Applied again after the base part, so that at levels 1 and 2 the difficulty decides the
    // health.
    ApplyDifficultyHealth();
    return true;
}

// ---- Update -----------------------------------------------------------------------------------------

void KX_ServerEntity_AutomatedTurret::Update() {
    KX_ServerEntity_PhysicalObject::Update();
    // The base update has already run, but none of the turret's timers move past this point. The
    // null check also covers the unguarded uses of m_pxWeapon below and in UpdateScrambled.
    if (!IsTurretActive() || GetHealth() <= 0.0f || (m_uFlags & FLAG_DISABLED) != 0 || m_pxWeapon == nullptr) {
        return;
    }
    // Taken before the scramble and the search, either of which can change the flag, so that the
    // change can be noticed further down.
    const bool hadTarget = HasTarget();
    const float step = Tavik_Timers::s_fGameTime;
    // The delay is set when a burst is requested but runs down only while the weapon is silent, so
    // the pause is counted from the end of the burst.
    if (m_fFireDelay > 0.0f && !m_pxWeapon->IsFiring()) {
        m_fFireDelay -= step;
    }

    const Tavik_Vector_3 own = GetPosition();
    for (Tavik_Hashed_List_It<KX_ServerEntity_ScramblerGrenade> it(KX_ServerEntity_ScramblerGrenade::s_xList, false);
         !it.Done(); it.Next(false)) {
        const KX_ServerEntity_ScramblerGrenade* const grenade = it.GetCurrent();
        if (grenade == nullptr || !grenade->HasGoneOff()) {
            continue;
        }
        if (s_fScramblerRadiusSqrd < 0.0f) {
            const float radius = grenade->GetBlastRadius();
            s_fScramblerRadiusSqrd = radius * radius;
        }
        if (own.SqdDistanceTo(grenade->GetPosition()) < s_fScramblerRadiusSqrd) {
            // Only a fresh scramble clears the delay, to let random fire begin at once. A grenade
            // that stays in range comes through here on each update, and clearing the delay every
            // time would remove the pauses between random bursts.
            if (m_fScrambledTimer <= 0.0f) {
                m_fFireDelay = 0.0f;
            }
            // The time is set anew while a detonated grenade remains in range, so the ten seconds
            // run from the last update that found one.
            m_fScrambledTimer = kScrambledTime;
            break;
        }
    }

    if (m_fScrambledTimer > 0.0f) {
        UpdateScrambled();
    } else {
        // The timer keeps falling while targeting is off, so once it has run out, a search follows
        // on the first update after targeting is switched back on. It stands still during a
        // scramble.
        m_fTargetingTimer -= step;
        if (m_fTargetingTimer <= 0.0f && (m_uFlags & FLAG_TARGETING_OFF) == 0) {
            UpdateTargeting();
            m_fTargetingTimer = kSearchInterval;
        }
    }

    // Changing from one target to another leaves the flag set and sends nothing. The set goes out
    // only when m_uTarget names a living player.
    if (HasTarget() != hadTarget && m_usTargetMessageSet != kNoMessageSet) {
        const KX_ServerActor_Player* const player = KX_ServerActor_Player::s_xList.FindObject(m_uTarget);
        if (player != nullptr && player->GetHealth() > 0.0f) {
            Tavik_StaticMessage_System::s_xHandler.SendMessages(m_usTargetMessageSet, GetGuid(), 0.0f);
        }
    }

    // The guid is looked up anew on each update, because the actor may have died or gone since the
    // last search.
    const KX_ServerEntity_Actor* const target =
        HasTarget() ? KX_ServerEntity_Actor::s_xList.FindObject(m_uTarget) : nullptr;
    if (target != nullptr && target->GetHealth() > 0.0f) {
        Tavik_Vector_3 gun;
        GetGunPosition(gun);
        const Tavik_Vector_3 aim = GetAimPoint(target->GetGuid(), target->GetPosition(), target->GetBBIndex());
        // Working in the rest frame makes the pitch and yaw limits apply to the mounting,
        // whichever way the gun points now.
        const Tavik_Vector_3 local = IntoFrame(m_xRestOrientation, aim - gun);
        Tavik_Matrix_3x3 relative;
        Tavik_Maths::OrientationFromDirection(relative, local);
        Tavik_Euler_3 angles = KX_EmplacementOrientation::SplitEuler(relative);
        // A target 2.0 radians to the side gives a yaw of 1.570796, the edge of the allowed turn.
        angles.x = KX_EmplacementOrientation::Clamp(angles.x, -kPitchLimit, kPitchLimit);
        angles.y = KX_EmplacementOrientation::Clamp(angles.y, -kYawLimit, kYawLimit);
        // The limited angles are relative to the rest pose, so the rest orientation is multiplied
        // in first to get back to the world.
        const Tavik_Matrix_3x3 world = m_xRestOrientation * KX_EmplacementOrientation::BuildEuler(angles);
        SetOrientation(world);
        // During a kill move the body still turns, but the weapon is neither moved nor asked for a
        // burst.
        if (!IsClientInKillMove()) {
            m_pxWeapon->SetPositionAndOrientation(gun, world);
            if (!m_pxWeapon->IsFiring() && m_fFireDelay <= 0.0f) {
                m_pxWeapon->RequestBurstFire(kBurst);
                m_fFireDelay = kFireDelayBase + kFireDelaySpread * Random01();
            }
        }
    }
    // Runs with or without a target, so a burst already requested is still carried on by the
    // weapon.
    m_pxWeapon->Update();
}

bool KX_ServerEntity_AutomatedTurret::LineOfSightHits(const Tavik_Vector_3& gun, const Tavik_Vector_3& direction,
                                                      float range, uint32_t actorGuid) const {
    const Tavik_LOS_InputData input(gun, direction, GetGuid(), range, false);
    const Tavik_LOS_OutputData* const output = Tavik_LOS::TestAgainstEverything(input);
    // Hitting nothing counts as no sight, and so does hitting another entity in front of the
    // actor.
    return output != nullptr && output->m_uEntityGUID == actorGuid;
}

void KX_ServerEntity_AutomatedTurret::UpdateTargeting() {
    // Returning here leaves the present target as it is; it does not clear it.
    if (KX_CheatSystem::IsCheatActive(kPlayerCheat)) {
        return;
    }
    // Without a weapon the range is zero, no actor can be closer than that, and the target is
    // cleared at the end.
    const float range = m_pxWeapon != nullptr ? m_pxWeapon->GetRange() : 0.0f;
    const float rangeSquared = range * range;
    // Starting at the squared range makes one comparison serve for both range and nearest. With a
    // range of 50, an actor at 40 lowers the limit from 2500 to 1600, and one at 30 then lowers it
    // to 900.
    float best = rangeSquared;
    uint32_t chosen = kNone;
    Tavik_Vector_3 gun;
    GetGunPosition(gun);
    // The search cone is centred on the present aim and not on the rest pose, so it moves along
    // with the target being tracked.
    const Tavik_Matrix_3x3 current = GetOrientation();
    for (Tavik_Hashed_List_It<KX_ServerEntity_Actor> it(KX_ServerEntity_Actor::s_xList, false); !it.Done();
         it.Next(false)) {
        const KX_ServerEntity_Actor* const actor = it.GetCurrent();
        if (actor == nullptr) {
            continue;
        }
        const int32_t group = KX_AI_Tactical_System::CharTypeToAllegiance(actor->GetCharType());
        if (!actor->IsActive() || actor->GetHealth() <= 0.0f || !IsEnemy(m_uAllegianceGroup, group)) {
            continue;
        }
        if ((group == 2 && (m_uFlags & FLAG_IGNORE_GROUP_2) != 0) ||
            (group != 2 && (m_uFlags & FLAG_IGNORE_OTHER_GROUPS) != 0)) {
            continue;
        }
        if (actor->GetClassification() == KX_ServerActor_Player::kClassification) {
            const KX_ServerActor_Player* const player = KX_ServerActor_Player::s_xList.FindObject(actor->GetGuid());
            if (player != nullptr && player->IsHoloDecoy() &&
                (player->GetStatus() & KX_ServerActor_Player::STATUS_HIDDEN_AS_HOLOGRAM) != 0) {
                continue;
            }
        }
        const Tavik_Vector_3 aim = GetAimPoint(actor->GetGuid(), actor->GetPosition(), actor->GetBBIndex());
        const Tavik_Vector_3 d = aim - gun;
        const float squared = d.LengthSquared();
        // The cheap distance test comes before the angles and the ray. Written this way round, it
        // also drops a distance that is not a number.
        if (!(squared < best)) {
            continue;
        }
        const Tavik_Vector_3 local = IntoFrame(current, d);
        // Actors behind or exactly beside the gun are dropped before any angles are worked out.
        if (local.z <= 0.0f) {
            continue;
        }
        Tavik_Matrix_3x3 relative;
        Tavik_Maths::OrientationFromDirection(relative, local);
        const Tavik_Euler_3 angles = KX_EmplacementOrientation::SplitEuler(relative);
        if (std::fabs(angles.x) > kSearchCone || std::fabs(angles.y) > kSearchCone) {
            continue;
        }
        Tavik_Vector_3 direction = d;
        direction.Normalise();
        // The ray is the costliest test, so it is cast only for an actor that would become the new
        // nearest.
        if (!LineOfSightHits(gun, direction, range, actor->GetGuid())) {
            continue;
        }
        chosen = actor->GetGuid();
        best = squared;
    }
    // The limit has dropped below the squared range only if an actor was chosen. Guid and flag are
    // set together so that HasTarget and GetTarget agree.
    if (best < rangeSquared) {
        m_uTarget = chosen;
        m_uFlags |= FLAG_HAS_TARGET;
    } else {
        m_uTarget = kNone;
        m_uFlags &= ~FLAG_HAS_TARGET;
    }
}

void KX_ServerEntity_AutomatedTurret::UpdateScrambled() {
    const float step = Tavik_Timers::s_fGameTime;
    // With the flag down, Update skips its aiming step and the sweep alone turns the body. A new
    // search must find a target once the scramble ends.
    m_uFlags &= ~FLAG_HAS_TARGET;
    m_fScrambledTimer -= step;

    Tavik_Vector_3 gun = GetPosition();
    gun.y -= kScrambledGunRaise;
    m_pxWeapon->SetPositionAndOrientation(gun, GetOrientation());
    if (!m_pxWeapon->IsFiring() && m_fFireDelay <= 0.0f && !IsClientInKillMove()) {
        // The remainder runs from 0 to 35, so a burst is 5 to 40 rounds: n = 71 leaves 35 and
        // gives 40.
        const uint32_t n = Tavik_Random::s_xSharedGenerator.Step() >> 1;
        m_pxWeapon->RequestBurstFire(5 + n % 36);
        m_fFireDelay = 0.01f + 0.49f * Random01();
    }

    // The sweep turns the body after the weapon was placed, so the weapon takes up the new
    // direction on the next update.
    RandomSweep(0.2f);
}

void KX_ServerEntity_AutomatedTurret::RandomSweep(float pauseSpread) {
    const Tavik_Euler_3 rest = KX_EmplacementOrientation::SplitEuler(m_xRestOrientation);
    const Tavik_Euler_3 now = KX_EmplacementOrientation::SplitEuler(GetOrientation());
    const float step = Tavik_Timers::s_fGameTime;
    m_fSweepTimer -= step;
    if (m_fSweepTimer <= 0.0f) {
        // Moves and pauses alternate, with a speed of zero marking a pause. When the timer runs
        // out, a pause becomes a move in a random direction and a move becomes a pause.
        if (m_fSweepSpeed == 0.0f) {
            const int32_t draw = static_cast<int32_t>(Tavik_Random::s_xSharedGenerator.Step());
            // The bracket gives +1, -1 or 0 from the sign of the draw. A draw of zero simply makes
            // another short pause.
            m_fSweepSpeed = kSweepSpeed * static_cast<float>((draw > 0) - (draw < 0));
            m_fSweepTimer = 0.05f + 0.05f * Random01();
        } else {
            m_fSweepSpeed = 0.0f;
            m_fSweepTimer = 0.05f + pauseSpread * Random01();
        }
    }
    if (m_fSweepSpeed != 0.0f) {
        const float yaw = now.y + m_fSweepSpeed * step;
        // With a rest yaw of 0.5, a yaw now of 1.4, full positive speed and a step of 0.033, the
        // new yaw would be about 1.556. The offset of 1.056 is cut to 0.942, and the turret ends
        // at 1.442.
        const float offset = KX_EmplacementOrientation::Clamp(yaw - rest.y, -kSweepLimit, kSweepLimit);
        SetOrientation(KX_EmplacementOrientation::BuildEuler(Tavik_Euler_3(0.0f, rest.y + offset, 0.0f)));
    }
}
