/*
 * Sends an NPC to a gun emplacement, has it take the gun over and fires in bursts at its current
 * target. StartUseEmplacement begins the walk and reserves the gun, Update moves from walking to
 * manning or gives up, and the destructor hands everything back. UpdateBursts is a second small
 * state machine that runs at the end of each Update, fed by the sight and aim flags. The gun is
 * held by guid and looked up afresh each time, since it may disappear between updates; 999 stands
 * for no user.
 */
#include "game/ai/goals/KX_AI_Behaviour_Scr_UseEmplacement.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Action_GetToPointOrient.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_Msg_AI_Orders.h"
#include "game/ai/goals/KX_AI_Behaviour_Scripted.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"

KX_AI_Behaviour_Scr_UseEmplacement::KX_AI_Behaviour_Scr_UseEmplacement(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_SCR_USE_EMPLACEMENT) {
    if (parameter == nullptr) {
        // The guid is not known until the chunk has been read, so the start is left to the first
        // Update.
        m_iState = STATE_RESTORED;
        return;
    }
    KX_Msg_AI_ScrUseEmplacement order;
    if (!KX_AI_Behaviour_Scripted::ReadOrder(parameter, order)) {
        m_bFinished = true;
    } else {
        m_uEmplacementGuid = order.m_uEmplacementGuid;
    }
    StartUseEmplacement();
}

KX_AI_Behaviour_Scr_UseEmplacement::~KX_AI_Behaviour_Scr_UseEmplacement() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_AI_System& ai = *m_pxOwner;
    if (KX_ServerEntity_GunEmplacement* const gun = KX_ServerEntity_GunEmplacement::FindEntity(m_uEmplacementGuid)) {
        // Cleared just when the reservation is this NPC's own, so that another actor's claim on
        // the gun survives.
        if (gun->GetPendingUserGuid() == ai.GetGuid()) {
            gun->SetPendingUserGuid(999);
        }
        // Undoes the takeover in Update, and does so while this NPC still holds the focus.
        if (UserOf(*gun) == ai.GetGuid()) {
            gun->Use(ai.GetGuid());
            gun->ReturnFocus(ai.GetGuid());
        }
    }
    // The weapon manager lets the gun go whatever became of it: one that has gone, or that another user
    // took over, would otherwise keep the NPC from manning any other.
    ai.GetWeaponManager().FinishedWithGunEmplacement(m_uEmplacementGuid);
    // Puts back what the order changed: the sprint set at the start and the avoidance switched off
    // on manning.
    KX_AI_Movement_System& movement = ai.GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_AVOIDANCE, true);
    ai.DeleteAllActions();
}

uint32_t KX_AI_Behaviour_Scr_UseEmplacement::UserOf(const KX_ServerEntity_GunEmplacement& gun) {
    return gun.GetTakeFocusGuid();
}

void KX_AI_Behaviour_Scr_UseEmplacement::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uTargetGuid == a) {
        // Swaps in both directions: with a = 5 and b = 9, a target of 5 becomes 9 and a target of
        // 9 becomes 5. The else matters, as a second plain test would turn the value straight
        // back.
        m_uTargetGuid = b;
    } else if (m_uTargetGuid == b) {
        m_uTargetGuid = a;
    }
}

// Called from the constructor for a fresh order and from Update for a restored one. When the gun
// cannot be found the behaviour is marked finished and its state does not change.
void KX_AI_Behaviour_Scr_UseEmplacement::StartUseEmplacement() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_ServerEntity_GunEmplacement* const gun = KX_ServerEntity_GunEmplacement::FindEntity(m_uEmplacementGuid);
    if (gun == nullptr) {
        m_bFinished = true;
        return;
    }
    const Tavik_Matrix_3x3& orientation = gun->GetOrientation();
    KX_AI_PointAndFacing block;
    // The offset is turned into the world by the gun's orientation, so the place follows the gun
    // round. With an unrotated gun at (10, 0, 20) the NPC goes to (10, 1.28, 18.5).
    block.m_xPosition =
        gun->GetPosition() + orientation * Tavik_Vector_3(kOperatorOffset[0], kOperatorOffset[1], kOperatorOffset[2]);
    // The gun's own forward axis, so the NPC arrives standing behind it and looking the same way.
    block.m_xFacing = orientation.GetColumn(2);
    block.m_bPreciseArrival = true;
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_SPRINT);
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0, &block);
    // Marks the gun as spoken for during the walk; Update clears this on arrival or on giving up,
    // and the destructor if the order ends before either.
    gun->SetPendingUserGuid(m_pxOwner->GetGuid());
    // The aim is not tested until the gun is manned, so this value lets UpdateBursts fire at a
    // sighted target during the walk.
    m_bCanAim = true;
    m_iShootingStep = STEP_WAITING;
    m_iState = STATE_WALKING;
}

