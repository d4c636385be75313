/*
 * Skins meshes on the CPU into a ring of world-space vertices that the GPU then draws from.
 * RenderSmoothSkin drives a draw: BeginRender computes the bone matrices, reserves a ring entry,
 * fills it and binds it, Render calls the materials' display lists, and PostRenderVerts closes the
 * entry, which is released once the GPU has passed it. Loading checks the weight stream in advance
 * because the skinning loop has no bounds checks. The matrices and the current ring entry are
 * shared, so one skin must be finished before the next begins.
 */
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"

#include <cstring>
#include <new>

#include "console/graphics.h"
#include "console/os.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_MeshSupport.h"
#include "engine/platform/Tavik_GX_RecordedDraws.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Chunk_ResourceFile.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Render.h"

namespace gfx = console::gfx;

// Each bone has three rows, with rotation in columns 0 to 2 and translation in column 3. The
// contents belong to the skeleton last computed and are overwritten by the next skin.
float g_xBones[80][3][4];
static_assert(sizeof(g_xBones) / sizeof(g_xBones[0]) == Tavik_Hierarchy_System::kMaxBones,
              "one skinning matrix per bone the evaluation holds");

Tavik_TemplateHashTree<Tavik_GX_SmoothSkin> Tavik_GX_SmoothSkinRenderer::s_xHashTree;

Tavik_GX_SmoothSkin_Output_Vertex* Tavik_GX_SmoothSkin_RenderBuffer::s_pxRenderVertices = nullptr;
// Element i is the first vertex of entry i and also the end of the entry before it, so an entry
// needs no stored length.
uint32_t Tavik_GX_SmoothSkin_RenderBuffer::s_auRenderVertexPtr[NUM_ENTRIES] = {};
// The CPU index names the entry being filled and the GPU index the oldest one in flight; equal
// indices mean nothing is in flight. They are volatile because the GPU index moves while the CPU
// sits in a wait loop, which must read it afresh.
volatile uint32_t Tavik_GX_SmoothSkin_RenderBuffer::s_pxRenderVertexCPUIndex = 0;
volatile uint32_t Tavik_GX_SmoothSkin_RenderBuffer::s_pxRenderVertexGPUIndex = 0;
Tavik_GX_SmoothSkin_RenderBuffer::WaitFunction Tavik_GX_SmoothSkin_RenderBuffer::s_pfnWait = nullptr;

namespace {

constexpr uint32_t kTriangleCounter = 4;
constexpr uint32_t kHashSize = 4;
constexpr uint32_t kMaterialRecordSize = 12;  // material, list length, triangle count
constexpr uint32_t kOutputStride = sizeof(Tavik_GX_SmoothSkin_Output_Vertex);
constexpr uint32_t kNormalOffset = 12;
// Source positions are signed 16-bit: 1536 becomes 1.5, and the range runs from -32 to just under
// 32.
constexpr float kPositionScale = 1.0f / 1024.0f;  // 10 fraction bits
// Source normals are signed bytes: 64 becomes 1.0 and -32 becomes -0.5.
constexpr float kNormalScale = 1.0f / 64.0f;      // 6 fraction bits
constexpr float kWeightScale = 1.0f / 255.0f;

// Let the GPU and the display move on: the draw-sync callback releases ring entries meanwhile.
void WaitForGPU() {
    console::os::YieldThread();
    gfx::Idle();
}

// afIn and afOut must be different arrays, because each row reads the whole input after earlier
// rows have been written.
inline void TransformPoint(const float (&afBone)[3][4], const float afIn[3], float afOut[3]) {
    for (int iRow = 0; iRow < 3; ++iRow) {
        afOut[iRow] = afBone[iRow][0] * afIn[0] + afBone[iRow][1] * afIn[1] + afBone[iRow][2] * afIn[2] + afBone[iRow][3];
    }
}

// Leaves out the translation column, since a direction turns with the bone but does not move with
// it.
inline void RotateVector(const float (&afBone)[3][4], const float afIn[3], float afOut[3]) {
    for (int iRow = 0; iRow < 3; ++iRow) {
        afOut[iRow] = afBone[iRow][0] * afIn[0] + afBone[iRow][1] * afIn[1] + afBone[iRow][2] * afIn[2];
    }
}

}  // namespace

// ==== Ring ======================================================================================================

void Tavik_GX_SmoothSkin_RenderBuffer::SetWaitFunction(WaitFunction pfnWait) { s_pfnWait = pfnWait; }

