#include "game/actors/KX_ClientActor_ArmouredTactical.h"

#include <algorithm>
#include <new>

#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Shape.h"
#include "game/actors/KX_ClientActor_Sounds_TAN.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/fx/KX_PFX_BodyEffect_Scrambled.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"

namespace {

constexpr float kHeadHeight = 1.8f;
constexpr float kAutoTargetHeight = 1.5f;
constexpr float kFadeRate = 0.33333f;
constexpr uint32_t kAnimFlagTurnB = 13;
constexpr uint32_t kAnimFlagTurnA = 14;
constexpr uint32_t kAnimFlagWalk = 16;
constexpr uint32_t kAnimFlagRun = 17;
constexpr uint32_t kAnimFlagFire = 39;
constexpr uint32_t kAnimFlagMelee = 42;
constexpr uint32_t kAnimFlagScrambledA = 47;
constexpr uint32_t kAnimFlagScrambledB = 48;
constexpr uint32_t kAnimFlagAim = 55;
constexpr uint16_t kMessageUpdate = 0x8043;
constexpr uint16_t kMessageRespawn = 0x804D;
constexpr uint32_t kDamageSourceKillMove = 84;

using KX_ClientActor_Shape::Fraction;

}  // namespace

KX_ClientActor_ArmouredTactical::KX_ClientActor_ArmouredTactical() : KX_ClientActor_ArmouredTactical(kClassification) {}

KX_ClientActor_ArmouredTactical::KX_ClientActor_ArmouredTactical(uint16_t classification)
    : KX_ClientEntity_Actor(classification) {
    SetActorFlag(kFlagScaleAnimBySpeed, false);
    // A suit is a target the Vizaz launcher locks on to.
    KX_Weapon_VizazLauncher::AddToVizazTargetList(this);
}

KX_ClientActor_ArmouredTactical::~KX_ClientActor_ArmouredTactical() {
    KX_PFX_BodyEffect_Scrambled::End(m_uScrambledEffect);
    KX_Weapon_VizazLauncher::RemoveFromVizazTargetList(this);
}

void KX_ClientActor_ArmouredTactical::Initialise(const Tavik_Vector_3& position, float yaw, float health,
                                                 uint32_t skin) {
    m_uPrimaryAnim = kAnimStand;
    KX_ClientEntity_Actor::Initialise(position, yaw, health, skin);
}

void KX_ClientActor_ArmouredTactical::SetupSound() {
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_TAN(KX_ClientActor_Sounds::kDefaultSlotCount));
    }
}

bool KX_ClientActor_ArmouredTactical::UseClientSideDynamics() const {
    return Tavik_Network::s_pfnProject_ServerMessageHandler == nullptr;
}

bool KX_ClientActor_ArmouredTactical::BodyFinished() const { return KX_ClientActor_Shape::BodyFinished(m_pxAnimation); }

Tavik_Matrix_3x3 KX_ClientActor_ArmouredTactical::LevelOrientation() const {
    return KX_ClientActor_Shape::LevelOrientation(GetCurrentOrientation());
}

void KX_ClientActor_ArmouredTactical::InterpolateMainOrientationWithoutX() {
    InterpolateOrientation(m_xBodyOrientation, LevelOrientation());
}

void KX_ClientActor_ArmouredTactical::SetPowerDownPitch(float pitch) {
    m_fPowerDownPitch = pitch;
    if (m_pxSounds != nullptr) {
        m_pxSounds->AdjustGeneralSoundPitch(kPowerDownSound, pitch);
    }
}

// ---- Messages ---------------------------------------------------------------------------------------------

