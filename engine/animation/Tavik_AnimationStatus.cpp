/*
 * Plays one clip on an animation instance: it keeps the clip's clock and tween weight, reports the
 * events and sounds a step went over, and blends the clip's bones into the shared output pose.
 * Initialise sets the state from the play mode, UpdateTimer moves it on, and the event queries
 * then read the previous time, current time and wrap count that step left behind. UpdateBones
 * takes the skin and tween store from Tavik_Hierarchy_System, so both must be set for the instance
 * being posed. Clip times are fractions, 0 to 1, while delays, durations and dt share one unit of
 * time.
 */
#include "engine/animation/Tavik_AnimationStatus.h"

#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"

namespace {

// Below this cosine the two rotations are far enough apart for the spherical weights to be accurate;
// above it a straight blend is used.
constexpr float kSlerpLinearThreshold = 0.99945068359375f;

// Spherical blend along the shorter arc; the result is normalised unless it has (almost) no length.
Tavik_Quat Slerp(const Tavik_Quat& from, const Tavik_Quat& to, float t) {
    float cosine = from.Dot(to);
    float toSign = 1.0f;
    // A quaternion and its negative are the same rotation, so with a negative dot product the
    // target is negated to take the shorter way round.
    if (!(cosine > 0.0f)) {
        toSign = -1.0f;
        cosine = -cosine;
    }
    float fromWeight;
    float toWeight;
    // The limit also keeps the sine well away from zero before the division. With a cosine of 0.5
    // the angle is 60 degrees, and t = 0.5 gives both weights 0.5 / 0.866, about 0.577.
    if (cosine < kSlerpLinearThreshold) {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        fromWeight = std::sin((1.0f - t) * angle) / sine;
        toWeight = std::sin(t * angle) / sine;
    } else {
        fromWeight = 1.0f - t;
        toWeight = t;
    }
    toWeight *= toSign;
    Tavik_Quat result(fromWeight * from.x + toWeight * to.x, fromWeight * from.y + toWeight * to.y,
                      fromWeight * from.z + toWeight * to.z, fromWeight * from.w + toWeight * to.w);
    const float lengthSquared = result.LengthSquared();
    // The straight blend comes out slightly short of unit length, so it is scaled back; the test
    // avoids dividing by zero.
    if (lengthSquared > 1e-15f) {
        const float inverseLength = 1.0f / std::sqrt(lengthSquared);
        result.Set(result.x * inverseLength, result.y * inverseLength, result.z * inverseLength,
                   result.w * inverseLength);
    }
    return result;
}

void SetFlag(uint32_t& flags, uint32_t bit, bool on) {
    if (on) {
        flags |= bit;
    } else {
        flags &= ~bit;
    }
}

}  // namespace

// Clears everything, the primary and handle bits included. Initialise reads m_uFlags and keeps
// those bits, so a status in raw memory needs this call first.
void Tavik_AnimationStatus::PreInitialise() {
    m_pxAnim = nullptr;
    m_fTime = 0.0f;
    m_fTweenWeight = 0.0f;
    m_fPreviousTime = 0.0f;
    m_fEndTime = 0.0f;
    m_fTweenDuration = 0.0f;
    m_fTimeDelay = 0.0f;
    m_fWeight = 0.0f;
    m_fDuration = 0.0f;
    m_pxNext = nullptr;
    m_uFlags = 0;
}

