// The play calls of an animation instance: the primary clip with or without a tween, animated tweens
// that keep older primaries fading out, playing to a position, one-shots by handle and priority, and the
// per-handle timer accessors. Every call keeps the list order: fading older primaries, the primary, then
// one-shots in ascending priority.
#include "engine/animation/Tavik_Animation.h"

#include <cmath>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_GetHashID.h"

namespace {

// Used where the caller gives no duration: the StartAnim overloads with a bool tween, and
// one-shots.
constexpr float kDefaultTweenTime = 0.2f;
// An animated tween back to a clip that is still fading out picks it up again when it stands this close
// to the requested start.
constexpr float kReuseTimeWindow = 0.05f;

// Bits the primary never uses.
constexpr int kPrimaryIgnoredModes = TAVIK_ANIM_AUTO_REMOVE | TAVIK_ANIM_SYNC_TO_PRIMARY | TAVIK_ANIM_TWEEN_OUT;
// Either bit makes StartPrimary keep the old primary under the new one instead of overwriting it;
// the synced bit also ties the two timers together.
constexpr int kAnimatedTweenModes = TAVIK_ANIM_ANIMATED_TWEEN | TAVIK_ANIM_ANIMATED_TWEEN_SYNCED;

const Tavik_Hierarchy_Anim* FindClip(unsigned int hash) {
    // Null stands both for hash 0 and for a hash the handler does not find, so a caller that
    // treats them differently must look at the hash as well.
    return hash != 0 ? Tavik_Animation_System::s_xHandler.GetAnimationByHash(hash) : nullptr;
}

int PlayMode(bool looped, bool tween, bool reverse) {
    return (looped ? TAVIK_ANIM_LOOPED : 0) | (tween ? TAVIK_ANIM_TWEEN : 0) | (reverse ? TAVIK_ANIM_REVERSE : 0);
}

// Unless the mode loops, the timer runs backwards exactly when the end lies behind the start.
int DirectionForRange(int mode, float start, float end) {
    // A looping clip has no end to head for, so the caller's own reverse bit stands.
    if (mode & TAVIK_ANIM_LOOPED) {
        return mode;
    }
    // Overrides the caller's reverse bit both ways: 0.8 to 0.2 sets it, 0.2 to 0.8 clears it, and
    // so does an equal start and end.
    return end < start ? (mode | TAVIK_ANIM_REVERSE) : (mode & ~TAVIK_ANIM_REVERSE);
}

}  // namespace

// ---- Playing the primary ----------------------------------------------------------------------------------------

void Tavik_Animation::StartAnim(const char* name, bool looped, bool tween, bool reverse) {
    if (name != nullptr) {
        StartAnim(Tavik_GetHashID(name), looped, tween, reverse);
    }
}

void Tavik_Animation::StartAnim(unsigned int hash, bool looped, bool tween, bool reverse) {
    // The type of the third argument picks the overload: a bool tween comes here and uses the
    // default time, a float is taken as a duration.
    StartAnim2(hash, PlayMode(looped, tween, reverse), kDefaultTweenTime, 0.0f);
}

void Tavik_Animation::StartAnim(const char* name, bool looped, float tweenTime, bool reverse, float delay) {
    if (name != nullptr) {
        StartAnim(Tavik_GetHashID(name), looped, tweenTime, reverse, delay);
    }
}

void Tavik_Animation::StartAnim(unsigned int hash, bool looped, float tweenTime, bool reverse, float delay) {
    // A tween time of zero or less leaves the tween bit out, so the clip starts without a blend.
    StartAnim2(hash, PlayMode(looped, tweenTime > 0.0f, reverse), tweenTime, delay);
}

void Tavik_Animation::StartAnim2(const char* name, int mode, float tweenTime, float delay) {
    if (name != nullptr) {
        StartAnim2(Tavik_GetHashID(name), mode, tweenTime, delay);
    }
}

