// The level-structure readers (module list, box trees, links, start positions) over generated levels:
// a whole level through the loader, each reader at its boundary versions, and malformed chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_LBAABB_Tree.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"

namespace {
namespace Tavik_LevelStructureReaders_test_scope {

using level_test::LevelWorldTest;
using level_test::ReadChunks;
using level_test::ThreeModuleWorld;
using level_test::WorldChunks;
using tools::ChunkWriter;
using tools::LevelModule;
using tools::LevelWorldWriter;

// An empty subclass gives the plain tests their own suite name while keeping LevelWorldTest's
// per-test set-up. The parameterised suites further down derive from the same base.
class LevelStructureReaders : public LevelWorldTest {};

// ---- A whole level --------------------------------------------------------------------------------------

TEST_F(LevelStructureReaders, GeneratedLevelLoadsThroughTheLoaderFromTheDisc) {
    // The report sink, disc folder and file access are process-wide, so the test sets them up
    // before the load and puts them back straight after it.
    console::os::SetReportSink(level_test::QuietReport);
    tools::ScratchDisc disc;
    console::disc::SetFolder(disc.Path());
    Tavik_FileAccess::Initialise();
    ChunkWriter writer = WorldChunks(ThreeModuleWorld());
    // The loader reads a whole resource file, so the chunk list is closed with a terminator here.
    // The tests that go through ReadChunks hand over their writers without adding one.
    writer.Terminator();
    // Stored with zlib, so this load also covers unpacking before any chunk reader sees the data.
    disc.WriteFile("level.tvkBE", tools::ResourceFileWriter::Store(writer.Data(), tools::ResourceFileWriter::Storage::Zlib));
    const bool loaded = LoadTavikFile("level.tvkBE");
    Tavik_FileAccess::Shutdown();
    console::disc::SetFolder("");
    console::os::SetReportSink(nullptr);
    // Asserted only after the shutdown and the resets above. ASSERT_TRUE returns from the test on
    // failure, and asserting earlier would leave file access and the report sink set for later
    // tests.
    ASSERT_TRUE(loaded);

    Tavik_Environment* const environment = Current();
    ASSERT_NE(environment, nullptr);
    EXPECT_STREQ(environment->m_xName.GetText(), "levels\\Test_Level");
    ASSERT_EQ(environment->GetNumModules(), 3);
    EXPECT_EQ(environment->GetModuleDescription(0)->m_uGroup, 3u);
    EXPECT_EQ(environment->GetModuleDescription(1)->m_uLinkedFlags, 0x20u);
    EXPECT_EQ(environment->GetModuleDescription(2)->m_uGroup, 40u);

    Tavik_Module_Handler& handler = Handler();
    ASSERT_EQ(handler.GetNumModules(), 3);
    EXPECT_TRUE(handler.IsPreloaded());
    // Meshes: the two rooms have five quads each with their flags; the third module has none.
    ASSERT_NE(handler.GetCollisionMeshForModule(0), nullptr);
    ASSERT_NE(handler.GetCollisionMeshForModule(1), nullptr);
    EXPECT_EQ(handler.GetCollisionMeshForModule(2), nullptr);
    EXPECT_EQ(handler.GetCollisionMeshForModule(1)->GetNumPolys(), 5u);
    EXPECT_EQ(handler.GetCollisionMeshForModule(1)->GetPolyFlags(4), 0x0200u);
    EXPECT_TRUE(handler.GetCollisionMeshForModule(0)->IsQuad(0));
    EXPECT_EQ(handler.GetModuleData(1)->m_xPosition, Tavik_Vector_3(20.0f, 0.0f, 0.0f));
    // The centre comes from the module's box in level space, not from its origin: the position is
    // (20, 0, 0), but the middle of the box lies at y = -2.
    EXPECT_EQ(handler.GetCentreOfModule(1), Tavik_Vector_3(20.0f, -2.0f, 0.0f));
    // Without a box the centre is the position.
    EXPECT_EQ(handler.GetCentreOfModule(2), Tavik_Vector_3(40.0f, 0.0f, 0.0f));

    // Trees: the module tree covers the two modules with geometry; polygon trees where asked for.
    ASSERT_NE(handler.GetModuleTree(), nullptr);
    // The conversion array maps the module tree's leaves back to module indices. It has two
    // entries for three modules because module 2 has no box to put in the tree.
    EXPECT_EQ(handler.GetConversionArrayLength(), 2);
    ASSERT_NE(handler.GetPolygonTree(0), nullptr);
    EXPECT_EQ(handler.GetPolygonTree(0)->GetNumLeaves(), 5u);
    EXPECT_EQ(handler.GetPolygonTree(2), nullptr);

    // Links.
    ASSERT_EQ(handler.GetModuleData(0)->m_iNumLinks, 1);
    EXPECT_EQ(handler.GetModuleData(0)->m_piLinks[0], 1);
    ASSERT_EQ(handler.GetModuleData(1)->m_iNumLinks, 2);
    // Links are direct and not followed further: 0 links to 1 and 1 links to 2, yet 0 is not
    // linked to 2. A module counts as linked to itself even with an empty link list, as module 2
    // shows.
    EXPECT_TRUE(handler.IsModuleLinked(1, 2));
    EXPECT_FALSE(handler.IsModuleLinked(0, 2));
    EXPECT_TRUE(handler.IsModuleLinked(2, 2));
    EXPECT_EQ(handler.GetModuleData(2)->m_iNumLinks, 0);

    // Reverb.
    EXPECT_EQ(Tavik_ModuleReverb_System::s_xHandler.GetNumModules(), 3);
    EXPECT_EQ(Tavik_ModuleReverb_System::s_xHandler.GetModuleReverbType(0), 7u);
    EXPECT_EQ(Tavik_ModuleReverb_System::s_xHandler.GetModuleReverbType(2), 11u);
    // The default type is stored apart from the per-module types and must survive the reading of
    // the three modules' entries.
    EXPECT_EQ(Tavik_ModuleReverb_System::s_xHandler.m_eDefaultReverbType, 0x55u);

    // Start positions: both slots, the writer storing the highest slot first.
    ASSERT_EQ(environment->GetNumStartPositions(), 2);
    EXPECT_EQ(*environment->GetStartPosition(0), Tavik_Vector_3(1.0f, -0.5f, 2.0f));
    // An asymmetric matrix, so reading the nine values in transposed order would give 1 and -1 in
    // swapped places and fail.
    EXPECT_EQ(*environment->GetStartOrientation(0), Tavik_Matrix_3x3(0, 0, 1, 0, 1, 0, -1, 0, 0));
    EXPECT_EQ(environment->GetStartPositionRecord(0)->m_uValue, 21u);
    EXPECT_EQ(*environment->GetStartPosition(1), Tavik_Vector_3(20.0f, -0.5f, 0.0f));
}

// ---- EMOD ---------------------------------------------------------------------------------------------------

TEST_F(LevelStructureReaders, ModuleListMakesItsEnvironmentCurrentEvenWhenAnotherIs) {
    // Creating an environment makes it the current one, so the module list below starts with a
    // different environment in place and has to replace it as current.
    Tavik_Environment* const other = Tavik_Environment_System::CreateEnvironment("other");
    ASSERT_EQ(Current(), other);
    ChunkWriter writer;
    LevelWorldWriter::ModuleList(writer, "mine", ThreeModuleWorld().modules);
    // ReadChunks gives one result per chunk, in the order written, so the size of the expected
    // vector also checks how many chunks were read.
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{true});
    ASSERT_NE(Current(), other);
    EXPECT_STREQ(Current()->m_xName.GetText(), "mine");
    EXPECT_TRUE(Current()->m_bDescriptionsAllocated);
}

TEST_F(LevelStructureReaders, SecondModuleListOfALevelIsRefused) {
    ChunkWriter writer;
    LevelWorldWriter::ModuleList(writer, "first", {ThreeModuleWorld().modules[0]});
    LevelWorldWriter::ModuleList(writer, "second", ThreeModuleWorld().modules);
    // The outer parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(ReadChunks(writer), (std::vector<bool>{true, false}));
    // One module and the name "first" show that the refused list changed neither the module
    // storage nor the current environment, although it carried three modules.
    EXPECT_EQ(Handler().GetNumModules(), 1);
    EXPECT_STREQ(Current()->m_xName.GetText(), "first");
}

TEST_F(LevelStructureReaders, ModuleListRefusedWhenTheRegistryCannotMakeTheEnvironment) {
    // With the registry read-only, creating the environment fails. The reader has to notice that
    // before it allocates module storage, otherwise modules would exist with no environment to own
    // them.
    Tavik_Environment_System::s_xEnvironmentTree.SetReadOnly(true);
    ChunkWriter writer;
    LevelWorldWriter::ModuleList(writer, "level", ThreeModuleWorld().modules);
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{false});
    EXPECT_EQ(Current(), nullptr);
    EXPECT_FALSE(Handler().IsStorageAllocated());
}

