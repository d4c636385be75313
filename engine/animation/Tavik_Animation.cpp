/*
 * Builds, copies, advances, draws and tears down animated skin instances. Each frame Update draws
 * through Render and steps the clips through UpdateTimers, in an order the instance picks, then
 * lets the sounds of that step play. Clip state is a singly linked list of pool records in which
 * the primary may have older records in front of it, so code that edits the list must keep the
 * list head and the primary pointer in step. Frame stamps make timers and IK run once per frame
 * however often they are called. Attachments form a tree of further instances, which drawing,
 * sounds and tint pass down through.
 */
#include "engine/animation/Tavik_Animation.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Animation_IK_Solver.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Bone_Frame.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Lighting_Solution.h"
#include "engine/sound/Tavik_Sound_System.h"

namespace {

// Instances made together rebuild their module caches on different frames.
uint32_t s_uModuleCacheStagger = 0;

Tavik_Quat QuatFromOrientation(const Tavik_Matrix_3x3& orientation) {
    return Tavik_Bone_Frame::QuatFromMatrix(orientation);
}

// Hashes the skin's name text when it has any and falls back on the stored hash otherwise. A null
// skin gives 0, which SetSkin takes as a request for no skin, so the result can be passed on
// unchecked.
unsigned int SkinNameHash(const Tavik_Hierarchy_Skin* skin) {
    if (skin == nullptr) {
        return 0;
    }
    const char* const name = skin->m_xName.GetText();
    return name != nullptr ? Tavik_GetHashID(name) : skin->m_uNameHash;
}

}  // namespace

// PlaySound sends each record through this pointer. Setting it to null silences frame sounds
// without disturbing the timers.
Tavik_Animation::FrameSoundFunction Tavik_Animation::s_pfnFrameSoundFunction =
    &Tavik_Animation::PlayFrameSoundThroughSoundSystem;

void Tavik_Animation::PlayFrameSoundThroughSoundSystem(const Tavik_Hierarchy_Sound& record,
                                                       const Tavik_Vector_3& position) {
    const Tavik_Sound_ID id = Tavik_Sound_System::GetSoundIDFromHash(record.m_uSoundNameHash);
    if (id != 0) {
        Tavik_Sound_System::PlayOneShotSound(id, &position, record.m_fFarRadius, record.m_fNearRadius,
                                             record.m_fVolume, record.m_fPitch);
    }
}

// ---- Construction ---------------------------------------------------------------------------------------------

Tavik_Animation::Tavik_Animation(const char* skinName) { ConstructCommon(Tavik_GetHashID(skinName)); }

Tavik_Animation::Tavik_Animation(unsigned int skinHash) { ConstructCommon(skinHash); }

// The skin is chosen by hash before Copy runs, which is why Copy is told not to copy it. Only the
// primary status is taken over, not the one-shots. A null other gives an instance with no skin,
// since Copy then returns at once. Copy is virtual, but during construction this class's version
// runs even for a derived object.
Tavik_Animation::Tavik_Animation(const Tavik_Animation* other) {
    ConstructCommon(other != nullptr ? SkinNameHash(other->m_pxSkin) : 0);
    Copy(other, false, false, true);
}

// Initialise sizes the tween store from the skin that SetSkin has just chosen.
void Tavik_Animation::ConstructCommon(unsigned int skinHash) {
    SetSkin(skinHash);
    Initialise();
}

// The record is constructed in place in pool memory, so it must go back through FreeStatus and
// never through delete. The caller links it into a list and must cope with null when the pool is
// empty.
Tavik_AnimationStatus* Tavik_Animation::AllocateStatus() {
    void* const memory = Tavik_Animation_System::s_xAnimationStatusMempool.Allocate();
    if (memory == nullptr) {
        return nullptr;
    }
    Tavik_AnimationStatus* const status = new (memory) Tavik_AnimationStatus;
    status->PreInitialise();
    return status;
}

void Tavik_Animation::FreeStatus(Tavik_AnimationStatus* status) {
    if (status != nullptr) {
        Tavik_Animation_System::s_xAnimationStatusMempool.Release(status);
    }
}

