/*
 * Ties a cutscene actor to a client entity found by GUID, animates that entity's own body and
 * applies the outcome when the scene ends. SetRealEntity has to run before Initialise, which looks
 * the entity up, links it and borrows its posable animation. Update checks the link again, and
 * Finish kills or places the entity while it is still linked. Linked actors form a static doubly
 * linked chain, and Unlink is the common way out for the destructor, LetGoOf, Update and Finish:
 * it returns the body, then leaves the chain.
 */
#include "game/cutscene/KX_Cutscene_KillMove_HierActor.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_Posable.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"

KX_Cutscene_KillMove_HierActor* KX_Cutscene_KillMove_HierActor::s_pxFirstLinked = nullptr;

KX_Cutscene_KillMove_HierActor::~KX_Cutscene_KillMove_HierActor() { Unlink(); }

void KX_Cutscene_KillMove_HierActor::LetGoOf(const KX_ClientEntity_PhysicalObject* object) {
    KX_Cutscene_KillMove_HierActor* actor = s_pxFirstLinked;
    while (actor != nullptr) {
        // Unlink clears the actor's own next pointer, so it is read beforehand. The walk goes on
        // after a match because more than one actor may be linked to the same object.
        KX_Cutscene_KillMove_HierActor* const next = actor->m_pxNextLinked;
        if (actor->m_pxLinked == object) {
            actor->Unlink();
        }
        actor = next;
    }
}

void KX_Cutscene_KillMove_HierActor::Link(KX_ClientEntity_PhysicalObject* object) {
    // Leaving first keeps an actor that is linked again from entering the chain twice; a null
    // object then leaves it out of the chain.
    LeaveChain();
    m_pxLinked = object;
    if (object == nullptr) {
        return;
    }
    m_pxNextLinked = s_pxFirstLinked;
    if (s_pxFirstLinked != nullptr) {
        s_pxFirstLinked->m_pxPreviousLinked = this;
    }
    s_pxFirstLinked = this;
}

// An actor is in the chain exactly while it is linked.
void KX_Cutscene_KillMove_HierActor::LeaveChain() {
    if (m_pxLinked == nullptr) {
        return;
    }
    if (m_pxPreviousLinked != nullptr) {
        m_pxPreviousLinked->m_pxNextLinked = m_pxNextLinked;
    } else {
        s_pxFirstLinked = m_pxNextLinked;
    }
    if (m_pxNextLinked != nullptr) {
        m_pxNextLinked->m_pxPreviousLinked = m_pxPreviousLinked;
    }
    m_pxNextLinked = nullptr;
    m_pxPreviousLinked = nullptr;
    m_pxLinked = nullptr;
}

// A second call changes nothing, as the borrowed flag, the link and the GUID are already cleared.
// With the GUID back at 999, a later Initialise looks nobody up until SetRealEntity is called
// again.
void KX_Cutscene_KillMove_HierActor::Unlink() {
    if (m_bBorrowed) {
        ReturnAnimation();
        m_bBorrowed = false;
    }
    LeaveChain();
    m_uRealGuid = kNoGuid;
}

void KX_Cutscene_KillMove_HierActor::Initialise() {
    if (m_uRealGuid != kNoGuid) {
        Link(KX_ClientEntity_PhysicalObject::s_xList.FindObject(m_uRealGuid));
    }
    if (auto* const actor = dynamic_cast<KX_ClientEntity_Actor*>(m_pxLinked)) {
        // A character's body is its posable animation; the physical object's shape instance stays empty.
        Tavik_Animation* const animation = actor->GetPosableAnimation();
        // The borrowed flag is set only with a non-null animation, so Update can use GetAnimation
        // without a null check. A linked object that is not a character stays linked with nothing
        // borrowed.
        if (animation != nullptr) {
            BorrowAnimation(animation);
            m_bBorrowed = true;
            if (animation->IsPosable()) {
                static_cast<Tavik_Animation_Posable*>(animation)->ResetAllOrientations();
            }
            actor->RemoveAllSecondaryAnims();
            animation->SetAlpha(1.0f, true);
        }
    }
    Tavik_ClientCutscene_Actor_Hierarchy::Initialise();
}

void KX_Cutscene_KillMove_HierActor::Update(float step) {
    if (m_pxLinked != nullptr) {
        KX_ClientEntity_PhysicalObject* const live = KX_ClientEntity_PhysicalObject::s_xList.FindObject(m_uRealGuid);
        // An entity found under the same GUID at another address is a different one, so the link
        // is dropped as if the participant had gone. Finish then neither kills nor moves anyone.
        if (live == nullptr || live != m_pxLinked || live->IsDestroyed()) {
            Unlink();
        }
    }
    if (m_pxLinked != nullptr && m_bBorrowed) {
        if (auto* const actor = dynamic_cast<KX_ClientEntity_Actor*>(m_pxLinked)) {
            const Tavik_Animation* const animation = GetAnimation();
            actor->PlaySoundsForAnimFlags(static_cast<int32_t>(animation->GetFlagsForAllAnimsLastFrame(true)),
                                          static_cast<int16_t>(animation->GetGroundMaterialID()), true);
        }
    }
    Tavik_ClientCutscene_Actor_Hierarchy::Update(step);
}

