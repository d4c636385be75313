// The material store: 500 slots named by ids 1000..1499, the per-file conversion list, reset, and the
// collision flags a material gives its polygons.
#include "engine/render/Tavik_Material_System.h"

#include <gtest/gtest.h>

#include "engine/render/Tavik_Texture_Management.h"

namespace {
namespace Tavik_Material_System_test_scope {

using MS = Tavik_Material_System;

// Each test starts with an empty store, so the first material it makes gets id 1000.
class MaterialStore : public testing::Test {
protected:
    void SetUp() override { MS::Initialise(); }
    void TearDown() override { MS::Shutdown(); }
};

TEST_F(MaterialStore, FiveHundredSlotsGiveIds1000To1499ThenMinusOne) {
    // One entry more than there are slots, so file index 500 lies inside the list and its -1 is
    // not merely the answer for an index out of range.
    MS::NewConversionList(501);
    for (int32_t index = 0; index < MS::MAX_MATERIALS; ++index) {
        ASSERT_EQ(MS::CreateMaterial(index), MS::FIRST_ID + index);
    }
    EXPECT_EQ(MS::CreateMaterial(500), -1);
    EXPECT_EQ(MS::ConvertIndex(0), 1000);
    EXPECT_EQ(MS::ConvertIndex(499), 1499);
    EXPECT_EQ(MS::ConvertIndex(500), -1) << "a failed creation enters -1";
}

TEST_F(MaterialStore, ANewMaterialHasNoTexturesNoFlagsAndWhiteSpecular) {
    const int32_t id = MS::CreateMaterial(0);
    const Tavik_Material* material = MS::GetMaterial(id);
    ASSERT_NE(material, nullptr);
    // -1 marks an empty layer; 0 is not used for that.
    for (int32_t texture : material->m_aiTextureIDs) {
        EXPECT_EQ(texture, -1);
    }
    EXPECT_EQ(material->m_uFlags, 0u);
    EXPECT_EQ(material->m_uSurface, 0u);
    EXPECT_EQ(material->m_uTextureAnimationHash, 0u);
    EXPECT_EQ(material->m_uSpecularColour, 0xFFFFFFFFu);
    // The load groups run parallel to the slots, so the index is the id less 1000. A new material
    // records the reset group current when it was made.
    EXPECT_EQ(MS::s_piLoadGroups[id - MS::FIRST_ID], static_cast<int32_t>(Tavik_Texture_Management::s_uCurResetGroup));
}

TEST_F(MaterialStore, LookupsOutsideTheUsedSlotsGiveNothing) {
    // File index -1 makes a material without a conversion entry, so no list is needed here.
    const int32_t id = MS::CreateMaterial(-1);
    ASSERT_EQ(id, 1000);
    MS::GetMaterial(id)->m_aiTextureIDs[1] = 42;
    struct Case {
        int32_t id;
        bool found;
    };
    // 1001 and 1499 lie in the id range but name slots not in use, and must fail just like 999 and
    // 1500 outside it.
    const Case cases[] = {{-1, false}, {0, false}, {999, false}, {1000, true}, {1001, false}, {1499, false}, {1500, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(MS::GetMaterial(c.id) != nullptr, c.found) << c.id;
    }
    EXPECT_EQ(MS::GetTextureID(id, 1), 42);
    EXPECT_EQ(MS::GetTextureID(id, 2), -1) << "only layers 0 and 1";
    EXPECT_EQ(MS::GetTextureID(-1, 0), -1);
}

TEST_F(MaterialStore, ConversionEntriesAreWrittenAndReadOnlyInsideTheList) {
    MS::NewConversionList(3);
    for (int32_t index = 0; index < 3; ++index) {
        EXPECT_EQ(MS::ConvertIndex(index), -1) << "unfilled entries are no material";
    }
    // Ids follow the order of creation, not the file index. These two calls take slots 0 and 1
    // without touching the list, so file index 1 then maps to 1002.
    EXPECT_EQ(MS::CreateMaterial(3), 1000) << "a file number outside the list still makes a material";
    EXPECT_EQ(MS::CreateMaterial(-5), 1001);
    EXPECT_EQ(MS::CreateMaterial(1), 1002);
    struct Case {
        int32_t fileIndex;
        int32_t id;
    };
    const Case cases[] = {{-1, -1}, {-2, -1}, {0, -1}, {1, 1002}, {2, -1}, {3, -1}, {1000, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(MS::ConvertIndex(c.fileIndex), c.id) << c.fileIndex;
    }
    // A new list replaces the old one; with no entries, even index 0 is outside it.
    MS::NewConversionList(0);
    EXPECT_EQ(MS::ConvertIndex(0), -1);
}

TEST_F(MaterialStore, ResetFreesEverySlotAndTheList) {
    MS::NewConversionList(2);
    const int32_t first = MS::CreateMaterial(0);
    MS::CreateMaterial(1);
    MS::Reset();
    EXPECT_EQ(MS::GetMaterial(first), nullptr);
    EXPECT_EQ(MS::GetMaterial(first + 1), nullptr);
    EXPECT_EQ(MS::ConvertIndex(0), -1);
    EXPECT_EQ(MS::s_iConversionArraySize, 0);
    // The list is gone after the reset, yet a material can still be made.
    EXPECT_EQ(MS::CreateMaterial(0), 1000) << "slots are handed out from 0 again";
}

TEST_F(MaterialStore, NothingIsMadeBeforeInitialiseOrAfterShutdown) {
    // Undoes SetUp's Initialise. TearDown calls Shutdown once more, so a second call in a row has
    // to be harmless.
    MS::Shutdown();
    EXPECT_EQ(MS::CreateMaterial(0), -1);
    EXPECT_EQ(MS::GetMaterial(1000), nullptr);
    EXPECT_EQ(MS::GetCollisionPolyFlags(1000), 0);
}

TEST_F(MaterialStore, CollisionFlagsComeFromTheThreeMaterialBits) {
    struct Case {
        uint32_t materialFlags;
        uint16_t polyFlags;
    };
    // Each of three material bits maps to one polygon bit, and they combine freely: 0x00680000 is
    // 0x00080000 + 0x00200000 + 0x00400000 and gives 0x2 + 0x4 + 0x8 = 0xE. The last case sets all
    // the others to show that none leaks through.
    const Case cases[] = {
        {0, 0},
        {0x00080000u, 0x2},
        {0x00200000u, 0x4},
        {0x00400000u, 0x8},
        {0x00680000u, 0xE},
        {0xFF97FFFFu, 0},  // every other bit
    };
    for (const Case& c : cases) {
        // Materials of earlier cases stay in the store, so the six cases use ids 1000 to 1005 and
        // 1499 is still unused at the end.
        const int32_t id = MS::CreateMaterial(-1);
        ASSERT_NE(id, -1);
        MS::GetMaterial(id)->m_uFlags = c.materialFlags;
        EXPECT_EQ(MS::GetCollisionPolyFlags(id), c.polyFlags) << std::hex << c.materialFlags;
        // A material naming an animation that is not loaded answers with its plain flags.
        MS::GetMaterial(id)->m_uTextureAnimationHash = 0x1234u;
        EXPECT_EQ(MS::GetCollisionPolyFlags(id), c.polyFlags) << std::hex << c.materialFlags;
    }
    // An id without a material gives no flags, the same answer as a material with none of the
    // three bits.
    EXPECT_EQ(MS::GetCollisionPolyFlags(-1), 0);
    EXPECT_EQ(MS::GetCollisionPolyFlags(1499), 0);
}

}  // namespace Tavik_Material_System_test_scope
}  // namespace
