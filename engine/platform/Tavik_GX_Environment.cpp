/*
 * Loads meshes from a binary payload and draws them, paired by index with the modules of the
 * module system, either directly or mirrored in the water plane. Loading reads a header of totals,
 * sizes shared blocks by them and points each mesh and strip into those blocks. Render calls
 * RenderSetup once per pass, then draws the strips of the chosen meshes for each active camera. In
 * the direct pass SetupLighting runs before each mesh, and the photon count it returns tells the
 * strip drawing which stages and coordinates are taken. The state is static, and Release
 * invalidates the pointers the meshes hold.
 */
#include "engine/platform/Tavik_GX_Environment.h"

#include <cmath>
#include <cstring>
#include <new>

#include "console/graphics.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Round.h"
#include "engine/fx/Tavik_Water_System.h"
#include "engine/fx/Tavik_Weather_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Cameras.h"
#include "engine/platform/Tavik_GX_Fog.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Fog.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Photon_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"

namespace gfx = console::gfx;

// Set as the last step of a successful load and cleared by Release; Render draws nothing while it
// is false.
bool Tavik_GX_Environment::s_bInitialised = false;
uint32_t Tavik_GX_Environment::s_uNumberOfMeshes = 0;
Tavik_GX_Env_Mesh* Tavik_GX_Environment::s_pxMeshStorage = nullptr;
uint32_t Tavik_GX_Environment::s_uExportFlags = 0;
// Positions of all meshes back to back. Each mesh's m_pucPositions points into this block, so the
// block is freed once here and not per mesh. Texture coordinates and display lists are shared out
// in the same way.
uint8_t* Tavik_GX_Environment::s_pxAllPositions = nullptr;
uint32_t Tavik_GX_Environment::s_uTotalPositions = 0;
uint8_t* Tavik_GX_Environment::s_psAllTexCoords = nullptr;
uint32_t Tavik_GX_Environment::s_uTotalTexCoords = 0;
// Stays 0 unless the export flags announce a normal table. The table is not divided among the
// meshes: each of them indexes the whole of it.
uint32_t Tavik_GX_Environment::s_uNormalTableEntries = 0;
uint8_t* Tavik_GX_Environment::s_pxNormalTable = nullptr;
uint32_t Tavik_GX_Environment::s_uDisplayListMaxSize = 0;
uint8_t* Tavik_GX_Environment::s_pvDisplayListMem = nullptr;
// Index of the fall-off texture that SetupLighting binds. Release leaves it as it is, and each
// Initialise looks it up again.
int32_t Tavik_GX_Environment::s_iAttenuationMap = -1;
// Origin that SetupLighting subtracts from photon positions when it builds the fall-off matrices.
// RenderMeshStrips sets it to zero, so the photons are then taken at their own positions.
Tavik_Vector_3 Tavik_GX_Environment::s_xMeshPos;

namespace {

// Bytes per element. The same sizes measure the file data, the shared blocks and the strides given
// to the GPU, so a change to one of them changes all three uses together.
constexpr uint32_t kPositionSize = 12;
constexpr uint32_t kTexCoordSize = 4;
constexpr uint32_t kNormalSize = 12;
// Counts, box: the smallest mesh record. The smallest strip record: its four words.
constexpr uint32_t kMeshRecordMinimum = 12 + 24;
constexpr uint32_t kStripRecordMinimum = 16;
// SetupLighting gives each photon its own colour component (red, green or blue) and its own
// constant colour, so raising this needs more than a larger number: its tables have three entries.
constexpr uint32_t kMaxLocalPhotons = 3;
constexpr uint32_t kTriangleCounter = 0;
// The fall-off texture's stage.
constexpr uint8_t kAttenuationMapStage = 3;

constexpr uint32_t kMaterialTranslucent = 0x2;
constexpr uint32_t kMaterialSpecular = 0x80;

// Lighting channels by their console numbers.
constexpr uint8_t kChannelColour0 = 0;
constexpr uint8_t kChannelColour1 = 2;
constexpr uint8_t kChannelAlpha1 = 3;
constexpr uint8_t kChannelColour0Alpha0 = 4;
constexpr uint8_t kChannelColour1Alpha1 = 5;

// Flags of a material, or 0 when the index has none. A material with a texture animation gets its
// flags from the animation lookup, as its own m_uFlags are not used in that case.
uint32_t MaterialFlags(int32_t iMaterial) {
    const Tavik_Material* const pxMaterial = Tavik_Material_System::GetMaterial(iMaterial);
    if (pxMaterial == nullptr) {
        return 0;
    }
    return pxMaterial->m_uTextureAnimationHash != 0 ? Tavik_Material_System::GetAnimatedMaterialFlags(pxMaterial)
                                                    : pxMaterial->m_uFlags;
}

float Clamp01(float fValue) { return fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue); }

// A vector of length zero comes back unchanged, which avoids a division by zero.
Tavik_Vector_3 Normalised(const Tavik_Vector_3& xVector) {
    const float fLength = std::sqrt(xVector.x * xVector.x + xVector.y * xVector.y + xVector.z * xVector.z);
    return fLength != 0.0f ? Tavik_Vector_3(xVector.x / fLength, xVector.y / fLength, xVector.z / fLength) : xVector;
}

// The view matrix applied to a point (bTranslate) or a direction.
Tavik_Vector_3 ViewTransform(const Tavik_Vector_3& xVector, bool bTranslate) {
    const float(&m)[3][4] = Tavik_GX::s_xViewMatrix;
    // The fourth column holds the view's translation. A weight of 0 drops it, since a direction
    // must turn with the camera but not move with it.
    const float fW = bTranslate ? 1.0f : 0.0f;
    return {m[0][0] * xVector.x + m[0][1] * xVector.y + m[0][2] * xVector.z + m[0][3] * fW,
            m[1][0] * xVector.x + m[1][1] * xVector.y + m[1][2] * xVector.z + m[1][3] * fW,
            m[2][0] * xVector.x + m[2][1] * xVector.y + m[2][2] * xVector.z + m[2][3] * fW};
}

// Triangles a strip of this many vertices draws (none for fewer than three).
uint32_t StripTriangles(uint32_t uVertexCount) { return uVertexCount > 2 ? uVertexCount - 2 : 0; }

