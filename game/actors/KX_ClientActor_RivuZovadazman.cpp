/*
 * Drives a soldier's standing anims and its alarm. UpdateAnimation picks one anim by priority, and
 * entering the alarm anim calls StartAlarm, which resets the timer and pitch and starts the
 * sounds. From then on Update repeats the beep and raises the tone by itself, whatever anim is
 * playing, until a death message clears m_bAlarmOn.
 */
#include "game/actors/KX_ClientActor_RivuZovadazman.h"

#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/actors/KX_Msg_ActorEvents.h"

KX_ClientActor_RivuZovadazman::KX_ClientActor_RivuZovadazman() : KX_ClientActor_RivuZovadazman(kClassification) {}

KX_ClientActor_RivuZovadazman::KX_ClientActor_RivuZovadazman(uint16_t classification)
    : KX_ClientActor_Rivu(classification) {
    // It never uses the humanoid's standing anims.
    SetHumanFlag(kHumanFlagAddsStaticAnims, false);
}

KX_ClientActor_RivuZovadazman* KX_ClientActor_RivuZovadazman::Create(const Tavik_Vector_3& position, float yaw,
                                                                     float health, uint32_t skin,
                                                                     int32_t textureIndex) {
    return CreateRivu<KX_ClientActor_RivuZovadazman>(position, yaw, health, skin, textureIndex);
}

namespace {

// Animation requests and the anims they play while the soldier stands.
constexpr uint32_t kFlagAimHigh = 47;
constexpr uint32_t kFlagAimLow = 48;
constexpr uint32_t kFlagAlarm = 56;
constexpr uint32_t kFlagReload = 39;
constexpr uint32_t kAnimAim = 23;
constexpr uint32_t kAnimAlarm = 39;
constexpr uint32_t kAnimReload = 34;
constexpr uint32_t kAnimStand = 33;

}  // namespace

void KX_ClientActor_RivuZovadazman::Beep() {
    // Counted before the sound check, so the total grows even when there is no sound set.
    ++m_uAlarmBeeps;
    if (GetSounds() != nullptr) {
        GetSounds()->PlayGeneralSound(kAlarmBeep, 1.0f, false, 1.0f);
    }
}

void KX_ClientActor_RivuZovadazman::StartAlarm() {
    m_bAlarmOn = true;
    m_fAlarmTimer = kAlarmBeepInterval;
    // Matches the pitch the tone is started with below, so the first adjustment in Update
    // continues smoothly from it.
    m_fAlarmPitch = 1.0f;
    Beep();
    if (GetSounds() != nullptr) {
        GetSounds()->PlayGeneralSound(kAlarmTone, 1.0f, true, 1.0f);
    }
}

void KX_ClientActor_RivuZovadazman::UpdateAnimation() {
    KX_ClientActor_Human::UpdateAnimation();
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    // A moving soldier chooses nothing here, but an alarm already started carries on in Update.
    if (!IsStationary(Tavik_Vector_3(velocity.x, 0.0f, velocity.z))) {
        return;
    }
    // The order of the tests is the priority. With flags 47 and 56 both up, the aim anim plays and
    // the alarm is not started until the aim flags drop with 56 still raised.
    if (m_xAnimFlags.CheckFlag(kFlagAimHigh) || m_xAnimFlags.CheckFlag(kFlagAimLow)) {
        if (m_uPrimaryAnim != kAnimAim) {
            SetPrimaryAnim(kAnimAim, true, true, 0.0f);
        }
    } else if (m_xAnimFlags.CheckFlag(kFlagAlarm)) {
        // This test also limits StartAlarm to the moment of entry; without it the alarm would
        // restart and beep every frame.
        if (m_uPrimaryAnim != kAnimAlarm) {
            SetPrimaryAnim(kAnimAlarm, false, true, 0.0f);
            StartAlarm();
        }
    } else if (m_xAnimFlags.CheckFlag(kFlagReload)) {
        if (m_uPrimaryAnim != kAnimReload) {
            SetPrimaryAnim(kAnimReload, false, true, 0.0f);
        }
    } else if (m_uPrimaryAnim == kAnimReload) {
        // The reload request has ended, but its clip may play out before the stand anim takes
        // over. A missing animation or status counts as finished.
        const Tavik_AnimationStatus* const primary =
            m_pxAnimation != nullptr ? m_pxAnimation->GetPrimaryStatus() : nullptr;
        if (primary == nullptr || primary->HasFinished()) {
            SetPrimaryAnim(kAnimStand, true, true, 0.0f);
        }
    } else if (m_uPrimaryAnim != kAnimStand) {
        SetPrimaryAnim(kAnimStand, true, true, 0.0f);
    }
}

void KX_ClientActor_RivuZovadazman::Update() {
    KX_ClientActor_Rivu::Update();
    if (!m_bAlarmOn) {
        return;
    }
    // The beep comes on the frame after the timer runs out, and any overshoot is dropped. With
    // frames of 0.25 s, four bring it from 1.0 to 0 and the fifth beeps and resets it.
    if (m_fAlarmTimer > 0.0f) {
        m_fAlarmTimer -= Tavik_Timers::s_fGameTime;
    } else {
        Beep();
        m_fAlarmTimer = kAlarmBeepInterval;
    }
    // Five seconds of alarm take the pitch from 1.0 to 2.0; no upper limit is applied here.
    m_fAlarmPitch += kAlarmPitchRise * Tavik_Timers::s_fGameTime;
    if (GetSounds() != nullptr) {
        GetSounds()->AdjustGeneralSoundPitch(kAlarmTone, m_fAlarmPitch);
    }
}

bool KX_ClientActor_RivuZovadazman::HandleMessage(const Tavik_Message* message) {
    // The looping tone is left to the sound set's own handling of the death.
    if (message != nullptr && message->m_usID == KX_Msg_Actor_Death::kMessageID) {
        // Ends the beeps and the pitch rise; the base class still receives the message.
        m_bAlarmOn = false;
    }
    return KX_ClientActor_Rivu::HandleMessage(message);
}
