/*
 * Steers a swarm of drones as one small state machine: Update runs down two timers, lets a
 * scrambler blast override the state, then looks for a target, rechecks the current one or waits
 * for the blast to pass. Members are kept as guids and looked up at each use, so a drone that is
 * gone reads as null. The centroid is shared state: the blast test, target search, sight test and
 * floor probe measure from it, so it must be recalculated before a fresh answer is needed. In
 * play, SetState carries a change of state to drones and client together.
 */
#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"

#include <cmath>
#include <new>

#include "engine/entities/Tavik_CreateFromRecord.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Tactical_System.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_LOS.h"
#include "game/machines/KX_Msg_DecapitatorTeam.h"
#include "game/machines/KX_ServerEntity_DecapLauncher.h"
#include "game/machines/KX_ServerEntity_Decapitator.h"
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"

Tavik_Hashed_List<KX_ServerEntity_DecapitatorTeam> KX_ServerEntity_DecapitatorTeam::s_xList(4);

// The team's level and save record. Version 0 has no hidden flag (72 bytes).
struct KX_ServerEntity_DecapitatorTeam::Record {
    uint32_t m_uState = DECAPITATOR_DORMANT;
    uint32_t m_auMembers[kMaxMembers] = {};
    Tavik_Vector_3 m_xLaunchPosition;
    float m_fTargetRadius = kDefaultTargetRadius;
    uint8_t m_ucHidden = 0;

    // One list serves reading and writing, so the order here is the stored layout, and a new field
    // belongs at the end behind its own version test. With the version word the sizes add up as 4
    // + 4 + 48 + 12 + 4 = 72 bytes, and the hidden byte with its three bytes of padding makes 76.
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uState, m_auMembers, m_xLaunchPosition, m_fTargetRadius);
        if (archive.GetVersion() >= 1) {
            archive(m_ucHidden);
            archive.Pad(3);
        }
    }
};

namespace {

constexpr uint16_t kPlainDrone = 0x8016;
constexpr uint16_t kLeadDrone = 0x8033;
constexpr float kAimHeightFraction = 0.8f;
constexpr float kTinySquared = 1.0e-15f;

// Relies on the states running from 0 without gaps and on DECAPITATOR_SCRAMBLED being the last; a
// state added after it would be turned into dormant.
bool IsKnownState(uint32_t state) { return state <= DECAPITATOR_SCRAMBLED; }

// The point the team aims at: the actor's position raised by 0.8 of its box's height (y points down).
Tavik_Vector_3 AimPoint(const Tavik_Vector_3& position, int32_t bbIndex) {
    Tavik_Vector_3 aim = position;
    if (bbIndex != -1) {
        if (const Tavik_Collision_Object* const box = KX_BoundingBox_System::GetDynamicBoundingBox(bbIndex, 0, 999)) {
            // With minY -1.8 and maxY 0 the box is 1.8 high, so an actor at y 10 is aimed at on y
            // 10 - 1.44 = 8.56.
            aim.y -= kAimHeightFraction * (box->GetBoundingBox().maxY - box->GetBoundingBox().minY);
        }
    }
    return aim;
}

}  // namespace

KX_ServerEntity_DecapitatorTeam::KX_ServerEntity_DecapitatorTeam(uint32_t guid) : Tavik_Entity_Server(guid) {
    m_usClassification = kClassification;
    // The header gives the slots no initial value, so without this loop the member lookups would
    // run on indeterminate guids.
    for (uint32_t& member : m_auMembers) {
        member = kNone;
    }
    SetNeverUpdateClient();
    s_xList.AddToList(this);
}

KX_ServerEntity_DecapitatorTeam::~KX_ServerEntity_DecapitatorTeam() { s_xList.Remove(this); }

KX_ServerEntity_DecapitatorTeam* KX_ServerEntity_DecapitatorTeam::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    return Tavik_CreateFromRecord<KX_ServerEntity_DecapitatorTeam>(guid, data);
}

// ---- Record ---------------------------------------------------------------------------------------------