// Malformed module lists: each is refused within its chunk and leaves no modules behind.
struct MalformedModuleList {
    // Becomes the suffix of the GoogleTest name, so it must be unique in its table and made of
    // letters, digits and underscores.
    const char* name;
    // Writes one complete chunk, End included. A plain function pointer is enough because the
    // lambdas in the table capture nothing.
    void (*write)(ChunkWriter& writer);
};

// Opens the chunk and leaves it open, so that a case can append good or broken module data; the
// caller must call End. The count is whatever the case claims and need not match what follows.
void WriteModuleHeader(ChunkWriter& writer, uint32_t count) {
    writer.Begin("EMOD", 0, 0, {count}).String("level");
}

// Writes one module without mesh bytes. After the name come three floats and four words, 28 bytes
// in all, and the last word is the collision size. Mesh bytes, if any, have to follow directly
// after it.
void WriteEmptyModule(ChunkWriter& writer, uint32_t collisionSize) {
    writer.String("m").Float(0).Float(0).Float(0).U32(0).U32(0).U32(0).U32(collisionSize);
}

const MalformedModuleList kMalformedModuleLists[] = {
    {"CountBeyondTheChunk",
     [](ChunkWriter& writer) {
         // A million modules need at least 28 bytes each, 28,000,000 bytes, while the chunk holds
         // one module. The count has to be held against the chunk's size before it is used to
         // allocate.
         WriteModuleHeader(writer, 1000000);
         WriteEmptyModule(writer, 0);
         writer.End();
     }},
    {"CollisionSizeBeyondTheChunk",
     [](ChunkWriter& writer) {
         WriteModuleHeader(writer, 1);
         // Claims 4096 bytes of collision data, but just one 4-byte word follows before the chunk
         // ends.
         WriteEmptyModule(writer, 4096);
         writer.U32(5).End();
     }},
    {"MeshWithAVertexIndexOutOfRange",
     [](ChunkWriter& writer) {
         tools::CollisionMeshData mesh = LevelWorldWriter::BoxRoom(2, 2, 2);
         // The mesh keeps its correct length, so the size checks pass and only a look at the
         // polygon's vertex indices can refuse it.
         mesh.polygons[3].vertices[2] = 200;
         const std::vector<uint8_t> bytes = LevelWorldWriter::CollisionMeshBytes(mesh);
         // The broken mesh belongs to the second module. The first has been read by then, so the
         // refusal must also undo modules that were fine.
         WriteModuleHeader(writer, 2);
         WriteEmptyModule(writer, 0);
         WriteEmptyModule(writer, static_cast<uint32_t>(bytes.size()));
         writer.Bytes(bytes).End();
     }},
    {"MeshCutShort",
     [](ChunkWriter& writer) {
         std::vector<uint8_t> bytes = LevelWorldWriter::CollisionMeshBytes(LevelWorldWriter::BoxRoom(2, 2, 2));
         // The collision size written below is that of the shortened bytes, so module and chunk
         // agree with each other. The shortage shows up only inside the mesh, against its own
         // counts.
         bytes.resize(bytes.size() - 6);
         WriteModuleHeader(writer, 1);
         WriteEmptyModule(writer, static_cast<uint32_t>(bytes.size()));
         writer.Bytes(bytes).End();
     }},
    {"EnvironmentNameRunningOffTheChunk",
     [](ChunkWriter& writer) { writer.Begin("EMOD", 0, 0, {0}).Bytes("abcdefgh", 8).End(); }},
    {"ModuleNameRunningOffTheChunk",
     [](ChunkWriter& writer) {
         WriteModuleHeader(writer, 1);
         // The explicit length of 32 leaves out the literal's closing zero, so the name has no end
         // inside the chunk. At 32 bytes it is longer than a module's 28 bytes of fixed fields,
         // which keeps the chunk from being merely too small for one module.
         writer.Bytes("abcdefghabcdefghabcdefghabcdefgh", 32).End();
     }},
    {"ModuleFieldsCutShort",
     [](ChunkWriter& writer) {
         // A long name passes the count check; the collision size is missing.
         WriteModuleHeader(writer, 1);
         writer.String("a-long-module-name").Float(0).Float(0).Float(0).U32(0).U32(0).U32(0).End();
     }},
    {"SecondModuleMissing",
     [](ChunkWriter& writer) {
         WriteModuleHeader(writer, 2);
         WriteEmptyModule(writer, 0);
         writer.U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).End();  // 28 bytes: not a whole module
     }},
};