// A status that is not in this instance's list is left alone, neither unlinked nor freed. After a
// successful call the caller's pointer refers to a released record.
void Tavik_Animation::RemoveStatus(Tavik_AnimationStatus* status) {
    Tavik_AnimationStatus* previous = nullptr;
    for (Tavik_AnimationStatus* current = m_pxStatusList; current != nullptr;
         previous = current, current = current->m_pxNext) {
        if (current != status) {
            continue;
        }
        if (previous != nullptr) {
            previous->m_pxNext = current->m_pxNext;
        } else {
            m_pxStatusList = current->m_pxNext;
        }
        // Cleared before the record goes back to the pool, so the primary pointer cannot refer to
        // a record that may be handed out again.
        if (current == m_pxPrimaryStatus) {
            m_pxPrimaryStatus = nullptr;
        }
        FreeStatus(current);
        return;
    }
}

void Tavik_Animation::Initialise() {
    // A second Initialise starts from nothing rather than losing the records it held.
    while (m_pxStatusList != nullptr) {
        Tavik_AnimationStatus* const next = m_pxStatusList->m_pxNext;
        FreeStatus(m_pxStatusList);
        m_pxStatusList = next;
    }
    // With the pool exhausted both list pointers stay null. UpdateTimers tolerates that, and Copy
    // tries again to allocate a record.
    Tavik_AnimationStatus* const primary = AllocateStatus();
    if (primary != nullptr) {
        primary->m_uFlags |= Tavik_AnimationStatus::FLAG_PRIMARY;
        primary->SetHandle(0);
    }
    m_pxStatusList = primary;
    m_pxPrimaryStatus = primary;

    m_xTweenStore.SetNumberOfBones(m_pxSkin != nullptr ? uint32_t(m_pxSkin->m_iNumBones) : 0u);

    m_bTimersBeforeRender = false;
    m_pxIKSolver = nullptr;
    // The all-ones stamps match no ordinary frame number, so the first UpdateTimers and UpdateIK
    // calls are not mistaken for repeats within a frame.
    m_uIKFrameStamp = 0xFFFFFFFFu;
    m_bIKEnabled = true;
    m_uTimersFrameStamp = 0xFFFFFFFFu;
    m_uBonesFrameStamp = 0xFFFFFFFFu;
    m_uOwnerGUID = NO_OWNER_GUID;
    m_fAlpha = 1.0f;
    m_iSkinTexture = -1;
    m_xPosition.Set(0.0f, 0.0f, 0.0f);
    m_xOrientation.SetIdentity();
    m_fGroundOffset = 0.0f;
    m_sGroundMaterial = -1;
    m_usInstanceFlags = 0;
    m_pxParent = nullptr;
    // The end marker in the first slot makes the cached module list empty.
    m_ausModuleCache[0] = MODULE_CACHE_END;
    // The stagger runs 0 to 7 and wraps. Nine instances made in frame 100 get expiries 100, 101
    // and so on up to 107, and the ninth gets 100 again, which spreads the rebuild cost.
    m_uModuleCacheExpiry = Tavik_Timers::s_uFrameNumber + s_uModuleCacheStagger;
    s_uModuleCacheStagger = (s_uModuleCacheStagger + 1) & 7u;
}

Tavik_Animation::~Tavik_Animation() {
    while (m_pxStatusList != nullptr) {
        Tavik_AnimationStatus* const next = m_pxStatusList->m_pxNext;
        FreeStatus(m_pxStatusList);
        m_pxStatusList = next;
    }
    m_pxPrimaryStatus = nullptr;

    if (m_pxParent != nullptr) {
        // The attachment that carries this instance may hang on the parent or on anything attached to it.
        Tavik_AnimationAttachment* carrier = nullptr;
        // Holds list heads still to be searched, in place of recursion. If the parent carries A
        // and B, and A carries C, the first pass checks A, pushes A's list, checks B, and the next
        // pass finds C.
        Tavik_AnimationAttachment* stack[64];
        int depth = 0;
        if (m_pxParent->m_pxAttachments != nullptr) {
            stack[depth++] = m_pxParent->m_pxAttachments;
        }
        while (depth > 0 && carrier == nullptr) {
            Tavik_AnimationAttachment* attachment = stack[--depth];
            for (; attachment != nullptr; attachment = attachment->m_pxNext) {
                const Tavik_Animation* const carried = attachment->GetAttachedAnimation();
                if (carried == this) {
                    carrier = attachment;
                    break;
                }
                if (carried != nullptr && carried->m_pxAttachments != nullptr && depth < 64) {
                    stack[depth++] = carried->m_pxAttachments;
                }
            }
        }
        if (carrier != nullptr) {
            // The carrier forgets this instance first: whether it is deleted by the unlinking or later with
            // its parent, it must not delete this instance a second time.
            carrier->OnAttachedAnimationDeleted();
            carrier->UnlinkAttachment();
        }
        m_pxParent = nullptr;
    }

    delete m_pxLightingSolution;
    m_pxLightingSolution = nullptr;

    while (m_pxAttachments != nullptr) {
        Tavik_AnimationAttachment* const head = m_pxAttachments;
        head->OnParentDeletion();
        // OnParentDeletion may already have taken the head off the list. Only pointer values are
        // compared here, so the test holds even if the attachment no longer exists.
        if (m_pxAttachments == head) {
            head->UnlinkAttachment();
        }
        // An attachment that failed to leave the list is let go, so the loop always ends.
        if (m_pxAttachments == head) {
            m_pxAttachments = head->m_pxNext;
        }
    }

    m_xTweenStore.DeleteTweenStore();
}

