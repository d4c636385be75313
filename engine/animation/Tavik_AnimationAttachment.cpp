/*
 * Hangs things on a parent animation instance through its linked list and works out where each one
 * sits. Linking finds a marker, then sets the parent, the marker index and a stale stamp. A
 * placement query goes through RefreshCache, which asks the parent to update its attachments and
 * accepts the cache only when its stamp equals the parent's. UpdateCachedPosition computes the
 * placement, StoreCachedPlacement writes it with stamp and space, and the getters convert between
 * parent and world space. Failed linking and unlinking can both delete the object, so callers must
 * know whether it survived.
 */
#include "engine/animation/Tavik_AnimationAttachment.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Bone_Frame.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"

namespace {

// The world-space flag has to travel with the copied position and orientation, since it tells how
// to read them. FLAG_LINE_OF_SIGHT is left out, so a subclass sets it again on its own copies.
constexpr uint32_t kCopiedFlags = Tavik_AnimationAttachment::FLAG_DELETE_ON_UNLINK |
                                  Tavik_AnimationAttachment::FLAG_OWNS_CARRIED |
                                  Tavik_AnimationAttachment::FLAG_ORIENTATION_PINNED |
                                  Tavik_AnimationAttachment::FLAG_POSITION_PINNED |
                                  Tavik_AnimationAttachment::FLAG_CACHE_IN_WORLD_SPACE;
// A cached position is in world space for either of two reasons: it was pinned there, or it was
// computed from world-space bones.
constexpr uint32_t kPositionInWorld =
    Tavik_AnimationAttachment::FLAG_POSITION_PINNED | Tavik_AnimationAttachment::FLAG_CACHE_IN_WORLD_SPACE;
constexpr uint32_t kOrientationInWorld = kPositionInWorld | Tavik_AnimationAttachment::FLAG_ORIENTATION_PINNED;

// Takes the attachment out of its parent's list without deleting anything.
void RemoveFromParentList(Tavik_AnimationAttachment* attachment) {
    Tavik_Animation* const parent = attachment->m_pxParent;
    if (parent == nullptr) {
        return;
    }
    // Walking the links rather than the nodes treats the head like any other entry: in A, B, C,
    // removing A makes the head B, and removing B makes A's next C.
    Tavik_AnimationAttachment** link = &parent->m_pxAttachments;
    while (*link != nullptr && *link != attachment) {
        link = &(*link)->m_pxNext;
    }
    // The named parent's list may not hold the attachment, as with a fresh clone whose chain has
    // not been stored as a list head yet. Then only its own links are cleared.
    if (*link == attachment) {
        *link = attachment->m_pxNext;
    }
    attachment->m_pxParent = nullptr;
    attachment->m_pxNext = nullptr;
}

}  // namespace

// A null source gives a default attachment. Parent, next and stamp are not taken over, because
// sharing the source's next would put one node in two lists.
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

Tavik_AnimationAttachment::~Tavik_AnimationAttachment() {
    // Deleted while still linked (by its owner rather than by unlinking): the parent's list must not keep
    // pointing at it.
    RemoveFromParentList(this);
}

// ---- Linking ---------------------------------------------------------------------------------------------------

void Tavik_AnimationAttachment::LinkAtHead(Tavik_Animation* parent, bool deleteOnUnlink) {
    // Linking again moves the attachment: it is never in two lists.
    RemoveFromParentList(this);
    // The old parent had to be left first, because the removal finds its list through m_pxParent.
    // The new parent must not be null.
    m_pxParent = parent;
    if (deleteOnUnlink) {
        m_uFlags |= FLAG_DELETE_ON_UNLINK;
    } else {
        m_uFlags &= ~FLAG_DELETE_ON_UNLINK;
    }
    // The old stamp came from another parent's pose and could match the new parent's by chance,
    // which would pass off the old placement as current.
    m_uCacheStamp = CACHE_STAMP_STALE;
    m_pxNext = parent->m_pxAttachments;
    parent->m_pxAttachments = this;
}

bool Tavik_AnimationAttachment::LinkAttachment(Tavik_Animation* parent, const char* markerName, bool deleteOnUnlink) {
    return LinkAttachment(parent, markerName != nullptr ? Tavik_GetHashID(markerName) : 0u, deleteOnUnlink);
}