// Meshes and modules pair by index; only the indices both have are drawn.
int32_t DrawableModuleCount() {
    const int32_t iModules = Tavik_Module_System::s_xHandler.GetNumModules();
    const uint32_t uMeshes = Tavik_GX_Environment::s_uNumberOfMeshes;
    // Tested before the cast below: a negative count turned unsigned would be huge, and the mesh
    // count would then be returned for modules that do not exist.
    if (iModules <= 0) {
        return 0;
    }
    return static_cast<uint32_t>(iModules) < uMeshes ? iModules : static_cast<int32_t>(uMeshes);
}

// Whether the current camera may see the box: a bounding sphere outside a side plane rejects it, an inner
// sphere inside every plane accepts it, and otherwise the box itself is tested against the planes.
bool IsSphereOutside(const Tavik_Frustum_Planes& xPlanes, const Tavik_Vector_3& xCentre, float fRadius) {
    for (uint32_t uPlane = 0; uPlane < xPlanes.GetNumPlanes(); ++uPlane) {
        // The plane normals point out of the view volume, so a positive distance lies outside. One
        // plane with the whole sphere beyond it is enough to reject.
        if (xPlanes.GetNormal(uPlane).Dot(xCentre) - xPlanes.GetDistance(uPlane) > fRadius) {
            return true;
        }
    }
    return false;
}

bool IsSphereInside(const Tavik_Frustum_Planes& xPlanes, const Tavik_Vector_3& xCentre, float fRadius) {
    for (uint32_t uPlane = 0; uPlane < xPlanes.GetNumPlanes(); ++uPlane) {
        // The centre must lie at least a radius behind each plane. With a radius of 2, a distance
        // of -3 passes and a distance of -1 fails, because the sphere then crosses the plane.
        if (xPlanes.GetNormal(uPlane).Dot(xCentre) - xPlanes.GetDistance(uPlane) > -fRadius) {
            return false;
        }
    }
    return true;
}

bool IsBoxVisibleToCurrentCamera(const Tavik_Bounding_Box& xBox) {
    Tavik_Frustum_Planes& xPlanes = Tavik_Camera::s_xFrustumPlanes;
    // The planes are shared between callers and rebuilt on demand; testing against stale ones
    // would cull for an earlier view.
    if (xPlanes.m_bNeedsRebuild) {
        xPlanes.SetFromCurrentCamera();
    }
    const Tavik_Vector_3 xCentre((xBox.minX + xBox.maxX) * 0.5f, (xBox.minY + xBox.maxY) * 0.5f,
                                 (xBox.minZ + xBox.maxZ) * 0.5f);
    const Tavik_Vector_3 xExtent(xBox.maxX - xBox.minX, xBox.maxY - xBox.minY, xBox.maxZ - xBox.minZ);
    const float fHalfDiagonal = 0.5f * std::sqrt(xExtent.x * xExtent.x + xExtent.y * xExtent.y + xExtent.z * xExtent.z);
    // Half the diagonal is the radius of the sphere around the box, widened by a thousandth
    // against rounding so that a box just touching a plane is not lost. A box of 2 x 4 x 6 has a
    // half diagonal of about 3.742 and is tested with about 3.745.
    if (IsSphereOutside(xPlanes, xCentre, 1.001f * fHalfDiagonal)) {
        return false;
    }
    float fSmallest = xExtent.x < xExtent.y ? xExtent.x : xExtent.y;
    fSmallest = fSmallest < xExtent.z ? fSmallest : xExtent.z;
    // Half the shortest side is the largest sphere that fits inside the box, shrunk by a
    // thousandth (0.5 x 0.999). If that sphere is in view, part of the box is too, and the
    // costlier box test is skipped. The 2 x 4 x 6 box uses 0.999.
    if (IsSphereInside(xPlanes, xCentre, 0.4995f * fSmallest)) {
        return true;
    }
    // Reached only when the two spheres leave the answer open.
    return !xPlanes.IsBoxOutside(Tavik_Vector_3(xBox.minX, xBox.minY, xBox.minZ),
                                 Tavik_Vector_3(xBox.maxX, xBox.maxY, xBox.maxZ));
}

// Reads a payload whose counts come from the file: every count is weighed against the bytes left
// before it sizes an allocation, and every mesh's share against the totals before it is placed.
class EnvironmentReader {
public:
    // Remembers where the stream stood, so that the budget of uSize bytes counts from there and
    // not from the start of the stream.
    EnvironmentReader(Tavik_Chunk_Stream& xStream, uint32_t uSize)
        : m_xStream(xStream), m_uStart(xStream.GetPosition()), m_uSize(uSize) {}

    uint64_t BytesLeft() const {
        const uint64_t uUsed = m_xStream.GetPosition() - m_uStart;
        // Gives 0 once the budget is used up or passed, rather than letting the unsigned
        // subtraction wrap to a huge remainder.
        return uUsed < m_uSize ? m_uSize - uUsed : 0;
    }
    // Both factors are 64 bits wide and the counts come from 32-bit fields, so the product cannot
    // wrap: 0xFFFFFFFF records of 12 bytes are seen as too many instead of turning into a small
    // number.
    bool Fits(uint64_t uCount, uint64_t uRecordBytes) const { return uCount * uRecordBytes <= BytesLeft(); }
    bool U32(uint32_t& uValue) { return BytesLeft() >= 4 && m_xStream.ReadU32(uValue); }
    bool S32(int32_t& iValue) { return BytesLeft() >= 4 && m_xStream.ReadS32(iValue); }
    bool Box(Tavik_Bounding_Box& xBox) { return BytesLeft() >= 24 && m_xStream.ReadBoundingBox(xBox); }
    bool Bytes(uint8_t* pucDestination, uint32_t uCount) {
        // A count of 0 succeeds without touching the stream, so the destination may then be null,
        // as it is for a block that was never allocated.
        return uCount <= BytesLeft() && (uCount == 0 || m_xStream.ReadData(pucDestination, uCount));
    }

private:
    Tavik_Chunk_Stream& m_xStream;
    uint32_t m_uStart;
    uint32_t m_uSize;
};

// Allocates from the second memory bank. No bytes asked for gives null without counting as a
// failure. bFailed is only ever raised, never lowered, so a caller can make several allocations
// and check once at the end.
uint8_t* AllocateBlock(uint64_t uBytes, bool& bFailed) {
    if (uBytes == 0) {
        return nullptr;
    }
    void* const pvBlock = Tavik_Wii_MEM2::Allocate(static_cast<unsigned long>(uBytes));
    bFailed = bFailed || pvBlock == nullptr;
    return static_cast<uint8_t*>(pvBlock);
}