void Tavik_AnimationStatus::Initialise(const Tavik_Hierarchy_Anim* clip, int mode, float tweenDuration) {
    // Only the primary mark and the handle survive a restart. The primary bit must be set before
    // this call, since it decides below whether the tween starts from a snapshot.
    uint32_t flags = m_uFlags & (FLAG_PRIMARY | HANDLE_MASK);
    const bool animatedTween = (mode & (TAVIK_ANIM_ANIMATED_TWEEN | TAVIK_ANIM_ANIMATED_TWEEN_SYNCED)) != 0;
    // Play-mode bits that each set their own status flags.
    struct ModeFlags {
        int mode;
        uint32_t flags;
    };
    static constexpr ModeFlags kModeFlags[] = {
        {TAVIK_ANIM_LOOPED, FLAG_LOOPED},
        {TAVIK_ANIM_REVERSE, FLAG_REVERSE},
        {TAVIK_ANIM_AUTO_REMOVE, FLAG_AUTO_REMOVE},
        {TAVIK_ANIM_SYNC_TO_PRIMARY, FLAG_SYNC_TO_PRIMARY},
        {TAVIK_ANIM_TWEEN_OUT, FLAG_TWEEN_OUT_AT_END},
        {TAVIK_ANIM_ROOT_NOT_TWEENED, FLAG_ROOT_POSITION_NOT_TWEENED | FLAG_ROOT_ROTATION_NOT_TWEENED},
        {TAVIK_ANIM_MIRRORED, FLAG_MIRRORED},
        {TAVIK_ANIM_ROOT_POSITION_NOT_TWEENED, FLAG_ROOT_POSITION_NOT_TWEENED},
        {TAVIK_ANIM_ROOT_ROTATION_NOT_TWEENED, FLAG_ROOT_ROTATION_NOT_TWEENED},
    };
    for (const ModeFlags& entry : kModeFlags) {
        if (mode & entry.mode) {
            flags |= entry.flags;
        }
    }
    if (mode & TAVIK_ANIM_TWEEN) {
        flags |= FLAG_TWEENING_IN | FLAG_TWEEN_REQUESTED;
        // Only a primary freezes the pose it tweens from; an animated tween fades over the older
        // primaries instead.
        if (!animatedTween && (m_uFlags & FLAG_PRIMARY) != 0) {
            flags |= FLAG_TWEEN_FROM_SNAPSHOT;
        }
    }
    if (animatedTween) {
        flags |= FLAG_TWEENING_IN | FLAG_TWEEN_REQUESTED | FLAG_ANIMATED_TWEEN;
    }
    m_uFlags = flags;

    const bool reversed = (flags & FLAG_REVERSE) != 0;
    m_pxAnim = clip;
    // A reversed clip runs from 1 down to 0. Previous and current time start out equal, so no
    // event counts as crossed before the first step.
    m_fEndTime = reversed ? 0.0f : 1.0f;
    m_fTime = reversed ? 1.0f : 0.0f;
    m_fPreviousTime = m_fTime;
    // The weight matters only during a tween: tweening in raises it from 0, and tweening out first
    // sets it to 1.
    m_fTweenWeight = 0.0f;
    m_fTimeDelay = 0.0f;
    m_fWeight = 1.0f;
    m_fTweenDuration = tweenDuration;
    m_fDuration = clip != nullptr ? clip->m_fDuration : 0.0f;
}

// The wrap count is copied with the two times, because WasCrossedLastStep needs all three to
// describe the same step.
void Tavik_AnimationStatus::SyncTimer(const Tavik_AnimationStatus* other) {
    if (other == nullptr) {
        return;
    }
    m_fTime = other->m_fTime;
    m_fPreviousTime = other->m_fPreviousTime;
    m_uFlags = (m_uFlags & ~WRAP_COUNT_MASK) | (other->m_uFlags & WRAP_COUNT_MASK);
}