bool KX_ServerEntity_DecapitatorTeam::FillInChunkBuffer(Tavik_DataWriter& writer) {
    Record record;
    record.m_uState = m_uState;
    for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
        record.m_auMembers[slot] = m_auMembers[slot];
    }
    record.m_xLaunchPosition = m_xLaunchPosition;
    record.m_fTargetRadius = m_fTargetRadius;
    record.m_ucHidden = m_ucHidden;
    return writer.WriteU32(kRecordVersion) && Tavik_FieldList::Write(writer, record, kRecordVersion);
}

bool KX_ServerEntity_DecapitatorTeam::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        reader.SetError();
        return false;
    }
    // A newer record is not an error: a fresh team keeps its constructor values, dormant and
    // without members, and Update then returns at its live-member check.
    if (version > kRecordVersion) {
        return true;
    }
    // Read whole before anything is kept, so a short record changes nothing.
    Record record;
    if (!Tavik_FieldList::Read(reader, record, version)) {
        reader.SetError();
        return false;
    }
    // A state from outside that names none of the four is taken as dormant.
    m_uState = IsKnownState(record.m_uState) ? record.m_uState : DECAPITATOR_DORMANT;
    for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
        m_auMembers[slot] = record.m_auMembers[slot];
    }
    m_xLaunchPosition = record.m_xLaunchPosition;
    m_fTargetRadius = record.m_fTargetRadius;
    m_ucHidden = record.m_ucHidden != 0 ? 1 : 0;
    // Needs the slots filled first. It sets the initial count as well, so a team saved with five
    // members left starts again with five as its full strength.
    CountMembers();
    // The launcher widens the team's reach too when it loads later, so the load order does not matter.
    if (const KX_ServerEntity_DecapLauncher* const launcher = KX_ServerEntity_DecapLauncher::FindLauncherForTeam(GetGuid())) {
        // Comes after the stored radius has been copied, which would otherwise overwrite the
        // widened one.
        WidenForLauncher(launcher->GetLaunchRange());
    }
    return true;
}

void KX_ServerEntity_DecapitatorTeam::CountMembers() {
    uint8_t count = 0;
    for (uint32_t member : m_auMembers) {
        count = static_cast<uint8_t>(count + (member != kNone ? 1 : 0));
    }
    m_ucLiveMembers = count;
    m_ucInitialMembers = count;
}

void KX_ServerEntity_DecapitatorTeam::SetMember(uint32_t slot, uint32_t guid) {
    if (slot < kMaxMembers) {
        m_auMembers[slot] = guid;
        CountMembers();
    }
}

// Takes the larger of two values instead of adding, so repeated calls change nothing more: a range
// of 15 gives 25, a second call leaves 25, and a team already at 30 keeps 30.
void KX_ServerEntity_DecapitatorTeam::WidenForLauncher(float launchRange) {
    const float radius = kDefaultTargetRadius + launchRange;
    if (m_fTargetRadius < radius) {
        m_fTargetRadius = radius;
    }
}

// ---- Members --------------------------------------------------------------------------------------------

KX_ServerEntity_Decapitator* KX_ServerEntity_DecapitatorTeam::FindMember(uint32_t slot) const {
    return slot < kMaxMembers ? KX_ServerEntity_Decapitator::s_xList.FindObject(m_auMembers[slot]) : nullptr;
}

void KX_ServerEntity_DecapitatorTeam::SetTargetOfMembers(uint32_t target) {
    m_uTargetGuid = target;
    for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
        if (KX_ServerEntity_Decapitator* const drone = FindMember(slot)) {
            drone->SetTargetGuid(target);
        }
    }
}

// ---- Messages -------------------------------------------------------------------------------------------

