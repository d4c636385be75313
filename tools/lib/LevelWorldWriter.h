// Writes a level's structure chunks from readable descriptions: the environment's module list with each
// module's collision mesh (EMOD), the box trees over the modules and their polygons (LBAB), module links
// (MLIN), reverb types (MRVB), start positions (STPS), render settings (REND) and light visibilities
// (LVIS), each in any of the versions the readers take. World() writes a whole level structure, building
// the box trees and ordering each module's polygons to match its polygon tree's leaves.
//
//     tools::LevelWorld world{.environmentName = "demo"};
//     world.modules.push_back({.name = "room", .mesh = tools::LevelWorldWriter::BoxRoom(...)});
//     world.startPositions.push_back({.position = {0, -1, 0}});
//     tools::LevelWorldWriter::World(chunks, world);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LBAABBTreeBuilder.h"

namespace tools {

// One collision polygon: four vertex indices; a fourth index of 0xFFFF makes it a triangle.
struct CollisionPolygon {
    static constexpr uint16_t kTriangle = 0xFFFF;
    std::array<uint16_t, 4> vertices = {0, 0, 0, kTriangle};
};

// A collision mesh in its stored form (vertices in the mesh's own space).
struct CollisionMeshData {
    uint32_t version = 5;   // below 3 the reader keeps the mesh empty; 3 and 4 convert flags on reading
    uint16_t flags = 0;     // the object's polygon flags
    int16_t material = -1;  // the object's material number in the file
    std::vector<Tavik_Vector_3> vertices{};
    std::vector<CollisionPolygon> polygons{};
    std::vector<uint16_t> polygonFlags{};     // empty: not stored; otherwise one per polygon
    std::vector<int16_t> polygonMaterials{};  // empty: not stored; otherwise one per polygon
    std::optional<Tavik_Bounding_Box> box{};  // nothing: the vertices' box
    std::optional<float> radius{};            // nothing: from the box's centre to its maximum corner
};

struct LevelModule {
    static constexpr uint32_t kScenery = 0x2;  // module flag: never linked in, culled or searched

    std::string name{};
    Tavik_Vector_3 position{};   // world offset of the mesh (modules are never rotated)
    uint32_t groupBit = 0;     // description word 0: its low 6 bits name a linked-group mask bit
    uint32_t linkedFlags = 0;  // description word 1: ORed into the environment's flags when linked in
    uint32_t moduleFlags = 0;  // description word 2
    std::optional<CollisionMeshData> mesh{};
    bool polygonTree = true;       // World(): give the module a polygon tree (needs a mesh with polygons)
    std::vector<uint32_t> links{};   // modules visible from this one
    uint32_t reverb = 0;           // module reverb type
};

struct StartPositionRecord {
    std::array<float, 9> orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row by row
    Tavik_Vector_3 position{};
    uint32_t slot = 0;   // written from version 2
    uint32_t value = 0;  // written from version 3
};

// The trees of an LBAB chunk.
struct LevelTrees {
    LBAABBTree moduleTree{};
    std::vector<uint32_t> conversion{};                 // module-tree leaf -> module index (N + 1 entries)
    std::vector<std::optional<LBAABBTree>> polygonTrees{};  // one per module; nothing: flag 0
};

struct LevelWorld {
    std::string environmentName = "level";
    std::vector<LevelModule> modules{};
    std::vector<StartPositionRecord> startPositions{};  // one STPS chunk each
    uint32_t startPositionVersion = 3;
    uint32_t reverbHeaderWord = 0;
    std::string reflectanceMap{};  // empty: no REND chunk
};

class LevelWorldWriter {
public:
    // ---- Collision meshes --------------------------------------------------------------------------------
    // The stored form (big-endian, unpadded) of a mesh.
    static std::vector<uint8_t> CollisionMeshBytes(const CollisionMeshData& mesh);
    // The mesh's box: the given one or its vertices' (a mesh without vertices: a zero box).
    static Tavik_Bounding_Box MeshBox(const CollisionMeshData& mesh);
    // One polygon's box in the mesh's space.
    static Tavik_Bounding_Box PolygonBox(const CollisionMeshData& mesh, size_t polygon);
    // An open box room: a floor quad and four inward-facing wall quads (no ceiling), in the mesh's own
    // space with the floor at y = 0 and the walls rising to -height (y points down). Every polygon gets
    // the material number and the polygon flags given.
    static CollisionMeshData BoxRoom(float width, float depth, float height, int16_t material = -1,
                                     uint16_t polygonFlags = 0);
    // Adds a free-standing block on the floor (y = 0) to the mesh: four outward-facing sides with the
    // side flags and a top at -height with the top flags, all of the mesh's material.
    static void AddBlock(CollisionMeshData& mesh, float x0, float x1, float z0, float z1, float height,
                         uint16_t sideFlags, uint16_t topFlags);

    // ---- Chunks -------------------------------------------------------------------------------------------
    static void ModuleList(ChunkWriter& writer, const std::string& environmentName,
                           const std::vector<LevelModule>& modules);
    static void LBAABBTrees(ChunkWriter& writer, const LevelTrees& trees, uint32_t version = 0);
    // One link list per module; the header's module count is the number of lists.
    static void ModuleLinks(ChunkWriter& writer, const std::vector<std::vector<uint32_t>>& links, uint32_t version = 1);
    static void ModuleReverb(ChunkWriter& writer, const std::vector<uint32_t>& reverbTypes, uint32_t headerWord = 0);
    static void StartPosition(ChunkWriter& writer, const StartPositionRecord& start, uint32_t version = 3);
    static void RenderSettings(ChunkWriter& writer, const std::string& reflectanceMap, uint32_t version = 0);
    static void LightVisibilities(ChunkWriter& writer, uint32_t headerWord, const std::vector<uint8_t>& body);

    // ---- Whole levels ---------------------------------------------------------------------------------------
    // The trees over the modules: a module tree over the world boxes of the modules with a mesh (leaves
    // mapped to modules by the conversion array) and a polygon tree in world space for each module that
    // asks for one. Reorders those modules' polygons (with their flags and materials) into leaf order, so
    // polygon tree leaf k is polygon k. std::invalid_argument when no module has a mesh.
    static LevelTrees BuildTrees(std::vector<LevelModule>& modules);
    // EMOD, LBAB, MLIN, MRVB, the STPS chunks (highest slot first) and REND, in that order.
    static void World(ChunkWriter& writer, const LevelWorld& world);
};

}  // namespace tools
