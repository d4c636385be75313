/*
 * Turns a shape's big-endian render data into a prepared GPU draw and replays it for the cameras
 * of a mask. AddShape checks the record, copies its vertices, builds a display list from its
 * indices and files the result under the shape hash. RenderShape finds it by that hash, binds the
 * vertex arrays and calls the list once per chosen camera. The tree's shapes hold their buffers
 * through plain pointers, so a shape must go through FreeShape before it is dropped, as Reset
 * does.
 */
#include "engine/platform/Tavik_GX_ShapeRenderer.h"

#include <cstring>
#include <new>

#include "console/graphics.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_MeshSupport.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Chunk_ResourceFile.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/render/Tavik_Texture_Management.h"

namespace gfx = console::gfx;

Tavik_TemplateHashTree<Tavik_GX_Shape> Tavik_GX_ShapeRenderer::s_xHashTree;

namespace {

// The 32-byte vertex holds its position in bytes 0 to 11, its normal in 12 to 23 and its texture
// coordinate in 24 to 31.
constexpr uint32_t kNormalOffset = 12;
constexpr uint32_t kTexCoordOffset = 24;
// Draw command, 16-bit vertex count, then per vertex three 16-bit indices (position, normal, texture
// coordinate).
constexpr uint32_t kListHeaderSize = 3;
// Three 16-bit indices, so a strip of 6 indices needs a list of 3 + 6 * 6 = 39 bytes.
constexpr uint32_t kListBytesPerIndex = 6;

}  // namespace

// Gives each buffer back to the allocator it came from, then resets the shape so that no stale
// pointer or count is left behind.
void Tavik_GX_ShapeRenderer::FreeShape(Tavik_GX_Shape& xShape) {
    Tavik_Wii_MEM2::Free(xShape.m_pucVertices);
    Tavik_Wii_MEM2::Free(xShape.m_pucDisplayList);
    delete[] xShape.m_puIndices;
    xShape = Tavik_GX_Shape();
}

void Tavik_GX_ShapeRenderer::Reset() {
    // Every mesh goes, whatever reset group it was loaded in: the materials its strips name are all
    // freed at a reset too.
    s_xHashTree.Clear([](Tavik_GX_Shape& xShape) { FreeShape(xShape); });
}

void Tavik_GX_ShapeRenderer::Shutdown() { Reset(); }

