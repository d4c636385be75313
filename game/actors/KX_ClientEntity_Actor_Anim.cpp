// The client actor's animation layers: the table lookup, the primary animation and its state, the
// secondary layers over it, the body-orientation blend and the sounds that animation frames and anim
// flags ask for.
#include <cmath>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/actors/KX_ClientEntity_Actor.h"

namespace {

// Above this dot product two orientations are close enough to interpolate linearly.
constexpr float kSlerpLinearDot = 0.99945068359375f;
// Below this squared length a blended quaternion is left unnormalised.
constexpr float kMinimumNormaliseLengthSquared = 1.0e-15f;
// How fast InterpolateOrientation turns a body, per second of game time.
constexpr float kTurnRateMoving = 8.0f;
constexpr float kTurnRateStill = 2.0f;
// Compared with LengthSquared, so no square root is needed; squared or not, the limit is a speed
// of 1, and exactly 1 still counts as standing still.
constexpr float kMovingSpeedSquared = 1.0f;
// The engine posing pass once, without advancing time further than this frame.
constexpr float kPoseThisFrame = -1.0f;

// Status bits the secondary layers carry across a clip change.
constexpr uint32_t kStatusTweenBits =
    Tavik_AnimationStatus::FLAG_TWEEN_REQUESTED | Tavik_AnimationStatus::FLAG_TWEENING_IN;

// Neither 0 nor kAnimEntryNone is a clip hash, so both are turned away before the animation system
// is asked. Anything else counts as loaded only if the system finds an animation under it.
bool ClipIsLoaded(uint32_t hash) {
    return hash != 0 && hash != KX_ClientEntity_Actor::kAnimEntryNone &&
           Tavik_Animation_System::s_xHandler.GetAnimationByHash(hash) != nullptr;
}

// A missing status and a status without a clip both give 0, so callers can compare the result with
// a table cell without null checks of their own.
uint32_t ClipHashOf(const Tavik_AnimationStatus* status) {
    return (status != nullptr && status->GetAnim() != nullptr) ? status->GetAnim()->m_uNameHash : 0u;
}

// Very short quaternions are returned as they are, because normalising divides by the length and
// would blow up near zero.
Tavik_Quat NormalisedIfPossible(Tavik_Quat rotation) {
    if (rotation.LengthSquared() > kMinimumNormaliseLengthSquared) {
        rotation.Normalise();
    }
    return rotation;
}

}  // namespace

// ---- Table lookup ---------------------------------------------------------------------------------------

uint32_t KX_ClientEntity_Actor::Entry(uint32_t state, uint32_t primary, uint32_t layer) const {
    // Without a table every lookup reads as an empty cell, so callers need only the one test
    // against kAnimEntryNone.
    if (m_pxAnimTable == nullptr) {
        return kAnimEntryNone;
    }
    // The table answers kAnimEntryNone itself for cells outside its sizes or a state without a grid.
    return m_pxAnimTable->GetEntry(state, primary, layer);
}

// A cell of 0 counts as applicable, since only kAnimEntryNone means the table has nothing there.
// Whether the clip is loaded is not checked, so SetPrimaryAnim can still refuse an animation that
// passes here.
bool KX_ClientEntity_Actor::IsAnimApplicableInCurrentState(uint32_t anim, bool secondary) const {
    if (m_pxAnimTable == nullptr) {
        return false;
    }
    // A secondary number is a layer under the primary now playing, so its answer can change with
    // m_uPrimaryAnim. A primary is looked up in layer 0, the column that holds the primary's own
    // clip.
    const uint32_t entry = secondary ? Entry(m_uAnimState, m_uPrimaryAnim, anim) : Entry(m_uAnimState, anim, 0);
    return entry != kAnimEntryNone;
}

bool KX_ClientEntity_Actor::IsAnimApplicableInAnyState(uint32_t anim, bool secondary) const {
    if (m_pxAnimTable == nullptr) {
        return false;
    }
    for (uint32_t state = 0; state < m_pxAnimTable->m_uNumStates; ++state) {
        // A primary needs one lookup per state. A secondary has to be tried under every primary
        // row, as a layer may exist beneath some primaries and not others.
        if (!secondary) {
            if (Entry(state, anim, 0) != kAnimEntryNone) {
                return true;
            }
            continue;
        }
        for (uint32_t primary = 0; primary < m_pxAnimTable->m_uNumRows; ++primary) {
            if (Entry(state, primary, anim) != kAnimEntryNone) {
                return true;
            }
        }
    }
    return false;
}

