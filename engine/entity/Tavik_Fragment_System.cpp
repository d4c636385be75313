/*
 * Keeps a registry of debris types and turns a type into moving piece entities. A type is found by
 * id through a tree that gives a slot in a fixed array; the array owns the type and the type owns
 * its piece list. Initialise empties the registry and installs the reader for FRAG chunks, so it
 * has to run before such chunks are loaded. A throw looks the type up, directly or through a shape
 * instance, then works out a start offset and a velocity for each copy and hands both to the
 * game's create hook.
 */
#include "engine/entity/Tavik_Fragment_System.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Random.h"
#include "engine/entity/Tavik_Chunk_Fragment.h"
#include "engine/entity/Tavik_Entity_AnimatedFragment.h"
#include "engine/entity/Tavik_Entity_Fragment.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_TemplateHashTree<int32_t> Tavik_Fragment_System::s_xFragmentTree;
// Slots below the count hold owned types and the rest are null; the tree stores slot numbers, so
// the array, the count and the tree must change together.
Tavik_FragmentType* Tavik_Fragment_System::s_apxFragmentTypes[MAX_FRAGMENT_TYPES] = {};
int32_t Tavik_Fragment_System::s_iNumberOfFragmentTypes = 0;

Tavik_FragmentType::~Tavik_FragmentType() {
    // The array is released as raw memory with no destructors run, so a piece must not own
    // anything itself.
    Tavik_Free(m_pxFragments);
    m_pxFragments = nullptr;
    m_iNumFragments = 0;
}

namespace {

float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

// Where a copy starts, in the broken object's space.
Tavik_Vector_3 PieceOffset(const Tavik_Fragment& xPiece, const Tavik_Bounding_Box* pxBox) {
    // A fixed offset uses no random draws, and every copy of the piece starts at the same point.
    if ((xPiece.m_uFlags & Tavik_Fragment::FLAG_USE_OFFSET) != 0) {
        return xPiece.m_xOffset;
    }
    Tavik_Vector_3 xOffset;
    // Each axis is interpolated separately: with minX -1, maxX 3 and a draw of 0.25, x is -1 + 4 *
    // 0.25 = 0.
    if (pxBox != nullptr) {
        // One draw per axis, x first.
        xOffset.x = pxBox->minX + (pxBox->maxX - pxBox->minX) * Draw();
        xOffset.y = pxBox->minY + (pxBox->maxY - pxBox->minY) * Draw();
        xOffset.z = pxBox->minZ + (pxBox->maxZ - pxBox->minZ) * Draw();
    } else {
        // Without a box the start is scattered up to 0.2 either side of the object's origin on
        // each axis.
        xOffset.x = -0.2f + 0.4f * Draw();
        xOffset.y = -0.2f + 0.4f * Draw();
        xOffset.z = -0.2f + 0.4f * Draw();
    }
    return xOffset;
}

// The velocity a copy leaves with.
Tavik_Vector_3 PieceVelocity(const Tavik_Vector_3& xOffset, const Tavik_Matrix_3x3& xOrientation,
                             const Tavik_Vector_3* pxVelocity, float fSpeed) {
    // The given velocity is used as it stands, without the orientation. Dividing by the drawn
    // length makes the added part exactly fSpeed long, whichever point was drawn.
    if (pxVelocity != nullptr) {
        // A direction drawn in the unit ball, away from its centre so that its length can divide.
        Tavik_Vector_3 xDirection;
        float fLengthSqd = 0.0f;
        do {
            xDirection.x = 2.0f * Draw() - 1.0f;
            xDirection.y = 2.0f * Draw() - 1.0f;
            xDirection.z = 2.0f * Draw() - 1.0f;
            // Points outside the ball are redrawn, because keeping the cube's corners would favour
            // diagonal directions. The number of draws taken from the shared generator therefore
            // varies.
            fLengthSqd = xDirection.LengthSquared();
        } while (fLengthSqd > 1.0f || fLengthSqd < 0.01f);
        return *pxVelocity + xDirection * fSpeed / std::sqrt(fLengthSqd);
    }
    // Outward from the centre (straight up from it), with some jitter.
    Tavik_Vector_3 xDirection = xOffset;
    // A zero offset has no direction to normalise.
    if (xDirection.LengthSquared() == 0.0f) {
        xDirection = Tavik_Vector_3(0.0f, -1.0f, 0.0f);
    } else {
        xDirection.Normalise();
    }
    // The jitter comes after normalising and is not normalised away, so speeds vary too: a
    // direction of (1, 0, 0) gets an x between 0.7 and 1.3, which the doubling below turns into
    // 1.4 to 2.6 times fSpeed.
    xDirection.x += -0.3f + 0.6f * Draw();
    xDirection.y += -0.3f + 0.6f * Draw();
    xDirection.z += -0.3f + 0.6f * Draw();
    // The offset is in the object's space, so the direction has to be rotated into the world.
    return xOrientation * (xDirection * (2.0f * fSpeed));
}

}  // namespace

