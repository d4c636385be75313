/*
 * Sends an NPC running to the first local player to restock either health packs or ammunition and
 * grenades. The constructor picks one kind of errand from what the player lacks, and Update then
 * drives it: walk, stand and hand over, finish. The state carries the choice of goods all the way
 * to HandOver, and one timer serves first as the limit on the walk and then as the length of the
 * hand-over. Giving up ends the behaviour as failed, while a completed errand or nothing to do
 * ends it without that mark.
 */
#include "game/ai/goals/KX_AI_Behaviour_DazidiTopUpPlayer.h"

#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Action.h"
#include "game/ai/KX_AI_System.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Game_Core.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Weapon.h"

KX_ClientActor_Player* KX_AI_Behaviour_DazidiTopUpPlayer::ServedPlayer() {
    KX_ClientActor_Player* const player = KX_Game_Core::GetLocalPlayerByIdx(0);
    // Callers use the inventory of the returned player unchecked, so the null test here must stay.
    if (player == nullptr || !(player->GetHealth() > 0.0f) || player->GetInventory() == nullptr) {
        return nullptr;
    }
    return player;
}

bool KX_AI_Behaviour_DazidiTopUpPlayer::ShortOfAmmunition(const KX_ClientActor_Player& player) {
    const KX_Weapon* const weapon = player.GetWeapon();
    if (weapon == nullptr) {
        return false;
    }
    // The unlimited marker is ruled out before the sum, so it is never counted as a number of
    // rounds. With a clip of 30, 10 loaded and 19 carried make 29, which is short; one more round
    // is enough.
    const uint32_t carried = weapon->GetAmmoInInventory();
    return carried != kUnlimitedRounds && weapon->GetAmmoInWeapon() + carried < weapon->GetClipSize();
}

bool KX_AI_Behaviour_DazidiTopUpPlayer::ShortOfGrenades(const KX_ClientActor_Player& player) {
    const KX_Player_Dazidi* const inventory = player.GetInventory();
    // Strictly less than half: with a maximum of 4, one grenade is short and two are not.
    return inventory != nullptr &&
           inventory->GetNumInInventory(kItemFragGrenade) < inventory->GetMaxInInventory(kItemFragGrenade) / 2;
}

bool KX_AI_Behaviour_DazidiTopUpPlayer::NeedsSupplies(const KX_ClientActor_Player& player) {
    const KX_Player_Dazidi* const inventory = player.GetInventory();
    if (inventory == nullptr) {
        return false;
    }
    // Health is tested before the weapon, in the same order as the constructor. Keep the two in
    // step, or this could report a need for which the constructor starts no errand.
    if (inventory->GetNumInInventory(kItemHealthPack) < 2) {
        return true;
    }
    // A player without a weapon is only ever short of health packs.
    if (player.GetWeapon() == nullptr) {
        return false;
    }
    return ShortOfAmmunition(player) || ShortOfGrenades(player);
}

bool KX_AI_Behaviour_DazidiTopUpPlayer::PlayerNeedsSupplies() {
    const KX_ClientActor_Player* const player = ServedPlayer();
    return player != nullptr && NeedsSupplies(*player);
}

KX_AI_Behaviour_DazidiTopUpPlayer::KX_AI_Behaviour_DazidiTopUpPlayer(KX_AI_System* owner, void* /*parameter*/)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_DAZIDI_TOP_UP_PLAYER) {
    const KX_ClientActor_Player* const player = ServedPlayer();
    if (player == nullptr) {
        m_iState = STATE_GIVEN_UP;
        return;
    }
    // Health wins when several things are short. One errand brings one kind of goods, so a lack of
    // ammunition then has to wait for another errand.
    if (player->GetInventory()->GetNumInInventory(kItemHealthPack) < 2) {
        StartErrand(STATE_WALKING_WITH_HEALTH, player->GetCurrentPosition());
    } else if (player->GetWeapon() == nullptr) {
        m_iState = STATE_GIVEN_UP;
    } else if (ShortOfAmmunition(*player) || ShortOfGrenades(*player)) {
        StartErrand(STATE_WALKING_WITH_AMMO, player->GetCurrentPosition());
    } else {
        m_iState = STATE_NOTHING_TO_DO;
    }
}

KX_AI_Behaviour_DazidiTopUpPlayer::~KX_AI_Behaviour_DazidiTopUpPlayer() {
    // Covers a behaviour destroyed in mid-walk, which would otherwise leave the movement action
    // behind.
    m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
}

void KX_AI_Behaviour_DazidiTopUpPlayer::StartErrand(int32_t state, const Tavik_Vector_3& playerPosition) {
    Tavik_Vector_3 target = playerPosition;
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
    // Remembers where the run was aimed, so that Update can tell how far the player has since
    // moved.
    m_xTargetPosition = playerPosition;
    m_fReaimTimer = kReaimTime;
    m_fTimer = kErrandTime;
    m_iState = state;
}

