// The tween store of an animation instance: the pose under construction. The bone evaluation blends the
// playing clips into the output frames, keeps the pose after the primary clip in the current frames,
// and a tween from a frozen pose starts from the snapshot frames.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Hierarchy_Bone_RestFrame;

class Tavik_Hierarchy_Tween {
public:
    // Header word: bits 31-16 the number of bones, then the flags below.
    static constexpr uint32_t HEADER_BONE_COUNT_SHIFT = 16;
    static constexpr uint32_t HEADER_POSE_VALID = 0x8000u;      // the current frames hold a pose
    static constexpr uint32_t HEADER_WORLD_SPACE = 0x4000u;     // the output frames hold world-space bones
    static constexpr uint32_t HEADER_SNAPSHOT_VALID = 0x2000u;  // the snapshot frames hold a pose
    static constexpr uint32_t HEADER_FLAGS_MASK = 0xFFFFu;

    Tavik_Hierarchy_Tween() = default;
    ~Tavik_Hierarchy_Tween();
    Tavik_Hierarchy_Tween(const Tavik_Hierarchy_Tween&) = delete;
    Tavik_Hierarchy_Tween& operator=(const Tavik_Hierarchy_Tween&) = delete;

    // Nothing when the count is unchanged; otherwise frees the arrays, clears the header and allocates
    // three arrays of that many frames. When memory runs out the store is left empty (0 bones).
    void SetNumberOfBones(uint32_t boneCount);
    // Frees the arrays and clears every field.
    void DeleteTweenStore();
    // Copies the other's flags and the frames of every bone both stores hold; this store keeps its own
    // bone count, so a smaller store is never written past its end.
    void Copy(const Tavik_Hierarchy_Tween* other);
    // Freezes the current frames as the pose to tween from (and whether they hold one).
    void SnapshotTween();

    uint32_t GetNumberOfBones() const { return m_uHeader >> HEADER_BONE_COUNT_SHIFT; }
    bool HoldsPose() const { return (m_uHeader & HEADER_POSE_VALID) != 0; }
    bool HoldsSnapshot() const { return (m_uHeader & HEADER_SNAPSHOT_VALID) != 0; }
    bool BonesInWorldSpace() const { return (m_uHeader & HEADER_WORLD_SPACE) != 0; }

    uint32_t m_uHeader = 0;
    Tavik_Hierarchy_Bone_RestFrame* m_pxSnapshotFrames = nullptr;
    Tavik_Hierarchy_Bone_RestFrame* m_pxCurrentFrames = nullptr;
    // Parent-relative unless the header says world space.
    Tavik_Hierarchy_Bone_RestFrame* m_pxOutputFrames = nullptr;
};
