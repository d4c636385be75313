/*
 * Runs the client side of a machine with two turrets, driven by server updates. HandleMessage
 * hands each turret its health, yaw and firing state, and starts the collapse once both are at
 * zero health; Update turns the drawn yaws towards their targets and places the models and
 * weapons. Turrets hold their owner's GUID, not a pointer, and look the machine up in s_xList, so
 * it has to be on that list before its first update is handled. Create keeps that order by
 * constructing first and handling the message second.
 */
#include "game/machines/KX_ClientEntity_Zizadozor.h"

#include <cmath>
#include <initializer_list>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_Msg_Zizadozor_ClientUpdate.h"
#include "game/machines/KX_PassToNamedGun.h"
#include "game/vehicles/KX_AttachedModel.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"

Tavik_Hashed_List<KX_ClientEntity_Zizadozor> KX_ClientEntity_Zizadozor::s_xList(1);

namespace {
namespace zizadozor_client {

constexpr float kPi = KX_EmplacementOrientation::kPi;
constexpr float kTwoPi = KX_EmplacementOrientation::kTwoPi;

// The model hung on the machine's body under the turret's bone, or null.
Tavik_Animation* TurretModel(const KX_ClientEntity_Zizadozor* machine, uint32_t boneHash) {
    return KX_AttachedModel::FindModel(machine != nullptr ? machine->GetAnimation() : nullptr, boneHash);
}

}  // namespace zizadozor_client
}  // namespace

// ---- Turrets --------------------------------------------------------------------------------------------

KX_ClientEntity_Zizadozor::Turret::Turret(uint32_t ownerGuid, uint32_t weaponId, uint32_t boneHash)
    : m_pxWeapon(KX_Weapon::CreateClientWeapon(weaponId, ownerGuid)), m_uBoneHash(boneHash), m_uOwner(ownerGuid) {}

KX_ClientEntity_Zizadozor::Turret::~Turret() { KX_Weapon::DestroyWeapon(m_pxWeapon); }

void KX_ClientEntity_Zizadozor::Turret::ProcessClientUpdate(float health, float yaw, bool firing) {
    // Plays only on the change to zero, so the old health must be tested before it is overwritten
    // below. Health starts at 90, so a first update of zero counts as a change too.
    if (health == 0.0f && m_fHealth != 0.0f) {
        if (Tavik_Animation* const model = zizadozor_client::TurretModel(s_xList.FindObject(m_uOwner), m_uBoneHash)) {
            // A turret already dead when this client first hears of it shows the end of its destruction.
            model->PlayAnimToPos(m_uBoneHash == kTurret0Bone ? kTurret0DestroyAnim : kTurret1DestroyAnim,
                                 m_ucFirstUpdate != 0 ? 1.0f : 0.0f, 1.0f, 0, kAnimationBlend);
        }
    }
    m_fHealth = health;
    m_fTargetYaw = yaw;
    // Without this jump, a turret first heard of at yaw 1.5 would creep there from 0 by at most
    // 0.01 an update, taking at least 150 of them.
    if (m_ucFirstUpdate != 0) {
        m_fYaw = yaw;
        m_ucFirstUpdate = 0;
    }
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->SetRequestedState(firing ? 1 : 0);
    }
}

void KX_ClientEntity_Zizadozor::Turret::Update() {
    const float delta = m_fTargetYaw - m_fYaw;
    // With s_fGameTime at 0.02, a gap of 1.0 gives 0.08, cut to 0.01, while a gap of 0.05 gives
    // 0.004, so the turn slows as it nears the target.
    float step = kTurnRate * delta * Tavik_Timers::s_fGameTime;
    step = step < -kMaxTurnStep ? -kMaxTurnStep : (step > kMaxTurnStep ? kMaxTurnStep : step);
    // From 3.1 towards -3.1 the gap is -6.2, so the negative step is subtracted and the yaw rises.
    // Once past pi, say at 3.15, it wraps to about -3.133; the gap is then small and the first
    // branch finishes the turn.
    if (std::fabs(delta) < zizadozor_client::kPi) {
        m_fYaw += step;
    } else {
        // The short way round crosses pi: turn the other way and wrap.
        m_fYaw -= step;
        // One step back into (-pi, pi], however far out the yaw has come (a loop of 2 pi steps never ends
        // for a huge one).
        m_fYaw = std::remainder(m_fYaw, zizadozor_client::kTwoPi);
    }
    // The yaw has already moved on by this point, so a missing machine or marker holds back only
    // the model and the weapon.
    const KX_ClientEntity_Zizadozor* const machine = s_xList.FindObject(m_uOwner);
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 markerOrientation;
    if (machine == nullptr ||
        !machine->GetShapeInstance().GetMarkerLocationFromHash(m_uBoneHash, &position, &markerOrientation)) {
        return;
    }
    Tavik_Euler_3 angles = KX_EmplacementOrientation::SplitEuler(markerOrientation);
    // Only the yaw is replaced; the marker's pitch and roll are kept, so the turret tilts with its
    // mount.
    angles.y = m_fYaw;
    const Tavik_Matrix_3x3 orientation = KX_EmplacementOrientation::BuildEuler(angles);
    if (Tavik_Animation* const body = machine->GetAnimation()) {
        if (Tavik_AnimationAttachment* const attachment = KX_AttachedModel::Find(body, m_uBoneHash)) {
            attachment->SetWorldRelativeOrientation(orientation);
        }
    }
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->SetPositionAndOrientation(position, orientation);
        m_pxWeapon->Update();
    }
}