// A repeated call keeps the buffer but starts the indices over, so no entry may be in flight then.
// On failure the pointer stays null, which the allocation and drawing code test for.
bool Tavik_GX_SmoothSkin_RenderBuffer::Initialise() {
    if (s_pxRenderVertices == nullptr) {
        s_pxRenderVertices = static_cast<Tavik_GX_SmoothSkin_Output_Vertex*>(
            Tavik_Malloc(MAX_VERTICES * sizeof(Tavik_GX_SmoothSkin_Output_Vertex)));
    }
    ResetIndices();
    return s_pxRenderVertices != nullptr;
}

// There is no wait here, so the GPU must already have finished with the ring's vertices.
void Tavik_GX_SmoothSkin_RenderBuffer::Shutdown() {
    Tavik_Free(s_pxRenderVertices);
    s_pxRenderVertices = nullptr;
    ResetIndices();
}

void Tavik_GX_SmoothSkin_RenderBuffer::ResetIndices() {
    s_pxRenderVertexCPUIndex = 0;
    s_pxRenderVertexGPUIndex = 0;
    for (uint32_t& uStart : s_auRenderVertexPtr) {
        uStart = 0;
    }
}

// Reserves uCount consecutive vertices for the current entry, blocking until the GPU has left
// them. The CPU index does not move here: the entry stays open until PostRenderVerts, and a second
// call before that would reserve the same entry again. Returns null without a ring, or for more
// vertices than the ring could ever hold.
Tavik_GX_SmoothSkin_Output_Vertex* Tavik_GX_SmoothSkin_RenderBuffer::AllocateRenderVertices(uint32_t uCount) {
    if (s_pxRenderVertices == nullptr || uCount > MAX_VERTICES) {
        return nullptr;
    }
    const WaitFunction pfnWait = s_pfnWait != nullptr ? s_pfnWait : WaitForGPU;
    const uint32_t uCPU = s_pxRenderVertexCPUIndex;
    const uint32_t uNext = (uCPU + 1) % NUM_ENTRIES;
    // With 127 entries in flight, closing one more would make the indices equal and the ring read as
    // idle, and the end mark below would overwrite the start of the oldest entry: wait for the GPU.
    while (s_pxRenderVertexGPUIndex == uNext) {
        pfnWait();
    }

    const uint32_t uUnwrappedStart = s_auRenderVertexPtr[uCPU];
    uint32_t uStart = uUnwrappedStart;
    bool bWrapped = false;
    // An entry is never split across the ring's end. In a ring of 1000 vertices with the next
    // start at 900, a request for 200 would end at 1100, so it moves to 0 and the last 100 stay
    // unused. A request ending exactly at the limit still fits.
    if (uStart + uCount > MAX_VERTICES) {
        s_auRenderVertexPtr[uCPU] = 0;
        uStart = 0;
        bWrapped = true;
    }
    // The vertices in flight run from the oldest entry's start round to this entry's unwrapped start.
    // Once the CPU has had to wait, an oldest entry that begins right at this range's end still holds
    // it back: the wait goes on until the GPU has moved past the range's end as well.
    bool bWaited = false;
    // Entries in flight follow one another, so testing the oldest is enough. In the same example,
    // with 0 to 200 wanted, an oldest start of 150 lies in the range and must go. An oldest start
    // of 950 means the vertices in flight run round through 0, so it must go too. An oldest start
    // of 500 leaves the range free, as only 500 to 900 is in use.
    for (;;) {
        const uint32_t uGPU = s_pxRenderVertexGPUIndex;
        if (uGPU == uCPU) {
            break;  // idle: nothing in flight
        }
        const uint32_t uOldest = s_auRenderVertexPtr[uGPU];
        const bool bInRange = uOldest >= uStart && (bWaited ? uOldest <= uStart + uCount : uOldest < uStart + uCount);
        if (!bInRange && !(bWrapped && uOldest >= uUnwrappedStart)) {
            break;
        }
        pfnWait();
        bWaited = true;
    }
    // Written only after both waits, when the slot no longer belongs to an entry in flight. It
    // fixes this entry's end and the next one's provisional start.
    s_auRenderVertexPtr[uNext] = uStart + uCount;
    return s_pxRenderVertices + uStart;
}

// Closes the entry AllocateRenderVertices reserved; call it once per reservation, after the last
// draw that reads it. The index must advance before the release is requested, because
// IncrementGPUPtr ignores a call made while the indices are equal, and the entry would then never
// be freed.
void Tavik_GX_SmoothSkin_RenderBuffer::PostRenderVerts() {
    s_pxRenderVertexCPUIndex = (s_pxRenderVertexCPUIndex + 1) % NUM_ENTRIES;
    if (!Tavik_GX::IsInitialised()) {
        // No GPU reads the ring: the entry is free as soon as it is closed.
        IncrementGPUPtr();
        return;
    }
    // The token passes only once the GPU has finished drawing with the entry.
    gfx::PixModeSync();
    // One callback is queued per closed entry, matching IncrementGPUPtr, which releases a single
    // entry per call.
    Tavik_GX::AddDrawSyncCallback(GPU_CALLBACK_SMOOTHSKIN_BUFFER);
    gfx::PixModeSync();
}