bool KX_ClientActor_ArmouredTactical::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return KX_ClientEntity_Actor::HandleMessage(message);
    }
    switch (message->m_usID) {
        case kMessageUpdate: {
            const bool handled = KX_ClientEntity_Actor::HandleMessage(message);
            SetInvisibleFlag(!IsActive() || m_bFadedOut);
            return handled;
        }
        case KX_Msg_Actor_Death::kMessageID: {
            if (IsActorDead()) {
                return true;
            }
            KX_Msg_Actor_Death death;
            if (!Tavik_MessageData::Read(*message, death)) {
                // A death without its record (or with a refused one) only takes the health away.
                UpdateHealth(0.0f, message->m_fTime);
                return true;
            }
            UpdateHealth(0.0f, message->m_fTime);
            PlayArmourDeathSound(death);
            m_xAnimFlags.ClearAll();
            SetActorFlag(kFlagDead, true);
            // A kill move shows the end pose at once.
            if (death.m_uWeapon == kDamageSourceKillMove) {
                SetPrimaryAnim(kAnimDie, false, false, 1.0f, false, false, false);
            } else {
                Play(kAnimDie, false, true);
            }
            m_uState = STATE_DEAD;
            m_bScrambled = false;
            return true;
        }
        case kMessageRespawn:
            m_uState = STATE_STANDING;
            m_bScrambled = false;
            Play(kAnimStand, true, false);
            return KX_ClientEntity_Actor::HandleMessage(message);
        default:
            return KX_ClientEntity_Actor::HandleMessage(message);
    }
}

// ---- Animation --------------------------------------------------------------------------------------------

bool KX_ClientActor_ArmouredTactical::ReadyAfterTurn() {
    if (m_uPrimaryAnim != kAnimTurnA && m_uPrimaryAnim != kAnimTurnB) {
        return true;
    }
    if (!BodyFinished()) {
        return false;
    }
    SetMainOrientationWithoutX();
    return true;
}

void KX_ClientActor_ArmouredTactical::UpdateStanding() {
    if (Flag(kAnimFlagWalk)) {
        if (!ReadyAfterTurn()) {
            return;
        }
        InterpolateMainOrientationWithoutX();
        if (m_uPrimaryAnim != kAnimStartWalking) {
            Play(kAnimStartWalking, false, false);
        } else if (BodyFinished()) {
            Play(kAnimWalk, true, false);
            m_uState = STATE_WALKING;
        }
    } else if (Flag(kAnimFlagRun)) {
        if (!ReadyAfterTurn()) {
            return;
        }
        InterpolateMainOrientationWithoutX();
        if (m_uPrimaryAnim != kAnimStartRunning) {
            Play(kAnimStartRunning, false, false);
        } else if (BodyFinished()) {
            Play(kAnimRun, false, false);
            m_uState = STATE_RUNNING;
        }
    } else if (Flag(kAnimFlagAim) || Flag(kAnimFlagFire)) {
        if (!ReadyAfterTurn()) {
            return;
        }
        InterpolateMainOrientationWithoutX();
        if (m_uPrimaryAnim != kAnimRaiseGun) {
            Play(kAnimRaiseGun, false, true);
        } else if (BodyFinished()) {
            Play(kAnimAim, true, false);
            m_uState = STATE_AIMING;
        }
    } else if (Flag(kAnimFlagMelee)) {
        Play(kAnimMelee, false, true);
        m_uState = STATE_MELEE;
    } else if (Flag(kAnimFlagTurnA) || Flag(kAnimFlagTurnB)) {
        const uint32_t turn = Flag(kAnimFlagTurnA) ? kAnimTurnB : kAnimTurnA;
        InterpolateMainOrientationWithoutX();
        if (m_uPrimaryAnim != turn) {
            Play(turn, false, true);
        } else if (BodyFinished()) {
            Play(turn, false, false);
        }
    } else if (Flag(kAnimFlagScrambledA) || Flag(kAnimFlagScrambledB)) {
        Play(kAnimPowerDown, false, true);
        if (m_pxSounds != nullptr) {
            m_pxSounds->PlayGeneralSound(kPowerDownSound, 1.0f, false, 1.0f);
        }
        m_fPowerDownPitch = 1.0f;
        m_bScrambled = true;
        m_uState = STATE_SCRAMBLED;
    } else {
        InterpolateMainOrientationWithoutX();
        if (m_uPrimaryAnim != kAnimStand) {
            Play(kAnimStand, true, true);
        }
    }
}