void KX_Cutscene_KillMove_HierActor::KillVictim() const {
    // The look-up is on the server side, so without a server entity under this GUID nothing
    // happens.
    KX_ServerEntity_PhysicalObject* const victim = KX_ServerEntity_PhysicalObject::s_xList.FindObject(m_uRealGuid);
    if (victim == nullptr) {
        return;
    }
    KX_Msg_Damage damage;
    damage.m_uFlags = kDamageFlags;
    // The kill is the attacker's who played this kill move, whichever player that is.
    const auto* const killMove = static_cast<const KX_Cutscene_KillMove*>(m_pxCutscene);
    damage.m_uAttackerGuid = killMove != nullptr ? killMove->GetAttackerGuid() : kNoGuid;
    damage.m_uWeapon = kKillMoveWeapon;
    victim->MakeDeadByMessage(&damage);
}

void KX_Cutscene_KillMove_HierActor::PlaceAttacker() {
    KX_ClientActor_Player* const player = KX_ClientActor_Player::s_xList.FindObject(m_uRealGuid);
    if (player == nullptr) {
        return;
    }
    const Tavik_Animation* const animation = GetAnimation();
    const Tavik_Hierarchy_Skin* const skin = animation != nullptr ? animation->GetSkin() : nullptr;
    if (skin != nullptr && skin->m_iNumBones > 0 && skin->m_pxRestPos != nullptr) {
        Tavik_Vector_3 rootPosition;
        Tavik_Matrix_3x3 rootOrientation;
        if (animation->GetBoneLocation(0, &rootPosition, &rootOrientation, false)) {
            // Only the turn about y is kept, so a lean or roll of the root in the last pose does
            // not tilt the character.
            Tavik_Euler_3 rootAngles;
            rootAngles.FromMatrix(rootOrientation, 0.0f);
            Tavik_Matrix_3x3 rootHeading;
            rootHeading.FromEuler(Tavik_Euler_3(0.0f, rootAngles.y, 0.0f));
            const Tavik_Matrix_3x3 endOrientation = m_xOrientation * rootHeading;
            // The root's travel from its rest place is turned by the actor's orientation: with
            // rest at (0, 1, 0), the root at (0, 1, 3) and no rotation, the end lies 3 along z
            // from m_xPosition, and the rest height is not added.
            const Tavik_Vector_3 endPosition = m_xPosition + m_xOrientation * (rootPosition - skin->m_pxRestPos[0]);
            const Tavik_Collision_Object* const box = KX_BoundingBox_System::GetDynamicBoundingBox(2, 0, kNoGuid);
            // Only the machine that runs the server moves him, and only where he fits.
            if (Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr && box != nullptr &&
                Tavik_Dynamics_System::CanPlaceBoxAt(endPosition, *box, -1)) {
                KX_Msg_Teleport teleport;
                Tavik_Euler_3 angles;
                angles.FromMatrix(endOrientation, 0.0f);
                teleport.m_xEuler = Tavik_Vector_3(angles.x, angles.y, angles.z);
                teleport.m_xPosition = endPosition;
                teleport.m_ucFlags = 0;
                if (Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Teleport::kMessageID,
                                                                                  KX_Msg_Teleport::kDataSize, 0, nullptr)) {
                    message->m_uDestination = m_uRealGuid;
                    message->m_uSource = kNoGuid;
                    message->m_uFlags |= Tavik_Message::kFlagReliable;
                    Tavik_MessageData::Write(teleport, *message);
                    Tavik_Network::Send(message, true, true);
                }
            }
        }
    }
    // Nothing from here on depends on the teleport: the salvage of 250 for a type 3 kill move and
    // the animation reset follow even when the place was blocked or no message could be created.
    const auto* const killMove = static_cast<const KX_Cutscene_KillMove*>(m_pxCutscene);
    if (killMove != nullptr && killMove->GetKillMoveType() == KX_Cutscene_KillMove::kTypeSalvage) {
        if (KX_Player_Dazidi* const inventory = player->GetInventory()) {
            inventory->AddSalvage(kKillMoveSalvage, false, nullptr);
        }
    }
    player->ResetAllAnimState();
}

void KX_Cutscene_KillMove_HierActor::Finish() {
    if (m_pxLinked != nullptr) {
        // Both outcomes need the GUID, and PlaceAttacker also reads the borrowed animation's final
        // pose, so Unlink, which gives both up, has to come after them.
        if (m_bVictim) {
            KillVictim();
        } else {
            PlaceAttacker();
        }
        Unlink();
    }
    Tavik_ClientCutscene_Actor_Hierarchy::Finish();
}
