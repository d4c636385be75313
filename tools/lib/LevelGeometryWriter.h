// Writes a level's GPU geometry resource (an RSCF console resource of kind 0) from a readable description:
// one mesh per level module with its positions, texture coordinates and triangle strips, each strip a
// material and its vertices (indices into the mesh's arrays and a baked vertex colour). The strips become
// display lists in the console's command format (a strip-draw of vertex format 0, 16-bit position and
// texture indices, an 8-bit normal index when the level has a normal table, a direct colour), padded with
// no-operation bytes to 32. Tests override the totals or a list's bytes to make malformed data.
//
//     tools::LevelGeometry geometry;
//     geometry.meshes.push_back(tools::LevelGeometryWriter::Quad({0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, 0));
//     tools::LevelGeometryWriter::Resource(chunks, "level_01", geometry);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"
#include "tools/lib/ChunkWriter.h"

namespace tools {

struct LevelGeometryVertex {
    uint16_t position = 0;  // index into the mesh's positions
    uint8_t normal = 0;     // index into the level's normal table (written only when there is one)
    std::array<uint8_t, 4> colour = {255, 255, 255, 255};  // red, green, blue, alpha (alpha with flag 0x4)
    uint16_t texCoord = 0;  // index into the mesh's texture coordinates
};

struct LevelGeometryStrip {
    uint32_t keptWord = 0;
    int32_t material = -1;  // the file's material number
    std::vector<LevelGeometryVertex> vertices{};
    // The strip's vertex count field; nothing: the number of vertices.
    std::optional<uint32_t> vertexCountField{};
    // The list's bytes as stored; nothing: made from the vertices.
    std::optional<std::vector<uint8_t>> displayList{};
};

struct LevelGeometryMesh {
    std::vector<Tavik_Vector_3> positions{};       // world space
    std::vector<std::array<float, 2>> texCoords{};  // stored with 10 fraction bits
    std::vector<LevelGeometryStrip> strips{};
    // Nothing: the box around the positions.
    std::optional<Tavik_Bounding_Box> box{};
};

struct LevelGeometry {
    static constexpr uint32_t kNormalTable = 0x2;
    static constexpr uint32_t kColourAlpha = 0x4;

    uint32_t exportFlags = 0;
    std::vector<Tavik_Vector_3> normals{};  // written with kNormalTable
    std::vector<LevelGeometryMesh> meshes{};
    // The header's totals; nothing: the sums over the meshes.
    std::optional<uint32_t> totalPositions{};
    std::optional<uint32_t> totalTexCoords{};
    std::optional<uint32_t> totalDisplayListBytes{};
    std::optional<uint32_t> meshCountField{};
    std::optional<uint32_t> normalCountField{};
};

class LevelGeometryWriter {
public:
    // The resource's payload, as Tavik_GX_Environment reads it.
    static std::vector<uint8_t> Payload(const LevelGeometry& geometry);
    // The display list of one strip for the level's export flags.
    static std::vector<uint8_t> DisplayList(const LevelGeometry& geometry, const LevelGeometryStrip& strip);
    // An RSCF chunk holding the payload as the level's geometry.
    static void Resource(ChunkWriter& writer, const std::string& name, const LevelGeometry& geometry);

    // A flat quad as one mesh with one strip of four vertices (corners in strip order a, b, d, c, so the
    // corners go round a, b, c, d), texture coordinates spanning uvScale across it and one colour.
    static LevelGeometryMesh Quad(const Tavik_Vector_3& a, const Tavik_Vector_3& b, const Tavik_Vector_3& c,
                                  const Tavik_Vector_3& d, int32_t material, float uvScale = 1.0f,
                                  std::array<uint8_t, 4> colour = {255, 255, 255, 255});
    // An open box room (a floor at y = 0 and four walls up to y = -height, y pointing down) centred on
    // centre, seen from inside: the floor with floorMaterial and the walls with wallMaterial, one strip
    // each, a texture repeat every 4 world units, the colours shaded by the faces' directions.
    static LevelGeometryMesh BoxRoom(const Tavik_Vector_3& centre, float width, float depth, float height,
                                     int32_t floorMaterial, int32_t wallMaterial);
    // Adds a free-standing block on the floor (y = 0) to the mesh: its top and four outward sides.
    static void AddBlock(LevelGeometryMesh& mesh, float x0, float x1, float z0, float z1, float height,
                         int32_t material);
};

}  // namespace tools