void Tavik_Animation::StartAnim2(unsigned int hash, int mode, float tweenTime, float delay) {
    if (m_pxSkin == nullptr || m_pxPrimaryStatus == nullptr) {
        return;
    }
    // Cleared before anything reads the mode, so a caller's one-shot bits cannot reach the
    // primary.
    mode &= ~kPrimaryIgnoredModes;
    const Tavik_Hierarchy_Anim* const clip = FindClip(hash);
    // An unknown name leaves the current clip playing; hash 0 asks for no clip at all.
    if (clip == nullptr && hash != 0) {
        return;
    }
    // The start position, 1 for reverse and 0 for forward, serves only to judge whether a clip
    // still fading out can be picked up again; it is not written to the timer from here.
    StartPrimary(clip, mode, tweenTime, (mode & TAVIK_ANIM_REVERSE) ? 1.0f : 0.0f, true, delay);
}

void Tavik_Animation::StartPrimary(const Tavik_Hierarchy_Anim* clip, int mode, float tweenTime, float start,
                                   bool writeDelay, float delay) {
    // Read before the insertion and Initialise, because the first can make another status the
    // primary and a synced tween needs the time of the old one.
    const float oldTime = m_pxPrimaryStatus->m_fTime;
    float startWeight = 0.0f;
    if (mode & kAnimatedTweenModes) {
        // May move m_pxPrimaryStatus to another status. The weight returned is what the clip
        // already contributes to the pose, 0 for a new one.
        startWeight = InsertPrimaryAnimationForAnimatedTween(clip, start, mode);
        if (m_pxPrimaryStatus == m_pxStatusList) {
            // Nothing older to fade over: the clip starts at once.
            mode &= ~(TAVIK_ANIM_TWEEN | kAnimatedTweenModes);
            tweenTime = 0.0f;
        }
    }
    // Fetched only now, after the insertion may have replaced the primary.
    Tavik_AnimationStatus* const primary = m_pxPrimaryStatus;
    primary->Initialise(clip, mode, tweenTime);
    // PlayAnimToPos passes false here and keeps the delay that Initialise leaves.
    if (writeDelay) {
        primary->m_fTimeDelay = delay;
    }
    if (primary->IsAnimatedTween()) {
        // Written after Initialise so that a clip picked up again continues from the weight it
        // showed instead of fading in from nothing.
        primary->m_fTweenWeight = startWeight;
        const bool synced = (mode & TAVIK_ANIM_ANIMATED_TWEEN_SYNCED) != 0;
        // Everything in front of the primary is an older primary fading out. Each gets its sync
        // flag set or cleared afresh, since it may still hold the choice of an earlier tween.
        for (Tavik_AnimationStatus* older = m_pxStatusList; older != nullptr && older != primary;
             older = older->m_pxNext) {
            if (synced) {
                older->m_uFlags |= Tavik_AnimationStatus::FLAG_SYNC_TO_PRIMARY;
            } else {
                older->m_uFlags &= ~Tavik_AnimationStatus::FLAG_SYNC_TO_PRIMARY;
            }
        }
        // The new clip takes over at the old primary's time, so the two stay in step while they
        // blend.
        if (synced) {
            primary->m_fTime = oldTime;
            primary->m_fPreviousTime = oldTime;
        }
    }
    if (primary->IsTweening() && primary->TweensFromSnapshot()) {
        // The tween starts from the pose last evaluated.
        m_xTweenStore.SnapshotTween();
    }
}