// Releases the oldest entry simply by moving past it; its vertices become free because
// AllocateRenderVertices measures from the new oldest start.
void Tavik_GX_SmoothSkin_RenderBuffer::IncrementGPUPtr() {
    // A stray token with nothing in flight must not make the ring look full.
    if (s_pxRenderVertexGPUIndex == s_pxRenderVertexCPUIndex) {
        return;
    }
    s_pxRenderVertexGPUIndex = (s_pxRenderVertexGPUIndex + 1) % NUM_ENTRIES;
}

// Adding NUM_ENTRIES keeps the unsigned difference from going negative when the CPU index has
// wrapped. With 128 entries, CPU 2 and GPU 126 give (2 + 128 - 126) % 128 = 4.
uint32_t Tavik_GX_SmoothSkin_RenderBuffer::GetNumEntriesInFlight() {
    return (s_pxRenderVertexCPUIndex + NUM_ENTRIES - s_pxRenderVertexGPUIndex) % NUM_ENTRIES;
}

// Gives the entry being filled or drawn, and is meaningful only between AllocateRenderVertices and
// PostRenderVerts.
Tavik_GX_SmoothSkin_Output_Vertex* Tavik_GX_SmoothSkin_RenderBuffer::GetCurrentEntry() {
    return s_pxRenderVertices != nullptr ? s_pxRenderVertices + s_auRenderVertexPtr[s_pxRenderVertexCPUIndex]
                                         : nullptr;
}

// ==== Mesh ======================================================================================================

void Tavik_GX_SmoothSkin::Release() {
    delete[] m_pxMaterials;  // each material's list goes with it
    m_pxMaterials = nullptr;
    Tavik_Free(m_pucSourceVertices);
    Tavik_Free(m_pucTexCoords);
    Tavik_Free(m_pucWeights);
    Tavik_Free(m_pucColours);
    m_pucSourceVertices = nullptr;
    m_pucTexCoords = nullptr;
    m_pucWeights = nullptr;
    m_pucColours = nullptr;
    // The counts go to zero with the buffers, so a released mesh is refused by BeginRender and has
    // no materials for Render to walk.
    m_uNumVertices = 0;
    m_uNumWeightPairs = 0;
    m_uNumMaterials = 0;
    m_uColourStride = 0;
    m_uMaxBone = 0;
}

