// The console renderer of smooth-skinned meshes: skins whose vertices may follow several bones. Each mesh
// keeps quantised source vertices and per-vertex bone weights in main memory; every draw skins them on
// the CPU into a shared ring of float vertices that the GPU reads through prebuilt display lists, one per
// material. The GPU draws later than the CPU writes, so ring entries are released one by one by draw-sync
// tokens, and the CPU waits rather than overwrite vertices the GPU has not read yet. Distant models are
// skinned with their first bone only.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/platform/Tavik_GX_DisplayList.h"

class Tavik_DataReader;

// One skinned vertex as the GPU reads it: world-space position and normal, six floats in the console's
// byte order (big-endian), as every array the GPU reads is.
struct Tavik_GX_SmoothSkin_Output_Vertex {
    uint8_t m_aucBytes[24];

    void Set(const float afPosition[3], const float afNormal[3]) {
        for (uint32_t uAxis = 0; uAxis < 3; ++uAxis) {
            Tavik_BigEndian::WriteFloat(m_aucBytes + 4 * uAxis, afPosition[uAxis]);
            Tavik_BigEndian::WriteFloat(m_aucBytes + 12 + 4 * uAxis, afNormal[uAxis]);
        }
    }
    float GetPosition(uint32_t uAxis) const { return Tavik_BigEndian::ReadFloat(m_aucBytes + 4 * uAxis); }
    float GetNormal(uint32_t uAxis) const { return Tavik_BigEndian::ReadFloat(m_aucBytes + 12 + 4 * uAxis); }
};
static_assert(sizeof(Tavik_GX_SmoothSkin_Output_Vertex) == 24, "the GPU reads the ring with a 24-byte stride");

struct Tavik_GX_SmoothSkin_Material {
    int32_t m_iMaterial = -1;      // engine material id
    uint32_t m_uNumTriangles = 0;  // for the statistics
    Tavik_GX_DisplayListBlock m_xDisplayList;
};

class Tavik_GX_SmoothSkin {
public:
    // Source vertex: position (3 x s16, 10 fraction bits), normal (3 x s8, 6 fraction bits), 1 spare byte.
    static constexpr uint32_t SOURCE_VERTEX_SIZE = 10;
    static constexpr uint32_t SOURCE_POSITION_SIZE = 6;
    static constexpr uint32_t TEXCOORD_SIZE = 4;
    static constexpr uint32_t POSITION_FRACTION_BITS = 10;
    static constexpr uint32_t NORMAL_FRACTION_BITS = 6;
    static constexpr uint32_t TEXCOORD_FRACTION_BITS = 10;
    // The resource chunk's flag bit: the source vertices carry normals.
    static constexpr uint32_t CHUNKFLAG_NORMALS = 0x1;
    // A vertex's weight pairs end when the low 8 bits of their running weight sum reach this.
    static constexpr uint32_t FULL_WEIGHT = 255;

    Tavik_GX_SmoothSkin() = default;
    ~Tavik_GX_SmoothSkin() { Release(); }
    Tavik_GX_SmoothSkin(const Tavik_GX_SmoothSkin&) = delete;
    Tavik_GX_SmoothSkin& operator=(const Tavik_GX_SmoothSkin&) = delete;

    // Reads the record after its hash word. False, with the mesh left empty, when it is malformed: counts
    // beyond the data, more vertices than the ring holds, a weight run that does not end within its pairs
    // or leaves vertices without any, a bone at or above the skeleton limit.
    bool LoadFromStream(Tavik_DataReader& xReader, uint32_t uVersion, uint32_t uFlags);
    // Skins every vertex with the bone matrices of g_xBones into a new ring entry.
    void CalculateAndConvertVertexPositions(bool bFirstBoneOnly);
    // Bone matrices, distance test, skinning and vertex set-up for the current skeleton; false (nothing
    // done) when the skeleton being drawn has fewer bones than the mesh uses. The game's special skin
    // renderers then draw and close the entry with PostRenderVerts.
    bool BeginRender(uint32_t uCameraMask);
    // Draws the current ring entry, material after material, for every active camera in the mask.
    void Render(uint32_t uCameraMask, int32_t iTextureOverride, bool bDepthOnly, float fAlpha);
    void Release();

    // The largest bone index the weight stream names (0 for a mesh without weights).
    uint32_t GetMaxBone() const { return m_uMaxBone; }

