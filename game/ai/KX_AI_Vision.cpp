/*
 * Turns the entities around one NPC into seen-knowledge records. NormalModeUpdate fixes the eye
 * position and squared range for the call, then runs the LookAt methods; these filter their own
 * entity lists and hand the candidates to TestAndRecord, which tests range, view and line of sight
 * in that order. Records are found by GUID, so a repeated sighting refreshes a time stamp, and
 * CullOldInformation drops those whose stamp has aged out. SetOwners must supply the knowledge
 * system before a pass or a cull, since that pointer is used unchecked, while a null owner is
 * handled. The cast counters are static and so shared between NPCs.
 */
#include "game/ai/KX_AI_Vision.h"

#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ClientEntity_Ragdoll.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Knowledge_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_LOS.h"
#include "game/machines/KX_ServerEntity_Decapitator.h"
#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

namespace {
// While this cheat is active the player and decoy looks return at once; records they made earlier
// are no longer refreshed and age out.
constexpr int32_t kCheatInvisible = 8;
constexpr uint16_t kClassMicroMine = 0x8014;
// Stands for no entity and for no team. It is also used as the NPC's own GUID and team when there
// is no owner.
constexpr uint32_t kNoGuid = 999;
// A team member's state when the NPC has no team: attack.
constexpr uint32_t kStateAttack = 8;
// Fraction of the box height at which a target is looked at. A 1.8 m box gives 1.44 m, which is
// subtracted from y because y points down.
constexpr float kAimHeightFactor = 0.8f;
// What a seen decoy is recorded with besides the player's classification, so that it is taken for a player.
constexpr uint16_t kDecoyDetail = 3;
// The fallback eye height is this share of the box height, up to kMaxEyeHeight. The cap takes over
// for boxes taller than about 2.22 m.
constexpr float kEyeHeightFactor = 0.9f;
constexpr float kMaxEyeHeight = 2.0f;
constexpr float kPlayerAimHeightWithoutBox = 1.5f;

// Default sight hook. TestAndRecord compares the returned distance with the distance to the
// target, and a shorter one means something stands in between.
float CastLOS(const Tavik_LOS_InputData& input) {
    return KX_LOS::TestAgainstEnvironmentAndDoors(input)->m_fDistance;
}

// The height of a box-table row (y points down, so the box spans minY..maxY below the feet).
bool BoxHeight(int32_t index, uint32_t guid, float& height) {
    // On both failure paths the height argument is left untouched, so callers must go by the
    // return value.
    if (index == KX_BoundingBox_System::kNoBox) {
        return false;
    }
    const Tavik_Collision_Object* const box = KX_BoundingBox_System::GetDynamicBoundingBox(index, 0, guid);
    if (box == nullptr) {
        return false;
    }
    height = box->GetBoundingBox().maxY - box->GetBoundingBox().minY;
    return true;
}

// Selects the lopsided vertical limits in ShouldCullOnFOV; other states get the symmetric ones.
bool IsCalmState(uint32_t state) { return state == 1 || state == 2; }
}  // namespace

// A null pointer here is allowed: TestAndRecord then takes the sight as clear, though it still
// counts a test.
KX_AI_Vision::Hooks KX_AI_Vision::s_xHooks = {&CastLOS};
// Set back to zero at the start of NormalModeUpdate, so it holds the casts of the latest call,
// whichever NPC made it. The total below it is not reset there.
int32_t KX_AI_Vision::s_iNumLOSTestsInUpdate = 0;
int32_t KX_AI_Vision::ravid_iNumberOfLOSTestsInAIVision = 0;
float KX_AI_Vision::ravid_fAvLOSTestsPerUpdate = 0.0f;

// Goes through SetVisionFOV so that the tangents match the angle from the start. With tangents of
// zero, a target beyond the all-round distance would be culled unless it lay exactly straight
// ahead.
KX_AI_Vision::KX_AI_Vision() { SetVisionFOV(kDefaultFOVDegrees); }

void KX_AI_Vision::SetVisionFOV(float degrees) {
    m_fFieldOfView = degrees * kDegreesToRadians;
    ComputeTangents();
}

