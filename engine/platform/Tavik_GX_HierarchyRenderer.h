// The console renderer of rigid skinned meshes (hierarchies): skins whose every vertex follows exactly one
// bone. Meshes arrive GPU-ready (quantised vertices in the second memory bank, one prebuilt display list per
// strip, each strip bound to one bone and one material); drawing loads each strip's bone matrix and calls
// its list, so the CPU never touches a vertex.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/platform/Tavik_GX_DisplayList.h"

class Tavik_DataReader;

// One strip: its display list is a slice of the mesh's display-list block.
struct Tavik_GX_Hierarchy_Strip {
    int32_t m_iMaterial = -1;      // engine material id, -1 for none
    uint32_t m_uNumTriangles = 0;  // for the statistics
    uint16_t m_uBone = 0;          // the bone whose matrix positions the strip
    uint32_t m_uListLength = 0;    // bytes of the strip's display list
    uint8_t* m_pucList = nullptr;  // inside the mesh's block; null until loaded
};

class Tavik_GX_Hierarchy {
public:
    // Vertex content.
    static constexpr uint32_t FLAG_NORMALS = 0x1;
    static constexpr uint32_t FLAG_COLOURS = 0x2;
    static constexpr uint32_t FLAG_TEXCOORDS = 0x4;
    // The display lists give each vertex an 8-bit index into the renderer's alpha table as its colour
    // (takes precedence over FLAG_COLOURS).
    static constexpr uint32_t FLAG_ALPHA_INDEX = 0x10;

    // Records before this version carry no fraction-bits word (positions have 10 fraction bits); before
    // the second, no bone per strip (strip i follows bone i).
    static constexpr uint32_t VERSION_FRACTION_BITS = 4;
    static constexpr uint32_t VERSION_STRIP_BONES = 5;
    static constexpr uint32_t DEFAULT_POSITION_FRACTION_BITS = 10;
    static constexpr uint32_t NORMAL_FRACTION_BITS = 14;
    static constexpr uint32_t TEXCOORD_FRACTION_BITS = 10;

    // Where each component sits in a vertex of the given flags (-1 when absent) and the vertex size.
    struct Layout {
        int32_t m_iStride = 6;
        int32_t m_iNormalOffset = -1;
        int32_t m_iColourOffset = -1;
        int32_t m_iTextureOffset = -1;
    };
    static Layout GetLayout(uint32_t uFlags);

    Tavik_GX_Hierarchy() = default;
    ~Tavik_GX_Hierarchy() { Release(); }
    Tavik_GX_Hierarchy(const Tavik_GX_Hierarchy&) = delete;
    Tavik_GX_Hierarchy& operator=(const Tavik_GX_Hierarchy&) = delete;

    // Reads the record after its hash word (flags onwards) in the layout of the version. False, with the
    // mesh left empty, when the record is malformed: counts beyond the data, a strip list running past the
    // display-list bytes, a vertex block that does not fit, a bone at or above the skeleton limit.
    bool LoadFromChunk(Tavik_DataReader& xReader, uint32_t uVersion);
    // Render states and the vertex description for this mesh.
    void BeginRender();
    // Every strip with its bone's matrix, for each active camera in the mask (highest index first).
    void Render(uint32_t uCameraMask, bool bDepthOnly, float fAlpha);
    // Frees the strips, the vertices and the display lists.
    void Release();

    // The largest bone a strip follows (0 for a mesh without strips).
    uint32_t GetMaxBone() const { return m_uMaxBone; }

    uint32_t m_uFlags = 0;
    uint32_t m_uNumStrips = 0;
    Tavik_GX_Hierarchy_Strip* m_pxStrips = nullptr;  // owned
    uint32_t m_uNumVertices = 0;
    uint8_t* m_pucVertices = nullptr;  // second memory bank, owned
    int32_t m_iStride = 6;
    int32_t m_iNormalOffset = -1;
    int32_t m_iColourOffset = -1;
    int32_t m_iTextureOffset = -1;
    uint32_t m_uPositionFractionBits = DEFAULT_POSITION_FRACTION_BITS;
    Tavik_GX_DisplayListBlock m_xDisplayLists;  // all strips' lists back to back

private:
    uint32_t m_uMaxBone = 0;
};

class Tavik_GX_HierarchyRenderer {
public:
    static constexpr uint32_t ALPHA_TABLE_ENTRIES = 256;

    // Builds the alpha table. Called by the renderer's start-up.
    static void Initialise();
    // Drops every mesh (between levels).
    static void Reset();
    // Drops every mesh and the alpha table.
    static void Shutdown();

    // Reads one mesh record (hash word first) and files it under its hash. False when the hash is
    // already present (the first mesh stays) or the record is refused.
    static bool AddHierarchy(Tavik_DataReader& xReader, uint32_t uVersion);
    // The same over a resource's bytes, as the resource-file chunk hands them on.
    static bool AddHierarchy(const uint8_t* pucBytes, uint32_t uSize, uint32_t uVersion);
    static Tavik_GX_Hierarchy* GetHierarchy(uint32_t uHash);

    // Draws the mesh with the current bone pose for every camera in the mask; alpha below 1 lays down the
    // depth first, then the colour. An absent hash draws nothing.
    static void RenderHierarchy(uint32_t hash, uint32_t cameraMask, float alpha);
    // The material of the first strip that has one; -1 for none or an absent hash.
    static int32_t GetMaterialIndex(uint32_t hash);
    // False when any strip's material is translucent; true otherwise and for an absent hash.
    static bool IsSkinOpaque(uint32_t hash);

    static Tavik_TemplateHashTree<Tavik_GX_Hierarchy> s_xHashTree;
    // 256 RGBA8 colours (255, 255, 255, i) in the second memory bank.
    static uint32_t* s_puAlphaVertexBuffer;
};