// Reads one mesh: its three counts, its box, its positions, its texture coordinates and then each
// strip with its display list directly behind it. The three running totals say how much of each
// shared block earlier meshes have taken, and move on as this one takes its part. On false the
// mesh may be half filled, and the caller releases everything.
bool ReadMesh(EnvironmentReader& xReader, Tavik_GX_Env_Mesh& xMesh, uint32_t& uUsedPositions, uint32_t& uUsedTexCoords,
              uint32_t& uUsedListBytes) {
    using Env = Tavik_GX_Environment;
    if (!xReader.U32(xMesh.m_uNumPositions) || !xReader.U32(xMesh.m_uNumTexCoords) || !xReader.U32(xMesh.m_uNumStrips) ||
        !xReader.Box(xMesh.m_xBoundingBox)) {
        return false;
    }
    // The running sums against the totals the blocks were sized by.
    if (static_cast<uint64_t>(uUsedPositions) + xMesh.m_uNumPositions > Env::s_uTotalPositions ||
        static_cast<uint64_t>(uUsedTexCoords) + xMesh.m_uNumTexCoords > Env::s_uTotalTexCoords) {
        return false;
    }
    if (xMesh.m_uNumPositions != 0) {
        xMesh.m_pucPositions = Env::s_pxAllPositions + static_cast<uint64_t>(uUsedPositions) * kPositionSize;
        // The 32-bit product cannot wrap: the count is within s_uTotalPositions, and that total
        // times 12 was already found to fit the payload, whose size is itself 32 bits.
        if (!xReader.Bytes(xMesh.m_pucPositions, xMesh.m_uNumPositions * kPositionSize)) {
            return false;
        }
        uUsedPositions += xMesh.m_uNumPositions;
    }
    if (xMesh.m_uNumTexCoords != 0) {
        xMesh.m_pucTexCoords = Env::s_psAllTexCoords + static_cast<uint64_t>(uUsedTexCoords) * kTexCoordSize;
        if (!xReader.Bytes(xMesh.m_pucTexCoords, xMesh.m_uNumTexCoords * kTexCoordSize)) {
            return false;
        }
        uUsedTexCoords += xMesh.m_uNumTexCoords;
    }
    // Each strip takes at least four words, so 100 strips need 1600 bytes still unread. A count
    // beyond that is refused before it sizes the array.
    if (!xReader.Fits(xMesh.m_uNumStrips, kStripRecordMinimum)) {
        return false;
    }
    if (xMesh.m_uNumStrips != 0) {
        xMesh.m_pxStrips = new (std::nothrow) Tavik_GX_Env_Tristrip[xMesh.m_uNumStrips];
        if (xMesh.m_pxStrips == nullptr) {
            return false;
        }
    }
    for (uint32_t uStrip = 0; uStrip < xMesh.m_uNumStrips; ++uStrip) {
        Tavik_GX_Env_Tristrip& xStrip = xMesh.m_pxStrips[uStrip];
        int32_t iFileMaterial = -1;
        if (!xReader.U32(xStrip.m_uKeptWord) || !xReader.S32(iFileMaterial) || !xReader.U32(xStrip.m_uVertexCount) ||
            !xReader.U32(xStrip.m_uDisplayListLength)) {
            return false;
        }
        // The file's material number is converted once here; the flag test below and the drawing
        // code use the converted index.
        xStrip.m_iMaterial = Tavik_Material_System::ConvertIndex(iFileMaterial);
        if (xStrip.m_uDisplayListLength != 0) {
            // Lists are packed one behind the other in the shared block. With a block of 1000
            // bytes and 900 used, a list of 100 still fits and one of 101 fails the load.
            if (static_cast<uint64_t>(uUsedListBytes) + xStrip.m_uDisplayListLength > Env::s_uDisplayListMaxSize) {
                return false;
            }
            xStrip.m_pucDisplayList = Env::s_pvDisplayListMem + uUsedListBytes;
            if (!xReader.Bytes(xStrip.m_pucDisplayList, xStrip.m_uDisplayListLength)) {
                return false;
            }
            uUsedListBytes += xStrip.m_uDisplayListLength;
        }
        // One translucent strip is enough to mark the whole mesh.
        if ((MaterialFlags(xStrip.m_iMaterial) & kMaterialTranslucent) != 0) {
            xMesh.m_ucFlags |= Tavik_GX_Env_Mesh::FLAG_TRANSLUCENT;
        }
    }
    return true;
}

}  // namespace

// ---- Loading ---------------------------------------------------------------------------------------------------

bool Tavik_GX_Environment::Initialise(const uint8_t* pucBytes, uint32_t uSize) {
    // Done before anything else, so that a failed load leaves no old environment behind to be
    // drawn.
    Release();
    // Looked up before the payload is checked, so the index is renewed even when there are no
    // bytes to load.
    s_iAttenuationMap =
        Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension("\\sphereshade.tpl"));
    if (pucBytes == nullptr) {
        return false;
    }
    Tavik_Chunk_Memory_Stream xStream(pucBytes, uSize);
    return ReadNewEnvironmentFormat(xStream, uSize);
}