// Searches the parent's own skin first, then recurses into what the parent carries. When the match
// lies in a carried instance, m_pxParent becomes that instance and m_iMarker indexes its skin, not
// that of the parent passed in. If nothing matches and deletion was not asked for, an earlier link
// stays as it was.
bool Tavik_AnimationAttachment::LinkAttachment(Tavik_Animation* parent, unsigned int markerHash, bool deleteOnUnlink) {
    const Tavik_Hierarchy_Skin* const skin = parent != nullptr ? parent->GetSkin() : nullptr;
    if (skin != nullptr) {
        int32_t marker = -1;
        if (skin->GetMarkerPointIndex(markerHash, marker)) {
            LinkAtHead(parent, deleteOnUnlink);
            m_iMarker = marker;
            return true;
        }
        // The marker may belong to something the parent carries, such as a weapon in its hand.
        for (Tavik_AnimationAttachment* other = parent->m_pxAttachments; other != nullptr; other = other->m_pxNext) {
            Tavik_Animation* const carried = other->GetAttachedAnimation();
            // An attachment already in this list must not be hung on the instance it carries
            // itself, which would close a loop. Skipping the parent keeps the search from
            // re-entering the same list.
            if (carried == nullptr || carried == parent || other == this) {
                continue;
            }
            // Passing false keeps a miss in one carried instance from deleting this object while
            // the loop still has others to try. The call is virtual, so a subclass's override runs
            // at each level.
            if (LinkAttachment(carried, markerHash, false)) {
                // The nested link was made with false and so cleared the flag; the caller's wish
                // is put back here.
                if (deleteOnUnlink) {
                    m_uFlags |= FLAG_DELETE_ON_UNLINK;
                }
                return true;
            }
        }
    }
    // Nothing keeps a pointer to a failed attachment: one that was to be deleted on unlinking goes now.
    if (deleteOnUnlink) {
        delete this;
    }
    return false;
}

void Tavik_AnimationAttachment::UnlinkAttachment() {
    // An attachment that hangs on nothing is left alone, even with the delete flag set.
    if (m_pxParent == nullptr) {
        return;
    }
    RemoveFromParentList(this);
    // Already out of the list, so the destructor finds no parent and has nothing left to remove.
    if (m_uFlags & FLAG_DELETE_ON_UNLINK) {
        delete this;
    }
}

// False does not cancel a deletion asked for when linking; it only adds no new request. The inner
// call is virtual, so a subclass can let go of what it carries first.
void Tavik_AnimationAttachment::UnlinkAttachment(bool deleteIt) {
    if (deleteIt) {
        m_uFlags |= FLAG_DELETE_ON_UNLINK;
    }
    UnlinkAttachment();
}

bool Tavik_AnimationAttachment::LinkAttachment_BoneRelative(Tavik_Animation*, const Tavik_Vector_3&,
                                                           const Tavik_Quat&, int, bool) {
    return false;
}

// ---- Defaults of the virtual operations ------------------------------------------------------------------------

bool Tavik_AnimationAttachment::LOSTest(const Tavik_Vector_3&, Tavik_Matrix_3x3, const Tavik_LOS_InputData*,
                                        Tavik_LOS_OutputData*) const {
    return false;
}

void Tavik_AnimationAttachment::Update(float) {}

// The index is checked against the skin worn now, so a marker left over from a larger skin also
// gives -1.
int Tavik_AnimationAttachment::GetBoneID() const {
    const Tavik_Hierarchy_Skin* const skin = m_pxParent != nullptr ? m_pxParent->GetSkin() : nullptr;
    if (skin == nullptr || skin->m_pxMarkers == nullptr || m_iMarker < 0 || m_iMarker >= skin->m_iNumMarkers) {
        return -1;
    }
    return skin->m_pxMarkers[m_iMarker].m_iBoneIndex;
}

void Tavik_AnimationAttachment::Render(const Tavik_Vector_3&, const Tavik_Matrix_3x3&, unsigned int) {}

void Tavik_AnimationAttachment::RenderShadow(const Tavik_Vector_3&, const Tavik_Matrix_3x3&, unsigned int) {}

// The clone names newParent but is not entered in its list: the caller has to store the returned
// head there. Cloning next recursively keeps the order, and a failed allocation ends the copied
// chain at that link.
void Tavik_AnimationAttachment::FinishClone(Tavik_AnimationAttachment* clone, Tavik_Animation* newParent) const {
    clone->m_pxParent = newParent;
    clone->m_pxNext = m_pxNext != nullptr ? m_pxNext->Clone(newParent) : nullptr;
}

