// Skinned meshes as a level's resource file hands them to the renderers: rigid meshes (one strip per
// bone and material) and smooth-skinned meshes (weighted source vertices, one display list per
// material). The first byte of an input is the header the resource chunk would give: bit 0 picks the
// smooth skin, bits 1-3 the chunk's version, bits 4-7 its flags; the rest is the mesh data. Every input
// starts from empty stores.
#include <cstdint>
#include <vector>

#include "engine/platform/Tavik_GX_HierarchyRenderer.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/render/Tavik_Chunk_ResourceFile.h"
#include "engine/render/Tavik_Material_System.h"
#include "fuzz/FuzzSupport.h"
#include "tools/lib/SkinnedMeshWriter.h"

using tools::RigidMesh;
using tools::SkinnedMeshWriter;
using tools::SmoothSkinMesh;

namespace {

constexpr uint8_t kSmoothSkin = 0x1;

uint8_t Header(bool smooth, uint32_t version, uint32_t flags) {
    return static_cast<uint8_t>((smooth ? kSmoothSkin : 0) | ((version & 7u) << 1) | ((flags & 15u) << 4));
}

std::vector<uint8_t> Seed(uint8_t header, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> seed = {header};
    seed.insert(seed.end(), payload.begin(), payload.end());
    return seed;
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    Seeds seeds;
    // Rigid boxes on two bones in each layout the versions and flags give.
    for (uint32_t version : {3u, 4u, 5u}) {
        for (uint32_t flags : {RigidMesh::kNormals | RigidMesh::kTexCoords,
                               RigidMesh::kColours | RigidMesh::kAlphaIndex, 0x7u}) {
            RigidMesh mesh;
            mesh.skinName = "crate";
            mesh.version = version;
            mesh.flags = flags;
            SkinnedMeshWriter::AddRigidBox(mesh, {-1, -1, -1}, {1, 1, 1}, 0, 0);
            SkinnedMeshWriter::AddRigidBox(mesh, {0, 1, 0}, {1, 2, 1}, 1, -1);
            seeds.push_back(Seed(Header(false, version, 0), SkinnedMeshWriter::RigidPayload(mesh)));
        }
    }
    // Smooth skins: one bone, and two boxes sharing bones, with and without normals and colours.
    for (bool normals : {true, false}) {
        SmoothSkinMesh mesh;
        mesh.skinName = "guard";
        mesh.normals = normals;
        SkinnedMeshWriter::AddSmoothBox(mesh, {-1, -1, -1}, {1, 1, 1}, {{0, 255}}, 0);
        SkinnedMeshWriter::AddSmoothBox(mesh, {0, 1, 0}, {1, 2, 1}, SkinnedMeshWriter::Weights({{1, 0.5f}, {2, 0.5f}}),
                                        1);
        if (!normals) {
            mesh.colourStride = 4;
            mesh.colours.assign(mesh.vertices.size() * 4, 0x5A);
        }
        seeds.push_back(Seed(Header(true, 1, normals ? 1 : 0), SkinnedMeshWriter::SmoothSkinPayload(mesh)));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_bReady = [] {
        Tavik_Material_System::Initialise();
        Tavik_GX_HierarchyRenderer::Initialise();
        Tavik_GX_SmoothSkinRenderer::Initialise();
        return true;
    }();
    (void)s_bReady;
    if (size < 1 || size > 1 << 18) {
        return 0;
    }
    // An exact copy, so a read past the data's end is caught.
    const std::vector<uint8_t> bytes(data + 1, data + size);
    const uint32_t byteCount = static_cast<uint32_t>(bytes.size());
    const uint32_t version = (data[0] >> 1) & 7u;
    const uint32_t flags = data[0] >> 4;
    if ((data[0] & kSmoothSkin) != 0) {
        Tavik_Chunk_ResourceFile::Platform_LoadSmoothSkinMesh("fuzz", version, flags, bytes.data(), byteCount);
        Tavik_GX_SmoothSkinRenderer::Reset();
    } else {
        Tavik_Chunk_ResourceFile::Platform_LoadHierarchyMesh("fuzz", version, flags, bytes.data(), byteCount);
        Tavik_GX_HierarchyRenderer::Reset();
    }
    return 0;
}
