// Shapes as a level's resource file hands them over: the first byte of an input picks the shape render
// data (the console resource the GPU shape renderer reads, through the resource chunk's loader hook) or
// the body of a shape chunk (flags, collision meshes, passed-over render data, fragment type) that the
// shape registry reads; the rest is that data. Every input starts from empty stores.
#include <cstdint>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/platform/Tavik_GX_ShapeRenderer.h"
#include "engine/render/Tavik_Chunk_ResourceFile.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "fuzz/FuzzSupport.h"
#include "tools/lib/ShapeMeshWriter.h"

using tools::ShapeMesh;
using tools::ShapeMeshWriter;
using tools::ShapePayload;

namespace {

constexpr uint8_t kRenderData = 0;
constexpr uint8_t kShapePayload = 1;

std::vector<uint8_t> Tagged(uint8_t kind, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> seed = {kind};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return seed;
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    const uint32_t hash = Tavik_GetHashID("crate");
    Seeds seeds;
    const ShapeMesh box = ShapeMeshWriter::Box(hash, {-1, -2, -1}, {1, 0, 1}, 0);
    const ShapeMesh quad = ShapeMeshWriter::Quad(hash, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, -1);
    seeds.push_back(Tagged(kRenderData, ShapeMeshWriter::RenderData(box)));
    seeds.push_back(Tagged(kRenderData, ShapeMeshWriter::RenderData(quad)));
    ShapePayload full;
    full.collisionMesh = ShapeMeshWriter::BoxCollision({-1, -2, -1}, {1, 0, 1});
    full.renderData = true;
    full.fragmentType = 3;
    full.secondMesh = ShapeMeshWriter::BoxCollision({0, 0, 0}, {2, 2, 2});
    seeds.push_back(Tagged(kShapePayload, ShapeMeshWriter::Payload(full)));
    ShapePayload meshOnly;
    meshOnly.collisionMesh = ShapeMeshWriter::BoxCollision({0, 0, 0}, {4, 1, 4});
    seeds.push_back(Tagged(kShapePayload, ShapeMeshWriter::Payload(meshOnly)));
    seeds.push_back(Tagged(kShapePayload, ShapeMeshWriter::Payload(ShapePayload{})));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_bReady = [] {
        Tavik_Material_System::Initialise();
        Tavik_Shape_System::Initialise();
        return true;
    }();
    (void)s_bReady;
    if (size < 1 || size > 1 << 18) {
        return 0;
    }
    // Exact copies, so a read past the data's end is caught.
    const std::vector<uint8_t> bytes(data + 1, data + size);
    const uint32_t byteCount = static_cast<uint32_t>(bytes.size());
    if ((data[0] & 1) == kRenderData) {
        Tavik_Chunk_ResourceFile::Platform_LoadShapeMesh("fuzz", 0, 0, bytes.data(), byteCount);
    } else {
        Tavik_Chunk_Memory_Stream stream(bytes.data(), byteCount);
        Tavik_Shape_System::s_xHandler.NewShape(Tavik_GetHashID("crate"), stream);
    }
    Tavik_GX_ShapeRenderer::Reset();
    Tavik_Shape_System::Reset();
    return 0;
}
