/*
 * Runs a human actor with an attached device and two sets of effects: a timed electric zap at a
 * target, and a charge played while it stands still and defends. A zap message only stores target
 * and timer; Update then builds the arc, sound and sparks, moves them each frame and ends them
 * when time runs out. UpdateAnimation starts and ends the charge, with m_uPrimaryAnim telling
 * whether it is running. Arc and sound handles use -1 for none and effect ids use 0, which lets
 * EndZap and EndCharge be called repeatedly.
 */
#include "game/actors/KX_ClientActor_EMP.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Actor_Attachment_Anim.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/fx/KX_ElectricArc_System.h"

namespace {

constexpr float kSparkOffset = 0.2f;
constexpr float kHandReach = 0.3f;
constexpr float kDeviceDrop = 0.7f;
constexpr float kHumPitchStart = 0.9f;
constexpr float kHumPitchRise = 1.6f;
constexpr float kHumVolumeStart = 0.6f;
constexpr float kHumVolumeRise = 0.3f;

// Ends an effect at once; the caller keeps its id until the effect system lets it go.
void EndEffect(uint32_t id) {
    if (Tavik_PFX_Entity_Effect* const effect = id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr) {
        effect->m_uState = Tavik_PFX_Effect::STATE_DEAD;
    }
}

}  // namespace

KX_ClientActor_EMP::KX_ClientActor_EMP() : KX_ClientActor_EMP(kClassification) {}

KX_ClientActor_EMP::KX_ClientActor_EMP(uint16_t classification) : KX_ClientActor_Human(classification) {
    m_uAnimState = 0;
    SetHumanFlag(kHumanFlagAddsStaticAnims, false);
    m_fWalkSpeedLimit = 2.0f;
    // Its own few gaits: below 2.0 it walks, above it runs, and crouching looks like standing.
    m_uStandRestAnim = 0;
    m_uWalkAnim = 1;
    m_uWalkBackAnim = 2;
    m_uJogAnim = 7;
    m_uRunBackAnim = 2;
    m_uRunAnim = 7;
    m_uCrouchDownAnim = 0;
    m_uCrouchRestAnim = 0;
    m_uCrouchWalkAnim = 1;
    m_uCrouchWalkBackAnim = 2;
    m_uCrouchRunAnim = 7;
}

// Destroyed mid-zap or mid-charge, it leaves no arc, sound or effect running after it.
KX_ClientActor_EMP::~KX_ClientActor_EMP() {
    EndZap();
    EndCharge();
}

void KX_ClientActor_EMP::Initialise(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin) {
    // The same value as m_uStandRestAnim, and the one UpdateAnimation returns to when the charge
    // ends.
    m_uPrimaryAnim = 0;
    KX_ClientActor_Human::Initialise(position, yaw, health, skin);
    if (m_pxAttachments == nullptr) {
        return;
    }
    // kDeviceMarker serves three times: it names the device's animation, the marker it hangs from
    // and the key GetDeviceAnimation looks it up by. Changing one use alone would break the lookup
    // or the placement.
    Tavik_Animation* const device = new (std::nothrow) Tavik_Animation(kDeviceMarker);
    if (device == nullptr) {
        return;
    }
    device->StartAnim(kDeviceRestAnim, true, false, false);
    // On success the attachment system keeps the device; when it refuses, the device still belongs
    // to this method and is deleted here.
    if (!m_pxAttachments->AddAttachment(m_pxAnimation, kDeviceMarker, kDeviceMarker, device)) {
        delete device;
    }
}

Tavik_Animation* KX_ClientActor_EMP::GetDeviceAnimation() const {
    // An attachment of another type fails the cast and gives null, just as a missing one does, so
    // callers must test the result.
    const auto* const device = m_pxAttachments != nullptr
                                   ? dynamic_cast<const KX_Actor_Attachment_Anim*>(m_pxAttachments->FindAttachment(kDeviceMarker))
                                   : nullptr;
    return device != nullptr ? device->GetAnimation() : nullptr;
}

const char16_t* KX_ClientActor_EMP::GetClassName() const { return Tavik_LocalisedText::GetString(kClassNameText); }

void KX_ClientActor_EMP::GetEMPPosition(Tavik_Vector_3& out) const {
    Tavik_Vector_3 marker;
    Tavik_Matrix_3x3 markerOrientation;
    if (m_pxAnimation == nullptr ||
        !m_pxAnimation->GetMarkerLocationFromHash(kDeviceMarker, &marker, &markerOrientation, false)) {
        out = GetCurrentPosition();
        return;
    }
    const Tavik_Matrix_3x3 device = GetBodyOrientation() * markerOrientation;
    // The marker is relative to the body, so it is turned by the body and added to the position;
    // the drop follows the device's own down axis. With both orientations identity, a body at (10,
    // 0, 5) and a marker at (0, 1.5, 0.5) give (10, 0.8, 5.5).
    out = GetCurrentPosition() + GetBodyOrientation() * marker + device * Tavik_Vector_3{0.0f, -kDeviceDrop, 0.0f};
}

