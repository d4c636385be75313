/*
 * Runs the client side of an armoured suit whose two guns are separate models hung on markers of
 * the body. Messages and animation flags drive m_uState; UpdateAnimation calls the handler for
 * that state, and the handlers change clips through SetBodyAndArmAnims so that body and guns stay
 * in step. The pitch of the actor's orientation goes into the gun offsets, which Render adds to
 * the marker angles, while m_xBodyOrientation follows the levelled orientation. Use starts a fade
 * that UpdateFade works off until the suit is hidden.
 */
#include "game/actors/KX_ClientActor_ArmouredSupport.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Shape.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/fx/KX_PFX_BodyEffect_Scrambled.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/vehicles/KX_AttachedModel.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"

namespace {

// Row 6 of the predefined collision boxes: 3.6 wide and deep, 3.8 high.
constexpr int32_t kBoundingBoxKind = 6;
constexpr float kHeadHeight = 1.8f;
constexpr float kMuzzleHeight = 0.9f;
constexpr float kAutoTargetHeight = 1.5f;
constexpr float kLeftGunRaisedPitch = 2.35619f;
constexpr float kGunStepRate = 0.785398f;  // radians per second at most
// Numbers in the KX_AnimFlag scheme; 64, for instance, lies in word 2 at bit 26.
constexpr uint32_t kAnimFlagLeftGunRaised = 64;
constexpr uint32_t kAnimFlagFire = 39;
constexpr uint32_t kAnimFlagWalk = 16;
constexpr uint32_t kAnimFlagTurnB = 13;
constexpr uint32_t kAnimFlagTurnA = 14;
constexpr uint32_t kAnimFlagPowerDown = 15;
constexpr uint32_t kAnimFlagScrambledA = 47;
constexpr uint32_t kAnimFlagScrambledB = 48;
constexpr uint16_t kMessageUpdate = 0x8043;
constexpr uint16_t kMessageRespawn = 0x804D;
constexpr float kShakeAmplitude = 0.025f;
constexpr float kShakeFrequency = 30.0f;
constexpr float kShakeDuration = 0.5f;
constexpr float kShakeRadius = 30.0f;

using KX_ClientActor_Shape::Fraction;

// One axis of a gun's step: the square of the way left, no more than the largest step, in its direction.
float GunStep(float d, float largest) {
    // For differences below 1 the square is smaller than the difference, so a gun slows down as it
    // nears its target and does not overshoot. With a largest step of 0.026, a difference of 0.5
    // moves 0.026 and one of 0.1 moves 0.01.
    const float step = std::min(d * d, largest);
    return d < 0.0f ? -step : step;
}

}  // namespace

// Indexed by the body animation number, like the right gun's table below, so one index picks
// matching clips for all three models. Entries may repeat: 6, 7, 10 and 11 reuse entry 0. A new
// body animation needs an entry in both tables.
const uint32_t KX_ClientActor_ArmouredSupport::s_auLeftGunAnimHashTable[kNumBodyAnims] = {
    0x31452C3Bu, 0x31476230u, 0xEE173841u, 0xE9947241u, 0xF112C397u, 0xD8905C8Bu, 0x31452C3Bu, 0x31452C3Bu,
    0x1208C515u, 0x8AC6CDF4u, 0x31452C3Bu, 0x31452C3Bu, 0x1208C515u, 0x8AC6CDF4u, 0xF69ACEEDu};
const uint32_t KX_ClientActor_ArmouredSupport::s_auRightGunAnimHashTable[kNumBodyAnims] = {
    0x1210DEC8u, 0x121314BDu, 0x836615D4u, 0x5A444E54u, 0x6BF00B6Au, 0x2FF60098u, 0x1210DEC8u, 0x1210DEC8u,
    0x82B8A128u, 0xAF71A381u, 0x1210DEC8u, 0x1210DEC8u, 0x82B8A128u, 0xAF71A381u, 0x2F456E00u};

KX_ClientActor_ArmouredSupport::KX_ClientActor_ArmouredSupport() : KX_ClientActor_ArmouredSupport(kClassification) {}

KX_ClientActor_ArmouredSupport::KX_ClientActor_ArmouredSupport(uint16_t classification)
    : KX_ClientEntity_Actor(classification) {
    SetActorFlag(kFlagScaleAnimBySpeed, false);
    // A suit is a target the Vizaz launcher locks on to.
    KX_Weapon_VizazLauncher::AddToVizazTargetList(this);
}