// Must run after each change of m_fFieldOfView, because ShouldCullOnFOV reads only the tangents.
// For 110 degrees the half angle is 55 (tangent 1.43), the upper limit 11 degrees (0.19) and the
// lower 33 degrees (0.65). The field of view has to stay below 180 degrees, where the half-angle
// tangent would change sign.
void KX_AI_Vision::ComputeTangents() {
    m_fHalfAngleTangent = std::tan(0.5f * m_fFieldOfView);
    m_fUpperTangent = std::tan(0.1f * m_fFieldOfView);
    m_fLowerTangent = std::tan(0.3f * m_fFieldOfView);
}

// Tries the animated client twin first, then the server position raised by a share of the box
// height. Without an owner the result is a default vector.
void KX_AI_Vision::GetEyePosition(Tavik_Vector_3& out) const {
    if (m_pxOwner == nullptr) {
        out = Tavik_Vector_3();
        return;
    }
    const uint32_t guid = m_pxOwner->GetGuid();
    if (const KX_ClientEntity_Actor* const twin = KX_ClientEntity_Actor::s_xList.FindObject(guid)) {
        // The eye is straight above the body at head height.
        twin->GetHeadPosition(out);
        // Only the head's y is kept, so a pose that leans the head out does not move the eye
        // sideways.
        const Tavik_Vector_3 body = twin->GetCurrentPosition();
        out.x = body.x;
        out.z = body.z;
        return;
    }
    // Reached when there is no client twin. If the NPC has no box either, the eye stays at the
    // unraised position.
    out = m_pxOwner->GetMovementSystem().GetPosition();
    const KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
    float height = 0.0f;
    if (npc != nullptr && BoxHeight(npc->GetBBIndex(), guid, height)) {
        // A 1.8 m box raises the eye by 1.62 m; a 3 m box would give 2.7 m and is held to 2 m.
        const float raise = kEyeHeightFactor * height;
        out.y -= raise < kMaxEyeHeight ? raise : kMaxEyeHeight;
    }
}

// The vector to the target need not be normalised, since the limits scale with its forward part,
// but distance must be its length.
bool KX_AI_Vision::ShouldCullOnFOV(float distance, const Tavik_Vector_3& toTarget, const Tavik_Vector_3& facing) const {
    // Close up, only the sign of the dot product counts. A target exactly to the side, or at zero
    // distance, gives 0 and is kept.
    if (distance <= kAllRoundDistance) {
        return toTarget.Dot(facing) < 0.0f;
    }
    // Into the NPC's own frame: x to the side, y down, z forward.
    Tavik_Matrix_3x3 orientation;
    if (m_pxOwner != nullptr) {
        orientation = m_pxOwner->GetMovementSystem().GetOrientation();
    }
    const float x = toTarget.Dot(orientation.GetColumn(0));
    const float y = toTarget.Dot(orientation.GetColumn(1));
    const float z = toTarget.Dot(orientation.GetColumn(2));
    // This default also stands when the owner has a team but FindMember returns no entry for it.
    uint32_t state = kStateAttack;
    if (m_pxOwner != nullptr && m_pxOwner->GetTeam() != nullptr) {
        if (const KX_ServerEntity_AITeam::AIState* const member = m_pxOwner->GetTeam()->FindMember(m_pxOwner->GetGuid())) {
            state = member->m_eState;
        }
    }
    // Comparing x with z times the tangent tests the angle without computing it. With the default
    // field of view, a target 10 m ahead may be up to about 14.3 m to the side.
    if (z < 0.0f || std::fabs(x) > z * m_fHalfAngleTangent) {
        return true;
    }
    // Positive y is below the eye. At 10 m ahead and 110 degrees, a calm NPC sees about 6.5 m down
    // but only 1.9 m up, while in other states the limit is 14.3 m both ways.
    if (IsCalmState(state)) {
        // A calm NPC looks down more than up.
        return y >= 0.0f ? y > z * m_fLowerTangent : -y > z * m_fUpperTangent;
    }
    return std::fabs(y) > z * m_fHalfAngleTangent;
}