// Reads the counts, the materials with their display lists, the colours, the source vertices, the
// texture coordinates and the weights, in that order. Whichever step fails, the mesh is left empty
// rather than half loaded, so a false result needs no cleanup by the caller.
bool Tavik_GX_SmoothSkin::LoadFromStream(Tavik_DataReader& xReader, uint32_t /*uVersion*/, uint32_t uFlags) {
    Release();
    m_bHasNormals = (uFlags & CHUNKFLAG_NORMALS) != 0;
    uint32_t uNumVertices = 0;
    uint32_t uNumPairs = 0;
    uint32_t uNumMaterials = 0;
    xReader >> uNumVertices >> uNumPairs >> uNumMaterials;
    // The ring holds one skin's vertices at most: a larger one could never be drawn.
    if (xReader.IsInError() || uNumVertices > Tavik_GX_SmoothSkin_RenderBuffer::MAX_VERTICES ||
        !xReader.HasRoomFor(uNumMaterials, kMaterialRecordSize)) {
        return false;
    }
    // The count was checked against the bytes left, so a corrupt one cannot ask for a huge array.
    if (uNumMaterials > 0) {
        m_pxMaterials = new (std::nothrow) Tavik_GX_SmoothSkin_Material[uNumMaterials];
        if (m_pxMaterials == nullptr) {
            return false;
        }
        m_uNumMaterials = uNumMaterials;
    }
    for (uint32_t uMaterial = 0; uMaterial < uNumMaterials; ++uMaterial) {
        Tavik_GX_SmoothSkin_Material& xMaterial = m_pxMaterials[uMaterial];
        int32_t iFileMaterial = -1;
        uint32_t uListLength = 0;
        xReader >> iFileMaterial >> uListLength >> xMaterial.m_uNumTriangles;
        // The length is checked before it is used as an allocation size.
        if (xReader.IsInError() || uListLength > xReader.BytesLeft()) {
            Release();
            return false;
        }
        xMaterial.m_iMaterial = Tavik_Material_System::ConvertIndex(iFileMaterial);
        if (uListLength > 0) {
            if (!xMaterial.m_xDisplayList.Initialise(uListLength, false) ||
                !xReader.ReadBytes(xMaterial.m_xDisplayList.GetData(), uListLength)) {
                Release();
                return false;
            }
            // The GPU reads the list from main memory, so the bytes just written must leave the
            // CPU's data cache first.
            gfx::FlushDataRange(xMaterial.m_xDisplayList.GetData(), uListLength);
        }
    }

    uint32_t uColourStride = 0;
    if (!xReader.ReadU32(uColourStride)) {
        Release();
        return false;
    }
    const uint32_t uSourceSize = m_bHasNormals ? SOURCE_VERTEX_SIZE : SOURCE_POSITION_SIZE;
    // Everything that follows is sized from the counts: all of it must be there before anything is
    // allocated (the counts are bounded, so the sum cannot overflow 64 bits).
    const uint64_t uNeeded = static_cast<uint64_t>(uNumVertices) * uColourStride +
                             static_cast<uint64_t>(uNumVertices) * uSourceSize +
                             static_cast<uint64_t>(uNumVertices) * TEXCOORD_SIZE + static_cast<uint64_t>(uNumPairs) * 2;
    // Once this passes, the 32-bit colour and weight sizes below cannot wrap, because each is part
    // of a sum no larger than the bytes left.
    if (uNeeded > xReader.BytesLeft()) {
        Release();
        return false;
    }
    m_uColourStride = uColourStride;
    // A stride of zero means the mesh has no colours; the pointer stays null and BeginRender then
    // binds no colour array.
    if (uColourStride != 0 && uNumVertices != 0) {
        m_pucColours = static_cast<uint8_t*>(Tavik_Malloc(uNumVertices * uColourStride));
        if (m_pucColours == nullptr || !xReader.ReadBytes(m_pucColours, uNumVertices * uColourStride)) {
            Release();
            return false;
        }
    }
    m_uNumVertices = uNumVertices;
    m_uNumWeightPairs = uNumPairs;
    if (uNumVertices != 0) {
        m_pucSourceVertices = static_cast<uint8_t*>(Tavik_Malloc(uNumVertices * SOURCE_VERTEX_SIZE));
        if (m_pucSourceVertices != nullptr) {
            // Without normals only part of each slot is read from the stream, and clearing gives
            // the rest a defined value.
            std::memset(m_pucSourceVertices, 0, uNumVertices * SOURCE_VERTEX_SIZE);
        }
        m_pucTexCoords = static_cast<uint8_t*>(Tavik_Malloc(uNumVertices * TEXCOORD_SIZE));
    }
    if (uNumPairs != 0) {
        m_pucWeights = static_cast<uint8_t*>(Tavik_Malloc(uNumPairs * 2));
    }
    if ((uNumVertices != 0 && (m_pucSourceVertices == nullptr || m_pucTexCoords == nullptr)) ||
        (uNumPairs != 0 && m_pucWeights == nullptr)) {
        Release();
        return false;
    }
    bool bRead = true;
    if (m_bHasNormals) {
        bRead = xReader.ReadBytes(m_pucSourceVertices, uNumVertices * SOURCE_VERTEX_SIZE);
    } else {
        // Positions only: each fills the first six bytes of its slot.
        for (uint32_t uVertex = 0; uVertex < uNumVertices && bRead; ++uVertex) {
            bRead = xReader.ReadBytes(m_pucSourceVertices + uVertex * SOURCE_VERTEX_SIZE, SOURCE_POSITION_SIZE);
        }
    }
    // The && chain keeps the file's order and stops at the first short read, so later streams are
    // not read from the wrong place.
    bRead = bRead && xReader.ReadBytes(m_pucTexCoords, uNumVertices * TEXCOORD_SIZE) &&
            xReader.ReadBytes(m_pucWeights, uNumPairs * 2);
    if (!bRead) {
        Release();
        return false;
    }

    // Skinning walks the weight stream without bounds of its own: every vertex's run must end within the
    // pairs, and every bone must have a skinning matrix.
    uint32_t uPair = 0;
    // A vertex's run of bone and weight pairs has no stored length: it ends when the low byte of
    // the summed weights reaches FULL_WEIGHT. With a full weight of 255, the pairs (3, 200) and
    // (7, 55) form one run. The test must stay the same as in CalculateAndConvertVertexPositions,
    // or the two would split the stream differently.
    for (uint32_t uVertex = 0; uVertex < uNumVertices; ++uVertex) {
        uint32_t uSum = 0;
        do {
            if (uPair >= uNumPairs) {
                Release();
                return false;
            }
            const uint32_t uBone = m_pucWeights[uPair * 2];
            // A bone index is a byte and could reach 255, while g_xBones holds kMaxBones matrices.
            if (uBone >= static_cast<uint32_t>(Tavik_Hierarchy_System::kMaxBones)) {
                Release();
                return false;
            }
            // The highest bone named lets BeginRender compare mesh and skeleton with a single test
            // instead of walking the weights again.
            if (uBone > m_uMaxBone) {
                m_uMaxBone = uBone;
            }
            uSum += m_pucWeights[uPair * 2 + 1];
            ++uPair;
        } while ((uSum & 0xFFu) != FULL_WEIGHT);
    }
    // Pairs left over after the last vertex are accepted, since skinning stops with the vertices.
    return true;
}

