/*
 * Loads rigid skinned meshes from chunk records and draws them strip by strip in the current
 * skeleton's pose. A record is checked and copied into memory the GPU reads, then filed in
 * s_xHashTree under its hash. Drawing looks the hash up, lets BeginRender describe the vertex
 * arrays and then has Render walk the cameras and strips. BeginRender must come first, because the
 * display lists refer to vertices by index into the arrays it sets. Skeleton, camera and lighting
 * come from global state, so they must be current when a mesh is drawn.
 */
#include "engine/platform/Tavik_GX_HierarchyRenderer.h"

#include <new>

#include "console/graphics.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_MeshSupport.h"
#include "engine/platform/Tavik_GX_RecordedDraws.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Chunk_ResourceFile.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Render.h"

namespace gfx = console::gfx;

Tavik_TemplateHashTree<Tavik_GX_Hierarchy> Tavik_GX_HierarchyRenderer::s_xHashTree;
uint32_t* Tavik_GX_HierarchyRenderer::s_puAlphaVertexBuffer = nullptr;

namespace {

// BeginRender sets this format's position entry again for each mesh, because the number of
// fraction bits varies between meshes.
constexpr uint8_t kVertexFormat = 1;
constexpr uint32_t kTriangleCounter = 3;
constexpr uint32_t kHashSize = 4;
// Sizes in the record, not in memory: three 4-byte words, plus two bytes for the bone in newer
// versions, so a strip takes 12 or 14 bytes.
constexpr uint32_t kStripRecordSize = 12;  // material, list length, triangle count
constexpr uint32_t kStripBoneSize = 2;
constexpr uint32_t kAlphaEntrySize = 4;
// A position component is a signed 16-bit value: more fraction bits than that leave no integer part.
constexpr uint32_t kMaxPositionFractionBits = 15;

// The arrays' lengths go to the GPU as they are, so an index in a list never reads past the mesh. A
// mesh may have no vertices at all: its arrays are then empty rather than reaching below their base.
uint32_t ArrayBytes(const Tavik_GX_Hierarchy& xMesh, int32_t iOffset) {
    // The product is taken in 64 bits so that a large vertex count cannot wrap. Ten vertices of
    // stride 12 with the component at offset 6 give 120 - 6 = 114 bytes.
    const uint64_t uTotal = static_cast<uint64_t>(xMesh.m_uNumVertices) * static_cast<uint32_t>(xMesh.m_iStride);
    const uint64_t uOffset = static_cast<uint32_t>(iOffset);
    return uTotal > uOffset ? static_cast<uint32_t>(uTotal - uOffset) : 0u;
}

// The array of the component at iOffset inside each vertex; null with no vertices.
const uint8_t* ArrayBase(const Tavik_GX_Hierarchy& xMesh, int32_t iOffset) {
    return xMesh.m_pucVertices != nullptr ? xMesh.m_pucVertices + iOffset : nullptr;
}

// [R | t] of the bone in world space, put behind the view.
void LoadBoneMatrix(int32_t iBone) {
    float afBone[3][4];
    Tavik_GX_MeshSupport::ComposeMatrix34(Tavik_Hierarchy_System::GetWorldspaceBoneOri(iBone),
                                          Tavik_Hierarchy_System::GetWorldspaceBonePos(iBone), afBone);
    Tavik_GX_MeshSupport::LoadModelMatrix(afBone);
}

}  // namespace

// ==== Mesh ======================================================================================================

Tavik_GX_Hierarchy::Layout Tavik_GX_Hierarchy::GetLayout(uint32_t uFlags) {
    // Starts from a bare position, three 16-bit values in 6 bytes, and appends each component in a
    // fixed order. Flags 0x7 give normals at 6, colours at 12, texture coordinates at 16 and a
    // stride of 20.
    Layout xLayout;
    if ((uFlags & FLAG_NORMALS) != 0) {
        xLayout.m_iNormalOffset = 6;
        xLayout.m_iStride = 12;
    }
    if ((uFlags & FLAG_COLOURS) != 0) {
        // Colours start on a 4-byte boundary. Without normals the stride of 6 is rounded up to 8,
        // so the colour sits at 8 and the stride becomes 12.
        xLayout.m_iStride = (xLayout.m_iStride + 3) & ~3;
        xLayout.m_iColourOffset = xLayout.m_iStride;
        xLayout.m_iStride += 4;
    }
    if ((uFlags & FLAG_TEXCOORDS) != 0) {
        xLayout.m_iTextureOffset = xLayout.m_iStride;
        xLayout.m_iStride += 4;
    }
    return xLayout;
}