// The tests run from cheap to dear, so the ray is cast only for a candidate already in range and
// in view. The created argument is written only when a new record is made, so a caller that reads
// it must set it to null first.
bool KX_AI_Vision::TestAndRecord(uint32_t guid, uint16_t classification, uint16_t detail, float threat,
                                 const Tavik_Vector_3& target, const Tavik_Vector_3& from, bool testLOS,
                                 const Tavik_Vector_3& facing, KX_AI_Knowledge** created) {
    const Tavik_Vector_3 toTarget = target - from;
    // Compared in squares so that candidates out of range cost no square root.
    const float distanceSq = toTarget.LengthSquared();
    if (distanceSq > m_fRangeSq) {
        return false;
    }
    const float distance = std::sqrt(distanceSq);
    if (ShouldCullOnFOV(distance, toTarget, facing)) {
        return false;
    }
    if (testLOS) {
        Tavik_LOS_InputData input;
        // A target at zero distance has no direction; the fixed forward vector avoids dividing by
        // zero.
        const Tavik_Vector_3 direction = distance > 0.0f ? toTarget * (1.0f / distance) : Tavik_Vector_3(0.0f, 0.0f, 1.0f);
        // The ray starts at m_xEye, but its direction and length were measured from the from
        // argument. A caller that asks for the cast must therefore pass m_xEye as from.
        input.Initialise(m_xEye, direction, m_pxOwner != nullptr ? m_pxOwner->GetGuid() : kNoGuid, distance, true);
        ++s_iNumLOSTestsInUpdate;
        ++ravid_iNumberOfLOSTestsInAIVision;
        // For a target at 12 m, a hit at 8 m blocks the view, while a result of exactly 12 m
        // counts as clear. A blocked target's existing record is left alone and keeps ageing.
        if (s_xHooks.pfnTestLOS != nullptr && s_xHooks.pfnTestLOS(input) < distance) {
            return false;
        }
    }
    KX_AI_KnowledgeList& seen = m_pxKnowledge->GetSeenList();
    const float now = Tavik_Timers::s_fLocalScaledTime;
    // Only the time, position and distance are refreshed. Threat, classification and detail stay
    // as they were at the first sighting until the record is culled and made anew.
    if (KX_AI_Knowledge* const known = seen.Find(guid)) {
        known->m_fTimeStamp = now;
        known->m_xPosition = target;
        known->m_fDistance = distance;
        return true;
    }
    KX_AI_Knowledge* const record = KX_AI_Knowledge_System::NewRecord();
    // Without a free record the sighting is dropped and reported as not seen; a later pass may try
    // again. The check comes before GetNewKnowledgeID, so a failure uses up no ID.
    if (record == nullptr) {
        return false;
    }
    record->m_uKnowledgeID = m_pxKnowledge->GetNewKnowledgeID();
    record->m_eOrigin = KX_AI_KNOWLEDGE_SEEN;
    record->m_fThreat = threat;
    record->m_fTimeStamp = now;
    record->m_uGuid = guid;
    record->m_usClassification = classification;
    record->m_usDetail = detail;
    record->m_xPosition = target;
    record->m_fDistance = distance;
    // From here the record belongs to the seen list, and CullOldInformation destroys it once it is
    // stale.
    seen.AddToFront(record);
    if (created != nullptr) {
        *created = record;
    }
    return true;
}