// ---- Life -----------------------------------------------------------------------------------------------

KX_ClientEntity_Zizadozor::KX_ClientEntity_Zizadozor()
    : m_xTurret0(GetGuid(), kTurret0Weapon, kTurret0Bone), m_xTurret1(GetGuid(), kTurret1Weapon, kTurret1Bone) {
    m_usClassification = kClassification;
    m_xShapeInstance.SetSkinAndAnimID(kSkin, kAnimation, 0, 0.0f);
    m_pxExtraAnimation = new (std::nothrow) Tavik_Animation(kExtraSkin);
    if (m_pxExtraAnimation != nullptr) {
        m_pxExtraAnimation->StartAnim(kAnimation, true, false, false);
    }
    AddToUpdateableList();
    KX_Weapon_VizazLauncher::s_xVizazTargetList.AddToList(this);
    s_xList.AddToList(this);
    // Both models are hung under their bone hashes, which is how the turrets and the auto-aim find
    // them again.
    if (Tavik_Animation* const body = GetAnimation()) {
        for (const uint32_t bone : {kTurret0Bone, kTurret1Bone}) {
            KX_AttachedModel::MakeAndHang(body, kTurretSkin, kAnimation, true, bone, bone);
        }
    }
}

// Undoes the three list entries made by the constructor. The turrets are members, so their weapons
// are destroyed after this body has run, when the machine is already off s_xList.
KX_ClientEntity_Zizadozor::~KX_ClientEntity_Zizadozor() {
    delete m_pxExtraAnimation;
    m_pxExtraAnimation = nullptr;
    RemoveFromUpdateableList();
    KX_Weapon_VizazLauncher::s_xVizazTargetList.Remove(this);
    s_xList.Remove(this);
}

KX_ClientEntity_Zizadozor* KX_ClientEntity_Zizadozor::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_Zizadozor_ClientUpdate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_Zizadozor* const machine = new (std::nothrow) KX_ClientEntity_Zizadozor();
    if (machine != nullptr) {
        machine->HandleMessage(message);
    }
    return machine;
}

// ---- Targets --------------------------------------------------------------------------------------------

void KX_ClientEntity_Zizadozor::GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const {
    Tavik_Animation* const body = GetAnimation();
    const uint32_t bone = index == 0 ? kTurret0Bone : kTurret1Bone;
    const Tavik_AnimationAttachment* const attachment = KX_AttachedModel::Find(body, bone);
    Tavik_Vector_3 place;
    if (attachment == nullptr || attachment->GetAttachedAnimation() == nullptr || !attachment->GetPosition(&place, nullptr)) {
        return;
    }
    // The attachment's place is in the body's frame: (0, 3, 0) on an unturned machine at (10, 0,
    // 5) gives (10, 3, 5).
    out = GetCurrentOrientation() * place + GetCurrentPosition();
}

bool KX_ClientEntity_Zizadozor::IsCurrentlySuitableForAutoaim(uint32_t index) const {
    return IsCurrentlyHittable() && GetHealth() > 0.0f && GetTurret(index).GetHealth() > 0.0f;
}