bool Tavik_GX_Environment::ReadNewEnvironmentFormat(Tavik_Chunk_Stream& xStream, uint32_t uSize) {
    Release();
    EnvironmentReader xReader(xStream, uSize);
    // Two header words are read into this and dropped. They still have to be consumed, or each
    // later field would be read from the wrong place.
    uint32_t uIgnored = 0;
    uint32_t uMeshes = 0;
    if (!xReader.U32(uIgnored) || !xReader.U32(uMeshes) || !xReader.U32(s_uExportFlags) ||
        !xReader.U32(s_uTotalPositions) || !xReader.U32(uIgnored) || !xReader.U32(s_uTotalTexCoords)) {
        Release();
        return false;
    }
    // The flag decides whether the header has a word for the table's entry count: seven words (28
    // bytes) without it, eight (32 bytes) with it.
    const bool bNormals = (s_uExportFlags & EXPORT_NORMAL_TABLE) != 0;
    if ((bNormals && !xReader.U32(s_uNormalTableEntries)) || !xReader.U32(s_uDisplayListMaxSize)) {
        Release();
        return false;
    }
    // Every total must be backed by bytes the payload still holds before a block is sized by it.
    if (!xReader.Fits(uMeshes, kMeshRecordMinimum) || !xReader.Fits(s_uTotalPositions, kPositionSize) ||
        !xReader.Fits(s_uTotalTexCoords, kTexCoordSize) || !xReader.Fits(s_uDisplayListMaxSize, 1) ||
        !xReader.Fits(s_uNormalTableEntries, kNormalSize)) {
        // Header fields go straight into the statics, so each failure from here on has to clear
        // them again.
        Release();
        return false;
    }
    if (uMeshes != 0) {
        s_pxMeshStorage = new (std::nothrow) Tavik_GX_Env_Mesh[uMeshes];
        if (s_pxMeshStorage == nullptr) {
            Release();
            return false;
        }
        // Set only once the storage exists, so the count never promises meshes that cannot be
        // reached. A payload with no meshes is valid and loads as an empty environment.
        s_uNumberOfMeshes = uMeshes;
    }
    bool bFailed = false;
    s_pxAllPositions = AllocateBlock(static_cast<uint64_t>(s_uTotalPositions) * kPositionSize, bFailed);
    s_pvDisplayListMem = AllocateBlock(s_uDisplayListMaxSize, bFailed);
    s_psAllTexCoords = AllocateBlock(static_cast<uint64_t>(s_uTotalTexCoords) * kTexCoordSize, bFailed);
    if (bNormals) {
        s_pxNormalTable = AllocateBlock(static_cast<uint64_t>(s_uNormalTableEntries) * kNormalSize, bFailed);
    }
    // One check covers all the allocations above, because bFailed keeps any earlier failure. The
    // normal table comes first in the data, before the first mesh, so it is read here.
    if (bFailed || (bNormals && !xReader.Bytes(s_pxNormalTable, s_uNormalTableEntries * kNormalSize))) {
        Release();
        return false;
    }
    // Shared by all the ReadMesh calls below: each mesh begins in the blocks where the one before
    // it stopped, and the sums are held against the header's totals.
    uint32_t uUsedPositions = 0;
    uint32_t uUsedTexCoords = 0;
    uint32_t uUsedListBytes = 0;
    for (uint32_t uMesh = 0; uMesh < s_uNumberOfMeshes; ++uMesh) {
        if (!ReadMesh(xReader, s_pxMeshStorage[uMesh], uUsedPositions, uUsedTexCoords, uUsedListBytes)) {
            Release();
            return false;
        }
    }
    // Only now may Render use the statics; each earlier exit on failure goes through Release.
    s_bInitialised = true;
    return true;
}

// Frees the shared blocks and the mesh array and returns the load state to empty. It also serves
// to undo a load that failed halfway, so it must cope with any mix of filled and empty fields.
// After it, pointers held by meshes and strips are no longer valid.
void Tavik_GX_Environment::Release() {
    Tavik_Wii_MEM2::Free(s_pxNormalTable);
    Tavik_Wii_MEM2::Free(s_pxAllPositions);
    Tavik_Wii_MEM2::Free(s_psAllTexCoords);
    Tavik_Wii_MEM2::Free(s_pvDisplayListMem);
    // Cleared so that a second call, such as Initialise followed by ReadNewEnvironmentFormat, does
    // not free the same blocks twice.
    s_pxNormalTable = nullptr;
    s_pxAllPositions = nullptr;
    s_psAllTexCoords = nullptr;
    s_pvDisplayListMem = nullptr;
    delete[] s_pxMeshStorage;
    s_pxMeshStorage = nullptr;
    s_uNumberOfMeshes = 0;
    s_uExportFlags = 0;
    s_uTotalPositions = 0;
    s_uTotalTexCoords = 0;
    s_uNormalTableEntries = 0;
    s_uDisplayListMaxSize = 0;
    s_bInitialised = false;
}

void Tavik_GX_Environment::Reset() { Release(); }

void Tavik_GX_Environment::Shutdown() { Release(); }

// ---- Drawing ---------------------------------------------------------------------------------------------------

void Tavik_GX_Environment::RenderSetup(bool bReflection) {
    const gfx::Colour xBlack{0, 0, 0, 0};
    const gfx::Colour xWhite{255, 255, 255, 255};
    // With lighting off and the material colour taken from the vertex, channel 0 passes the stored
    // vertex colour through unchanged.
    gfx::SetChanCtrl(kChannelColour0Alpha0, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0);
    gfx::SetChanAmbColour(kChannelColour0Alpha0, xBlack);
    gfx::SetChanMatColour(kChannelColour0Alpha0, xWhite);
    if (bReflection) {
        // The mirrored pass has no lights: channel 1 is unlit and black, so a strip that switches
        // it on gets nothing added from it.
        gfx::SetChanCtrl(kChannelColour1Alpha1, false, gfx::ColourSource::Register, gfx::ColourSource::Register, 0);
        gfx::SetChanAmbColour(kChannelColour1Alpha1, xBlack);
        gfx::SetChanMatColour(kChannelColour1Alpha1, xBlack);
        gfx::SetNumChans(1);
    } else {
        gfx::SetChanCtrl(kChannelColour1, true, gfx::ColourSource::Register, gfx::ColourSource::Register,
                         gfx::LightBit(1) | gfx::LightBit(2) | gfx::LightBit(3), gfx::DiffuseFn::Sign,
                         gfx::AttnFn::None);
        gfx::SetChanCtrl(kChannelAlpha1, false, gfx::ColourSource::Register, gfx::ColourSource::Register, 0);
        gfx::SetChanAmbColour(kChannelColour1Alpha1, gfx::Colour{64, 64, 64, 0});
        gfx::SetChanMatColour(kChannelColour1Alpha1, xWhite);
        gfx::SetNumChans(2);
    }

    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    // Mirroring in a plane reverses the winding of each triangle, so the reflection has to cull
    // the opposite side, or it would show the insides of the geometry.
    const TAVIK_CULLMODE_ID eCull = bReflection ? TAVIK_CULLMODE_BACK : TAVIK_CULLMODE_FRONT;
    // State is changed only where it differs from the current one, which spares needless state
    // calls.
    if (xStates.m_eCullMode != eCull) {
        xStates.SetCullMode(eCull);
    }
    xStates.EnsureDepthTestAndWrites();
    if (xStates.m_eTranslucencyMode != TAVIK_TRANSLUCENCY_OPAQUE) {
        xStates.SetTranslucencyMode(TAVIK_TRANSLUCENCY_OPAQUE);
    }

    // Declared at every pass, not only at load: other screens (the HOME-button menu) declare the vertex
    // formats again in between.
    if ((s_uExportFlags & EXPORT_COLOUR_ALPHA) != 0) {
        gfx::SetVertexAttributeFormat(0, gfx::Attribute::Colour0, gfx::ComponentCount::Rgba, gfx::ComponentType::Rgba6, 0);
    } else {
        gfx::SetVertexAttributeFormat(0, gfx::Attribute::Colour0, gfx::ComponentCount::Rgb, gfx::ComponentType::Rgb8, 0);
    }
    // The GPU splits the display lists into vertices by this description alone, so it must match
    // how the lists were written. Clearing first drops attributes that an earlier draw left
    // enabled.
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Index16);
    if ((s_uExportFlags & EXPORT_NORMAL_TABLE) != 0) {
        // Normals use 8-bit indices, which can reach at most 256 entries of the shared table.
        gfx::SetVertexDescription(gfx::Attribute::Normal, gfx::InputType::Index8);
    }
    gfx::SetVertexDescription(gfx::Attribute::Colour0, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Index16);
    // Stays on for the whole pass; Render switches it off again on both of its ways out.
    Tavik_GX::s_bDisableTranslucency = true;
}

