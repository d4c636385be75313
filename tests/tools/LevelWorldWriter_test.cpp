// The level structure writer lays its chunks out as the readers expect, builds box trees whose leaves
// match the polygons and modules they name, and a whole written level loads into the module handler,
// the environment and the reverb store without a reader refusing a chunk.
#include "tools/lib/LevelWorldWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_LBAABB_Tree.h"
#include "tests/tools/LevelLoadFixture.h"

namespace {
namespace LevelWorldWriter_test_scope {

using tools::ChunkWriter;
using tools::CollisionMeshData;
using tools::LevelModule;
using tools::LevelWorld;
using tools::LevelWorldWriter;

// Checks the level writer in three steps: the exact bytes of meshes and chunks, the box trees
// built over modules and polygons, and a whole level read back by the engine. ThreeModules
// supplies the level for the last two steps; ThreeModuleWorld adds links, reverb and start
// positions, and WorldChunks turns that into the stream LoadChunks stores and loads. The loaded
// results sit in static engine systems, so a test that loads more than once resets them in
// between. Up is negative y throughout, with room floors at y = 0.
float Dot(const Tavik_Vector_3& a, const Tavik_Vector_3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The smallest useful mesh: three vertices (36 bytes) and one polygon (8 bytes). The fourth index
// holds the triangle marker in place of a vertex, and the box is flat in y.
CollisionMeshData OneTriangle() {
    CollisionMeshData mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh.polygons = {{}};
    mesh.polygons[0].vertices = {0, 1, 2, tools::CollisionPolygon::kTriangle};
    return mesh;
}

// ---- Collision meshes ---------------------------------------------------------------------------------------

TEST(LevelWorldWriter, CollisionMeshHeaderFields) {
    CollisionMeshData mesh = OneTriangle();
    mesh.flags = 0x0102;
    mesh.material = 7;
    mesh.polygonFlags = {0x0010};
    const std::vector<uint8_t> bytes = LevelWorldWriter::CollisionMeshBytes(mesh);
    ChunkWriter expected;
    // These fields take 24 bytes; the box's six floats and the radius add 28, which gives the
    // 52-byte header. The box is written as minimum then maximum for x, y and z in turn.
    expected.U32(5).U32(3).U32(1).U32(1).U32(0).U16(0x0102).S16(7);
    expected.Float(0).Float(1).Float(0).Float(0).Float(0).Float(1);  // the vertices' box
    // The half extents are 0.5, 0 and 0.5, so the distance is the root of 0.25 + 0.25.
    expected.Float(std::sqrt(0.5f));                                  // centre to maximum corner
    ASSERT_GE(bytes.size(), expected.Size());
    // Only the front of the output is compared, because the vertices and the polygon follow the
    // header.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(expected.Size())), expected.Data());
    // The triangle's record ends with 0xFFFF, then the one flag word.
    const std::vector<uint8_t> tail(bytes.end() - 10, bytes.end());
    // Big-endian 16-bit values: indices 0, 1 and 2, the marker, then the flag word 0x0010. With no
    // material array given, nothing follows the flags.
    EXPECT_EQ(tail, (std::vector<uint8_t>{0, 0, 0, 1, 0, 2, 0xFF, 0xFF, 0x00, 0x10}));
}

TEST(LevelWorldWriter, CollisionMeshSizeFollowsItsOptionalArrays) {
    struct Case {
        const char* name;
        bool flags;
        bool materials;
        size_t size;
    };
    // 52 header bytes, 12 per vertex, 8 per polygon, 2 per polygon for each optional array.
    const Case cases[] = {{"bare", false, false, 52 + 36 + 8},
                          {"flags", true, false, 52 + 36 + 8 + 2},
                          {"materials", false, true, 52 + 36 + 8 + 2},
                          {"both", true, true, 52 + 36 + 8 + 4}};
    for (const Case& test : cases) {
        CollisionMeshData mesh = OneTriangle();
        if (test.flags) mesh.polygonFlags = {1};
        if (test.materials) mesh.polygonMaterials = {2};
        EXPECT_EQ(LevelWorldWriter::CollisionMeshBytes(mesh).size(), test.size) << test.name;
    }
    // Two flag words for one polygon: an optional array is either empty or has one entry per
    // polygon, and another length throws instead of writing a mesh whose arrays disagree.
    CollisionMeshData mismatched = OneTriangle();
    mismatched.polygonFlags = {1, 2};
    EXPECT_THROW(LevelWorldWriter::CollisionMeshBytes(mismatched), std::invalid_argument);
}

TEST(LevelWorldWriter, BoxRoomReadsBackWithAFloorAndInwardWalls) {
    // 20 along x, 10 along z and 4 high, centred on the origin in x and z. The height runs from y
    // = -4 to the floor at y = 0.
    const CollisionMeshData room = LevelWorldWriter::BoxRoom(20.0f, 10.0f, 4.0f, -1, 0x0100);
    const std::vector<uint8_t> bytes = LevelWorldWriter::CollisionMeshBytes(room);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Tavik_CollisionMesh mesh(reader);
    ASSERT_TRUE(mesh.IsValid());
    // Nothing left over means the engine's reader consumed exactly the bytes the writer made, so
    // the two agree on the layout and not just on the leading fields.
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_EQ(mesh.GetNumPolys(), 5u);
    EXPECT_EQ(mesh.GetBoundingBox(), Tavik_Bounding_Box(-10, 10, -4, 0, -5, 5));

    Tavik_Collision_Poly polys[16];
    // FillPolyArray moves this cursor past the last triangle it fills, and the loop below stops
    // there because the rest of the array is unused.
    Tavik_Collision_Poly* polyCursor = polys;
    const Tavik_Vector_3 position(100, 0, 50);
    // Each of the five quads comes out as two triangles, hence 10, which fits the 16 slots.
    ASSERT_EQ(mesh.FillPolyArray(16, polyCursor, position, nullptr), 10);
    // The triangles come back shifted by the position, so the centre is shifted too: (100, -2,
    // 50), halfway up the room.
    const Tavik_Vector_3 roomCentre = position + Tavik_Vector_3(0, -2, 0);
    int floorTriangles = 0;
    for (const Tavik_Collision_Poly& poly : polys) {
        if (&poly == polyCursor) break;
        const Tavik_Vector_3 centroid = (poly.m_axVertex[0] + poly.m_axVertex[1] + poly.m_axVertex[2]) / 3.0f;
        // The dot product is positive when the normal points from the face towards the room's
        // centre; a quad wound the wrong way would turn it negative.
        EXPECT_GT(Dot(poly.m_xNormal, roomCentre - centroid), 0.0f) << "every face looks into the room";
        // Up is negative y and 0.707 is about the cosine of 45 degrees, so this picks faces tilted
        // less than 45 degrees from level.
        if (poly.m_xNormal.y < -0.707f) {
            ++floorTriangles;
            EXPECT_EQ(centroid.y, 0.0f);
        }
    }
    EXPECT_EQ(floorTriangles, 2) << "the floor is the one quad a player can stand on";
}

// ---- Chunks -------------------------------------------------------------------------------------------------

TEST(LevelWorldWriter, ChunkSizesByVersion) {
    struct Case {
        const char* name;
        void (*write)(ChunkWriter&);
        size_t size;
    };
    // The sums follow the layout. A version 1 start position is 16 bytes plus twelve words;
    // versions 2 and 3 add one word each. In the links chunk the first module takes a count and
    // two links (12 bytes) and the second only a count (4). Names fill whole words: "abc" takes 4
    // bytes, "refl.tga" takes 12.
    const Case cases[] = {
        {"StartPositionVersion1", [](ChunkWriter& w) { LevelWorldWriter::StartPosition(w, {}, 1); }, 64},
        {"StartPositionVersion2", [](ChunkWriter& w) { LevelWorldWriter::StartPosition(w, {}, 2); }, 68},
        {"StartPositionVersion3", [](ChunkWriter& w) { LevelWorldWriter::StartPosition(w, {}, 3); }, 72},
        {"LinksTwoModules", [](ChunkWriter& w) { LevelWorldWriter::ModuleLinks(w, {{1, 2}, {}}); }, 20 + 12 + 4},
        {"ReverbThreeModules", [](ChunkWriter& w) { LevelWorldWriter::ModuleReverb(w, {1, 2, 3}, 9); }, 24 + 12},
        {"RenderSettings", [](ChunkWriter& w) { LevelWorldWriter::RenderSettings(w, "refl.tga"); }, 16 + 12},
        {"LightVisibilities", [](ChunkWriter& w) { LevelWorldWriter::LightVisibilities(w, 2, {1, 2, 3, 4}); }, 24},
        {"ModuleListNoMesh",
         [](ChunkWriter& w) { LevelWorldWriter::ModuleList(w, "env", {LevelModule{.name = "abc"}}); },
         20 + 4 + 4 + 12 + 12 + 4},
    };
    for (const Case& test : cases) {
        ChunkWriter writer;
        test.write(writer);
        EXPECT_EQ(writer.Size(), test.size) << test.name;
        // Byte 7 is the low byte of the big-endian size word at offset 4. It is enough alone
        // because the largest chunk here is 72 bytes; a case of 256 or more would need the whole
        // word. The size includes the chunk's own header.
        EXPECT_EQ(writer.Data()[7], test.size) << test.name << ": the size field";
    }
}

TEST(LevelWorldWriter, StartPositionHeaderHoldsOrientationThenPosition) {
    tools::StartPositionRecord start;
    // A quarter turn about y. The matrix differs from its transpose, so writing columns in place
    // of rows would show in the comparison.
    start.orientation = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    start.position = {1, 2, 3};
    start.slot = 4;
    start.value = 0xABCD;
    ChunkWriter writer;
    LevelWorldWriter::StartPosition(writer, start, 3);
    ChunkWriter expected;
    // The header words are the float bit patterns: 0x3F800000 is 1, 0xBF800000 is -1, 0x40000000
    // is 2 and 0x40400000 is 3. Nine orientation values come first, then x, y and z.
    expected.Begin("STPS", 3, 0, {0, 0, 0x3F800000u, 0, 0x3F800000u, 0, 0xBF800000u, 0, 0, 0x3F800000u, 0x40000000u,
                                  0x40400000u});
    expected.U32(4).U32(0xABCD).End();
    EXPECT_EQ(writer.Data(), expected.Data());
}

// ---- Trees over a level -----------------------------------------------------------------------------------------

std::vector<LevelModule> ThreeModules() {
    // The hall spans x from -10 to 10 and the side room 25 to 35, so no point lies in both. The
    // module without a mesh sits between them, so that tree leaf numbers and module numbers cannot
    // simply be equal.
    std::vector<LevelModule> modules(3);
    modules[0].name = "hall";
    modules[0].mesh = LevelWorldWriter::BoxRoom(20, 20, 5);
    modules[1].name = "empty";  // no collision data
    modules[2].name = "side";
    modules[2].position = {30, 0, 0};
    modules[2].mesh = LevelWorldWriter::BoxRoom(10, 10, 5);
    // Tag each polygon with its original index so the reordering can be followed.
    for (LevelModule* module : {&modules[0], &modules[2]}) {
        for (size_t polygon = 0; polygon < module->mesh->polygons.size(); ++polygon) {
            // Writing by index relies on BoxRoom having already given both arrays one entry per
            // polygon.
            module->mesh->polygonFlags[polygon] = static_cast<uint16_t>(polygon);
            module->mesh->polygonMaterials[polygon] = static_cast<int16_t>(polygon);
        }
    }
    return modules;
}

TEST(LevelWorldWriter, TreesMapLeavesToMeshedModulesAndPolygonsInLeafOrder) {
    std::vector<LevelModule> original = ThreeModules();
    // BuildTrees reorders the polygons of the modules it is given, so it works on a copy and the
    // original stays as the reference.
    std::vector<LevelModule> modules = original;
    const tools::LevelTrees trees = LevelWorldWriter::BuildTrees(modules);

    ASSERT_EQ(trees.conversion.size(), 2u);
    // The conversion list maps a leaf to its module index. It is compared as a set because either
    // module may come first.
    EXPECT_EQ(std::set<uint32_t>(trees.conversion.begin(), trees.conversion.end()), (std::set<uint32_t>{0, 2}));
    ASSERT_EQ(trees.polygonTrees.size(), 3u);
    EXPECT_FALSE(trees.polygonTrees[1].has_value());

    const std::vector<Tavik_Bounding_Box> moduleLeaves = tools::LBAABBTreeBuilder::LeafBoxes(trees.moduleTree);
    for (size_t leaf = 0; leaf < trees.conversion.size(); ++leaf) {
        const LevelModule& module = modules[trees.conversion[leaf]];
        Tavik_Bounding_Box world = LevelWorldWriter::MeshBox(*module.mesh);
        // Mesh boxes are relative to the module while leaves are in world space, so the box is
        // moved before the comparison.
        world.Translate(module.position);
        // A leaf may be larger than its module but must hold both extreme corners, and so the
        // whole box; a smaller leaf would make lookups near the walls miss.
        EXPECT_TRUE(moduleLeaves[leaf].Overlaps(world) && moduleLeaves[leaf].Contains(world.GetMin()) &&
                    moduleLeaves[leaf].Contains(world.GetMax()));
    }
    for (size_t index : {0u, 2u}) {
        const LevelModule& module = modules[index];
        ASSERT_TRUE(trees.polygonTrees[index].has_value());
        const std::vector<Tavik_Bounding_Box> leaves = tools::LBAABBTreeBuilder::LeafBoxes(*trees.polygonTrees[index]);
        ASSERT_EQ(leaves.size(), module.mesh->polygons.size());
        for (size_t polygon = 0; polygon < leaves.size(); ++polygon) {
            // The flags, materials and vertices moved together.
            const uint16_t originalIndex = module.mesh->polygonFlags[polygon];
            EXPECT_EQ(module.mesh->polygonMaterials[polygon], static_cast<int16_t>(originalIndex));
            EXPECT_EQ(module.mesh->polygons[polygon].vertices, original[index].mesh->polygons[originalIndex].vertices);
            Tavik_Bounding_Box world = LevelWorldWriter::PolygonBox(*module.mesh, polygon);
            world.Translate(module.position);
            EXPECT_TRUE(leaves[polygon].Contains(world.GetMin()) && leaves[polygon].Contains(world.GetMax()))
                << "module " << index << " polygon " << polygon;
        }
    }
}

TEST(LevelWorldWriter, TreesNeedAModuleWithAMesh) {
    // Default modules carry no mesh, so there is no box to build a leaf from.
    std::vector<LevelModule> modules(2);
    EXPECT_THROW(LevelWorldWriter::BuildTrees(modules), std::invalid_argument);
}

// ---- A written level, loaded --------------------------------------------------------------------------------------

class LevelWorldLoad : public LevelLoadTest {};

LevelWorld ThreeModuleWorld() {
    LevelWorld world;
    world.environmentName = "tools_world";
    world.modules = ThreeModules();
    // The links are uneven on purpose: 0 names 2, 2 names 0 and 1, and 1 names nothing. That lets
    // the load test tell a direct link from one that goes through another module.
    world.modules[0].links = {2};
    world.modules[0].reverb = 3;
    world.modules[2].links = {0, 1};
    world.modules[2].reverb = 5;
    world.modules[2].moduleFlags = LevelModule::kScenery;
    world.reverbHeaderWord = 77;
    world.startPositions.push_back({.position = {1, -1, 2}, .slot = 0, .value = 11});
    world.startPositions.push_back({.orientation = {0, 0, 1, 0, 1, 0, -1, 0, 0}, .position = {30, -1, 0}, .slot = 1});
    world.reflectanceMap = "envmap.tga";
    return world;
}

std::vector<uint8_t> WorldChunks(const LevelWorld& world) {
    ChunkWriter writer;
    LevelWorldWriter::World(writer, world);
    // World leaves the stream open, and LoadChunks expects the terminator to be in the bytes it
    // gets.
    writer.Terminator();
    return writer.Data();
}

TEST_F(LevelWorldLoad, EveryChunkIsAcceptedAndFillsItsStore) {
    ASSERT_TRUE(LoadChunks(WorldChunks(ThreeModuleWorld())));
    EXPECT_EQ(Refusals(), std::vector<std::string>{});
    // Tags appear in reading order, with one STPS per start position. The recorder notes only
    // chunks that have a reader, so a missing reader shows up here and not among the refusals.
    EXPECT_EQ(TagsRead(), (std::vector<std::string>{"EMOD", "LBAB", "MLIN", "MRVB", "STPS", "STPS", "REND"}));

    Tavik_Environment* environment = Tavik_Environment_System::s_pxCurrentEnvironment;
    ASSERT_NE(environment, nullptr);
    ASSERT_EQ(environment->GetNumModules(), 3);
    EXPECT_TRUE(environment->GetModuleDescription(2)->IsScenery());
    ASSERT_EQ(environment->GetNumStartPositions(), 2);
    EXPECT_EQ(*environment->GetStartPosition(0), Tavik_Vector_3(1, -1, 2));
    EXPECT_EQ(environment->GetStartPositionRecord(0)->m_uValue, 11u);
    EXPECT_EQ(*environment->GetStartPosition(1), Tavik_Vector_3(30, -1, 0));

    Tavik_Module_Handler& handler = Tavik_Module_System::s_xHandler;
    ASSERT_EQ(handler.GetNumModules(), 3);
    EXPECT_EQ(handler.GetCollisionMeshForModule(1), nullptr);
    ASSERT_NE(handler.GetCollisionMeshForModule(2), nullptr);
    EXPECT_EQ(handler.GetCollisionMeshForModule(2)->GetNumPolys(), 5u);
    EXPECT_EQ(handler.GetModuleData(2)->m_xPosition, Tavik_Vector_3(30, 0, 0));
    EXPECT_TRUE(handler.IsModuleLinked(0, 2));
    EXPECT_TRUE(handler.IsModuleLinked(2, 1));
    // 0 reaches 1 only by way of 2, and links are not followed through.
    EXPECT_FALSE(handler.IsModuleLinked(0, 1));
    EXPECT_EQ(Tavik_ModuleReverb_System::s_xHandler.GetModuleReverbType(0), 3u);
    EXPECT_EQ(Tavik_ModuleReverb_System::s_xHandler.GetModuleReverbType(2), 5u);
    EXPECT_EQ(Tavik_ModuleReverb_System::s_xHandler.m_eDefaultReverbType, 77u);

    // The trees answer through the handler: a point in each room finds its module, and a box on the
    // hall's floor finds the floor polygon through the polygon tree.
    EXPECT_EQ(handler.GetModuleIndexFromPosition({0, -1, 0}, -1, false), 0);
    // The last argument decides whether scenery modules count: with true the side room is found,
    // with false the same point gives -1.
    EXPECT_EQ(handler.GetModuleIndexFromPosition({30, -1, 0}, -1, true), 2);
    EXPECT_EQ(handler.GetModuleIndexFromPosition({30, -1, 0}, -1, false), -1) << "module 2 is scenery";
    // Static, so that the lambda can fill it without a capture; cleared because it would otherwise
    // keep its entries when the test is repeated in one process.
    static std::vector<uint32_t> found;
    found.clear();
    // The hall's walls stand 10 units from the centre, so this box, one unit each way, can touch
    // only the floor.
    handler.TestTreeForModule(0, {-1, 1, -0.1f, 0.1f, -1, 1}, [](uint32_t polygon) { found.push_back(polygon); });
    ASSERT_EQ(found.size(), 1u);
    const Tavik_CollisionMesh* hall = handler.GetCollisionMeshForModule(0);
    // The tree gives the polygon's index after reordering; the flags still hold the index it had
    // in BoxRoom.
    EXPECT_EQ(hall->GetPolyFlags(found[0]), 0u) << "the floor was the first polygon of the room";
}

TEST_F(LevelWorldLoad, EachStartPositionVersionLoads) {
    for (uint32_t version : {1u, 2u, 3u}) {
        LevelWorld world = ThreeModuleWorld();
        world.startPositionVersion = version;
        world.startPositions = {{.position = {4, -1, 4}, .slot = 0, .value = 9}};
        // Both stores are emptied before each pass, so the count of one start position below
        // cannot include one from the previous version.
        Tavik_Module_System::Reset();
        Tavik_Environment_System::Reset();
        ASSERT_TRUE(LoadChunks(WorldChunks(world)));
        EXPECT_EQ(Refusals(), std::vector<std::string>{}) << "version " << version;
        Tavik_Environment* environment = Tavik_Environment_System::s_pxCurrentEnvironment;
        ASSERT_NE(environment, nullptr);
        ASSERT_EQ(environment->GetNumStartPositions(), 1);
        EXPECT_EQ(*environment->GetStartPosition(0), Tavik_Vector_3(4, -1, 4));
        // The value is the word that version 3 adds, so 9 survives only there and older versions
        // read back as 0.
        EXPECT_EQ(environment->GetStartPositionRecord(0)->m_uValue, version >= 3 ? 9u : 0u);
    }
}

}  // namespace LevelWorldWriter_test_scope
}  // namespace
