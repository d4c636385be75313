// The skeleton of one model: bones with parent links and rest frames, the rest pose in model space,
// per-bone collision sections and section boxes (which give the model's bounding box), named marker
// points, a left/right mirror table, the model's sound table and a chain of lower-detail copies.
// Skins are made only by the skeletal chunk readers and found again through the skin registry.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Collision_Object;
class Tavik_CollisionMesh;

// A skeleton holds at most this many bones; the bone evaluation and the animation instance keep
// fixed arrays of this size, so a skin with more is refused at load.
constexpr int32_t TAVIK_MAX_BONES = 80;

// A bone's frame relative to its parent; also the element of every tween-store array.
struct Tavik_Hierarchy_Bone_RestFrame {
    Tavik_Vector_3 m_xPos;
    Tavik_Quat m_xOri;
};

// One bone's collision section; owns its mesh (null when the bone has none).
class Tavik_Hierarchy_Section {
public:
    Tavik_Hierarchy_Section() = default;
    ~Tavik_Hierarchy_Section();
    Tavik_Hierarchy_Section(const Tavik_Hierarchy_Section&) = delete;
    Tavik_Hierarchy_Section& operator=(const Tavik_Hierarchy_Section&) = delete;

    Tavik_CollisionMesh* m_pxMesh = nullptr;
};

// One bone's box in the bone's own frame. Only valid boxes (bit 31) make up the skin's box.
class Tavik_Hierarchy_SectionBoundingBox {
public:
    static constexpr uint32_t FLAG_VALID = 0x80000000u;

    Tavik_Hierarchy_SectionBoundingBox()
        : m_xBB(1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f) {}

    bool IsValid() const { return (m_uFlags & FLAG_VALID) != 0; }

    Tavik_Bounding_Box m_xBB;
    uint32_t m_uFlags = 0;
};

// A named point fixed to a bone.
class Tavik_Hierarchy_Marker_Point {
public:
    Tavik_Vector_3 m_xPos;          // in the bone's frame
    Tavik_Matrix_3x3 m_xOri;        // in the bone's frame
    int32_t m_iBoneIndex = 0;
    uint32_t m_uNameHash = 0;       // Tavik_GetHashID of the name
    Tavik_String m_xName;
};

// One entry of a skin's or a clip's sound table; the table is sorted by sound number and may hold
// several entries with one number (one of them is chosen at random when played).
struct Tavik_Hierarchy_Sound {
    int32_t m_iSoundNumber = 0;
    uint32_t m_uSoundNameHash = 0;
    float m_fVolume = 1.0f;
    float m_fNearRadius = 1.0f;
    float m_fFarRadius = 10.0f;
    float m_fPitch = 1.0f;
};

class Tavik_Hierarchy_Skin {
public:
    // Flag word bits: which kind of collision object the skin owns.
    static constexpr uint32_t FLAG_OWNS_COLLISION_BOX = 0x80000000u;
    static constexpr uint32_t FLAG_OWNS_COLLISION_MESH = 0x40000000u;

    Tavik_Hierarchy_Skin();
    virtual ~Tavik_Hierarchy_Skin();
    Tavik_Hierarchy_Skin(const Tavik_Hierarchy_Skin&) = delete;
    Tavik_Hierarchy_Skin& operator=(const Tavik_Hierarchy_Skin&) = delete;

    // Every count, pointer and link back to zero (nothing is freed).
    void Initialise();
    // Frees the lower-detail chain and, for a root skin, the arrays it owns; then the collision object
    // and the sound table. The skin is left initialised.
    void Shutdown();

    // The parent of 0 < bone < bone count; -1 for the root and anything outside the skin.
    int32_t GetParentBoneIndex(int32_t iBone) const;
    // Rest positions and (transposed) rest orientations from the rest frames.
    void CalculateRestPose();
    // The skin's box relative to the instance position, its radius and, if there is none, its
    // collision box. From the rest pose or from the bones just evaluated.
    void SetupBB(bool bFromRestPose);
    // Shares the root's skeleton, markers and sections (not owned).
    void CopyFromRootSkin(const Tavik_Hierarchy_Skin* pxRoot);

    Tavik_Collision_Object* GetCollisionObject() const { return m_pxCollisionObject; }
    void SetCollisionBB(const Tavik_Bounding_Box& xBox);
    // The skin takes the mesh over.
    void SetCollisionMesh(Tavik_CollisionMesh* pxMesh);

    virtual int32_t GetMirroredBone(int32_t iBone) const;
    // Mirrors a bone's relative frame across the model's y-z plane (the bool is not used).
    virtual void ApplyMirroring(int32_t iBone, bool bUnused, Tavik_Quat& xQuat, Tavik_Vector_3& xPos) const;

    // The first marker with the name hash.
    bool GetMarkerPointIndex(uint32_t uNameHash, int32_t& iIndex) const;
    const Tavik_Hierarchy_Sound* GetSoundPropertiesFromAnimSoundID(int32_t iSoundNumber) const;

    int32_t Platform_GetTextureIndex() const;
    bool Platform_IsOpaque() const;

    bool IsSmoothSkin() const { return m_uNumSmoothSkinRecords != 0; }
    bool IsRootSkin() const { return m_pxPrevLOD == nullptr; }
    int32_t GetNumBones() const { return m_iNumBones; }
    // The section box of a bone when it is valid, else null.
    const Tavik_Bounding_Box* GetSectionBB(int32_t iBone) const;

    // ---- Data (filled by the skeletal chunk readers) ----
    int32_t m_iNumBones = 0;
    uint32_t m_uNumSmoothSkinRecords = 0;
    Tavik_Hierarchy_Section* m_pxSections = nullptr;               // one per bone, or null
    Tavik_Hierarchy_SectionBoundingBox* m_pxSectionBBs = nullptr;  // one per bone, or null
    int32_t* m_piParentIndices = nullptr;                          // one per bone
    Tavik_Hierarchy_Bone_RestFrame* m_pxRestFrames = nullptr;      // one per bone
    Tavik_Vector_3* m_pxRestPos = nullptr;                         // model space, one per bone
    Tavik_Matrix_3x3* m_pxRestOri = nullptr;                       // transposed model-space orientation
    int32_t* m_piMirrorTable = nullptr;                            // one per bone, or null
    Tavik_String m_xName;
    uint32_t m_uNameHash = 0;
    int32_t m_iNumMarkers = 0;
    Tavik_Hierarchy_Marker_Point* m_pxMarkers = nullptr;
    Tavik_Hierarchy_Skin* m_pxPrevLOD = nullptr;  // null for the full-detail skin
    Tavik_Hierarchy_Skin* m_pxNextLOD = nullptr;  // owned
    float m_fLODDistance = 0.0f;
    int32_t m_iNumSounds = 0;
    Tavik_Hierarchy_Sound* m_pxSounds = nullptr;
    float m_fRadius = 0.0f;
    Tavik_Bounding_Box m_xBB;
    Tavik_Collision_Object* m_pxCollisionObject = nullptr;
    uint32_t m_uFlags = 0;
};

// One step of the rest-pose recursion on Tavik_Hierarchy_System::s_pxSkin.
void CalcRestPoseBone(int32_t iBone, const Tavik_Matrix_3x3& xParentOri, const Tavik_Vector_3& xParentPos);
// The entry for a sound number in a table sorted by number (one at random among equal numbers), or null.
const Tavik_Hierarchy_Sound* GetSoundPropertiesFromAnimSoundIDMain(int32_t iCount, const Tavik_Hierarchy_Sound* pxTable,
                                                                   int32_t iSoundNumber);