// Checks the whole record before allocating, so the early returns have nothing to release. After
// that a failure is noted in bFailed, and a single exit frees whatever was obtained.
bool Tavik_GX_ShapeRenderer::AddShape(const uint8_t* pucBytes, uint32_t uSize) {
    Tavik_DataReader xReader(pucBytes, uSize);
    uint32_t uHash = 0;
    int32_t iFileMaterial = -1;
    uint32_t uIndexCount = 0;
    uint32_t uVertexCount = 0;
    Tavik_Bounding_Box xBox;
    xReader >> uHash >> iFileMaterial >> uIndexCount >> uVertexCount >> xBox.minX >> xBox.maxX >> xBox.minY >>
        xBox.maxY >> xBox.minZ >> xBox.maxZ;
    if (xReader.IsInError() || s_xHashTree.GetDataByHash(uHash) != nullptr) {
        return false;
    }
    // The strip's count reaches the GPU as 16 bits; the arrays must hold exactly what the counts say.
    if (uIndexCount > kMaxIndices || !xReader.HasRoomFor(uVertexCount, kVertexSize) ||
        xReader.BytesLeft() - uVertexCount * kVertexSize < uIndexCount * 2u) {
        return false;
    }
    // At least V * 32 + I * 2 bytes remain here: 4 vertices and 6 indices need 128 + 12 = 140. The
    // vertex check has to come first, or the subtraction after it could wrap below zero.
    const uint8_t* const pucVertexData = xReader.GetCurrent();
    xReader.Skip(uVertexCount * kVertexSize);
    const uint8_t* const pucIndexData = xReader.GetCurrent();
    // The largest valid index is V - 1, so a mesh without vertices can have no indices either.
    for (uint32_t uIndex = 0; uIndex < uIndexCount; ++uIndex) {
        if (Tavik_BigEndian::ReadU16(pucIndexData + 2u * uIndex) >= uVertexCount) {
            return false;
        }
    }

    Tavik_GX_Shape xShape;
    // -1 means no material and must stay -1, so it is kept out of the conversion from file to
    // engine numbering.
    xShape.m_iMaterial = iFileMaterial == -1 ? -1 : Tavik_Material_System::ConvertIndex(iFileMaterial);
    xShape.m_uIndexCount = uIndexCount;
    xShape.m_uVertexCount = uVertexCount;
    xShape.m_xBoundingBox = xBox;
    xShape.m_uResetGroup = Tavik_Texture_Management::s_uCurResetGroup;
    bool bFailed = false;
    if (uVertexCount != 0) {
        // The GPU reads the vertices as the file stores them (big-endian).
        xShape.m_pucVertices = static_cast<uint8_t*>(Tavik_Wii_MEM2::Allocate(uVertexCount * kVertexSize));
        bFailed = xShape.m_pucVertices == nullptr;
        if (!bFailed) {
            std::memcpy(xShape.m_pucVertices, pucVertexData, uVertexCount * kVertexSize);
        }
    }
    if (!bFailed && uIndexCount != 0) {
        xShape.m_puIndices = new (std::nothrow) uint16_t[uIndexCount];
        xShape.m_uDisplayListSize = kListHeaderSize + uIndexCount * kListBytesPerIndex;
        xShape.m_pucDisplayList = static_cast<uint8_t*>(Tavik_Wii_MEM2::Allocate(xShape.m_uDisplayListSize));
        bFailed = xShape.m_puIndices == nullptr || xShape.m_pucDisplayList == nullptr;
        if (!bFailed) {
            uint8_t* pucList = xShape.m_pucDisplayList;
            // The command byte combines the strip command with the number of the vertex format the
            // GPU decodes the vertices with.
            pucList[0] = static_cast<uint8_t>(gfx::kDlDrawTriangleStrip | kVertexFormat);
            Tavik_BigEndian::WriteU16(pucList + 1, static_cast<uint16_t>(uIndexCount));
            pucList += kListHeaderSize;
            for (uint32_t uIndex = 0; uIndex < uIndexCount; ++uIndex) {
                const uint16_t uVertex = Tavik_BigEndian::ReadU16(pucIndexData + 2u * uIndex);
                xShape.m_puIndices[uIndex] = uVertex;
                // The three attributes share one interleaved vertex, so vertex 5 is written as 5,
                // 5, 5. The count and width must match the three Index16 attributes RenderShape
                // describes, or the GPU would misread the rest of the list.
                for (uint32_t uAttribute = 0; uAttribute < 3; ++uAttribute) {
                    Tavik_BigEndian::WriteU16(pucList, uVertex);
                    pucList += 2;
                }
            }
        }
    }
    // The node is added only once the buffers exist. Until the copy below, xShape owns them and
    // FreeShape can release them; afterwards the node does, and xShape goes out of scope without
    // freeing anything.
    Tavik_GX_Shape* const pxStored = bFailed ? nullptr : s_xHashTree.AddNode(uHash);
    if (pxStored == nullptr) {
        FreeShape(xShape);
        return false;
    }
    *pxStored = xShape;
    // A shape registered without a collision mesh takes this mesh's box as its bounds.
    Tavik_Shape_System::s_xHandler.SetMeshBounds(uHash, xBox);
    return true;
}

// A missing mesh and a mesh without a material both give -1, so the result does not tell them
// apart.
int32_t Tavik_GX_ShapeRenderer::GetShapeMaterial(unsigned int uHash) {
    const Tavik_GX_Shape* const pxShape = s_xHashTree.GetDataByHash(uHash);
    return pxShape != nullptr ? pxShape->m_iMaterial : -1;
}

// Leaves xBox untouched when the mesh is absent.
bool Tavik_GX_ShapeRenderer::GetShapeBoundingBox(unsigned int uHash, Tavik_Bounding_Box& xBox) {
    const Tavik_GX_Shape* const pxShape = s_xHashTree.GetDataByHash(uHash);
    if (pxShape == nullptr) {
        return false;
    }
    xBox = pxShape->m_xBoundingBox;
    return true;
}

const Tavik_GX_Shape* Tavik_GX_ShapeRenderer::GetShape(unsigned int uHash) { return s_xHashTree.GetDataByHash(uHash); }