float Tavik_Animation::InsertPrimaryAnimationForAnimatedTween(const Tavik_Hierarchy_Anim* clip, float start, int mode) {
    Tavik_AnimationStatus* const primary = m_pxPrimaryStatus;
    // With no clip to fade from, or with a primary whose own animated tween still has weight 0 and
    // so shows nothing, no status is added and the caller reuses the primary in place.
    if (primary == nullptr || primary->m_pxAnim == nullptr ||
        (primary->IsAnimatedTween() && primary->m_fTweenWeight == 0.0f)) {
        return 0.0f;
    }

    // The unsynced mode picks the clip up wherever it stands. Otherwise it must be within 0.05 of
    // the start: with start 0, a clip at 0.03 is reused and one at 0.06 is not.
    const bool anyTime = (mode & TAVIK_ANIM_ANIMATED_TWEEN) != 0;
    Tavik_AnimationStatus* reuse = nullptr;
    Tavik_AnimationStatus* beforeReuse = nullptr;
    for (Tavik_AnimationStatus *status = m_pxStatusList, *previous = nullptr; status != nullptr;
         previous = status, status = status->m_pxNext) {
        // A status blending in from a snapshot is passed over, because its pose depends on that
        // snapshot as well as on its clip.
        if (status->m_pxAnim == clip && !(status->IsTweening() && status->TweensFromSnapshot()) &&
            (anyTime || std::fabs(status->m_fTime - start) <= kReuseTimeWindow)) {
            reuse = status;
            beforeReuse = previous;
            break;
        }
        // Tested after the match, so the primary itself can be reused while the one-shots behind
        // it are never considered.
        if (status == primary) {
            break;
        }
    }

    float weight = 0.0f;
    Tavik_AnimationStatus* incoming;
    if (reuse != nullptr) {
        weight = reuse->IsTweeningIn() ? reuse->m_fTweenWeight : 1.0f;
        // The clip is already the primary, so the list stays as it is and StartPrimary restarts it
        // at this weight.
        if (reuse == primary) {
            return weight;
        }
        // The weight it shows under the statuses fading in over it.
        for (Tavik_AnimationStatus* above = reuse->m_pxNext; above != nullptr; above = above->m_pxNext) {
            // Each status fading in covers its share of what lies below, and one fully in covers
            // everything. A clip at 1 under tween weights 0.5 and 0.25 shows 1 * 0.5 * 0.75 =
            // 0.375.
            weight *= above->IsTweeningIn() ? 1.0f - above->m_fTweenWeight : 0.0f;
            if (above == primary) {
                break;
            }
        }
        // Also keeps the division below from dividing by zero. A weight of 1 means that those
        // above show nothing, so they need no rescaling.
        if (weight < 1.0f) {
            // Taking it out from under them: rescale them so the pose does not jump.
            for (Tavik_AnimationStatus* above = reuse->m_pxNext; above != nullptr; above = above->m_pxNext) {
                if (above->IsTweeningIn()) {
                    // Example: a full clip under a primary at 0.25 shows 0.75. The primary becomes
                    // 0.25 / 0.25 = 1, and with the reused clip back on top at 0.75 it shows 0.25
                    // again.
                    float rescaled = above->m_fTweenWeight / (1.0f - weight);
                    rescaled = rescaled < 0.0f ? 0.0f : (rescaled > 1.0f ? 1.0f : rescaled);
                    above->m_fTweenWeight = rescaled;
                }
                if (above == primary) {
                    break;
                }
            }
        }
        // Unlinked here and linked in again behind the old primary below; without a predecessor it
        // was the head of the list.
        if (beforeReuse != nullptr) {
            beforeReuse->m_pxNext = reuse->m_pxNext;
        } else {
            m_pxStatusList = reuse->m_pxNext;
        }
        incoming = reuse;
    } else {
        // Both failures below return before the list is touched, so the current primary remains
        // and StartPrimary gives it the new clip directly.
        const int handle = GetNewAnimationHandle();
        if (handle < 0) {
            return 0.0f;
        }
        incoming = AllocateStatus();
        if (incoming == nullptr) {
            return 0.0f;
        }
        incoming->SetHandle(handle);
    }

    // Directly behind the old primary, which keeps the fading primaries in front and the one-shots
    // after it.
    incoming->m_pxNext = primary->m_pxNext;
    primary->m_pxNext = incoming;
    // The old primary fades out under the new one and takes its handle.
    primary->m_uFlags &= ~Tavik_AnimationStatus::FLAG_PRIMARY;
    // Must come before the incoming handle is set to 0: read afterwards it would give both
    // statuses handle 0, and FindStatus would return the older one as the primary.
    primary->SetHandle(incoming->GetHandle());
    incoming->m_uFlags |= Tavik_AnimationStatus::FLAG_PRIMARY;
    incoming->SetHandle(0);
    m_pxPrimaryStatus = incoming;
    return weight;
}

