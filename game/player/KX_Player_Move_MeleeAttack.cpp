/*
 * Turns a pending melee request into one attack aimed at the target found by its GUID. ShouldStart
 * only tests the request flag; Start picks the slot and clears the flag. The target is looked up
 * afresh in Start and in Update, so if it disappears midway the turning stops while the attack
 * plays on.
 */
#include "game/player/KX_Player_Move_MeleeAttack.h"

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/player/KX_ClientActor_Player.h"

KX_Player_Move_MeleeAttack::KX_Player_Move_MeleeAttack(KX_Player_Movement_System* system)
    : KX_Player_Move_Anim(system, "MeleeAttack") {
    m_usProperties = kProperties;
    m_uAnimation = kDefaultSlot;
    m_ucAnimProperties = 0;
    m_fBlendTime = kBlend;
}

bool KX_Player_Move_MeleeAttack::ShouldStart() {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr || !player->TestPlayerFlag(KX_ClientActor_Player::kFlagMeleeRequested)) {
        return false;
    }
    return KX_Player_Move_Anim::ShouldStart();
}

bool KX_Player_Move_MeleeAttack::Start() {
    // Set again at each start, because the slot of an earlier target would otherwise remain when
    // no target is found.
    m_uAnimation = kDefaultSlot;
    if (KX_ClientActor_Player* const player = Player()) {
        if (const KX_ClientEntity_HittableObject* const target =
                KX_ClientEntity_HittableObject::s_xList.FindObject(player->GetMeleeTargetGUID())) {
            m_uAnimation = static_cast<uint32_t>(target->GetTolvoMeleeAttackAnim());
        }
        // Cleared before the base Start gives its answer, so a start that fails there uses up the
        // request as well.
        player->SetPlayerFlag(KX_ClientActor_Player::kFlagMeleeRequested, false);
    }
    return KX_Player_Move_Anim::Start();
}

KX_Player_Move* KX_Player_Move_MeleeAttack::Update() {
    const KX_ClientActor_Player* const player = Player();
    const KX_ClientEntity_HittableObject* const target =
        player != nullptr ? KX_ClientEntity_HittableObject::s_xList.FindObject(player->GetMeleeTargetGUID()) : nullptr;
    if (target != nullptr) {
        Tavik_Vector_3 towards = target->GetCurrentPosition() - player->GetCurrentPosition();
        // The height difference is dropped to keep the turn level, even when the target stands
        // higher or lower.
        towards.y = 0.0f;
        towards.Normalise();
        Tavik_Matrix_3x3 facing;
        Tavik_Maths::OrientationFromDirection(facing, towards);
        // The turn's fraction is held to 1: below eight frames a second it would swing past the target.
        m_xStartOrientation = KX_Player_Move_Position::TurnTowards(m_xStartOrientation, Tavik_Quat::FromRotationMatrix(facing),
                                                                   kTurnRate * Tavik_Timers::GetGameTimeSlice());
    }
    return KX_Player_Move_Anim::Update();
}
