/*
 * Supplies the tools shared by the fighting behaviours that derive from it; it runs no state
 * machine of its own, but it writes the state number a caller passes in and sets the permissions
 * and claims they read. MeasureThreat turns the stored threat details into distances, movement and
 * a range band, which the emplacement choice and the burst pacing read later, so it has to run
 * early in each update. A coverpoint is claimed by index and a gun by GUID, with -1 and 999
 * meaning none, and a claim lasts until its release method runs. AskGoal hands the threat to the
 * goal and ends the behaviour.
 */
#include "game/ai/goals/KX_AI_Behaviour_IM_CoverFighter.h"

#include <cmath>

#include "engine/core/Tavik_Random.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Action_GetToPointOrient.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_Conversation_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/core/KX_Entity_System.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"

// With the gun unrotated at (10, 0, 20), ChooseEmplacement gets (10, 1.28, 18.5): 1.5 units behind
// the gun, because its forward axis is the local z.
const Tavik_Vector_3 KX_AI_Behaviour_IM_CoverFighter::kEmplacementOffset{0.0f, 1.28f, -1.5f};

KX_AI_Behaviour_IM_CoverFighter::KX_AI_Behaviour_IM_CoverFighter(KX_AI_System* owner, KX_AI_BEHAVIOUR_ID id)
    : KX_AI_Behaviour(owner, id) {}

void KX_AI_Behaviour_IM_CoverFighter::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    // A swap, not a rename, so the second test must stay an else: with a = 7 and b = 9, a threat
    // of 7 becomes 9, and a separate second test would turn it straight back into 7.
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

float KX_AI_Behaviour_IM_CoverFighter::Slice() const { return m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }

float KX_AI_Behaviour_IM_CoverFighter::Draw() const { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

void KX_AI_Behaviour_IM_CoverFighter::Speak(uint32_t category) const {
    if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
        npc->Speak(category);
    }
}

KX_ServerEntity_AITeam* KX_AI_Behaviour_IM_CoverFighter::Team() const { return m_pxOwner->GetTeam(); }

Tavik_Vector_3 KX_AI_Behaviour_IM_CoverFighter::OwnPosition() const { return m_pxOwner->GetMovementSystem().GetPosition(); }

KX_AI_Tactical_System& KX_AI_Behaviour_IM_CoverFighter::Tactics() const { return m_pxOwner->GetTacticalSystem(); }

bool KX_AI_Behaviour_IM_CoverFighter::TakeThreatDetails(void* parameter) {
    auto* const message = static_cast<KX_AI_TM_SwitchState*>(parameter);
    // Without a message the threat members keep their values, and the caller learns from the false
    // result that it has nothing to fight.
    if (message == nullptr) {
        return false;
    }
    KX_AI_System* ai = m_pxOwner;
    return KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                               m_bThreatVisible, m_fVisibleTime, message);
}

bool KX_AI_Behaviour_IM_CoverFighter::RefreshThreatDetails() {
    KX_AI_System* ai = m_pxOwner;
    return KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                                  m_bThreatVisible, m_fVisibleTime);
}

KX_ServerEntity_Actor* KX_AI_Behaviour_IM_CoverFighter::ThreatActor() const {
    if (m_uThreatActorGuid == 999) {
        return nullptr;
    }
    KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uThreatActorGuid);
    // An actor can still be found by GUID once it is marked destroyed, so that case is folded into
    // null and callers need only one test.
    return actor != nullptr && !actor->IsDestroyed() ? actor : nullptr;
}