// Fills the current ring entry with world-space positions and normals, using the matrices in
// g_xBones, which must already hold the current pose. With bFirstBoneOnly each vertex follows the
// first bone of its run at full strength, which saves the blending but makes joints bend more
// sharply.
void Tavik_GX_SmoothSkin::CalculateAndConvertVertexPositions(bool bFirstBoneOnly) {
    Tavik_GX_SmoothSkin_Output_Vertex* pxOut = Tavik_GX_SmoothSkin_RenderBuffer::AllocateRenderVertices(m_uNumVertices);
    if (pxOut == nullptr) {
        return;
    }
    Tavik_GX_SmoothSkin_Output_Vertex* const pxFirst = pxOut;
    const uint8_t* pucWeights = m_pucWeights;
    const uint8_t* pucSource = m_pucSourceVertices;
    const float afZero[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t uVertex = 0; uVertex < m_uNumVertices; ++uVertex, pucSource += SOURCE_VERTEX_SIZE, ++pxOut) {
        const float afPosition[3] = {static_cast<float>(Tavik_BigEndian::ReadS16(pucSource)) * kPositionScale,
                                     static_cast<float>(Tavik_BigEndian::ReadS16(pucSource + 2)) * kPositionScale,
                                     static_cast<float>(Tavik_BigEndian::ReadS16(pucSource + 4)) * kPositionScale};
        // LoadFromStream made sure that each vertex has at least one pair, so this read needs no
        // check.
        const uint32_t uFirstBone = pucWeights[0];
        uint32_t uSum = pucWeights[1];
        pucWeights += 2;
        const float(&afFirstBone)[3][4] = g_xBones[uFirstBone];
        float afOutPosition[3];
        float afOutNormal[3] = {0.0f, 0.0f, 0.0f};
        TransformPoint(afFirstBone, afPosition, afOutPosition);
        if (m_bHasNormals) {
            const float afNormal[3] = {static_cast<float>(static_cast<int8_t>(pucSource[6])) * kNormalScale,
                                       static_cast<float>(static_cast<int8_t>(pucSource[7])) * kNormalScale,
                                       static_cast<float>(static_cast<int8_t>(pucSource[8])) * kNormalScale};
            // Normals follow the first bone alone.
            RotateVector(afFirstBone, afNormal, afOutNormal);
        }
        // A vertex whose first bone carries the full weight is already finished.
        if ((uSum & 0xFFu) != FULL_WEIGHT) {
            if (bFirstBoneOnly) {
                // The remaining weights are not used, but the stream must still be moved past
                // them, or the next vertex would start in the middle of this run.
                while ((uSum & 0xFFu) != FULL_WEIGHT) {
                    uSum += pucWeights[1];
                    pucWeights += 2;
                }
            } else {
                // uSum holds only the first weight here. Weights of 204 and 51 scale to 0.8 and
                // 0.2, so results of 10 and 20 on one axis blend to 8 + 4 = 12.
                const float fFirstWeight = static_cast<float>(uSum) * kWeightScale;
                for (float& fComponent : afOutPosition) {
                    fComponent *= fFirstWeight;
                }
                while ((uSum & 0xFFu) != FULL_WEIGHT) {
                    const uint32_t uBone = pucWeights[0];
                    const uint32_t uWeight = pucWeights[1];
                    pucWeights += 2;
                    uSum += uWeight;
                    float afBoneOut[3];
                    // Each bone transforms the original position, not the sum so far, because the
                    // blend is between finished world positions.
                    TransformPoint(g_xBones[uBone], afPosition, afBoneOut);
                    const float fWeight = static_cast<float>(uWeight) * kWeightScale;
                    for (int iAxis = 0; iAxis < 3; ++iAxis) {
                        afOutPosition[iAxis] += afBoneOut[iAxis] * fWeight;
                    }
                }
            }
        }
        pxOut->Set(afOutPosition, m_bHasNormals ? afOutNormal : afZero);
    }
    // The vertices must reach main memory before the GPU fetches them. pxFirst is kept because
    // pxOut has moved past the end by now.
    gfx::FlushDataRange(pxFirst, static_cast<size_t>(m_uNumVertices) * kOutputStride);
}

