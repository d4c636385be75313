/*
 * Writes streaming background sound chunks in versions 0 to 4, loads them and checks the static
 * store they fill. A Sounds value describes a chunk, WriteSounds turns it into bytes, and the
 * tests vary that description before loading. The chunk runs from the header and the defaults over
 * the volumes to a root box and the nodes of a tree whose leaves are volume numbers. The store
 * takes no second chunk while it holds volumes, so the loops over cases reset it first.
 */
#include "engine/sound/Tavik_Chunk_StreamingBackgroundSound.h"

#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/physics/Tavik_AABB_Tree.h"
#include "engine/sound/Tavik_StreamingBackgroundSound_System.h"
#include "tests/engine/resource/LevelFileFixture.h"

namespace {
namespace Tavik_Chunk_StreamingBackgroundSound_test_scope {

using tools::ChunkWriter;
using System = Tavik_StreamingBackgroundSound_System;

// A node in the tree's in-memory form: six offset bytes, the children, the flags, one unused byte.
struct Node {
    // A volume number when the matching leaf flag is set, otherwise the number of another node.
    uint16_t childA;
    uint16_t childB;
    uint8_t flags;
};
constexpr uint8_t kALeaf = Tavik_AABB_Tree_Node::FLAG_A_IS_LEAF;
constexpr uint8_t kBLeaf = Tavik_AABB_Tree_Node::FLAG_B_IS_LEAF;

// A proper tree over three volumes: node 0 holds node 1 and volume 2, node 1 volumes 0 and 1.
const std::vector<Node> kThreeVolumeTree = {{1, 2, kBLeaf}, {0, 1, kALeaf | kBLeaf}};

// Well formed as it stands: three volumes, a root box and the two nodes that a tree over three
// volumes needs. Tests change just the parts they are about.
struct Sounds {
    uint32_t version = 4;
    std::vector<std::string> files = {"amb\\wind.str", "", "amb\\rain.str"};
    std::optional<int32_t> claimed;  // none: the number of files
    std::vector<Node> tree = kThreeVolumeTree;
    bool rootBox = true;
};

void WriteSounds(ChunkWriter& writer, const Sounds& sounds) {
    // A negative claim keeps its bit pattern through the cast in the header: -3 is written as
    // 0xFFFFFFFD.
    const int32_t count = sounds.claimed.value_or(static_cast<int32_t>(sounds.files.size()));
    // The flags word 5 goes into the header in all versions, though the tests expect it to count
    // from version 3.
    writer.Begin("SBSN", sounds.version, 0,
                 {static_cast<uint32_t>(count), 0x5u, std::bit_cast<uint32_t>(0.75f)});
    writer.String("amb\\default.str");
    if (sounds.version >= 4) writer.U32(0xD1);
    for (size_t i = 0; i < sounds.files.size(); ++i) {
        // Version 0 has one more word in front of a volume; leaving it out would shift all the
        // fields behind it.
        if (sounds.version == 0) writer.U32(0xFFFFFFFF);
        writer.Float(0.5f + static_cast<float>(i));
        for (float value : {-1.0f, 1.0f, -2.0f, 2.0f, -3.0f, 3.0f}) writer.Float(value);
        for (float value : {-10.0f, 10.0f, -20.0f, 20.0f, -30.0f, 30.0f}) writer.Float(value);
        // The orientation comes with version 2 and the mixer with version 4, both between the
        // boxes and the file name.
        if (sounds.version >= 2) writer.Float(0.0f).Float(0.6f).Float(0.0f).Float(0.8f);
        if (sounds.version >= 4) writer.U32(0x100 + static_cast<uint32_t>(i));
        writer.String(sounds.files[i]);
    }
    if (sounds.rootBox) {
        // The same numbers as the outer boxes of the volumes, so the root box encloses them all.
        for (float value : {-10.0f, 10.0f, -20.0f, 20.0f, -30.0f, 30.0f}) writer.Float(value);
    }
    for (const Node& node : sounds.tree) {
        // A node takes 6 + 2 + 2 + 1 + 1 = 12 bytes.
        writer.Padding(6).U16(node.childA).U16(node.childB).U8(node.flags).U8(0);
    }
    writer.End();
}

class BackgroundSoundChunkTest : public LevelFileTest {
protected:
    void SetUp() override {
        LevelFileTest::SetUp();
        System::Initialise();
        Watch("SBSN");
    }
    void TearDown() override {
        System::Shutdown();
        LevelFileTest::TearDown();
    }
};

TEST_F(BackgroundSoundChunkTest, VolumesDefaultsAndTheTreeReachTheStore) {
    ChunkWriter writer;
    WriteSounds(writer, Sounds());
    ASSERT_TRUE(LoadOne(writer));
    EXPECT_EQ(System::s_uFlags, 5u);
    EXPECT_EQ(System::s_fDefaultVolume, 0.75f);
    EXPECT_STREQ(System::s_xDefaultFilename.GetText(), "amb\\default.str");
    EXPECT_EQ(System::s_uDefaultFilenameHash, Tavik_GetHashID("amb\\default.str"));
    EXPECT_EQ(System::s_uDefaultMixer, 0xD1u);
    ASSERT_EQ(System::s_iNumberOfSounds, 3);
    const Tavik_StreamingBackgroundSound& first = System::s_pxSounds[0];
    EXPECT_EQ(first.m_fVolume, 0.5f);
    EXPECT_EQ(first.m_xInnerBox.maxY, 2.0f);
    EXPECT_EQ(first.m_xOuterBox.minZ, -30.0f);
    EXPECT_EQ(first.m_xOrientation.y, 0.6f);
    EXPECT_EQ(first.m_uMixer, 0x100u);
    EXPECT_EQ(first.m_uFilenameHash, Tavik_GetHashID("amb\\wind.str"));
    EXPECT_EQ(System::s_pxSounds[1].m_uFilenameHash, 0u) << "a silent volume has no file";
    EXPECT_EQ(System::s_pxSounds[2].m_fVolume, 2.5f);
    ASSERT_NE(System::s_pxVolumeTree, nullptr);
    // One node fewer than there are volumes.
    EXPECT_EQ(System::s_pxVolumeTree->GetNumNodes(), 2u);
    EXPECT_EQ(System::s_pxVolumeTree->GetRootBox().maxX, 10.0f);
    EXPECT_EQ(System::s_pxVolumeTree->GetNodes()[0].m_uChildA, 1u);
}

TEST_F(BackgroundSoundChunkTest, EachVersionReadsItsFields) {
    struct Case {
        uint32_t version;
        uint32_t flags;
        float orientationW;
        uint32_t mixer;
    };
    for (const Case& c : {Case{0, 0, 1.0f, 0}, Case{1, 0, 1.0f, 0}, Case{2, 0, 0.8f, 0}, Case{3, 5, 0.8f, 0},
                          Case{4, 5, 0.8f, 0x102}}) {
        SCOPED_TRACE(c.version);
        System::Reset();
        Sounds sounds;
        sounds.version = c.version;
        ChunkWriter writer;
        WriteSounds(writer, sounds);
        ASSERT_TRUE(LoadOne(writer));
        ASSERT_EQ(System::s_iNumberOfSounds, 3);
        EXPECT_EQ(System::s_uFlags, c.flags);
        // The last volume is checked because a field missed or read twice in volumes 0 and 1 would
        // move everything behind it. Its volume is 0.5 + 2 and its mixer, in version 4, 0x100 + 2.
        EXPECT_EQ(System::s_pxSounds[2].m_xOrientation.w, c.orientationW);
        EXPECT_EQ(System::s_pxSounds[2].m_uMixer, c.mixer);
        EXPECT_EQ(System::s_pxSounds[2].m_fVolume, 2.5f);
        EXPECT_EQ(System::s_pxSounds[2].m_uFilenameHash, Tavik_GetHashID("amb\\rain.str"));
    }
}

TEST_F(BackgroundSoundChunkTest, ASecondChunkIsIgnoredOnceVolumesAreHeld) {
    ChunkWriter first;
    WriteSounds(first, Sounds());
    ASSERT_TRUE(LoadOne(first));
    Sounds other;
    other.files = {"amb\\other.str"};
    // One volume needs no nodes, so this chunk is well formed and is refused for the volumes
    // already held.
    other.tree = {};
    ChunkWriter second;
    WriteSounds(second, other);
    EXPECT_FALSE(LoadOne(second));
    EXPECT_EQ(System::s_iNumberOfSounds, 3);
    EXPECT_EQ(System::s_pxSounds[0].m_uFilenameHash, Tavik_GetHashID("amb\\wind.str"));
}

TEST_F(BackgroundSoundChunkTest, OneVolumeHasATreeWithoutNodesAndNoVolumesHaveNoTree) {
    Sounds none;
    none.files = {};
    none.tree = {};
    // Without volumes the chunk ends after the default mixer; neither a root box nor nodes follow.
    none.rootBox = false;
    ChunkWriter empty;
    WriteSounds(empty, none);
    ASSERT_TRUE(LoadOne(empty));
    EXPECT_EQ(System::s_iNumberOfSounds, 0);
    EXPECT_EQ(System::s_pxVolumeTree, nullptr);
    EXPECT_EQ(System::s_uDefaultMixer, 0xD1u) << "a chunk without volumes still sets the defaults";

    Sounds one;
    one.files = {"amb\\one.str"};
    // A single volume has no nodes but keeps its root box, since rootBox stays on.
    one.tree = {};
    ChunkWriter writer;
    WriteSounds(writer, one);
    ASSERT_TRUE(LoadOne(writer)) << "a chunk after one without volumes is read";
    EXPECT_EQ(System::s_iNumberOfSounds, 1);
    ASSERT_NE(System::s_pxVolumeTree, nullptr);
    EXPECT_EQ(System::s_pxVolumeTree->GetNumNodes(), 0u);
}

TEST_F(BackgroundSoundChunkTest, MalformedChunksAndBadTreesLeaveTheStoreEmpty) {
    struct Case {
        const char* name;
        Sounds sounds;
    };
    std::vector<Case> cases;
    // Starts from a new Sounds for each case, so the changes do not add up.
    auto Add = [&cases](const char* name, auto change) {
        Sounds sounds;
        change(sounds);
        cases.push_back({name, sounds});
    };
    Add("a negative count", [](Sounds& s) { s.claimed = -3; });
    Add("more volumes claimed than written", [](Sounds& s) { s.claimed = 40; });
    Add("more volumes than a tree can cover", [](Sounds& s) { s.claimed = 65536; });
    // Leaves one node where three volumes need two.
    Add("a node missing", [](Sounds& s) { s.tree.pop_back(); });
    Add("no root box", [](Sounds& s) { s.tree = {}; s.rootBox = false; });
    // Node 0 becomes its own child, and a walk down such a tree would not end.
    Add("a child node not below its parent", [](Sounds& s) { s.tree[0].childA = 0; });
    // Nodes 0 and 1 exist, so 2 is the first number out of range; in the next case volume 3 is the
    // first past volumes 0 to 2.
    Add("a child node outside the tree", [](Sounds& s) { s.tree[0].childA = 2; });
    Add("a leaf outside the volumes", [](Sounds& s) { s.tree[1].childB = 3; });
    // Node 0 now holds volumes 0 and 2, so nothing leads to node 1 and volume 0 has two places.
    // All numbers stay in range, so range checks alone would accept this tree.
    Add("a node that is nobody's child", [](Sounds& s) { s.tree[0] = {0, 2, kALeaf | kBLeaf}; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        System::Reset();
        ChunkWriter writer;
        WriteSounds(writer, c.sounds);
        EXPECT_FALSE(LoadOne(writer));
        EXPECT_EQ(System::s_iNumberOfSounds, 0);
        EXPECT_EQ(System::s_pxSounds, nullptr);
        EXPECT_EQ(System::s_pxVolumeTree, nullptr);
        // The default file name stands ahead of the volumes in the chunk, so a fault found further
        // on must not leave it behind.
        EXPECT_EQ(System::s_uDefaultFilenameHash, 0u);
    }
}

TEST_F(BackgroundSoundChunkTest, ResetFreesTheVolumesAndRestoresTheDefaults) {
    ChunkWriter writer;
    WriteSounds(writer, Sounds());
    ASSERT_TRUE(LoadOne(writer));
    System::Reset();
    EXPECT_EQ(System::s_iNumberOfSounds, 0);
    EXPECT_EQ(System::s_pxVolumeTree, nullptr);
    // The chunk had set 0.75, so 1 shows that the default came back.
    EXPECT_EQ(System::s_fDefaultVolume, 1.0f);
    EXPECT_EQ(System::s_uDefaultFilenameHash, 0u);
    EXPECT_TRUE(System::s_xDefaultFilename.IsNull());
}

}  // namespace Tavik_Chunk_StreamingBackgroundSound_test_scope
}  // namespace