// Spends dt in order: first on the delay, then on the tween in, then on the clip, and last on the
// tween out. Each stage may use up dt or replace it with what is left for the next, so the order
// of the blocks matters.
void Tavik_AnimationStatus::UpdateTimer(float dt, const Tavik_AnimationStatus* primary) {
    if (IsPaused()) {
        dt = 0.0f;
    }
    // A held status keeps the previous time from before the hold, so that the step in which the tween
    // ends reports everything its leftover time crosses.
    if (!IsHeld()) {
        m_fPreviousTime = m_fTime;
    }
    // The count describes one step only, so it is cleared even for a finished status; otherwise
    // old wraps would be reported again.
    m_uFlags &= ~WRAP_COUNT_MASK;
    if (HasFinished()) {
        return;
    }

    if (m_fTimeDelay != 0.0f) {
        // With a delay of 0.1 and dt of 0.25 the clip starts in this same step with the remaining
        // 0.15. A dt equal to the delay uses it up and starts the clip on the next step.
        if (dt > m_fTimeDelay) {
            dt -= m_fTimeDelay;
            m_fTimeDelay = 0.0f;
        } else {
            m_fTimeDelay -= dt;
            dt = 0.0f;
        }
        if (dt == 0.0f) {
            return;
        }
    }

    if (m_uFlags & FLAG_TWEENING_IN) {
        if (m_fTweenDuration == 0.0f) {
            m_uFlags &= ~(FLAG_TWEENING_IN | FLAG_TWEEN_FROM_SNAPSHOT | FLAG_ANIMATED_TWEEN);
            m_fTweenWeight = 1.0f;
        } else {
            const bool animated = IsAnimatedTween();
            m_fTweenWeight += dt / m_fTweenDuration;
            // Unless the tween is animated, the clip stands still while it tweens in, so it gets
            // no time until the weight passes 1.
            if (!animated) {
                dt = 0.0f;
            }
            // With a tween duration of 0.2, a weight of 0.9 and dt of 0.05, the weight reaches
            // 1.15; the 0.15 too much times 0.2 leaves 0.03 for the clip.
            if (m_fTweenWeight > 1.0f) {
                m_uFlags &= ~(FLAG_TWEENING_IN | FLAG_TWEEN_FROM_SNAPSHOT);
                if (animated) {
                    m_uFlags &= ~FLAG_ANIMATED_TWEEN;
                } else {
                    // The time left over once the tween is complete moves the clip on.
                    dt = (m_fTweenWeight - 1.0f) * m_fTweenDuration;
                }
                m_fTweenWeight = 1.0f;
            }
        }
    }

    if ((m_uFlags & FLAG_SYNC_TO_PRIMARY) != 0) {
        // The primary's times are copied as they stand, so it must be updated before the statuses
        // synced to it or they lag one step behind.
        if (primary != nullptr && primary != this) {
            m_fTime = primary->m_fTime;
            m_fPreviousTime = primary->m_fPreviousTime;
            m_uFlags = (m_uFlags & ~WRAP_COUNT_MASK) | (primary->m_uFlags & WRAP_COUNT_MASK);
        }
    } else if (m_pxAnim != nullptr && !IsHeld()) {
        const bool looped = GetLooped();
        // A zero duration moves through the whole clip in one step instead of dividing by zero.
        const float step = m_fDuration == 0.0f ? 1.0f : dt / m_fDuration;
        bool endReached;
        if (IsReversed()) {
            m_fTime -= step;
            endReached = m_fTime < m_fEndTime && !looped;
        } else {
            m_fTime += step;
            endReached = m_fTime > m_fEndTime && !looped;
        }
        if (endReached) {
            // During a tween the time is only held at the end. A status tweening out comes through
            // here on each step and must not start its tween out again.
            if (!IsTweening()) {
                if (m_uFlags & FLAG_TWEEN_OUT_AT_END) {
                    m_uFlags |= FLAG_TWEENING_OUT;
                    m_fTweenWeight = 1.0f;
                    // The overshoot past the end starts the tween out.
                    dt = m_fDuration == 0.0f ? 0.0f : m_fDuration * std::fabs(m_fTime - m_fEndTime);
                } else {
                    m_uFlags |= FLAG_FINISHED;
                }
            }
            m_fTime = m_fEndTime;
        }

        const float loopStart = m_pxAnim->m_fLoopStart;
        const float span = 1.0f - loopStart;
        uint32_t wrapCount = 0;
        // With an empty loop section there is nothing to play through: a status that does not loop would
        // stand at the loop start for ever short of an end beyond it, so it ends there on its next step.
        const bool stopAtLoopStart = span == 0.0f && !looped;
        const bool reversed = IsReversed();
        // The clamp above comes first, so a clip that is not looped and ends at 1 stops there and
        // does not wrap.
        if (reversed ? m_fTime < loopStart : m_fTime > 1.0f) {
            if (span == 0.0f) {
                m_fTime = loopStart;
                wrapCount = 2;
                if (stopAtLoopStart) {
                    m_fEndTime = loopStart;
                }
            } else {
                // With a loop start of 0.25 the span is 0.75. Forwards, a time of 1.3 gives 1.05 /
                // 0.75 = 1.4, so one pass is taken off and the time becomes 0.55. Backwards, 0.1
                // truncates to 0 sections, so one pass is added and it becomes 0.85.
                const float sections = std::trunc((m_fTime - loopStart) / span);
                const float passes = reversed ? 1.0f - sections : sections;
                // Whole passes through the loop section back towards it: forwards they are taken off,
                // backwards added on.
                const float shift = reversed ? passes : -passes;
                m_fTime += shift * span;
                // An end beyond the clip means several passes, and it moves along with the time.
                // With a loop start of 0, time 1.2 and end 2.5 become 0.2 and 1.5.
                if (!looped) {
                    m_fEndTime += shift;
                }
                // The count stops at 2, which stands for two or more: by then the whole loop
                // section has been played through.
                wrapCount = passes > 1.0f ? 2 : 1;
            }
        }
        if (wrapCount != 0) {
            // Rounding in the shift could leave the time just outside the loop section.
            if (m_fTime < loopStart) {
                m_fTime = loopStart;
            } else if (m_fTime > 1.0f) {
                m_fTime = 1.0f;
            }
            m_uFlags |= wrapCount << WRAP_COUNT_SHIFT;
        }
    }

    if (m_uFlags & FLAG_TWEENING_OUT) {
        if (m_fTweenDuration == 0.0f) {
            m_uFlags |= FLAG_FINISHED;
            m_fTweenWeight = 0.0f;
        } else {
            // In the step that starts the tween out, dt is already only the overshoot. With a clip
            // duration of 2 and a time of 1.05 against an end of 1, that is 0.1.
            m_fTweenWeight -= dt / m_fTweenDuration;
            if (m_fTweenWeight < 0.0f) {
                m_uFlags |= FLAG_FINISHED;
                m_fTweenWeight = 0.0f;
            }
        }
    }
}