// The arc goes, the sparks end and the crackle stops; the spark's id stays until the effect system lets it go.
void KX_ClientActor_EMP::EndZap() {
    if (m_iArc != -1) {
        KX_ElectricArc_System::DestroyArc(m_iArc);
        m_iArc = -1;
    }
    EndEffect(m_uSparkEffect);
    if (m_iZapSound != -1) {
        Tavik_Sound_System::DestroySound(m_iZapSound);
        m_iZapSound = -1;
    }
}

void KX_ClientActor_EMP::EndCharge() {
    // The id is kept here too; UpdateAnimation clears it once the charge anim is over or the
    // effect can no longer be found.
    EndEffect(m_uChargeEffect);
    if (m_iChargeSound != -1) {
        Tavik_Sound_System::DestroySound(m_iChargeSound);
        m_iChargeSound = -1;
    }
}

void KX_ClientActor_EMP::ResetSFX(bool keep) {
    if (!keep) {
        EndZap();
        EndCharge();
    }
    KX_ClientActor_Human::ResetSFX(keep);
}

bool KX_ClientActor_EMP::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        // The base class gets the null message before the switch reads its id.
        return KX_ClientActor_Human::HandleMessage(message);
    }
    switch (message->m_usID) {
        case KX_Msg_Actor_Death::kMessageID:
            // A repeated death is swallowed before it reaches the base class. The first one goes
            // there and then cuts off the running zap and charge effects.
            if (TestActorFlag(kFlagDead)) {
                return true;
            }
            KX_ClientActor_Human::HandleMessage(message);
            ResetSFX(false);
            return true;
        case 0x8043: {
            const bool handled = KX_ClientActor_Human::HandleMessage(message);
            // It never crouches, whatever the update says.
            SetHumanFlag(kHumanFlagCrouched, false);
            // The flag is cleared after the base call because the base may set it from the
            // message.
            return handled;
        }
        case kMessageZap: {
            KX_Msg_EMP_Zap zap;
            // A message that cannot be read changes nothing but still counts as handled. A new zap
            // during an old one swaps the target and restarts the full time rather than adding to
            // it.
            if (Tavik_MessageData::Read(*message, zap)) {
                m_uZapTarget = zap.m_uTargetGuid;
                m_fZapTimer = kZapTime;
            }
            return true;
        }
        default:
            return KX_ClientActor_Human::HandleMessage(message);
    }
}

void KX_ClientActor_EMP::Update() {
    KX_ClientActor_Human::Update();
    // A target of 999 means none. The timer is tested before it is reduced, so with 0.05 left and
    // a step of 0.1 the zap is updated once more at -0.05 and ends on the next update.
    if (m_fZapTimer <= 0.0f || m_uZapTarget == 999) {
        EndZap();
        return;
    }
    m_fZapTimer -= Tavik_Timers::s_fGameTime;
    const KX_ClientEntity_HittableObject* const target = KX_ClientEntity_HittableObject::s_xList.FindObject(m_uZapTarget);
    // A target that is gone leaves the zap where it was until its time runs out.
    if (target == nullptr) {
        return;
    }
    Tavik_Vector_3 end;
    target->GetAutoTargetPosition(end, 0);
    // Without an animation or hand marker, the zap starts at the actor's position and points along
    // world Z.
    Tavik_Vector_3 start = GetCurrentPosition();
    Tavik_Vector_3 direction{0.0f, 0.0f, 1.0f};
    Tavik_Vector_3 hand;
    Tavik_Matrix_3x3 handOrientation;
    if (m_pxAnimation != nullptr &&
        m_pxAnimation->GetMarkerLocationFromHash(kHandMarker, &hand, &handOrientation, false)) {
        start = GetCurrentPosition() + GetBodyOrientation() * hand;
        direction = (GetBodyOrientation() * handOrientation) * Tavik_Vector_3{1.0f, 0.0f, 0.0f};
        // The arc starts 0.3 beyond the hand along the hand's X axis, and the sparks sit another
        // 0.2 out. A hand at (0, 1, 0) pointing along X gives an arc start of (0.3, 1, 0) and
        // sparks at (0.5, 1, 0).
        start = start + direction * kHandReach;
    }
    if (m_iArc == -1) {
        m_iArc = KX_ElectricArc_System::CreateArc(start, end, kArcLife, true, false);
    } else if (KX_SFX_ElectricArc* const arc = KX_ElectricArc_System::GetArc(m_iArc)) {
        // Both ends are moved each update, so the arc follows the hand and the target without
        // being created again.
        arc->m_xStart = start;
        arc->m_xEnd = end;
    }
    const Tavik_Vector_3 middle = start + (end - start) * 0.5f;
    if (m_iZapSound == -1) {
        m_iZapSound = Tavik_Sound_System::PlayLoopingSound(kZapSound, &middle, -1.0f, -1.0f);
    } else {
        Tavik_Sound_System::SetSoundPosition(m_iZapSound, middle, Tavik_Sound_System::s_b3dSoundEQDefault);
    }
    const Tavik_Vector_3 sparkPosition = start + direction * kSparkOffset;
    Tavik_PFX_Entity_Effect* const sparks =
        m_uSparkEffect != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(m_uSparkEffect) : nullptr;
    if (m_uSparkEffect == 0) {
        m_uSparkEffect = Tavik_PFX_Entity_Effect::Create(sparkPosition, direction, kSparkTemplate, nullptr, 0xF);
    } else if (sparks != nullptr) {
        sparks->SetPosition(sparkPosition, false);
    } else {
        // The effect system has let the sparks go. Clearing the id makes the next update create
        // new ones while the zap lasts.
        m_uSparkEffect = 0;
    }
}