KX_ClientActor_ArmouredSupport::~KX_ClientActor_ArmouredSupport() {
    // Ends the effect whose handle Render last stored, since no later Render will do so.
    KX_PFX_BodyEffect_Scrambled::End(m_uScrambledEffect);
    KX_Weapon_VizazLauncher::RemoveFromVizazTargetList(this);
}

void KX_ClientActor_ArmouredSupport::Initialise(const Tavik_Vector_3& position, float yaw, float health,
                                                uint32_t skin) {
    m_uPrimaryAnim = kAnimStand;
    KX_ClientEntity_Actor::Initialise(position, yaw, health, skin);
    // The guns hang on the body's animation, so without one there is nothing to attach them to.
    if (m_pxAnimation == nullptr) {
        return;
    }
    const struct {
        uint32_t skin;
        uint32_t anim;
        uint32_t marker;
    } guns[] = {{s_uLeftGunSkinHash, s_auLeftGunAnimHashTable[0], s_uLeftGunMarkerPointHash},
                {s_uRightGunSkinHash, s_auRightGunAnimHashTable[0], s_uRightGunMarkerPointHash}};
    // The marker hash is passed twice, as the attachment's ID and as the place it hangs from.
    // GunModel and PlaceGun rely on this when they find a gun by its marker.
    for (const auto& gun : guns) {
        KX_AttachedModel::MakeAndHang(m_pxAnimation, gun.skin, gun.anim, true, gun.marker, gun.marker);
    }
}

Tavik_Animation* KX_ClientActor_ArmouredSupport::GunModel(uint32_t marker) const {
    return KX_AttachedModel::FindModel(m_pxAnimation, marker);
}

// The body changes clip first, whatever the index. The guns follow only if the index lies within
// their tables and both models exist; with one gun missing, the other keeps its clip too.
void KX_ClientActor_ArmouredSupport::SetBodyAndArmAnims(uint32_t index, bool looped, bool blend, float start) {
    SetPrimaryAnim(index, looped, blend, start, false, false, false);
    if (index >= kNumBodyAnims) {
        return;
    }
    Tavik_Animation* const left = GunModel(s_uLeftGunMarkerPointHash);
    Tavik_Animation* const right = GunModel(s_uRightGunMarkerPointHash);
    if (left == nullptr || right == nullptr) {
        return;
    }
    const uint32_t hashes[2] = {s_auLeftGunAnimHashTable[index], s_auRightGunAnimHashTable[index]};
    Tavik_Animation* const models[2] = {left, right};
    for (int gun = 0; gun < 2; ++gun) {
        // A start of exactly 0 plays the clip from its beginning; any other start goes through
        // PlayAnimToPos, which takes looping and blending as mode bits.
        if (start == 0.0f) {
            models[gun]->StartAnim(hashes[gun], looped, blend, false);
        } else {
            const int mode = (looped ? kAnimModeLoop : 0) | (blend ? kAnimModeBlend : 0);
            models[gun]->PlayAnimToPos(hashes[gun], start, 1.0f, mode, kAnimBlendTime);
        }
    }
}

void KX_ClientActor_ArmouredSupport::SetGunOrientationOffset(ArmouredSupportGunID gun, float x, float y) {
    // The target is limited, not the offset, so an offset still moves gradually when the request
    // lies out of range.
    x = std::clamp(x, -0.6f, s_fGunMovementMaxX);
    y = std::clamp(y, -0.6f, s_fGunMovementMaxY);
    // The limit grows with the frame time, which keeps the top speed the same at any frame rate:
    // at 30 frames a second it is 0.785398 / 30, about 0.026 radians.
    const float largest = kGunStepRate * Tavik_Timers::s_fGameTime;
    Tavik_Vector_3* const offsets[2] = {&m_xLeftGunOffset, &m_xRightGunOffset};
    for (uint32_t index = 0; index < 2; ++index) {
        // The loop index doubles as the gun's ID, 0 for the left offset and 1 for the right, so
        // the array above must keep that order.
        if (gun != GUN_BOTH && gun != index) {
            continue;
        }
        Tavik_Vector_3& offset = *offsets[index];
        offset.x += GunStep(x - offset.x, largest);
        offset.y += GunStep(y - offset.y, largest);
    }
}

