/*
 * Sends a gunner at a run to his preset gun, puts him on it and fires at the threat while the gun
 * can bear. The constructor and Restart both go through Startup, which finds the threat and the
 * gun and starts the walk. Update then refreshes the threat, turns the gunner, advances the walk
 * or the manning, and runs the shooting last. Whether he can shoot is worked out on the gun, so
 * the shooting uses it in the same update and the turning in the next. The destructor hands the
 * gun back.
 */
#include "game/ai/goals/KX_AI_Behaviour_EM_Defend.h"

#include "engine/core/Tavik_Random.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Action_GetToPointOrient.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"
#include "game/ai/goals/KX_AI_LTG_Emplacementman.h"
#include "game/core/KX_Connection.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"

KX_AI_Behaviour_EM_Defend::KX_AI_Behaviour_EM_Defend(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_EM_DEFEND) {
    Startup(parameter);
}

KX_AI_Behaviour_EM_Defend::~KX_AI_Behaviour_EM_Defend() {
    KX_AI_System& ai = *m_pxOwner;
    KX_AI_Movement_System& movement = ai.GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    movement.SetFlag(KX_AI_Movement_System::FLAG_AVOIDANCE, true);
    ai.DeleteAllActions();
    if (KX_ServerEntity_TakeFocusObject* const emplacement = KX_ServerEntity_TakeFocusObject::FindEntity(m_uEmplacementGuid)) {
        emplacement->SetPendingUserGuid(999);
        // Only the current user returns the focus, so a gun that someone else has taken meanwhile
        // stays theirs.
        if (emplacement->GetTakeFocusGuid() == ai.GetGuid()) {
            emplacement->Use(ai.GetGuid());
            emplacement->ReturnFocus(ai.GetGuid());
            KX_Connection::Log(2, u"NPC %u leaves emplacement %u", ai.GetGuid(), m_uEmplacementGuid);
        }
    }
    // Also for a gun that has gone or been taken over: the manager's link to it ends here.
    ai.GetWeaponManager().FinishedWithGunEmplacement(m_uEmplacementGuid);
    // Cleared last, because the lookup, the log and the weapon manager above all need the guid.
    m_uEmplacementGuid = 999;
}

void KX_AI_Behaviour_EM_Defend::Restart(void* parameter) {
    // Has to come before Startup, which sets the flag again when it finds no goal, threat or gun.
    m_bFinished = false;
    Startup(parameter);
}

void KX_AI_Behaviour_EM_Defend::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

void KX_AI_Behaviour_EM_Defend::Startup(void* parameter) {
    m_pxGoal = m_pxOwner->GetActiveGoal();
    KX_AI_System* ai = m_pxOwner;
    // Without a goal or threat details there is nothing to ask for, so it just finishes. A missing
    // gun is different: the threat is known by then, and GiveUp can pass it on.
    if (m_pxGoal == nullptr ||
        !KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                             m_bThreatVisible, m_fVisibleTime,
                                             static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        m_bFinished = true;
        return;
    }
    KX_ServerEntity_GunEmplacement* const gun = m_pxOwner->GetTacticalSystem().GetPresetEmplacement();
    if (gun == nullptr) {
        GiveUp();
        return;
    }
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
    KX_AI_PointAndFacing place;
    KX_AI_LTG_Emplacementman::UsePlace(*gun, place);
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0, &place);
    m_uEmplacementGuid = gun->GetGuid();
    m_iState = STATE_WALKING_TO_GUN;
    m_eShootingState = KX_AI_CodeWidgets::SHOOTING_PAUSING;
}

// Does not leave the gun itself; the focus and the weapon manager's link last until the destructor
// runs.
void KX_AI_Behaviour_EM_Defend::GiveUp() {
    KX_AI_Behaviour_Shared::RequestState(*m_pxOwner, m_pxGoal, KX_AI_STATE_INVESTIGATE, m_uThreatGuid,
                                         m_xThreatPosition, KX_AI_ALERT_GUNFIRE);
    m_bFinished = true;
}

void KX_AI_Behaviour_EM_Defend::Update() {
    if (m_bFinished) {
        return;
    }
    KX_AI_System* ai = m_pxOwner;
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    KX_AI_Weapon_Manager& weapons = m_pxOwner->GetWeaponManager();
    const uint32_t own = m_pxOwner->GetGuid();
    KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp, m_bThreatVisible,
                                           m_fVisibleTime);
    KX_ServerEntity_GunEmplacement* const gun = KX_ServerEntity_GunEmplacement::FindEntity(m_uEmplacementGuid);

    // Holds the result of the previous update, as the switch below sets it afterwards. A threat in
    // sight is aimed at by its head, an unseen one by its last known position.
    if (m_bCanShoot) {
        const KX_ServerEntity_Actor* const threat =
            m_bThreatVisible ? KX_ServerEntity_Actor::FindEntity(m_uThreatGuid) : nullptr;
        if (threat != nullptr) {
            // Without a client twin to pose a head, the actor's own position stands for it.
            Tavik_Vector_3 head = threat->GetPosition();
            threat->GetHeadPosition(head);
            movement.RotateToPosition(head, false);
        } else {
            movement.RotateToPosition(m_xThreatPosition, false);
        }
    } else if (gun != nullptr) {
        weapons.SetTargetGuid(999);
        // Dropping y keeps the gunner's turn level when the gun is tilted: (0.6, 0.5, 0.6) becomes
        // (0.6, 0, 0.6).
        const Tavik_Vector_3 forward = gun->GetOrientation().GetColumn(2);
        movement.RotateToDirection(Tavik_Vector_3(forward.x, 0.0f, forward.z), false);
    }

    switch (m_iState) {
        case STATE_WALKING_TO_GUN:
            // Tested on each update of the walk and before the arrival, so he takes the focus only
            // of a gun that still exists and has no user.
            if (gun == nullptr || gun->GetTakeFocusGuid() != 999) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0);
                // With the guid dropped, the destructor no longer looks up a gun he did not get.
                m_uEmplacementGuid = 999;
                GiveUp();
            } else if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_GET_TO_POINT_ORIENT)) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0);
                gun->SetPendingUserGuid(999);
                gun->TakeFocus(own);
                gun->Use(own);
                weapons.UseGunEmplacement(m_uEmplacementGuid);
                // Avoidance stays off while he is on the gun; the destructor turns it on again.
                movement.SetFlag(KX_AI_Movement_System::FLAG_AVOIDANCE, false);
                m_iState = STATE_ON_GUN;
                KX_Connection::Log(2, u"NPC %u mans emplacement %u", own, m_uEmplacementGuid);
            }
            break;
        case STATE_ON_GUN:
            // Uses the last known position, so an unseen threat can still count as one the gun can
            // hit. A gun that has gone gives false.
            m_bCanShoot = gun != nullptr && gun->CanShootAt(m_xThreatPosition);
            if (m_pxOwner->GetTacticalSystem().ShouldGetOffEmplacement(m_xThreatPosition)) {
                GiveUp();
            }
            break;
        default: break;
    }

    // The shooting update stands first in the condition because it must run on every pass. The
    // random number is drawn only when it returns true: 0.07 makes him speak, 0.4 does not.
    if (KX_AI_CodeWidgets::UpdateShootState(ai, m_eShootingState, m_fBurstTimer, m_fMeleeTimer, m_uThreatGuid,
                                            m_bThreatVisible, m_bCanShoot, false, false) &&
        Tavik_Random::s_xSharedGenerator.GetUniformFloat() < kBurstDoneSpeechChance) {
        if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
            npc->Speak(kSpeechBurstDone);
        }
    }
}
