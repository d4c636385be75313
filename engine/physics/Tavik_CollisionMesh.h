// A polygon mesh read from resource data: the collision geometry of level modules, shapes, skins and
// cutscene vehicles. Vertices are in the mesh's own space; polygons are triangles or quads (a quad is
// stored once and split into (P0, P1, P2) and (P2, P3, P0) on the fly).
//
// Stored form (big-endian, no padding): version u32; vertex count u32; polygon count u32; has
// per-polygon flags u32; has per-polygon materials u32; flags u16; material s16; bounding box 6 × f32
// (min x, max x, min y, max y, min z, max z); radius f32; vertices count × 3 × f32; polygons count × 4
// × u16; per-polygon flags count × u16 (when present); per-polygon materials count × s16 (when
// present). Version 3 flags are rebuilt from the old bit layout, version 4 per-polygon flags gain bits
// 8-11 as a copy of bits 4-7, and file material numbers below 1000 (other than -1) are converted to
// engine ids through the material system's conversion list.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/physics/Tavik_Collision_Object.h"

class Tavik_DataReader;

class Tavik_CollisionMesh : public Tavik_Collision_Object {
public:
    // Four vertex indices; a fourth index of NO_VERTEX makes the polygon a triangle.
    struct Polygon {
        uint16_t m_auVertex[4];
    };
    static constexpr uint16_t NO_VERTEX = 0xFFFFu;
    // Data versions below this leave the mesh empty.
    static constexpr uint32_t FIRST_VERSION = 3;

    // Builds the mesh from the stored form at the reader and moves the reader past what it read. The
    // data is outside input: counts are checked against the bytes that remain before anything is
    // allocated and every vertex index against the vertex count. Data that fails a check (or an
    // allocation that fails) leaves the mesh empty (no vertices, no polygons), IsValid() false and the
    // reader where it was. A version below 3 is not a failure: the mesh stays empty and the reader ends
    // just past the version word.
    explicit Tavik_CollisionMesh(Tavik_DataReader& xReader);
    ~Tavik_CollisionMesh() override;
    Tavik_CollisionMesh(const Tavik_CollisionMesh&) = delete;
    Tavik_CollisionMesh& operator=(const Tavik_CollisionMesh&) = delete;

    // False when the data was malformed (the module reader refuses such a chunk).
    bool IsValid() const { return m_bValid; }

    // Polygons whose flags (with their material's bits) include POLY_FLAG_NOT_SOLID are skipped; a
    // quad gives two triangles with the first one's normal. Stops as soon as iMaxPolys are written,
    // even between the two halves of a quad.
    int32_t FillPolyArray(int32_t iMaxPolys, Tavik_Collision_Poly*& pxPolyCursor, const Tavik_Vector_3& xPosition,
                          const Tavik_Matrix_3x3* pxOrientation) const override;
    // OPTION_SPHERE: LOSTestSphere; else OPTION_COARSE: LOSTestRotatedBB; else LOSTestPolygons.
    bool LOSTest(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                 const Tavik_LOS_InputData& xInput, Tavik_LOS_OutputData& xOutput) const override;
    Tavik_CollisionMesh* GetMesh() override { return this; }
    const Tavik_CollisionMesh* GetMesh() const override { return this; }

    // The box must be hit first; then the nearest polygon (both faces count; the test-for mask is not
    // applied) not passed through by the ignore mask. Writes distance, sub-parts -1, the polygon's
    // flags with material bits, its material and the world-space normal of its first triangle.
    bool LOSTestPolygons(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                         const Tavik_LOS_InputData& xInput, Tavik_LOS_OutputData& xOutput) const;

    uint32_t GetNumVertices() const { return m_uNumVertices; }
    uint32_t GetNumPolys() const { return m_uNumPolys; }
    const Tavik_Vector_3* GetVertices() const { return m_pxVertices; }
    const Polygon* GetPolys() const { return m_pxPolys; }
    // Callers keep uPoly below GetNumPolys(); the indices inside were checked at load.
    const Polygon& GetPoly(uint32_t uPoly) const { return m_pxPolys[uPoly]; }
    bool IsQuad(uint32_t uPoly) const { return m_pxPolys[uPoly].m_auVertex[3] != NO_VERTEX; }
    // The polygon's own flags (per-polygon, or the object's when there are none), without material bits.
    uint16_t GetPolyFlags(uint32_t uPoly) const;
    using Tavik_Collision_Object::GetPolyFlags;
    // The polygon's engine material id (per-polygon, or the object's).
    int16_t GetPolyMaterial(uint32_t uPoly) const;
    // The polygon's flags with the bits 0x2, 0x4 and 0x8 its material adds.
    uint16_t GetPolyFlagsWithMaterial(uint32_t uPoly) const;
    // unit((P1 − P0) × (P2 − P0)) in mesh space; zero for a degenerate polygon.
    Tavik_Vector_3 GetPolyNormal(uint32_t uPoly) const;

private:
    bool Read(Tavik_DataReader& xReader);
    void FreeArrays();

    uint32_t m_uNumVertices = 0;
    Tavik_Vector_3* m_pxVertices = nullptr;
    uint32_t m_uNumPolys = 0;
    Polygon* m_pxPolys = nullptr;
    // Optional: null when every polygon has the object's flags or material.
    uint16_t* m_puPolyFlags = nullptr;
    int16_t* m_psPolyMaterials = nullptr;
    bool m_bValid = false;
};