bool KX_ClientActor_ArmouredSupport::BodyFinished() const { return KX_ClientActor_Shape::BodyFinished(m_pxAnimation); }

Tavik_Matrix_3x3 KX_ClientActor_ArmouredSupport::LevelOrientation() const {
    return KX_ClientActor_Shape::LevelOrientation(GetCurrentOrientation());
}

void KX_ClientActor_ArmouredSupport::TurnTowardsLevel() {
    // Eases the drawn body towards the levelled orientation; the turn animations set it at once
    // instead.
    InterpolateOrientation(m_xBodyOrientation, LevelOrientation());
}

// ---- Messages ---------------------------------------------------------------------------------------------

bool KX_ClientActor_ArmouredSupport::HandleMessage(const Tavik_Message* message) {
    // The switch reads the message, so null has to leave before it.
    if (message == nullptr) {
        return KX_ClientEntity_Actor::HandleMessage(message);
    }
    switch (message->m_usID) {
        case kMessageUpdate: {
            const bool handled = KX_ClientEntity_Actor::HandleMessage(message);
            // Worked out again after the base class has handled the update, so that a suit that
            // has faded out stays hidden.
            SetInvisibleFlag(!IsActive() || m_bFadedOut);
            return handled;
        }
        case KX_Msg_Actor_Death::kMessageID:
            // A death whose record is refused kills as one without a record: no death sound.
            if (IsActorDead()) {
                // A repeated death message is taken as handled without playing the sound or the
                // death animation again.
                return true;
            }
            UpdateHealth(0.0f, message->m_fTime);
            m_xAnimFlags.ClearAll();
            SetActorFlag(kFlagDead, true);
            if (KX_Msg_Actor_Death death; Tavik_MessageData::Read(*message, death)) {
                PlayArmourDeathSound(death);
            }
            SetBodyAndArmAnims(kAnimDie, false, true, 0.0f);
            // UpdateAnimation starts no body animation in this state; the respawn message is what
            // brings the suit back to standing.
            m_uState = STATE_DEAD;
            m_bScrambled = false;
            return true;
        case kMessageRespawn:
            // The suit's own state is reset before the base class sees the respawn.
            SetBodyAndArmAnims(kAnimStand, true, false, 0.0f);
            m_uState = STATE_STANDING;
            m_bScrambled = false;
            return KX_ClientEntity_Actor::HandleMessage(message);
        default:
            return KX_ClientEntity_Actor::HandleMessage(message);
    }
}

// ---- Animation --------------------------------------------------------------------------------------------

void KX_ClientActor_ArmouredSupport::UpdateStandingAnimState() {
    // The requests are tested in order of priority: scrambled, walk, turn, power down, then plain
    // standing. The first one raised decides the frame and the rest wait.
    if (Flag(kAnimFlagScrambledA) || Flag(kAnimFlagScrambledB)) {
        // Already powering down: the request changes nothing.
        if (m_uPrimaryAnim != kAnimPowerDown) {
            SetBodyAndArmAnims(kAnimPowerDown, false, true, 0.0f);
            m_bScrambled = true;
            m_uState = STATE_SCRAMBLED;
        }
        return;
    }
    if (Flag(kAnimFlagWalk)) {
        // A turn that has begun plays to its end before the suit starts to walk.
        if ((m_uPrimaryAnim == kAnimTurnA || m_uPrimaryAnim == kAnimTurnB) && !BodyFinished()) {
            return;
        }
        TurnTowardsLevel();
        // Walking begins in two steps: the start clip plays once while the state is still
        // standing, and only its end brings the walk clip and STATE_WALKING. Dropping the flag
        // before then falls through to the requests below.
        if (m_uPrimaryAnim != kAnimStartWalking) {
            SetBodyAndArmAnims(kAnimStartWalking, false, true, 0.0f);
        } else if (BodyFinished()) {
            SetBodyAndArmAnims(kAnimWalk, false, false, 0.0f);
            m_uState = STATE_WALKING;
        }
        return;
    }
    const bool turnB = Flag(kAnimFlagTurnB);
    if (turnB || Flag(kAnimFlagTurnA)) {
        // When both turn flags are raised, B wins.
        const uint32_t turn = turnB ? kAnimTurnB : kAnimTurnA;
        m_xBodyOrientation = LevelOrientation();
        if (m_uPrimaryAnim != turn) {
            SetBodyAndArmAnims(turn, false, true, 0.0f);
        } else if (BodyFinished()) {
            // The turn clip does not loop; it is started again without a blend each time it ends,
            // for as long as the flag stays up.
            SetBodyAndArmAnims(turn, false, false, 0.0f);
        }
        return;
    }
    if (Flag(kAnimFlagPowerDown) || IsActorDead()) {
        if (m_uPrimaryAnim != kAnimPowerDown) {
            SetBodyAndArmAnims(kAnimPowerDown, false, true, 0.0f);
            m_uState = STATE_POWERED_DOWN;
        }
        return;
    }
    TurnTowardsLevel();
    // Started only on a change, since a restart every frame would hold the looping clip at its
    // beginning.
    if (m_uPrimaryAnim != kAnimStand) {
        SetBodyAndArmAnims(kAnimStand, true, true, 0.0f);
    }
}