// ---- Primary animation ----------------------------------------------------------------------------------

bool KX_ClientEntity_Actor::SetPrimaryAnim(uint32_t anim, int32_t mode, float tween, float startTime,
                                           bool resetOrientation, bool direct) {
    // A direct call passes a clip hash instead of a table number, so it works without a table.
    if (!direct && m_pxAnimTable == nullptr) {
        return false;
    }
    const uint32_t hash = direct ? anim : Entry(m_uAnimState, anim, 0);
    // Refusing here leaves the playing clip and m_uPrimaryAnim untouched, so a false result means
    // nothing has changed.
    if (!ClipIsLoaded(hash) || m_pxAnimation == nullptr) {
        return false;
    }
    // A tween lasting no time has nothing to blend over, so its mode bit is dropped before the
    // clip starts.
    if (tween == 0.0f) {
        mode &= ~kAnimModeTweenOnly;
    }
    float endTime = 1.0f;
    if ((mode & kAnimModeReverse) != 0) {
        endTime = 0.0f;
        // Reverse play runs down to 0, so a start of 0 would leave no distance to cover and is
        // taken to mean the end of the clip. A start of 0.6 is kept and plays from 0.6 to 0.
        if (startTime == 0.0f) {
            startTime = 1.0f;
        }
    }
    m_pxAnimation->PlayAnimToPos(hash, startTime, endTime, mode, tween);
    if (resetOrientation) {
        // The body straightens up over a second, keeping its heading.
        ResetAnimOrientation(YawOnly(GetCurrentOrientation()), 1.0f);
    }
    // After a direct call this holds the clip's hash, not a table number, and later table lookups
    // pass it on as the primary row until a table animation is set.
    m_uPrimaryAnim = direct ? hash : anim;
    return true;
}

bool KX_ClientEntity_Actor::SetPrimaryAnim(uint32_t anim, bool looped, float tween, float startTime,
                                           bool resetOrientation, bool reverse, bool direct) {
    // Packs the flags for the overload above. Any tween time other than 0 also asks for blending,
    // so looped with a tween of 0.2 gives the loop and blend bits together.
    const int32_t mode = (looped ? kAnimModeLoop : 0) | (reverse ? kAnimModeReverse : 0) |
                         (tween != 0.0f ? kAnimModeBlend : 0);
    return SetPrimaryAnim(anim, mode, tween, startTime, resetOrientation, direct);
}

bool KX_ClientEntity_Actor::SetPrimaryAnim(uint32_t anim, bool looped, bool blend, float startTime,
                                           bool resetOrientation, bool reverse, bool direct) {
    // Blending on request uses the standard kAnimBlendTime; without it the tween is 0, which the
    // overload above turns into a mode with no blend bit.
    return SetPrimaryAnim(anim, looped, blend ? kAnimBlendTime : 0.0f, startTime, resetOrientation, reverse, direct);
}

// Plays only the stretch between the two times, with no loop, blend or reverse bits. The primary
// number is recorded only once the clip has been found and started.
bool KX_ClientEntity_Actor::PlayPrimaryAnimToPos(uint32_t anim, float startTime, float endTime) {
    if (m_pxAnimTable == nullptr || m_pxAnimation == nullptr) {
        return false;
    }
    const uint32_t hash = Entry(m_uAnimState, anim, 0);
    if (!ClipIsLoaded(hash)) {
        return false;
    }
    m_pxAnimation->PlayAnimToPos(hash, startTime, endTime, 0, 0.0f);
    m_uPrimaryAnim = anim;
    return true;
}

