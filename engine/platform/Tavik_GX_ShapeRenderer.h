// The GPU half of shapes: each shape's mesh (one triangle strip over 32-byte vertices of vertex format 3)
// read from the shape render data of resource files, kept by shape hash, and drawn for the cameras of a
// mask with the shape's material and the entity lights.
//
// The shape render data (big-endian): u32 shape hash, i32 material (file numbering), u32 index count I,
// u32 vertex count V, a box of six floats (min x, max x, min y, max y, min z, max z), V vertices of eight
// floats (position, normal, texture coordinate), I u16 indices. A strip's count goes to the GPU as 16
// bits, so more than 65,535 indices are refused, as is any index at or past V.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/core/Tavik_Vector_3.h"

struct Tavik_GX_Shape {
    // Engine material id; -1 none.
    int32_t m_iMaterial = -1;
    uint32_t m_uIndexCount = 0;
    uint32_t m_uVertexCount = 0;
    // Second memory bank, 32 bytes each, big-endian as stored; owned.
    uint8_t* m_pucVertices = nullptr;
    // Main heap; owned.
    uint16_t* m_puIndices = nullptr;
    // The strip as a display-list draw (second memory bank, owned): the indices, three per vertex.
    uint8_t* m_pucDisplayList = nullptr;
    uint32_t m_uDisplayListSize = 0;
    // The mesh's own box: the bounds of a shape that came without a collision mesh.
    Tavik_Bounding_Box m_xBoundingBox;
    // The texture reset group current at load.
    uint32_t m_uResetGroup = 0;
};

class Tavik_GX_ShapeRenderer {
public:
    static constexpr uint32_t kVertexSize = 32;
    static constexpr uint32_t kHeaderSize = 40;
    static constexpr uint32_t kMaxIndices = 65535;
    static constexpr uint8_t kVertexFormat = 3;
    // The triangle counter shapes add to.
    static constexpr uint32_t kTriangleCounter = 8;

    static void Initialise() {}
    // Free every mesh.
    static void Reset();
    static void Shutdown();

    // Loads one mesh from the render data's bytes. False for a hash already present (the first stays)
    // and for data that is cut short or malformed (nothing is kept then).
    static bool AddShape(const uint8_t* pucBytes, uint32_t uSize);
    // The mesh's material; -1 when absent.
    static int32_t GetShapeMaterial(unsigned int uHash);
    // The mesh's box; false when absent.
    static bool GetShapeBoundingBox(unsigned int uHash, Tavik_Bounding_Box& xBox);
    static const Tavik_GX_Shape* GetShape(unsigned int uHash);
    // Draws the mesh for every active camera in the mask, highest index first.
    static void RenderShape(unsigned int uHash, unsigned int uCameraMask, const Tavik_Vector_3& xPosition,
                            const Tavik_Matrix_3x3& xOrientation, float fAlpha);

    static Tavik_TemplateHashTree<Tavik_GX_Shape> s_xHashTree;

private:
    static void FreeShape(Tavik_GX_Shape& xShape);
};