void Tavik_Animation::PlayAnimToPos(const char* name, float start, float end, int mode, float tweenTime) {
    if (name != nullptr) {
        PlayAnimToPos(Tavik_GetHashID(name), start, end, mode, tweenTime);
    }
}

void Tavik_Animation::PlayAnimToPos(unsigned int hash, float start, float end, int mode, float tweenTime) {
    if (m_pxSkin == nullptr || m_pxPrimaryStatus == nullptr) {
        return;
    }
    mode &= ~kPrimaryIgnoredModes;
    // Done before the direction is worked out, so that it follows from where the clip will really
    // begin: with the primary at 0.7 and an end of 0.3 it runs backwards.
    if (mode & TAVIK_ANIM_ANIMATED_TWEEN_SYNCED) {
        start = m_pxPrimaryStatus->m_fTime;
    }
    mode = DirectionForRange(mode, start, end);
    const Tavik_Hierarchy_Anim* const clip = FindClip(hash);
    // Unlike StartAnim2, hash 0 is ignored here as well and does not clear the primary.
    if (clip == nullptr) {
        return;
    }
    StartPrimary(clip, mode, tweenTime, start, false, 0.0f);
    // Fetched again because StartPrimary may have made another status the primary. Both times get
    // the start, so no played stretch lies between them.
    Tavik_AnimationStatus* const primary = m_pxPrimaryStatus;
    primary->m_fTime = start;
    primary->m_fPreviousTime = start;
    // A looping clip has no use for the end position, so the value from Initialise stays.
    if (!(mode & TAVIK_ANIM_LOOPED)) {
        primary->m_fEndTime = end;
    }
}

void Tavik_Animation::PlayAnimToPos(unsigned int hash, float end, float tweenTime, bool) {
    if (m_pxSkin == nullptr || m_pxPrimaryStatus == nullptr) {
        return;
    }
    const Tavik_Hierarchy_Anim* const clip = FindClip(hash);
    if (clip == nullptr) {
        return;
    }
    Tavik_AnimationStatus* const primary = m_pxPrimaryStatus;
    // The clip replaces the one in the current primary directly: no older primary is kept fading,
    // and the mode holds at most the tween bit, so neither looping nor reverse is requested.
    primary->Initialise(clip, tweenTime > 0.0f ? TAVIK_ANIM_TWEEN : 0, tweenTime);
    if (primary->IsTweening() && primary->TweensFromSnapshot()) {
        m_xTweenStore.SnapshotTween();
    }
    // Follows Initialise, which would otherwise be free to overwrite it.
    primary->m_fEndTime = end;
}

// ---- One-shots --------------------------------------------------------------------------------------------------

int Tavik_Animation::InsertOneShot(const Tavik_Hierarchy_Anim* clip) {
    if (clip == nullptr || m_pxPrimaryStatus == nullptr) {
        return -1;
    }
    // The number is not reserved by this call: it counts as taken only once a status in the list
    // carries it, so the early returns below have nothing to give back.
    const int handle = GetNewAnimationHandle();
    if (handle < 0) {
        return -1;
    }
    // A new one-shot has priority 0: behind every one-shot of priority 0 or less, in front of the rest.
    Tavik_AnimationStatus* place = m_pxPrimaryStatus;
    // Starting at the primary keeps one-shots out of the fading primaries in front of it. With
    // priorities -2, 0 and 3 behind the primary, the new one lands between 0 and 3.
    while (place->m_pxNext != nullptr && place->m_pxNext->GetPriority() <= 0) {
        place = place->m_pxNext;
    }
    Tavik_AnimationStatus* const status = AllocateStatus();
    if (status == nullptr) {
        return -1;
    }
    status->SetHandle(handle);
    // The new status takes over the rest of the list before its predecessor points to it,
    // otherwise the one-shots behind would be lost.
    status->m_pxNext = place->m_pxNext;
    place->m_pxNext = status;
    return handle;
}

int Tavik_Animation::AddOneShotAnim2(const char* name, float weight, int mode, float delay) {
    return name != nullptr ? AddOneShotAnim2(Tavik_GetHashID(name), weight, mode, delay) : -1;
}

