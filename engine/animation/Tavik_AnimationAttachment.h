// Not built yet: things hung on an animation instance (other instances, shapes, coronas, effects) at a
// marker or a bone. The base class keeps only its place in the parent's list, so an instance can copy,
// update, draw and drop its attachments; placement from the pose is to come.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Animation;
class Tavik_Hierarchy_Skin;
struct Tavik_Hierarchy_Bone_RestFrame;

class Tavik_AnimationAttachment {
public:
    static constexpr uint32_t FLAG_DELETE_ON_UNLINK = 0x80000000u;
    static constexpr uint32_t FLAG_OWNS_CARRIED = 0x40000000u;
    static constexpr uint32_t FLAG_LINE_OF_SIGHT = 0x20000000u;
    static constexpr uint32_t FLAG_ORIENTATION_PINNED = 0x10000000u;
    static constexpr uint32_t FLAG_POSITION_PINNED = 0x08000000u;
    static constexpr uint32_t FLAG_CACHE_IN_WORLD_SPACE = 0x04000000u;
    static constexpr uint32_t CACHE_STAMP_STALE = 0xFFFFFFFEu;

    Tavik_AnimationAttachment() = default;
    explicit Tavik_AnimationAttachment(const Tavik_AnimationAttachment* other);
    virtual ~Tavik_AnimationAttachment() = default;
    Tavik_AnimationAttachment(const Tavik_AnimationAttachment&) = delete;
    Tavik_AnimationAttachment& operator=(const Tavik_AnimationAttachment&) = delete;

    // Links to the first marker of the parent's skin with the name hash, at the head of its list.
    virtual bool LinkAttachment(Tavik_Animation* parent, const char* markerName, bool deleteOnUnlink);
    virtual bool LinkAttachment(Tavik_Animation* parent, unsigned int markerHash, bool deleteOnUnlink);
    // Leaves the parent's list; deletes itself when it was linked to be deleted on unlinking.
    virtual void UnlinkAttachment();
    virtual bool LinkAttachment_BoneRelative(Tavik_Animation* parent, const Tavik_Vector_3& position,
                                             const Tavik_Quat& rotation, int bone, bool deleteOnUnlink);
    virtual bool NeedsDeleting() const { return false; }
    // Null: the base class carries nothing to copy.
    virtual Tavik_AnimationAttachment* Clone(Tavik_Animation* newParent);
    virtual Tavik_Animation* GetAttachedAnimation() const { return nullptr; }
    virtual void Update(float) {}
    virtual void SetAlpha(float, bool) {}
    virtual void SetRGB(float, float, float, bool) {}
    virtual bool UpdateCachedPosition(const Tavik_Hierarchy_Bone_RestFrame*, const Tavik_Hierarchy_Skin*, bool) const {
        return false;
    }
    virtual void Render(const Tavik_Vector_3&, const Tavik_Matrix_3x3&, unsigned int) {}
    virtual void RenderShadow(const Tavik_Vector_3&, const Tavik_Matrix_3x3&, unsigned int) {}
    virtual void OnParentDeletion() {}

    // With deleteIt the attachment is deleted by the unlinking.
    void UnlinkAttachment(bool deleteIt);
    void SetID(int id) { m_iID = id; }
    int GetID() const { return m_iID; }
    // Not placed yet: nothing is drawn.
    void Render(unsigned int renderFlags);

    Tavik_Animation* m_pxParent = nullptr;
    Tavik_AnimationAttachment* m_pxNext = nullptr;
    int m_iMarker = -1;
    int m_iID = 0;
    Tavik_Vector_3 m_xCachedPosition;
    Tavik_Quat m_xCachedOrientation;
    uint32_t m_uCacheStamp = CACHE_STAMP_STALE;
    uint32_t m_uFlags = 0;
    uint32_t m_uRenderFlagsToSet = 0;
    uint32_t m_uRenderFlagsToClear = 0;
};