Tavik_AnimationAttachment* Tavik_AnimationAttachment::Clone(Tavik_Animation* newParent) {
    Tavik_AnimationAttachment* const clone = new (std::nothrow) Tavik_AnimationAttachment(this);
    if (clone == nullptr) {
        return nullptr;
    }
    FinishClone(clone, newParent);
    return clone;
}

// ---- Placement -------------------------------------------------------------------------------------------------

void Tavik_AnimationAttachment::StoreCachedPlacement(const Tavik_Vector_3& position, const Tavik_Quat& orientation,
                                                     bool worldSpace) const {
    // A pinned part keeps the value its setter wrote, while the stamp below is still renewed, so a
    // pinned placement also counts as current.
    if ((m_uFlags & FLAG_POSITION_PINNED) == 0) {
        m_xCachedPosition = position;
    }
    if ((m_uFlags & FLAG_ORIENTATION_PINNED) == 0) {
        m_xCachedOrientation = orientation;
    }
    // RefreshCache compares this same value, so the cache holds until the parent's bones are
    // evaluated again.
    m_uCacheStamp = m_pxParent != nullptr ? m_pxParent->GetLastBonesUpdateFrameStamp() : CACHE_STAMP_STALE;
    if (worldSpace) {
        m_uFlags |= FLAG_CACHE_IN_WORLD_SPACE;
    } else {
        m_uFlags &= ~FLAG_CACHE_IN_WORLD_SPACE;
    }
}

bool Tavik_AnimationAttachment::UpdateCachedPosition(const Tavik_Hierarchy_Bone_RestFrame* frames,
                                                     const Tavik_Hierarchy_Skin* skin, bool bonesInWorldSpace) const {
    // The marker and its bone are checked against the skin the parent wears now: a skin change may have
    // left them pointing past its end.
    if (skin == nullptr || frames == nullptr || skin->m_pxMarkers == nullptr || m_iMarker < 0 ||
        m_iMarker >= skin->m_iNumMarkers) {
        // Cache and stamp stay untouched on failure, so RefreshCache goes on reporting an outdated
        // placement instead of handing it out.
        return false;
    }
    const Tavik_Hierarchy_Marker_Point& marker = skin->m_pxMarkers[m_iMarker];
    const Tavik_Hierarchy_Bone_RestFrame own =
        Tavik_Bone_Frame::Make(marker.m_xPos, Tavik_Bone_Frame::QuatFromMatrix(marker.m_xOri));
    const int32_t bone = marker.m_iBoneIndex;
    // With no bone, the marker is fixed to the instance itself. Its placement is parent-relative
    // even when the bones are in world space, hence the false.
    if (bone == -1) {
        StoreCachedPlacement(own.m_xPos, own.m_xOri, false);
        return true;
    }
    // The index is about to read frames, so it must lie within both the skin's bone count and
    // MAX_BONES.
    if (bone < 0 || bone >= skin->m_iNumBones || bone >= int32_t(Tavik_Animation::MAX_BONES)) {
        return false;
    }
    const Tavik_Hierarchy_Bone_RestFrame placed = Tavik_Bone_Frame::Compose(frames[bone], own);
    StoreCachedPlacement(placed.m_xPos, placed.m_xOri, bonesInWorldSpace);
    return true;
}

// Adds to the cache in place, so it must follow a fresh StoreCachedPlacement; a second call on the
// same placement would add the motion twice.
void Tavik_AnimationAttachment::ApplyRootMotionOf(const Tavik_Animation* child) const {
    const Tavik_AnimationStatus* const primary = child != nullptr ? child->GetPrimaryStatus() : nullptr;
    if (primary == nullptr) {
        return;
    }
    Tavik_Vector_3 offset;
    Tavik_Quat rotation;
    if (!primary->GetMovementOffset(child->GetSkin(), &offset, &rotation)) {
        return;
    }
    // The offset is turned by the orientation as it was before this motion, so position comes
    // first. With the cache at (0,0,5) facing half a turn about y, an offset of (0,0,1) gives
    // (0,0,4).
    if ((m_uFlags & FLAG_POSITION_PINNED) == 0) {
        m_xCachedPosition += Tavik_Bone_Frame::Rotate(m_xCachedOrientation, offset);
    }
    if ((m_uFlags & FLAG_ORIENTATION_PINNED) == 0) {
        m_xCachedOrientation = m_xCachedOrientation * rotation;
    }
}

