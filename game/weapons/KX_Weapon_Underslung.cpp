/*
 * Runs a weapon that hangs below another one and depends on it for reloads, auto-aim and
 * permission to fire. SetLoading and SetUnloading leave a flag that the next idle update turns
 * into a state. UpdateAnimation then starts matching animations on this model, the parent, the
 * owner and the backpack, and the state lasts until this model's own animation runs out. The
 * derived class supplies those animations through GetLoadAnims and GetUnloadAnims. Many steps
 * allow for a missing parent, while requests the extra states do not cover go on to KX_Weapon.
 */
#include "game/weapons/KX_Weapon_Underslung.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

constexpr float kAttachmentBlend = 0.2f;
constexpr int32_t kOwnerLayerFlags = 0x22;
constexpr uint32_t kRifleLoadAnim = 0x27004A51u;
constexpr uint32_t kRifleUnloadAnim = 0xC7D2EF48u;
constexpr uint32_t kBackpackLoadAnim = 0x695B4F44u;
constexpr uint32_t kBackpackUnloadAnim = 0xA5D7E175u;
constexpr uint32_t kOwnerStateLoad = 3;
constexpr uint32_t kOwnerStateUnload = 4;

// Whether the model is playing that animation and it has not run out.
bool IsPlaying(const Tavik_Animation* model, uint32_t animation) {
    const Tavik_AnimationStatus* const primary = model != nullptr ? model->GetPrimaryStatus() : nullptr;
    return primary != nullptr && primary->GetAnim() != nullptr && primary->GetAnim()->m_uNameHash == animation &&
           !primary->HasFinished();
}

// Unlike IsPlaying, this still reports an animation that has finished, so UpdateAnimation does not
// restart it before the state has had a chance to change. It gives 0 when nothing is playing.
uint32_t PrimaryHash(const Tavik_Animation* model) {
    const Tavik_AnimationStatus* const primary = model != nullptr ? model->GetPrimaryStatus() : nullptr;
    return primary != nullptr && primary->GetAnim() != nullptr ? primary->GetAnim()->m_uNameHash : 0u;
}

}  // namespace

// KX_Weapon is a virtual base, so the most derived class constructs it and must pass the owner and
// type itself. The attachment id is a member of that base and can only be assigned in the body.
KX_Weapon_Underslung::KX_Weapon_Underslung(KX_Weapon_Dodeza* parent) : m_pxParent(parent) {
    m_uAttachmentID = kUnderslungAttachmentID;
}

void KX_Weapon_Underslung::FillLoadRow(uint32_t weaponAnim, uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState,
                                       uint32_t& backpack) {
    weapon = weaponAnim;
    rifle = kRifleLoadAnim;
    ownerState = kOwnerStateLoad;
    backpack = kBackpackLoadAnim;
}

void KX_Weapon_Underslung::FillUnloadRow(uint32_t weaponAnim, uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState,
                                         uint32_t& backpack) {
    weapon = weaponAnim;
    rifle = kRifleUnloadAnim;
    ownerState = kOwnerStateUnload;
    backpack = kBackpackUnloadAnim;
}

void KX_Weapon_Underslung::GetRow(bool load, AttachmentAnims& row) const {
    if (load) {
        GetLoadAnims(row.m_uWeapon, row.m_uRifle, row.m_uOwnerState, row.m_uBackpack);
    } else {
        GetUnloadAnims(row.m_uWeapon, row.m_uRifle, row.m_uOwnerState, row.m_uBackpack);
    }
}

void KX_Weapon_Underslung::Reset() {
    // Clearing both flags keeps a load or unload asked for before the reset from starting at the
    // next idle update.
    m_ucLoading = 0;
    m_ucUnloading = 0;
    DestroySound();
    KX_Weapon::Reset();
}

bool KX_Weapon_Underslung::RequestAutoReload() { return m_pxParent != nullptr && m_pxParent->RequestReload(); }

void KX_Weapon_Underslung::DoReload() {
    KX_Weapon::DoReload();
    EnterState_Idle();
}

// EnterState_Firing refuses to fire while this timer is above zero, so time left over from the
// reload would delay the next shot.
void KX_Weapon_Underslung::ExitState_Reloading() { m_fStateTimer = 0.0f; }

void KX_Weapon_Underslung::UpdateAutoAim() {
    if (m_pxParent == nullptr) {
        return;
    }
    m_uAutoAimTarget = m_pxParent->GetAutoAimTarget();
    m_uAutoAimIndex = m_pxParent->GetAutoAimIndex();
}

uint32_t KX_Weapon_Underslung::GetAmmoInInventory() const {
    if (!IsPlayer()) {
        return kNoInventoryAmmo;
    }
    // A player's weapon without a pack has nothing behind its clip, not an endless reserve.
    const uint32_t reserve = KX_Weapon::GetAmmoInInventory();
    // Passing the marker value on would make a missing pack look like an unlimited supply.
    return reserve == kNoInventoryAmmo ? 0u : reserve;
}

void KX_Weapon_Underslung::SetAmmoInInventory(uint32_t rounds) {
    if (IsPlayer()) {
        KX_Weapon::SetAmmoInInventory(rounds);
    }
}