void Tavik_Animation::SetSkin(const char* name) { SetSkin(Tavik_GetHashID(name)); }

void Tavik_Animation::SetSkin(unsigned int hash, bool) {
    if (hash == 0) {
        m_pxSkin = nullptr;
        return;
    }
    Tavik_Hierarchy_Skin* const newSkin = Tavik_Animation_System::s_xHandler.GetSkinByHash(hash);
    Tavik_Hierarchy_Skin* const oldSkin = m_pxSkin;
    // Marker indices belong to one skin, so they are translated through the marker's name hash. A
    // marker at index 3 on the old skin whose name sits at index 5 on the new one becomes 5. With
    // either skin missing there is nothing to translate between and the indices stay as they are.
    if (oldSkin != nullptr && newSkin != nullptr) {
        // Attachments follow their marker by name onto the new skeleton.
        for (Tavik_AnimationAttachment* attachment = m_pxAttachments; attachment != nullptr;
             attachment = attachment->m_pxNext) {
            if (attachment->m_iMarker < 0) {
                continue;
            }
            uint32_t markerHash = 0;
            if (attachment->m_iMarker < oldSkin->m_iNumMarkers && oldSkin->m_pxMarkers != nullptr) {
                markerHash = oldSkin->m_pxMarkers[attachment->m_iMarker].m_uNameHash;
            }
            int32_t newIndex = 0;
            if (newSkin->GetMarkerPointIndex(markerHash, newIndex)) {
                attachment->m_iMarker = newIndex;
            }
        }
    }
    m_pxSkin = newSkin;
    // The bones were last evaluated for the previous skin, so their stamp must not pass for a
    // current one.
    m_uBonesFrameStamp = 0xFFFFFFFFu;
    // Going from 30 to 45 bones resizes the store, while going from 45 to 30 keeps room for 45.
    // Initialise, by contrast, sets the exact count.
    if (newSkin != nullptr && m_xTweenStore.GetNumberOfBones() < uint32_t(newSkin->m_iNumBones)) {
        m_xTweenStore.SetNumberOfBones(uint32_t(newSkin->m_iNumBones));
    }
}