// Tells whether the last UpdateTimer step passed eventTime, by rebuilding the one or two stretches
// of clip time it covered.
bool Tavik_AnimationStatus::WasCrossedLastStep(float eventTime) const {
    const uint32_t wrapCount = GetWrapCount();
    const float loopStart = m_pxAnim != nullptr ? m_pxAnim->m_fLoopStart : 0.0f;
    if (wrapCount >= 2 && loopStart <= eventTime) {
        return true;
    }
    struct Interval {
        float from;
        float to;
    };
    Interval intervals[2];
    int intervalCount;
    if (wrapCount == 0) {
        intervals[0] = {m_fPreviousTime, m_fTime};
        intervalCount = 1;
    } else {
        const bool reversed = IsReversed();
        // A single wrap splits the step in two. Forwards from 0.9 to 0.4 with a loop start of
        // 0.25, it covers 0.9 to 1 and then 0.25 to 0.4.
        intervals[0] = {m_fPreviousTime, reversed ? loopStart : 1.0f};
        intervals[1] = {reversed ? 1.0f : loopStart, m_fTime};
        intervalCount = 2;
    }
    for (int index = 0; index < intervalCount; ++index) {
        const Interval& interval = intervals[index];
        // A stretch without length crosses nothing, so a clip standing still does not repeat the
        // event it stands on.
        if (interval.from == interval.to) {
            continue;
        }
        const float low = std::fmin(interval.from, interval.to);
        const float high = std::fmax(interval.from, interval.to);
        if (eventTime < low || eventTime > high) {
            continue;
        }
        // An event exactly where the step stopped belongs to the next step (as the start of its
        // interval), unless there is no next step or the step goes on past a wrap.
        if (eventTime != interval.to || HasFinished() || (intervalCount == 2 && index == 0)) {
            return true;
        }
    }
    return false;
}

uint32_t Tavik_AnimationStatus::GetFlagsForLastFrame() const {
    if (m_pxAnim == nullptr || m_pxAnim->m_iNumEventFlags <= 0 || m_pxAnim->m_pxEventFlags == nullptr) {
        return 0;
    }
    // While the clip is held at its start by a tween in, it raises no events.
    if (IsTweeningIn() && !IsAnimatedTween()) {
        return 0;
    }
    uint32_t result = 0;
    for (int32_t index = 0; index < m_pxAnim->m_iNumEventFlags; ++index) {
        const Tavik_Hierarchy_Anim_EventFlag& record = m_pxAnim->m_pxEventFlags[index];
        // A record with a length is on while the current time lies inside it, both ends included.
        // One without length could fall between two steps, so it is tested against the stretch
        // just covered.
        if (record.m_fStartTime != record.m_fEndTime) {
            if (record.m_fStartTime <= m_fTime && m_fTime <= record.m_fEndTime) {
                result |= record.m_uFlags;
            }
        } else if (WasCrossedLastStep(record.m_fStartTime)) {
            result |= record.m_uFlags;
        }
    }
    return result;
}

