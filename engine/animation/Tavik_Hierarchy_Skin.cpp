/*
 * Keeps a skeleton's shared data (parent table, rest pose, mirror table, markers) together with
 * its bounds, collision object and sound table. The rest pose comes first: CalculateRestPose walks
 * the bone tree from bone 0, and SetupBB can then merge the per-bone boxes from it, or from the
 * pose last evaluated in Tavik_Hierarchy_System. Both go through that system's static state, so
 * they depend on which skin and pose are current there. Skins form a detail chain in which the
 * head frees the arrays that CopyFromRootSkin shares, while sounds and the collision object belong
 * to each skin.
 */
#include "engine/animation/Tavik_Hierarchy_Skin.h"

#include <new>

#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Collision_Box.h"

Tavik_Hierarchy_Section::~Tavik_Hierarchy_Section() { delete m_pxMesh; }

Tavik_Hierarchy_Skin::Tavik_Hierarchy_Skin() { Initialise(); }

Tavik_Hierarchy_Skin::~Tavik_Hierarchy_Skin() {
    // The bone evaluation's current skin must not outlive it.
    if (Tavik_Hierarchy_System::s_pxSkin == this) {
        Tavik_Hierarchy_System::s_pxSkin = nullptr;
    }
    Shutdown();
    m_xName.Clear();
}

// Drops pointers without freeing them, so on a filled skin it may run only after the deletes in
// Shutdown. Flags other than the two ownership bits keep their values.
void Tavik_Hierarchy_Skin::Initialise() {
    m_iNumBones = 0;
    m_uNumSmoothSkinRecords = 0;
    m_pxSections = nullptr;
    m_pxSectionBBs = nullptr;
    m_piParentIndices = nullptr;
    m_pxRestFrames = nullptr;
    m_pxRestPos = nullptr;
    m_pxRestOri = nullptr;
    m_piMirrorTable = nullptr;
    m_iNumMarkers = 0;
    m_pxMarkers = nullptr;
    m_pxPrevLOD = nullptr;
    m_pxNextLOD = nullptr;
    m_fLODDistance = 0.0f;
    m_iNumSounds = 0;
    m_pxSounds = nullptr;
    m_fRadius = 0.0f;
    m_pxCollisionObject = nullptr;
    m_uFlags &= ~(FLAG_OWNS_COLLISION_BOX | FLAG_OWNS_COLLISION_MESH);
}

// Leaves the skin empty but reusable; a second call finds only null pointers and does nothing
// more. The lower-detail skins go first, while their m_pxPrevLOD is still set, which is what stops
// them from deleting the arrays shared with this one.
void Tavik_Hierarchy_Skin::Shutdown() {
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_ANIMATION);
    // Each lower-detail skin shuts its own chain down.
    delete m_pxNextLOD;
    m_pxNextLOD = nullptr;
    if (m_pxPrevLOD == nullptr) {
        delete[] m_pxSections;
        delete[] m_piParentIndices;
        delete[] m_piMirrorTable;
        delete[] m_pxRestFrames;
        delete[] m_pxSectionBBs;
        delete[] m_pxRestPos;
        delete[] m_pxRestOri;
        delete[] m_pxMarkers;
    }
    if ((m_uFlags & (FLAG_OWNS_COLLISION_BOX | FLAG_OWNS_COLLISION_MESH)) != 0) {
        delete m_pxCollisionObject;
    }
    delete[] m_pxSounds;
    Tavik_ResourceAllocator::PopResource();
    Initialise();
}

// The root and any index outside the skin give -1, which ends upward walks such as the one in
// ApplyMirroring.
int32_t Tavik_Hierarchy_Skin::GetParentBoneIndex(int32_t iBone) const {
    if (iBone <= 0 || iBone >= m_iNumBones || m_piParentIndices == nullptr) {
        return -1;
    }
    return m_piParentIndices[iBone];
}