void KX_AI_Behaviour_Scr_UseEmplacement::Update() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_AI_System& ai = *m_pxOwner;
    if (m_iState == STATE_RESTORED) {
        StartUseEmplacement();
    }
    // The scripted target lives just for this call: the last known position goes in, and the
    // refreshed guid, sighting and position are copied back to the members that the bursts and the
    // next Update use.
    KX_AI_ScriptedTarget target;
    target.m_xPosition = m_xTargetPosition;
    target.Refresh(ai);
    m_uTargetGuid = target.m_uGuid;
    m_bSighted = target.m_bSighted;
    m_xTargetPosition = target.m_xPosition;

    KX_ServerEntity_GunEmplacement* const gun = KX_ServerEntity_GunEmplacement::FindEntity(m_uEmplacementGuid);
    switch (m_iState) {
        case STATE_GAVE_UP:
        case STATE_RESTORED:
            break;
        case STATE_WALKING: {
            // Checked on each Update of the walk, because the gun may vanish or be taken by
            // someone else before the NPC gets there.
            const bool free = gun != nullptr && UserOf(*gun) == 999;
            if (!free) {
                ai.DeleteAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0);
                if (gun != nullptr) {
                    gun->SetPendingUserGuid(999);
                }
                m_bFinished = true;
                m_iState = STATE_GAVE_UP;
            } else if (KX_AI_Behaviour_Scripted::ActionFinished(ai, KX_AI_ACTION_GET_TO_POINT_ORIENT)) {
                ai.DeleteAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0);
                // The reservation ends here and the focus takes over as the mark of ownership;
                // UserOf reads the focus, so other NPCs running this behaviour now see the gun as
                // taken.
                gun->SetPendingUserGuid(999);
                gun->TakeFocus(ai.GetGuid());
                gun->Use(ai.GetGuid());
                ai.GetWeaponManager().UseGunEmplacement(m_uEmplacementGuid);
                // Stays off while the gun is manned; the destructor switches it on again.
                ai.GetMovementSystem().SetFlag(KX_AI_Movement_System::FLAG_AVOIDANCE, false);
                m_iState = STATE_MANNING;
            }
            break;
        }
        case STATE_MANNING:
            // A gun that has gone counts as unable to aim, which also makes UpdateBursts break off
            // a running burst.
            m_bCanAim = gun != nullptr && gun->CanShootAt(m_xTargetPosition);
            if (m_bCanAim) {
                // Without a sighting the NPC keeps facing the last known position.
                ai.GetMovementSystem().RotateToPosition(m_bSighted ? target.GetAimPosition() : m_xTargetPosition, false);
            } else if (gun != nullptr) {
                // The gun cannot bear: the weapon manager drops its target so the gun does not strain
                // after it, and the NPC turns to the gun's facing, laid flat.
                ai.GetWeaponManager().SetTargetGuid(999);
                const Tavik_Matrix_3x3& orientation = gun->GetOrientation();
                ai.GetMovementSystem().RotateToDirection(Tavik_Vector_3(orientation.m[0][2], 0.0f, orientation.m[2][2]),
                                                         false);
            }
            break;
        default:
            m_bFinished = true;
            break;
    }
    UpdateBursts();
}

void KX_AI_Behaviour_Scr_UseEmplacement::UpdateBursts() {
    KX_AI_System& ai = *m_pxOwner;
    KX_AI_Weapon_Manager& weapons = ai.GetWeaponManager();
    const bool running = weapons.GetStatus() == KX_AI_Weapon_Manager::STATUS_RUNNING;
    switch (m_iShootingStep) {
        case STEP_WAITING:
            if (!m_bSighted || !m_bCanAim) {
                // Refilled for as long as there is no shot to take, so a full pause has to pass
                // after the target comes into view. With a pause of 1.0 and slices of 0.25, the
                // burst starts on the fourth Update with a clear shot.
                m_fBurstTimer = weapons.GetBurstPauseTime();
                return;
            }
            m_fBurstTimer -= ai.GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
            if (m_fBurstTimer <= 0.0f) {
                weapons.ShootBurst(m_uTargetGuid, nullptr);
                m_iShootingStep = STEP_FIRING;
            }
            return;
        case STEP_FIRING:
            // Losing sight of the target does not end a burst; it ends when the weapon manager
            // stops running or the gun can no longer aim.
            if (running && m_bCanAim) {
                return;
            }
            weapons.AbortShootCommands(true);
            // About one burst in ten is followed by a bark.
            if (KX_AI_Behaviour_Scripted::Uniform() < 0.1f) {
                KX_AI_Behaviour_Scripted::Speak(ai, KX_AI_Behaviour_Scripted::kSpeechBark);
            }
            m_fBurstTimer = weapons.GetBurstPauseTime();
            m_iShootingStep = STEP_WAITING;
            return;
        default:
            // Reached while the step is still 0, before a start has succeeded: stops shooting
            // already under way and enters the normal cycle with a full pause.
            if (running) {
                weapons.AbortShootCommands(true);
            }
            m_fBurstTimer = weapons.GetBurstPauseTime();
            m_iShootingStep = STEP_WAITING;
            return;
    }
}

bool KX_AI_Behaviour_Scr_UseEmplacement::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The guid is enough to begin again: a restored NPC walks to the gun from wherever it is, even
    // if it was manning it when saved.
    writer << kChunkVersion << m_uEmplacementGuid;
    return !writer.IsInError();
}

bool KX_AI_Behaviour_Scr_UseEmplacement::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    uint32_t guid = 999;
    if (!reader.ReadU32(version)) {
        return false;
    }
    // Another version may be laid out differently, so the reader is put into error and the guid is
    // left alone.
    if (version != kChunkVersion) {
        reader.SetError();
        return false;
    }
    if (!reader.ReadU32(guid)) {
        return false;
    }
    m_uEmplacementGuid = guid;
    return true;
}