// WithParamInterface adds GetParam to the ordinary fixture, so each table row runs as a test of
// its own with a fresh LevelWorldTest around it.
class MalformedModuleListTest : public LevelWorldTest, public testing::WithParamInterface<MalformedModuleList> {};

TEST_P(MalformedModuleListTest, IsRefusedAndLeavesNoModules) {
    ChunkWriter writer;
    GetParam().write(writer);
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{false});
    EXPECT_FALSE(Handler().IsStorageAllocated());
    EXPECT_EQ(Handler().GetNumModules(), 0);
    // The cases go bad at different points, some before and some after the environment's name
    // could be read. An environment may therefore exist or not, but if it does it must report no
    // modules.
    if (Current() != nullptr) {
        EXPECT_EQ(Current()->GetNumModules(), 0);
    }
    // The level can still bring its proper module list.
    ChunkWriter good;
    // A level that already has modules refuses another list, so this passes only if the failed
    // read left no trace that counts as a first list.
    LevelWorldWriter::ModuleList(good, "level", ThreeModuleWorld().modules);
    EXPECT_EQ(ReadChunks(good), std::vector<bool>{true});
    EXPECT_EQ(Handler().GetNumModules(), 3);
}

// ValuesIn turns each row into a test, and the lambda names it after the row, so a failure reports
// the case by name rather than by index.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedModuleListTest, testing::ValuesIn(kMalformedModuleLists),
                         [](const testing::TestParamInfo<MalformedModuleList>& info) { return std::string(info.param.name); });

