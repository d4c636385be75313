/*
 * Writes sky box chunks in the layouts of different format versions, loads them through the level
 * file fixture and checks what ends up in the static state of Tavik_Skybox. WriteSky turns a Sky
 * description into the fields the given version carries, LoadOne runs the reader, and the checks
 * look at texture slots, colours, flags and the object list. That state outlives a load, so loops
 * over good cases initialise it again before each one. The tests of malformed chunks, of version 1
 * and of Reset instead load a full sky first and depend on its values still being there.
 */
#include "engine/fx/Tavik_Chunk_SkyBox.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "engine/fx/Tavik_Skybox.h"
#include "tests/engine/resource/LevelFileFixture.h"

namespace {
namespace Tavik_Chunk_SkyBox_test_scope {

using tools::ChunkWriter;

// One object as the chunk stores it. Only x of the position varies, so that a test can tell
// objects apart; WriteSky fixes y at 0 and z at -5. With both hashes zero the reader leaves the
// object out of the list.
struct SkyObject {
    uint32_t shapeHash;
    uint32_t animationHash;
    uint32_t playMode;  // written only with an animation
    uint32_t flags;     // written from version 9
    float x;
};

struct Sky {
    std::vector<std::string> names;  // in file order
    uint32_t cloudWord = 1;          // versions 4 and later
    std::vector<SkyObject> objects;  // versions 7 and later
    float objectRed = 100.0f;        // versions 8 and later
};

// A chunk with every field its version carries.
void WriteSky(ChunkWriter& writer, uint32_t version, const Sky& sky) {
    // The three header words carry the sky colour as raw float bits, because they are written as
    // integers. They are read back as red 10, green 20 and blue 30.
    writer.Begin("SKYB", version, 0,
                 {std::bit_cast<uint32_t>(10.0f), std::bit_cast<uint32_t>(20.0f), std::bit_cast<uint32_t>(30.0f)});
    // A version 1 chunk ends with its header words: no turn, names or objects follow.
    if (version != 1) {
        writer.Float(1.25f);
        for (const std::string& name : sky.names) writer.String(name);
        if (version >= 4) writer.U32(sky.cloudWord);
        if (version >= 7) {
            writer.U32(static_cast<uint32_t>(sky.objects.size()));
            for (const SkyObject& object : sky.objects) {
                writer.Float(object.x).Float(0.0f).Float(-5.0f);
                // Ones at 0, 4 and 8 of the nine floats give the identity matrix.
                for (int i = 0; i < 9; ++i) writer.Float(i % 4 == 0 ? 1.0f : 0.0f);
                writer.U32(object.shapeHash).U32(object.animationHash);
                // The size of an object therefore depends on its content. At version 9 it is 60
                // bytes without an animation and 64 with one, and a reader that misjudges this
                // misreads whatever follows.
                if (object.animationHash != 0) writer.U32(object.playMode);
                if (version >= 9) writer.U32(object.flags);
            }
        }
        if (version >= 8) writer.Float(sky.objectRed).Float(110.0f).Float(120.0f);
        if (version >= 10) writer.String("dropped");
    }
    writer.End();
}

Sky MakeSky(std::vector<std::string> names, uint32_t cloudWord = 1, std::vector<SkyObject> objects = {}) {
    Sky sky;
    sky.names = std::move(names);
    sky.cloudWord = cloudWord;
    sky.objects = std::move(objects);
    return sky;
}

// Each name carries its index in the file, so a slot shows which name was put there.
std::vector<std::string> Names(uint32_t count) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) names.push_back("face" + std::to_string(i) + ".tpl");
    return names;
}

std::string Slot(uint32_t slot) { return Tavik_Skybox::s_axTextureName[slot].GetTextOrEmpty(); }

class SkyBoxChunkTest : public LevelFileTest {
protected:
    void SetUp() override {
        LevelFileTest::SetUp();
        Tavik_Skybox::Initialise();
        Watch("SKYB");
        Watch("SKYB");
    }
    // Undoes SetUp in reverse order: the sky first, then the fixture it was started on.
    void TearDown() override {
        Tavik_Skybox::Shutdown();
        LevelFileTest::TearDown();
    }
};

TEST_F(SkyBoxChunkTest, VersionThreeSwapsTheMiddleNamesAndLeavesTheLastSlotEmpty) {
    ChunkWriter writer;
    // Seven names for eight slots: the third and fourth in the file change places, and nothing is
    // left for slot 7.
    WriteSky(writer, 3, MakeSky(Names(7)));
    ASSERT_TRUE(LoadOne(writer));
    EXPECT_EQ(Slot(0), "face0.tpl");
    EXPECT_EQ(Slot(2), "face3.tpl");
    EXPECT_EQ(Slot(3), "face2.tpl");
    EXPECT_EQ(Slot(6), "face6.tpl") << "version 3 leaves the clouds on";
    EXPECT_EQ(Slot(7), "");
    EXPECT_EQ(Tavik_Skybox::s_fOrientationAroundYAxis, 1.25f);
    EXPECT_EQ(Tavik_Skybox::s_fGreen, 20.0f);
    EXPECT_EQ(Tavik_Skybox::s_fObjectRed, 255.0f) << "the object colour before version 8";
}