void KX_AI_Behaviour_IM_CoverFighter::MeasureThreat() {
    // Must be set before the lookup, because ThreatActor reads this member; when the lookup fails
    // it falls back to 999, and later calls in the same update return null at once.
    m_uThreatActorGuid = m_uThreatGuid;
    const KX_ServerEntity_Actor* const threatActor = ThreatActor();
    if (threatActor == nullptr) {
        m_uThreatActorGuid = 999;
    }
    const Tavik_Vector_3 own = OwnPosition();
    m_xAimPoint = threatActor != nullptr ? threatActor->GetPosition() : m_xThreatPosition;
    // The plain distance runs to the remembered threat position and feeds the range band; the aim
    // distance runs to the actor itself and decides melee. Without an actor both are the same.
    m_fDistanceSq = own.SqdDistanceTo(m_xThreatPosition);
    m_fAimDistanceSq = own.SqdDistanceTo(m_xAimPoint);
    m_bApproaching = false;
    m_bRetreating = false;
    if (threatActor != nullptr) {
        const Tavik_Vector_3 velocity = threatActor->GetVelocity();
        // Below a speed of 1 the threat counts as standing, so neither flag is set and small
        // shuffles do not change the decision.
        if (velocity.LengthSquared() > 1.0f) {
            // Positive when the velocity points at this NPC. With the NPC at the origin, the
            // threat at (0, 0, 20) and a velocity of (0, 0, -3), the product is -3 * -20 = 60,
            // which is approaching; a sideways run gives 0 and sets neither flag.
            const float along = velocity.Dot(own - m_xThreatPosition);
            m_bApproaching = along > 0.0f;
            m_bRetreating = along < 0.0f;
        }
    }
    m_iRange = Tactics().GetThreatRange(m_fDistanceSq);
}

Tavik_Vector_3 KX_AI_Behaviour_IM_CoverFighter::ThreatHead() const {
    Tavik_Vector_3 head = m_xThreatPosition;
    if (KX_ServerEntity_Actor* const threatActor = ThreatActor()) {
        // The actor's current position replaces the remembered one before the head is asked for,
        // so the result starts from where the actor is now.
        head = threatActor->GetPosition();
        threatActor->GetHeadPosition(head);
    }
    return head;
}

void KX_AI_Behaviour_IM_CoverFighter::FaceThreat() {
    // Facing the travel direction would ask for a different heading than the threat, so it is
    // switched off before the rotation is requested.
    SetFaceMovement(false);
    m_pxOwner->GetMovementSystem().RotateToPosition(ThreatHead(), false);
}

void KX_AI_Behaviour_IM_CoverFighter::SetFaceMovement(bool on) const {
    m_pxOwner->GetMovementSystem().SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, on);
}

void KX_AI_Behaviour_IM_CoverFighter::SetDirectionAnimated(bool on) const {
    m_pxOwner->GetMovementSystem().SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, on);
}

void KX_AI_Behaviour_IM_CoverFighter::ReleaseCoverpoint() {
    // Can be called with no cover held. The index is cleared even when the coverpoint can no
    // longer be found, and the move target and exposed flag go with it because they only mean
    // something relative to that cover.
    if (m_iCoverpointIndex != -1) {
        if (KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex)) {
            coverpoint->SetOccupied(false);
        }
    }
    m_iCoverpointIndex = -1;
    m_xMoveTarget = Tavik_Vector_3();
    m_bExposed = false;
}

void KX_AI_Behaviour_IM_CoverFighter::ReleaseEmplacement() {
    if (m_uEmplacementGuid == 999) {
        return;
    }
    if (KX_ServerEntity_GunEmplacement* const gun = KX_ServerEntity_GunEmplacement::FindEntity(m_uEmplacementGuid)) {
        // The reservation made in ChooseEmplacement is withdrawn whether or not the NPC ever
        // reached the gun.
        gun->SetPendingUserGuid(999);
        const uint32_t own = m_pxOwner->GetGuid();
        // Focus is given back only by its holder, so another user of the gun is not thrown off.
        // The calls mirror TakeOverEmplacement: focus was taken before Use there, and is returned
        // after Use here.
        if (gun->GetTakeFocusGuid() == own) {
            gun->Use(own);
            gun->ReturnFocus(own);
        }
    }
    // Also for a gun that has gone or been taken over: the manager's link to it ends here.
    m_pxOwner->GetWeaponManager().FinishedWithGunEmplacement(m_uEmplacementGuid);
    // Cleared last, since the lookup and the weapon manager call above both need the GUID.
    m_uEmplacementGuid = 999;
}