// Prepares the lights and texture stages for one mesh and returns how many photons it used, from 0
// to 3. Each photon takes three stages, two texture coordinates and two matrices, numbered from
// the front, so the material must be set up behind them. It works with the current view matrix,
// which is why it runs again for each camera.
uint32_t Tavik_GX_Env_Mesh::SetupLighting() const {
    const Tavik_Vector_3 xCentre((m_xBoundingBox.minX + m_xBoundingBox.maxX) * 0.5f,
                                 (m_xBoundingBox.minY + m_xBoundingBox.maxY) * 0.5f,
                                 (m_xBoundingBox.minZ + m_xBoundingBox.maxZ) * 0.5f);

    // Light 0: the sun's specular highlight, with a shininess of 16.
    const Tavik_Vector_3& xSun = Tavik_Weather_System::s_xSunPos;
    // Measured from the sun to the centre of the box, so the whole mesh shares one highlight
    // direction.
    const Tavik_Vector_3 xToMesh = Normalised(Tavik_Vector_3(xCentre.x - xSun.x, xCentre.y - xSun.y, xCentre.z - xSun.z));
    const Tavik_Vector_3 xViewLight = ViewTransform(xToMesh, false);
    const Tavik_Vector_3 xHalf =
        Normalised(Tavik_Vector_3((xViewLight.x + 0.0f) * 0.5f, (xViewLight.y + 0.0f) * 0.5f, (xViewLight.z + 1.0f) * 0.5f));
    gfx::LightObj xSpecular;
    gfx::InitLightColour(&xSpecular, gfx::Colour{255, 255, 255, 255});
    gfx::InitSpecularDirHA(&xSpecular, -xHalf.x, -xHalf.y, -xHalf.z, xHalf.x, xHalf.y, xHalf.z);
    // The highlight is the first polynomial divided by the second, x being the cosine of the angle
    // between normal and half vector: x^2 / (8 - 7 x^2). At x = 1 this is 1, and at 0.9 it is 0.81
    // / 2.33, about 0.35. The 8 is half of the shininess and the -7 is 1 minus that half.
    gfx::InitLightAttn(&xSpecular, 0.0f, 0.0f, 1.0f, 8.0f, 0.0f, -7.0f);
    gfx::LoadLightObj(&xSpecular, gfx::LightBit(0));

    Tavik_Photon_System::MakePhotonListForBoundingBox(m_xBoundingBox, xCentre, false, true, kMaxLocalPhotons, true);
    uint32_t uPhotons = Tavik_Photon_System::NumberOfLocalPhotons;
    // The tables below have three entries, so the count is capped here whatever the photon list
    // reports.
    uPhotons = uPhotons < kMaxLocalPhotons ? uPhotons : kMaxLocalPhotons;
    // With no photon near, no stage is taken: the material starts at stage 0 and the vertex colour
    // is the only light besides a highlight.
    if (uPhotons == 0) {
        gfx::SetChanCtrl(kChannelColour1, true, gfx::ColourSource::Register, gfx::ColourSource::Register, 0,
                         gfx::DiffuseFn::Sign, gfx::AttnFn::None);
        gfx::SetNumChans(1);
        return 0;
    }

    gfx::SetNumChans(2);
    // Tables 1 to 3 spread red, green and blue over all four components, so that each lighting stage
    // reads its own light's result from the one lit channel.
    const gfx::ColourComponent aeComponents[3] = {gfx::ColourComponent::Red, gfx::ColourComponent::Green,
                                                  gfx::ColourComponent::Blue};
    // Table 0 is left as it is, because the other two stages of each photon select it for
    // unswizzled input.
    for (uint8_t uTable = 1; uTable <= 3; ++uTable) {
        const gfx::ColourComponent eComponent = aeComponents[uTable - 1];
        gfx::SetTevSwapModeTable(uTable, eComponent, eComponent, eComponent, eComponent);
    }
    const gfx::KonstSel aeKonst[3] = {gfx::KonstSel::K1Rgb, gfx::KonstSel::K2Rgb, gfx::KonstSel::K3Rgb};
    uint32_t uLightMask = 0;
    for (uint32_t uPhoton = 0; uPhoton < uPhotons; ++uPhoton) {
        const Tavik_Photon& xPhoton = *Tavik_Photon_System::LocalPhotons[uPhoton].m_pxPhoton;
        // Maps a distance of one range to half the texture's width. A range of 0 or less gives a
        // scale of 0 instead of a division by zero.
        const float fScale = xPhoton.m_fRange > 0.0f ? 0.5f / xPhoton.m_fRange : 0.0f;
        const Tavik_Vector_3 xPosition(xPhoton.m_xPosition.x - Tavik_GX_Environment::s_xMeshPos.x,
                                       xPhoton.m_xPosition.y - Tavik_GX_Environment::s_xMeshPos.y,
                                       xPhoton.m_xPosition.z - Tavik_GX_Environment::s_xMeshPos.z);

        // Only photons flagged static are dimmed by the shadow scale; the others keep their full
        // colour.
        const float fShadow = (xPhoton.m_uFlags & Tavik_Photon::FLAG_STATIC) != 0 ? Tavik_Photon_System::s_fShadowVolumeScale
                                                                                  : 1.0f;
        const gfx::Colour xKonst{Tavik_UnitToByteTruncated(xPhoton.m_fRed * fShadow),
                                 Tavik_UnitToByteTruncated(xPhoton.m_fGreen * fShadow),
                                 Tavik_UnitToByteTruncated(xPhoton.m_fBlue * fShadow), 255};
        // Constant colours 1 to 3 belong to photons 0 to 2, in step with the selectors in aeKonst.
        gfx::SetTevKColour(static_cast<uint8_t>(uPhoton + 1), xKonst);

        // The light's own component carries 128: with the channel's ambient of 64 each component of the
        // lit channel holds clamp(0.5 + N.L) for one light.
        gfx::LightObj xLight;
        gfx::Colour xLightColour{0, 0, 0, 0};
        (uPhoton == 0 ? xLightColour.r : (uPhoton == 1 ? xLightColour.g : xLightColour.b)) = 128;
        gfx::InitLightColour(&xLight, xLightColour);
        const Tavik_Vector_3 xViewPosition = ViewTransform(xPhoton.m_xPosition, true);
        gfx::InitLightPos(&xLight, xViewPosition.x, xViewPosition.y, xViewPosition.z);
        gfx::InitLightDir(&xLight, 1.0f, 0.0f, 0.0f);
        // Both polynomials are the constant 1, so the light itself does not weaken with distance;
        // that is left to the fall-off texture.
        gfx::InitLightAttnA(&xLight, 1.0f, 0.0f, 0.0f);
        gfx::InitLightAttnK(&xLight, 1.0f, 0.0f, 0.0f);
        gfx::LoadLightObj(&xLight, gfx::LightBit(uPhoton + 1));
        uLightMask |= gfx::LightBit(uPhoton + 1);

        // The fall-off texture sampled in the horizontal plane and along the vertical axis.
        const float afHorizontal[3][4] = {{fScale, 0.0f, 0.0f, 0.5f - fScale * xPosition.x},
                                          {0.0f, 0.0f, fScale, 0.5f - fScale * xPosition.z},
                                          {0.0f, 0.0f, 0.0f, 1.0f}};
        const float afVertical[3][4] = {{0.0f, fScale, 0.0f, 0.5f - fScale * xPosition.y},
                                        {0.0f, 0.0f, 0.0f, 0.5f},
                                        {0.0f, 0.0f, 0.0f, 1.0f}};
        // Photon 0 gets matrices 1 and 2 with coordinates 0 and 1, photon 2 gets matrices 5 and 6
        // with coordinates 4 and 5. The ranges must not overlap, as all photons are drawn in one
        // go.
        const uint8_t uFirstMatrix = static_cast<uint8_t>(2 * uPhoton + 1);
        const uint8_t uFirstCoord = static_cast<uint8_t>(2 * uPhoton);
        // A 2x4 matrix uses just the first two rows; the third only fills out the array.
        gfx::LoadTexMtx(afHorizontal, uFirstMatrix, gfx::TexMtxType::Mtx2x4);
        gfx::LoadTexMtx(afVertical, uFirstMatrix + 1u, gfx::TexMtxType::Mtx2x4);
        gfx::SetTexCoordGen(uFirstCoord, gfx::TexGenSource::Position, uFirstMatrix, gfx::TexMtxType::Mtx2x4);
        gfx::SetTexCoordGen(static_cast<uint8_t>(uFirstCoord + 1), gfx::TexGenSource::Position,
                            static_cast<uint8_t>(uFirstMatrix + 1), gfx::TexMtxType::Mtx2x4);

        // Photon 0 uses stages 0 to 2, photon 1 stages 3 to 5 and photon 2 stages 6 to 8. The
        // caller relies on this when it passes 3 x photons to the material setup.
        const uint8_t uStage = static_cast<uint8_t>(3 * uPhoton);
        // Register 0 = 2 x horizontal fall-off x this light's N.L term.
        gfx::SetTevOrder(uStage, uFirstCoord, kAttenuationMapStage, gfx::kColourChannel1);
        // Selects this photon's table for the channel colour, so that its single component is
        // spread over red, green and blue. The texture keeps table 0.
        gfx::SetTevSwapMode(uStage, static_cast<uint8_t>(uPhoton + 1), 0);
        // A stage computes d + (1 - c) x a + c x b from its four inputs a, b, c, d. With a and d
        // zero, what remains is the product of texture and channel colour.
        gfx::SetTevColourIn(uStage, gfx::TevColourArg::Zero, gfx::TevColourArg::TexColour, gfx::TevColourArg::RasColour,
                            gfx::TevColourArg::Zero);
        // The doubling brings the lit value back to full scale: with a full texel, 64 becomes 128,
        // while 192 would become 384 and is clamped to 255.
        gfx::SetTevColourOp(uStage, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::Two, true, gfx::TevRegister::Reg0);
        gfx::SetTevAlphaIn(uStage, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero,
                           gfx::TevAlphaArg::Zero);
        gfx::SetTevAlphaOp(uStage, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Reg0);
        // Register 0 x= the vertical fall-off.
        gfx::SetTevOrder(uStage + 1u, static_cast<uint8_t>(uFirstCoord + 1), kAttenuationMapStage, gfx::kColourNull);
        gfx::SetTevSwapMode(uStage + 1u, 0, 0);
        gfx::SetTevColourIn(uStage + 1u, gfx::TevColourArg::Zero, gfx::TevColourArg::TexColour, gfx::TevColourArg::Colour0,
                            gfx::TevColourArg::Zero);
        gfx::SetTevColourOp(uStage + 1u, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true,
                            gfx::TevRegister::Reg0);
        gfx::SetTevAlphaIn(uStage + 1u, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero,
                           gfx::TevAlphaArg::Zero);
        gfx::SetTevAlphaOp(uStage + 1u, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true,
                           gfx::TevRegister::Reg0);
        // Output = the photon's colour x register 0 + the vertex colour (first photon) or the output so far.
        const bool bFirst = uPhoton == 0;
        gfx::SetTevOrder(uStage + 2u, gfx::kTexCoordNull, gfx::kTexMapNull,
                         bFirst ? gfx::kColourChannel0 : gfx::kColourNull);
        gfx::SetTevSwapMode(uStage + 2u, 0, 0);
        gfx::SetTevKColourSel(uStage + 2u, aeKonst[uPhoton]);
        // Each photon's sum starts from the previous one. The first adds the vertex colour as d,
        // and the later ones add the output so far, so three photons accumulate on top of a single
        // copy of the vertex colour.
        gfx::SetTevColourIn(uStage + 2u, gfx::TevColourArg::Zero, gfx::TevColourArg::Konst, gfx::TevColourArg::Colour0,
                            bFirst ? gfx::TevColourArg::RasColour : gfx::TevColourArg::PrevColour);
        gfx::SetTevColourOp(uStage + 2u, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true,
                            gfx::TevRegister::Prev);
        // Alpha takes no part in the lighting: the vertex alpha enters with the first photon and
        // is handed on unchanged.
        gfx::SetTevAlphaIn(uStage + 2u, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero,
                           bFirst ? gfx::TevAlphaArg::RasAlpha : gfx::TevAlphaArg::PrevAlpha);
        gfx::SetTevAlphaOp(uStage + 2u, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true,
                           gfx::TevRegister::Prev);
    }
    // The mask names only the lights loaded for this mesh. With two photons it holds lights 1 and
    // 2; light 3 may still hold values from an earlier mesh and must stay out.
    gfx::SetChanCtrl(kChannelColour1, true, gfx::ColourSource::Register, gfx::ColourSource::Register, uLightMask,
                     gfx::DiffuseFn::Sign, gfx::AttnFn::None);

    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    const int32_t iMap = Tavik_GX_Environment::s_iAttenuationMap;
    // Bound once for the mesh, on the stage that the fall-off lookups of all photons name.
    xStates.SetTextureIndexOrMark(kAttenuationMapStage, iMap);
    return uPhotons;
}