void KX_ClientActor_ArmouredSupport::UpdateWalkingAnimState() {
    TurnTowardsLevel();
    // A turn breaks off the walk at once. Only the state changes here; the turn itself starts on
    // the next update, from the standing handler.
    if (Flag(kAnimFlagTurnB) || Flag(kAnimFlagTurnA)) {
        SetBodyAndArmAnims(kAnimStand, true, true, 0.0f);
        m_uState = STATE_STANDING;
    } else if (Flag(kAnimFlagWalk)) {
        // Each walk cycle is a separate, non-looping play, so the end of a cycle is a point at
        // which the suit can stop.
        if (BodyFinished()) {
            SetBodyAndArmAnims(kAnimWalk, false, false, 0.0f);
        }
    } else if (m_uPrimaryAnim == kAnimWalk) {
        // Once the walk flag drops, the current cycle plays out, then the stop clip, and then the
        // suit stands. Scrambled and power-down requests are not looked at in this state and take
        // effect from standing.
        if (BodyFinished()) {
            SetBodyAndArmAnims(kAnimStopWalking, false, false, 0.0f);
        }
    } else if (BodyFinished()) {
        SetBodyAndArmAnims(kAnimStand, true, false, 0.0f);
        m_uState = STATE_STANDING;
    }
}

void KX_ClientActor_ArmouredSupport::UpdateRecovery() {
    // Runs over several updates: the first starts the power-up clip and ends the scrambled effect,
    // and the one that finds the clip finished returns to standing. Both the scrambled and the
    // powered-down state leave this way.
    if (m_uPrimaryAnim != kAnimPowerUp) {
        m_bScrambled = false;
        SetBodyAndArmAnims(kAnimPowerUp, false, false, 0.0f);
    } else if (BodyFinished()) {
        SetBodyAndArmAnims(kAnimStand, true, false, 0.0f);
        m_uState = STATE_STANDING;
    }
}

void KX_ClientActor_ArmouredSupport::UpdateAnimation() {
    KX_ClientEntity_Actor::UpdateAnimation();
    const float pitch = ToEuler(GetCurrentOrientation()).x;
    SetGunOrientationOffset(GUN_RIGHT, pitch, 0.0f);
    // The raised angle is added to the pitch before SetGunOrientationOffset limits it, so the gun
    // stops at s_fGunMovementMaxX if the sum lies beyond. When the flag drops, the gun eases back
    // to the pitch.
    SetGunOrientationOffset(GUN_LEFT, Flag(kAnimFlagLeftGunRaised) ? pitch + kLeftGunRaisedPitch : pitch, 0.0f);
    switch (m_uState) {
        case STATE_STANDING:
            UpdateStandingAnimState();
            break;
        case STATE_SCRAMBLED:
            if (!Flag(kAnimFlagScrambledA) && !Flag(kAnimFlagScrambledB)) {
                UpdateRecovery();
            }
            break;
        case STATE_WALKING:
            UpdateWalkingAnimState();
            break;
        case STATE_POWERED_DOWN:
            if (!Flag(kAnimFlagPowerDown)) {
                UpdateRecovery();
            }
            break;
        case STATE_DEAD:
            break;
        default:
            // Any state without a case is brought back to standing, so the suit cannot stay stuck
            // in it.
            SetBodyAndArmAnims(kAnimStand, true, true, 0.0f);
            m_uState = STATE_STANDING;
            break;
    }
    // These three run in every state, so a dead suit still finishes its fade.
    ShakeLocalCameras();
    UpdateRightGunFire();
    UpdateFade();
}

