// Writes shapes from readable descriptions: a shape's render data (the console resource of kind 1 in an
// RSCF chunk: hash, material, counts, box, 32-byte vertices and one triangle strip of 16-bit indices) and
// the body of its SHAP chunk (flags, then the collision mesh, the passed-over render data, the fragment
// type and the second mesh as the flags say). Tests override the counts to make malformed data.
//
//     tools::ShapeMesh crate = tools::ShapeMeshWriter::Box(Tavik_GetHashID("crate"), {-1, -2, -1}, {1, 0, 1}, 0);
//     tools::ShapeMeshWriter::Resource(chunks, "crate", crate);
//     tools::ShapeMeshWriter::Shape(chunks, crate.hash, {.collisionMesh = tools::ShapeMeshWriter::BoxCollision(...)});
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LevelWorldWriter.h"

namespace tools {

struct ShapeVertex {
    Tavik_Vector_3 position{};
    Tavik_Vector_3 normal{0.0f, -1.0f, 0.0f};
    std::array<float, 2> texCoord = {0.0f, 0.0f};
};

// A shape's render mesh.
struct ShapeMesh {
    uint32_t hash = 0;
    int32_t material = -1;  // the file's material number
    std::vector<ShapeVertex> vertices{};
    std::vector<uint16_t> indices{};  // one triangle strip
    // Nothing: the box around the vertices.
    std::optional<Tavik_Bounding_Box> box{};
    // The count fields; nothing: the sizes of the arrays.
    std::optional<uint32_t> indexCountField{};
    std::optional<uint32_t> vertexCountField{};
};

// The body of a shape chunk after the shape's id.
struct ShapePayload {
    static constexpr uint32_t kCollisionMesh = 0x1;
    static constexpr uint32_t kRenderData = 0x2;
    static constexpr uint32_t kFragmentType = 0x4;
    static constexpr uint32_t kSecondMesh = 0x8;
    static constexpr size_t kRenderDataSize = 260;

    std::optional<CollisionMeshData> collisionMesh{};
    bool renderData = false;
    std::optional<uint32_t> fragmentType{};
    std::optional<CollisionMeshData> secondMesh{};
};

class ShapeMeshWriter {
public:
    // The render data as the shape renderer reads it.
    static std::vector<uint8_t> RenderData(const ShapeMesh& mesh);
    // An RSCF chunk holding the render data as console resource 1.
    static void Resource(ChunkWriter& writer, const std::string& name, const ShapeMesh& mesh);
    // The shape chunk's body after the id (its flags word follows from what is present).
    static std::vector<uint8_t> Payload(const ShapePayload& payload);
    // A SHAP chunk: the id, then the payload.
    static void Shape(ChunkWriter& writer, uint32_t hash, const ShapePayload& payload);

    // A quad (corners a, b, c, d going round so that (b - a) x (c - b) points to the side it is seen
    // from) as one strip a, b, d, c, its texture spanning it once, the normal that cross product.
    static ShapeMesh Quad(uint32_t hash, const Tavik_Vector_3& a, const Tavik_Vector_3& b, const Tavik_Vector_3& c,
                          const Tavik_Vector_3& d, int32_t material);
    // A closed box seen from outside: six quads in one strip joined by repeated indices, 24 vertices with
    // the faces' normals.
    static ShapeMesh Box(uint32_t hash, const Tavik_Vector_3& minimum, const Tavik_Vector_3& maximum, int32_t material);
    // The collision mesh of the same box: eight corners, six quads.
    static CollisionMeshData BoxCollision(const Tavik_Vector_3& minimum, const Tavik_Vector_3& maximum);
    // A prop's whole model: the box's render data named `name` and its shape chunk, under the name's
    // hash, colliding as the same box.
    static void BoxModel(ChunkWriter& writer, const char* name, const Tavik_Vector_3& minimum,
                         const Tavik_Vector_3& maximum, int32_t material);
};

}  // namespace tools