void KX_ClientEntity_Actor::ChangeAnimState(uint32_t state) {
    // A state beyond the table is ignored, so with a table present this function never moves
    // m_uAnimState to a state the table lacks.
    if (state == m_uAnimState || m_pxAnimTable == nullptr || state >= m_pxAnimTable->m_uNumStates) {
        return;
    }
    // Both lookups use the same primary number, which shows whether the move changes the clip at
    // all. They have to come before m_uAnimState is overwritten, as the old cell is found through
    // it.
    const uint32_t oldClip = Entry(m_uAnimState, m_uPrimaryAnim, 0);
    const uint32_t newClip = Entry(state, m_uPrimaryAnim, 0);
    // A cell of 0 leaves the current clip playing; only the state changes.
    if (oldClip == newClip || newClip == 0 || m_pxAnimation == nullptr) {
        m_uAnimState = state;
        return;
    }
    const bool looped = m_pxAnimation->GetLooped(0);
    if (newClip == kAnimEntryNone) {
        // The primary number has no cell in the new state: fall back to that state's rest animation, so
        // the body never keeps a clip the state does not have.
        m_uAnimState = state;
        // The state must already be changed, because SetPrimaryAnim looks number 0 up in
        // m_uAnimState. The fallback keeps the old clip's looping and blends in from the start of
        // the rest clip.
        SetPrimaryAnim(0, looped, true, 0.0f);
        return;
    }
    // The new state's clip carries on from the same point of the cycle.
    const float time = m_pxAnimation->GetTimer(0);
    // m_uPrimaryAnim stays as it is, since the same number now names a different clip. A walk
    // cycle at 0.4 in the old state goes on from 0.4 in the new one and runs to 1.
    m_pxAnimation->PlayAnimToPos(newClip, time, 1.0f, kAnimModeBlend | (looped ? kAnimModeLoop : 0), kAnimBlendTime);
    m_uAnimState = state;
}

// The layers go first and the orientation is snapped next, so that the final Update poses the body
// with neither left over. A blend time of 0 also cancels any orientation blend still running.
void KX_ClientEntity_Actor::ResetAllAnimState() {
    RemoveAllSecondaryAnims();
    ResetAnimOrientation(GetCurrentOrientation(), 0.0f);
    if (m_pxAnimation == nullptr) {
        return;
    }
    m_pxAnimation->RemoveAllOneShotAnims();
    if (m_pxAnimation->IsPosable()) {
        m_pxAnimation->ResetAllOrientations();
    }
    m_pxAnimation->Update(GetCurrentPosition(), m_xBodyOrientation, kPoseThisFrame, kRenderInitialPose);
}

// ---- Secondary layers -----------------------------------------------------------------------------------

int32_t KX_ClientEntity_Actor::AddSecondaryAnim(uint32_t layer, int32_t mode, float weight) {
    if (m_pxAnimTable == nullptr || layer == 0 || IsTakingPartInKillMove()) {
        return -1;
    }
    const uint32_t hash = Entry(m_uAnimState, m_uPrimaryAnim, layer);
    if (hash == kAnimEntryNone) {
        return -1;
    }
    if (hash == 0) {
        return 0;
    }
    if (m_pxAnimation == nullptr) {
        return -1;
    }
    // Finds the first slot holding this layer, the same one that RemoveSecondaryAnim and
    // GetSecondaryAnimHandle would pick.
    SecondarySlot* owned = nullptr;
    for (SecondarySlot& slot : m_axSecondary) {
        if (slot.uLayer == layer) {
            owned = &slot;
            break;
        }
    }
    if (owned != nullptr) {
        const Tavik_AnimationStatus* status = m_pxAnimation->FindStatus(owned->iHandle);
        // When the slot's handle no longer leads to a status, the primary's clip is compared in
        // its place.
        if (status == nullptr) {
            status = m_pxAnimation->GetPrimaryStatus();
        }
        // Asking again for the clip the layer already holds gives back the same handle; the new
        // weight and mode are not applied and the clip does not restart.
        if (ClipHashOf(status) == hash) {
            return owned->iHandle;
        }
    }
    const int32_t handle = m_pxAnimation->AddOneShotAnim2(hash, weight, mode, 0.0f);
    if (handle < 0) {
        return -1;
    }
    // Always a free slot, never the layer's own: the clip it still holds (a looping one plays on) must stay
    // where its layer can remove it.
    for (SecondarySlot& slot : m_axSecondary) {
        if (slot.uLayer == 0) {
            slot.iHandle = handle;
            slot.uLayer = layer;
            break;
        }
    }
    return handle;
}