void KX_ClientActor_ArmouredSupport::ShakeLocalCameras() {
    // Either of the two lowest flag bits from the last frame's animations sets off the shake.
    if (m_pxAnimation == nullptr || (m_pxAnimation->GetFlagsForAllAnimsLastFrame(false) & 0x3u) == 0) {
        return;
    }
    for (Tavik_Hashed_List_It<KX_ClientActor_Player> it(KX_ClientActor_Player::s_xList, false); !it.Done();
         it.Next(false)) {
        // A player without a camera is skipped.
        if (KX_GameCamera* const camera = it.GetCurrent()->GetCamera()) {
            camera->StartShake(kShakeAmplitude, kShakeFrequency, kShakeDuration, GetGuid(), kShakeRadius);
        }
    }
}

void KX_ClientActor_ArmouredSupport::UpdateRightGunFire() {
    Tavik_Animation* const right = GunModel(s_uRightGunMarkerPointHash);
    if (right == nullptr) {
        return;
    }
    // Handle -1 means that no shot is playing, which counts as finished so that the first one can
    // start.
    const bool finished = m_iRightGunOneShot == -1 || right->HasFinished(m_iRightGunOneShot);
    if (Flag(kAnimFlagFire)) {
        if (finished) {
            if (m_iRightGunOneShot != -1) {
                // The finished shot is removed before its handle is overwritten, because
                // afterwards nothing here could name it. While the fire flag stays up, shots
                // follow one another this way; once it drops, the last one plays to its end before
                // it is removed.
                right->RemoveOneShotAnim(m_iRightGunOneShot);
            }
            m_iRightGunOneShot = right->AddOneShotAnim2(kRightGunFireAnim, 1.0f, 0, 0.0f);
        }
    } else if (m_iRightGunOneShot != -1 && finished) {
        right->RemoveOneShotAnim(m_iRightGunOneShot);
        m_iRightGunOneShot = -1;
    }
}

void KX_ClientActor_ArmouredSupport::UpdateFade() {
    // An alpha of 0 means that no fade is running.
    if (m_fFadeAlpha <= 0.0f) {
        return;
    }
    // From 1 the fade takes 1 / kFadeRate seconds of game time. The floor at 0 stops the last step
    // from giving a negative alpha.
    m_fFadeAlpha = std::max(0.0f, m_fFadeAlpha - kFadeRate * Tavik_Timers::s_fGameTime);
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->SetAlpha(m_fFadeAlpha, true);
    }
    if (m_fFadeAlpha <= 0.0f) {
        // Remembered apart from the invisible flag, because each update message works that flag
        // out again.
        m_bFadedOut = true;
        SetInvisibleFlag(true);
    }
}

// ---- Drawing ------------------------------------------------------------------------------------------------

void KX_ClientActor_ArmouredSupport::PlaceGun(uint32_t marker, const Tavik_Vector_3& offset) {
    Tavik_AnimationAttachment* const attachment = KX_AttachedModel::Find(m_pxAnimation, marker);
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    // The position comes with the marker query but is not used: only the gun's orientation is set
    // here.
    if (attachment == nullptr || !m_pxAnimation->GetMarkerLocationFromHash(marker, &position, &orientation, false)) {
        return;
    }
    Tavik_Euler_3 angles = ToEuler(orientation);
    angles.x += offset.x;
    angles.y += offset.y;
    angles.z += offset.z;
    // The marker angles with the offset added are in the body's frame; multiplying by the body
    // orientation takes them to the world.
    attachment->SetWorldRelativeOrientation(m_xBodyOrientation * FromEuler(angles));
}