// Leaves null pointers and zero counts behind, so it can run again on an empty mesh, as it does at
// the start of a load and in the destructor. The flags and layout keep their old values until the
// next load overwrites them.
void Tavik_GX_Hierarchy::Release() {
    delete[] m_pxStrips;
    m_pxStrips = nullptr;
    m_uNumStrips = 0;
    Tavik_Wii_MEM2::Free(m_pucVertices);
    m_pucVertices = nullptr;
    m_uNumVertices = 0;
    m_xDisplayLists.Release();
    m_uMaxBone = 0;
}

// Reads the header, the strip table, the vertices and the display lists in that order. Sizes are
// checked against the bytes left before the memory they ask for is allocated.
bool Tavik_GX_Hierarchy::LoadFromChunk(Tavik_DataReader& xReader, uint32_t uVersion) {
    Release();
    uint32_t uListBytes = 0;
    xReader >> m_uFlags >> m_uNumStrips >> uListBytes >> m_uNumVertices;
    m_uPositionFractionBits = DEFAULT_POSITION_FRACTION_BITS;
    if (uVersion >= VERSION_FRACTION_BITS) {
        xReader >> m_uPositionFractionBits;
    }
    const Layout xLayout = GetLayout(m_uFlags);
    m_iStride = xLayout.m_iStride;
    m_iNormalOffset = xLayout.m_iNormalOffset;
    m_iColourOffset = xLayout.m_iColourOffset;
    m_iTextureOffset = xLayout.m_iTextureOffset;
    const bool bStripBones = uVersion >= VERSION_STRIP_BONES;
    const uint32_t uStripSize = kStripRecordSize + (bStripBones ? kStripBoneSize : 0u);
    // The count is held aside and the member stays 0 until the array exists, so a failed
    // allocation cannot leave a count that points Render at a null array.
    const uint32_t uNumStrips = m_uNumStrips;
    m_uNumStrips = 0;
    if (xReader.IsInError() || m_uPositionFractionBits > kMaxPositionFractionBits ||
        !xReader.HasRoomFor(uNumStrips, uStripSize)) {
        Release();
        return false;
    }

    if (uNumStrips > 0) {
        m_pxStrips = new (std::nothrow) Tavik_GX_Hierarchy_Strip[uNumStrips];
        if (m_pxStrips == nullptr) {
            return false;
        }
    }
    m_uNumStrips = uNumStrips;
    // Strip lists are slices of one block; their lengths must add up to no more than the block holds.
    uint64_t uListOffset = 0;
    for (uint32_t uStrip = 0; uStrip < uNumStrips; ++uStrip) {
        Tavik_GX_Hierarchy_Strip& xStrip = m_pxStrips[uStrip];
        int32_t iFileMaterial = -1;
        // Without a stored bone the strip's own index is used. It is capped at 0xFFFF because a
        // plain cast would turn strip 65536 into bone 0.
        uint16_t uBone = static_cast<uint16_t>(uStrip < 0xFFFFu ? uStrip : 0xFFFFu);
        xReader >> iFileMaterial;
        if (bStripBones) {
            xReader >> uBone;
        }
        xReader >> xStrip.m_uListLength >> xStrip.m_uNumTriangles;
        // This checks against the engine-wide limit only. RenderHierarchy compares m_uMaxBone with
        // the skeleton actually in use.
        if (xReader.IsInError() || uBone >= Tavik_Hierarchy_System::kMaxBones) {
            Release();
            return false;
        }
        xStrip.m_iMaterial = iFileMaterial == -1 ? -1 : Tavik_Material_System::ConvertIndex(iFileMaterial);
        xStrip.m_uBone = uBone;
        if (uBone > m_uMaxBone) {
            m_uMaxBone = uBone;
        }
        // The running sum is 64-bit and checked after every strip. With a block of 100 bytes,
        // lengths of 60 and 50 reach 110 and the record is refused at the second strip.
        uListOffset += xStrip.m_uListLength;
        if (uListOffset > uListBytes) {
            Release();
            return false;
        }
    }

    const uint64_t uVertexBytes = static_cast<uint64_t>(m_uNumVertices) * static_cast<uint32_t>(m_iStride);
    // The first comparison must come first, as it keeps the subtraction in the second from going
    // below zero. With 1000 bytes left and 800 of vertices, lists may take at most 200.
    if (uVertexBytes > xReader.BytesLeft() || uListBytes > xReader.BytesLeft() - uVertexBytes) {
        Release();
        return false;
    }
    if (uVertexBytes > 0) {
        m_pucVertices = static_cast<uint8_t*>(Tavik_Wii_MEM2::Allocate(static_cast<uint32_t>(uVertexBytes)));
        if (m_pucVertices == nullptr || !xReader.ReadBytes(m_pucVertices, static_cast<uint32_t>(uVertexBytes))) {
            Release();
            return false;
        }
        // The GPU reads memory rather than the CPU's data cache, so the bytes just written have to
        // be flushed before a draw uses them.
        gfx::FlushDataRange(m_pucVertices, static_cast<size_t>(uVertexBytes));
    }
    if (uListBytes > 0) {
        if (!m_xDisplayLists.Initialise(uListBytes, false) ||
            !xReader.ReadBytes(m_xDisplayLists.GetData(), uListBytes)) {
            Release();
            return false;
        }
        gfx::FlushDataRange(m_xDisplayLists.GetData(), uListBytes);
        uint8_t* pucList = static_cast<uint8_t*>(m_xDisplayLists.GetData());
        for (uint32_t uStrip = 0; uStrip < m_uNumStrips; ++uStrip) {
            // The lists lie in strip order, so each pointer is the previous one plus that strip's
            // length. If the record has no list bytes the pointers stay null, and Render skips the
            // call.
            m_pxStrips[uStrip].m_pucList = pucList;
            pucList += m_pxStrips[uStrip].m_uListLength;
        }
    }
    return true;
}

