/*
 * Flies, sticks, seeks and explodes as a set of states driven by Update(). Once m_uStuckTo names
 * an entity, the grenade goes where its client twin rides on that entity. Until then a moving
 * grenade probes the way ahead for something to stick to, and one lying frozen looks for a nearby
 * NPC and hops at it. The value 999 in m_uStuckTo or m_uSeekTarget means none. AttachToEntity()
 * leads into the stuck state, both from the probe and after a load.
 */
#include "game/weapons/KX_ServerEntity_StickyGrenade.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_LOS.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/weapons/KX_ClientEntity_StickyGrenade.h"
#include "game/weapons/KX_ServerEntity_FragGrenade.h"

namespace {
constexpr uint32_t kHighLevel = 2;
constexpr uint32_t kNoGuid = 999;
// The look-ahead of a flying grenade: from just in front of it, a short way along its flight.
constexpr float kProbeStart = 0.1f;
constexpr float kProbeLength = 0.25f;
// The weapon a sticky grenade's outright kill is credited to.
constexpr uint32_t kStickyGrenadeWeapon = 82;
}

KX_ServerEntity_StickyGrenade::KX_ServerEntity_StickyGrenade(uint32_t ownerGuid, uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      KX_ServerEntity_Grenade(kModelHash, guid, kClassification),
      KX_Upgradeable_Object(kUpgradeType, ownerGuid, 1) {
    // Replaces any fuse the grenade base has set; AttachToEntity() may shorten it later.
    m_fTimer = kLooseLifeTime;
    if (m_pxDynamicObject != nullptr) {
        // Sets again the flag that the projectile constructor cleared. With the body ignoring
        // objects, ProbeAhead() finds what the grenade meets by a line test instead.
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    }
}

KX_DamageBlock KX_ServerEntity_StickyGrenade::GetDamage() const {
    return GetUpgradeLevel(0) >= kHighLevel ? KX_ServerEntity_FragGrenade::s_xHighPlayerDamage
                                            : KX_ServerEntity_FragGrenade::s_xLowPlayerDamage;
}

// The inactive flag set here is what lets Update() start seeking: once the measured velocity has
// fallen to zero, the flag tells a landed grenade from one that has merely not moved yet.
void KX_ServerEntity_StickyGrenade::ProcessImpact() {
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
    m_xSpinVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
}

void KX_ServerEntity_StickyGrenade::OnLaunch() {
    // The new grenade is already in the list with its firer set, so it counts itself. The limit is
    // therefore passed by launch number kMaxPerThrower + 1, and one grenade then goes off.
    int count = 0;
    KX_ServerEntity_Projectile* soonest = nullptr;
    for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(s_xList, false); !it.Done(); it.Next(false)) {
        KX_ServerEntity_Projectile* const projectile = it.GetCurrent();
        if (projectile->IsDestroyed() || projectile->GetClassification() != kClassification ||
            projectile->GetFirerGuid() != GetFirerGuid()) {
            continue;
        }
        ++count;
        // The first found wins a tie.
        if (soonest == nullptr || projectile->GetTimer() < soonest->GetTimer()) {
            soonest = projectile;
        }
    }
    if (count > kMaxPerThrower && soonest != nullptr) {
        // The detonation waits until the walk is over, so whatever it does to the list cannot
        // upset the iterator.
        soonest->TimerReachedZero();
    }
}

float KX_ServerEntity_StickyGrenade::GetSeekingRadius() const {
    return GetUpgradeLevel(0) >= kHighLevel ? 6.0f : 3.0f;
}

// Scales the offset to the wanted speed: an offset of (3, 0, 4) is 5 long, so a speed of 10 gives
// (6, 0, 8).
void KX_ServerEntity_StickyGrenade::SetImpulseTowards(const Tavik_Vector_3& target, float speed) {
    const Tavik_Vector_3 offset = target - GetPosition();
    const float length = offset.Length();
    // At the target itself there is no direction to hop along: no impulse rather than a NaN one.
    SetLinImpulse(length > 0.0f ? offset * (speed / length) : Tavik_Vector_3(0.0f, 0.0f, 0.0f));
}

namespace {

// The middle of an actor's body: its collision box moved to where it stands (its position without a body).
Tavik_Vector_3 BodyCentre(const KX_ServerEntity_Actor& actor) {
    const Tavik_Dynamic_Object* const body = actor.GetDynamicObject();
    const Tavik_Collision_Object* const shape = body != nullptr ? body->GetCollisionObject() : nullptr;
    return shape != nullptr ? actor.GetPosition() + shape->GetBoundingBox().GetCentre() : actor.GetPosition();
}

}  // namespace