void KX_ClientActor_ArmouredTactical::UpdateScrambled() {
    const float step = kPitchRate * Tavik_Timers::s_fGameTime;
    if (m_uPrimaryAnim == kAnimPowerDown) {
        if (m_fPowerDownPitch > kLowestPowerDownPitch) {
            SetPowerDownPitch(std::max(kLowestPowerDownPitch, m_fPowerDownPitch - step));
        }
        if (BodyFinished() && !Flag(kAnimFlagScrambledA) && !Flag(kAnimFlagScrambledB)) {
            Play(kAnimPowerUp, false, true);
            if (m_pxSounds != nullptr) {
                m_pxSounds->PlayGeneralSound(kPowerDownSound, 1.0f, false, m_fPowerDownPitch);
            }
        }
    } else if (m_uPrimaryAnim == kAnimPowerUp) {
        m_bScrambled = false;
        if (m_fPowerDownPitch < 1.0f) {
            SetPowerDownPitch(std::min(1.0f, m_fPowerDownPitch + step));
        }
        if (BodyFinished()) {
            Play(kAnimStand, true, true);
            m_fPowerDownPitch = 1.0f;
            m_uState = STATE_STANDING;
        }
    } else {
        Play(kAnimStand, true, true);
        m_fPowerDownPitch = 1.0f;
        m_bScrambled = false;
        m_uState = STATE_STANDING;
    }
}

void KX_ClientActor_ArmouredTactical::UpdateAiming() {
    InterpolateMainOrientationWithoutX();
    if (Flag(kAnimFlagAim)) {
        const uint32_t anim = Flag(kAnimFlagFire) ? kAnimFire : kAnimAim;
        if (m_uPrimaryAnim != anim) {
            Play(anim, true, true);
        }
    } else if (m_uPrimaryAnim != kAnimLowerGun) {
        Play(kAnimLowerGun, false, true);
    } else if (BodyFinished()) {
        Play(kAnimStand, true, true);
        m_uState = STATE_STANDING;
    }
}

void KX_ClientActor_ArmouredTactical::UpdateRunning() {
    InterpolateMainOrientationWithoutX();
    if (Flag(kAnimFlagRun)) {
        // Into the run cycle blended; each repeat follows on at once.
        if (m_uPrimaryAnim != kAnimRun) {
            Play(kAnimRun, false, true);
        } else if (BodyFinished()) {
            Play(kAnimRun, false, false);
        }
    } else if (m_uPrimaryAnim != kAnimRun || BodyFinished()) {
        if (m_uPrimaryAnim != kAnimStopRunning) {
            Play(kAnimStopRunning, false, false);
        } else if (BodyFinished()) {
            Play(kAnimStand, true, false);
            m_uState = STATE_STANDING;
        }
    }
}

void KX_ClientActor_ArmouredTactical::UpdateAnimation() {
    KX_ClientEntity_Actor::UpdateAnimation();
    if (m_pxAnimation != nullptr && m_pxAnimation->IsPosable()) {
        m_pxAnimation->GetHipOrient() = Tavik_Vector_3(ToEuler(GetCurrentOrientation()).x, 0.0f, 0.0f);
    }
    switch (m_uState) {
        case STATE_STANDING:
            UpdateStanding();
            break;
        case STATE_SCRAMBLED:
            UpdateScrambled();
            break;
        case STATE_MELEE:
            if (m_uPrimaryAnim == kAnimMelee && !BodyFinished()) {
                break;
            }
            if (m_uPrimaryAnim == kAnimMelee && Flag(kAnimFlagMelee)) {
                Play(kAnimMelee, false, true);
            } else {
                Play(kAnimStand, true, true);
                m_uState = STATE_STANDING;
            }
            break;
        case STATE_AIMING:
            UpdateAiming();
            break;
        case STATE_WALKING:
            InterpolateMainOrientationWithoutX();
            if (Flag(kAnimFlagWalk)) {
                if (m_uPrimaryAnim != kAnimWalk) {
                    Play(kAnimWalk, true, true);
                }
            } else if (m_uPrimaryAnim != kAnimStopWalking) {
                Play(kAnimStopWalking, false, true);
            } else if (BodyFinished()) {
                Play(kAnimStand, true, true);
                m_uState = STATE_STANDING;
            }
            break;
        case STATE_RUNNING:
            UpdateRunning();
            break;
        case STATE_DEAD:
            break;
        default:
            Play(kAnimStand, true, true);
            m_uState = STATE_STANDING;
            break;
    }
    AddFootstepCameraShake();
}