void KX_AI_Behaviour_IM_CoverFighter::ReleaseCoverAndEmplacement() {
    ReleaseCoverpoint();
    ReleaseEmplacement();
}

bool KX_AI_Behaviour_IM_CoverFighter::StartRunToCover(int32_t index, bool checkRoute) {
    KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(index);
    // Tested before anything is released, so a missing coverpoint leaves the present claim
    // untouched.
    if (coverpoint == nullptr) {
        return false;
    }
    // The old claim has to go before the new one is made: if both are the same index, releasing
    // afterwards would mark the point just claimed as unoccupied.
    ReleaseCoverpoint();
    m_iCoverpointIndex = index;
    coverpoint->SetOccupied(true);
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(coverpoint->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
    Tavik_Vector_3 target = coverpoint->GetPosition();
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    // The walk is created first and its route judged against the threat position afterwards. With
    // checkRoute false the route is not asked about at all, and the run goes ahead.
    if (!checkRoute || movement.GetIsRouteGoodQuality(m_xThreatPosition, true)) {
        return true;
    }
    // A poor route undoes the walk and the new claim. The earlier cover was given up above, so
    // after this failure the NPC holds none.
    m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
    ReleaseCoverpoint();
    return false;
}

bool KX_AI_Behaviour_IM_CoverFighter::GrenadeTest(float distanceSq) const {
    const KX_ServerEntity_AITeam* const team = Team();
    // Both range limits are strict and squared: 20 m passes as 400 between 225 and 1600, while
    // exactly 15 m fails. An NPC without a team fails the test too, whatever the tactics say.
    return distanceSq > KX_AI_Constants::fMIN_GRENADE_RANGE_SQ && distanceSq < KX_AI_Constants::fMAX_GRENADE_RANGE_SQ &&
           Tactics().ShouldThrowGrenade() && team != nullptr &&
           !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GT) &&
           !team->IsMemberWithinRangeOf(m_xThreatPosition, KX_AI_Constants::fMIN_GRENADE_RANGE);
}

void KX_AI_Behaviour_IM_CoverFighter::GrenadeThrow() {
    KX_ServerEntity_AITeam* const team = Team();
    if (team != nullptr) {
        team->AddGTEntry();
    }
    KX_AI_Weapon_Manager& weapons = m_pxOwner->GetWeaponManager();
    // Earlier weapon commands are dropped before the throw is issued, so that
    // WeaponCommandRunning, polled by the caller afterwards, tells of the throw and not of an
    // older command.
    weapons.AbortAllCommands();
    weapons.ThrowGrenade(m_xThreatPosition);
    // A draw under 0.1 in a team with a leader gives a short exchange, leader first and this NPC
    // last; otherwise the thrower speaks alone. The conversation is keyed by the team GUID.
    if (Draw() < 0.1f && team != nullptr && team->HasLeader()) {
        const int32_t handle = static_cast<int32_t>(m_pxOwner->GetTeamGuid());
        KX_Conversation_System::AddToConversation(handle, team->GetLeaderGuid(), kLineLeaderGrenade);
        KX_Conversation_System::AddToConversation(handle, team->GetLeaderGuid(), kLinePause);
        KX_Conversation_System::AddToConversation(handle, m_pxOwner->GetGuid(), kLineLeaderAfter);
    } else {
        Speak(kLineGrenade);
    }
}

bool KX_AI_Behaviour_IM_CoverFighter::WeaponCommandRunning() const {
    return m_pxOwner->GetWeaponManager().GetStatus() == KX_AI_Weapon_Manager::STATUS_RUNNING;
}