void Tavik_FragmentType::GenerateFragments(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                                           const Tavik_Bounding_Box* pxBox, const Tavik_Vector_3* pxVelocity,
                                           float fSpeed) const {
    // The animated case comes first and ignores the piece list, box, velocity and speed.
    if (m_bAnimated) {
        Tavik_Entity_AnimatedFragment::Project_Create(m_uTypeID, m_uTypeID, xPosition, xOrientation);
        return;
    }
    if (m_pxFragments == nullptr) {
        return;
    }
    for (int32_t iPiece = 0; iPiece < m_iNumFragments; ++iPiece) {
        const Tavik_Fragment& xPiece = m_pxFragments[iPiece];
        if ((xPiece.m_uFlags & Tavik_Fragment::FLAG_DESTROYED_SHAPE) != 0) {
            continue;
        }
        // A count of 200 gives 64 copies; zero or a negative count gives none.
        const int32_t iCopies = xPiece.m_iCount < MAX_COPIES_PER_PIECE ? xPiece.m_iCount : MAX_COPIES_PER_PIECE;
        for (int32_t iCopy = 0; iCopy < iCopies; ++iCopy) {
            const Tavik_Vector_3 xOffset = PieceOffset(xPiece, pxBox);
            const Tavik_Vector_3 xVelocity = PieceVelocity(xOffset, xOrientation, pxVelocity, fSpeed);
            Tavik_Entity_Fragment::Project_Create(xPiece.m_uShapeHash, xPosition + xOrientation * xOffset, xOrientation,
                                                  xVelocity);
        }
    }
}

void Tavik_Fragment_System::Initialise() {
    Reset();
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FRAG"), &Tavik_RunChunkReader<Tavik_Chunk_Fragment>);
}

void Tavik_Fragment_System::Shutdown() { Reset(); }

void Tavik_Fragment_System::Reset() {
    // Taking each entry by reference lets the null reach the array, so a second Reset deletes
    // nothing twice.
    for (Tavik_FragmentType*& pxType : s_apxFragmentTypes) {
        delete pxType;
        pxType = nullptr;
    }
    s_iNumberOfFragmentTypes = 0;
    s_xFragmentTree.Clear();
}

// False has two meanings, told apart by pxType: non-null is the type already registered, null
// means nothing could be added. Known ids are looked up before the capacity test, so they are
// still found when every slot is used.
bool Tavik_Fragment_System::NewFragmentType(uint32_t uTypeID, Tavik_FragmentType*& pxType) {
    pxType = nullptr;
    const int32_t* piSlot = s_xFragmentTree.GetDataByHash(uTypeID);
    if (piSlot != nullptr) {
        pxType = s_apxFragmentTypes[*piSlot];
        return false;
    }
    // Slots are handed out in order and only Reset frees them, so the count is the next slot.
    const int32_t iSlot = s_iNumberOfFragmentTypes;
    if (iSlot >= MAX_FRAGMENT_TYPES) {
        return false;
    }
    Tavik_FragmentType* pxNew = new (std::nothrow) Tavik_FragmentType;
    if (pxNew == nullptr) {
        return false;
    }
    // The type is allocated before the id enters the tree, so a failed allocation leaves no entry
    // pointing at an empty slot.
    int32_t* piEntry = s_xFragmentTree.AddNode(uTypeID);
    if (piEntry == nullptr) {
        delete pxNew;
        return false;
    }
    *piEntry = iSlot;
    pxNew->m_uTypeID = uTypeID;
    s_apxFragmentTypes[iSlot] = pxNew;
    ++s_iNumberOfFragmentTypes;
    pxType = pxNew;
    return true;
}

Tavik_FragmentType* Tavik_Fragment_System::GetFragmentType(uint32_t uTypeID) {
    const int32_t* piSlot = s_xFragmentTree.GetDataByHash(uTypeID);
    return piSlot != nullptr ? s_apxFragmentTypes[*piSlot] : nullptr;
}

uint32_t Tavik_Fragment_System::GetDestroyedShapeHash(uint32_t uTypeID) {
    const Tavik_FragmentType* pxType = GetFragmentType(uTypeID);
    if (pxType == nullptr) {
        return 0;
    }
    // The array is not tested for null here, so the piece count must stay 0 while a type has no
    // array, as in a new type.
    for (int32_t iPiece = 0; iPiece < pxType->m_iNumFragments; ++iPiece) {
        if ((pxType->m_pxFragments[iPiece].m_uFlags & Tavik_Fragment::FLAG_DESTROYED_SHAPE) != 0) {
            return pxType->m_pxFragments[iPiece].m_uShapeHash;
        }
    }
    return 0;
}

void Tavik_Fragment_System::GenerateFragments(uint32_t uTypeID, const Tavik_Vector_3& xPosition,
                                              const Tavik_Matrix_3x3& xOrientation, const Tavik_Bounding_Box* pxBox,
                                              const Tavik_Vector_3* pxVelocity, float fSpeed) {
    if (const Tavik_FragmentType* const pxType = GetFragmentType(uTypeID)) {
        pxType->GenerateFragments(xPosition, xOrientation, pxBox, pxVelocity, fSpeed);
    }
}

void Tavik_Fragment_System::GenerateFragments(const Tavik_Shape_Instance& xInstance, const Tavik_Vector_3* pxVelocity,
                                              float fSpeed) {
    const uint32_t uShapeHash = xInstance.GetShapeHash();
    if (uShapeHash == 0) {
        return;
    }
    const Tavik_Shape* const pxShape = Tavik_Shape_System::s_xHandler.GetDataByHash(uShapeHash);
    if (pxShape == nullptr) {
        return;
    }
    const Tavik_FragmentType* const pxType = GetFragmentType(pxShape->m_uFragmentType);
    if (pxType == nullptr) {
        return;
    }
    const Tavik_Collision_Object* const pxBounds = pxShape->GetBounds();
    // A shape without bounds passes a null box, which gives the small scatter around the origin
    // instead.
    pxType->GenerateFragments(xInstance.GetPosition(), xInstance.GetOrientation(),
                              pxBounds != nullptr ? &pxBounds->GetBoundingBox() : nullptr, pxVelocity, fSpeed);
}
