// Writes the GPU meshes of skins from readable descriptions: rigid skinned meshes (RSCF console resource
// 2: quantised vertices, one strip per bone and material) and smooth-skinned meshes (console resource 3:
// quantised source vertices with bone weights, one display list per material). Triangles are lists of
// vertex indices; they become display lists in the console's command format (triangle draws of vertex
// format 1 for rigid meshes, 0 for smooth skins). The renderers cull the faces wound clockwise on screen,
// so a triangle is seen from the side where its corners go counter-clockwise. Tests override counts,
// lengths or bytes to make malformed data.
//
//     tools::RigidMesh rigid{.skinName = "crate", .vertices = {...}, .strips = {{.bone = 0, .indices = {0, 1, 2}}}};
//     tools::SkinnedMeshWriter::RigidResource(chunks, "crate", rigid);
//     tools::SmoothSkinMesh skin = tools::SkinnedMeshWriter::Box(...);
//     tools::SkinnedMeshWriter::SmoothSkinResource(chunks, "guard", skin);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Tavik_Vector_3.h"
#include "tools/lib/ChunkWriter.h"

namespace tools {

// ---- Rigid skinned meshes -------------------------------------------------------------------------------

struct RigidMeshVertex {
    Tavik_Vector_3 position{};  // in its bone's frame, quantised with the mesh's fraction bits
    Tavik_Vector_3 normal{0.0f, -1.0f, 0.0f};  // quantised with 14 fraction bits
    std::array<uint8_t, 4> colour = {255, 255, 255, 255};
    std::array<float, 2> texCoord = {0.0f, 0.0f};  // quantised with 10 fraction bits
};

struct RigidMeshStrip {
    int32_t material = -1;  // the file's material number
    uint16_t bone = 0;      // written from version 5
    std::vector<uint16_t> indices{};  // triangles, three vertex indices each
    uint8_t alphaIndex = 255;  // with flag 0x10: every vertex's entry of the renderer's alpha table
    std::optional<std::vector<uint8_t>> displayList{};  // nothing: made from the triangles
    std::optional<uint32_t> listLengthField{};           // nothing: the list's size
    std::optional<uint32_t> triangleCountField{};        // nothing: indices / 3
};

struct RigidMesh {
    static constexpr uint32_t kNormals = 0x1;
    static constexpr uint32_t kColours = 0x2;
    static constexpr uint32_t kTexCoords = 0x4;
    static constexpr uint32_t kAlphaIndex = 0x10;

    std::string skinName{};  // the payload starts with its hash
    uint32_t version = 5;    // the resource chunk's version: 4 adds the fraction bits, 5 the strip bones
    uint32_t flags = kNormals | kTexCoords;
    uint32_t positionFractionBits = 10;  // written from version 4 (earlier ones read 10)
    std::vector<RigidMeshVertex> vertices{};
    std::vector<RigidMeshStrip> strips{};
    std::optional<uint32_t> stripCountField{};
    std::optional<uint32_t> displayListBytesField{};  // nothing: the sum of the strips' lists
    std::optional<uint32_t> vertexCountField{};
};

// ---- Smooth-skinned meshes ------------------------------------------------------------------------------

struct SmoothSkinVertex {
    Tavik_Vector_3 position{};  // model space in the rest pose, 10 fraction bits
    Tavik_Vector_3 normal{0.0f, -1.0f, 0.0f};  // 6 fraction bits, written when the mesh has normals
    std::array<float, 2> texCoord = {0.0f, 0.0f};
    // (bone, weight out of 255) pairs. Written as given; Weights() makes a run whose weights add to 255.
    std::vector<std::pair<uint8_t, uint8_t>> weights{{0, 255}};
};

struct SmoothSkinMaterial {
    int32_t material = -1;
    std::vector<uint16_t> indices{};  // triangles
    std::optional<std::vector<uint8_t>> displayList{};
    std::optional<uint32_t> triangleCountField{};
};

struct SmoothSkinMesh {
    std::string skinName{};
    bool normals = true;  // the chunk's flag bit 0x1
    uint32_t colourStride = 0;
    std::vector<uint8_t> colours{};  // vertex count × colour stride
    std::vector<SmoothSkinVertex> vertices{};
    std::vector<SmoothSkinMaterial> materials{};
    std::optional<uint32_t> vertexCountField{};
    std::optional<uint32_t> weightPairCountField{};
    std::optional<uint32_t> materialCountField{};
};

class SkinnedMeshWriter {
public:
    // Console resource parameters of the two meshes.
    static constexpr uint32_t kRigidResource = 2;
    static constexpr uint32_t kSmoothSkinResource = 3;

    static std::vector<uint8_t> RigidPayload(const RigidMesh& mesh);
    static std::vector<uint8_t> RigidDisplayList(const RigidMesh& mesh, const RigidMeshStrip& strip);
    static void RigidResource(ChunkWriter& writer, const std::string& name, const RigidMesh& mesh);

    static std::vector<uint8_t> SmoothSkinPayload(const SmoothSkinMesh& mesh);
    static std::vector<uint8_t> SmoothSkinDisplayList(const SmoothSkinMesh& mesh, const SmoothSkinMaterial& material);
    // The chunk's flags carry the normals bit.
    static void SmoothSkinResource(ChunkWriter& writer, const std::string& name, const SmoothSkinMesh& mesh);

    // A weight run for the given (bone, share) pairs, shares adding up to 1: each becomes a byte out of
    // 255 and the last takes what is left, so the run ends where the renderer expects.
    static std::vector<std::pair<uint8_t, uint8_t>> Weights(const std::vector<std::pair<uint8_t, float>>& shares);

    // A box between two corners as 24 vertices (four per face, outward normals) and 12 triangles seen
    // from outside; texture coordinates span each face once.
    struct BoxGeometry {
        std::vector<Tavik_Vector_3> positions{};
        std::vector<Tavik_Vector_3> normals{};
        std::vector<std::array<float, 2>> texCoords{};
        std::vector<uint16_t> indices{};
    };
    static BoxGeometry Box(const Tavik_Vector_3& minimum, const Tavik_Vector_3& maximum);
    // Appends a box to a rigid mesh as one strip following the bone (positions in the bone's frame).
    static void AddRigidBox(RigidMesh& mesh, const Tavik_Vector_3& minimum, const Tavik_Vector_3& maximum,
                            uint16_t bone, int32_t material);
    // Appends a box to a smooth skin (rest-pose model space) whose vertices carry the given weights, to
    // the triangles of material slot materialSlot (made when missing).
    static void AddSmoothBox(SmoothSkinMesh& mesh, const Tavik_Vector_3& minimum, const Tavik_Vector_3& maximum,
                             const std::vector<std::pair<uint8_t, uint8_t>>& weights, uint32_t materialSlot);
};

}  // namespace tools