bool KX_AI_Behaviour_IM_CoverFighter::WalkToMoveTarget() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const Tavik_Vector_3 own = OwnPosition();
    const int result = movement.MoveInDirection(m_xMoveTarget - own, true);
    // Any result other than moving also counts as arrival, so a walk that cannot go on ends here
    // and the caller's state does not wait forever. The distance is the one measured before this
    // step.
    if (result != KX_AI_MOVE_MOVING || own.SqdDistanceTo(m_xMoveTarget) < KX_AI_Constants::fCLOSE_ENOUGH_DIST_SQ) {
        movement.StandStill();
        SetDirectionAnimated(false);
        return true;
    }
    return false;
}

bool KX_AI_Behaviour_IM_CoverFighter::ChooseEmplacement(bool fromDecidingState, bool honourMinRange,
                                                       int32_t goingState) {
    KX_AI_Tactical_System& tactics = Tactics();
    // A preset gun is enough by itself; ShouldUseEmplacement only matters when there is none, and
    // then allows the search for the nearest. If honourMinRange is set, a threat closer than the
    // minimum grenade range rules out both.
    KX_ServerEntity_GunEmplacement* gun = tactics.GetPresetEmplacement(m_xThreatPosition);
    bool use = tactics.ShouldUseEmplacement();
    if (honourMinRange && m_fDistanceSq < KX_AI_Constants::fMIN_GRENADE_RANGE_SQ) {
        gun = nullptr;
        use = false;
    }
    if (gun == nullptr && !use) {
        return false;
    }
    if (gun == nullptr) {
        gun = tactics.GetNearestEmplacementFrom(m_xThreatPosition, KX_AI_Constants::fEMPL_SEARCH_DISTANCE, false, true);
        if (gun == nullptr) {
            return false;
        }
    }
    // From here a gun is certain. The returns above change no state and keep the cover, so a
    // caller that gets false can go on with its next choice.
    m_iState = goingState;
    m_bMayShoot = false;
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
    // Deciding afresh, the NPC walks to the operator place behind the gun along its forward axis; after
    // cover it walks to the place and yaw the gun offers its users.
    KX_AI_PointAndFacing walk;
    if (fromDecidingState) {
        walk.m_xPosition = gun->GetPosition() + gun->GetOrientation() * kEmplacementOffset;
        walk.m_xFacing = gun->GetOrientation().GetColumn(2);
    } else {
        // Yaw is measured from z towards x: 0 gives (0, 0, 1) and a quarter turn gives (1, 0, 0).
        const float yaw = gun->GetUseOrientY(999);
        walk.m_xPosition = gun->GetUsePosition(999u);
        walk.m_xFacing = Tavik_Vector_3(std::sin(yaw), 0.0f, std::cos(yaw));
    }
    walk.m_bPreciseArrival = fromDecidingState;
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0, &walk);
    ReleaseCoverpoint();
    m_uEmplacementGuid = gun->GetGuid();
    // Reserves the gun for the length of the walk; TakeOverEmplacement or ReleaseEmplacement
    // clears the reservation.
    gun->SetPendingUserGuid(m_pxOwner->GetGuid());
    return true;
}

bool KX_AI_Behaviour_IM_CoverFighter::EmplacementFree() const {
    const KX_ServerEntity_GunEmplacement* const gun = KX_ServerEntity_GunEmplacement::FindEntity(m_uEmplacementGuid);
    return gun != nullptr && gun->GetTakeFocusGuid() == 999;
}

