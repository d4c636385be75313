/*
 * Builds water packet (WTPK) and water control (WTCN) chunks, loads them and checks what reaches
 * the water and texture systems. Packets accumulate in the water system's list, while a control
 * chunk overwrites the one shared s_xEnvController, so a test that loads several control chunks
 * has to restore or recheck it itself. A refused chunk must leave the packet list, the controls
 * and the texture count as they were. The fixture brings the systems up before each test and down
 * after it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "engine/fx/Tavik_Chunk_WaterControl.h"
#include "engine/fx/Tavik_Chunk_WaterPacket.h"
#include "engine/fx/Tavik_Water_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "tests/engine/resource/LevelFileFixture.h"

namespace {
namespace Tavik_Chunk_Water_test_scope {

using tools::ChunkWriter;
using Controls = Tavik_Water_System::Env_Water_Controls;

// Writes one vertex of eight floats, 32 bytes: position, three colour channels on a 0 to 255
// scale, then texture coordinates. Height and red are parameters because the tests probe the
// surface height and the clamping through them.
void WriteVertex(ChunkWriter& writer, float y, float red) {
    writer.Float(1.0f).Float(y).Float(3.0f).Float(red).Float(128.0f).Float(0.0f).Float(0.25f).Float(0.75f);
}

class WaterChunkTest : public LevelFileTest {
protected:
    void SetUp() override {
        LevelFileTest::SetUp();
        // Textures come up before the water system and go down after it, because loading a control
        // chunk registers textures by name.
        Tavik_Texture_Management::Initialise();
        Tavik_Water_System::Initialise();
        Watch("WTPK");
        Watch("WTCN");
    }
    void TearDown() override {
        Tavik_Water_System::Shutdown();
        Tavik_Texture_Management::Shutdown();
        LevelFileTest::TearDown();
    }
};

TEST_F(WaterChunkTest, APacketKeepsItsVerticesModuleAndTheFirstVertexHeight) {
    ChunkWriter writer;
    writer.Begin("WTPK", 0, 0, {4, 3});
    // The first height, -12.5, is neither the lowest nor the highest of the three, so a packet
    // that took the minimum or maximum would fail the height check.
    WriteVertex(writer, -12.5f, 255.0f);
    WriteVertex(writer, -99.0f, 300.0f);
    WriteVertex(writer, 5.0f, -4.0f);
    writer.End();
    ASSERT_TRUE(LoadOne(writer));
    // An ASSERT, because the packet pointer fetched next is dereferenced without a null check.
    ASSERT_EQ(Tavik_Water_System::GetNumberOfWaterPackets(), 1u);
    const Tavik_Water_Packet* packet = Tavik_Water_System::GetWaterPacket(0);
    EXPECT_EQ(packet->m_uModuleIndex, 4u);
    EXPECT_EQ(packet->m_fSurfaceHeight, -12.5f);
    const Tavik_Platform_Water_Packet& list = packet->m_xPlatformPacket;
    ASSERT_EQ(list.GetVertexCount(), 3u);
    EXPECT_EQ(list.GetNumAdded(), 3u);
    // Red is packed into the top byte: 255, 128 and 0 give FF, 80 and 00. The low byte is FF
    // although the chunk carries no fourth channel.
    EXPECT_EQ(list.GetVertices()[0].m_uColour, 0xFF8000FFu);
    EXPECT_EQ(list.GetVertices()[1].m_uColour >> 24, 255u) << "colour channels are clamped";
    EXPECT_EQ(list.GetVertices()[2].m_uColour >> 24, 0u);
    EXPECT_EQ(list.GetVertices()[2].m_fY, 5.0f);
    EXPECT_EQ(list.GetVertices()[2].m_fV, 0.75f);
}

TEST_F(WaterChunkTest, APacketWithoutVerticesHasNoHeight) {
    ChunkWriter writer;
    writer.Begin("WTPK", 0, 0, {0, 0}).End();
    ASSERT_TRUE(LoadOne(writer));
    ASSERT_EQ(Tavik_Water_System::GetNumberOfWaterPackets(), 1u);
    EXPECT_EQ(Tavik_Water_System::GetWaterPacket(0)->m_fSurfaceHeight, Tavik_Water_Packet::NO_HEIGHT);
}

TEST_F(WaterChunkTest, RefusedPacketsLeaveNoPacketBehind) {
    struct Case {
        const char* name;
        uint32_t version;
        uint32_t claimed;
        int written;
    };
    // Each case breaks one thing. In the last, 0x08000001 vertices of 32 bytes come to
    // 0x100000020, which cut to 32 bits is 32, exactly the one vertex written, so a size check
    // done in 32-bit arithmetic would accept the chunk.
    const Case cases[] = {
        {"version 1", 1, 1, 1},
        {"more vertices claimed than written", 0, 3, 2},
        {"a vertex count that would overflow", 0, 0x08000001u, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChunkWriter writer;
        writer.Begin("WTPK", c.version, 0, {0, c.claimed});
        for (int i = 0; i < c.written; ++i) WriteVertex(writer, 1.0f, 1.0f);
        writer.End();
        EXPECT_FALSE(LoadOne(writer));
        EXPECT_EQ(Tavik_Water_System::GetNumberOfWaterPackets(), 0u);
    }
}

TEST_F(WaterChunkTest, ResetFreesThePackets) {
    // Each pass loads another chunk into the same system, so the list has to grow and keep load
    // order: packet 19 must carry module index 19.
    for (int i = 0; i < 20; ++i) {
        ChunkWriter writer;
        writer.Begin("WTPK", 0, 0, {static_cast<uint32_t>(i), 1});
        WriteVertex(writer, 1.0f, 1.0f);
        writer.End();
        ASSERT_TRUE(LoadOne(writer));
    }
    EXPECT_EQ(Tavik_Water_System::GetNumberOfWaterPackets(), 20u);
    EXPECT_EQ(Tavik_Water_System::GetWaterPacket(19)->m_uModuleIndex, 19u);
    Tavik_Water_System::Reset();
    EXPECT_EQ(Tavik_Water_System::GetNumberOfWaterPackets(), 0u);
    EXPECT_EQ(Tavik_Water_System::GetWaterPacket(0), nullptr);
}

TEST_F(WaterChunkTest, ControlsStartAtTheGamesDefaults) {
    const Controls& controls = Tavik_Water_System::s_xEnvController;
    EXPECT_EQ(Tavik_Water_System::s_pxController, &controls);
    EXPECT_FLOAT_EQ(controls.GetFloat(0), 0.15f);
    EXPECT_FLOAT_EQ(controls.GetFloat(9), -6.0f);
    EXPECT_FLOAT_EQ(controls.GetFloat(19), 200.0f);
    EXPECT_EQ(controls.GetFlag(), 1);
    EXPECT_FLOAT_EQ(controls.GetFloat(23), 0.7f);
    EXPECT_EQ(controls.GetSigned(26), 0);
    // An index of -1 means no texture; loaded names give indices from 0 up.
    EXPECT_EQ(controls.GetTextureIndex(0), -1);
    EXPECT_EQ(controls.GetTextureIndex(2), -1);
    EXPECT_FLOAT_EQ(controls.GetFloat(33), -1.4f);
    EXPECT_EQ(controls.GetSigned(34), 14);
    EXPECT_FLOAT_EQ(controls.GetFloat(41), 60.0f);
    EXPECT_FLOAT_EQ(controls.GetFloat(44), 1.0f);
    EXPECT_FLOAT_EQ(controls.GetFloat(45), 1.0f);
}

// Block word k holds 100 + k (the flag byte 77, the unsigned word 0xABCD).
void WriteControl(ChunkWriter& writer, uint32_t version, uint32_t blockBytes, const std::string& firstTexture) {
    // The block size is passed separately from the version, so a version that must be refused can
    // still carry a plausible block.
    writer.Begin("WTCN", version);
    for (uint32_t byte = 0; byte < blockBytes; byte += 4) {
        if (byte == 80) {
            // The flag is a single byte of word 20. The 0xFF filler gives a reader that takes the
            // whole word something other than 77.
            writer.U8(77).Padding(3, 0xFF);
        } else if (byte == 112) {
            // Block word 28 lands in control word 34: control words 24 to 29 have no place in the
            // block, so later ones are shifted by six.
            writer.U32(0xABCD);
        } else {
            writer.Float(100.0f + byte / 4);
        }
    }
    writer.String(firstTexture).String("").String("water_b.tpl").String("dropped");
    writer.End();
}

TEST_F(WaterChunkTest, ControlBlocksFillTheirWordsByVersion) {
    struct Case {
        uint32_t version;
        uint32_t blockBytes;
    };
    // The blocks hold 36, 38 and 40 words, so version 2 reaches control word 43 and version 3
    // reaches word 45.
    for (const Case& c : {Case{1, 144}, Case{2, 152}, Case{3, 160}}) {
        SCOPED_TRACE(c.version);
        // Without this, words that a block does not carry could still hold values from the pass
        // before.
        Tavik_Water_System::s_xEnvController.SetDefaults();
        EXPECT_EQ(Tavik_Chunk_WaterControl::GetBlockSize(c.version), c.blockBytes);
        ChunkWriter writer;
        WriteControl(writer, c.version, c.blockBytes, "water_a.tpl");
        ASSERT_TRUE(LoadOne(writer));
        const Controls& controls = Tavik_Water_System::s_xEnvController;
        EXPECT_EQ(controls.GetFloat(0), 100.0f);
        EXPECT_EQ(controls.GetFloat(19), 119.0f);
        EXPECT_EQ(controls.GetFlag(), 77);
        EXPECT_EQ(controls.GetFloat(23), 123.0f);
        EXPECT_EQ(controls.GetSigned(24), 0) << "words 24 to 29 are not in the block";
        EXPECT_EQ(controls.GetFloat(30), 124.0f);
        EXPECT_EQ(controls.GetSigned(34), 0xABCD);
        EXPECT_EQ(controls.GetFloat(41), 135.0f);
        EXPECT_EQ(controls.GetFloat(42), c.version >= 2 ? 136.0f : 0.0f);
        EXPECT_EQ(controls.GetFloat(45), c.version >= 3 ? 139.0f : 1.0f);
        EXPECT_GE(controls.GetTextureIndex(0), 0);
        EXPECT_EQ(controls.GetTextureIndex(1), -1) << "an empty name gives no texture";
        EXPECT_GE(controls.GetTextureIndex(2), 0);
        EXPECT_NE(controls.GetTextureIndex(0), controls.GetTextureIndex(2));
    }
}

TEST_F(WaterChunkTest, RefusedControlsChangeNothingAndRegisterNoTexture) {
    struct Case {
        const char* name;
        uint32_t version;
        uint32_t blockBytes;
        bool names;
    };
    // Versions 1 to 3 are accepted, so 0 and 4 lie just outside. The short block is 4 bytes under
    // the 160 of version 3, and the last case has a full block but only one name.
    const Case cases[] = {
        {"version 0", 0, 144, true},
        {"version 4", 4, 160, true},
        {"a short block", 3, 156, false},
        {"names missing", 2, 152, false},
    };
    // The first name is present even when the others are missing, so a loader that registered
    // textures while still reading would raise this count.
    const int32_t texturesBefore = Tavik_Texture_Management::NumberOfTextures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChunkWriter writer;
        if (c.names) {
            WriteControl(writer, c.version, c.blockBytes, "refused.tpl");
        } else {
            writer.Begin("WTCN", c.version).Padding(c.blockBytes).String("refused.tpl").End();
        }
        EXPECT_FALSE(LoadOne(writer));
        EXPECT_FLOAT_EQ(Tavik_Water_System::s_xEnvController.GetFloat(0), 0.15f);
        EXPECT_EQ(Tavik_Water_System::s_xEnvController.GetTextureIndex(0), -1);
        EXPECT_EQ(Tavik_Texture_Management::NumberOfTextures, texturesBefore);
    }
}

}  // namespace Tavik_Chunk_Water_test_scope
}  // namespace