void Tavik_AnimationStatus::PlaySoundsForLastFrame(const Tavik_Animation* instance) const {
    if (instance == nullptr || m_pxAnim == nullptr || m_pxAnim->m_iNumFrameSounds <= 0 ||
        m_pxAnim->m_pxFrameSounds == nullptr) {
        return;
    }
    // Unlike event flags, sounds are also silent while tweening out.
    if ((IsTweeningIn() && !IsAnimatedTween()) || IsTweeningOut()) {
        return;
    }
    bool havePosition = false;
    Tavik_Vector_3 position;
    for (int32_t index = 0; index < m_pxAnim->m_iNumFrameSounds; ++index) {
        const Tavik_Hierarchy_Anim_FrameSound& sound = m_pxAnim->m_pxFrameSounds[index];
        if (!WasCrossedLastStep(sound.m_fTime)) {
            continue;
        }
        // The position is looked up at the first sound that is due and shared by the rest, so a
        // step without sounds does not pay for it. Bone 0 is used, or the instance's own position
        // if that bone cannot be placed.
        if (!havePosition) {
            if (!instance->GetBoneLocation(0, &position, nullptr, true)) {
                position = instance->m_xPosition;
            }
            havePosition = true;
        }
        instance->PlaySound(sound.m_iSoundNumber, *m_pxAnim, position);
    }
}

void Tavik_AnimationStatus::SetLooped(bool looped) {
    SetFlag(m_uFlags, FLAG_LOOPED, looped);
    // A finished status skips its clock in UpdateTimer, so the mark must go for the loop to start
    // moving again.
    if (looped) {
        m_uFlags &= ~FLAG_FINISHED;
    }
}

void Tavik_AnimationStatus::SetAutoRemove(bool autoRemove) { SetFlag(m_uFlags, FLAG_AUTO_REMOVE, autoRemove); }

void Tavik_AnimationStatus::SetTweenOut(bool tweenOut) { SetFlag(m_uFlags, FLAG_TWEEN_OUT_AT_END, tweenOut); }

void Tavik_AnimationStatus::SetPaused(bool paused) { SetFlag(m_uFlags, FLAG_PAUSED, paused); }

// The direction follows from where the clip stands now: at 0.6, an end of 0.2 plays backwards and
// an end of 2.5 forwards through several passes. Looping is switched off because a looped status
// does not stop at its end time.
void Tavik_AnimationStatus::SetEndTime(float endTime) {
    m_fEndTime = endTime;
    m_uFlags &= ~(FLAG_LOOPED | FLAG_FINISHED);
    SetFlag(m_uFlags, FLAG_REVERSE, endTime < m_fTime);
}

void Tavik_AnimationStatus::SetAnimDurationBySpeed(const Tavik_Hierarchy_Skin* skin, float speed) {
    if (m_pxAnim == nullptr || m_pxAnim->m_fSpeed == 0.0f || speed == 0.0f) {
        return;
    }
    // Keeps the distance covered and changes the time it takes: a clip lasting 1.2 at speed 1.5
    // with scale 1 lasts 0.6 when asked for speed 3.
    m_fDuration = m_pxAnim->m_fDuration * m_pxAnim->m_fSpeed * m_pxAnim->GetMovementScale(skin) / speed;
}