template <class Payload>
void KX_ServerEntity_DecapitatorTeam::SendToClient(const Payload& payload) {
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(Payload::kMessageID, Payload::kDataSize, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    if (!Tavik_MessageData::Write(payload, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

void KX_ServerEntity_DecapitatorTeam::SendCreateMessage() {
    KX_Msg_DecapitatorTeam_Create create;
    create.m_uState = m_uState;
    create.m_ucHidden = m_ucHidden;
    for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
        create.m_auMembers[slot] = m_auMembers[slot];
    }
    SendToClient(create);
}

bool KX_ServerEntity_DecapitatorTeam::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return Tavik_Entity_Server::HandleMessage(message);
    }
    switch (message->m_usID) {
        case kMessageActivate:
            // Only a dormant team can be woken. A repeat is accepted but does nothing, so drones
            // in flight are not given the launch position again.
            if (m_uState == DECAPITATOR_DORMANT) {
                for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
                    if (KX_ServerEntity_Decapitator* const drone = FindMember(slot)) {
                        drone->SetInitialPosition(m_xLaunchPosition);
                    }
                }
                SetState(DECAPITATOR_SEARCHING);
            }
            return true;
        case kMessageDeactivate:
            if (m_uState != DECAPITATOR_DORMANT) {
                SetState(DECAPITATOR_DORMANT);
            }
            return true;
        case kMessageDestroyMembers:
            // The members go; the team itself stays, and its client twin is not told.
            for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
                if (KX_ServerEntity_Decapitator* const drone = FindMember(slot)) {
                    drone->MakeDeadWithDelay(0.0f);
                }
            }
            // Set at once, although the drones die on their own time: Update stops steering the
            // team from here on, and the guard in DecapitatorDestroyed keeps the count from
            // wrapping below zero when the deaths are reported.
            m_ucLiveMembers = 0;
            return true;
        default:
            return Tavik_Entity_Server::HandleMessage(message);
    }
}

void KX_ServerEntity_DecapitatorTeam::SetState(uint32_t state) {
    m_uState = IsKnownState(state) ? state : DECAPITATOR_DORMANT;
    if (m_uState != DECAPITATOR_DORMANT) {
        m_ucHidden = 0;
    }
    if (m_uState == DECAPITATOR_SCRAMBLED) {
        // The target is dropped before StateChange, so the drones are already without one when
        // they learn they are scrambled.
        SetTargetOfMembers(kNone);
    }
    for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
        if (KX_ServerEntity_Decapitator* const drone = FindMember(slot)) {
            drone->StateChange(m_uState);
        }
    }
    KX_Msg_DecapitatorTeam_State message;
    message.m_uState = m_uState;
    SendToClient(message);
}

// ---- Update ---------------------------------------------------------------------------------------------

bool KX_ServerEntity_DecapitatorTeam::IsScrambled() const {
    for (Tavik_Hashed_List_It<KX_ServerEntity_ScramblerGrenade> it(KX_ServerEntity_ScramblerGrenade::s_xList, false);
         !it.Done(); it.Next(false)) {
        const KX_ServerEntity_ScramblerGrenade* const grenade = it.GetCurrent();
        if (grenade == nullptr || grenade->IsDestroyed() || !grenade->HasGoneOff()) {
            continue;
        }
        const float radius = grenade->GetBlastRadius();
        // Compares squares to save a root: with radius 6 a centroid 5 away is inside, 25 < 36,
        // while one exactly 6 away is outside.
        if (grenade->GetPosition().SqdDistanceTo(m_xCentroid) < radius * radius) {
            return true;
        }
    }
    return false;
}

void KX_ServerEntity_DecapitatorTeam::Update() {
    // Waits for the first Update, when the record has been read and the slots are filled. The flag
    // is not part of the record, so a loaded team announces itself again.
    if (m_ucCreateSent == 0) {
        m_ucCreateSent = 1;
        SendCreateMessage();
    }
    const float step = Tavik_Timers::s_fGameTime;
    if (m_fSearchTimer > 0.0f) {
        m_fSearchTimer -= step;
    }
    if (m_fFloorTimer > 0.0f) {
        m_fFloorTimer -= step;
    }
    if (m_ucLiveMembers == 0) {
        return;
    }
    if (m_uState != DECAPITATOR_SCRAMBLED && IsScrambled()) {
        SetState(DECAPITATOR_SCRAMBLED);
    }
    switch (m_uState) {
        case DECAPITATOR_SEARCHING:
            if (m_fSearchTimer <= 0.0f) {
                m_fSearchTimer = kSearchPeriod;
                CalculateTeamCentroid();
                if (CalculateNearestTargetGuid()) {
                    // Target before state, so that the drones know whom to attack when StateChange
                    // tells them to.
                    SetTargetOfMembers(m_uTargetGuid);
                    SetState(DECAPITATOR_ATTACKING);
                }
            }
            ProbeFloor();
            break;
        case DECAPITATOR_ATTACKING:
            if (m_fSearchTimer <= 0.0f) {
                m_fSearchTimer = kSearchPeriod;
                CalculateTeamCentroid();
                // The search timer was just restarted, so a team that loses its target here looks
                // for another one two seconds later, not in the next frame.
                if (IsTargetLost()) {
                    SetTargetOfMembers(kNone);
                    SetState(DECAPITATOR_SEARCHING);
                }
            }
            ProbeFloor();
            break;
        // While scrambled the team neither moves its centroid nor probes the floor, so the end of
        // the blast is judged from where the swarm was when last measured. The search timer keeps
        // running, and a new search can follow in the next frame.
        case DECAPITATOR_SCRAMBLED:
            if (!IsScrambled()) {
                SetState(DECAPITATOR_SEARCHING);
            }
            break;
        default:
            break;
    }
}