// Takes the first suitable NPC in list order, which need not be the nearest. The body is used
// without a null test, so the caller must have checked it, as Update() does.
void KX_ServerEntity_StickyGrenade::LookForSeekTarget() {
    const float radius = GetSeekingRadius();
    const Tavik_Vector_3 position = GetPosition();
    for (Tavik_Hashed_List_It<KX_ServerActor_NPC> it(KX_ServerActor_NPC::s_xList, false); !it.Done(); it.Next(false)) {
        const KX_ServerActor_NPC* const npc = it.GetCurrent();
        if (npc->GetHealth() <= 0.0f || !npc->IsActive()) {
            continue;
        }
        const Tavik_Vector_3 centre = BodyCentre(*npc);
        if ((centre - position).LengthSquared() <= radius * radius) {
            // Landing froze the body, so it is woken before it gets the impulse for the hop.
            m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
            SetImpulseTowards(centre, kHopEdgeSpeed);
            m_uSeekTarget = npc->GetGuid();
            return;
        }
    }
}

void KX_ServerEntity_StickyGrenade::HopTowardsSeekTarget() {
    const KX_ServerEntity_Actor* const target = KX_ServerEntity_Actor::FindEntity(m_uSeekTarget);
    if (target == nullptr) {
        return;  // kept until it reappears or another is chosen
    }
    const float radius = GetSeekingRadius();
    const Tavik_Vector_3 centre = BodyCentre(*target);
    const float distance = (centre - GetPosition()).Length();
    // A target out of reach is forgotten, which leaves a later frame free to choose another.
    if (distance >= radius) {
        m_uSeekTarget = kNoGuid;
        return;
    }
    // The hop speeds up with the square of the closeness. At radius 3 and distance 1.5 the
    // closeness is 0.5, so a quarter of kHopCentreExtra is added; the extra nears zero at the edge
    // and is whole at the centre.
    const float closeness = 1.0f - distance / radius;
    SetImpulseTowards(centre, kHopEdgeSpeed + kHopCentreExtra * closeness * closeness);
}

void KX_ServerEntity_StickyGrenade::FollowWhatItStuckTo() {
    // Its client twin rides the victim's skeleton; the server half goes where that puts it.
    const KX_ClientEntity_Projectile* const twin = KX_ClientEntity_Projectile::s_xList.FindObject(GetGuid());
    const auto* const sticky = dynamic_cast<const KX_ClientEntity_StickyGrenade*>(twin);
    Tavik_Vector_3 position;
    // Without a twin, or without an attachment position from it, the grenade stays where it is for
    // this frame.
    if (sticky != nullptr && sticky->GetAttachmentPosition(position)) {
        SetPosition(position);
    }
}

void KX_ServerEntity_StickyGrenade::ProbeAhead() {
    const float speed = m_xVelocity.Length();
    if (speed <= 0.0f) {
        return;
    }
    const Tavik_Vector_3 direction = m_xVelocity * (1.0f / speed);
    // Starting 0.1 ahead and reaching 0.25 further, the test covers the stretch from 0.1 to 0.35
    // units in front of the grenade.
    const Tavik_Vector_3 origin = GetPosition() + direction * kProbeStart;
    Tavik_LOS_InputData input;
    input.Initialise(origin, direction, GetFirerGuid(), kProbeLength);
    const Tavik_LOS_OutputData output = *Tavik_LOS::TestAgainstEverything(input);
    if (output.m_uEntityGUID != 0 && output.m_iPart < 128) {
        // The hit distance counts from the probe's origin, so the contact point does too. A
        // sub-part of -1 becomes 0, because the hit part is unsigned and -1 would turn into
        // 4294967295.
        AttachToEntity(output.m_uEntityGUID, origin + direction * output.m_fDistance, output.m_iPart,
                       output.m_iSubPart == -1 ? 0u : static_cast<uint32_t>(output.m_iSubPart));
    }
}

void KX_ServerEntity_StickyGrenade::Update() {
    KX_ServerEntity_Grenade::Update();
    // The base update can run the fuse out and destroy the grenade, so this is checked before the
    // grenade sticks or seeks.
    if (IsDestroyed() || m_pxDynamicObject == nullptr) {
        return;
    }
    if (m_uStuckTo != kNoGuid) {
        FollowWhatItStuckTo();
        return;
    }
    // The base update has just measured this velocity, so real movement, not the impulse, decides
    // between flight and rest.
    if (m_xVelocity.LengthSquared() > 0.0f) {
        ProbeAhead();
    } else if (m_pxDynamicObject->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE)) {
        LookForSeekTarget();
    }
    // A target chosen just above is hopped at in the same frame. The impulse is then renewed on
    // later frames, so the grenade steers after a target that moves.
    if (m_uSeekTarget != kNoGuid) {
        HopTowardsSeekTarget();
    }
}