// Sets what stays the same for all strips and cameras, so one call serves both passes of a
// translucent mesh. The attribute types must match how the lists were built, since the GPU uses
// them to tell where each vertex's indices end.
void Tavik_GX_Hierarchy::BeginRender() {
    Tavik_GX::Set3DProjection(true, false);
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    if (xStates.m_eCullMode != TAVIK_CULLMODE_FRONT) {
        xStates.SetCullMode(TAVIK_CULLMODE_FRONT);
    }
    xStates.EnsureDepthTestAndWrites();
    if (!xStates.m_bAlphaTest || xStates.m_iAlphaReference != Tavik_Render_States::kDefaultAlphaReference) {
        xStates.SetAlphaReference(Tavik_Render_States::kDefaultAlphaReference);
        xStates.SetAlphaTest(true);
    }

    // With 10 fraction bits a stored 1536 means 1536 / 1024 = 1.5, and positions run from -32 to
    // just under 32.
    gfx::SetVertexAttributeFormat(kVertexFormat, gfx::Attribute::Position, gfx::ComponentCount::XYZ,
                                  gfx::ComponentType::S16, static_cast<uint8_t>(m_uPositionFractionBits));
    gfx::ClearVertexDescription();
    const uint8_t uStride = static_cast<uint8_t>(m_iStride);
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Index16);
    gfx::SetArray(gfx::Attribute::Position, m_pucVertices, uStride, ArrayBytes(*this, 0));
    if ((m_uFlags & FLAG_NORMALS) != 0) {
        gfx::SetVertexDescription(gfx::Attribute::Normal, gfx::InputType::Index16);
        gfx::SetArray(gfx::Attribute::Normal, ArrayBase(*this, m_iNormalOffset), uStride,
                      ArrayBytes(*this, m_iNormalOffset));
    }
    // The stride still counts colours stored in the vertices, but the table replaces them as the
    // source. An 8-bit index reaches exactly its 256 entries, and if the table could not be
    // allocated the array is given length 0.
    if ((m_uFlags & FLAG_ALPHA_INDEX) != 0) {
        gfx::SetVertexDescription(gfx::Attribute::Colour0, gfx::InputType::Index8);
        gfx::SetArray(gfx::Attribute::Colour0, Tavik_GX_HierarchyRenderer::s_puAlphaVertexBuffer, kAlphaEntrySize,
                      Tavik_GX_HierarchyRenderer::s_puAlphaVertexBuffer != nullptr
                          ? Tavik_GX_HierarchyRenderer::ALPHA_TABLE_ENTRIES * kAlphaEntrySize
                          : 0u);
    } else if ((m_uFlags & FLAG_COLOURS) != 0) {
        gfx::SetVertexDescription(gfx::Attribute::Colour0, gfx::InputType::Index16);
        gfx::SetArray(gfx::Attribute::Colour0, ArrayBase(*this, m_iColourOffset), uStride,
                      ArrayBytes(*this, m_iColourOffset));
    }
    if ((m_uFlags & FLAG_TEXCOORDS) != 0) {
        gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Index16);
        gfx::SetArray(gfx::Attribute::TexCoord0, ArrayBase(*this, m_iTextureOffset), uStride,
                      ArrayBytes(*this, m_iTextureOffset));
    }
    // The vertex cache may still hold data fetched through the arrays of an earlier mesh.
    gfx::InvalidateVertexCache();
}