// Turns parent-relative rest frames into model space by recursion. With an unrotated parent at (0,
// 1, 0), a child offset of (0, 2, 0) lands at (0, 3, 0). The orientation is stored transposed, but
// the children must receive the untransposed one, or their offsets would be turned the wrong way.
void CalcRestPoseBone(int32_t iBone, const Tavik_Matrix_3x3& xParentOri, const Tavik_Vector_3& xParentPos) {
    Tavik_Hierarchy_Skin* const pxSkin = Tavik_Hierarchy_System::s_pxSkin;
    const Tavik_Hierarchy_Bone_RestFrame& xFrame = pxSkin->m_pxRestFrames[iBone];
    const Tavik_Matrix_3x3 xWorldOri = xParentOri * xFrame.m_xOri.ToMatrix();
    const Tavik_Vector_3 xWorldPos = xParentPos + xParentOri * xFrame.m_xPos;
    pxSkin->m_pxRestPos[iBone] = xWorldPos;
    pxSkin->m_pxRestOri[iBone] = xWorldOri.Transposed();
    // A bone's children all come after it (checked at load), so each bone is reached exactly once.
    for (int32_t iChild = 1; iChild < pxSkin->m_iNumBones; ++iChild) {
        // Demanding a higher index than the parent's also bounds the recursion, since the index
        // rises at each level.
        if (pxSkin->m_piParentIndices[iChild] == iBone && iChild > iBone) {
            CalcRestPoseBone(iChild, xWorldOri, xWorldPos);
        }
    }
}

// Makes this skin current before the checks, and it stays current afterwards, even when arrays are
// missing and nothing is computed.
void Tavik_Hierarchy_Skin::CalculateRestPose() {
    Tavik_Hierarchy_System::s_pxSkin = this;
    if (m_iNumBones <= 0 || m_pxRestFrames == nullptr || m_pxRestPos == nullptr || m_pxRestOri == nullptr ||
        m_piParentIndices == nullptr) {
        return;
    }
    CalcRestPoseBone(0, Tavik_Maths::IdentityMatrix3x3, Tavik_Maths::ZeroVector3);
}