bool KX_ClientEntity_Zizadozor::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    if (input == nullptr || output == nullptr || GetInvisibleFlags() != 0 || input->m_uIgnoreGUID == GetGuid()) {
        return false;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Matrix_3x3 orientation = GetCurrentOrientation();
    bool hit = m_xShapeInstance.LOSTest(position, orientation, input, output);
    // The second model is tested only when the body is missed, so a hit on the body settles the
    // result.
    if (!hit && m_pxExtraAnimation != nullptr) {
        hit = m_pxExtraAnimation->LOSTest(position, orientation, input, output);
    }
    if (hit) {
        output->m_uEntityGUID = GetGuid();
        output->m_bHitEnvironment = false;
    }
    return hit;
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_ClientEntity_Zizadozor::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case KX_Msg_Zizadozor_ClientUpdate::kMessageID: {
            KX_ClientEntity_PhysicalObject::HandleMessage(message);
            if (message->m_usClassification != kClassification) {
                return false;
            }
            // A short update carries no turret fields.
            KX_Msg_Zizadozor_ClientUpdate update;
            // The base class has already applied its part, so the message counts as handled. The
            // first-update flags stay set, so the next full update still snaps the yaws and shows
            // final poses.
            if (!message->HasData(KX_Msg_Zizadozor_ClientUpdate::kDataSize) || !Tavik_MessageData::Read(*message, update)) {
                return true;
            }
            // Read before the loop overwrites the healths. Going from 0 and 20 to 0 and 0 starts
            // the collapse; further updates at 0 and 0 do not restart it.
            const bool wreckedBefore = m_xTurret0.GetHealth() == 0.0f && m_xTurret1.GetHealth() == 0.0f;
            for (uint32_t index = 0; index < 2; ++index) {
                GetTurret(index).ProcessClientUpdate(update.m_afTurretHealth[index], update.m_afTurretYaw[index],
                                                     update.m_aucTurretFiring[index] != 0);
            }
            const bool wrecked = m_xTurret0.GetHealth() == 0.0f && m_xTurret1.GetHealth() == 0.0f;
            Tavik_Animation* const body = GetAnimation();
            if (wrecked && !wreckedBefore && body != nullptr && m_pxExtraAnimation != nullptr) {
                // A machine already wrecked when this client first hears of it shows the final pose.
                const float start = m_ucFirstUpdate != 0 ? 1.0f : 0.0f;
                body->PlayAnimToPos(kCollapseAnim, start, 1.0f, 0, kAnimationBlend);
                m_pxExtraAnimation->PlayAnimToPos(kExtraCollapseAnim, start, 1.0f, 0, kAnimationBlend);
            }
            m_ucFirstUpdate = 0;
            return true;
        }
        case kMessageTracerFire: {
            // Each gun is paired with its weapon number, 25 for turret 0 and 26 for turret 1, and
            // the helper's answer becomes this handler's result.
            return KX_PassToNamedGun(*message, kTurret0Weapon, m_xTurret0.GetWeapon(), kTurret1Weapon,
                                     m_xTurret1.GetWeapon());
        }
        default:
            return KX_ClientEntity_PhysicalObject::HandleMessage(message);
    }
}

// ---- Frame ----------------------------------------------------------------------------------------------

void KX_ClientEntity_Zizadozor::Update() {
    // Names Tavik_Entity's version directly, so an Update added by a class in between would not
    // run here.
    Tavik_Entity::Update();
    m_xTurret0.Update();
    m_xTurret1.Update();
}

// The last argument must point to a bool, as Render's does. It is only ever set to true here, so
// the caller has to start it at false.
bool KX_ClientEntity_Zizadozor::FindCameraKillMove(uint32_t /*hash*/, Tavik_Cutscene** cutscene, void* found) {
    if (cutscene != nullptr && *cutscene != nullptr && (*cutscene)->ControlsCamera() &&
        (*cutscene)->GetCutsceneType() == kKillMoveCutscene) {
        *static_cast<bool*>(found) = true;
        return false;
    }
    return true;
}

void KX_ClientEntity_Zizadozor::Render() {
    bool killMove = false;
    Tavik_Cutscene_System::TraverseCurrentCutscenes(&FindCameraKillMove, &killMove);
    if (killMove) {
        return;
    }
    Tavik_ClientEntity_PhysicalObject::Render();
    // The second model is given the body's position and orientation, so the two stay lined up. It
    // is updated directly here, so it needs this visibility test of its own.
    if (GetInvisibleFlags() == 0 && m_pxExtraAnimation != nullptr) {
        m_pxExtraAnimation->Update(GetCurrentPosition(), GetCurrentOrientation(), -1.0f, 0);
    }
    for (uint32_t index = 0; index < 2; ++index) {
        if (KX_Weapon* const weapon = GetTurret(index).GetWeapon()) {
            weapon->Render();
        }
    }
}