void Tavik_Animation::Copy(const Tavik_Animation* other, bool copySkin, bool copyAllStatuses, bool copyAttachments) {
    // Copying from itself must stop here, because the steps below empty this instance's own lists
    // before reading the other's.
    if (other == nullptr || other == this) {
        return;
    }
    RemoveAllOneShotAnims();
    // The old attachments go even when copyAttachments is false, so the instance then ends up with
    // none.
    while (m_pxAttachments != nullptr) {
        Tavik_AnimationAttachment* const head = m_pxAttachments;
        head->UnlinkAttachment(true);
        if (m_pxAttachments == head) {
            m_pxAttachments = head->m_pxNext;
        }
    }

    // Must come before the bones stamp is copied below, because SetSkin resets that stamp. The
    // attachments are already gone, so no markers need translating.
    if (copySkin && m_pxSkin != other->m_pxSkin) {
        SetSkin(SkinNameHash(other->m_pxSkin));
    }

    // Taking over the stamp means a copy of an instance that has already advanced this frame does
    // not advance a second time.
    m_uTimersFrameStamp = other->m_uTimersFrameStamp;
    m_afRGB[0] = other->m_afRGB[0];
    m_afRGB[1] = other->m_afRGB[1];
    m_afRGB[2] = other->m_afRGB[2];
    m_fAlpha = other->m_fAlpha;
    m_iSkinTexture = other->m_iSkinTexture;
    m_xTextureAnimation = other->m_xTextureAnimation;
    m_xPosition = other->m_xPosition;
    m_xOrientation = other->m_xOrientation;
    m_usInstanceFlags = other->m_usInstanceFlags;
    // The stamp travels with the tween store copied on the next line, so it keeps describing the
    // frame of the pose held there.
    m_uBonesFrameStamp = other->m_uBonesFrameStamp;
    m_xTweenStore.Copy(&other->m_xTweenStore);

    if (m_pxStatusList == nullptr) {
        m_pxStatusList = AllocateStatus();
        if (m_pxStatusList == nullptr) {
            m_pxPrimaryStatus = nullptr;
            return;
        }
    }
    Tavik_AnimationStatus* const head = m_pxStatusList;
    const Tavik_AnimationStatus* const source = copyAllStatuses ? other->m_pxStatusList : other->m_pxPrimaryStatus;
    if (source != nullptr) {
        *head = *source;
    } else {
        head->PreInitialise();
        head->m_uFlags |= Tavik_AnimationStatus::FLAG_PRIMARY;
    }
    // The assignment above also copied the source's next pointer, which leads into the other
    // instance's list. Without this cut both instances would share, and later free, the same
    // records.
    head->m_pxNext = nullptr;
    if (copyAllStatuses && source != nullptr) {
        Tavik_AnimationStatus* tail = head;
        for (const Tavik_AnimationStatus* further = source->m_pxNext; further != nullptr; further = further->m_pxNext) {
            Tavik_AnimationStatus* const copy = AllocateStatus();
            // When the pool runs out, the copy keeps the statuses made so far. The list is
            // properly ended at every step, so stopping here is harmless to it.
            if (copy == nullptr) {
                break;
            }
            *copy = *further;
            copy->m_pxNext = nullptr;
            tail->m_pxNext = copy;
            tail = copy;
        }
    }
    // In a full copy the head need not be the primary, since older records can stand in front of
    // it, so the primary is found by its flag.
    m_pxPrimaryStatus = nullptr;
    for (Tavik_AnimationStatus* status = m_pxStatusList; status != nullptr; status = status->m_pxNext) {
        if (status->IsPrimary()) {
            m_pxPrimaryStatus = status;
            break;
        }
    }
    if (m_pxPrimaryStatus == nullptr) {
        // Every play call expects a primary: the head serves when the copy brought none.
        m_pxPrimaryStatus = head;
        head->m_uFlags |= Tavik_AnimationStatus::FLAG_PRIMARY;
        head->SetHandle(0);
    }

    if (copyAttachments && other->m_pxAttachments != nullptr) {
        m_pxAttachments = other->m_pxAttachments->Clone(this);
        for (Tavik_AnimationAttachment* attachment = m_pxAttachments; attachment != nullptr;
             attachment = attachment->m_pxNext) {
            // Both flags are set on each clone in this list, whether or not its source had them.
            attachment->m_uFlags |=
                Tavik_AnimationAttachment::FLAG_DELETE_ON_UNLINK | Tavik_AnimationAttachment::FLAG_OWNS_CARRIED;
        }
    }
}

// ---- Per frame ------------------------------------------------------------------------------------------------