uint32_t KX_Weapon_Underslung::UpdateCurrentState() {
    uint32_t next = m_uState;
    // The load states are updated here only while no other state is requested, which a negative
    // request means, and only on an enabled client copy. In the other cases the base class
    // decides, so a request can interrupt a load.
    if (m_uState == STATE_LOADING && m_iRequestedState < 0 && !IsServer() && !IsDisabled()) {
        next = UpdateState_Loading();
    } else if (m_uState == STATE_UNLOADING && m_iRequestedState < 0 && !IsServer() && !IsDisabled()) {
        next = UpdateState_Unloading();
    } else {
        next = KX_Weapon::UpdateCurrentState();
    }
    // The rifle reloads for the weapons below it (the Vizaz launcher reloads its own single round).
    if (next == STATE_RELOADING && m_uState != STATE_RELOADING && GetType() != KX_WEAPON_VIZAZ_LAUNCHER) {
        if (m_pxParent != nullptr) {
            m_pxParent->RequestReload();
        }
        return STATE_IDLE;
    }
    return next;
}

bool KX_Weapon_Underslung::EnterState(uint32_t state) {
    // These two states need no setup beyond the number itself, since UpdateAnimation notices the
    // new state and starts the animations.
    if (state == STATE_LOADING || state == STATE_UNLOADING) {
        m_uState = state;
        return true;
    }
    return KX_Weapon::EnterState(state);
}

void KX_Weapon_Underslung::ExitCurrentState() {
    if (m_uState == STATE_LOADING || m_uState == STATE_UNLOADING) {
        return;
    }
    KX_Weapon::ExitCurrentState();
}

uint32_t KX_Weapon_Underslung::UpdateState_Idle() {
    // Each flag is cleared as it is used, so one request gives one state change. If both are set,
    // loading goes first and the unload waits for a later idle update.
    if (m_ucLoading != 0) {
        m_ucLoading = 0;
        return STATE_LOADING;
    }
    if (m_ucUnloading != 0) {
        m_ucUnloading = 0;
        return STATE_UNLOADING;
    }
    return KX_Weapon::UpdateState_Idle();
}

uint32_t KX_Weapon_Underslung::UpdateState_Loading() {
    AttachmentAnims row{};
    GetRow(true, row);
    // The animation is the state's only clock. UpdateAnimation has to start it between entering
    // the state and this check, otherwise the weapon drops straight back to idle, as it does when
    // it has no model.
    return IsPlaying(GetAnimation(), row.m_uWeapon) ? STATE_LOADING : STATE_IDLE;
}

uint32_t KX_Weapon_Underslung::UpdateState_Unloading() {
    AttachmentAnims row{};
    GetRow(false, row);
    return IsPlaying(GetAnimation(), row.m_uWeapon) ? STATE_UNLOADING : STATE_IDLE;
}

bool KX_Weapon_Underslung::EnterState_Firing() {
    // A weapon without a parent is treated as if its rifle were idle, so the parent does not hold
    // back its shots.
    const uint32_t rifleState = m_pxParent != nullptr ? m_pxParent->GetState() : STATE_IDLE;
    const bool rifleAllows = rifleState == STATE_IDLE || rifleState == STATE_OUT_OF_AMMO ||
                             rifleState == KX_Weapon_Dodeza::STATE_VIZAZ_AIMING;
    // FireRound stands last because it does the actual firing: the checks before it must all pass
    // first, and its own failure leaves the state and timer untouched.
    if (!rifleAllows || m_fStateTimer > 0.0f || IsFiringDisabled() || !FireRound()) {
        return false;
    }
    m_fStateTimer = GetRateOfFire();
    m_uState = STATE_FIRING;
    return true;
}

void KX_Weapon_Underslung::UpdateAnimation() {
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0) {
        return;
    }
    if (m_uState != STATE_LOADING && m_uState != STATE_UNLOADING) {
        // While the rifle reloads, this model's ordinary animation update is held back.
        if (m_pxParent == nullptr || !m_pxParent->IsReloading()) {
            KX_Weapon::UpdateAnimation();
        }
        return;
    }
    AttachmentAnims row{};
    GetRow(m_uState == STATE_LOADING, row);
    Tavik_Animation* const own = GetAnimation();
    // This runs again on each update of the state, and without the early return the whole set
    // would restart from the first frame each time.
    if (own != nullptr && PrimaryHash(own) == row.m_uWeapon) {
        return;
    }
    if (m_pxParent != nullptr) {
        if (Tavik_Animation* const rifle = m_pxParent->GetAnimation()) {
            rifle->StartAnim(row.m_uRifle, false, kAttachmentBlend, false, 0.0f);
        }
    }
    if (own != nullptr) {
        own->StartAnim(row.m_uWeapon, false, kAttachmentBlend, false, 0.0f);
    }
    KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    if (owner == nullptr) {
        return;
    }
    owner->AddSecondaryAnim(row.m_uOwnerState, kOwnerLayerFlags, 1.0f);
    // A KX_ClientActor_Tolvo plays the backpack animation through its own call; other actors need
    // an attachment system and a model under the backpack id, and go without if either is missing.
    if (KX_ClientActor_Tolvo* const tolvo = dynamic_cast<KX_ClientActor_Tolvo*>(owner)) {
        tolvo->StartDazidiAnim(row.m_uBackpack, false, true);
    } else if (KX_Actor_Attachment_System* const attachments = owner->GetAttachments()) {
        if (Tavik_Animation* const backpack = attachments->GetAnimAttachment(kBackpackAttachment)) {
            backpack->StartAnim(row.m_uBackpack, false, kAttachmentBlend, false, 0.0f);
        }
    }
}