void KX_ServerEntity_StickyGrenade::TimerReachedZero() {
    // Remembered first because the base call may destroy the grenade; a check made afterwards
    // could not tell a first expiry from a repeated one.
    const bool wasDestroyed = IsDestroyed();
    KX_ServerEntity_Grenade::TimerReachedZero();
    if (wasDestroyed || m_uStuckTo == kNoGuid) {
        return;
    }
    // An unarmoured soldier carrying it does not survive it, whatever the blast leaves.
    KX_ServerActor_NPC* const victim = KX_ServerActor_NPC::FindEntity(m_uStuckTo);
    // The victim is looked up after the blast, so one that the blast has already killed is skipped
    // and does not die twice.
    if (victim == nullptr || victim->IsDestroyed() || victim->GetHealth() <= 0.0f || !victim->IsDamageable() ||
        KX_Entity_System::IsArmoured(victim->GetCharType())) {
        return;
    }
    KX_Msg_Damage death;
    death.m_uAttackerGuid = GetGuid();
    death.m_uWeapon = kStickyGrenadeWeapon;
    death.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    victim->MakeDeadByMessage(&death);
}

void KX_ServerEntity_StickyGrenade::AttachToEntity(uint32_t guid, const Tavik_Vector_3& point, int32_t bone,
                                                   uint32_t hitPart) {
    m_uStuckTo = guid;
    m_iBone = bone;
    m_uHitPart = hitPart;
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
    // Sticking can only shorten the fuse; one with less time left keeps it. For the same reason
    // the repeated call after a load does not lengthen a saved fuse.
    if (m_fTimer > kAttachedLifeTime) {
        m_fTimer = kAttachedLifeTime;
    }
    Tavik_Message* const stick = Tavik_Network::CreateMessage(KX_Msg_StickyGrenade_Attach::kMessageID,
                                                              KX_Msg_StickyGrenade_Attach::kDataSize, 0, nullptr);
    if (stick != nullptr) {
        KX_Msg_StickyGrenade_Attach payload;
        payload.m_uGuid = guid;
        payload.m_xPoint = point;
        payload.m_uHitPart = hitPart;
        payload.m_iBone = bone;
        if (Tavik_MessageData::Write(payload, *stick)) {
            Send(stick, Tavik_Network::ROUTE_CLIENT_ENTITY);
        } else {
            Tavik_Network::DestroyMessage(stick);
        }
    }
    // This second message is addressed to the entity that was hit, while the one above goes to the
    // grenade's client twins.
    Tavik_Message* const told = Tavik_Network::CreateMessage(kMessageStuckOnYou, 0, 0, nullptr);
    if (told != nullptr) {
        Send(told, guid);
    }
}

uint32_t KX_ServerEntity_StickyGrenade::GetChunkBufferSize() {
    // The 20 bytes are the version word and the four words written last, at four bytes each.
    return 20 + KX_ServerEntity_Projectile::GetChunkBufferSize() + KX_Upgradeable_Object::GetChunkBufferSize();
}

bool KX_ServerEntity_StickyGrenade::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The bone passes through uint32_t and back, so -1 is stored as 0xFFFFFFFF and is read as -1
    // again.
    return writer.WriteU32(0) && WriteProjectileBlock(writer) && KX_Upgradeable_Object::FillInChunkBuffer(writer) &&
           writer.WriteU32(m_uStuckTo) && writer.WriteU32(m_uSeekTarget) &&
           writer.WriteU32(static_cast<uint32_t>(m_iBone)) && writer.WriteU32(m_uHitPart);
}

bool KX_ServerEntity_StickyGrenade::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    uint32_t bone = 0;
    // Only version 0 carries the four words; another would leave a grenade with nothing of its own read.
    const bool read = reader.ReadU32(version) && version == 0 && ReadProjectileBlock(reader) &&
                      KX_Upgradeable_Object::InitialiseFromChunkBuffer(reader) && reader.ReadU32(m_uStuckTo) &&
                      reader.ReadU32(m_uSeekTarget) && reader.ReadU32(bone) && reader.ReadU32(m_uHitPart);
    // A read that fails part way can leave some members already overwritten, so the caller has to
    // discard the grenade.
    if (!read) {
        reader.SetError();
        return false;
    }
    m_iBone = static_cast<int32_t>(bone);
    SetUpgradeOwner(GetFirerGuid());
    if (m_uStuckTo != kNoGuid) {
        // Attaching again freezes the body and sends the clients the attachment. The original
        // contact point is not saved, so the grenade's loaded position takes its place.
        AttachToEntity(m_uStuckTo, GetPosition(), m_iBone, m_uHitPart);
    }
    return true;
}