TEST_F(SkyBoxChunkTest, EachVersionReadsItsNamesAndTheFieldsBehindThem) {
    struct Case {
        uint32_t version;
        uint32_t names;
        bool swapped;
    };
    // Versions 0 and 11 lie outside the range that has names. They still load, with every slot
    // empty, and version 11 still yields its object and object colour.
    const Case cases[] = {{0, 0, false}, {2, 6, true},  {3, 7, true},  {4, 7, true},   {5, 8, true},
                          {6, 8, false}, {7, 8, false}, {9, 8, false}, {10, 8, false}, {11, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Without this, names or colours from the previous case could satisfy the checks of this
        // one.
        Tavik_Skybox::Initialise();
        Watch("SKYB");
        EXPECT_EQ(Tavik_Chunk_SkyBox::GetNumTextureNames(c.version), c.names);
        ChunkWriter writer;
        WriteSky(writer, c.version, MakeSky(Names(c.names), 1, {{0x1234, 0, 0, 0, 1.0f}}));
        ASSERT_TRUE(LoadOne(writer));
        for (uint32_t slot = 0; slot < Tavik_Skybox::NUM_TEXTURES; ++slot) {
            uint32_t name = slot;
            // Flipping the lowest bit exchanges 2 and 3. A slot whose name index reaches the
            // version's count is expected empty, such as slots 6 and 7 at version 2 with its six
            // names.
            if (c.swapped && (slot == 2 || slot == 3)) name = slot ^ 1u;
            EXPECT_EQ(Slot(slot), name < c.names ? "face" + std::to_string(name) + ".tpl" : "") << slot;
        }
        // The fields behind the names landed where they belong.
        EXPECT_EQ(Tavik_Skybox::GetNumSkyboxObjects(), c.version >= 7 ? 1u : 0u);
        EXPECT_EQ(Tavik_Skybox::s_fObjectRed, c.version >= 8 ? 100.0f : 255.0f);
    }
}

TEST_F(SkyBoxChunkTest, VersionOneEmptiesEverySlotAndTurnsNothing) {
    // Fills the slots and sets the turn to 1.25 first, so that the empty values checked below come
    // from the version 1 chunk and not from SetUp.
    ChunkWriter full;
    WriteSky(full, 10, MakeSky(Names(8)));
    ASSERT_TRUE(LoadOne(full));
    ChunkWriter writer;
    WriteSky(writer, 1, Sky());
    ASSERT_TRUE(LoadOne(writer));
    for (uint32_t slot = 0; slot < Tavik_Skybox::NUM_TEXTURES; ++slot) EXPECT_EQ(Slot(slot), "") << slot;
    EXPECT_EQ(Tavik_Skybox::s_fOrientationAroundYAxis, 0.0f);
}

TEST_F(SkyBoxChunkTest, TheCloudWordDecidesTheCloudSlotsAndTheFlips) {
    struct Case {
        const char* name;
        uint32_t version;
        uint32_t word;
        bool clouds;
        bool backIsFront;
        bool rightIsLeft;
    };
    // Up to version 5 any non-zero word means clouds; from version 6 the word is a set of bits.
    // The value 6 shows the difference: at version 5 it turns the clouds on, while at version 6
    // bit 0 is clear, so they are off, and bits 1 and 2 set the two flips.
    const Case cases[] = {
        {"version 5, word non-zero", 5, 6, true, false, false},
        {"version 5, word zero", 5, 0, false, false, false},
        {"version 6, flags 1", 6, 1, true, false, false},
        {"version 6, flags 6 (no clouds, both flips)", 6, 6, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Skybox::Initialise();
        Watch("SKYB");
        ChunkWriter writer;
        WriteSky(writer, c.version, MakeSky(Names(8), c.word));
        ASSERT_TRUE(LoadOne(writer));
        EXPECT_EQ(Tavik_Skybox::s_bDrawClouds, c.clouds);
        // The chunk holds all eight names whatever the word says, so with the clouds off the last
        // two have to be read past but not kept.
        EXPECT_EQ(Slot(6), c.clouds ? "face6.tpl" : "");
        EXPECT_EQ(Slot(7), c.clouds ? "face7.tpl" : "");
        EXPECT_EQ(Tavik_Skybox::s_bBackTextureIsFrontUpsideDown, c.backIsFront);
        EXPECT_EQ(Tavik_Skybox::s_bRightTextureIsLeftUpsideDown, c.rightIsLeft);
    }
}

TEST_F(SkyBoxChunkTest, SkyObjectsWithAHashJoinTheListWithTheirWords) {
    ChunkWriter writer;
    // The dropped object sits in the middle on purpose. Its play mode and flags must still be
    // consumed, or the third object would be read from the wrong offset.
    WriteSky(writer, 10,
             MakeSky(Names(8), 1,
                     {{0xAAAA, 0, 0, 0x80000000u, 1.0f},  // a static shape
                      {0, 0x5555, 3, 0, 2.0f},            // no hash: dropped
                      {0xBBBB, 0xCCCC, 2, 7, 3.0f}}));     // animated: its play mode follows
    ASSERT_TRUE(LoadOne(writer));
    ASSERT_EQ(Tavik_Skybox::GetNumSkyboxObjects(), 2u);
    const Tavik_Skybox::SkyboxObject* first = Tavik_Skybox::GetSkyboxObject(0);
    const Tavik_Skybox::SkyboxObject* second = Tavik_Skybox::GetSkyboxObject(1);
    EXPECT_EQ(first->m_uShapeHash, 0xAAAAu);
    EXPECT_EQ(first->m_uAnimationHash, 0u);
    EXPECT_EQ(first->m_uFlags, 0x80000000u);
    EXPECT_EQ(first->m_xOffset.x, 1.0f);
    EXPECT_EQ(first->m_xOrientation.m[1][1], 1.0f);
    EXPECT_EQ(second->m_uShapeHash, 0xBBBBu);
    EXPECT_EQ(second->m_uAnimationHash, 0xCCCCu);
    EXPECT_EQ(second->m_iPlayMode, 2);
    EXPECT_EQ(second->m_uFlags, 7u);
    EXPECT_EQ(second->m_xOffset.x, 3.0f);
    EXPECT_EQ(Tavik_Skybox::GetSkyboxObject(2), nullptr);
    EXPECT_EQ(Tavik_Skybox::s_fObjectGreen, 110.0f);

    Tavik_Skybox::ClearSkyboxObjectList();
    EXPECT_EQ(Tavik_Skybox::GetNumSkyboxObjects(), 0u);
}

TEST_F(SkyBoxChunkTest, MalformedChunksLeaveTheSkyAsItWas) {
    ChunkWriter good;
    WriteSky(good, 10, MakeSky(Names(8), 1, {{0xAAAA, 0, 0, 0, 1.0f}}));
    ASSERT_TRUE(LoadOne(good));

    struct Case {
        const char* name;
        ChunkWriter writer;
    };
    std::vector<Case> cases(4);
    cases[0].name = "a name without its end";
    // The second name's five bytes run up to the end of the chunk with no terminator.
    cases[0].writer.Begin("SKYB", 5, 0, {0, 0, 0}).Float(0.0f).String("a.tpl").Bytes("nonul", 5).End();
    cases[1].name = "more objects claimed than the chunk holds";
    cases[1].writer.Begin("SKYB", 7, 0, {0, 0, 0}).Float(0.0f);
    for (const std::string& name : Names(8)) cases[1].writer.String(name);
    // The first word is the cloud word, the second claims 1000 objects, and none follow.
    cases[1].writer.U32(1).U32(1000).End();
    cases[2].name = "an animated object cut before its play mode";
    cases[2].writer.Begin("SKYB", 7, 0, {0, 0, 0}).Float(0.0f);
    for (const std::string& name : Names(8)) cases[2].writer.String(name);
    cases[2].writer.U32(1).U32(1);
    // Twelve floats are the position and the orientation. The animation hash of 6 written after
    // them calls for a play mode, but the chunk ends there.
    for (int i = 0; i < 12; ++i) cases[2].writer.Float(0.0f);
    cases[2].writer.U32(5).U32(6).End();
    cases[3].name = "no object colour";
    cases[3].writer.Begin("SKYB", 8, 0, {0, 0, 0}).Float(0.0f);
    for (const std::string& name : Names(8)) cases[3].writer.String(name);
    // Cloud word, no objects, then only one of the three colour floats.
    cases[3].writer.U32(1).U32(0).Float(1.0f).End();

    // The sky is deliberately not initialised between cases. The bad chunks carry a turn and
    // colours of 0, so a reader that stored anything before it had checked the whole chunk would
    // disturb the 1.25 or the 10.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadOne(c.writer));
        EXPECT_EQ(Slot(0), "face0.tpl");
        EXPECT_EQ(Tavik_Skybox::s_fOrientationAroundYAxis, 1.25f);
        EXPECT_EQ(Tavik_Skybox::GetNumSkyboxObjects(), 1u);
        EXPECT_EQ(Tavik_Skybox::s_fRed, 10.0f);
    }
}

TEST_F(SkyBoxChunkTest, ResetEmptiesNamesAndObjectsButKeepsColours) {
    ChunkWriter writer;
    WriteSky(writer, 10, MakeSky(Names(8), 1, {{0xAAAA, 0, 0, 0, 1.0f}}));
    ASSERT_TRUE(LoadOne(writer));
    Tavik_Skybox::Reset();
    EXPECT_EQ(Slot(0), "");
    EXPECT_EQ(Tavik_Skybox::GetNumSkyboxObjects(), 0u);
    // Colour and turn stay in force after Reset until a later load replaces them.
    EXPECT_EQ(Tavik_Skybox::s_fRed, 10.0f);
    EXPECT_EQ(Tavik_Skybox::s_fOrientationAroundYAxis, 1.25f);
}

}  // namespace Tavik_Chunk_SkyBox_test_scope
}  // namespace
