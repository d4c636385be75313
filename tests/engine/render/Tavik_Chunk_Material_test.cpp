// The texture-name, texture-flag and material chunks together: the conversion lists they build and
// read, the fields each version carries, and what happens when the material store runs out.
#include "engine/render/Tavik_Chunk_Material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "tests/engine/render/ResourceChunkFixture.h"
#include "tools/lib/ResourceChunkWriter.h"

namespace {
namespace Tavik_Chunk_Material_test_scope {

using tools::ChunkWriter;
using tools::MaterialRecord;
using tools::ResourceChunkWriter;
using MS = Tavik_Material_System;
using TM = Tavik_Texture_Management;

// The hash leaves out the extension, so "b" finds a texture registered as "b.tga". A name that is
// not registered gives a negative index, which is why callers check it before using it on an
// array.
int32_t TextureIndex(const char* name) { return TM::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(name)); }

using MaterialChunks = ResourceChunkTest;

// A chunk numbers its textures from 0, and the conversion list turns such a number into an index
// of the texture store. Versions below 3 also make a material for each name and fill the material
// list, so that number 1 leads to a material showing texture 1.
TEST_F(MaterialChunks, TextureNamesBeforeVersion3MakeOneMaterialPerTexture) {
    // Version 4 and later read as version 3, the newest this reader knows.
    for (uint32_t version : {0u, 2u, 3u, 4u, 9u}) {
        // Materials made by the earlier versions would otherwise still be in the store in the
        // rounds for version 3 and above.
        MS::Reset();
        ChunkWriter writer;
        ResourceChunkWriter::TextureNames(writer, {"a.tga", "b.tga"}, version);
        ASSERT_TRUE(Load(writer)) << version;
        // The second name is checked because a list that stuck at its first entry would still pass
        // with number 0.
        const int32_t b = TextureIndex("b");
        ASSERT_GE(b, 0);
        EXPECT_EQ(TM::ConvertIndex(1), b);
        if (version < 3) {
            const Tavik_Material* material = MS::GetMaterial(MS::ConvertIndex(1));
            ASSERT_NE(material, nullptr) << version;
            EXPECT_EQ(material->m_aiTextureIDs[0], b);
            EXPECT_EQ(material->m_aiTextureIDs[1], -1);
        } else {
            EXPECT_EQ(MS::GetMaterial(1000), nullptr) << "version 3 leaves materials to the material chunk";
        }
    }
}

TEST_F(MaterialChunks, TextureNamesThatCouldLeaveTheDiscFolderAreNotRegistered) {
    ChunkWriter writer;
    // The first name climbs out of the folder and the third starts at a drive. Both keep their
    // number in the list as -1, so the name between them is still number 1.
    ResourceChunkWriter::TextureNames(writer, {"..\\..\\etc\\passwd", "ok.tga", "C:\\boot.tga"}, 2);
    ASSERT_TRUE(Load(writer));
    EXPECT_EQ(TM::NumberOfTextures, 1);
    EXPECT_EQ(TM::ConvertIndex(0), -1);
    EXPECT_EQ(TM::ConvertIndex(1), TextureIndex("ok"));
    // A material is made even for a refused name, without a texture, so material numbers stay in
    // step with the names.
    ASSERT_NE(MS::GetMaterial(MS::ConvertIndex(0)), nullptr);
    EXPECT_EQ(MS::GetMaterial(MS::ConvertIndex(0))->m_aiTextureIDs[0], -1);
}

// The word 0x80015E87 splits into 0x80010000 and 0x00005E87. Version 0 leaves the first part with
// the texture and moves the second to the material made for it; from version 1 on the whole word
// stays with the texture.
TEST_F(MaterialChunks, Version0TextureFlagsMoveTheMaterialBitsToTheMaterial) {
    struct Case {
        uint32_t version;
        uint32_t materialFlags;
        uint32_t textureFlags;
    };
    const Case cases[] = {
        {0, 0x00005E87u, 0x80000000u | 0x00010000u},
        {1, 0, 0x80000000u | 0x00010000u | 0x00005E87u},
        {2, 0, 0x80000000u | 0x00010000u | 0x00005E87u},  // newer versions read as version 1
    };
    for (const Case& c : cases) {
        // Starts each round with an empty texture store, so flags set in the round before cannot
        // satisfy this one.
        TM::Shutdown();
        TM::Initialise();
        MS::Reset();
        ChunkWriter writer;
        // Version 2 is needed here: it makes the materials that version 0 of the flag chunk moves
        // its bits into.
        ResourceChunkWriter::TextureNames(writer, {"a.tga", "b.tga"}, 2);
        ResourceChunkWriter::TextureFlags(writer, {0, 0x80015E87u}, c.version);
        ASSERT_TRUE(Load(writer)) << c.version;
        const int32_t b = TextureIndex("b");
        ASSERT_GE(b, 0);
        EXPECT_EQ(TM::TextureFlags[b], c.textureFlags) << c.version;
        EXPECT_EQ(TM::TextureFlags[TextureIndex("a")], 0u);
        EXPECT_EQ(MS::GetMaterial(MS::ConvertIndex(1))->m_uFlags, c.materialFlags) << c.version;
    }
}

TEST_F(MaterialChunks, TextureFlagsBeyondTheConversionListReachNoTexture) {
    ChunkWriter writer;
    ResourceChunkWriter::TextureNames(writer, {"a.tga"});
    // Three flag words follow a single name, so only the first has a texture to go to.
    ResourceChunkWriter::TextureFlags(writer, {0x1, 0x2, 0x4});
    ASSERT_TRUE(Load(writer));
    const int32_t a = TextureIndex("a");
    EXPECT_EQ(TM::TextureFlags[a], 0x1u) << "numbers 1 and 2 would convert to texture 0, which is a";
}

// The same record is written in every version and each row lists what must arrive. Version 1 adds
// the surface, 2 the second layer, 3 the second texture of both layers, 4 the animation hash, 5
// the third textures and 6 the specular colour. A field that a version lacks must keep the value a
// material is created with.
TEST_F(MaterialChunks, EachMaterialVersionReadsItsFieldsAndConvertsTextureNumbers) {
    MaterialRecord record;
    // The slots run by texture first and layer second: slot 0 and 1 take the first number of
    // layers 0 and 1, slot 2 and 3 the second, slot 4 and 5 the third. Slot 4 is therefore number
    // 2 and slot 5 is none.
    record.layers[0] = {0, 1, 2};
    record.layers[1] = {2, 1, 0xFFFFFFFFu};
    record.flags = 0x00080002u;
    record.surface = 0x05000000u;
    record.textureAnimationHash = 0xABCDu;
    record.specularColour = 0x80FF0000u;
    struct Case {
        uint32_t version;
        int32_t textures[6];  // file numbers; converted below
        uint32_t surface;
        uint32_t animationHash;
        uint32_t specular;
    };
    const Case cases[] = {
        {0, {0, -1, -1, -1, -1, -1}, 0, 0, 0xFFFFFFFFu},
        {1, {0, -1, -1, -1, -1, -1}, 0x05000000u, 0, 0xFFFFFFFFu},  // one layer: layer 1 keeps creation's -1
        {2, {0, 2, -1, -1, -1, -1}, 0x05000000u, 0, 0xFFFFFFFFu},
        {3, {0, 2, 1, 1, -1, -1}, 0x05000000u, 0, 0xFFFFFFFFu},
        {4, {0, 2, 1, 1, -1, -1}, 0x05000000u, 0xABCDu, 0xFFFFFFFFu},
        {5, {0, 2, 1, 1, 2, -1}, 0x05000000u, 0xABCDu, 0xFFFFFFFFu},
        {6, {0, 2, 1, 1, 2, -1}, 0x05000000u, 0xABCDu, 0x80FF0000u},
        {7, {0, 2, 1, 1, 2, -1}, 0x05000000u, 0xABCDu, 0x80FF0000u},  // newer versions read as version 6
    };
    for (const Case& c : cases) {
        TM::Shutdown();
        TM::Initialise();
        MS::Reset();
        ChunkWriter writer;
        // The three names give the file numbers 0 to 2 something to convert to.
        ResourceChunkWriter::TextureNames(writer, {"t0.tga", "t1.tga", "t2.tga"});
        ResourceChunkWriter::Materials(writer, {record}, c.version);
        ASSERT_TRUE(Load(writer)) << c.version;
        const Tavik_Material* material = MS::GetMaterial(MS::ConvertIndex(0));
        ASSERT_NE(material, nullptr) << c.version;
        for (int slot = 0; slot < 6; ++slot) {
            const int32_t expected = c.textures[slot] < 0 ? -1 : TextureIndex(("t" + std::to_string(c.textures[slot])).c_str());
            EXPECT_EQ(material->m_aiTextureIDs[slot], expected) << "version " << c.version << " slot " << slot;
        }
        EXPECT_EQ(material->m_uFlags, 0x00080002u);
        EXPECT_EQ(material->m_uSurface, c.surface) << c.version;
        EXPECT_EQ(material->m_uTextureAnimationHash, c.animationHash) << c.version;
        EXPECT_EQ(material->m_uSpecularColour, c.specular) << c.version;
        // The collision flags come from the material's flags: of 0x00080002 only the 0x2 is left.
        EXPECT_EQ(MS::GetCollisionPolyFlags(MS::ConvertIndex(0)), 0x2);
    }
}

TEST_F(MaterialChunks, TextureNumbersOutsideTheListGiveNoTexture) {
    MaterialRecord record;
    record.layers[0].textureA = 7;
    // As a signed number this is negative, so a test against the upper end of the list alone would
    // let it through.
    record.layers[1].textureA = 0x80000000u;
    ChunkWriter writer;
    ResourceChunkWriter::TextureNames(writer, {"t0.tga"});
    ResourceChunkWriter::Materials(writer, {record});
    ASSERT_TRUE(Load(writer));
    const Tavik_Material* material = MS::GetMaterial(MS::ConvertIndex(0));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->m_aiTextureIDs[0], -1) << "not texture 0";
    EXPECT_EQ(material->m_aiTextureIDs[1], -1);
}