// Skins the mesh for the current skeleton and binds the arrays its display lists index. It returns
// false before anything is reserved in the ring, so the caller skips PostRenderVerts then, but
// after true it must call it.
bool Tavik_GX_SmoothSkin::BeginRender(uint32_t uCameraMask) {
    // The mesh and its skeleton arrive in separate chunks, in no fixed order: a mesh naming bones the
    // skeleton being drawn does not have would be skinned with matrices of no bone of it.
    const Tavik_Hierarchy_Skin* const pxSkin = Tavik_Hierarchy_System::s_pxSkin;
    if (pxSkin == nullptr || Tavik_Hierarchy_System::s_pxPos == nullptr ||
        m_uMaxBone >= static_cast<uint32_t>(pxSkin->GetNumBones()) || m_uNumVertices == 0 ||
        Tavik_GX_SmoothSkin_RenderBuffer::s_pxRenderVertices == nullptr) {
        return false;
    }
    // The matrices must be ready before the vertices are converted below, as the conversion reads
    // g_xBones.
    Tavik_GX_SmoothSkinRenderer::CalculateBoneMatrices();

    // The cameras share one set of vertices, so a single camera within BLEND_DISTANCE turns full
    // blending on for the whole mask.
    bool bFirstBoneOnly = true;
    int32_t iCameras = Tavik_Camera::s_iNumberOfCameras;
    if (iCameras > static_cast<int32_t>(Tavik_Camera::kNumCameras)) {
        iCameras = static_cast<int32_t>(Tavik_Camera::kNumCameras);
    }
    for (int32_t iCamera = iCameras - 1; iCamera >= 0; --iCamera) {
        const Tavik_CameraData& xCamera = Tavik_Camera::s_axCameraStorage[iCamera];
        if ((uCameraMask & (1u << iCamera)) == 0 || !xCamera.m_bActive) {
            continue;
        }
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iCamera));
        // The distance is scaled by the camera's field-of-view factor: 20 units at a factor of 0.5
        // count as 10, so such a camera keeps full blending from further away.
        const float fDistance =
            xCamera.m_xPosition.DistanceTo(*Tavik_Hierarchy_System::s_pxPos) * xCamera.m_fFOVScale;
        if (fDistance < Tavik_GX_SmoothSkinRenderer::BLEND_DISTANCE) {
            bFirstBoneOnly = false;
        }
    }
    CalculateAndConvertVertexPositions(bFirstBoneOnly);
    // The entry may have wrapped to the ring's start while it was reserved.
    Tavik_GX_SmoothSkin_Output_Vertex* const pxVertices = Tavik_GX_SmoothSkin_RenderBuffer::GetCurrentEntry();

    gfx::InvalidateVertexCache();
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Index16);
    // Set to None explicitly for a mesh without normals. The choice must match the layout of the
    // display lists, which come ready-made from the file.
    gfx::SetVertexDescription(gfx::Attribute::Normal, m_bHasNormals ? gfx::InputType::Index16 : gfx::InputType::None);
    gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Index16);
    const uint32_t uRingBytes = m_uNumVertices * kOutputStride;
    gfx::SetArray(gfx::Attribute::Position, pxVertices, kOutputStride, uRingBytes);
    if (m_bHasNormals) {
        // The normals start 12 bytes into the first vertex, so the array's length is that much
        // shorter and still ends with the entry.
        gfx::SetArray(gfx::Attribute::Normal, pxVertices->m_aucBytes + kNormalOffset, kOutputStride,
                      uRingBytes - kNormalOffset);
    }
    // Texture coordinates do not change with the pose, so they are bound from the mesh itself. An
    // index therefore has to mean the same vertex here as in the ring entry.
    gfx::SetArray(gfx::Attribute::TexCoord0, m_pucTexCoords, TEXCOORD_SIZE, m_uNumVertices * TEXCOORD_SIZE);
    if (m_pucColours != nullptr) {
        // The GPU takes an array's stride as one byte: a wider stride is bound as its low 8 bits, the
        // way the console binds it, rather than the mesh being refused at load.
        gfx::SetArray(gfx::Attribute::Colour0, m_pucColours, static_cast<uint8_t>(m_uColourStride & 0xFFu),
                      m_uNumVertices * m_uColourStride);
    }
    return true;
}