// Draws all strips of a mesh with the state left by RenderSetup and, in the direct pass, by
// SetupLighting. uPhotons must be the count SetupLighting has just returned for this mesh, or the
// material would overwrite lighting stages or leave a gap behind them; the reflection passes 0.
void Tavik_GX_Environment::RenderMeshStrips(const Tavik_GX_Env_Mesh& xMesh, uint32_t uPhotons, bool bReflection) {
    // Each array is given its length, so an index in a list can never fetch past the mesh's data.
    gfx::SetArray(gfx::Attribute::Position, xMesh.m_pucPositions, kPositionSize, xMesh.m_uNumPositions * kPositionSize);
    s_xMeshPos = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    if ((s_uExportFlags & EXPORT_NORMAL_TABLE) != 0) {
        gfx::SetArray(gfx::Attribute::Normal, s_pxNormalTable, kNormalSize, s_uNormalTableEntries * kNormalSize);
    }
    const uint32_t uTexCoordBytes = xMesh.m_uNumTexCoords * kTexCoordSize;
    // Both texture coordinates read the same array. A strip with a second texture picks its own
    // entries from it through a second index.
    gfx::SetArray(gfx::Attribute::TexCoord0, xMesh.m_pucTexCoords, kTexCoordSize, uTexCoordBytes);
    gfx::SetArray(gfx::Attribute::TexCoord1, xMesh.m_pucTexCoords, kTexCoordSize, uTexCoordBytes);

    for (uint32_t uStrip = 0; uStrip < xMesh.m_uNumStrips; ++uStrip) {
        const Tavik_GX_Env_Tristrip& xStrip = xMesh.m_pxStrips[uStrip];
        const bool bSecondTexture = Tavik_Material_System::GetTextureID(xStrip.m_iMaterial, 1) != -1;
        // Must follow the strip's list, since the presence of the index changes the vertex size:
        // with normals, a vertex is 2 + 1 + 3 + 2 = 8 bytes, and 10 with the second index. A wrong
        // setting would throw the GPU out of step with the data.
        gfx::SetVertexDescription(gfx::Attribute::TexCoord1, bSecondTexture ? gfx::InputType::Index16 : gfx::InputType::None);
        const bool bSpecular = (MaterialFlags(xStrip.m_iMaterial) & kMaterialSpecular) != 0;
        if (bReflection) {
            // No photon stages precede the material here, so it starts at stage 0 and coordinate
            // 0.
            Tavik_GX::SetupMaterial(xStrip.m_iMaterial, 0, 0, -1, 1.0f);
            gfx::SetNumChans(bSpecular ? 2 : 1);
        } else {
            // The material begins behind what the photons use: with two photons that is stage 6
            // and coordinate 4.
            Tavik_GX::SetupMaterial(xStrip.m_iMaterial, 3 * uPhotons, 2 * uPhotons, -1, 1.0f);
            if (bSpecular) {
                // Only light 0, the sun's highlight, feeds this alpha channel, so photons do not
                // affect it.
                gfx::SetChanCtrl(kChannelAlpha1, true, gfx::ColourSource::Register, gfx::ColourSource::Register,
                                 gfx::LightBit(0), gfx::DiffuseFn::Clamp, gfx::AttnFn::Specular);
                gfx::SetNumChans(2);
            } else {
                // Switched off explicitly, because the setting lasts from strip to strip and an
                // earlier specular strip may have turned it on.
                gfx::SetChanCtrl(kChannelAlpha1, false, gfx::ColourSource::Register, gfx::ColourSource::Register, 0);
                // Channel 1 is still needed when photons are in use, as their first stage reads
                // it; otherwise one channel is enough.
                gfx::SetNumChans(uPhotons != 0 ? 2 : 1);
            }
        }
        if (xStrip.m_pucDisplayList != nullptr) {
            gfx::CallDisplayList(xStrip.m_pucDisplayList, xStrip.m_uDisplayListLength);
        }
        Tavik_Render::AddTrianglesRendered(kTriangleCounter, StripTriangles(xStrip.m_uVertexCount));
    }
}

