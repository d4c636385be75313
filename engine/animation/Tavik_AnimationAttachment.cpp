#include "engine/animation/Tavik_AnimationAttachment.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"

namespace {

constexpr uint32_t kCopiedFlags = Tavik_AnimationAttachment::FLAG_DELETE_ON_UNLINK |
                                  Tavik_AnimationAttachment::FLAG_OWNS_CARRIED |
                                  Tavik_AnimationAttachment::FLAG_ORIENTATION_PINNED |
                                  Tavik_AnimationAttachment::FLAG_POSITION_PINNED |
                                  Tavik_AnimationAttachment::FLAG_CACHE_IN_WORLD_SPACE;

}  // namespace

Tavik_AnimationAttachment::Tavik_AnimationAttachment(const Tavik_AnimationAttachment* other) {
    if (other == nullptr) {
        return;
    }
    m_iMarker = other->m_iMarker;
    m_iID = other->m_iID;
    m_xCachedPosition = other->m_xCachedPosition;
    m_xCachedOrientation = other->m_xCachedOrientation;
    m_uRenderFlagsToSet = other->m_uRenderFlagsToSet;
    m_uRenderFlagsToClear = other->m_uRenderFlagsToClear;
    m_uFlags = other->m_uFlags & kCopiedFlags;
}

bool Tavik_AnimationAttachment::LinkAttachment(Tavik_Animation* parent, const char* markerName, bool deleteOnUnlink) {
    return LinkAttachment(parent, Tavik_GetHashID(markerName), deleteOnUnlink);
}

bool Tavik_AnimationAttachment::LinkAttachment(Tavik_Animation* parent, unsigned int markerHash, bool deleteOnUnlink) {
    const Tavik_Hierarchy_Skin* const skin = parent != nullptr ? parent->GetSkin() : nullptr;
    if (skin != nullptr) {
        int32_t marker = -1;
        if (skin->GetMarkerPointIndex(markerHash, marker)) {
            m_pxParent = parent;
            m_iMarker = marker;
            if (deleteOnUnlink) {
                m_uFlags |= FLAG_DELETE_ON_UNLINK;
            } else {
                m_uFlags &= ~FLAG_DELETE_ON_UNLINK;
            }
            m_pxNext = parent->m_pxAttachments;
            parent->m_pxAttachments = this;
            return true;
        }
        // The marker may belong to something the parent carries, such as a weapon in its hand.
        for (Tavik_AnimationAttachment* other = parent->m_pxAttachments; other != nullptr; other = other->m_pxNext) {
            Tavik_Animation* const carried = other->GetAttachedAnimation();
            if (carried == nullptr || carried == parent) {
                continue;
            }
            if (LinkAttachment(carried, markerHash, false)) {
                if (deleteOnUnlink) {
                    m_uFlags |= FLAG_DELETE_ON_UNLINK;
                }
                return true;
            }
        }
    }
    if (deleteOnUnlink) {
        delete this;
    }
    return false;
}

void Tavik_AnimationAttachment::UnlinkAttachment() {
    if (m_pxParent == nullptr) {
        return;
    }
    Tavik_AnimationAttachment** link = &m_pxParent->m_pxAttachments;
    while (*link != nullptr && *link != this) {
        link = &(*link)->m_pxNext;
    }
    if (*link == this) {
        *link = m_pxNext;
    }
    m_pxParent = nullptr;
    m_pxNext = nullptr;
    if (m_uFlags & FLAG_DELETE_ON_UNLINK) {
        delete this;
    }
}

bool Tavik_AnimationAttachment::LinkAttachment_BoneRelative(Tavik_Animation*, const Tavik_Vector_3&,
                                                           const Tavik_Quat&, int, bool) {
    return false;
}

Tavik_AnimationAttachment* Tavik_AnimationAttachment::Clone(Tavik_Animation* newParent) {
    Tavik_AnimationAttachment* const clone = new (std::nothrow) Tavik_AnimationAttachment(this);
    if (clone == nullptr) {
        return nullptr;
    }
    clone->m_pxParent = newParent;
    clone->m_pxNext = m_pxNext != nullptr ? m_pxNext->Clone(newParent) : nullptr;
    return clone;
}

void Tavik_AnimationAttachment::UnlinkAttachment(bool deleteIt) {
    if (deleteIt) {
        m_uFlags |= FLAG_DELETE_ON_UNLINK;
    }
    UnlinkAttachment();
}

void Tavik_AnimationAttachment::Render(unsigned int) {
    // Placement from the parent's pose is still to come: with no world position there is nothing to draw.
}