// With bFromRestPose the rest arrays must already be filled by CalculateRestPose; otherwise the
// system's bone arrays must hold a pose of this skin.
void Tavik_Hierarchy_Skin::SetupBB(bool bFromRestPose) {
    if (m_pxSectionBBs == nullptr) {
        return;
    }
    // Starts inside out, so the first point added sets both the minimum and the maximum.
    m_xBB = Tavik_Bounding_Box(1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f);
    const int32_t iFirstBone = IsSmoothSkin() ? 1 : 0;
    const int32_t iLastBone = m_iNumBones < TAVIK_MAX_BONES ? m_iNumBones : TAVIK_MAX_BONES;
    bool bAnyBox = false;
    for (int32_t iBone = iFirstBone; iBone < iLastBone; ++iBone) {
        const Tavik_Hierarchy_SectionBoundingBox& xSection = m_pxSectionBBs[iBone];
        if (!xSection.IsValid()) {
            continue;
        }
        // The rest orientations are used as stored (transposed), like the evaluated ones are.
        const Tavik_Matrix_3x3& xOri =
            bFromRestPose ? m_pxRestOri[iBone] : Tavik_Hierarchy_System::s_axBoneOri[iBone];
        const Tavik_Vector_3& xPos = bFromRestPose ? m_pxRestPos[iBone] : Tavik_Hierarchy_System::s_axBonePos[iBone];
        Tavik_Bounding_Box xBoneBox;
        xBoneBox.FromOBB(xSection.m_xBB, xOri, false);
        xBoneBox.Translate(xPos);
        m_xBB.AddPoint(xBoneBox.GetMin());
        m_xBB.AddPoint(xBoneBox.GetMax());
        bAnyBox = true;
    }
    // Without a valid section the inside-out box would give a huge radius, so it collapses to a
    // point at the origin.
    if (!bAnyBox) {
        m_xBB = Tavik_Bounding_Box(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Either way the box ends up relative to the model's position but turned to world axes:
    // world-space bones only lose the position, the others only gain the orientation.
    if (!bFromRestPose) {
        if (Tavik_Hierarchy_System::s_bBonesInWorldspace) {
            if (Tavik_Hierarchy_System::s_pxPos != nullptr) {
                m_xBB.Translate(-*Tavik_Hierarchy_System::s_pxPos);
            }
        } else if (Tavik_Hierarchy_System::s_pxOri != nullptr) {
            m_xBB.FromOBB(m_xBB, *Tavik_Hierarchy_System::s_pxOri, false);
        }
    }
    // Half the diagonal: a box of size 2 x 3 x 6 has diagonal 7 and radius 3.5.
    m_fRadius = 0.5f * m_xBB.GetSize().Length();
    // An existing collision object is kept as it is, so a later call updates m_xBB and the radius
    // but not the collision shape.
    if (m_pxCollisionObject == nullptr) {
        Tavik_Collision_Box* const pxBox = new (std::nothrow) Tavik_Collision_Box(m_xBB);
        if (pxBox != nullptr) {
            m_uFlags |= FLAG_OWNS_COLLISION_BOX;
            m_pxCollisionObject = pxBox;
        }
    }
}

// Shares the root's arrays by pointer. The receiving skin needs m_pxPrevLOD set, which is not done
// here, so that its Shutdown leaves them alone, and it must not use them once the root is gone.
void Tavik_Hierarchy_Skin::CopyFromRootSkin(const Tavik_Hierarchy_Skin* pxRoot) {
    if (pxRoot == nullptr) {
        return;
    }
    m_iNumBones = pxRoot->m_iNumBones;
    m_piParentIndices = pxRoot->m_piParentIndices;
    m_piMirrorTable = pxRoot->m_piMirrorTable;
    m_pxRestFrames = pxRoot->m_pxRestFrames;
    m_pxRestPos = pxRoot->m_pxRestPos;
    m_pxRestOri = pxRoot->m_pxRestOri;
    m_iNumMarkers = pxRoot->m_iNumMarkers;
    m_pxMarkers = pxRoot->m_pxMarkers;
    m_pxSections = pxRoot->m_pxSections;
}

// Replaces the collision object, deleting the old one only if the skin owns it. If the allocation
// fails, the skin has no collision object and both ownership bits are clear.
void Tavik_Hierarchy_Skin::SetCollisionBB(const Tavik_Bounding_Box& xBox) {
    if ((m_uFlags & (FLAG_OWNS_COLLISION_BOX | FLAG_OWNS_COLLISION_MESH)) != 0) {
        delete m_pxCollisionObject;
    }
    m_pxCollisionObject = new (std::nothrow) Tavik_Collision_Box(xBox);
    m_uFlags &= ~FLAG_OWNS_COLLISION_MESH;
    if (m_pxCollisionObject != nullptr) {
        m_uFlags |= FLAG_OWNS_COLLISION_BOX;
    } else {
        m_uFlags &= ~FLAG_OWNS_COLLISION_BOX;
    }
}

// Takes ownership of the mesh, which Shutdown or the next replacement deletes. Null just removes
// the current object.
void Tavik_Hierarchy_Skin::SetCollisionMesh(Tavik_CollisionMesh* pxMesh) {
    if ((m_uFlags & (FLAG_OWNS_COLLISION_BOX | FLAG_OWNS_COLLISION_MESH)) != 0) {
        delete m_pxCollisionObject;
    }
    m_pxCollisionObject = pxMesh;
    m_uFlags &= ~FLAG_OWNS_COLLISION_BOX;
    if (pxMesh != nullptr) {
        m_uFlags |= FLAG_OWNS_COLLISION_MESH;
    } else {
        m_uFlags &= ~FLAG_OWNS_COLLISION_MESH;
    }
}

int32_t Tavik_Hierarchy_Skin::GetMirroredBone(int32_t iBone) const {
    // The table's entries are checked at load; a bone outside the skin has no counterpart but itself.
    if (m_piMirrorTable == nullptr || iBone < 0 || iBone >= m_iNumBones) {
        return iBone;
    }
    return m_piMirrorTable[iBone];
}

// Reflects a bone's local transform across the x = 0 plane: a turn about x stays, turns about y
// and z reverse, and an offset of (2, 1, 0) becomes (-2, 1, 0). It does not swap left and right;
// that lookup is GetMirroredBone's. Without a mirror table the flip is unconditional.
void Tavik_Hierarchy_Skin::ApplyMirroring(int32_t iBone, bool /*bUnused*/, Tavik_Quat& xQuat,
                                          Tavik_Vector_3& xPos) const {
    if (m_piMirrorTable != nullptr && GetMirroredBone(iBone) == iBone) {
        // A centre-line bone hanging below a paired bone is mirrored with its parent already; only a
        // chain of centre-line bones up to the root is flipped here.
        for (int32_t iAncestor = GetParentBoneIndex(iBone); iAncestor > 0;
             iAncestor = GetParentBoneIndex(iAncestor)) {
            if (GetMirroredBone(iAncestor) != iAncestor) {
                return;
            }
        }
    }
    xQuat.y = -xQuat.y;
    xQuat.z = -xQuat.z;
    xPos.x = -xPos.x;
}

// The first marker with the hash wins; iIndex is left untouched when none matches.
bool Tavik_Hierarchy_Skin::GetMarkerPointIndex(uint32_t uNameHash, int32_t& iIndex) const {
    if (m_pxMarkers == nullptr) {
        return false;
    }
    for (int32_t iMarker = 0; iMarker < m_iNumMarkers; ++iMarker) {
        if (m_pxMarkers[iMarker].m_uNameHash == uNameHash) {
            iIndex = iMarker;
            return true;
        }
    }
    return false;
}

const Tavik_Hierarchy_Sound* Tavik_Hierarchy_Skin::GetSoundPropertiesFromAnimSoundID(int32_t iSoundNumber) const {
    if (m_pxSounds == nullptr) {
        return nullptr;
    }
    return GetSoundPropertiesFromAnimSoundIDMain(m_iNumSounds, m_pxSounds, iSoundNumber);
}

// The box is in the bone's own space, before the rotation and translation SetupBB applies, and the
// pointer refers to the skin's own array.
const Tavik_Bounding_Box* Tavik_Hierarchy_Skin::GetSectionBB(int32_t iBone) const {
    if (m_pxSectionBBs == nullptr || iBone < 0 || iBone >= m_iNumBones || !m_pxSectionBBs[iBone].IsValid()) {
        return nullptr;
    }
    return &m_pxSectionBBs[iBone].m_xBB;
}

// Binary search over a table sorted by ascending sound number; entries sharing a number are
// variants, one of which is drawn at random, so repeated calls may differ.
const Tavik_Hierarchy_Sound* GetSoundPropertiesFromAnimSoundIDMain(int32_t iCount, const Tavik_Hierarchy_Sound* pxTable,
                                                                   int32_t iSoundNumber) {
    if (iCount <= 0 || pxTable == nullptr) {
        return nullptr;
    }
    int32_t iLow = 0;
    int32_t iHigh = iCount;
    int32_t iMid = (iLow + iHigh) / 2;
    while (pxTable[iMid].m_iSoundNumber != iSoundNumber) {
        if (iSoundNumber < pxTable[iMid].m_iSoundNumber) {
            iHigh = iMid;
        } else {
            iLow = iMid;
        }
        const int32_t iNewMid = (iLow + iHigh) / 2;
        iMid = iNewMid;
        // The middle meets the low end once one candidate is left, which may be untested, hence
        // the check after the loop. Seeking 10 in {10, 20, 30}: index 1 holds 20, the high end
        // becomes 1, the middle becomes 0 and the loop stops there.
        if (iNewMid == iLow) {
            break;
        }
    }
    if (pxTable[iMid].m_iSoundNumber != iSoundNumber) {
        return nullptr;
    }
    // The search may land anywhere in a run of equal numbers, so the run is widened both ways to
    // give each variant a chance.
    int32_t iFirst = iMid;
    int32_t iLast = iMid;
    while (iFirst > 0 && pxTable[iFirst - 1].m_iSoundNumber == iSoundNumber) {
        --iFirst;
    }
    while (iLast + 1 < iCount && pxTable[iLast + 1].m_iSoundNumber == iSoundNumber) {
        ++iLast;
    }
    if (iFirst == iLast) {
        return &pxTable[iFirst];
    }
    const uint32_t uDraw = Tavik_Random::s_xSharedGenerator.Step() >> 1;
    // With the run at indices 2 to 4, a draw of 7 gives 7 % 3 = 1 and picks index 3.
    return &pxTable[iFirst + static_cast<int32_t>(uDraw % static_cast<uint32_t>(iLast - iFirst + 1))];
}