// A false return means the budget ran out: call again with restart false to go on with the kinds
// not yet flagged. The eye and range are worked out afresh on each call, so a resumed pass looks
// from where the NPC is now.
bool KX_AI_Vision::NormalModeUpdate(bool restart, const Tavik_Vector_3& position, const Tavik_Vector_3& facing) {
    if (restart) {
        // Clears the six kind bits (0xFC) and leaves the two lowest bits as they are.
        m_ucPassFlags &= static_cast<uint8_t>(~PASS_ALL);
    }
    s_iNumLOSTestsInUpdate = 0;
    GetEyePosition(m_xEye);
    // Taken from the stored range on each call, so the alert factor below does not build up. The
    // default 900 (30 m) becomes 2025 (45 m).
    m_fRangeSq = m_fSightRangeSq;
    if (m_pxOwner != nullptr && m_pxOwner->GetTacticalSystem().GetIsAlerted()) {
        m_fRangeSq *= kAlertedRangeFactor;
    }
    const uint32_t flags = m_pxKnowledge->GetKnowledgeFlags();
    struct Kind {
        uint32_t knowledgeFlag;
        uint8_t passFlag;
    };
    // The row order must match the switch below, which picks the look method by index.
    static constexpr Kind kKinds[6] = {
        {KX_AI_Knowledge_System::FLAG_NO_NPC_THREATS, PASS_NPCS},
        {KX_AI_Knowledge_System::FLAG_NO_PLAYER_THREATS, PASS_PLAYERS},
        {KX_AI_Knowledge_System::FLAG_NO_DEAD_TEAM_MATES, PASS_DEAD_TEAM_MATES},
        {KX_AI_Knowledge_System::FLAG_NO_DRONES, PASS_DRONES},
        {KX_AI_Knowledge_System::FLAG_NO_PROJECTILES, PASS_PROJECTILES},
        {KX_AI_Knowledge_System::FLAG_NO_DECOYS, PASS_DECOYS},
    };
    for (int index = 0; index < 6; ++index) {
        // The budget is checked between kinds, never inside one.
        if (index > 0 && KX_AI_UpdateScheduler::UpdateTimeExceeded()) {
            return false;
        }
        const Kind& kind = kKinds[index];
        // A kind turned off by its knowledge flag is not marked as done, so it can still run in
        // this pass if the flag is cleared before a resumed call.
        if ((flags & kind.knowledgeFlag) != 0 || (m_ucPassFlags & kind.passFlag) != 0) {
            continue;
        }
        m_ucPassFlags |= kind.passFlag;
        switch (index) {
            case 0: LookAtNPCs(facing); break;
            case 1: LookAtPlayers(facing); break;
            case 2: LookAtDeadTeamMates(facing); break;
            case 3: LookAtDrones(facing); break;
            case 4: LookAtProjectiles(position, facing); break;
            default: LookAtDecoys(facing); break;
        }
    }
    // Moves the average one hundredth of the way to this call's count: from 10, a call with 20
    // casts gives 10.1. A call cut short by the budget returns earlier and does not enter it.
    ravid_fAvLOSTestsPerUpdate += 0.01f * (static_cast<float>(s_iNumLOSTestsInUpdate) - ravid_fAvLOSTestsPerUpdate);
    return true;
}

// Sees hostile NPCs of other teams only. Without an owner the allegiance test is skipped, and team
// 999 then rules out NPCs that have no team.
void KX_AI_Vision::LookAtNPCs(const Tavik_Vector_3& facing) {
    const uint32_t ownGuid = m_pxOwner != nullptr ? m_pxOwner->GetGuid() : kNoGuid;
    const uint32_t ownTeam = m_pxOwner != nullptr ? m_pxOwner->GetTeamGuid() : kNoGuid;
    for (Tavik_Hashed_List_It<KX_ServerActor_NPC> it(KX_ServerActor_NPC::s_xList, false); !it.Done(); it.Next(false)) {
        KX_ServerActor_NPC* const npc = it.GetCurrent();
        const uint32_t guid = npc->GetGuid();
        const KX_AI_System* const ai = npc->GetAISystem();
        // Two NPCs without a team (999 each) count as one team and never see each other.
        if (!npc->IsActive() || npc->GetHealth() <= 0.0f || guid == kNoGuid || guid == ownGuid || ai == nullptr ||
            ai->IsPaused() || ai->GetTeamGuid() == ownTeam) {
            continue;
        }
        if (m_pxOwner != nullptr &&
            m_pxOwner->GetTacticalSystem().GetAllegianceLevel(npc->GetCharType()) != KX_AI_Tactical_System::kHostile) {
            continue;
        }
        // An NPC without a box index is not looked at. If the index is set but no box is found,
        // the target stays at the unraised position.
        if (npc->GetBBIndex() == KX_BoundingBox_System::kNoBox) {
            continue;
        }
        Tavik_Vector_3 target = npc->GetPosition();
        float height = 0.0f;
        if (BoxHeight(npc->GetBBIndex(), guid, height)) {
            target.y -= kAimHeightFactor * height;
        }
        TestAndRecord(guid, npc->GetClassification(), static_cast<uint16_t>(npc->GetCharType()),
                      KX_AI_Knowledge_System::s_fMediumThreat, target, m_xEye, true, facing);
    }
}