int Tavik_Animation::AddOneShotAnim2(unsigned int hash, float weight, int mode, float delay) {
    const Tavik_Hierarchy_Anim* const clip = FindClip(hash);
    // Checked before InsertOneShot, so that a failure leaves no half set up status in the list.
    if (clip == nullptr || m_pxSkin == nullptr) {
        return -1;
    }
    const int handle = InsertOneShot(clip);
    if (handle < 0) {
        return -1;
    }
    // Cannot be null: InsertOneShot has just linked a status under this handle.
    Tavik_AnimationStatus* const status = FindStatus(handle);
    // A one-shot that asks for a tween always tweens for the default time.
    status->Initialise(clip, mode, kDefaultTweenTime);
    // Weight and delay go in after Initialise, which sets the status up for the clip.
    status->m_fWeight = weight;
    status->m_fTimeDelay = delay;
    // Puts the timer in step with the primary at once, before the first update.
    if (status->m_uFlags & Tavik_AnimationStatus::FLAG_SYNC_TO_PRIMARY) {
        status->SyncTimer(m_pxPrimaryStatus);
    }
    return handle;
}

int Tavik_Animation::PlayOneShotAnimToPos(const char* name, float weight, float start, float end, int mode) {
    return name != nullptr ? PlayOneShotAnimToPos(Tavik_GetHashID(name), weight, start, end, mode) : -1;
}

int Tavik_Animation::PlayOneShotAnimToPos(unsigned int hash, float weight, float start, float end, int mode) {
    const Tavik_Hierarchy_Anim* const clip = FindClip(hash);
    if (clip == nullptr) {
        return -1;
    }
    // The one-shot has to run through its own range from start to end, so it neither follows the
    // primary's timer nor blends in.
    mode &= ~(TAVIK_ANIM_TWEEN | TAVIK_ANIM_SYNC_TO_PRIMARY);
    mode = DirectionForRange(mode, start, end);
    const int handle = InsertOneShot(clip);
    if (handle < 0) {
        return -1;
    }
    Tavik_AnimationStatus* const status = FindStatus(handle);
    status->Initialise(clip, mode, kDefaultTweenTime);
    status->m_fWeight = weight;
    // As for the primary, both times move together so that the jump to the start does not count as
    // played.
    status->m_fTime = start;
    status->m_fPreviousTime = start;
    if (!(mode & TAVIK_ANIM_LOOPED)) {
        status->m_fEndTime = end;
    }
    return handle;
}

int Tavik_Animation::GetNewAnimationHandle() const {
    // Indexed by handle, so each status in the list must hold one from 0 to MAX_HANDLE.
    bool used[MAX_HANDLE + 1] = {};
    int largest = -1;
    for (const Tavik_AnimationStatus* status = m_pxStatusList; status != nullptr; status = status->m_pxNext) {
        const int handle = status->GetHandle();
        used[handle] = true;
        if (handle > largest) {
            largest = handle;
        }
    }
    // Counts on from the largest handle in use rather than filling gaps: 0, 1 and 3 give 4, so a
    // freed 2 is not handed out straight away to confuse a caller still holding it. An empty list
    // gives 0.
    if (largest < MAX_HANDLE) {
        return largest + 1;
    }
    // Reached once MAX_HANDLE itself is in use; now the lowest gap is taken, and with no gap left
    // the caller gets -1.
    for (int handle = 0; handle <= MAX_HANDLE; ++handle) {
        if (!used[handle]) {
            return handle;
        }
    }
    return -1;
}

void Tavik_Animation::RemoveOneShotAnim(int handle) {
    // Handle 0 is the primary, which must stay because m_pxPrimaryStatus points to it. An older
    // primary fading out has a handle of its own and can be removed here.
    if (handle <= 0 || handle > MAX_HANDLE) {
        return;
    }
    if (Tavik_AnimationStatus* const status = FindStatus(handle)) {
        RemoveStatus(status);
    }
}