// ---- The device ----

void KX_ClientActor_EMP::UpdateAnimation() {
    KX_ClientActor_Human::UpdateAnimation();
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    // Vertical speed is left out, so moving straight up or down does not count as walking. While
    // it does walk, this block leaves the base class's choice of anim alone.
    if (IsStationary(Tavik_Vector_3(velocity.x, 0.0f, velocity.z))) {
        const bool defending = m_xAnimFlags.CheckFlag(kFlagDefend);
        // Testing the anim makes this a single start: while the charge anim holds, the glow and
        // hum are not created again.
        if (defending && m_uPrimaryAnim != kChargeAnim) {
            SetPrimaryAnim(kChargeAnim, true, true, 0.0f);
            if (Tavik_Animation* const device = GetDeviceAnimation()) {
                device->StartAnim(kDeviceShootAnim, false, true, false);
            }
            // The old glow is ended before its id is overwritten, since nothing could reach it
            // afterwards. The old hum below is treated the same way.
            EndEffect(m_uChargeEffect);
            Tavik_Vector_3 glow;
            GetEMPPosition(glow);
            m_uChargeEffect =
                Tavik_PFX_Entity_Effect::Create(glow, Tavik_Vector_3{0.0f, -1.0f, 0.0f}, kChargeTemplate, nullptr, 0x8F);
            if (m_iChargeSound != -1) {
                Tavik_Sound_System::DestroySound(m_iChargeSound);
            }
            const Tavik_Vector_3 here = GetCurrentPosition();
            m_iChargeSound = Tavik_Sound_System::PlayLoopingSound(kChargeSound, &here, -1.0f, -1.0f);
        } else if (!defending && m_uPrimaryAnim != 0) {
            SetPrimaryAnim(0, true, true, 0.0f);
            if (Tavik_Animation* const device = GetDeviceAnimation()) {
                device->StartAnim(kDeviceRestAnim, true, true, false);
            }
        }
    }
    if (m_uChargeEffect != 0) {
        Tavik_PFX_Entity_Effect* const glow = Tavik_PFX_System::s_xHandler.GetEffect(m_uChargeEffect);
        if (m_uPrimaryAnim != kChargeAnim) {
            if (glow != nullptr) {
                glow->Stop(true);
            }
            m_uChargeEffect = 0;
        } else if (glow != nullptr) {
            Tavik_Vector_3 position;
            GetEMPPosition(position);
            glow->SetPosition(position, false);
        } else {
            // The glow ended by itself during the charge. It is not replaced, because only the
            // start of a charge creates one.
            m_uChargeEffect = 0;
        }
    }
    UpdateChargeHum();
    // The anim's own frame flags time the discharge. Its burst stays where it is created, as no id
    // is kept to move it, and the hum stops until another charge starts.
    if (m_pxAnimation != nullptr && (m_pxAnimation->GetFlagsForAllAnimsLastFrame(true) & kDischargeFrameFlag) != 0) {
        Tavik_Vector_3 position;
        GetEMPPosition(position);
        Tavik_PFX_Entity_Effect::Create(position, Tavik_Matrix_3x3(), kDischargeTemplate, nullptr, 0xF);
        if (m_iChargeSound != -1) {
            Tavik_Sound_System::DestroySound(m_iChargeSound);
            m_iChargeSound = -1;
        }
    }
}

// The hum rises over one pass of the charge anim, from pitch 0.9 and volume 0.6 to 2.5 and 0.9.
void KX_ClientActor_EMP::UpdateChargeHum() {
    if (m_iChargeSound == -1) {
        return;
    }
    // Covers every way out of the charge, walking off included, because only the current anim is
    // looked at.
    if (m_uPrimaryAnim != kChargeAnim) {
        Tavik_Sound_System::DestroySound(m_iChargeSound);
        m_iChargeSound = -1;
        return;
    }
    const Tavik_AnimationStatus* const primary = m_pxAnimation != nullptr ? m_pxAnimation->GetPrimaryStatus() : nullptr;
    const float time = primary != nullptr ? primary->GetTime() : 0.0f;
    Tavik_Sound_System::SetSoundPosition(m_iChargeSound, GetCurrentPosition(), Tavik_Sound_System::s_b3dSoundEQDefault);
    // At time 0.5 the pitch is 0.9 + 0.8 = 1.7 and the volume 0.6 + 0.15 = 0.75. With no status
    // the time is 0, so the hum stays at its starting values.
    Tavik_Sound_System::SetSoundPitch(m_iChargeSound, kHumPitchStart + kHumPitchRise * time);
    Tavik_Sound_System::SetSoundVolume(m_iChargeSound, kHumVolumeStart + kHumVolumeRise * time);
}
