/*
 * Carries a child animation instance on a marker, keeps the child's parent link in step with the
 * attachment, passes time on to it and adds its root motion to the marker's placement. Linking and
 * placing both run the base class first and go on only if it succeeds. The child can be deleted
 * with the parent instance or with this attachment, depending on a flag and a bool set here.
 */
#include "engine/animation/Tavik_AnimationAttachment_Animation.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"

Tavik_AnimationAttachment_Animation::Tavik_AnimationAttachment_Animation(Tavik_Animation* child, bool ownsChild)
    : Tavik_AnimationAttachment_AnimationCarrier(child) {
    if (ownsChild) {
        m_uFlags |= FLAG_OWNS_CARRIED;
    }
    m_uFlags |= FLAG_LINE_OF_SIGHT;
}

Tavik_AnimationAttachment_Animation::Tavik_AnimationAttachment_Animation(
    const Tavik_AnimationAttachment_Animation* other)
    : Tavik_AnimationAttachment_AnimationCarrier(other) {}

bool Tavik_AnimationAttachment_Animation::LinkAttachment(Tavik_Animation* parent, unsigned int markerHash,
                                                         bool deleteOnUnlink) {
    if (!Tavik_AnimationAttachment::LinkAttachment(parent, markerHash, deleteOnUnlink)) {
        // May already be deleted: nothing of this object is touched.
        return false;
    }
    if (m_pxChild != nullptr) {
        // The instance it actually hangs on, which is a carried one when the marker was found there.
        m_pxChild->m_pxParent = m_pxParent;
    }
    return true;
}

// The copied child belongs to the clone. A root motion setting or pending time step of the source
// is not taken over, and the line-of-sight flag is set again because the base copy drops it.
Tavik_AnimationAttachment* Tavik_AnimationAttachment_Animation::Clone(Tavik_Animation* newParent) {
    Tavik_AnimationAttachment_Animation* const clone = new (std::nothrow) Tavik_AnimationAttachment_Animation(this);
    if (clone == nullptr) {
        return nullptr;
    }
    CloneChildInto(clone, newParent);
    clone->m_bApplyRootMotion = true;
    clone->m_fTimeStepOverride = -1.0f;
    clone->m_uFlags |= FLAG_LINE_OF_SIGHT;
    FinishClone(clone, newParent);
    return clone;
}

void Tavik_AnimationAttachment_Animation::Update(float dt) {
    float step = dt;
    // Negative means no override, so 0 is a valid one: with 0 set and a dt of 0.03 the child
    // stands still for this call and gets the full dt on the next.
    if (m_fTimeStepOverride >= 0.0f) {
        step = m_fTimeStepOverride;
        m_fTimeStepOverride = -1.0f;
    }
    if (m_pxChild != nullptr) {
        m_pxChild->UpdateTimers(step);
    }
}

bool Tavik_AnimationAttachment_Animation::UpdateCachedPosition(const Tavik_Hierarchy_Bone_RestFrame* frames,
                                                               const Tavik_Hierarchy_Skin* skin,
                                                               bool bonesInWorldSpace) const {
    if (!Tavik_AnimationAttachment::UpdateCachedPosition(frames, skin, bonesInWorldSpace)) {
        return false;
    }
    // The base call has just rewritten the unpinned parts of the cache, so the motion is added to
    // the bare marker placement and does not pile up over refreshes.
    if (m_bApplyRootMotion) {
        ApplyRootMotionOf(m_pxChild);
    }
    return true;
}

// Clearing the parent's claim leaves one route by which the child is deleted. Passing false does
// not give that claim back.
void Tavik_AnimationAttachment_Animation::SetDeleteAnimOnUnlink(bool deleteChild) {
    m_bDeleteChildOnDestruction = deleteChild;
    if (deleteChild) {
        m_uFlags &= ~FLAG_OWNS_CARRIED;
    }
}