// Draws the materials for the cameras of the mask from the arrays BeginRender bound, which must
// still be in place. The depth-only pass uses one setup for the whole mesh and skips materials,
// lights and specular.
void Tavik_GX_SmoothSkin::Render(uint32_t uCameraMask, int32_t iTextureOverride, bool bDepthOnly, float fAlpha) {
    if (bDepthOnly) {
        Tavik_GX::SetupDepthOnly();
    }
    const Tavik_Vector_3 xPosition =
        Tavik_Hierarchy_System::s_pxPos != nullptr ? *Tavik_Hierarchy_System::s_pxPos : Tavik_Vector_3();
    int32_t iCameras = Tavik_Camera::s_iNumberOfCameras;
    if (iCameras > static_cast<int32_t>(Tavik_Camera::kNumCameras)) {
        iCameras = static_cast<int32_t>(Tavik_Camera::kNumCameras);
    }
    // Materials form the outer loop, so each is set up once and then drawn for the cameras in
    // turn.
    for (uint32_t uMaterial = 0; uMaterial < m_uNumMaterials; ++uMaterial) {
        const Tavik_GX_SmoothSkin_Material& xMaterial = m_pxMaterials[uMaterial];
        if (!bDepthOnly) {
            Tavik_GX::SetupMaterial(xMaterial.m_iMaterial, 0, 0, iTextureOverride, fAlpha);
        }
        for (int32_t iCamera = iCameras - 1; iCamera >= 0; --iCamera) {
            if ((uCameraMask & (1u << iCamera)) == 0 || !Tavik_Camera::s_axCameraStorage[iCamera].m_bActive) {
                continue;
            }
            Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iCamera));
            // The vertices are in world space already: the camera's view is the position matrix.
            Tavik_Render::Platform_ApplyCameraSettings();
            if (!bDepthOnly) {
                Tavik_GX::SetUpEntityLights(xPosition, false);
                Tavik_GX::SetUpEntitySpecular(xPosition, xMaterial.m_iMaterial);
            }
            // A material whose list had length zero in the file has no data to call.
            if (xMaterial.m_xDisplayList.GetData() != nullptr) {
                gfx::CallDisplayList(xMaterial.m_xDisplayList.GetData(), xMaterial.m_xDisplayList.GetSize());
            }
            // The depth-only pass counts too, so a translucent skin adds its triangles twice per
            // camera.
            Tavik_Render::AddTrianglesRendered(kTriangleCounter, xMaterial.m_uNumTriangles);
        }
    }
}

// ==== Renderer ==================================================================================================

void Tavik_GX_SmoothSkinRenderer::Initialise() {
    // Failure is only reported. The ring pointer stays null, so BeginRender refuses the skins and
    // the rest of the game can carry on without them.
    if (!Tavik_GX_SmoothSkin_RenderBuffer::Initialise()) {
        Tavik_Report("Smooth skins: no memory for the vertex ring\n");
    }
}

void Tavik_GX_SmoothSkinRenderer::Reset() { s_xHashTree.Clear(); }

void Tavik_GX_SmoothSkinRenderer::Shutdown() {
    Reset();
    Tavik_GX_SmoothSkin_RenderBuffer::Shutdown();
}

bool Tavik_GX_SmoothSkinRenderer::AddSmoothSkin(Tavik_DataReader& xReader, uint32_t uVersion, uint32_t uFlags) {
    // A refused record is never drawn.
    return Tavik_GX_MeshSupport::AddRecord(s_xHashTree, xReader, [uVersion, uFlags](Tavik_GX_SmoothSkin& xMesh,
                                                                                    Tavik_DataReader& xBody) {
        return xMesh.LoadFromStream(xBody, uVersion, uFlags);
    });
}

bool Tavik_GX_SmoothSkinRenderer::AddSmoothSkin(const uint8_t* pucBytes, uint32_t uSize, uint32_t uVersion,
                                                uint32_t uFlags) {
    // A record too short to hold even its hash is refused before a reader is set up.
    if (uSize < kHashSize) {
        return false;
    }
    Tavik_DataReader xReader(pucBytes, uSize);
    return AddSmoothSkin(xReader, uVersion, uFlags);
}

Tavik_GX_SmoothSkin* Tavik_GX_SmoothSkinRenderer::GetSkin(uint32_t uHash) { return s_xHashTree.GetDataByHash(uHash); }