void KX_ClientActor_ArmouredSupport::Render() {
    KX_ClientEntity_Actor::Render();
    if (m_pxAnimation != nullptr && !IsInvisible() && !ShouldBeInvisibleDueToCutscene()) {
        PlaceGun(s_uLeftGunMarkerPointHash, m_xLeftGunOffset);
        PlaceGun(s_uRightGunMarkerPointHash, m_xRightGunOffset);
    }
    // The scrambled effect and its crackle go on while hidden.
    m_uScrambledEffect = KX_PFX_BodyEffect_Scrambled::Keep(m_uScrambledEffect, m_bScrambled, m_pxAnimation,
                                                           GetCurrentPosition());
    if (m_bScrambled) {
        m_fCrackleTimer -= Tavik_Timers::s_fGameTime;
        if (m_fCrackleTimer <= 0.0f) {
            // Added rather than assigned, so the time by which the timer overran shortens the next
            // wait. With a Fraction of 0.5 the wait is 0.75 seconds, and a timer at -0.01 becomes
            // 0.74.
            m_fCrackleTimer += 0.5f + 0.5f * Fraction();
            if (m_pxSounds != nullptr) {
                m_pxSounds->PlayGeneralSound(kCrackleSound, 1.0f, false, 0.95f + 0.1f * Fraction());
            }
        }
    }
}

// ---- Shape, markers and use ---------------------------------------------------------------------------------

void KX_ClientActor_ArmouredSupport::GetBB(Tavik_Bounding_Box& box, bool world) const {
    KX_ClientActor_Shape::GetPredefinedBB(kBoundingBoxKind, GetCurrentPosition(), box, world);
}

void KX_ClientActor_ArmouredSupport::GetHeadPosition(Tavik_Vector_3& out) const {
    // Hashed once, on the first call, and kept for all suits.
    static const uint32_t s_uEyes = Tavik_GetHashID("eyes");
    KX_ClientActor_Shape::MarkerOrHeight(m_pxAnimation, s_uEyes, GetCurrentPosition(), m_xBodyOrientation, kHeadHeight,
                                         out);
}

void KX_ClientActor_ArmouredSupport::GetWeaponMuzzlePosition(Tavik_Vector_3& out) {
    if (!GetMarkerPositionAndOrientation(kMuzzleMarker, &out, nullptr, 0)) {
        out = GetCurrentPosition();
        // Without the marker, a point above the suit's position stands in; y points down, so
        // subtracting raises it.
        out.y -= kMuzzleHeight;
    }
}

void KX_ClientActor_ArmouredSupport::GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const {
    // The chest marker is turned by the body the suit is drawn with, as the guns are.
    KX_ClientActor_Shape::MarkerOrHeight(m_pxAnimation, kAutoTargetMarker, GetCurrentPosition(), m_xBodyOrientation,
                                         kAutoTargetHeight, out);
}

void KX_ClientActor_ArmouredSupport::SetUseVolumeExtents() {
    m_xUseVolumeExtents = Tavik_Bounding_Box(-5.0f, 5.0f, -1.25f, 0.75f, -5.0f, 5.0f);
}

// Moves the stored use position towards the user before the base class answers. With no user, or a
// destroyed one, the last stored position stands.
void KX_ClientActor_ArmouredSupport::GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) {
    const KX_ClientEntity_Actor* const user =
        userGuid == kUserNone ? nullptr : KX_ClientEntity_Actor::s_xList.FindObject(userGuid);
    if (user != nullptr && !user->IsDestroyed()) {
        const Tavik_Vector_3 centre = GetCurrentPosition();
        Tavik_Vector_3 direction = user->GetCurrentPosition() - centre;
        const float distance = direction.Length();
        // A user standing on the suit has no direction: the use position is the suit's own.
        if (distance > 0.0f) {
            direction = direction * (1.0f / distance);
        }
        // Within kMaxUseDistance this is the user's own position; farther away it is the point at
        // that distance from the suit, on the line to the user.
        m_xUsePosition = centre + direction * std::min(kMaxUseDistance, distance);
    }
    KX_ClientEntity_UsableObject::GetUsePosition(out, userGuid);
}

uint32_t KX_ClientActor_ArmouredSupport::Use(uint32_t userGuid) {
    // Only starts a fade when none is running, so using the suit again during one does not set it
    // back to full alpha.
    if (m_fFadeAlpha <= 0.0f) {
        m_fFadeAlpha = 1.0f;
    }
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
    }
    return KX_ClientEntity_Actor::Use(userGuid);
}

const char16_t* KX_ClientActor_ArmouredSupport::GetClassName() const {
    return Tavik_LocalisedText::GetString(kClassNameText);
}