bool Tavik_AnimationAttachment::RefreshCache() const {
    if (m_pxParent == nullptr) {
        return false;
    }
    if (m_uCacheStamp != m_pxParent->GetLastBonesUpdateFrameStamp()) {
        m_pxParent->UpdateAttachmentLocations();
    }
    return m_uCacheStamp == m_pxParent->GetLastBonesUpdateFrameStamp();
}

bool Tavik_AnimationAttachment::GetPosition(Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation) const {
    if (!RefreshCache()) {
        return false;
    }
    // Tested only after the refresh, which may switch the cache between the two spaces.
    if ((m_uFlags & kPositionInWorld) != 0) {
        return GetWorldRelativePosition(position, orientation);
    }
    return GetParentRelativePosition(position, orientation);
}

bool Tavik_AnimationAttachment::GetParentRelativePosition(Tavik_Vector_3* position,
                                                          Tavik_Matrix_3x3* orientation) const {
    if (!RefreshCache()) {
        return false;
    }
    // The conjugate undoes the rotation only for a unit quaternion, so the parent's orientation
    // has to stay normalised.
    const Tavik_Quat parentInverse = m_pxParent->m_xOrientation.Conjugate();
    if (position != nullptr) {
        *position = (m_uFlags & kPositionInWorld) != 0
                        ? Tavik_Bone_Frame::Rotate(parentInverse, m_xCachedPosition - m_pxParent->m_xPosition)
                        : m_xCachedPosition;
    }
    if (orientation != nullptr) {
        *orientation = ((m_uFlags & kOrientationInWorld) != 0 ? parentInverse * m_xCachedOrientation
                                                               : m_xCachedOrientation)
                           .ToMatrix();
    }
    return true;
}

// Either output may be null, and neither is written on failure. With an unrotated parent at
// (10,0,0), a parent-relative cache of (1,0,0) gives (11,0,0), while a position pinned at (11,0,0)
// comes back unchanged.
bool Tavik_AnimationAttachment::GetWorldRelativePosition(Tavik_Vector_3* position,
                                                         Tavik_Matrix_3x3* orientation) const {
    if (!RefreshCache()) {
        return false;
    }
    const Tavik_Quat& parentOrientation = m_pxParent->m_xOrientation;
    if (position != nullptr) {
        *position = (m_uFlags & kPositionInWorld) != 0
                        ? m_xCachedPosition
                        : Tavik_Bone_Frame::Rotate(parentOrientation, m_xCachedPosition) + m_pxParent->m_xPosition;
    }
    if (orientation != nullptr) {
        *orientation = ((m_uFlags & kOrientationInWorld) != 0 ? m_xCachedOrientation
                                                               : parentOrientation * m_xCachedOrientation)
                           .ToMatrix();
    }
    return true;
}

// The stale stamp sends the next query through the parent once more, where the pin keeps this
// value from being overwritten. No method of this class lifts the pin, so it also survives
// relinking.
void Tavik_AnimationAttachment::SetWorldRelativePosition(const Tavik_Vector_3& position) {
    m_xCachedPosition = position;
    m_uFlags |= FLAG_POSITION_PINNED;
    m_uCacheStamp = CACHE_STAMP_STALE;
}

void Tavik_AnimationAttachment::SetWorldRelativeOrientation(const Tavik_Quat& orientation) {
    m_xCachedOrientation = orientation;
    m_uFlags |= FLAG_ORIENTATION_PINNED;
    m_uCacheStamp = CACHE_STAMP_STALE;
}

void Tavik_AnimationAttachment::SetWorldRelativeOrientation(const Tavik_Matrix_3x3& orientation) {
    SetWorldRelativeOrientation(Tavik_Bone_Frame::QuatFromMatrix(orientation));
}

// Clearing comes before setting, so a bit in both masks ends up set: flags 6, clear 2 and set 1
// give 5. Without a current placement nothing is drawn.
void Tavik_AnimationAttachment::Render(unsigned int renderFlags) {
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    if (GetWorldRelativePosition(&position, &orientation)) {
        Render(position, orientation, (renderFlags & ~m_uRenderFlagsToClear) | m_uRenderFlagsToSet);
    }
}
