/*
 * Keeps an object's world box and step length matched to its shape, position and orientation, and
 * puts the four kinds into their initial state. The Initialise of a kind runs InitialiseBase first
 * and then adjusts flags or movement on top of it. RecalculateAABB turns shape and orientation
 * into a box, while a plain move just shifts the box. A new orientation reaches the box at once
 * only while the rotated-box flag is set.
 */
#include "engine/physics/Tavik_Dynamic_Object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"

// These return references, so kinds without such a vector share one constant zero vector.
const Tavik_Vector_3& Tavik_Dynamic_Object::GetDisplacement() const { return Tavik_Maths::ZeroVector3; }
const Tavik_Vector_3& Tavik_Dynamic_Object::GetLinImpulse() const { return Tavik_Maths::ZeroVector3; }
const Tavik_Vector_3& Tavik_Dynamic_Object::GetLinVelocity() const { return Tavik_Maths::ZeroVector3; }

// Changes the flag alone; the box follows at the next recalculation.
void Tavik_Dynamic_Object::SetUseRotatedBB(bool bUse) { SetFlagsTo(FLAG_USE_ROTATED_BB, bUse); }
void Tavik_Dynamic_Object::SetUsePerPolyCollision(bool bUse) { SetFlagsTo(FLAG_PER_POLY_COLLISION, bUse); }

void Tavik_Dynamic_Object::InitialiseBase() {
    m_xPosition = Tavik_Vector_3();
    m_xOrientation.SetIdentity();
    m_xBoundingBox = Tavik_Bounding_Box(EMPTY_BOX_MIN, EMPTY_BOX_MAX, EMPTY_BOX_MIN, EMPTY_BOX_MAX, EMPTY_BOX_MIN,
                                        EMPTY_BOX_MAX);
    m_fStepLength = DEFAULT_STEP_LENGTH;
    m_pxCollisionObject = Tavik_Dynamic_Extents::GetDefaultBox();
    // Drops all flags but 0x0001 and turns gravity on: 0x8041 becomes 0x0005. With the rotated bit
    // gone, the recalculation below takes the shape's box as it is.
    m_uFlags = static_cast<uint16_t>((m_uFlags & FLAG_OWNER) | FLAG_GRAVITY);
    m_uIgnorePolyFlags = Project_GetDefaultIgnorePolyFlags();
    RecalculateAABB();
}

void Tavik_Dynamic_Object::SetCollisionObject(const Tavik_Collision_Object* pxCollisionObject) {
    if (pxCollisionObject == nullptr) {
        return;
    }
    m_pxCollisionObject = pxCollisionObject;
    RecalculateAABB();
}

void Tavik_Dynamic_Object::RecalculateAABB() {
    if (m_pxCollisionObject == nullptr) {
        return;
    }
    const Tavik_Bounding_Box& xShapeBox = m_pxCollisionObject->GetBoundingBox();
    const Tavik_Vector_3 xSize = xShapeBox.GetSize();
    // A sweep step never covers more than most of the box's thinnest side, so it cannot tunnel through
    // a thin wall; the floor keeps very thin shapes from crawling.
    const float fSmallest = std::min(std::min(0.6f, xSize.x), std::min(xSize.y, xSize.z));
    // The result lies between 0.025 and 0.54: a 0.4 by 1.8 by 0.4 box gives 0.9 * 0.4 = 0.36, and
    // a box over 0.6 on all sides gives 0.9 * 0.6 = 0.54.
    m_fStepLength = std::max(0.025f, 0.9f * fSmallest);

    if (HasFlags(FLAG_USE_ROTATED_BB)) {
        Tavik_Bounding_Box xBox(EMPTY_BOX_MIN, EMPTY_BOX_MAX, EMPTY_BOX_MIN, EMPTY_BOX_MAX, EMPTY_BOX_MIN,
                                EMPTY_BOX_MAX);
        // Bits 0, 1 and 2 of the index choose max or min on x, y and z, so 5 (binary 101) is maxX,
        // minY, maxZ. All eight are needed, since a rotation can make any corner the outermost
        // one.
        for (int iCorner = 0; iCorner < 8; ++iCorner) {
            const Tavik_Vector_3 xCorner((iCorner & 1) ? xShapeBox.maxX : xShapeBox.minX,
                                         (iCorner & 2) ? xShapeBox.maxY : xShapeBox.minY,
                                         (iCorner & 4) ? xShapeBox.maxZ : xShapeBox.minZ);
            xBox.AddPoint(m_xOrientation.Transform(xCorner));
        }
        m_xBoundingBox = xBox;
    } else {
        m_xBoundingBox = xShapeBox;
    }
    // Comes last because the corners are turned about the shape's own origin.
    m_xBoundingBox.Translate(m_xPosition);
}

void Tavik_Dynamic_Object::SetPosition(const Tavik_Vector_3& xPosition) {
    // Uses the old position, so it must run before the assignment below: going from x 2 to x 5
    // shifts the box by 3.
    m_xBoundingBox.Translate(xPosition - m_xPosition);
    m_xPosition = xPosition;
}