// Draws the whole mesh once per selected camera. Depth-only state is set once up front, while the
// colour pass sets material and specular state for each strip, because strips may differ in
// material.
void Tavik_GX_Hierarchy::Render(uint32_t uCameraMask, bool bDepthOnly, float fAlpha) {
    if (bDepthOnly) {
        Tavik_GX::SetupDepthOnly();
    }
    const Tavik_Vector_3 xPosition =
        Tavik_Hierarchy_System::s_pxPos != nullptr ? *Tavik_Hierarchy_System::s_pxPos : Tavik_Vector_3();
    int32_t iCameras = Tavik_Camera::s_iNumberOfCameras;
    if (iCameras > static_cast<int32_t>(Tavik_Camera::kNumCameras)) {
        iCameras = static_cast<int32_t>(Tavik_Camera::kNumCameras);
    }
    // Going downwards leaves the lowest camera in the mask as the current one: with two cameras
    // and mask 3, camera 1 is drawn and then camera 0.
    for (int32_t iCamera = iCameras - 1; iCamera >= 0; --iCamera) {
        if ((uCameraMask & (1u << iCamera)) == 0) {
            continue;
        }
        // The camera is made current before the active test, which reads it through
        // s_pxCurrentCamera.
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iCamera));
        if (!Tavik_Camera::s_pxCurrentCamera->m_bActive) {
            continue;
        }
        Tavik_Render::Platform_ApplyCameraSettings();
        // Hardware lights are placed in view space, so they are loaded again for each camera.
        if (!bDepthOnly) {
            Tavik_GX::SetUpEntityLights(xPosition, (m_uFlags & FLAG_ALPHA_INDEX) != 0);
        }
        for (uint32_t uStrip = 0; uStrip < m_uNumStrips; ++uStrip) {
            const Tavik_GX_Hierarchy_Strip& xStrip = m_pxStrips[uStrip];
            if (!bDepthOnly) {
                Tavik_GX::SetupMaterial(xStrip.m_iMaterial, 0, 0, -1, fAlpha);
                Tavik_GX::SetUpEntitySpecular(xPosition, xStrip.m_iMaterial);
            }
            // Both passes load the same matrix for a strip, so the colour pass lands on the depth
            // that the first pass wrote.
            LoadBoneMatrix(xStrip.m_uBone);
            if (xStrip.m_pucList != nullptr) {
                gfx::CallDisplayList(xStrip.m_pucList, xStrip.m_uListLength);
            }
            // Counted per camera and per pass: a translucent strip of 100 triangles seen by two
            // cameras adds 400.
            Tavik_Render::AddTrianglesRendered(kTriangleCounter, xStrip.m_uNumTriangles);
        }
        // Whatever draws next for this camera expects the plain view as position matrix 0.
        gfx::LoadPositionMatrix(Tavik_GX::s_xViewMatrix, 0);
    }
    // A material with an alpha map can leave stage 1 on swap table 1. Putting it back keeps later
    // draws that use the stage from reading their texture through that table.
    gfx::SetTevSwapMode(1, 0, 0);
}

// ==== Renderer ==================================================================================================

void Tavik_GX_HierarchyRenderer::Initialise() {
    // An existing table is kept and refilled, so calling this again does not allocate a second
    // one.
    if (s_puAlphaVertexBuffer == nullptr) {
        s_puAlphaVertexBuffer =
            static_cast<uint32_t*>(Tavik_Wii_MEM2::Allocate(ALPHA_TABLE_ENTRIES * kAlphaEntrySize));
    }
    if (s_puAlphaVertexBuffer == nullptr) {
        return;
    }
    // The GPU reads the table in the console's byte order: red, green, blue, alpha.
    uint8_t* const pucTable = reinterpret_cast<uint8_t*>(s_puAlphaVertexBuffer);
    for (uint32_t uEntry = 0; uEntry < ALPHA_TABLE_ENTRIES; ++uEntry) {
        pucTable[uEntry * kAlphaEntrySize + 0] = 255;
        pucTable[uEntry * kAlphaEntrySize + 1] = 255;
        pucTable[uEntry * kAlphaEntrySize + 2] = 255;
        pucTable[uEntry * kAlphaEntrySize + 3] = static_cast<uint8_t>(uEntry);
    }
    gfx::FlushDataRange(s_puAlphaVertexBuffer, ALPHA_TABLE_ENTRIES * kAlphaEntrySize);
}

void Tavik_GX_HierarchyRenderer::Reset() { s_xHashTree.Clear(); }

