// The solid shape of something (a level module, a shape, a skin, an entity's box): which polygons make
// it up at a given placement, and where a line of sight first meets it. The base is itself a box;
// Tavik_Collision_Box builds one from bounds and Tavik_CollisionMesh is a polygon mesh.
//
// Placement, shared by every operation that takes a position and an orientation: a point p of the
// object's space stands at orientation × p + position in the world; a world point w is at
// transpose(orientation) × (w − position) in the object's space.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;
class Tavik_CollisionMesh;

// One world-space triangle: the unit of every sweep and placement test.
struct Tavik_Collision_Poly {
    Tavik_Vector_3 m_axVertex[3];
    // unit((v1 − v0) × (v2 − v0)); zero for a degenerate triangle.
    Tavik_Vector_3 m_xNormal;
};

class Tavik_Collision_Object {
public:
    // Polygon flag bits (16 bits per polygon or per object).
    static constexpr uint16_t POLY_FLAG_TWO_SIDED = 0x0001u;
    static constexpr uint16_t POLY_FLAG_2 = 0x0002u;
    // Not handed to moving objects, and ignored by ragdolls.
    static constexpr uint16_t POLY_FLAG_NOT_SOLID = 0x0004u;
    // Passed through by default rays.
    static constexpr uint16_t POLY_FLAG_SHOOT_THROUGH = 0x0008u;

    // Radius 0, flags 0, material -1; the derived class sets the box.
    Tavik_Collision_Object() = default;
    virtual ~Tavik_Collision_Object() = default;
    Tavik_Collision_Object(const Tavik_Collision_Object&) = default;
    Tavik_Collision_Object& operator=(const Tavik_Collision_Object&) = default;

    // Writes up to iMaxPolys world-space triangles of the object placed at xPosition (turned by
    // *pxOrientation when given) from pxPolyCursor on, advances the cursor past them and returns how
    // many it wrote. Nothing is written when iMaxPolys is 0 or less or the cursor is null. The box form
    // writes the box's twelve triangles in a fixed order.
    virtual int32_t FillPolyArray(int32_t iMaxPolys, Tavik_Collision_Poly*& pxPolyCursor,
                                  const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3* pxOrientation) const;
    // Line of sight against the placed object; true when it recorded a hit nearer than
    // xOutput.m_fDistance. The box form is LOSTestRotatedBB.
    virtual bool LOSTest(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                         const Tavik_LOS_InputData& xInput, Tavik_LOS_OutputData& xOutput) const;
    // The object as a mesh, or null when it is not one.
    virtual Tavik_CollisionMesh* GetMesh() { return nullptr; }
    virtual const Tavik_CollisionMesh* GetMesh() const { return nullptr; }

    // On each axis whose minimum equals its maximum, raises the maximum by 0.001, so no box is flat.
    void ResetBB();

    // The bounding sphere (about the box centre plus position, orientation not applied). Writes
    // distance, sub-parts -1, the object's flags and material and the outward normal at the hit.
    bool LOSTestSphere(const Tavik_Vector_3& xPosition, const Tavik_LOS_InputData& xInput,
                       Tavik_LOS_OutputData& xOutput) const;
    // The placed, turned box, after a sphere pre-test. Writes distance, sub-parts -1, the object's
    // flags and material, the started-inside flag and the world-space face normal.
    bool LOSTestRotatedBB(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                          const Tavik_LOS_InputData& xInput, Tavik_LOS_OutputData& xOutput) const;

    const Tavik_Bounding_Box& GetBoundingBox() const { return m_xBoundingBox; }
    float GetRadius() const { return m_fRadius; }
    uint16_t GetPolyFlags() const { return m_uPolyFlags; }
    int16_t GetMaterial() const { return m_sMaterial; }
    void SetPolyFlags(uint16_t uFlags) { m_uPolyFlags = uFlags; }
    void SetMaterial(int16_t sMaterial) { m_sMaterial = sMaterial; }

protected:
    // The unit vector along xVector; a vector whose squared length is at or below 1e-15 is returned
    // unchanged, so degenerate triangles give a (near) zero normal rather than NaN.
    static Tavik_Vector_3 UnitOrUnchanged(const Tavik_Vector_3& xVector);

    // In the object's own space.
    Tavik_Bounding_Box m_xBoundingBox;
    // About the centre of the bounding box.
    float m_fRadius = 0.0f;
    // Flags that apply to the whole object.
    uint16_t m_uPolyFlags = 0;
    // Engine material id, -1 = none.
    int16_t m_sMaterial = -1;
};