    uint32_t m_uNumVertices = 0;
    uint32_t m_uNumWeightPairs = 0;
    uint32_t m_uNumMaterials = 0;
    uint32_t m_uColourStride = 0;
    uint8_t* m_pucSourceVertices = nullptr;  // m_uNumVertices x 10 bytes, owned
    uint8_t* m_pucTexCoords = nullptr;       // m_uNumVertices x 4 bytes, owned
    uint8_t* m_pucWeights = nullptr;         // m_uNumWeightPairs x (bone, weight), owned
    Tavik_GX_SmoothSkin_Material* m_pxMaterials = nullptr;  // owned
    uint8_t* m_pucColours = nullptr;  // m_uNumVertices x colour stride, owned; null without colours
    bool m_bHasNormals = false;

private:
    uint32_t m_uMaxBone = 0;
};

// The ring of skinned vertices shared by every smooth skin drawn in a frame.
class Tavik_GX_SmoothSkin_RenderBuffer {
public:
    static constexpr uint32_t MAX_VERTICES = 40000;
    static constexpr uint32_t NUM_ENTRIES = 128;
    // One entry fewer than the ring has: with every entry in flight the two indices would be equal and
    // the ring would read as idle.
    static constexpr uint32_t MAX_ENTRIES_IN_FLIGHT = NUM_ENTRIES - 1;

    // A pause while the CPU waits for the GPU to release entries: by default it yields the thread and
    // lets the GPU and the display move on. Tests install their own (null restores the default).
    using WaitFunction = void (*)();
    static void SetWaitFunction(WaitFunction pfnWait);

    static bool Initialise();
    static void Shutdown();
    // Both indices 0, every start position 0.
    static void ResetIndices();

    // Reserves count vertices for the CPU's current entry and returns where they begin; waits for the GPU
    // while they would overwrite an entry in flight, or while 127 entries are in flight. Null when the
    // ring is not allocated or count exceeds it.
    static Tavik_GX_SmoothSkin_Output_Vertex* AllocateRenderVertices(uint32_t uCount);
    // Closes the current entry and queues the token that releases it.
    static void PostRenderVerts();
    // Releases the oldest entry in flight. Called by the draw-sync callback.
    static void IncrementGPUPtr();
    // Entries closed by the CPU and not yet released by the GPU.
    static uint32_t GetNumEntriesInFlight();
    // The first vertex of the CPU's current entry.
    static Tavik_GX_SmoothSkin_Output_Vertex* GetCurrentEntry();

    static Tavik_GX_SmoothSkin_Output_Vertex* s_pxRenderVertices;
    static uint32_t s_auRenderVertexPtr[NUM_ENTRIES];
    static volatile uint32_t s_pxRenderVertexCPUIndex;
    static volatile uint32_t s_pxRenderVertexGPUIndex;

private:
    static WaitFunction s_pfnWait;
};

class Tavik_GX_SmoothSkinRenderer {
public:
    // Beyond this distance (after the zoom factor) from every camera only the first bone is used.
    static constexpr float BLEND_DISTANCE = 20.0f;

    // Allocates the ring. Called by the renderer's start-up.
    static void Initialise();
    // Drops every mesh (between levels).
    static void Reset();
    // Drops every mesh and the ring.
    static void Shutdown();

    // Reads one mesh record (hash word first) and files it under its hash. False when the hash is
    // already present (the first mesh stays) or the record is refused.
    static bool AddSmoothSkin(Tavik_DataReader& xReader, uint32_t uVersion, uint32_t uFlags);
    // The same over a resource's bytes, as the resource-file chunk hands them on.
    static bool AddSmoothSkin(const uint8_t* pucBytes, uint32_t uSize, uint32_t uVersion, uint32_t uFlags);
    static Tavik_GX_SmoothSkin* GetSkin(uint32_t uHash);

    // Skins and draws the mesh with the current bone pose for every camera in the mask; alpha below 1
    // lays down the depth first, then the colour. An absent hash draws nothing.
    static void RenderSmoothSkin(uint32_t hash, uint32_t cameraMask, int32_t textureOverride, float alpha);
    // The first material's id; -1 for an absent hash or a mesh without materials.
    static int32_t GetFirstMaterialIndex(uint32_t hash);
    // False when any material is translucent; true otherwise and for an absent hash.
    static bool IsSkinOpaque(uint32_t hash);

    // Fills g_xBones from the current skeleton: a rest-pose vertex v of bone i lands at R v + T. The
    // evaluated bones stay as they are, for whatever reads them after the draw. Returns the number of
    // bones filled.
    static int32_t CalculateBoneMatrices();

    static Tavik_TemplateHashTree<Tavik_GX_SmoothSkin> s_xHashTree;
};

// The skinning matrices of the skin being drawn: [R | T] per bone, 3 rows of 4.
extern float g_xBones[80][3][4];
