/*
 * Owns three frame arrays of equal length and one header word that packs the bone count with the
 * state flags. SetNumberOfBones must succeed before there are any frames; until then the count is
 * 0 and the loops in Copy and SnapshotTween do nothing. A change of count drops all poses, since
 * the arrays are replaced rather than resized.
 */
#include "engine/animation/Tavik_Hierarchy_Tween.h"

#include <new>

#include "engine/animation/Tavik_Hierarchy_Skin.h"

Tavik_Hierarchy_Tween::~Tavik_Hierarchy_Tween() { DeleteTweenStore(); }

void Tavik_Hierarchy_Tween::SetNumberOfBones(uint32_t boneCount) {
    if (boneCount == GetNumberOfBones()) {
        return;
    }
    DeleteTweenStore();
    if (boneCount == 0) {
        return;
    }
    // The header holds the count in 16 bits.
    if (boneCount > 0xFFFFu) {
        // The old arrays are already freed here, so a count of 65536 or more leaves an empty
        // store.
        return;
    }
    m_pxSnapshotFrames = new (std::nothrow) Tavik_Hierarchy_Bone_RestFrame[boneCount];
    m_pxCurrentFrames = new (std::nothrow) Tavik_Hierarchy_Bone_RestFrame[boneCount];
    m_pxOutputFrames = new (std::nothrow) Tavik_Hierarchy_Bone_RestFrame[boneCount];
    // One failed allocation discards all three arrays, so a nonzero count means that each array
    // exists.
    if (m_pxSnapshotFrames == nullptr || m_pxCurrentFrames == nullptr || m_pxOutputFrames == nullptr) {
        DeleteTweenStore();
        return;
    }
    // Written last, with all flags clear: 40 bones give 0x00280000.
    m_uHeader = boneCount << HEADER_BONE_COUNT_SHIFT;
}

void Tavik_Hierarchy_Tween::DeleteTweenStore() {
    delete[] m_pxSnapshotFrames;
    delete[] m_pxCurrentFrames;
    delete[] m_pxOutputFrames;
    m_pxSnapshotFrames = nullptr;
    m_pxCurrentFrames = nullptr;
    m_pxOutputFrames = nullptr;
    m_uHeader = 0;
}

void Tavik_Hierarchy_Tween::Copy(const Tavik_Hierarchy_Tween* other) {
    if (other == nullptr || other == this) {
        return;
    }
    const uint32_t ownBones = GetNumberOfBones();
    const uint32_t otherBones = other->GetNumberOfBones();
    // Copying the other's bone count along with its frames would let a store sized for a smaller skin
    // be written and read past its arrays; the flags follow, the count stays.
    m_uHeader = (ownBones << HEADER_BONE_COUNT_SHIFT) | (other->m_uHeader & HEADER_FLAGS_MASK);
    // With 50 bones here and 30 there, bones 30 to 49 keep the frames they had.
    const uint32_t bones = ownBones < otherBones ? ownBones : otherBones;
    for (uint32_t bone = 0; bone < bones; ++bone) {
        m_pxSnapshotFrames[bone] = other->m_pxSnapshotFrames[bone];
        m_pxCurrentFrames[bone] = other->m_pxCurrentFrames[bone];
        m_pxOutputFrames[bone] = other->m_pxOutputFrames[bone];
    }
}

void Tavik_Hierarchy_Tween::SnapshotTween() {
    const uint32_t bones = GetNumberOfBones();
    for (uint32_t bone = 0; bone < bones; ++bone) {
        m_pxSnapshotFrames[bone] = m_pxCurrentFrames[bone];
    }
    // Both branches are needed: without a current pose, the flag of an earlier snapshot must go,
    // as its frames were just overwritten.
    if (m_uHeader & HEADER_POSE_VALID) {
        m_uHeader |= HEADER_SNAPSHOT_VALID;
    } else {
        m_uHeader &= ~HEADER_SNAPSHOT_VALID;
    }
}
