// One clip playing on an animation instance: which clip, where its timer stands, how fast it runs, how
// strongly it weighs in the pose, and which frame flags and sound events the last timer step crossed.
// Records come from the animation system's status pool and live in their instance's status list.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Animation;
class Tavik_Hierarchy_Anim;
class Tavik_Hierarchy_Skin;

// Play modes: every call that starts a clip takes an int of these bits.
enum : int {
    TAVIK_ANIM_LOOPED = 0x1,
    TAVIK_ANIM_TWEEN = 0x2,
    TAVIK_ANIM_REVERSE = 0x4,
    TAVIK_ANIM_AUTO_REMOVE = 0x8,
    TAVIK_ANIM_SYNC_TO_PRIMARY = 0x10,
    TAVIK_ANIM_TWEEN_OUT = 0x20,
    TAVIK_ANIM_ROOT_NOT_TWEENED = 0x40,
    TAVIK_ANIM_ANIMATED_TWEEN = 0x80,
    TAVIK_ANIM_ANIMATED_TWEEN_SYNCED = 0x100,
    TAVIK_ANIM_MIRRORED = 0x400,
    TAVIK_ANIM_ROOT_POSITION_NOT_TWEENED = 0x800,
    TAVIK_ANIM_ROOT_ROTATION_NOT_TWEENED = 0x1000,
};

class Tavik_AnimationStatus {
public:
    // The flag word. Game code reads finished, tween requested and tween out directly, so the bit
    // positions are part of the interface.
    static constexpr uint32_t FLAG_LOOPED = 0x80000000u;
    static constexpr uint32_t FLAG_TWEENING_IN = 0x40000000u;
    static constexpr uint32_t FLAG_TWEENING_OUT = 0x20000000u;
    static constexpr uint32_t FLAG_REVERSE = 0x10000000u;
    static constexpr uint32_t FLAG_AUTO_REMOVE = 0x08000000u;
    static constexpr uint32_t FLAG_SYNC_TO_PRIMARY = 0x04000000u;
    static constexpr uint32_t FLAG_TWEEN_REQUESTED = 0x02000000u;
    static constexpr uint32_t FLAG_TWEEN_OUT_AT_END = 0x01000000u;
    static constexpr uint32_t FLAG_TWEEN_FROM_SNAPSHOT = 0x00800000u;
    static constexpr uint32_t FLAG_ANIMATED_TWEEN = 0x00400000u;
    static constexpr uint32_t FLAG_ROOT_POSITION_NOT_TWEENED = 0x00200000u;
    static constexpr uint32_t FLAG_ROOT_ROTATION_NOT_TWEENED = 0x00100000u;
    static constexpr uint32_t FLAG_FINISHED = 0x00080000u;
    static constexpr uint32_t FLAG_PRIMARY = 0x00040000u;
    static constexpr uint32_t FLAG_PAUSED = 0x00020000u;
    static constexpr uint32_t FLAG_MIRRORED = 0x00008000u;
    static constexpr uint32_t WRAP_COUNT_SHIFT = 13;
    static constexpr uint32_t WRAP_COUNT_MASK = 0x00006000u;
    static constexpr uint32_t HANDLE_SHIFT = 5;
    static constexpr uint32_t HANDLE_MASK = 0x00001FE0u;
    static constexpr uint32_t PRIORITY_SHIFT = 1;
    static constexpr uint32_t PRIORITY_MASK = 0x0000001Eu;

    // Clears a freshly allocated record: no clip, times and weights 0, no next, flag word 0.
    void PreInitialise();
    // Starts the clip (null plays nothing). Keeps the primary bit and the handle.
    void Initialise(const Tavik_Hierarchy_Anim* clip, int mode, float tweenDuration);
    // Copies the other status's time, previous time and wrap count.
    void SyncTimer(const Tavik_AnimationStatus* other);
    // One timer step of dt seconds; a synchronised status copies the primary's timer.
    void UpdateTimer(float dt, const Tavik_AnimationStatus* primary);

    // The OR of the clip's frame flags crossed by the last step.
    uint32_t GetFlagsForLastFrame() const;
    // Plays the clip's sound events crossed by the last step through the instance.
    void PlaySoundsForLastFrame(const Tavik_Animation* instance) const;

    // Setting looped also clears finished, so a finished status plays on.
    void SetLooped(bool looped);
    bool GetLooped() const { return (m_uFlags & FLAG_LOOPED) != 0; }
    void SetAutoRemove(bool autoRemove);
    void SetTweenOut(bool tweenOut);
    void SetAnimDuration(float duration) { m_fDuration = duration; }
    void SetTweenDuration(float duration) { m_fTweenDuration = duration; }
    void SetTimeDelay(float delay) { m_fTimeDelay = delay; }
    // Plays to the given end (looped and finished cleared); the timer runs backwards when the end lies
    // behind the current time.
    void SetEndTime(float endTime);
    // Retimes the clip so that its recorded ground speed becomes the given one.
    void SetAnimDurationBySpeed(const Tavik_Hierarchy_Skin* skin, float speed);