bool Tavik_AnimationStatus::GetVelocity(const Tavik_Hierarchy_Skin* skin, Tavik_Vector_3* velocity) const {
    if (m_pxAnim == nullptr || velocity == nullptr) {
        return false;
    }
    if (!m_pxAnim->m_bMovementTrack) {
        // Playing a clip of length 2 in a duration of 1 doubles its speed. A heading of 0 is along
        // z, and a positive one turns towards x.
        const float rate = m_fDuration == 0.0f ? 1.0f : m_pxAnim->m_fDuration / m_fDuration;
        const float speed = m_pxAnim->m_fSpeed * rate;
        const float heading = m_pxAnim->m_fMovementDirection;
        if (heading == 0.0f) {
            velocity->Set(0.0f, 0.0f, speed);
        } else {
            velocity->Set(speed * std::sin(heading), 0.0f, speed * std::cos(heading));
        }
        *velocity *= m_pxAnim->GetMovementScale(skin);
    } else {
        if (m_fDuration == 0.0f) {
            return false;
        }
        if (!m_pxAnim->GetVelocity(skin, m_fTime, m_fDuration, velocity)) {
            return false;
        }
    }
    if (IsReversed()) {
        *velocity = -*velocity;
    }
    // Mirroring swaps left and right, so only x changes sign. This comes after the reversal, which
    // negates the whole vector.
    if (IsMirrored()) {
        velocity->x = -velocity->x;
    }
    return true;
}

bool Tavik_AnimationStatus::GetMovementOffset(const Tavik_Hierarchy_Skin* skin, Tavik_Vector_3* position,
                                              Tavik_Quat* rotation) const {
    if (m_pxAnim == nullptr || !m_pxAnim->m_bMovementTrack) {
        return false;
    }
    if (!m_pxAnim->GetMovementOffset(skin, m_fTime, position, rotation)) {
        return false;
    }
    if (IsMirrored()) {
        if (position != nullptr) {
            position->x = -position->x;
        }
        if (rotation != nullptr) {
            // A reflection in x keeps the turn about the x axis and reverses those about y and z.
            rotation->y = -rotation->y;
            rotation->z = -rotation->z;
        }
    }
    return true;
}

// Reads m_pxAnim without a check, so the caller must have made sure there is a clip.
void Tavik_AnimationStatus::SampleBone(int clipBone, bool firstKeyAtStart, bool rescale, Tavik_Quat& rotation,
                                       Tavik_Vector_3& position) const {
    if (firstKeyAtStart && m_fTime == 0.0f) {
        m_pxAnim->GetFirstKeyFrame(clipBone, &position, &rotation);
    } else {
        m_pxAnim->GetRelativeBonePosition(clipBone, m_fTime, &position, &rotation);
    }
    const Tavik_Hierarchy_Skin* const skin = Tavik_Hierarchy_System::s_pxSkin;
    // A clip recorded on a skeleton with other bone lengths keeps the proportions of the skin it plays on.
    if (rescale && skin != nullptr && m_pxAnim->m_pfReferenceBoneLengths != nullptr && clipBone >= 0 &&
        clipBone < m_pxAnim->m_iNumBones && clipBone < skin->m_iNumBones && skin->m_pxRestFrames != nullptr) {
        const float recorded = m_pxAnim->m_pfReferenceBoneLengths[clipBone];
        // A rest length of 0.3 against a recorded 0.25 scales the position by 1.2. Bones recorded
        // with almost no length are left alone, as the ratio would mean little or divide by zero.
        if (recorded > 0.01f) {
            position *= skin->m_pxRestFrames[clipBone].m_xPos.Length() / recorded;
        }
    }
}

// Samples and mirrors the clip's pose for the bone, then blends it with the frozen snapshot by the
// tween weight: 0 gives the snapshot, 1 the clip. The snapshot is indexed by bone, not clipBone,
// since it already holds the instance's pose.
void Tavik_AnimationStatus::Interpolate_Tween(int bone, int clipBone, bool rescale, Tavik_Quat& rotation,
                                              Tavik_Vector_3& position) const {
    if (m_pxAnim == nullptr) {
        return;
    }
    // At the very start the first key is taken as stored.
    SampleBone(clipBone, true, rescale, rotation, position);
    const Tavik_Hierarchy_Skin* const skin = Tavik_Hierarchy_System::s_pxSkin;
    if (IsMirrored() && skin != nullptr) {
        skin->ApplyMirroring(bone, false, rotation, position);
    }
    const Tavik_Hierarchy_Tween* const tween = Tavik_Hierarchy_System::s_pxTweenStorage;
    // Without a usable snapshot for this bone, the result is the plain clip pose.
    if (tween == nullptr || !tween->HoldsSnapshot() || tween->m_pxSnapshotFrames == nullptr || bone < 0 ||
        uint32_t(bone) >= tween->GetNumberOfBones()) {
        return;
    }
    const Tavik_Hierarchy_Bone_RestFrame& snapshot = tween->m_pxSnapshotFrames[bone];
    if (!(bone == 0 && (m_uFlags & FLAG_ROOT_ROTATION_NOT_TWEENED) != 0)) {
        rotation = Slerp(snapshot.m_xOri, rotation, m_fTweenWeight);
    }
    if (!(bone == 0 && (m_uFlags & FLAG_ROOT_POSITION_NOT_TWEENED) != 0)) {
        position = snapshot.m_xPos * (1.0f - m_fTweenWeight) + position * m_fTweenWeight;
    }
}