// Unlike other NPCs, a player who is not hostile is still recorded, but with the no-threat value.
void KX_AI_Vision::LookAtPlayers(const Tavik_Vector_3& facing) {
    if (KX_CheatSystem::IsCheatActive(kCheatInvisible)) {
        return;
    }
    for (Tavik_Hashed_List_It<KX_ServerActor_Player> it(KX_ServerActor_Player::s_xList, false); !it.Done();
         it.Next(false)) {
        KX_ServerActor_Player* const player = it.GetCurrent();
        const uint32_t guid = player->GetGuid();
        // A player hidden as a hologram while his decoy stands in is not there to see.
        const bool visible =
            !(player->IsHoloDecoy() && (player->GetStatus() & KX_ServerActor_Player::STATUS_HIDDEN_AS_HOLOGRAM) != 0);
        if (player->IsDead() || !visible || guid == kNoGuid) {
            continue;
        }
        Tavik_Vector_3 target;
        GetCorrectPlayerPosition(target, guid);
        // A player manning a train gun or a side gun sits high in plain sight: no cast is needed.
        const KX_ServerEntity_GunEmplacement* const gun =
            KX_ServerEntity_GunEmplacement::FindEntity(player->GetFocusObjectGUID());
        // Skipping the cast waives only the wall test; range and field of view still apply to a
        // player on such a gun.
        const bool testLOS = gun == nullptr || (gun->GetClassification() != KX_ServerEntity_GunEmplacement::kTrainMachineGun &&
                                                gun->GetClassification() != KX_ServerEntity_GunEmplacement::kSideGun);
        const bool hostile = m_pxOwner == nullptr || m_pxOwner->GetTacticalSystem().GetAllegianceLevel(
                                                         player->GetCharType()) == KX_AI_Tactical_System::kHostile;
        TestAndRecord(guid, player->GetClassification(), static_cast<uint16_t>(player->GetCharType()),
                      hostile ? KX_AI_Knowledge_System::s_fHighThreat : KX_AI_Knowledge_System::s_fNotThreat,
                      target, m_xEye, testLOS, facing);
    }
}

// Needs a team, because both the membership of the dead and the list of bodies already recorded
// live there.
void KX_AI_Vision::LookAtDeadTeamMates(const Tavik_Vector_3& facing) {
    KX_ServerEntity_AITeam* const team = m_pxOwner != nullptr ? m_pxOwner->GetTeam() : nullptr;
    if (team == nullptr) {
        return;
    }
    for (Tavik_Hashed_List_It<Tavik_ClientEntity_Ragdoll> it(Tavik_ClientEntity_Ragdoll::s_xList, false); !it.Done();
         it.Next(false)) {
        const Tavik_ClientEntity_Ragdoll* const body = it.GetCurrent();
        // A body carries the GUID of the actor it replaced.
        const uint32_t original = body->GetSourceValue();
        // A body with nothing simulated has no place to be seen at.
        if (!team->IsMember(original) || team->GetIsRTCEntry(original) || body->GetPhysicsRagdollPointer() == nullptr) {
            // Once the team has an entry for this comrade, the members skip his body, so the
            // record made for it is not refreshed and ages out.
            continue;
        }
        const Tavik_Bounding_Box box = body->GetBB();
        const Tavik_Vector_3 centre = (box.GetMin() + box.GetMax()) * 0.5f;
        // Stays null when the body is out of sight or already known, so the entry below is added
        // only for a new record.
        KX_AI_Knowledge* created = nullptr;
        TestAndRecord(body->GetGuid(), body->GetClassification(), 0, KX_AI_Knowledge_System::s_fNotThreat, centre,
                      m_xEye, true, facing, &created);
        if (created != nullptr) {
            // Only the first member to see a dead comrade records him.
            team->AddRTCEntry(original);
        }
    }
}

// Walks the whole drone list once for each awake team and matches by team GUID. There is no
// allegiance test: a drone in sight is a high threat to whichever NPC sees it.
void KX_AI_Vision::LookAtDrones(const Tavik_Vector_3& facing) {
    // The drones of every awake team; a dormant team's drones are parked and no threat.
    for (Tavik_Hashed_List_It<KX_ServerEntity_DecapitatorTeam> teams(KX_ServerEntity_DecapitatorTeam::s_xList, false);
         !teams.Done(); teams.Next(false)) {
        const KX_ServerEntity_DecapitatorTeam* const team = teams.GetCurrent();
        if (team == nullptr || team->GetState() == 0) {
            continue;
        }
        for (Tavik_Hashed_List_It<KX_ServerEntity_Decapitator> drones(KX_ServerEntity_Decapitator::s_xList, false);
             !drones.Done(); drones.Next(false)) {
            const KX_ServerEntity_Decapitator* const drone = drones.GetCurrent();
            if (drone == nullptr || drone->GetTeam() != team->GetGuid()) {
                continue;
            }
            TestAndRecord(drone->GetGuid(), drone->GetClassification(), 0, KX_AI_Knowledge_System::s_fHighThreat,
                          drone->GetPosition(), m_xEye, true, facing);
        }
    }
}