void KX_ServerEntity_DecapitatorTeam::ProbeFloor() {
    if (m_fFloorTimer > 0.0f) {
        return;
    }
    m_fFloorTimer = kFloorPeriod;
    CalculateTeamCentroid();
    const Tavik_LOS_InputData input(m_xCentroid, Tavik_Vector_3(0.0f, 1.0f, 0.0f), kNone, kFloorProbeLength, true);
    const float distance = KX_LOS::TestAgainstEnvironmentAndDoors(input)->m_fDistance;
    // y grows downwards: from a centroid at y 5 a hit at distance 8 puts the floor at 13 and the
    // limit at 11.5, which is 1.5 above it. Without a hit inside 20 units kNoFloor lifts the
    // limit.
    const float limit = distance < kFloorProbeLength ? m_xCentroid.y + distance - kHoverHeight : kNoFloor;
    for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
        if (KX_ServerEntity_Decapitator* const drone = FindMember(slot)) {
            drone->SetFloorLimit(limit);
        }
    }
}

bool KX_ServerEntity_DecapitatorTeam::CanSee(const Tavik_Vector_3& from, const Tavik_Vector_3& position,
                                             int32_t bbIndex, float squaredDistance) {
    Tavik_Vector_3 direction = AimPoint(position, bbIndex) - from;
    direction.Normalise();
    // The ray runs on to twice the distance, so a wall behind the target can be hit without hiding
    // it. A target practically at the start gets a length of zero.
    const float length = squaredDistance > kTinySquared ? 2.0f * std::sqrt(squaredDistance) : 0.0f;
    const Tavik_LOS_InputData input(from, direction, kNone, length, true);
    const float hit = KX_LOS::TestAgainstEnvironmentAndDoors(input)->m_fDistance;
    // The view is clear if the hit lies beyond the target: at distance 6 a wall at 4 gives 16
    // against 36, hidden, and one at 9 gives 81 against 36, seen.
    return hit * hit > squaredDistance;
}

bool KX_ServerEntity_DecapitatorTeam::IsTargetLost() const {
    const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::s_xList.FindObject(m_uTargetGuid);
    if (actor == nullptr || actor->GetHealth() <= 0.0f) {
        return true;
    }
    const Tavik_Vector_3 position = actor->GetPosition();
    const float squaredDistance = m_xCentroid.SqdDistanceTo(position);
    if (squaredDistance >= m_fTargetRadius * m_fTargetRadius) {
        return true;
    }
    return !CanSee(m_xCentroid, position, actor->GetBBIndex(), squaredDistance);
}

void KX_ServerEntity_DecapitatorTeam::CalculateTeamCentroid() {
    m_xCentroid = Tavik_Vector_3();
    bool plainDroneLives = false;
    for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
        const KX_ServerEntity_Decapitator* const drone = FindMember(slot);
        plainDroneLives = plainDroneLives || (drone != nullptr && drone->GetClassification() == kPlainDrone);
    }
    // While a plain drone lives, the leads roam apart and stay out of the swarm's centre.
    uint32_t count = 0;
    Tavik_Vector_3 sum;
    for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
        const KX_ServerEntity_Decapitator* const drone = FindMember(slot);
        if (drone == nullptr || drone->GetHealth() <= 0.0f) {
            continue;
        }
        if (drone->GetClassification() == kLeadDrone && plainDroneLives) {
            continue;
        }
        // A lead at x 30 beside plain drones at 2 and 4 is left out, giving 3; counted in, it
        // would move the centre to 12. With no plain drone left the leads form the centre.
        sum += drone->GetPosition();
        ++count;
    }
    if (count > 0) {
        m_xCentroid = sum / static_cast<float>(count);
    }
}