void Tavik_GX_HierarchyRenderer::Shutdown() {
    Reset();
    Tavik_Wii_MEM2::Free(s_puAlphaVertexBuffer);
    // Null makes a later Initialise allocate the table again and makes BeginRender pass an empty
    // array until then.
    s_puAlphaVertexBuffer = nullptr;
}

bool Tavik_GX_HierarchyRenderer::AddHierarchy(Tavik_DataReader& xReader, uint32_t uVersion) {
    // The version travels in the capture, so the shared helper can file records without knowing
    // about mesh versions.
    return Tavik_GX_MeshSupport::AddRecord(s_xHashTree, xReader, [uVersion](Tavik_GX_Hierarchy& xMesh,
                                                                            Tavik_DataReader& xBody) {
        return xMesh.LoadFromChunk(xBody, uVersion);
    });
}

bool Tavik_GX_HierarchyRenderer::AddHierarchy(const uint8_t* pucBytes, uint32_t uSize, uint32_t uVersion) {
    if (uSize < kHashSize) {
        return false;
    }
    Tavik_DataReader xReader(pucBytes, uSize);
    return AddHierarchy(xReader, uVersion);
}

Tavik_GX_Hierarchy* Tavik_GX_HierarchyRenderer::GetHierarchy(uint32_t uHash) { return s_xHashTree.GetDataByHash(uHash); }

// The draw is recorded before any early return, so the log also holds draws whose mesh is absent
// or which never reach the GPU.
void Tavik_GX_HierarchyRenderer::RenderHierarchy(uint32_t hash, uint32_t cameraMask, float alpha) {
    Tavik_GX_RecordedDraw xDraw;
    xDraw.m_eKind = Tavik_GX_RecordedDraw::HIERARCHY;
    xDraw.m_uSkinHash = hash;
    xDraw.m_uCameraMask = cameraMask;
    xDraw.m_fAlpha = alpha;
    Tavik_GX_RecordedDraws::Record(xDraw);

    Tavik_GX_Hierarchy* const pxMesh = GetHierarchy(hash);
    if (pxMesh == nullptr || cameraMask == 0 || !Tavik_GX::ReadyToDraw()) {
        return;
    }
    // The mesh and its skeleton come in separate chunks: a mesh whose strips follow bones the skeleton
    // being drawn does not have would read bones of no one.
    const Tavik_Hierarchy_Skin* const pxSkin = Tavik_Hierarchy_System::s_pxSkin;
    // Bones count from 0, so a mesh whose largest bone is 20 needs a skeleton of at least 21.
    if (pxSkin == nullptr || pxMesh->GetMaxBone() >= static_cast<uint32_t>(pxSkin->GetNumBones())) {
        return;
    }
    pxMesh->BeginRender();
    // Any value other than exactly 1 takes both passes. An alpha above 1 lays down depth too, but
    // SetupMaterial then applies no fade.
    if (alpha == 1.0f) {
        pxMesh->Render(cameraMask, false, 1.0f);
    } else {
        // Translucent meshes lay down their depth first, so only their nearest surface shows.
        pxMesh->Render(cameraMask, true, 1.0f);
        pxMesh->Render(cameraMask, false, alpha);
    }
}

int32_t Tavik_GX_HierarchyRenderer::GetMaterialIndex(uint32_t hash) {
    const Tavik_GX_Hierarchy* const pxMesh = GetHierarchy(hash);
    if (pxMesh == nullptr) {
        return -1;
    }
    for (uint32_t uStrip = 0; uStrip < pxMesh->m_uNumStrips; ++uStrip) {
        if (pxMesh->m_pxStrips[uStrip].m_iMaterial != -1) {
            return pxMesh->m_pxStrips[uStrip].m_iMaterial;
        }
    }
    return -1;
}

bool Tavik_GX_HierarchyRenderer::IsSkinOpaque(uint32_t hash) {
    const Tavik_GX_Hierarchy* const pxMesh = GetHierarchy(hash);
    return pxMesh == nullptr || Tavik_GX_MeshSupport::ArePartsOpaque(pxMesh->m_pxStrips, pxMesh->m_uNumStrips);
}

// ==== The resource-file chunk's hierarchy meshes ================================================================

bool Tavik_Chunk_ResourceFile::Platform_LoadHierarchyMesh(const char* /*pszName*/, uint32_t uVersion,
                                                          uint32_t /*uFlags*/, const uint8_t* pucBytes,
                                                          uint32_t uSize) {
    // The mesh is filed under the hash at the start of its bytes; the resource name plays no part.
    return Tavik_GX_HierarchyRenderer::AddHierarchy(pucBytes, uSize, uVersion);
}