void KX_ClientActor_ArmouredTactical::AddFootstepCameraShake() {
    if (m_pxAnimation == nullptr || (m_pxAnimation->GetFlagsForAllAnimsLastFrame(false) & 0x3u) == 0) {
        return;
    }
    const bool heavy = m_uState == STATE_RUNNING || m_uPrimaryAnim == kAnimStartRunning || m_uPrimaryAnim == kAnimRaiseGun;
    const float amplitude = heavy ? 0.0125f : 0.007f;
    const float radius = heavy ? 45.0f : 30.0f;
    for (Tavik_Hashed_List_It<KX_ClientActor_Player> it(KX_ClientActor_Player::s_xList, false); !it.Done();
         it.Next(false)) {
        if (KX_GameCamera* const camera = it.GetCurrent()->GetCamera()) {
            camera->StartShake(amplitude, 60.0f, 0.25f, GetGuid(), radius);
        }
    }
}

// ---- Drawing ------------------------------------------------------------------------------------------------

void KX_ClientActor_ArmouredTactical::Render() {
    KX_ClientEntity_Actor::Render();
    // The scrambled effect and its crackle go on while hidden.
    m_uScrambledEffect = KX_PFX_BodyEffect_Scrambled::Keep(m_uScrambledEffect, m_bScrambled, m_pxAnimation,
                                                           GetCurrentPosition());
    if (m_bScrambled) {
        m_fCrackleTimer -= Tavik_Timers::s_fGameTime;
        if (m_fCrackleTimer <= 0.0f) {
            m_fCrackleTimer += 0.5f + 0.5f * Fraction();
            if (m_pxSounds != nullptr) {
                m_pxSounds->PlayGeneralSound(kCrackleSound, 1.0f, false, 0.95f + 0.1f * Fraction());
            }
        }
    }
    if (m_fFadeAlpha > 0.0f) {
        m_fFadeAlpha = std::max(0.0f, m_fFadeAlpha - kFadeRate * Tavik_Timers::s_fGameTime);
        if (m_pxAnimation != nullptr) {
            m_pxAnimation->SetAlpha(m_fFadeAlpha, true);
        }
        if (m_fFadeAlpha <= 0.0f) {
            m_bFadedOut = true;
            SetInvisibleFlag(true);
        }
    }
}

// ---- Shape, markers and use ---------------------------------------------------------------------------------

void KX_ClientActor_ArmouredTactical::GetBB(Tavik_Bounding_Box& box, bool world) const {
    KX_ClientActor_Shape::GetPredefinedBB(kBoundingBoxKind, GetCurrentPosition(), box, world);
}

void KX_ClientActor_ArmouredTactical::GetHeadPosition(Tavik_Vector_3& out) const {
    static const uint32_t s_uEyes = Tavik_GetHashID("eyes");
    KX_ClientActor_Shape::MarkerOrHeight(m_pxAnimation, s_uEyes, GetCurrentPosition(), m_xBodyOrientation, kHeadHeight,
                                         out);
}

void KX_ClientActor_ArmouredTactical::GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const {
    KX_ClientActor_Shape::MarkerOrHeight(m_pxAnimation, kAutoTargetMarker, GetCurrentPosition(), m_xBodyOrientation,
                                         kAutoTargetHeight, out);
}

void KX_ClientActor_ArmouredTactical::MakeImpactEffect(KX_WEAPON_ID /*weapon*/, const Tavik_Vector_3& hitPosition,
                                                       const Tavik_LOS_InputData& input,
                                                       const Tavik_LOS_OutputData& output, uint32_t /*value*/,
                                                       bool /*flag*/) {
    MakeImpactEffectInternal(kImpactEffect, hitPosition, input.m_xDirection, output.m_xNormal, true);
}

uint32_t KX_ClientActor_ArmouredTactical::Use(uint32_t userGuid) {
    if (m_fFadeAlpha <= 0.0f) {
        m_fFadeAlpha = 1.0f;
    }
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
    }
    return KX_ClientEntity_Actor::Use(userGuid);
}

const char16_t* KX_ClientActor_ArmouredTactical::GetClassName() const {
    return Tavik_LocalisedText::GetString(kClassNameText);
}