// Call this only after EmplacementFree has returned true in the same update: the gun is used below
// without another null test, and its focus is taken without asking whether somebody else has it.
bool KX_AI_Behaviour_IM_CoverFighter::TakeOverEmplacement() {
    bool in = false;
    bool finished = false;
    m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0);
    if (!finished) {
        return false;
    }
    m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0);
    KX_ServerEntity_GunEmplacement* const gun = KX_ServerEntity_GunEmplacement::FindEntity(m_uEmplacementGuid);
    const uint32_t own = m_pxOwner->GetGuid();
    gun->SetPendingUserGuid(999);
    gun->TakeFocus(own);
    gun->Use(own);
    m_pxOwner->GetWeaponManager().UseGunEmplacement(m_uEmplacementGuid);
    // Avoidance stays off while the NPC mans the gun, so whoever ends the manning has to switch it
    // on again.
    m_pxOwner->GetMovementSystem().SetFlag(KX_AI_Movement_System::FLAG_AVOIDANCE, false);
    return true;
}

Tavik_Vector_3 KX_AI_Behaviour_IM_CoverFighter::EmplacementForward() const {
    const KX_ServerEntity_GunEmplacement* const gun = KX_ServerEntity_GunEmplacement::FindEntity(m_uEmplacementGuid);
    if (gun == nullptr) {
        return Tavik_Vector_3();
    }
    const Tavik_Vector_3 forward = gun->GetOrientation().GetColumn(2);
    // The vertical part is dropped without rescaling, so a gun pitched to (0, 0.6, 0.8) yields (0,
    // 0, 0.8), a direction but not a unit vector.
    return {forward.x, 0.0f, forward.z};
}

void KX_AI_Behaviour_IM_CoverFighter::ShootingStep() {
    // Reads the aim distance, so MeasureThreat must have run in this update. The permission flags
    // are those the state step has just left.
    const bool inMelee = m_fAimDistanceSq < Tactics().GetMaxMeleeRangeSq();
    KX_AI_System* ai = m_pxOwner;
    if (KX_AI_CodeWidgets::UpdateShootState(ai, m_eShootingState, m_fBurstPauseTimer, m_fMeleePauseTimer,
                                            m_uThreatGuid, m_bThreatVisible, m_bMayShoot, m_bKeepFiring, inMelee)) {
        const KX_ServerEntity_Actor* const threatActor = ThreatActor();
        const bool creature = threatActor != nullptr && KX_Entity_System::IsCreature(threatActor->GetCharType());
        // Creatures get no line after a burst, while a threat without a living actor does not
        // prevent one.
        if (Draw() < 0.1f && !creature) {
            Speak(kLineAfterBurst);
        }
    }
}

void KX_AI_Behaviour_IM_CoverFighter::AskGoal(uint32_t state, uint32_t alertSource) {
    if (m_pxGoal != nullptr) {
        KX_AI_TM_StateRequest request;
        request.m_uSenderGuid = m_pxOwner->GetGuid();
        request.m_eState = state;
        request.m_uTargetGuid = m_uThreatGuid;
        request.m_xPosition = m_xThreatPosition;
        request.m_eAlertSource = alertSource;
        m_pxGoal->RequestStateChange(request);
    }
    // Set even without a goal to ask, so the behaviour ends in either case; callers should return
    // straight after this call.
    m_bFinished = true;
}

KX_AI_Behaviour_IM_CoverFighter::Need KX_AI_Behaviour_IM_CoverFighter::DecideNeed(float aimDistanceSq, bool visible,
                                                                                  KX_AI_ThreatRange range,
                                                                                  bool approaching, bool retreating) {
    // Closeness is tested before sight, so a threat within reach is fought even when unseen. Past
    // that, an unseen threat means hold, whatever its band.
    if (aimDistanceSq < KX_AI_Constants::fMAX_STAND_AND_FIGHT_RANGE_SQ) {
        return NEED_FIGHT;
    }
    if (!visible) {
        return NEED_HOLD;
    }
    // The extreme bands decide alone, the ones next to them only with movement: band 1 backs off
    // from an approaching threat but holds against a standing one, and band 4 closes in only on a
    // retreating one.
    if (range == 0 || (range == 1 && approaching)) {
        return NEED_BACK_OFF;
    }
    if (range == 5 || (range == 4 && retreating)) {
        return NEED_CLOSE_IN;
    }
    return NEED_HOLD;
}