void KX_AI_Vision::LookAtProjectiles(const Tavik_Vector_3& position, const Tavik_Vector_3& facing) {
    const uint32_t ownGuid = m_pxOwner != nullptr ? m_pxOwner->GetGuid() : kNoGuid;
    for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::s_xList, false);
         !it.Done(); it.Next(false)) {
        KX_ServerEntity_Projectile* const projectile = it.GetCurrent();
        const uint32_t guid = projectile->GetGuid();
        // Without an owner the own GUID is 999, so projectiles with no firer are skipped here as
        // well.
        if (guid == kNoGuid || projectile->GetFirerGuid() == ownGuid ||
            projectile->GetClassification() == kClassMicroMine) {
            continue;
        }
        // A projectile is judged by its firer's allegiance, so one whose firer can no longer be
        // found is ignored, as is one from a firer who is not hostile.
        const KX_ServerEntity_Actor* const firer = KX_ServerEntity_Actor::FindEntity(projectile->GetFirerGuid());
        if (firer == nullptr || (m_pxOwner != nullptr && m_pxOwner->GetTacticalSystem().GetAllegianceLevel(
                                                             firer->GetCharType()) != KX_AI_Tactical_System::kHostile)) {
            continue;
        }
        // Measured from the body, not the eye, and seen through walls: a grenade is heard landing.
        TestAndRecord(guid, projectile->GetClassification(), 0, KX_AI_Knowledge_System::s_fExtremeThreat,
                      projectile->GetPosition(), position, false, facing);
    }
}

void KX_AI_Vision::LookAtDecoys(const Tavik_Vector_3& facing) {
    if (KX_CheatSystem::IsCheatActive(kCheatInvisible)) {
        return;
    }
    // A player's double in play (the body he left, or the decoy he left behind) is seen as the player
    // himself; while the decoy is off the double has no health and is not there to see.
    const bool hostile = m_pxOwner == nullptr || m_pxOwner->GetTacticalSystem().GetAllegianceLevel(
                                                     KX_ServerEntity_Actor::kPlayerCharType) == KX_AI_Tactical_System::kHostile;
    for (Tavik_Hashed_List_It<KX_ServerActor_DummyTolvo> it(KX_ServerActor_DummyTolvo::s_xList, false); !it.Done();
         it.Next(false)) {
        const KX_ServerActor_DummyTolvo* const dummy = it.GetCurrent();
        const uint32_t guid = dummy->GetGuid();
        // A double without a box index is skipped, as an NPC is.
        if (dummy->GetHealth() <= 0.0f || guid == kNoGuid || dummy->GetBBIndex() == KX_BoundingBox_System::kNoBox) {
            continue;
        }
        Tavik_Vector_3 target = dummy->GetPosition();
        float height = 0.0f;
        if (BoxHeight(dummy->GetBBIndex(), guid, height)) {
            target.y -= kAimHeightFactor * height;
        }
        // Filed under the double's own GUID, so it is a separate record from one of the player
        // himself.
        TestAndRecord(guid, KX_ServerActor_Player::kClassification, kDecoyDetail,
                      hostile ? KX_AI_Knowledge_System::s_fHighThreat : KX_AI_Knowledge_System::s_fNotThreat, target,
                      m_xEye, true, facing);
    }
}

