// Linking other instances to an instance's markers or bones (weapons in hands, riders on vehicles) and
// finding its attachments again, depth first through everything it carries.
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationAttachment_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_BoneRelativeAnimation.h"
#include "engine/core/Tavik_GetHashID.h"

namespace {

// Depth first: each attachment, then whatever the instance it carries has attached.
template <class MATCH>
Tavik_AnimationAttachment* FindAttachment(const Tavik_Animation* instance, MATCH&& matches, int depth = 0) {
    // Attachments form a tree; the bound only keeps a damaged one from hanging the frame.
    if (depth > 64) {
        return nullptr;
    }
    for (Tavik_AnimationAttachment* attachment = instance->m_pxAttachments; attachment != nullptr;
         attachment = attachment->m_pxNext) {
        // The match is tested before descending, and an attachment's whole subtree is searched
        // before its next sibling, so with several matches the first in that order wins, not the
        // shallowest.
        if (matches(*attachment)) {
            return attachment;
        }
        const Tavik_Animation* const carried = attachment->GetAttachedAnimation();
        // Skips an attachment that leads straight back to the instance being searched; a longer
        // loop is ended by the depth bound.
        if (carried != nullptr && carried != instance) {
            if (Tavik_AnimationAttachment* const found = FindAttachment(carried, matches, depth + 1)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

bool Tavik_Animation::LinkAnimation(Tavik_Animation* child, const char* markerName, bool deleteChild, int id) {
    if (child == nullptr || markerName == nullptr) {
        return false;
    }
    // The null test above has to come first because the name is hashed here; the hash overload
    // does the linking.
    return LinkAnimation(child, Tavik_GetHashID(markerName), deleteChild, id);
}

bool Tavik_Animation::LinkAnimation(Tavik_Animation* child, unsigned int markerHash, bool deleteChild, int id) {
    if (child == nullptr) {
        return false;
    }
    // The attachment carries the child and the deleteChild choice; if the allocation fails,
    // nothing has been linked yet.
    Tavik_AnimationAttachment_Animation* const attachment =
        new (std::nothrow) Tavik_AnimationAttachment_Animation(child, deleteChild);
    if (attachment == nullptr) {
        return false;
    }
    // Set before linking, since the attachment may no longer exist after LinkAttachment has
    // failed.
    attachment->SetID(id);
    // On failure the attachment has deleted itself and the child is left as it was, unlinked.
    return attachment->LinkAttachment(this, markerHash, true);
}

bool Tavik_Animation::LinkAnimation_BoneRelativeObjectSpace(Tavik_Animation* child, const Tavik_Vector_3& position,
                                                            const Tavik_Quat& rotation, int bone, bool deleteChild,
                                                            int id) {
    if (child == nullptr) {
        return false;
    }
    Tavik_Vector_3 relativePosition;
    Tavik_Quat relativeRotation;
    // The object space placement is turned into one relative to the bone before anything is
    // allocated, so a failed conversion returns with nothing to undo.
    if (!GetBoneRelativePositionAndOrientation(position, rotation, bone, relativePosition, relativeRotation)) {
        return false;
    }
    Tavik_AnimationAttachment_BoneRelativeAnimation* const attachment =
        new (std::nothrow) Tavik_AnimationAttachment_BoneRelativeAnimation(child, deleteChild, false);
    if (attachment == nullptr) {
        return false;
    }
    // As in LinkAnimation, the ID goes in first because the link call decides the result and the
    // attachment is not touched after it.
    attachment->SetID(id);
    return attachment->LinkAttachment_BoneRelative(this, relativePosition, relativeRotation, bone, true);
}

bool Tavik_Animation::UnlinkAnimation(Tavik_Animation* child) {
    if (child == nullptr) {
        return false;
    }
    // The search covers the whole tree, so a child carried by another carried instance is found
    // too, and is then unlinked from whichever instance holds it. Only the first attachment found
    // is unlinked.
    Tavik_AnimationAttachment* const carrier = FindAttachment(
        this, [child](const Tavik_AnimationAttachment& attachment) { return attachment.GetAttachedAnimation() == child; });
    if (carrier == nullptr) {
        return false;
    }
    carrier->UnlinkAttachment();
    return true;
}

void Tavik_Animation::UnlinkAllAnimations(bool deleteThem) {
    // Walks this instance's own list only; what the carried instances hold is not visited here.
    Tavik_AnimationAttachment* attachment = m_pxAttachments;
    while (attachment != nullptr) {
        // Read before the unlink, after which the attachment and its m_pxNext can no longer be
        // relied on.
        Tavik_AnimationAttachment* const next = attachment->m_pxNext;
        attachment->UnlinkAttachment(deleteThem);
        attachment = next;
    }
}

Tavik_AnimationAttachment* Tavik_Animation::GetAttachmentFromMarkerIndex(int marker) const {
    // The index is compared through the whole tree, so the attachment returned can belong to a
    // carried instance whose marker has the same index.
    return FindAttachment(this,
                          [marker](const Tavik_AnimationAttachment& attachment) { return attachment.m_iMarker == marker; });
}

Tavik_AnimationAttachment* Tavik_Animation::GetAttachmentByID(int id) {
    // IDs are not checked for uniqueness when linking, so with duplicates the first in depth-first
    // order is returned, or null when none matches.
    return FindAttachment(this, [id](const Tavik_AnimationAttachment& attachment) { return attachment.GetID() == id; });
}

const Tavik_AnimationAttachment* Tavik_Animation::GetAttachmentByID(int id) const {
    return FindAttachment(this, [id](const Tavik_AnimationAttachment& attachment) { return attachment.GetID() == id; });
}