int32_t KX_ClientEntity_Actor::AddSecondaryAnim(uint32_t layer, float weight, bool looped, bool modeBit2,
                                                bool modeBit20) {
    const int32_t mode = (looped ? TAVIK_ANIM_LOOPED : 0) | (modeBit2 ? TAVIK_ANIM_TWEEN : 0) |
                         (modeBit20 ? TAVIK_ANIM_TWEEN_OUT : 0);
    return AddSecondaryAnim(layer, mode, weight);
}

// Frees only the first slot of the layer, so a layer with two slots needs two calls to clear. The
// result tells whether a slot was found, not whether its clip was still playing.
bool KX_ClientEntity_Actor::RemoveSecondaryAnim(uint32_t layer, bool letFinish) {
    if (layer == 0) {
        return false;
    }
    for (SecondarySlot& slot : m_axSecondary) {
        if (slot.uLayer == layer) {
            FreeSecondarySlot(slot, letFinish);
            return true;
        }
    }
    return false;
}

void KX_ClientEntity_Actor::FreeSecondarySlot(SecondarySlot& slot, bool letFinish) {
    if (m_pxAnimation != nullptr) {
        const Tavik_AnimationStatus* const status = m_pxAnimation->FindStatus(slot.iHandle);
        // A clip left to finish loses its loop, or it would never end, and is set to remove
        // itself, because the slot forgets its handle below and nothing here could remove it
        // later. From then on the layer counts as not playing.
        if (letFinish && status != nullptr && !status->HasFinished()) {
            m_pxAnimation->SetLooped(false, slot.iHandle);
            m_pxAnimation->SetAutoRemove(true, slot.iHandle);
        } else {
            m_pxAnimation->RemoveOneShotAnim(slot.iHandle);
        }
    }
    slot = SecondarySlot{};
}

// Slots are compared by address, since two slots may hold the same layer number. For layer 5 in
// slots 1 and 3, slot 1 gives true and slot 3 gives false.
bool KX_ClientEntity_Actor::IsFirstSlotOfItsLayer(const SecondarySlot& slot) const {
    for (const SecondarySlot& other : m_axSecondary) {
        if (other.uLayer == slot.uLayer) {
            return &other == &slot;
        }
    }
    return false;
}

void KX_ClientEntity_Actor::RemoveAllSecondaryAnims() {
    for (SecondarySlot& slot : m_axSecondary) {
        if (slot.uLayer != 0 && m_pxAnimation != nullptr) {
            m_pxAnimation->RemoveOneShotAnim(slot.iHandle);
        }
        slot = SecondarySlot{};
    }
    // Clips released to finish by FreeSecondarySlot are no longer in any slot, so the loop above
    // cannot reach them and they are cleared here.
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->RemoveAllOneShotAnims();
    }
}

bool KX_ClientEntity_Actor::IsSecondaryPlaying(uint32_t layer) const {
    if (layer == 0 || m_pxAnimation == nullptr) {
        return false;
    }
    // Only the first slot of the layer is consulted; a newer clip in a later slot does not affect
    // the answer.
    for (const SecondarySlot& slot : m_axSecondary) {
        if (slot.uLayer == layer) {
            const Tavik_AnimationStatus* const status = m_pxAnimation->FindStatus(slot.iHandle);
            return status != nullptr && !status->HasFinished();
        }
    }
    return false;
}

int32_t KX_ClientEntity_Actor::GetSecondaryAnimHandle(uint32_t layer) const {
    if (layer == 0) {
        return -1;
    }
    for (const SecondarySlot& slot : m_axSecondary) {
        if (slot.uLayer == layer) {
            return slot.iHandle;
        }
    }
    return -1;
}