// Writes a height-based estimate to out first and replaces it only once the animation has given a
// complete answer, so the early returns after that point leave a usable position. An unknown GUID
// gives a default vector.
void KX_AI_Vision::GetCorrectPlayerPosition(Tavik_Vector_3& out, uint32_t guid) const {
    const KX_ServerActor_Player* const player = KX_ServerActor_Player::s_xList.FindObject(guid);
    if (player == nullptr) {
        out = Tavik_Vector_3();
        return;
    }
    out = player->GetPosition();
    // Without a box the point is 1.5 m up; a 1.8 m box gives 1.44 m.
    if (player->GetBBIndex() == KX_BoundingBox_System::kNoBox) {
        out.y -= kPlayerAimHeightWithoutBox;
    } else {
        float height = 0.0f;
        if (BoxHeight(player->GetBBIndex(), guid, height)) {
            out.y -= kAimHeightFactor * height;
        }
    }
    // Behind a heavy machine gun the player's pose says nothing useful about where his head is.
    const KX_ServerEntity_GunEmplacement* const gun = KX_ServerEntity_GunEmplacement::FindEntity(player->GetFocusObjectGUID());
    if (gun != nullptr && gun->GetClassification() == KX_ServerEntity_GunEmplacement::kHeavyMachineGun) {
        return;
    }
    const KX_ClientActor_Player* const client = KX_ClientActor_Player::s_xList.FindObject(guid);
    const Tavik_Animation* const animation = client != nullptr ? client->GetPosableAnimation() : nullptr;
    if (animation == nullptr) {
        return;
    }
    // The chest serves in the open and the backpack in cover. Leaning out switches to the foot on
    // that side, which needs the chest's height added afterwards.
    uint32_t marker = kMarkerChest;
    bool addChestHeight = false;
    if (client->IsUsingCover()) {
        if (client->IsPeekingLeft()) {
            marker = kMarkerFootLeft;
            addChestHeight = true;
        } else if (client->IsPeekingRight()) {
            marker = kMarkerFootRight;
            addChestHeight = true;
        } else {
            marker = kMarkerBackpack;
        }
    }
    Tavik_Vector_3 local;
    if (!animation->GetMarkerLocationFromHash(marker, &local, nullptr, false)) {
        return;
    }
    // Markers are relative to the body, so the offset is turned by the body's orientation before
    // the position is added.
    Tavik_Vector_3 world = client->GetCurrentPosition() + client->GetBodyOrientation() * local;
    if (addChestHeight) {
        Tavik_Vector_3 chest;
        if (!animation->GetMarkerLocationFromHash(kMarkerChest, &chest, nullptr, false)) {
            // Leaves the estimate in place instead of a point down at the foot, since out has not
            // been overwritten yet.
            return;
        }
        // With y pointing down, a chest 1.3 m up has y -1.3, so adding it lifts the point by that
        // much.
        world.y += chest.y;
    }
    out = world;
}

// At time 50 with a slice of 0.5, a record stamped 49.4 goes and one stamped exactly 49.5 stays.
// Without an owner the slice is 0, so records not stamped at the current time go.
void KX_AI_Vision::CullOldInformation() {
    const float slice = m_pxOwner != nullptr ? m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_SENSES) : 0.0f;
    const float cutoff = Tavik_Timers::s_fLocalScaledTime - slice;
    KX_AI_KnowledgeList& seen = m_pxKnowledge->GetSeenList();
    for (KX_AI_Knowledge* record = seen.First(); record != nullptr;) {
        // Fetched before the record may be destroyed, since the link to the next one goes with it.
        KX_AI_Knowledge* const next = seen.Next(record);
        if (record->m_fTimeStamp < cutoff) {
            m_pxKnowledge->DestroyRecord(seen, record);
        }
        record = next;
    }
}

// Writes 4 + 4 + 4 bytes, which must equal kChunkBytes, in the order InitialiseFromChunkBuffer
// reads them.
bool KX_AI_Vision::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    return writer.WriteU32(kChunkVersion) && writer.WriteFloat(m_fFieldOfView) && writer.WriteFloat(m_fSightRangeSq);
}

bool KX_AI_Vision::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    float first = 0.0f;
    float rangeSq = 0.0f;
    // Reads into locals, so a refused version or a short buffer leaves the members as they were.
    if (!reader.ReadU32(version) || version > kChunkVersion || !reader.ReadFloat(first) || !reader.ReadFloat(rangeSq)) {
        return false;
    }
    // Version 0 has four more bytes after the range; they are stepped over so that the reader ends
    // at the next chunk.
    if (version == 0 && !reader.Skip(4)) {
        return false;
    }
    if (version == 2) {
        m_fFieldOfView = first;
    } else {
        // Older saves kept the cosine of half the field of view.
        const float cosine = first < -1.0f ? -1.0f : (first > 1.0f ? 1.0f : first);
        // A stored 0.5 gives 2 x 1.047 = 2.094 radians, or 120 degrees. The clamp above keeps a
        // value just outside -1 to 1 from making acos return NaN.
        m_fFieldOfView = 2.0f * std::acos(cosine);
    }
    m_fSightRangeSq = rangeSq;
    // The tangents are not saved, so they have to be rebuilt from the loaded angle.
    ComputeTangents();
    return true;
}