// ---- LBAB ---------------------------------------------------------------------------------------------------

// The module list and the trees of a world, written separately so that the trees can be altered.
struct WorldParts {
    std::vector<LevelModule> modules;
    tools::LevelTrees trees;
};

// The trees are built from the same modules that LoadModules reads, so unaltered trees always
// match the loaded level, and a refusal comes from what a test changed or left out.
WorldParts BuildParts() {
    WorldParts parts;
    parts.modules = ThreeModuleWorld().modules;
    parts.trees = LevelWorldWriter::BuildTrees(parts.modules);
    return parts;
}

// ASSERT_EQ returns from this helper alone, not from the calling test, and works only in functions
// that return void.
void LoadModules(const WorldParts& parts) {
    ChunkWriter writer;
    LevelWorldWriter::ModuleList(writer, "level", parts.modules);
    ASSERT_EQ(ReadChunks(writer), std::vector<bool>{true});
}

TEST_F(LevelStructureReaders, TreesWithEveryModuleFlagClearLeaveNoPolygonTrees) {
    WorldParts parts = BuildParts();
    LoadModules(parts);
    // An emptied entry is written as a clear flag for that module, with no tree data behind it.
    // The module tree in the same chunk stays untouched.
    for (auto& tree : parts.trees.polygonTrees) {
        tree.reset();
    }
    ChunkWriter writer;
    LevelWorldWriter::LBAABBTrees(writer, parts.trees);
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{true});
    // The module tree is read independently of the polygon trees and has to be there even though
    // no module has one.
    EXPECT_NE(Handler().GetModuleTree(), nullptr);
    for (int32_t module = 0; module < 3; ++module) {
        EXPECT_EQ(Handler().GetPolygonTree(module), nullptr) << module;
    }
}

