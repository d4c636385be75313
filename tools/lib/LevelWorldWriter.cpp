/*
 * Turns level descriptions into the chunks of a level's structure, and builds the collision meshes
 * and box trees that go into them. World works on its own copy of the modules: BuildTrees first
 * puts each treed mesh's polygons into leaf order, and only then are the meshes serialised, so
 * that tree leaves and stored polygons agree. The module list, link lists, reverb types and
 * polygon-tree flags all follow the same module order, which is what ties their entries together.
 * Mesh vertices stay in module space, while the trees' boxes are moved by the module's position
 * into world space.
 */
#include "tools/lib/LevelWorldWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace tools {

namespace {

// Chunk header words are integers, so a float travels there as its bit pattern: 1.0f becomes
// 0x3F800000.
uint32_t FloatBits(float value) { return std::bit_cast<uint32_t>(value); }

// The stored order pairs minimum and maximum per axis, not one corner followed by the other.
void WriteBox(ChunkWriter& writer, const Tavik_Bounding_Box& box) {
    writer.Float(box.minX).Float(box.maxX).Float(box.minY).Float(box.maxY).Float(box.minZ).Float(box.maxZ);
}

Tavik_Bounding_Box Translated(Tavik_Bounding_Box box, const Tavik_Vector_3& offset) {
    box.Translate(offset);
    return box;
}

Tavik_Vector_3 Cross(const Tavik_Vector_3& a, const Tavik_Vector_3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Tavik_Vector_3& a, const Tavik_Vector_3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Adds a quad over four corners in cyclic order, turned so that its normal ((P1 - P0) x (P2 - P0), the
// reader's convention) points along the wanted direction.
void AddQuad(CollisionMeshData& mesh, const std::array<Tavik_Vector_3, 4>& corners, const Tavik_Vector_3& facing) {
    // Indices have 16 bits and 0xFFFF in the fourth place marks a triangle, so the mesh may hold
    // at most 65531 vertices before a quad is added.
    const auto first = static_cast<uint16_t>(mesh.vertices.size());
    for (const Tavik_Vector_3& corner : corners) {
        mesh.vertices.push_back(corner);
    }
    // For BoxRoom's floor at 10 by 10 this is (10, 0, 0) x (10, 0, 10) = (0, -100, 0), which
    // agrees with facing (0, -1, 0), so the order stands. The first wall at height 4 gives (10, 0,
    // 0) x (10, -4, 0) = (0, 0, -40) against facing (0, 0, 1), so it is turned.
    const Tavik_Vector_3 normal = Cross(corners[1] - corners[0], corners[2] - corners[0]);
    CollisionPolygon polygon;
    if (Dot(normal, facing) >= 0.0f) {
        polygon.vertices = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                            static_cast<uint16_t>(first + 3)};
    } else {
        // Swapping the second and fourth corners reverses the winding but keeps the corners
        // cyclic, so the outline is the same and the normal flips.
        polygon.vertices = {first, static_cast<uint16_t>(first + 3), static_cast<uint16_t>(first + 2),
                            static_cast<uint16_t>(first + 1)};
    }
    mesh.polygons.push_back(polygon);
}

// Entry k of the result is values[order[k]]: order {2, 0, 1} turns A, B, C into C, A, B. An empty
// array stays empty, because for per-polygon flags and materials that means "not stored".
template <class T>
std::vector<T> Reordered(const std::vector<T>& values, const std::vector<uint32_t>& order) {
    if (values.empty()) {
        return values;
    }
    std::vector<T> result;
    result.reserve(order.size());
    for (uint32_t index : order) {
        result.push_back(values.at(index));
    }
    return result;
}

}  // namespace

// ---- Collision meshes ------------------------------------------------------------------------------------

Tavik_Bounding_Box LevelWorldWriter::MeshBox(const CollisionMeshData& mesh) {
    // A given box wins over the vertices, even if it does not enclose them; the derived radius and
    // the module tree then follow it too.
    if (mesh.box) {
        return *mesh.box;
    }
    if (mesh.vertices.empty()) {
        return {};
    }
    Tavik_Bounding_Box box;
    box.SetEmpty();
    for (const Tavik_Vector_3& vertex : mesh.vertices) {
        box.AddPoint(vertex);
    }
    return box;
}

Tavik_Bounding_Box LevelWorldWriter::PolygonBox(const CollisionMeshData& mesh, size_t polygon) {
    const CollisionPolygon& record = mesh.polygons.at(polygon);
    // A triangle's fourth entry is a marker and not a vertex index, so it must not be looked up.
    const size_t cornerCount = record.vertices[3] == CollisionPolygon::kTriangle ? 3 : 4;
    Tavik_Bounding_Box box;
    box.SetEmpty();
    for (size_t corner = 0; corner < cornerCount; ++corner) {
        box.AddPoint(mesh.vertices.at(record.vertices[corner]));
    }
    return box;
}

std::vector<uint8_t> LevelWorldWriter::CollisionMeshBytes(const CollisionMeshData& mesh) {
    // The stored form has only a present-or-absent word for each of these arrays and no length, so
    // their size has to equal the polygon count.
    if ((!mesh.polygonFlags.empty() && mesh.polygonFlags.size() != mesh.polygons.size()) ||
        (!mesh.polygonMaterials.empty() && mesh.polygonMaterials.size() != mesh.polygons.size())) {
        throw std::invalid_argument("per-polygon flags and materials come one per polygon");
    }
    const Tavik_Bounding_Box box = MeshBox(mesh);
    float radius = 0.0f;
    if (mesh.radius) {
        radius = *mesh.radius;
    } else {
        // Half the box's diagonal: a 10 by 4 by 10 box has half extents 5, 2, 5 and a radius of
        // sqrt(54), about 7.35.
        const Tavik_Vector_3 half = (box.GetMax() - box.GetMin()) * 0.5f;
        radius = std::sqrt(Dot(half, half));
    }
    ChunkWriter writer;
    // The counts and presence words lead, since the arrays behind them carry no lengths of their
    // own. A BoxRoom mesh takes 52 fixed bytes, 20 vertices of 12, 5 polygons of 8 and two 2-byte
    // values per polygon: 52 + 240 + 40 + 20 = 352.
    writer.U32(mesh.version)
        .U32(static_cast<uint32_t>(mesh.vertices.size()))
        .U32(static_cast<uint32_t>(mesh.polygons.size()))
        .U32(mesh.polygonFlags.empty() ? 0u : 1u)
        .U32(mesh.polygonMaterials.empty() ? 0u : 1u)
        .U16(mesh.flags)
        .S16(mesh.material);
    WriteBox(writer, box);
    writer.Float(radius);
    for (const Tavik_Vector_3& vertex : mesh.vertices) {
        writer.Float(vertex.x).Float(vertex.y).Float(vertex.z);
    }
    for (const CollisionPolygon& polygon : mesh.polygons) {
        for (uint16_t index : polygon.vertices) {
            writer.U16(index);
        }
    }
    for (uint16_t flags : mesh.polygonFlags) {
        writer.U16(flags);
    }
    for (int16_t material : mesh.polygonMaterials) {
        writer.S16(material);
    }
    return writer.Data();
}

CollisionMeshData LevelWorldWriter::BoxRoom(float width, float depth, float height, int16_t material,
                                            uint16_t polygonFlags) {
    // The room is centred on the origin in x and z: width 10 spans -5 to 5. Each quad brings its
    // own four vertices, so neighbouring walls share none.
    const float x = width * 0.5f;
    const float z = depth * 0.5f;
    const float top = -height;
    CollisionMeshData mesh;
    // The floor faces up (-y), the walls inwards.
    AddQuad(mesh, {{{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}}}, {0, -1, 0});
    AddQuad(mesh, {{{-x, 0, -z}, {x, 0, -z}, {x, top, -z}, {-x, top, -z}}}, {0, 0, 1});
    AddQuad(mesh, {{{x, 0, z}, {-x, 0, z}, {-x, top, z}, {x, top, z}}}, {0, 0, -1});
    AddQuad(mesh, {{{-x, 0, z}, {-x, 0, -z}, {-x, top, -z}, {-x, top, z}}}, {1, 0, 0});
    AddQuad(mesh, {{{x, 0, -z}, {x, 0, z}, {x, top, z}, {x, top, -z}}}, {-1, 0, 0});
    mesh.polygonFlags.assign(mesh.polygons.size(), polygonFlags);
    mesh.polygonMaterials.assign(mesh.polygons.size(), material);
    mesh.material = material;
    return mesh;
}

void LevelWorldWriter::AddBlock(CollisionMeshData& mesh, float x0, float x1, float z0, float z1, float height,
                                uint16_t sideFlags, uint16_t topFlags) {
    const float top = -height;
    // Per-polygon flags and materials are stored for every polygon or for none.
    if (mesh.polygonFlags.size() != mesh.polygons.size()) {
        // Runs before the first AddQuad, while the polygon count still covers just the old
        // polygons; these take the mesh-wide value so the block's entries land at the right
        // indices.
        mesh.polygonFlags.assign(mesh.polygons.size(), mesh.flags);
    }
    if (mesh.polygonMaterials.size() != mesh.polygons.size()) {
        mesh.polygonMaterials.assign(mesh.polygons.size(), mesh.material);
    }
    AddQuad(mesh, {{{x0, top, z0}, {x1, top, z0}, {x1, top, z1}, {x0, top, z1}}}, {0, -1, 0});
    // Flags are pushed in the order of the quads. On a BoxRoom mesh, polygon 5 is the top and
    // polygons 6 to 9 are the sides.
    mesh.polygonFlags.push_back(topFlags);
    AddQuad(mesh, {{{x0, 0, z0}, {x1, 0, z0}, {x1, top, z0}, {x0, top, z0}}}, {0, 0, -1});
    AddQuad(mesh, {{{x1, 0, z1}, {x0, 0, z1}, {x0, top, z1}, {x1, top, z1}}}, {0, 0, 1});
    AddQuad(mesh, {{{x0, 0, z1}, {x0, 0, z0}, {x0, top, z0}, {x0, top, z1}}}, {-1, 0, 0});
    AddQuad(mesh, {{{x1, 0, z0}, {x1, 0, z1}, {x1, top, z1}, {x1, top, z0}}}, {1, 0, 0});
    for (int side = 0; side < 4; ++side) {
        mesh.polygonFlags.push_back(sideFlags);
    }
    // Only the entries missing at the end are filled, so earlier polygons keep their materials.
    mesh.polygonMaterials.resize(mesh.polygons.size(), mesh.material);
}

// ---- Chunks --------------------------------------------------------------------------------------------------

void LevelWorldWriter::ModuleList(ChunkWriter& writer, const std::string& environmentName,
                                  const std::vector<LevelModule>& modules) {
    writer.Begin("EMOD", 0, 0, {static_cast<uint32_t>(modules.size())});
    writer.String(environmentName);
    for (const LevelModule& module : modules) {
        writer.String(module.name);
        writer.Float(module.position.x).Float(module.position.y).Float(module.position.z);
        writer.U32(module.groupBit).U32(module.linkedFlags).U32(module.moduleFlags);
        if (module.mesh) {
            // The mesh is serialised first because its byte size precedes it; a size of 0 stands
            // for a module without a mesh.
            const std::vector<uint8_t> bytes = CollisionMeshBytes(*module.mesh);
            writer.U32(static_cast<uint32_t>(bytes.size())).Bytes(bytes);
        } else {
            writer.U32(0);
        }
    }
    writer.End();
}

void LevelWorldWriter::LBAABBTrees(ChunkWriter& writer, const LevelTrees& trees, uint32_t version) {
    // A binary tree with N internal nodes has N + 1 leaves, so a single meshed module means no
    // internal nodes and one conversion entry.
    if (trees.conversion.size() != static_cast<size_t>(trees.moduleTree.internalNodeCount) + 1) {
        throw std::invalid_argument("the conversion array holds one module per module-tree leaf");
    }
    writer.Begin("LBAB", version);
    trees.moduleTree.Write(writer);
    for (uint32_t module : trees.conversion) {
        writer.U32(module);
    }
    // No count is written, so there must be one entry per module, in module order, with an empty
    // entry for a module without a tree.
    for (const std::optional<LBAABBTree>& tree : trees.polygonTrees) {
        writer.U32(tree ? 1u : 0u);
        if (tree) {
            tree->Write(writer);
        }
    }
    writer.End();
}

void LevelWorldWriter::ModuleLinks(ChunkWriter& writer, const std::vector<std::vector<uint32_t>>& links,
                                   uint32_t version) {
    writer.Begin("MLIN", version, 0, {static_cast<uint32_t>(links.size())});
    for (const std::vector<uint32_t>& moduleLinks : links) {
        // A module without links still writes its zero count, which keeps the later lists lined up
        // with their modules.
        writer.U32(static_cast<uint32_t>(moduleLinks.size()));
        for (uint32_t link : moduleLinks) {
            writer.U32(link);
        }
    }
    writer.End();
}

void LevelWorldWriter::ModuleReverb(ChunkWriter& writer, const std::vector<uint32_t>& reverbTypes, uint32_t headerWord) {
    writer.Begin("MRVB", 0, 0, {static_cast<uint32_t>(reverbTypes.size()), headerWord});
    for (uint32_t type : reverbTypes) {
        writer.U32(type);
    }
    writer.End();
}

void LevelWorldWriter::StartPosition(ChunkWriter& writer, const StartPositionRecord& start, uint32_t version) {
    // Orientation and position fill twelve header words; only slot and value go into the body,
    // which is empty below version 2.
    std::vector<uint32_t> header;
    for (float value : start.orientation) {
        header.push_back(FloatBits(value));
    }
    header.push_back(FloatBits(start.position.x));
    header.push_back(FloatBits(start.position.y));
    header.push_back(FloatBits(start.position.z));
    writer.Begin("STPS", version, 0, header);
    if (version >= 2) {
        writer.U32(start.slot);
    }
    if (version >= 3) {
        writer.U32(start.value);
    }
    writer.End();
}

void LevelWorldWriter::RenderSettings(ChunkWriter& writer, const std::string& reflectanceMap, uint32_t version) {
    writer.Begin("REND", version).String(reflectanceMap).End();
}

void LevelWorldWriter::LightVisibilities(ChunkWriter& writer, uint32_t headerWord, const std::vector<uint8_t>& body) {
    writer.Begin("LVIS", 0, 0, {headerWord}).Bytes(body).End();
}

// ---- Whole levels -----------------------------------------------------------------------------------------

LevelTrees LevelWorldWriter::BuildTrees(std::vector<LevelModule>& modules) {
    std::vector<uint32_t> meshedModules;
    std::vector<Tavik_Bounding_Box> moduleBoxes;
    for (uint32_t index = 0; index < modules.size(); ++index) {
        if (modules[index].mesh) {
            meshedModules.push_back(index);
            moduleBoxes.push_back(Translated(MeshBox(*modules[index].mesh), modules[index].position));
        }
    }
    if (meshedModules.empty()) {
        throw std::invalid_argument("a module tree needs at least one module with a collision mesh");
    }
    LevelTrees trees;
    trees.moduleTree = LBAABBTreeBuilder::Build(moduleBoxes);
    // Tree items number the meshed modules only, so they are mapped back to module indices. With
    // meshes on modules 0 and 2, leaf items {1, 0} become {2, 0}.
    for (uint32_t item : trees.moduleTree.leafItems) {
        trees.conversion.push_back(meshedModules[item]);
    }
    // Sized by all modules, meshed or not, so that modules skipped below keep an empty entry.
    trees.polygonTrees.resize(modules.size());
    for (size_t index = 0; index < modules.size(); ++index) {
        LevelModule& module = modules[index];
        if (!module.polygonTree || !module.mesh || module.mesh->polygons.empty()) {
            continue;
        }
        CollisionMeshData& mesh = *module.mesh;
        std::vector<Tavik_Bounding_Box> polygonBoxes;
        for (size_t polygon = 0; polygon < mesh.polygons.size(); ++polygon) {
            polygonBoxes.push_back(Translated(PolygonBox(mesh, polygon), module.position));
        }
        LBAABBTree tree = LBAABBTreeBuilder::Build(polygonBoxes);
        // Leaf k names polygon k once the polygons stand in leaf order.
        mesh.polygons = Reordered(mesh.polygons, tree.leafItems);
        // Flags and materials must go through the same permutation as the polygons, and before the
        // loop below overwrites it.
        mesh.polygonFlags = Reordered(mesh.polygonFlags, tree.leafItems);
        mesh.polygonMaterials = Reordered(mesh.polygonMaterials, tree.leafItems);
        for (uint32_t leaf = 0; leaf < tree.leafItems.size(); ++leaf) {
            // The polygon that leaf k named now stands at index k, so the old numbers, say {2, 0,
            // 1}, would point at the wrong polygons and become {0, 1, 2}.
            tree.leafItems[leaf] = leaf;
        }
        trees.polygonTrees[index] = std::move(tree);
    }
    return trees;
}

void LevelWorldWriter::World(ChunkWriter& writer, const LevelWorld& world) {
    // BuildTrees reorders polygons in place, so it gets a copy, and that same copy has to be
    // written out for the trees to match.
    std::vector<LevelModule> modules = world.modules;
    const LevelTrees trees = BuildTrees(modules);
    ModuleList(writer, world.environmentName, modules);
    LBAABBTrees(writer, trees);
    std::vector<std::vector<uint32_t>> links;
    std::vector<uint32_t> reverbTypes;
    for (const LevelModule& module : modules) {
        links.push_back(module.links);
        reverbTypes.push_back(module.reverb);
    }
    ModuleLinks(writer, links);
    ModuleReverb(writer, reverbTypes, world.reverbHeaderWord);
    // Highest slot first: a start-position chunk whose slot lies beyond the array grows it, and a reader
    // may start the grown array afresh, so the lower slots are written after the growth.
    std::vector<StartPositionRecord> starts = world.startPositions;
    // Slots 0, 2, 1 come out as 2, 1, 0. The sort is stable, so records that share a slot keep
    // their given order.
    std::stable_sort(starts.begin(), starts.end(),
                     [](const StartPositionRecord& a, const StartPositionRecord& b) { return a.slot > b.slot; });
    for (const StartPositionRecord& start : starts) {
        StartPosition(writer, start, world.startPositionVersion);
    }
    if (!world.reflectanceMap.empty()) {
        RenderSettings(writer, world.reflectanceMap);
    }
}

}  // namespace tools