// Draws one pass for all active cameras. The direct pass goes by the modules' visible bytes and
// lights each mesh with photons; the reflection tests mirrored boxes itself, uses no photons and
// sets fog per module.
void Tavik_GX_Environment::Render(bool bReflection) {
    if (!s_bInitialised || !Tavik_GX::ReadyToDraw()) {
        return;
    }
    const Tavik_Module_Handler& xHandler = Tavik_Module_System::s_xHandler;
    const int32_t iModules = DrawableModuleCount();
    RenderSetup(bReflection);

    if (!bReflection) {
        Tavik_GX_Cameras::ForEachActive(Tavik_GX_Cameras::kAllCameras, [&] {
            for (int32_t iModule = 0; iModule < iModules; ++iModule) {
                // The byte has a bit per camera; a module is drawn only when the current camera's
                // bit is set.
                if ((xHandler.GetVisibleByte(iModule) & Tavik_Camera::s_ucCameraIndexBitFlag) == 0) {
                    continue;
                }
                const Tavik_GX_Env_Mesh& xMesh = s_pxMeshStorage[iModule];
                // Must come directly before the strips of the same mesh, since lights, matrices
                // and stages are overwritten by the next one.
                const uint32_t uPhotons = xMesh.SetupLighting();
                RenderMeshStrips(xMesh, uPhotons, false);
            }
        });
        Tavik_GX::s_bDisableTranslucency = false;
        return;
    }

    // The fog the reflection is drawn with.
    const Tavik_RGBA& xFogColour = Tavik_Fog::s_xFogColour;
    // Clamped first, so that a component outside 0 to 1 cannot spill into the neighbouring byte of
    // the packed colour. A value of 0.5 becomes 127.5 and rounds to 128.
    const auto Byte = [](float fValue) {
        return static_cast<uint32_t>(Tavik_RoundHalfAwayFromZero(Clamp01(fValue) * 255.0f));
    };
    const uint32_t uARGB =
        (Byte(xFogColour.a) << 24) | (Byte(xFogColour.r) << 16) | (Byte(xFogColour.g) << 8) | Byte(xFogColour.b);
    Tavik_GXColor xColour;
    Tavik_GX::ARGBToGXColor(uARGB, xColour);
    float fNear = Tavik_Fog::s_fFogNearPlane;
    const float fFar = Tavik_Fog::s_fFogFarPlane;
    if (Tavik_Fog::s_bGraphFogEnabled && Tavik_Fog::s_xGraphFogExtraPoint.y == 0.0f) {
        // Moves the start of the fog towards the far plane by the extra point's x, done only when
        // that point has no fog (y = 0). With near 10, far 110 and x = 0.25 the fog starts at 35.
        fNear += (fFar - fNear) * Tavik_Fog::s_xGraphFogExtraPoint.x;
    }
    const float fFarAmount = Tavik_Fog::s_fFogValueAtFarPlane;
    // Stretches the ramp so that it is not yet full at the far plane. With far 100 and an amount
    // of 0.8 it ends at 125, and for a ramp starting at 0 the far plane then gets 100 / 125 = 0.8.
    // An amount of 0 keeps the plain far distance and avoids the division.
    const float fLinearFar = fFarAmount > 0.0f ? fFar / fFarAmount : fFar;

    Tavik_GX_Cameras::ForEachActive(Tavik_GX_Cameras::kAllCameras, [&] {
        const float fWaterY = Tavik_Water_System::GetVisibleWaterYPosition();
        // The view of the world mirrored in the plane y = water: y' = 2 water - y.
        const float afReflect[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f, 2.0f * fWaterY}, {0.0f, 0.0f, 1.0f, 0.0f}};
        float afMirroredView[3][4];
        // The reflection is applied to a point first and the view second. The other order would
        // mirror in view space, where the water is no longer a plane of constant y.
        gfx::Concat34(Tavik_GX::s_xViewMatrix, afReflect, afMirroredView);
        gfx::LoadPositionMatrix(afMirroredView, 0);
        const Tavik_Vector_3& xCameraPosition = Tavik_Camera::s_pxCurrentCamera->m_xPosition;

        for (int32_t iModule = 0; iModule < iModules; ++iModule) {
            if (!xHandler.IsModuleLinkedInForCurrentCamera(iModule)) {
                continue;
            }
            Tavik_Bounding_Box xBox;
            const Tavik_Module* const pxModule = xHandler.GetModuleData(iModule);
            // A module without data or without a box cannot be placed or tested, so it is left out
            // of the reflection.
            if (pxModule == nullptr || !xHandler.GetBoundingBoxOfModule(iModule, xBox)) {
                continue;
            }
            const Tavik_Vector_3& xOffset = pxModule->m_xPosition;
            // The box is relative to the module, while the water height and the view planes are in
            // world space, so the module's position is added first.
            xBox = Tavik_Bounding_Box(xBox.minX + xOffset.x, xBox.maxX + xOffset.x, xBox.minY + xOffset.y,
                                      xBox.maxY + xOffset.y, xBox.minZ + xOffset.z, xBox.maxZ + xOffset.z);
            // y grows downwards: a module whose top is below the water has nothing to mirror.
            if (xBox.minY > fWaterY) {
                continue;
            }
            // Mirroring swaps the ends of the y range, so the old maximum gives the new minimum.
            // With water at 10, a box from 4 to 8 becomes one from 12 to 16.
            const Tavik_Bounding_Box xMirrored(xBox.minX, xBox.maxX, 2.0f * fWaterY - xBox.maxY,
                                               2.0f * fWaterY - xBox.minY, xBox.minZ, xBox.maxZ);
            if (!IsBoxVisibleToCurrentCamera(xMirrored)) {
                continue;
            }
            const Tavik_Vector_3 xCentre = xHandler.GetCentreOfModule(iModule);
            const float fDX = xCentre.x - xCameraPosition.x;
            const float fDY = xCentre.y - xCameraPosition.y;
            const float fDZ = xCentre.z - xCameraPosition.z;
            // Fog is chosen once per module from the distance to its centre.
            const float fDistance = std::sqrt(fDX * fDX + fDY * fDY + fDZ * fDZ);
            if (fDistance > fFar) {
                // Past the far distance the stretched ramp would go on rising above fFarAmount, so
                // such a module gets that amount as a fixed value.
                Tavik_GX_Fog::SetHardwareFogFixed(fFarAmount, fDistance, xColour);
            } else {
                Tavik_GX_Fog::SetHardwareFogLinear(fNear, fLinearFar, xColour);
            }
            // No photons are passed, as SetupLighting does not run in this pass.
            RenderMeshStrips(s_pxMeshStorage[iModule], 0, true);
        }
    });
    Tavik_GX::s_bDisableTranslucency = false;
}