// Brings each slot into line with the current state and primary: finished clips and layers without
// a cell are dropped, and a layer whose cell now names another clip is switched to it. Slots
// already playing the right clip are left alone.
void KX_ClientEntity_Actor::UpdateSecondaryAnimStatus() {
    for (SecondarySlot& slot : m_axSecondary) {
        if (slot.uLayer == 0) {
            continue;
        }
        const uint32_t layer = slot.uLayer;
        const uint32_t newClip = Entry(m_uAnimState, m_uPrimaryAnim, layer);
        const Tavik_AnimationStatus* const status =
            m_pxAnimation != nullptr ? m_pxAnimation->FindStatus(slot.iHandle) : nullptr;
        if (status == nullptr || status->HasFinished() || newClip == kAnimEntryNone) {
            // A layer can hold two slots (a new clip added while the old one still played). Removing by
            // layer takes its first slot, so a later slot that is done goes by itself, leaving the first
            // one, and what the species does when a layer is cut short, alone.
            if (IsFirstSlotOfItsLayer(slot)) {
                RemoveSecondaryAnim(layer, false);
            } else {
                FreeSecondarySlot(slot, false);
            }
            continue;
        }
        if (ClipHashOf(status) == newClip) {
            continue;
        }
        // The layer's new clip takes over at the old one's weight and place in its cycle.
        const float weight = status->GetWeight();
        const float time = status->GetTime();
        const uint32_t flags = status->m_uFlags;
        int32_t mode = status->GetLooped() ? TAVIK_ANIM_LOOPED : 0;
        // Both bits must be set for the tween to carry over; a clip with just one of them restarts
        // without it.
        if ((flags & kStatusTweenBits) == kStatusTweenBits) {
            mode |= TAVIK_ANIM_TWEEN;
        }
        if ((flags & Tavik_AnimationStatus::FLAG_TWEEN_OUT_AT_END) != 0) {
            mode |= TAVIK_ANIM_TWEEN_OUT;
        }
        m_pxAnimation->RemoveOneShotAnim(slot.iHandle);
        // A cell of 0 starts nothing, so the old clip ends and the slot is freed below, just as
        // when the new clip cannot be added.
        const int32_t handle = newClip != 0 ? m_pxAnimation->AddOneShotAnim2(newClip, weight, mode, 0.0f) : -1;
        if (handle >= 0) {
            slot.iHandle = handle;
            // The new clip was added at time 0, so it is moved on to the old clip's time once its
            // handle is known.
            m_pxAnimation->SetTimer(time, handle);
        } else {
            slot = SecondarySlot{};
        }
    }
}

// ---- Body orientation -----------------------------------------------------------------------------------

Tavik_Quat KX_ClientEntity_Actor::Slerp(const Tavik_Quat& from, Tavik_Quat to, float t) {
    // Clamped so that a late frame never carries the body past its target.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    float dot = from.Dot(to);
    // A quaternion and its negative describe the same rotation, so flipping one gives the shorter
    // way round. A dot of -0.5 becomes 0.5, which makes the angle 60 degrees instead of 120.
    if (dot < 0.0f) {
        dot = -dot;
        to = Tavik_Quat(-to.x, -to.y, -to.z, -to.w);
    }
    float fromWeight = 1.0f - t;
    float toWeight = t;
    // Nearly equal orientations keep the linear weights, because the sine goes to 0 with the angle
    // and the division would fail. For a dot of 0.5 and t of 0.5 both weights are sin 30 / sin 60,
    // about 0.577. Linear weights give a result slightly short of unit length, which callers
    // correct with NormalisedIfPossible.
    if (dot < kSlerpLinearDot) {
        const float angle = std::acos(dot);
        const float sine = std::sin(angle);
        fromWeight = std::sin((1.0f - t) * angle) / sine;
        toWeight = std::sin(t * angle) / sine;
    }
    return Tavik_Quat(fromWeight * from.x + toWeight * to.x, fromWeight * from.y + toWeight * to.y,
                      fromWeight * from.z + toWeight * to.z, fromWeight * from.w + toWeight * to.w);
}

// Sets the target and the seconds left to reach it. With a time of 0 the body takes the target at
// once, and UpdateAnimOrientation then has nothing to do.
void KX_ClientEntity_Actor::ResetAnimOrientation(const Tavik_Matrix_3x3& target, float time) {
    m_xTargetOrientation = Tavik_Quat::FromRotationMatrix(target);
    m_fOrientationBlendTime = time;
    if (time == 0.0f) {
        m_xBodyOrientation = target;
    }
}