// Binds the arrays, material and projection once, since they are the same for the whole mask, and
// repeats only the camera-dependent steps in the loop.
void Tavik_GX_ShapeRenderer::RenderShape(unsigned int uHash, unsigned int uCameraMask, const Tavik_Vector_3& xPosition,
                                         const Tavik_Matrix_3x3& xOrientation, float fAlpha) {
    const Tavik_GX_Shape* const pxShape = s_xHashTree.GetDataByHash(uHash);
    if (pxShape == nullptr || !Tavik_GX::ReadyToDraw()) {
        return;
    }

    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Index16);
    gfx::SetVertexDescription(gfx::Attribute::Normal, gfx::InputType::Index16);
    gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Index16);
    // Each array is given its length, so no index can fetch past the mesh's vertices.
    const uint32_t uVertexBytes = pxShape->m_uVertexCount * kVertexSize;
    const uint8_t* const pucVertices = pxShape->m_pucVertices;
    gfx::SetArray(gfx::Attribute::Position, pucVertices, kVertexSize, uVertexBytes);
    // Each array's length shrinks by its offset: 4 vertices take 128 bytes, leaving 116 for
    // normals and 104 for texture coordinates. The comparison keeps an empty mesh from wrapping to
    // a huge length.
    gfx::SetArray(gfx::Attribute::Normal, pucVertices != nullptr ? pucVertices + kNormalOffset : nullptr, kVertexSize,
                  uVertexBytes > kNormalOffset ? uVertexBytes - kNormalOffset : 0);
    gfx::SetArray(gfx::Attribute::TexCoord0, pucVertices != nullptr ? pucVertices + kTexCoordOffset : nullptr,
                  kVertexSize, uVertexBytes > kTexCoordOffset ? uVertexBytes - kTexCoordOffset : 0);
    // The cache may still hold vertices fetched from memory that has since been reused for another
    // mesh.
    gfx::InvalidateVertexCache();

    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    if (!xStates.m_bZBufferEnabled) {
        xStates.SetZBufferEnabled(true);
    }
    if (xStates.m_eCullMode != TAVIK_CULLMODE_FRONT) {
        xStates.SetCullMode(TAVIK_CULLMODE_FRONT);
    }
    Tavik_GX::SetupMaterial(pxShape->m_iMaterial, 0, 0, -1, fAlpha);
    Tavik_GX::Set3DProjection(true, false);

    float afModel[3][4];
    Tavik_GX_MeshSupport::ComposeMatrix34(xOrientation, xPosition, afModel);
    // A strip of n indices makes n - 2 triangles, so 6 make 4. Fewer than three make none, and the
    // test avoids an unsigned wrap.
    const uint32_t uTriangles = pxShape->m_uIndexCount > 2 ? pxShape->m_uIndexCount - 2 : 0;

    int32_t iCameras = Tavik_Camera::s_iNumberOfCameras;
    if (iCameras > static_cast<int32_t>(Tavik_Camera::kNumCameras)) {
        iCameras = static_cast<int32_t>(Tavik_Camera::kNumCameras);
    }
    // Bit i of the mask stands for camera i: a mask of 5 draws camera 2, then camera 0.
    for (int32_t iCamera = iCameras - 1; iCamera >= 0; --iCamera) {
        if ((uCameraMask & (1u << iCamera)) == 0 || !Tavik_Camera::s_axCameraStorage[iCamera].m_bActive) {
            continue;
        }
        // The camera must be made current first, because applying the settings takes no camera
        // argument.
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iCamera));
        Tavik_Render::Platform_ApplyCameraSettings();
        Tavik_GX::SetUpEntityLights(xPosition, false);
        Tavik_GX_MeshSupport::LoadModelMatrix(afModel);
        gfx::SetCurrentMatrix(0);
        Tavik_GX::SetUpEntitySpecular(xPosition, pxShape->m_iMaterial);
        // A mesh loaded without indices has no list and adds zero triangles.
        if (pxShape->m_pucDisplayList != nullptr) {
            gfx::CallDisplayList(pxShape->m_pucDisplayList, pxShape->m_uDisplayListSize);
        }
        Tavik_Render::AddTrianglesRendered(kTriangleCounter, uTriangles);
    }
}

bool Tavik_Chunk_ResourceFile::Platform_LoadShapeMesh(const char* /*pszName*/, uint32_t /*uVersion*/,
                                                      uint32_t /*uFlags*/, const uint8_t* pucBytes, uint32_t uSize) {
    return Tavik_GX_ShapeRenderer::AddShape(pucBytes, uSize);
}