struct TreeCase {
    const char* name;
    uint32_t version;
    // When false, no module list is read, so there is neither an environment nor a module to
    // attach the trees to.
    bool loadModules;
    // Applied after the modules are loaded, so it changes the tree chunk alone and makes it
    // disagree with the level.
    void (*alter)(tools::LevelTrees& trees);
    bool accepted;
};

// Each row changes one thing from the accepted version 0 chunk. With three modules the valid
// indices are 0 to 2, so a conversion entry of 3 is the smallest one that must be refused.
const TreeCase kTreeCases[] = {
    {"Version0", 0, true, [](tools::LevelTrees&) {}, true},
    {"Version1", 1, true, [](tools::LevelTrees&) {}, false},
    {"NoEnvironment", 0, false, [](tools::LevelTrees&) {}, false},
    {"ConversionEntryAtTheModuleCount", 0, true, [](tools::LevelTrees& trees) { trees.conversion[1] = 3; }, false},
    {"PolygonTreeWithMoreLeavesThanPolygons", 0, true,
     [](tools::LevelTrees& trees) {
         // Six boxes give a well-formed tree of six leaves, one more than the five polygons of
         // module 0. Accepting it would let a query report polygon 5, which the mesh does not
         // have.
         std::vector<Tavik_Bounding_Box> boxes(6, Tavik_Bounding_Box(-1, 1, -1, 1, -1, 1));
         trees.polygonTrees[0] = tools::LBAABBTreeBuilder::Build(boxes);
     },
     false},
    {"PolygonTreeForAModuleWithoutGeometry", 0, true,
     [](tools::LevelTrees& trees) { trees.polygonTrees[2] = trees.polygonTrees[1]; }, false},
};

class TreeChunkTest : public LevelWorldTest, public testing::WithParamInterface<TreeCase> {};