void Tavik_Animation::RemoveAllOneShotAnims() {
    for (Tavik_AnimationStatus* status = m_pxStatusList; status != nullptr;) {
        // Read first, as the status may be gone after RemoveStatus.
        Tavik_AnimationStatus* const next = status->m_pxNext;
        // The handle alone decides, so older primaries still fading out are removed together with
        // the one-shots.
        if (status->GetHandle() != 0) {
            RemoveStatus(status);
        }
        status = next;
    }
}

void Tavik_Animation::ChangeOneShotAnimWeighting(int handle, float weight) {
    // An unknown handle is ignored, and 0 changes the weight of the primary.
    if (Tavik_AnimationStatus* const status = FindStatus(handle)) {
        status->m_fWeight = weight;
    }
}

void Tavik_Animation::ChangeOneShotAnimPriority(int handle, int priority) {
    if (m_pxPrimaryStatus == nullptr) {
        return;
    }
    // Clamped before the search, so the place found agrees with the value stored: a request for 12
    // is filed as 7.
    priority = priority < -8 ? -8 : (priority > 7 ? 7 : priority);
    // Only one-shots move: the primary and the older primaries in front of it are never found here.
    Tavik_AnimationStatus* beforeMoving = m_pxPrimaryStatus;
    Tavik_AnimationStatus* moving = m_pxPrimaryStatus->m_pxNext;
    // The predecessor is kept because the list is singly linked and the status has to be cut out
    // behind it.
    while (moving != nullptr && moving->GetHandle() != handle) {
        beforeMoving = moving;
        moving = moving->m_pxNext;
    }
    if (moving == nullptr) {
        return;
    }
    Tavik_AnimationStatus* place = m_pxPrimaryStatus;
    // Goes past equal priorities, so the moved one-shot ends up last of its group: moving the
    // first of 0, 0, 2 to priority 0 puts it behind the second.
    while (place->m_pxNext != nullptr && place->m_pxNext->GetPriority() <= priority) {
        place = place->m_pxNext;
    }
    // Changed after the search, which still sees the old value where the status stands now, and
    // before the early return, since the priority may change without a move.
    moving->SetPriority(priority);
    // Already in the right place. Relinking with place equal to moving would make the status point
    // to itself and turn the list into an endless loop.
    if (place == moving || place == beforeMoving) {
        return;
    }
    beforeMoving->m_pxNext = moving->m_pxNext;
    moving->m_pxNext = place->m_pxNext;
    place->m_pxNext = moving;
}

unsigned int Tavik_Animation::GetFlagsForLastFrame(int handle) const {
    const Tavik_AnimationStatus* const status = FindStatus(handle);
    // An unknown handle gives no flags, the same answer as a clip that raised none.
    return status != nullptr ? status->GetFlagsForLastFrame() : 0u;
}

unsigned int Tavik_Animation::GetFlagsForAllAnimsLastFrame(bool includeTweeningOut) const {
    unsigned int flags = 0;
    for (const Tavik_AnimationStatus* status = m_pxStatusList; status != nullptr; status = status->m_pxNext) {
        // Clips on their way out are left out unless asked for, so that events of a clip being
        // replaced need not mix with those of its successor.
        if (status->IsTweeningOut() && !includeTweeningOut) {
            continue;
        }
        flags |= status->GetFlagsForLastFrame();
    }
    return flags;
}

// ---- Per-handle timers --------------------------------------------------------------------------------------------

Tavik_AnimationStatus* Tavik_Animation::FindStatus(int handle) const {
    // The range test rejects the -1 of a failed one-shot call, so its result can be passed on
    // unchecked to the accessors below. The list is searched from the front, and handle 0 finds
    // the primary.
    if (handle < 0 || handle > MAX_HANDLE) {
        return nullptr;
    }
    for (Tavik_AnimationStatus* status = m_pxStatusList; status != nullptr; status = status->m_pxNext) {
        if (status->GetHandle() == handle) {
            return status;
        }
    }
    return nullptr;
}

float Tavik_Animation::GetTimer(int handle) const {
    const Tavik_AnimationStatus* const status = FindStatus(handle);
    // A missing status reads as 0, which a clip at its start returns too.
    return status != nullptr ? status->m_fTime : 0.0f;
}