void KX_AI_Behaviour_DazidiTopUpPlayer::HandOver(KX_ClientActor_Player& player) {
    KX_Player_Dazidi* const inventory = player.GetInventory();
    KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
    // Relies on the state still being one of the two hand-over states; anything but health is
    // treated as ammunition.
    if (m_iState == STATE_HANDING_HEALTH) {
        // Set to three, not three more.
        inventory->SetNumInInventory(kItemHealthPack, kHealthPacksGiven, false);
        if (npc != nullptr) {
            npc->Speak(kSpeechHealth);
        }
    } else {
        const KX_ServerActor_Player* const server = KX_ServerActor_Player::FindLive(player.GetGuid());
        if (KX_Weapon* const weapon = server != nullptr ? server->GetCurrentWeapon() : nullptr) {
            // Replaces the reserve instead of adding to it. Without a live server actor or a
            // current weapon this is skipped, but the grenades are still filled.
            weapon->SetAmmoInInventory(kClipsGiven * weapon->GetClipSize());
        }
        inventory->SetNumInInventory(kItemFragGrenade, inventory->GetMaxInInventory(kItemFragGrenade), false);
        if (npc != nullptr) {
            npc->Speak(kSpeechAmmo);
        }
    }
    KX_Connection::Log(2, u"NPC %u tops up player %u", m_pxOwner->GetGuid(), player.GetGuid());
    m_iState = STATE_DONE;
}

void KX_AI_Behaviour_DazidiTopUpPlayer::Update() {
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    KX_ClientActor_Player* const player = ServedPlayer();
    if (player == nullptr) {
        m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
        // The switch below then takes the given-up case in this same call, so the cases that
        // dereference the player are not reached with null.
        m_iState = STATE_GIVEN_UP;
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    switch (m_iState) {
        case STATE_WALKING_WITH_HEALTH:
        case STATE_WALKING_WITH_AMMO: {
            // Re-aiming does not restart this timer, so a player who keeps moving cannot prolong
            // the errand.
            m_fTimer -= slice;
            if (m_fTimer <= 0.0f) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_iState = STATE_GIVEN_UP;
                break;
            }
            const Tavik_Vector_3 playerPosition = player->GetCurrentPosition();
            m_fReaimTimer -= slice;
            // The timer restarts only on a re-aim. Once it has run out, the first update that
            // finds the player far enough from the old target redirects the NPC at once.
            if (m_fReaimTimer <= 0.0f && playerPosition.SqdDistanceTo(m_xTargetPosition) >= kReaimMoveSq) {
                m_fReaimTimer = kReaimTime;
                m_xTargetPosition = playerPosition;
                Tavik_Vector_3 target = playerPosition;
                m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
            }
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            const float distanceSq = movement.GetPosition().SqdDistanceTo(playerPosition);
            // The action can also finish away from the player, who may have moved since the last
            // aim; hence the second distance check below.
            if (distanceSq < kReachedDistanceSq || finished) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                const KX_ServerActor_Player* const server = KX_ServerActor_Player::FindLive(player->GetGuid());
                const Tavik_Vector_3 velocity = server != nullptr ? server->GetVelocity() : Tavik_Vector_3();
                // Both sides are squared: a velocity of (1, 0, 2) gives 5, to be compared with the
                // squared speed limit.
                if (distanceSq > kTooFarDistanceSq || velocity.Dot(velocity) > kPlayerMovingSpeedSq) {
                    m_iState = STATE_GIVEN_UP;
                } else {
                    m_iState = m_iState == STATE_WALKING_WITH_HEALTH ? STATE_HANDING_HEALTH : STATE_HANDING_AMMO;
                    m_fTimer = kHandOverTime;
                }
            }
            break;
        }
        // Distance and speed are not checked again from here on, so a player who walks off during
        // the hand-over still gets the goods.
        case STATE_HANDING_HEALTH:
        case STATE_HANDING_AMMO: {
            movement.RotateToPosition(player->GetCurrentPosition(), false);
            if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
                npc->GetAnimFlags().AddFlag(m_iState == STATE_HANDING_HEALTH ? kAnimHandHealth : kAnimHandAmmo);
            }
            m_fTimer -= slice;
            if (m_fTimer <= 0.0f) {
                HandOver(*player);
            }
            break;
        }
        case STATE_GIVEN_UP:
            m_bFailed = true;
            m_bFinished = true;
            break;
        // Reached when the goods were handed over or nothing was needed; the failed flag is left
        // alone.
        default: m_bFinished = true; break;
    }
}