// Fills g_xBones with matrices that carry a vertex from the rest pose to the current world pose,
// and returns how many were written. Without a skeleton or its rest pose it returns 0 and leaves
// the old matrices in place.
int32_t Tavik_GX_SmoothSkinRenderer::CalculateBoneMatrices() {
    const Tavik_Hierarchy_Skin* const pxSkin = Tavik_Hierarchy_System::s_pxSkin;
    if (pxSkin == nullptr || pxSkin->m_pxRestOri == nullptr || pxSkin->m_pxRestPos == nullptr) {
        return 0;
    }
    int32_t iBones = pxSkin->GetNumBones();
    // The clamp keeps the loop inside g_xBones.
    if (iBones > Tavik_Hierarchy_System::kMaxBones) {
        iBones = Tavik_Hierarchy_System::kMaxBones;
    }
    for (int32_t iBone = 0; iBone < iBones; ++iBone) {
        // The rest orientation is stored transposed: W x B undoes the rest pose and applies the posed one.
        const Tavik_Matrix_3x3 xR = Tavik_Hierarchy_System::GetWorldspaceBoneOri(iBone) * pxSkin->m_pxRestOri[iBone];
        // Chosen so that the bone's rest position lands on its posed position. With no rotation, a
        // rest position of (0, 1, 0) and a posed one of (5, 1, 0) give a translation of (5, 0, 0),
        // which takes a vertex at (0, 1.5, 0) to (5, 1.5, 0).
        const Tavik_Vector_3 xT =
            Tavik_Hierarchy_System::GetWorldspaceBonePos(iBone) - xR * pxSkin->m_pxRestPos[iBone];
        Tavik_GX_MeshSupport::ComposeMatrix34(xR, xT, g_xBones[iBone]);
    }
    return iBones;
}

void Tavik_GX_SmoothSkinRenderer::RenderSmoothSkin(uint32_t hash, uint32_t cameraMask, int32_t textureOverride,
                                                   float alpha) {
    // The request is recorded ahead of the checks below, so a draw that is then skipped has still
    // been recorded.
    Tavik_GX_RecordedDraw xDraw;
    xDraw.m_eKind = Tavik_GX_RecordedDraw::SMOOTH_SKIN;
    xDraw.m_uSkinHash = hash;
    xDraw.m_uCameraMask = cameraMask;
    xDraw.m_iTextureOverride = textureOverride;
    xDraw.m_fAlpha = alpha;
    Tavik_GX_RecordedDraws::Record(xDraw);

    Tavik_GX_SmoothSkin* const pxMesh = GetSkin(hash);
    if (pxMesh == nullptr || cameraMask == 0 || !Tavik_GX::ReadyToDraw()) {
        return;
    }
    Tavik_GX::Set3DProjection(true, false);
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    if (xStates.m_eCullMode != TAVIK_CULLMODE_FRONT) {
        xStates.SetCullMode(TAVIK_CULLMODE_FRONT);
    }
    // Equal depths must pass: the colour pass of a translucent skin draws the very surface whose
    // depth the first pass has just stored, and a strict comparison would reject it.
    if (xStates.m_eZBufferCompareMode != TAVIK_ZBUFFERCMP_LESSEQUAL) {
        xStates.SetZBufferCompareMode(TAVIK_ZBUFFERCMP_LESSEQUAL);
    }
    if (!pxMesh->BeginRender(cameraMask)) {
        return;
    }
    // Only an alpha of exactly 1 takes the single pass; any other value, such as 0.99, goes
    // through both.
    if (alpha == 1.0f) {
        pxMesh->Render(cameraMask, textureOverride, false, alpha);
    } else {
        // Translucent skins lay down their depth first, so only their nearest surface shows.
        pxMesh->Render(cameraMask, textureOverride, true, 1.0f);
        pxMesh->Render(cameraMask, textureOverride, false, alpha);
    }
    // Both passes read the same ring entry, so it is closed only after the second; closing it
    // sooner could let the vertices be reused while they are still being drawn.
    Tavik_GX_SmoothSkin_RenderBuffer::PostRenderVerts();
}

// Gives -1 both for an unknown hash and for a mesh without materials.
int32_t Tavik_GX_SmoothSkinRenderer::GetFirstMaterialIndex(uint32_t hash) {
    const Tavik_GX_SmoothSkin* const pxMesh = GetSkin(hash);
    return pxMesh != nullptr && pxMesh->m_uNumMaterials > 0 ? pxMesh->m_pxMaterials[0].m_iMaterial : -1;
}

// An unknown hash counts as opaque.
bool Tavik_GX_SmoothSkinRenderer::IsSkinOpaque(uint32_t hash) {
    const Tavik_GX_SmoothSkin* const pxMesh = GetSkin(hash);
    return pxMesh == nullptr ||
           Tavik_GX_MeshSupport::ArePartsOpaque(pxMesh->m_pxMaterials, pxMesh->m_uNumMaterials);
}

// ==== The resource-file chunk's smooth-skin meshes ==============================================================

bool Tavik_Chunk_ResourceFile::Platform_LoadSmoothSkinMesh(const char* /*pszName*/, uint32_t uVersion, uint32_t uFlags,
                                                           const uint8_t* pucBytes, uint32_t uSize) {
    // The flags have to be passed on because they decide whether LoadFromStream expects normals in
    // the vertex data.
    return Tavik_GX_SmoothSkinRenderer::AddSmoothSkin(pucBytes, uSize, uVersion, uFlags);
}