void Tavik_Animation::UpdateTimers(float dt) {
    // Later calls in the same frame do nothing and their dt is ignored. An instance drawn twice in
    // frame 120 therefore moves its clips by one step, the first.
    if (m_uTimersFrameStamp == Tavik_Timers::s_uFrameNumber) {
        return;
    }
    m_uTimersFrameStamp = Tavik_Timers::s_uFrameNumber;
    if (dt == -1.0f) {
        dt = Tavik_Timers::s_fGameTime;
    }

    // The primary is advanced first because the other statuses are handed it and should see it at
    // this frame's time. The loop below skips it, so this pointer stays valid throughout.
    Tavik_AnimationStatus* const primary = m_pxPrimaryStatus;
    if (primary != nullptr) {
        primary->UpdateTimer(dt, primary);
    }
    for (Tavik_AnimationStatus* status = m_pxStatusList; status != nullptr;) {
        // Read before the update because RemoveStatus may release the current record.
        Tavik_AnimationStatus* const next = status->m_pxNext;
        if (status != primary) {
            status->UpdateTimer(dt, primary);
            // A finished status goes only if it asked for removal and has a handle other than 0.
            // Records with handle 0 in front of the primary are left to the covering step below.
            if (status->HasFinished() && (status->m_uFlags & Tavik_AnimationStatus::FLAG_AUTO_REMOVE) != 0 &&
                status->GetHandle() != 0) {
                RemoveStatus(status);
            }
        }
        status = next;
    }

    // Take a list A, B, primary. If A and the primary are tweening but B is not, B is the last
    // opaque one and only A is freed. If the primary is not tweening, A and B both go. If all
    // three are tweening, nothing is freed. The search stops at the primary, so one-shots behind
    // it never cover anything.
    if (primary != nullptr && primary != m_pxStatusList) {
        // Everything in front of the last status that shows fully (no animated tween running) is covered.
        Tavik_AnimationStatus* lastOpaque = nullptr;
        for (Tavik_AnimationStatus* status = m_pxStatusList; status != nullptr; status = status->m_pxNext) {
            if (!status->IsAnimatedTween()) {
                lastOpaque = status;
            }
            if (status == primary) {
                break;
            }
        }
        if (lastOpaque != nullptr) {
            // Whatever is freed here is the list head and lies in front of the primary, so moving
            // the head is enough and the primary pointer needs no change.
            while (m_pxStatusList != lastOpaque) {
                Tavik_AnimationStatus* const covered = m_pxStatusList;
                m_pxStatusList = covered->m_pxNext;
                FreeStatus(covered);
            }
        }
    }

    for (Tavik_AnimationAttachment* attachment = m_pxAttachments; attachment != nullptr;) {
        // Read first because unlinking may delete the attachment.
        Tavik_AnimationAttachment* const next = attachment->m_pxNext;
        attachment->Update(dt);
        if (attachment->NeedsDeleting()) {
            attachment->UnlinkAttachment(true);
        }
        attachment = next;
    }
}

void Tavik_Animation::Update(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation, float dt,
                             unsigned int renderFlags) {
    // Comparing stamps shows whether this very call advanced the timers. If the instance was
    // already advanced this frame, by another Update or a direct UpdateTimers, the stamp does not
    // change and the sounds are not played twice.
    const uint32_t stampBefore = m_uTimersFrameStamp;
    if (m_bTimersBeforeRender) {
        UpdateTimers(dt);
    }
    Render(position, orientation, renderFlags);
    if (!m_bTimersBeforeRender) {
        UpdateTimers(dt);
    }
    if (m_uTimersFrameStamp != stampBefore && (renderFlags & RENDER_NO_FRAME_SOUNDS) == 0) {
        PlaySoundsForLastFrame();
    }
}

void Tavik_Animation::Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                             unsigned int renderFlags) {
    // Compares squared distance, so the limit is 0.01 units: a move of 0.005 gives 0.000025 and
    // keeps the cached ground, a move of 0.02 gives 0.0004 and drops it. This must run before
    // m_xPosition is overwritten.
    if ((m_usInstanceFlags & INSTANCE_GROUND_CACHE_VALID) != 0 && position.SqdDistanceTo(m_xPosition) >= 0.0001f) {
        m_usInstanceFlags &= ~INSTANCE_GROUND_CACHE_VALID;
    }
    m_xPosition = position;
    m_xOrientation = QuatFromOrientation(orientation);

    if (m_usInstanceFlags & INSTANCE_NO_PROJECTED_SHADOW) {
        renderFlags |= RENDER_NO_PROJECTED_SHADOW;
    }
    if (m_usInstanceFlags & INSTANCE_NO_FRUSTUM_TEST) {
        renderFlags |= RENDER_NO_FRUSTUM_TEST;
    }
    Tavik_Hierarchy_System::RenderAnimation(this, position, orientation, renderFlags);
    // The flags now include those added from this instance's own settings, so attachments are
    // drawn with them too.
    for (Tavik_AnimationAttachment* attachment = m_pxAttachments; attachment != nullptr;
         attachment = attachment->m_pxNext) {
        attachment->Render(renderFlags);
    }
}

void Tavik_Animation::RenderShadow(const Tavik_Vector_3&, const Tavik_Matrix_3x3&, unsigned int) {}