void Tavik_Dynamic_Object::SetOrientation(const Tavik_Matrix_3x3& xOrientation) {
    m_xOrientation = xOrientation;
    if (HasFlags(FLAG_USE_ROTATED_BB)) {
        RecalculateAABB();
    }
}

// Angles are in radians. Taking the first index as the row, the matrix is the product Y * X * Z of
// the three axis rotations, and zero angles give the identity.
void Tavik_Dynamic_Object::SetOrientationFromEuler(const Tavik_Euler_3& xAngles) {
    const float fCosX = std::cos(xAngles.x);
    const float fSinX = std::sin(xAngles.x);
    const float fCosY = std::cos(xAngles.y);
    const float fSinY = std::sin(xAngles.y);
    const float fCosZ = std::cos(xAngles.z);
    const float fSinZ = std::sin(xAngles.z);
    Tavik_Matrix_3x3& xM = m_xOrientation;
    xM.m[0][0] = fCosY * fCosZ + fSinX * fSinY * fSinZ;
    xM.m[0][1] = -fCosY * fSinZ + fSinX * fSinY * fCosZ;
    xM.m[0][2] = fCosX * fSinY;
    xM.m[1][0] = fCosX * fSinZ;
    xM.m[1][1] = fCosX * fCosZ;
    xM.m[1][2] = -fSinX;
    xM.m[2][0] = -fSinY * fCosZ + fSinX * fCosY * fSinZ;
    xM.m[2][1] = fSinY * fSinZ + fSinX * fCosY * fCosZ;
    xM.m[2][2] = fCosX * fCosY;
    if (HasFlags(FLAG_USE_ROTATED_BB)) {
        RecalculateAABB();
    }
}

void Tavik_Dynamic_Object::SetRawHandle(int32_t iHandle) {
    // Tested first because the masking below would turn -1 into 0x00FFFFFF under a kind byte,
    // which no longer reads as no handle.
    if (iHandle == -1) {
        m_iRawHandle = -1;
        return;
    }
    // Whatever the top byte held is replaced by the kind: handle 5 on a pusher becomes 0x02000005.
    m_iRawHandle = static_cast<int32_t>((static_cast<uint32_t>(iHandle) & 0x00FFFFFFu) |
                                        (static_cast<uint32_t>(GetType()) << 24));
}

void Tavik_Dynamic_Object::SetAllInContactWithFloorFlags(bool bInContact) {
    SetFlagsTo(FLAG_ON_FLOOR | FLAG_PREVIOUS_FLOOR_CONTACT | FLAG_FLOOR_CONTACT, bInContact);
}

// ---- Dynamic objects.

void Tavik_Dynamic_DynamicObject::SetUseRotatedBB(bool /*bUse*/) { ClearFlags(FLAG_USE_ROTATED_BB); }
void Tavik_Dynamic_DynamicObject::SetUsePerPolyCollision(bool /*bUse*/) { ClearFlags(FLAG_PER_POLY_COLLISION); }

// Elasticity and the handle to ignore are kept here; Initialise resets those itself.
void Tavik_Dynamic_DynamicObject::ResetMovement() {
    m_xLinVelocity = Tavik_Vector_3();
    m_xLinImpulse = Tavik_Vector_3();
    m_xCollisionNormal = Tavik_Vector_3();
    m_xDisplacement = Tavik_Vector_3();
    m_fDistanceLeftToMove = 0.0f;
}

void Tavik_Dynamic_DynamicObject::Initialise() {
    InitialiseBase();
    ResetMovement();
    m_fElasticity = 0.0f;
    m_iHandleToIgnore = -1;
}

void Tavik_Dynamic_DynamicObject::InitialiseProbe(const Tavik_Vector_3& xPosition,
                                                  const Tavik_Collision_Object* pxShape, int32_t iHandleToIgnore) {
    // Must come first, since it resets position, shape and the handle to ignore. A null shape
    // leaves the default box it set in place.
    Initialise();
    SetRawHandle(-1);
    SetPosition(xPosition);
    SetCollisionObject(pxShape);
    SetHandleToIgnore(iHandleToIgnore);
}

// ---- Static, pusher and externally controlled objects.

void Tavik_Dynamic_StaticObject::Initialise() {
    InitialiseBase();
    // Must follow InitialiseBase, which clears this bit. The box needs no second recalculation,
    // because with the identity orientation both ways give the same box.
    AddFlags(FLAG_USE_ROTATED_BB);
    ClearFlags(FLAG_PER_POLY_COLLISION);
}

void Tavik_Dynamic_PusherObject::SetUseRotatedBB(bool /*bUse*/) { ClearFlags(FLAG_USE_ROTATED_BB); }
void Tavik_Dynamic_PusherObject::SetUsePerPolyCollision(bool /*bUse*/) { ClearFlags(FLAG_PER_POLY_COLLISION); }

void Tavik_Dynamic_PusherObject::Initialise() {
    InitialiseBase();
    ResetMovement();
}

void Tavik_Dynamic_ExternalControlObject::Initialise() {
    InitialiseBase();
    AddFlags(FLAG_USE_ROTATED_BB);
    ClearFlags(FLAG_PER_POLY_COLLISION);
}