    // Root-motion velocity of the clip at the current time; false without a clip or output.
    bool GetVelocity(const Tavik_Hierarchy_Skin* skin, Tavik_Vector_3* velocity) const;
    // Root offset of the clip's movement track at the current time; either output may be null.
    bool GetMovementOffset(const Tavik_Hierarchy_Skin* skin, Tavik_Vector_3* position, Tavik_Quat* rotation) const;

    // One bone's sample tweened from the snapshot pose of the tween store being evaluated.
    void Interpolate_Tween(int bone, int clipBone, bool rescale, Tavik_Quat& rotation, Tavik_Vector_3& position) const;
    // Blends this status into the output frames of the tween store being evaluated, bones firstBone to
    // lastBone inclusive (the bone evaluation sets the current skin and tween store first).
    void UpdateBones(int firstBone, int lastBone) const;

    // Flag-word fields.
    int GetHandle() const { return int((m_uFlags & HANDLE_MASK) >> HANDLE_SHIFT); }
    void SetHandle(int handle) {
        m_uFlags = (m_uFlags & ~HANDLE_MASK) | ((uint32_t(handle) << HANDLE_SHIFT) & HANDLE_MASK);
    }
    // Signed four bits, -8 to 7.
    int GetPriority() const {
        const int raw = int((m_uFlags & PRIORITY_MASK) >> PRIORITY_SHIFT);
        return raw >= 8 ? raw - 16 : raw;
    }
    void SetPriority(int priority) {
        m_uFlags = (m_uFlags & ~PRIORITY_MASK) | ((uint32_t(priority) << PRIORITY_SHIFT) & PRIORITY_MASK);
    }
    // 0 no wrap, 1 wrapped once, 2 wrapped more than once (or the loop section is empty).
    uint32_t GetWrapCount() const { return (m_uFlags & WRAP_COUNT_MASK) >> WRAP_COUNT_SHIFT; }
    bool IsPrimary() const { return (m_uFlags & FLAG_PRIMARY) != 0; }
    bool HasFinished() const { return (m_uFlags & FLAG_FINISHED) != 0; }
    bool IsPaused() const { return (m_uFlags & FLAG_PAUSED) != 0; }
    void SetPaused(bool paused);
    bool IsReversed() const { return (m_uFlags & FLAG_REVERSE) != 0; }
    bool IsMirrored() const { return (m_uFlags & FLAG_MIRRORED) != 0; }
    // Tweening in or out.
    bool IsTweening() const { return (m_uFlags & (FLAG_TWEENING_IN | FLAG_TWEENING_OUT)) != 0; }
    bool IsTweeningIn() const { return (m_uFlags & FLAG_TWEENING_IN) != 0; }
    bool IsTweeningOut() const { return (m_uFlags & FLAG_TWEENING_OUT) != 0; }
    bool IsAnimatedTween() const { return (m_uFlags & FLAG_ANIMATED_TWEEN) != 0; }
    bool TweensFromSnapshot() const { return (m_uFlags & FLAG_TWEEN_FROM_SNAPSHOT) != 0; }

    const Tavik_Hierarchy_Anim* GetAnim() const { return m_pxAnim; }
    float GetTime() const { return m_fTime; }
    float GetPreviousTime() const { return m_fPreviousTime; }
    float GetEndTime() const { return m_fEndTime; }
    float GetWeight() const { return m_fWeight; }
    float GetTweenWeight() const { return m_fTweenWeight; }
    float GetDuration() const { return m_fDuration; }
    float GetTimeDelay() const { return m_fTimeDelay; }
    float GetTweenDuration() const { return m_fTweenDuration; }

    // Fields in record order; the instance and the bone evaluation work on them directly.
    const Tavik_Hierarchy_Anim* m_pxAnim = nullptr;
    float m_fTime = 0.0f;  // 0 is the first frame, 1 the last
    float m_fTweenWeight = 0.0f;
    float m_fPreviousTime = 0.0f;
    // Where a non-looped status stops; beyond 1 (below 0 reversed) it plays on through the loop section.
    float m_fEndTime = 0.0f;
    float m_fTweenDuration = 0.0f;  // seconds
    float m_fTimeDelay = 0.0f;      // seconds before the timer starts
    float m_fWeight = 0.0f;
    float m_fDuration = 0.0f;  // seconds for one pass through the clip
    Tavik_AnimationStatus* m_pxNext = nullptr;
    uint32_t m_uFlags = 0;

private:
    // Held: tweening without an animated tween, so the timer stands still.
    bool IsHeld() const { return IsTweening() && !IsAnimatedTween(); }
    // Whether the last step crossed an event at the given clip time.
    bool WasCrossedLastStep(float eventTime) const;
    // The bone's sample (the first key as stored at time 0 when asked), rescaled to the skin's bone
    // length when asked.
    void SampleBone(int clipBone, bool firstKeyAtStart, bool rescale, Tavik_Quat& rotation,
                    Tavik_Vector_3& position) const;
};