void Tavik_Animation::UpdateIK() {
    if (m_pxIKSolver == nullptr || !m_bIKEnabled || m_uIKFrameStamp == Tavik_Timers::s_uFrameNumber) {
        return;
    }
    // Stamped only when the solver really runs, so IK switched on later in a frame still takes
    // effect in that frame. Stamping before the call also stops a nested UpdateIK from running the
    // solver again.
    m_uIKFrameStamp = Tavik_Timers::s_uFrameNumber;
    m_pxIKSolver->UpdateBones(*this);
}

// ---- Sounds ---------------------------------------------------------------------------------------------------

void Tavik_Animation::PlaySoundsForLastFrame() const {
    if (m_pxSkin != nullptr) {
        // Starts at the primary rather than the list head, so older primaries still fading out in
        // front of it make no sound. Without a primary, no status of this instance is heard.
        for (const Tavik_AnimationStatus* status = m_pxPrimaryStatus; status != nullptr; status = status->m_pxNext) {
            status->PlaySoundsForLastFrame(this);
        }
    }
    // Carried instances play their own sounds even when this one has no skin.
    for (const Tavik_AnimationAttachment* attachment = m_pxAttachments; attachment != nullptr;
         attachment = attachment->m_pxNext) {
        if (const Tavik_Animation* const carried = attachment->GetAttachedAnimation()) {
            carried->PlaySoundsForLastFrame();
        }
    }
}

void Tavik_Animation::PlaySound(int soundIndex, const Tavik_Hierarchy_Anim& clip, const Tavik_Vector_3& position) const {
    // Records found on this skin or on anything attached below it take precedence. The clip's own
    // record serves only when none of them has the index.
    const Tavik_Hierarchy_Sound* record = GetSoundPropertiesFromAnimSoundID(soundIndex);
    if (record == nullptr) {
        record = clip.GetSoundPropertiesFromAnimSoundID(soundIndex);
    }
    if (record == nullptr || s_pfnFrameSoundFunction == nullptr) {
        return;
    }
    // Placing a sound may make another camera current to find its listener; drawing carries on in the
    // camera it was in.
    const uint32_t cameraBefore = Tavik_Camera::s_uCameraIndex;
    s_pfnFrameSoundFunction(*record, position);
    // The range check keeps an index that named no camera from being made current.
    if (Tavik_Camera::s_uCameraIndex != cameraBefore && cameraBefore < Tavik_Camera::kNumCameras) {
        Tavik_Camera::SetCurrentCamera(cameraBefore);
    }
}

// Searches depth first and the first match wins: the skin, then each attached instance with
// everything below it. The search never climbs to the parent, so a carried weapon does not find
// its holder's records.
const Tavik_Hierarchy_Sound* Tavik_Animation::GetSoundPropertiesFromAnimSoundID(int soundIndex) const {
    if (m_pxSkin != nullptr) {
        if (const Tavik_Hierarchy_Sound* const record = m_pxSkin->GetSoundPropertiesFromAnimSoundID(soundIndex)) {
            return record;
        }
    }
    for (const Tavik_AnimationAttachment* attachment = m_pxAttachments; attachment != nullptr;
         attachment = attachment->m_pxNext) {
        if (const Tavik_Animation* const carried = attachment->GetAttachedAnimation()) {
            if (const Tavik_Hierarchy_Sound* const record = carried->GetSoundPropertiesFromAnimSoundID(soundIndex)) {
                return record;
            }
        }
    }
    return nullptr;
}

// ---- Appearance -----------------------------------------------------------------------------------------------

void Tavik_Animation::SetAlpha(float alpha, bool toAttachments) {
    // The value is stored as given, without clamping. With toAttachments false the attached
    // instances keep the alpha they had.
    m_fAlpha = alpha;
    if (!toAttachments) {
        return;
    }
    for (Tavik_AnimationAttachment* attachment = m_pxAttachments; attachment != nullptr;
         attachment = attachment->m_pxNext) {
        attachment->SetAlpha(alpha, true);
    }
}

void Tavik_Animation::SetRGB(float red, float green, float blue, bool toAttachments) {
    m_afRGB[0] = red;
    m_afRGB[1] = green;
    m_afRGB[2] = blue;
    if (!toAttachments) {
        return;
    }
    // The true passed along asks each attachment to hand the tint further down, so a whole chain
    // of linked instances can take the same colour.
    for (Tavik_AnimationAttachment* attachment = m_pxAttachments; attachment != nullptr;
         attachment = attachment->m_pxNext) {
        attachment->SetRGB(red, green, blue, true);
    }
}