bool KX_ServerEntity_DecapitatorTeam::CalculateNearestTargetGuid() {
    if (KX_AI_System::ravid_bBlindAI || KX_CheatSystem::IsCheatActive(kCheatMachinesIgnorePlayers)) {
        return false;
    }
    const KX_ServerEntity_Decapitator* apxLeader[kMaxMembers];
    for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
        const KX_ServerEntity_Decapitator* const drone = FindMember(slot);
        apxLeader[slot] = drone != nullptr && drone->GetClassification() == kLeadDrone ? drone : nullptr;
    }
    const KX_ServerEntity_Actor* best = nullptr;
    float bestDistance = 1.0e30f;
    for (Tavik_Hashed_List_It<KX_ServerEntity_Actor> it(KX_ServerEntity_Actor::s_xList, false); !it.Done();
         it.Next(false)) {
        const KX_ServerEntity_Actor* const actor = it.GetCurrent();
        if (actor == nullptr || actor->IsDestroyed() || actor->GetHealth() <= 0.0f) {
            continue;
        }
        const int32_t group = KX_AI_Tactical_System::CharTypeToAllegiance(actor->GetCharType());
        if (group != 1 && group != 2) {
            continue;
        }
        const Tavik_Vector_3 position = actor->GetPosition();
        float distance = m_xCentroid.SqdDistanceTo(position);
        // An actor ahead of a lead drone counts by its distance to that drone (the offset is not normalised).
        for (const KX_ServerEntity_Decapitator* leader : apxLeader) {
            if (leader == nullptr) {
                continue;
            }
            const Tavik_Vector_3 offset = position - leader->GetPosition();
            const float squared = offset.LengthSquared();
            // The dot product is the distance ahead along the drone's third axis, not an angle: an
            // actor 3 ahead and 10 to the side passes with 3, one 0.4 ahead fails. The lowest
            // squared distance so far is kept, so a lead can bring an actor closer but not push it
            // away.
            if (squared < distance && leader->GetOrientation().GetColumn(2).Dot(offset) > 0.5f) {
                distance = squared;
            }
        }
        if (distance < bestDistance) {
            best = actor;
            bestDistance = distance;
        }
    }
    if (best == nullptr || bestDistance >= m_fTargetRadius * m_fTargetRadius) {
        return false;
    }
    // One ray is cast for the whole search, to the nearest actor; if it is hidden the team waits
    // for the next search.
    if (!CanSee(m_xCentroid, best->GetPosition(), best->GetBBIndex(), bestDistance)) {
        return false;
    }
    m_uTargetGuid = best->GetGuid();
    return true;
}

void KX_ServerEntity_DecapitatorTeam::DecapitatorDestroyed(uint32_t guid, const Tavik_Vector_3& position, bool chain) {
    for (uint32_t& member : m_auMembers) {
        // Empty slots hold kNone as well, so without the second test a report with that guid would
        // match one and lower the count.
        if (member == guid && guid != kNone) {
            // Cleared before the chain below, so the loop there does not order this drone to die
            // again.
            member = kNone;
            if (m_ucLiveMembers > 0) {
                --m_ucLiveMembers;
            }
            break;
        }
    }
    KX_Msg_DecapitatorTeam_MemberDestroyed message;
    message.m_uGuid = guid;
    SendToClient(message);
    // Half or fewer must be left: of twelve, seven stop here and six go on; of five, where half is
    // 2.5, two go on.
    if (!chain || static_cast<float>(m_ucLiveMembers) > 0.5f * static_cast<float>(m_ucInitialMembers)) {
        return;
    }
    // The rest go off one after another, rippling outwards at five units a second; the leads are spared.
    for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
        KX_ServerEntity_Decapitator* const drone = FindMember(slot);
        if (drone != nullptr && drone->GetClassification() == kPlainDrone) {
            drone->MakeDeadWithDelay(0.2f * position.DistanceTo(drone->GetPosition()));
        }
    }
}
