// Something hung on an animation instance (another instance, a shape, a corona, a particle effect) at one of
// its skin's markers or at an offset from a bone, or pinned in world space. The parent keeps its attachments
// in a singly linked list, newest first; each attachment caches its placement from the parent's last
// evaluated pose and refreshes it on demand.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Animation;
class Tavik_Hierarchy_Skin;
struct Tavik_Hierarchy_Bone_RestFrame;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;

class Tavik_AnimationAttachment {
public:
    static constexpr uint32_t FLAG_DELETE_ON_UNLINK = 0x80000000u;
    static constexpr uint32_t FLAG_OWNS_CARRIED = 0x40000000u;
    static constexpr uint32_t FLAG_LINE_OF_SIGHT = 0x20000000u;
    static constexpr uint32_t FLAG_ORIENTATION_PINNED = 0x10000000u;
    static constexpr uint32_t FLAG_POSITION_PINNED = 0x08000000u;
    static constexpr uint32_t FLAG_CACHE_IN_WORLD_SPACE = 0x04000000u;
    static constexpr uint32_t CACHE_STAMP_STALE = 0xFFFFFFFEu;

    // Render flags the attachments read.
    static constexpr uint32_t RENDER_NOT_DRAWN = 0x02000000u;
    static constexpr uint32_t RENDER_NO_SHADOW = 0x40000000u;

    Tavik_AnimationAttachment() = default;
    // Copies marker, ID, cached placement, render masks and the ownership and pinning flags; the copy takes
    // no part in line-of-sight tests until its class says so, and is unlinked with a stale cache.
    explicit Tavik_AnimationAttachment(const Tavik_AnimationAttachment* other);
    virtual ~Tavik_AnimationAttachment();
    Tavik_AnimationAttachment(const Tavik_AnimationAttachment&) = delete;
    Tavik_AnimationAttachment& operator=(const Tavik_AnimationAttachment&) = delete;

    // Links to the first marker of the parent's skin with the name hash, at the head of its list; else to the
    // first instance carried by the parent (depth first) whose skin has it. On failure an attachment linked
    // with deleteOnUnlink has deleted itself: the caller must not touch it after false.
    virtual bool LinkAttachment(Tavik_Animation* parent, const char* markerName, bool deleteOnUnlink);
    virtual bool LinkAttachment(Tavik_Animation* parent, unsigned int markerHash, bool deleteOnUnlink);
    // Leaves the parent's list; deletes itself when it was linked to be deleted on unlinking.
    virtual void UnlinkAttachment();
    // What it carries is no longer its own: deleting the attachment leaves it running.
    void ReleaseCarried() { m_uFlags &= ~FLAG_OWNS_CARRIED; }
    // The base class has no bone placement: false.
    virtual bool LinkAttachment_BoneRelative(Tavik_Animation* parent, const Tavik_Vector_3& position,
                                             const Tavik_Quat& rotation, int bone, bool deleteOnUnlink);
    // True once what it carries is gone: the parent's UpdateTimers then unlinks and deletes it.
    virtual bool NeedsDeleting() const { return false; }
    // The carried thing placed at (position, orientation); true on a hit nearer than output->m_fDistance.
    virtual bool LOSTest(const Tavik_Vector_3& position, Tavik_Matrix_3x3 orientation, const Tavik_LOS_InputData* input,
                         Tavik_LOS_OutputData* output) const;
    // A copy of this attachment and (through next) of the rest of the chain, hung on newParent.
    virtual Tavik_AnimationAttachment* Clone(Tavik_Animation* newParent);
    virtual Tavik_Animation* GetAttachedAnimation() const { return nullptr; }
    virtual void Update(float dt);
    virtual void SetAlpha(float, bool) {}
    virtual void SetRGB(float, float, float, bool) {}
    // The bone of the marker it hangs on (-1 when none).
    virtual int GetBoneID() const;
    // Places the cache from the parent's object- or world-space bone frames; false when the marker or bone is
    // not in this skin.
    virtual bool UpdateCachedPosition(const Tavik_Hierarchy_Bone_RestFrame* frames, const Tavik_Hierarchy_Skin* skin,
                                      bool bonesInWorldSpace) const;
    virtual void Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation, unsigned int renderFlags);
    virtual void RenderShadow(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                              unsigned int renderFlags);
    // The parent is being deleted: owned carried things are disposed of.
    virtual void OnParentDeletion() {}
    // The carried instance is being deleted by its own owner: forget it, so that neither this attachment's
    // end nor its parent's ever deletes it a second time.
    virtual void OnAttachedAnimationDeleted() {}

    // With deleteIt the attachment is deleted by the unlinking.
    void UnlinkAttachment(bool deleteIt);
    void SetID(int id) { m_iID = id; }
    int GetID() const { return m_iID; }

    // The placement in world space when pinned or computed from world-space bones, else parent-relative.
    bool GetPosition(Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation) const;
    bool GetParentRelativePosition(Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation) const;
    bool GetWorldRelativePosition(Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation) const;
    // Pins the position (or orientation) in world space.
    void SetWorldRelativePosition(const Tavik_Vector_3& position);
    void SetWorldRelativeOrientation(const Tavik_Quat& orientation);
    void SetWorldRelativeOrientation(const Tavik_Matrix_3x3& orientation);
    // Draws the carried thing at its world placement with the attachment's render masks applied.
    void Render(unsigned int renderFlags);

    Tavik_Animation* m_pxParent = nullptr;
    Tavik_AnimationAttachment* m_pxNext = nullptr;
    int m_iMarker = -1;
    int m_iID = 0;
    // The cache the const queries refresh.
    mutable Tavik_Vector_3 m_xCachedPosition;
    mutable Tavik_Quat m_xCachedOrientation;
    mutable uint32_t m_uCacheStamp = CACHE_STAMP_STALE;
    mutable uint32_t m_uFlags = 0;
    uint32_t m_uRenderFlagsToSet = 0;
    uint32_t m_uRenderFlagsToClear = 0;

protected:
    // Refreshes the cache when it is older than the parent's pose; false when it still is (no pose).
    bool RefreshCache() const;
    // Writes the placement into the cache honouring the pins, stamps it and records its space.
    void StoreCachedPlacement(const Tavik_Vector_3& position, const Tavik_Quat& orientation, bool worldSpace) const;
    // Links at the head of the parent's list.
    void LinkAtHead(Tavik_Animation* parent, bool deleteOnUnlink);
    // Links the clone chain behind a copy: parent = newParent, next = clone of this one's next.
    void FinishClone(Tavik_AnimationAttachment* clone, Tavik_Animation* newParent) const;
    // The child's primary root-motion offset, turned by the cached orientation, added to the cached position;
    // the cached orientation turned by its rotation unless pinned.
    void ApplyRootMotionOf(const Tavik_Animation* child) const;
};
