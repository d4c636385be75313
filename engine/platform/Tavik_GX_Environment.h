// The level's static geometry on the GPU: one mesh per level module (mesh i belongs to module i), with
// shared position, texture-coordinate and normal arrays and one display list per triangle strip in the
// second memory bank. Each frame it draws, for every active camera, the meshes of the modules visible from
// that camera, lit by up to three nearby photons and a specular light from the sun; the water draws the
// same meshes mirrored in the water plane for its reflection.
//
// The level-geometry resource (big-endian):
//   u32 ignored, u32 mesh count N, u32 export flags, u32 total positions, u32 ignored,
//   u32 total texture coordinates, [u32 normal-table entries E with flag 0x2], u32 total display-list
//   bytes, [E x 12 bytes of normals with flag 0x2], then N mesh records:
//   u32 positions P, u32 texture coordinates T, u32 strips S, box (min x, max x, min y, max y, min z,
//   max z), P x 12 bytes of positions, T x 4 bytes of texture coordinates, then S strips: u32 kept word,
//   i32 material (file numbering), u32 vertex count, u32 list length L, L bytes of display list.
// Every mesh's counts are added up and checked against the totals before anything of it is placed in the
// shared blocks, so a file whose meshes claim more than its totals is refused, not written past them.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Chunk_Stream;

struct Tavik_GX_Env_Tristrip {
    uint32_t m_uVertexCount = 0;  // the strip draws vertex count - 2 triangles
    int32_t m_iMaterial = -1;     // engine material id
    uint32_t m_uKeptWord = 0;     // read from the file and kept; no use here
    uint8_t* m_pucDisplayList = nullptr;  // into the shared display-list block; null when the length is 0
    uint32_t m_uDisplayListLength = 0;
};

class Tavik_GX_Env_Mesh {
public:
    // A strip's material is translucent (material flag 0x2).
    static constexpr uint8_t FLAG_TRANSLUCENT = 0x80;

    Tavik_GX_Env_Mesh() = default;
    ~Tavik_GX_Env_Mesh() { delete[] m_pxStrips; }
    Tavik_GX_Env_Mesh(const Tavik_GX_Env_Mesh&) = delete;
    Tavik_GX_Env_Mesh& operator=(const Tavik_GX_Env_Mesh&) = delete;

    // Lights the mesh for the normal pass: the sun's specular light 0, and up to three local photons as
    // lights 1 to 3 with their fall-off stages. Returns the number of photons used.
    uint32_t SetupLighting() const;

    uint32_t m_uNumPositions = 0;
    uint32_t m_uNumTexCoords = 0;
    uint32_t m_uNumStrips = 0;
    Tavik_Bounding_Box m_xBoundingBox{1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
    // Into the shared blocks; the data stays big-endian, as the GPU reads it.
    uint8_t* m_pucPositions = nullptr;  // three floats each
    uint8_t* m_pucTexCoords = nullptr;  // two signed 16-bit values (10 fraction bits) each
    Tavik_GX_Env_Tristrip* m_pxStrips = nullptr;  // owned
    uint8_t m_ucFlags = 0;
};

class Tavik_GX_Environment {
public:
    // Export flags.
    static constexpr uint32_t EXPORT_NORMAL_TABLE = 0x2;  // a shared normal table, 8-bit indexed
    static constexpr uint32_t EXPORT_COLOUR_ALPHA = 0x4;  // vertex colours are RGBA6, else RGB8

    // Loads the environment from the level-geometry resource's bytes, replacing any loaded one. False,
    // with nothing loaded, when the data is malformed or memory runs out.
    static bool Initialise(const uint8_t* pucBytes, uint32_t uSize);
    // The reader behind Initialise: uSize bytes of payload from the stream's position.
    static bool ReadNewEnvironmentFormat(Tavik_Chunk_Stream& xStream, uint32_t uSize);
    // Release the loaded environment, if any.
    static void Reset();
    static void Shutdown();
    static void Update() {}

    // The GPU state shared by all meshes of a pass.
    static void RenderSetup(bool bReflection);
    // Draws the environment: the normal pass per active camera and visible module, or the reflection
    // pass mirrored in the visible water plane.
    static void Render(bool bReflection);

    static bool IsLoaded() { return s_bInitialised; }
    static const Tavik_GX_Env_Mesh* GetMesh(uint32_t uIndex) {
        return uIndex < s_uNumberOfMeshes ? &s_pxMeshStorage[uIndex] : nullptr;
    }

    static bool s_bInitialised;
    static uint32_t s_uNumberOfMeshes;
    static Tavik_GX_Env_Mesh* s_pxMeshStorage;
    static uint32_t s_uExportFlags;
    // The shared blocks (second memory bank, big-endian as stored; null when their total is 0).
    static uint8_t* s_pxAllPositions;
    static uint32_t s_uTotalPositions;
    static uint8_t* s_psAllTexCoords;
    static uint32_t s_uTotalTexCoords;
    static uint32_t s_uNormalTableEntries;
    static uint8_t* s_pxNormalTable;
    static uint32_t s_uDisplayListMaxSize;
    static uint8_t* s_pvDisplayListMem;
    static int32_t s_iAttenuationMap;
    static Tavik_Vector_3 s_xMeshPos;

private:
    static void Release();
    // Draws one mesh's strips with the current lighting (photons 0 in the reflection pass).
    static void RenderMeshStrips(const Tavik_GX_Env_Mesh& xMesh, uint32_t uPhotons, bool bReflection);
};