void Tavik_Animation::SetTimer(float time, int handle) {
    if (Tavik_AnimationStatus* const status = FindStatus(handle)) {
        // Moving both times makes this a jump: the stretch skipped over does not lie between the
        // previous time and the current one.
        status->m_fTime = time;
        status->m_fPreviousTime = time;
    }
}

void Tavik_Animation::SetLooped(bool looped, int handle) {
    // Like the other setters here, it does nothing when the handle has no status, so a handle may
    // outlive its one-shot.
    if (Tavik_AnimationStatus* const status = FindStatus(handle)) {
        status->SetLooped(looped);
    }
}

bool Tavik_Animation::GetLooped(int handle) const {
    const Tavik_AnimationStatus* const status = FindStatus(handle);
    return status != nullptr && status->GetLooped();
}

void Tavik_Animation::SetAutoRemove(bool autoRemove, int handle) {
    if (Tavik_AnimationStatus* const status = FindStatus(handle)) {
        status->SetAutoRemove(autoRemove);
    }
}

void Tavik_Animation::SetPaused(bool paused, int handle) {
    if (Tavik_AnimationStatus* const status = FindStatus(handle)) {
        status->SetPaused(paused);
    }
}

bool Tavik_Animation::GetPaused(int handle) const {
    const Tavik_AnimationStatus* const status = FindStatus(handle);
    return status != nullptr && status->IsPaused();
}

void Tavik_Animation::SetAnimDuration(float duration, int handle) {
    if (Tavik_AnimationStatus* const status = FindStatus(handle)) {
        status->SetAnimDuration(duration);
    }
}

void Tavik_Animation::SetAnimDurationBySpeed(float speed, int handle) {
    if (Tavik_AnimationStatus* const status = FindStatus(handle)) {
        // Passes the skin along with the speed, which the plain duration setter does not need.
        status->SetAnimDurationBySpeed(m_pxSkin, speed);
    }
}

void Tavik_Animation::SetTweenOut(bool tweenOut, int handle) {
    if (Tavik_AnimationStatus* const status = FindStatus(handle)) {
        status->SetTweenOut(tweenOut);
    }
}

void Tavik_Animation::SetTweenDuration(float duration, int handle) {
    if (Tavik_AnimationStatus* const status = FindStatus(handle)) {
        status->SetTweenDuration(duration);
    }
}

void Tavik_Animation::SetTimeDelay(float delay, int handle) {
    if (Tavik_AnimationStatus* const status = FindStatus(handle)) {
        status->SetTimeDelay(delay);
    }
}

float Tavik_Animation::GetEndTime(int handle) const {
    const Tavik_AnimationStatus* const status = FindStatus(handle);
    return status != nullptr ? status->m_fEndTime : 0.0f;
}

bool Tavik_Animation::HasFinished(int handle) const {
    const Tavik_AnimationStatus* const status = FindStatus(handle);
    // A missing status counts as finished, so a caller waiting for a one-shot is released even
    // after it has been removed from the list.
    return status == nullptr || status->HasFinished();
}

void Tavik_Animation::SetEndTime(float endTime) {
    // Takes no handle and works on the primary alone.
    if (Tavik_AnimationStatus* const status = FindStatus(0)) {
        status->SetEndTime(endTime);
    }
}

unsigned int Tavik_Animation::GetPrimaryAnimHashID() const {
    if (m_pxPrimaryStatus == nullptr || m_pxPrimaryStatus->m_pxAnim == nullptr) {
        return 0;
    }
    const Tavik_Hierarchy_Anim* const clip = m_pxPrimaryStatus->m_pxAnim;
    const char* const name = clip->m_xName.GetText();
    // The hash is worked out from the name when there is one, and the stored hash serves clips
    // without a name. The caller sees 0 when no clip is playing.
    return name != nullptr ? Tavik_GetHashID(name) : clip->m_uNameHash;
}

bool Tavik_Animation::GetVelocity(Tavik_Vector_3* velocity) const {
    // Returns false without writing to velocity when there is no primary; otherwise the status
    // decides.
    return m_pxPrimaryStatus != nullptr && m_pxPrimaryStatus->GetVelocity(m_pxSkin, velocity);
}