void KX_ClientEntity_Actor::UpdateAnimOrientation() {
    if (m_fOrientationBlendTime <= 0.0f) {
        return;
    }
    m_fOrientationBlendTime -= Tavik_Timers::s_fGameTime;
    // t reaches 1 (and the body its target) on the frame the blend time runs out.
    const float t = 1.0f - m_fOrientationBlendTime;
    const Tavik_Quat body = Tavik_Quat::FromRotationMatrix(m_xBodyOrientation);
    // The blend starts from the body as it is now, not from where it began, so the turn speeds up
    // towards the end. With 1 second and frames of 0.25, t runs 0.25, 0.5, 0.75, 1, and a gap of
    // 90 degrees shrinks to 67.5, 33.75, about 8.4 and 0.
    m_xBodyOrientation = NormalisedIfPossible(Slerp(body, m_xTargetOrientation, t)).ToMatrix();
}

void KX_ClientEntity_Actor::UpdateAnimation() { UpdateAnimOrientation(); }

void KX_ClientEntity_Actor::InterpolateOrientation(Tavik_Matrix_3x3& current, const Tavik_Matrix_3x3& target) const {
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    const float rate = velocity.LengthSquared() > kMovingSpeedSquared ? kTurnRateMoving : kTurnRateStill;
    // Each call closes this share of the remaining gap, so the turn slows as it nears the target.
    // A frame of 1/32 second gives 0.25 when moving and 0.0625 when still; when moving, a frame of
    // 0.125 seconds or more reaches the target, as Slerp clamps t to 1.
    const float t = rate * Tavik_Timers::s_fGameTime;
    const Tavik_Quat from = Tavik_Quat::FromRotationMatrix(current);
    const Tavik_Quat to = Tavik_Quat::FromRotationMatrix(target);
    current = NormalisedIfPossible(Slerp(from, to, t)).ToMatrix();
}

Tavik_Euler_3 KX_ClientEntity_Actor::ToEuler(const Tavik_Matrix_3x3& orientation) {
    Tavik_Euler_3 angles;
    angles.FromMatrix(orientation);
    return angles;
}

Tavik_Matrix_3x3 KX_ClientEntity_Actor::FromEuler(const Tavik_Euler_3& angles) {
    Tavik_Matrix_3x3 orientation;
    orientation.FromEuler(angles);
    return orientation;
}

// Keeps the turn about the y axis and zeroes the other two angles, so a tilted body ends upright
// and faces the same way.
Tavik_Matrix_3x3 KX_ClientEntity_Actor::YawOnly(const Tavik_Matrix_3x3& orientation) {
    const Tavik_Euler_3 angles = ToEuler(orientation);
    return FromEuler(Tavik_Euler_3(0.0f, angles.y, 0.0f));
}

// ---- Sounds ---------------------------------------------------------------------------------------------

void KX_ClientEntity_Actor::UpdateAnimFlagSounds() {
    if (m_pxSounds == nullptr) {
        return;
    }
    if (m_pxAnimation != nullptr) {
        // Sounds asked for by the clips' own frames depend on the ground material and on floor
        // contact, so they need an animation.
        m_pxSounds->PlaySoundsForAnimFlags(static_cast<int>(m_pxAnimation->GetFlagsForAllAnimsLastFrame(true)),
                                           static_cast<short>(m_pxAnimation->GetGroundMaterialID()),
                                           IsInContactWithFloor());
    }
    // The actor's own flags are passed with their previous values, and this happens even when
    // there is no animation.
    m_pxSounds->PlaySoundsForAnimFlags(m_xAnimFlags, m_xPreviousAnimFlags);
}

void KX_ClientEntity_Actor::PlaySoundsForAnimFlags(int32_t flags, int16_t material, bool onFloor) {
    if (m_pxSounds != nullptr) {
        m_pxSounds->PlaySoundsForAnimFlags(flags, material, onFloor);
    }
}