TEST_P(TreeChunkTest, AcceptsOnlyWellFormedTreesOverTheLoadedModules) {
    // Built even for the case that loads no modules, so that the chunk itself is good and only the
    // absent environment can cause the refusal.
    WorldParts parts = BuildParts();
    if (GetParam().loadModules) {
        LoadModules(parts);
    }
    GetParam().alter(parts.trees);
    ChunkWriter writer;
    LevelWorldWriter::LBAABBTrees(writer, parts.trees, GetParam().version);
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{GetParam().accepted});
    if (GetParam().accepted) {
        EXPECT_NE(Handler().GetModuleTree(), nullptr);
        EXPECT_NE(Handler().GetPolygonTree(1), nullptr);
    } else {
        // Nothing half-read stays.
        EXPECT_EQ(Handler().GetModuleTree(), nullptr);
        // The conversion array comes with the module tree and has to go with it. A length left
        // over would describe leaves of a tree that is no longer there.
        EXPECT_EQ(Handler().GetConversionArrayLength(), 0);
        for (int32_t module = 0; module < 3; ++module) {
            EXPECT_EQ(Handler().GetPolygonTree(module), nullptr) << module;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeChunkTest, testing::ValuesIn(kTreeCases),
                         [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

TEST_F(LevelStructureReaders, ModuleTreeClaimingMoreNodesThanTheChunkHoldsIsRefused) {
    WorldParts parts = BuildParts();
    LoadModules(parts);
    ChunkWriter writer;
    LevelWorldWriter::LBAABBTrees(writer, parts.trees);
    // The module tree's node count is the first word after the 16-byte header.
    writer.PatchU32(16, 0x7FFFFFFF);
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{false});
    EXPECT_EQ(Handler().GetModuleTree(), nullptr);
}

// ---- MLIN ---------------------------------------------------------------------------------------------------

struct LinkCase {
    const char* name;
    uint32_t version;
    // One inner list per module, in module order: {{1}, {0, 2}, {}} gives module 0 one link,
    // module 1 two and module 2 none. The outer size is the module count the chunk claims.
    std::vector<std::vector<uint32_t>> links;
    bool accepted;
    int32_t linksOfModule1;  // after the chunk
};

// Accepted does not mean that links were stored. Versions other than 1 and lists for the wrong
// number of modules return true and leave module 1 with 0 links. A link to index 3 in a
// three-module level is refused, and the good entries of that chunk do not stay either.
const LinkCase kLinkCases[] = {
    {"Version1", 1, {{1}, {0, 2}, {}}, true, 2},
    {"Version0CarriesNoLinks", 0, {{1}, {0, 2}, {}}, true, 0},
    {"Version2CarriesNoLinks", 2, {{1}, {0, 2}, {}}, true, 0},
    {"OneModuleLessIsReadAndDropped", 1, {{1}, {0, 2}}, true, 0},
    {"OneModuleMoreIsReadAndDropped", 1, {{1}, {0, 2}, {}, {1}}, true, 0},
    {"LinkToNoLoadedModule", 1, {{1}, {0, 3}, {}}, false, 0},
};

class LinkChunkTest : public LevelWorldTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(LinkChunkTest, FillsLinksOnlyForTheLoadedModules) {
    LoadModules(BuildParts());
    ChunkWriter writer;
    LevelWorldWriter::ModuleLinks(writer, GetParam().links, GetParam().version);
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{GetParam().accepted});
    EXPECT_TRUE(Handler().IsPreloaded());
    // Holds for the refused row too: once modules are loaded, reading a link chunk records the
    // links as loaded even when none were kept.
    EXPECT_TRUE(Handler().AreLinksLoaded()) << "every version ends by recording the links as loaded";
    EXPECT_EQ(Handler().GetModuleData(1)->m_iNumLinks, GetParam().linksOfModule1);
    // Must be clear after each row, whether the links were stored, dropped or refused.
    EXPECT_FALSE(Tavik_ModuleIndex_Conversion::ConversionValid);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkChunkTest, testing::ValuesIn(kLinkCases),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(LevelStructureReaders, LinksAreRefusedWithoutAnEnvironmentOrWithCountsBeyondTheChunk) {
    ChunkWriter noEnvironment;
    LevelWorldWriter::ModuleLinks(noEnvironment, {{0}});
    EXPECT_EQ(ReadChunks(noEnvironment), std::vector<bool>{false});
    // Unlike a refused chunk on a level with modules, one without an environment leaves the links
    // unrecorded.
    EXPECT_FALSE(Handler().IsPreloaded());
    EXPECT_FALSE(Handler().AreLinksLoaded());

    LoadModules(BuildParts());
    ChunkWriter hugeLinkCount;
    // 0x40000000 links of 4 bytes make 2^32 bytes, which wraps to 0 in 32 bits. A bound check that
    // multiplies in 32 bits would let this count through, though a single link word follows.
    hugeLinkCount.Begin("MLIN", 1, 0, {3}).U32(0x40000000).U32(1).End();
    ChunkWriter hugeModuleCount;
    // The largest unsigned count, which is -1 when held as a signed 32-bit number. One word of
    // link data follows.
    hugeModuleCount.Begin("MLIN", 1, 0, {0xFFFFFFFF}).U32(0).End();
    EXPECT_EQ(ReadChunks(hugeLinkCount), std::vector<bool>{false});
    EXPECT_EQ(ReadChunks(hugeModuleCount), std::vector<bool>{false});
    EXPECT_EQ(Handler().GetModuleData(0)->m_iNumLinks, 0);
}

// ---- STPS ---------------------------------------------------------------------------------------------------

tools::StartPositionRecord Start(float x, uint32_t slot, uint32_t value) {
    tools::StartPositionRecord start;
    // Only x differs between the records the tests make, so comparing x is enough to tell which
    // chunk filled a slot.
    start.position = {x, -1.0f, 0.0f};
    // A quarter turn about y, which differs from the default matrix, so a slot that was filled can
    // be told from one left at its defaults.
    start.orientation = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    start.slot = slot;
    start.value = value;
    return start;
}

struct StartCase {
    const char* name;
    uint32_t version;
    // The slot handed to the writer, not always the one filled: versions 0 and 1 ask for 3 here
    // and still land in slot 0, because the slot is read from version 2 on.
    uint32_t slot;
    bool accepted;
    // The array grows just far enough for the slot: slot 3 gives 4 entries and slot 255 gives 256.
    // Slot 256 would need 257 and is refused.
    int32_t count;        // start positions afterwards
    // For the refused row nothing is filled, and this names slot 0, which must keep its old
    // contents.
    int32_t filledSlot;   // the slot the chunk filled
    // The record carries 77, but versions before 3 do not read it. Versions 0 and 1 leave the 5
    // already in slot 0, while version 2 fills the new slot 3, whose default value is 0.
    uint32_t value;       // the value the filled slot holds
};

// Each chunk lands on an environment that already holds slot 0 with value 5 (position x = 1).
const StartCase kStartCases[] = {
    {"Version0FillsSlot0", 0, 3, true, 1, 0, 5},
    {"Version1FillsSlot0", 1, 3, true, 1, 0, 5},
    {"Version2ReadsItsSlot", 2, 3, true, 4, 3, 0},
    {"Version3ReadsItsValue", 3, 2, true, 3, 2, 77},
    {"Version3IntoTheExistingSlot", 3, 0, true, 1, 0, 77},
    {"Version4ReadsAsVersion3", 4, 2, true, 3, 2, 77},
    {"Version9ReadsAsVersion3", 9, 0, true, 1, 0, 77},
    {"SlotAtTheCap", 3, 256, false, 1, 0, 5},
    {"LastSlotUnderTheCap", 3, 255, true, 256, 255, 77},
};

class StartPositionChunkTest : public LevelWorldTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartPositionChunkTest, FillsItsSlotAndAGrownArrayStartsFromDefaults) {
    // Start positions need an environment but no modules, so one is created directly instead of
    // through a module list.
    ASSERT_NE(Tavik_Environment_System::CreateEnvironment("level"), nullptr);
    ChunkWriter first;
    LevelWorldWriter::StartPosition(first, Start(1.0f, 0, 5), 3);
    ASSERT_EQ(ReadChunks(first), std::vector<bool>{true});

    ChunkWriter writer;
    LevelWorldWriter::StartPosition(writer, Start(9.0f, GetParam().slot, 77), GetParam().version);
    EXPECT_EQ(ReadChunks(writer), std::vector<bool>{GetParam().accepted});
    Tavik_Environment& environment = *Current();
    // Fatal on a mismatch, because the checks below fetch entries by slot and need an array of the
    // expected length.
    ASSERT_EQ(environment.GetNumStartPositions(), GetParam().count);
    const int32_t slot = GetParam().filledSlot;
    EXPECT_EQ(environment.GetStartPosition(slot)->x, GetParam().accepted ? 9.0f : 1.0f);
    // Both records use the same orientation, so this holds for a refused chunk as well as an
    // accepted one.
    EXPECT_EQ(*environment.GetStartOrientation(slot), Tavik_Matrix_3x3(0, 0, -1, 0, 1, 0, 1, 0, 0));
    EXPECT_EQ(environment.GetStartPositionRecord(slot)->m_uValue, GetParam().value);
    // A slot beyond the array makes a new array of defaults: slot 0, read before, is dropped with it.
    const bool grew = GetParam().accepted && GetParam().count > 1;
    // For slot 3 the array grew and slot 0 is back at x = 0. For slot 0 it was overwritten with x
    // = 9. For the refused slot 256 it keeps x = 1.
    const float slot0X = slot == 0 && GetParam().accepted ? 9.0f : (grew ? 0.0f : 1.0f);
    EXPECT_EQ(environment.GetStartPosition(0)->x, slot0X);
    if (grew) {
        EXPECT_EQ(environment.GetStartPositionRecord(0)->m_uValue, 0u);
    }
    // With three or more entries slot 1 is neither slot 0 nor the filled one, so it shows the
    // plain defaults of a new array.
    if (GetParam().count > 2) {
        EXPECT_EQ(*environment.GetStartPosition(1), Tavik_Vector_3(0.0f, -0.2f, 0.0f));
        EXPECT_EQ(*environment.GetStartOrientation(1), Tavik_Matrix_3x3());
        EXPECT_EQ(environment.GetStartPositionRecord(1)->m_uValue, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartPositionChunkTest, testing::ValuesIn(kStartCases),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(LevelStructureReaders, StartPositionsAreRefusedWithoutAnEnvironmentOrTheirWords) {
    ChunkWriter noEnvironment;
    LevelWorldWriter::StartPosition(noEnvironment, Start(1.0f, 0, 0), 3);
    EXPECT_EQ(ReadChunks(noEnvironment), std::vector<bool>{false});

    ASSERT_NE(Tavik_Environment_System::CreateEnvironment("level"), nullptr);
    // Twelve zero words stand for the three position and nine orientation values that each version
    // carries, so what these chunks lack is only what follows them.
    std::vector<uint32_t> header(12, 0);
    ChunkWriter missingSlot;
    missingSlot.Begin("STPS", 2, 0, header).End();
    ChunkWriter missingValue;
    // Slot 0 is present and valid, but version 3 also needs the value word after it.
    missingValue.Begin("STPS", 3, 0, header).U32(0).End();
    EXPECT_EQ(ReadChunks(missingSlot), std::vector<bool>{false});
    EXPECT_EQ(ReadChunks(missingValue), std::vector<bool>{false});
    ChunkWriter newerMissingValue;
    newerMissingValue.Begin("STPS", 4, 0, header).U32(0).End();
    EXPECT_EQ(ReadChunks(newerMissingValue), std::vector<bool>{false}) << "a newer version still needs the known words";
    // The slot could be read in two of these chunks, so the reader must not make room for it
    // before it has the rest of the record.
    EXPECT_EQ(Current()->GetNumStartPositions(), 0);
}

// Players start at a start position: one whose place or orientation is not a number is refused, and
// the slots read before it stay as they were.
TEST_F(LevelStructureReaders, AStartPositionThatIsNotANumberIsRefused) {
    ASSERT_NE(Tavik_Environment_System::CreateEnvironment("level"), nullptr);
    ChunkWriter first;
    LevelWorldWriter::StartPosition(first, Start(1.0f, 0, 5), 3);
    ASSERT_EQ(ReadChunks(first), std::vector<bool>{true});
    tools::StartPositionRecord place = Start(std::nanf(""), 0, 7);
    // Slot 3 lies beyond the one-entry array. If the reader grew the array before checking the
    // numbers, slot 0 would be lost although the chunk is refused.
    tools::StartPositionRecord farSlot = Start(INFINITY, 3, 7);
    tools::StartPositionRecord facing = Start(2.0f, 0, 7);
    // The position is good here and a single matrix element is not, so checking the place alone
    // would let the record through.
    facing.orientation[4] = std::nanf("");
    for (const tools::StartPositionRecord& start : {place, farSlot, facing}) {
        ChunkWriter writer;
        LevelWorldWriter::StartPosition(writer, start, 3);
        EXPECT_EQ(ReadChunks(writer), std::vector<bool>{false});
        ASSERT_EQ(Current()->GetNumStartPositions(), 1) << "a far slot does not drop the slots read before";
        EXPECT_EQ(Current()->GetStartPosition(0)->x, 1.0f);
        EXPECT_EQ(Current()->GetStartPositionRecord(0)->m_uValue, 5u);
    }
}

// ---- Chunks that need an environment, on a level without one -----------------------------------------------

TEST_F(LevelStructureReaders, LevelWithoutModuleListKeepsEverythingEmptyAndUpdatesSafely) {
    ChunkWriter writer;
    // Correct trees for a three-module level, so their refusal below comes from having no
    // environment and not from their contents.
    tools::LevelTrees trees = BuildParts().trees;
    LevelWorldWriter::LBAABBTrees(writer, trees);
    LevelWorldWriter::ModuleLinks(writer, {{1}, {0}});
    LevelWorldWriter::ModuleReverb(writer, {1, 2});
    LevelWorldWriter::StartPosition(writer, Start(1.0f, 0, 0), 3);
    // The reverb chunk keeps its default without an environment; with no modules it has nowhere to put
    // its types.
    EXPECT_EQ(ReadChunks(writer), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(Handler().GetModuleTree(), nullptr);
    EXPECT_EQ(Tavik_ModuleReverb_System::s_xHandler.GetNumModules(), 0);
    // The frame's calls find nothing to do.
    Tavik_Module_System::Update(nullptr, nullptr);
    Tavik_Environment_System::Update();
    // With no modules to search the answer is -1, the same as for a point outside every module.
    EXPECT_EQ(Handler().GetModuleIndexFromPosition(Tavik_Vector_3(), -1, true), -1);
}

}  // namespace Tavik_LevelStructureReaders_test_scope
}  // namespace