// Blends this clip over what the output frames already hold, so the order in which statuses are
// applied affects the result. The range is cut to the bones that both the clip and the tween store
// have.
void Tavik_AnimationStatus::UpdateBones(int firstBone, int lastBone) const {
    if (m_pxAnim == nullptr) {
        return;
    }
    Tavik_Hierarchy_Tween* const tween = Tavik_Hierarchy_System::s_pxTweenStorage;
    const Tavik_Hierarchy_Skin* const skin = Tavik_Hierarchy_System::s_pxSkin;
    if (tween == nullptr || tween->m_pxOutputFrames == nullptr) {
        return;
    }
    if (lastBone > m_pxAnim->m_iNumBones - 1) {
        lastBone = m_pxAnim->m_iNumBones - 1;
    }
    if (firstBone < 0) {
        firstBone = 0;
    }
    const int storeBones = int(tween->GetNumberOfBones());
    const bool mirrored = IsMirrored();
    // The two kinds of tween are exclusive: one has the weight applied inside Interpolate_Tween,
    // the other scales the blend over the output below. Applying both would count the weight
    // twice.
    const bool fromSnapshot = IsTweening() && TweensFromSnapshot();
    const bool weightedTween = IsTweening() && !TweensFromSnapshot();
    for (int bone = firstBone; bone <= lastBone && bone < storeBones; ++bone) {
        int clipBone = bone;
        if (mirrored) {
            if (skin == nullptr) {
                continue;
            }
            clipBone = skin->GetMirroredBone(bone);
        }
        // A mirror partner the clip does not animate (or the movement track's index) plays no part.
        if (!m_pxAnim->HasBoneKeyFrames(clipBone)) {
            continue;
        }
        Tavik_Quat rotation;
        Tavik_Vector_3 position;
        if (fromSnapshot) {
            Interpolate_Tween(bone, clipBone, true, rotation, position);
        } else {
            SampleBone(clipBone, false, true, rotation, position);
            if (mirrored) {
                skin->ApplyMirroring(bone, m_pxAnim->m_bAdditive, rotation, position);
            }
        }

        Tavik_Hierarchy_Bone_RestFrame& output = tween->m_pxOutputFrames[bone];
        // An additive clip is an offset on top of the output, so the base pose must have been
        // written first. Its rotation is multiplied on the right and so acts in the bone's own
        // frame.
        if (m_pxAnim->m_bAdditive) {
            output.m_xPos += position;
            output.m_xOri = output.m_xOri * rotation;
            continue;
        }
        float positionWeight = m_fWeight;
        float rotationWeight = m_fWeight;
        if (weightedTween) {
            // A root marked as not tweened takes the status weight at once. Otherwise the weights
            // multiply: 0.5 with a tween weight of 0.4 moves the output a fifth of the way, from
            // 10 to 12 when the clip says 20.
            if (!(bone == 0 && (m_uFlags & FLAG_ROOT_POSITION_NOT_TWEENED) != 0)) {
                positionWeight *= m_fTweenWeight;
            }
            if (!(bone == 0 && (m_uFlags & FLAG_ROOT_ROTATION_NOT_TWEENED) != 0)) {
                rotationWeight *= m_fTweenWeight;
            }
        }
        // Full weight overwrites without reading the output, so the first status applied at full
        // weight does not depend on what was there before.
        if (positionWeight == 1.0f) {
            output.m_xPos = position;
        } else {
            output.m_xPos += (position - output.m_xPos) * positionWeight;
        }
        if (rotationWeight == 1.0f) {
            output.m_xOri = rotation;
        } else {
            output.m_xOri = Slerp(output.m_xOri, rotation, rotationWeight);
        }
    }
}