TEST_F(MaterialChunks, WhenTheStoreRunsOutTheRestOfTheListIsNoMaterial) {
    // Fills all but two places, 0 to 1497, so the five records that follow meet a store that is
    // full after the second.
    MS::NewConversionList(MS::MAX_MATERIALS - 2);
    for (int32_t index = 0; index < MS::MAX_MATERIALS - 2; ++index) {
        MS::CreateMaterial(index);
    }
    ChunkWriter writer;
    ResourceChunkWriter::Materials(writer, std::vector<MaterialRecord>(5));
    // Running out is not an error for the file: the load succeeds and the last three numbers
    // convert to -1.
    ASSERT_TRUE(Load(writer));
    const int32_t expected[] = {1498, 1499, -1, -1, -1};
    for (int32_t index = 0; index < 5; ++index) {
        EXPECT_EQ(MS::ConvertIndex(index), expected[index]) << index;
    }
}

TEST_F(MaterialChunks, MaterialNamesAreSkipped) {
    ChunkWriter writer;
    // The names chunk stands in front, so the materials are only found if exactly its length is
    // skipped.
    ResourceChunkWriter::MaterialNames(writer, 2, {1, 2, 3, 4});
    ResourceChunkWriter::Materials(writer, {MaterialRecord()});
    ASSERT_TRUE(Load(writer));
    EXPECT_NE(MS::GetMaterial(MS::ConvertIndex(0)), nullptr);
}

}  // namespace Tavik_Chunk_Material_test_scope
}  // namespace
