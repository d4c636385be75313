// The wall probe over a small level of flat surfaces: what counts as a wall, where its top is, whether it
// can be climbed onto or vaulted (and from how far), where the run-up ends, and how a hugging character's
// wall normal follows the wall.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_ClientActor_Tolvo_Walls_test_scope {

using namespace player_body_test;

// The probe stores this distance when it finds no wall, and the same value as the height of a wall
// whose top is out of reach. Both are compared exactly.
constexpr float kNoWall = 1.0e30f;
const Tavik_Vector_3 kAhead(0.0f, 0.0f, 1.0f);

// Puts a body at the origin and describes the level as a list of flat surfaces, which each test
// fills before it probes along +z.
class WallProbe : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        m_pxPlayer->GiveBody(Tavik_Vector_3());
    }

    // A wall across the way at z = distance, facing the player, from the floor up to `top` (y points
    // down), and its top surface (none for a top of 0).
    void AddWall(float distance, float top, uint16_t polyFlags) {
        Surface wall{Tavik_Vector_3(0.0f, 0.0f, distance), Tavik_Vector_3(0.0f, 0.0f, -1.0f)};
        // The wall is a sheet 0.02 thick. A distance of 1 and a top of 1 give y from -1 to 5 and z
        // from 0.99 to 1.01. A top of 0 stands for a wall 10 high, with no upper surface in reach.
        wall.bounds = Tavik_Bounding_Box(-5.0f, 5.0f, -(top > 0.0f ? top : 10.0f), 5.0f, distance - 0.01f, distance + 0.01f);
        wall.polyFlags = polyFlags;
        m_pxPlayer->m_axSurfaces.push_back(wall);
        if (top > 0.0f) {
            Surface roof{Tavik_Vector_3(0.0f, -top, 0.0f), Tavik_Vector_3(0.0f, -1.0f, 0.0f)};
            // The roof begins at the wall and runs 2 deep. Its y bounds are so wide that only x
            // and z limit it. It is given no poly flags, so the marking under test sits on the
            // wall alone.
            roof.bounds = Tavik_Bounding_Box(-5.0f, 5.0f, -1.0e6f, 1.0e6f, distance, distance + 2.0f);
            m_pxPlayer->m_axSurfaces.push_back(roof);
        }
    }
    const KX_ClientActor_Tolvo::WallData& Wall() const { return m_pxPlayer->Wall(); }
};

TEST_F(WallProbe, NothingWithinThreeOfThePointHalfAMetreUpIsNoWall) {
    // The wall carries the marking that allows climbing in other tests, so only its distance, just
    // past the reach of 3, can be why it is not found.
    AddWall(3.1f, 1.0f, 0x400);
    m_pxPlayer->DetectWalls(&kAhead);
    EXPECT_EQ(Wall().m_fDistance, kNoWall);
    EXPECT_EQ(Wall().m_fHeight, 0.0f);
    EXPECT_EQ(Wall().m_fMantleHeight, 0.0f);
    EXPECT_EQ(Wall().m_fFarVaultHeight, 0.0f);
    EXPECT_EQ(Wall().m_fNearVaultHeight, 0.0f);
    EXPECT_EQ(m_pxPlayer->GetWallFlags() & KX_ClientActor_Tolvo::kWallFlagFound, 0u);
}

TEST_F(WallProbe, ASurfaceFacingUpByThirtyDegreesOrMoreIsFloorNotWall) {
    // With y pointing down, a normal of (0, -0.5, -0.866) leans upwards by 30 degrees, the sine of
    // which is 0.5. That is exactly on the limit and still counts as floor.
    const float sine = 0.5f;
    const float cosine = std::sqrt(1.0f - sine * sine);
    m_pxPlayer->m_axSurfaces = {Surface{Tavik_Vector_3(0.0f, 0.0f, 1.0f), Tavik_Vector_3(0.0f, -sine, -cosine)}};
    m_pxPlayer->DetectWalls(&kAhead);
    EXPECT_EQ(Wall().m_fDistance, kNoWall) << "30 degrees up";

    // A sine of 0.48 is about 28.7 degrees, just on the wall's side of the limit.
    const float steeper = 0.48f;
    m_pxPlayer->m_axSurfaces = {Surface{Tavik_Vector_3(0.0f, 0.0f, 1.0f),
                                        Tavik_Vector_3(0.0f, -steeper, -std::sqrt(1.0f - steeper * steeper))}};
    m_pxPlayer->DetectWalls(&kAhead);
    // The leaning plane is not at z = 1 where the probe meets it: half a metre up it lies near 1 +
    // 0.48 * 0.5 / 0.877 = 1.27. So the test asks only for a hit within reach.
    EXPECT_LT(Wall().m_fDistance, 3.0f) << "a little less than 30 degrees up is a wall";
}

struct TopRow {
    const char* name;
    float distance;
    float top;  // 0: no top surface
    uint16_t polyFlags;
    // The expected height of the wall's top. kNoWall here means that no top was found.
    float cover;
    float mantle;
    float farVault;
    float nearVault;
    // The expected z of the point where the run-up ends. A negative value leaves it unchecked, for
    // the rows where the wall cannot be climbed or vaulted.
    float ledgeZ;
};

class WallTops : public WallProbe, public ::testing::WithParamInterface<TopRow> {};

TEST_P(WallTops, MeasuresTheTopAndSaysHowTheWallCanBeClimbed) {
    const TopRow& row = GetParam();
    AddWall(row.distance, row.top, row.polyFlags);
    m_pxPlayer->DetectWalls(&kAhead);
    EXPECT_NEAR(Wall().m_fDistance, row.distance, 1.0e-4f);
    EXPECT_EQ(Wall().m_xNormal, Tavik_Vector_3(0.0f, 0.0f, -1.0f));
    if (row.cover >= kNoWall) {
        EXPECT_EQ(Wall().m_fHeight, kNoWall);
    } else {
        EXPECT_NEAR(Wall().m_fHeight, row.cover, 1.0e-4f);
    }
    EXPECT_NEAR(Wall().m_fMantleHeight, row.mantle, 1.0e-4f);
    EXPECT_NEAR(Wall().m_fFarVaultHeight, row.farVault, 1.0e-4f);
    EXPECT_NEAR(Wall().m_fNearVaultHeight, row.nearVault, 1.0e-4f);
    if (row.ledgeZ >= 0.0f) {
        EXPECT_NEAR(Wall().m_xLedgeTarget.z, row.ledgeZ, 1.0e-4f);
    }
    EXPECT_NEAR(Wall().m_xPoint.z, row.distance, 1.0e-4f);
}

// The rows fix the limits from both sides. A top of 3.25 can be climbed onto and 3.4 cannot. A
// vault from 1.0 is near, and from 1.6 it is far. The run-up ends 0.3 before the wall for a mantle
// or a near vault (1.0 - 0.3 = 0.7) and 1.3 before it for a far one (2.0 - 1.3 = 0.7, 1.6 - 1.3 =
// 0.3).
INSTANTIATE_TEST_SUITE_P(
    Walls, WallTops,
    ::testing::Values(
        TopRow{"MantleTop1_0LedgeJustInFront", 1.0f, 1.0f, 0x400, 1.0f, 1.0f, 0.0f, 0.0f, 0.7f},
        TopRow{"VaultFrom2_0IsFarAndRunsOn1_3", 2.0f, 1.0f, 0x200, 1.0f, 0.0f, 1.0f, 0.0f, 0.7f},
        TopRow{"VaultFrom1_0IsNear", 1.0f, 1.0f, 0x200, 1.0f, 0.0f, 0.0f, 1.0f, 0.7f},
        TopRow{"VaultFrom1_6IsFar", 1.6f, 1.2f, 0x600, 1.2f, 0.0f, 1.2f, 0.0f, 0.3f},
        TopRow{"Top3_4GivesCoverOnly", 1.0f, 3.4f, 0x400, 3.4f, 0.0f, 0.0f, 0.0f, -1.0f},
        TopRow{"Top3_25StillClimbs", 1.0f, 3.25f, 0x400, 3.25f, 3.25f, 0.0f, 0.0f, 0.7f},
        TopRow{"NoTopWithin3_5", 1.0f, 0.0f, 0x400, kNoWall, 0.0f, 0.0f, 0.0f, -1.0f},
        TopRow{"MeasuredTopOnly", 1.0f, 1.0f, 0x100, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f}),
    [](const ::testing::TestParamInfo<TopRow>& info) { return std::string(info.param.name); });

TEST_F(WallProbe, AnUnmarkedWallKeepsTheLastCoverHeight) {
    AddWall(1.0f, 1.0f, 0x400);
    m_pxPlayer->DetectWalls(&kAhead);
    ASSERT_NEAR(Wall().m_fHeight, 1.0f, 1.0e-4f);
    // The first wall's roof must go too, or it could still be measured behind the nearer wall.
    m_pxPlayer->m_axSurfaces.clear();
    AddWall(0.5f, 2.0f, 0);
    m_pxPlayer->DetectWalls(&kAhead);
    EXPECT_NEAR(Wall().m_fDistance, 0.5f, 1.0e-4f);
    // The new wall is 2 high but carries no flags, so its top is not measured and the old 1.0
    // stays, while the distance and the mantle height are those of the new wall.
    EXPECT_NEAR(Wall().m_fHeight, 1.0f, 1.0e-4f);
    EXPECT_EQ(Wall().m_fMantleHeight, 0.0f);
}

TEST_F(WallProbe, AHuggingCharactersNormalFollowsATurningWallAndKeepsItsValueWhenTheWallIsGone) {
    AddWall(0.4f, 0.0f, 0);
    m_pxPlayer->DetectWalls(&kAhead);
    const Tavik_Vector_3 before = Wall().m_xNormal;
    ASSERT_EQ(before, Tavik_Vector_3(0.0f, 0.0f, -1.0f));

    // Set only after the first probe, which took the wall's normal over whole. From here on the
    // normal is eased towards the wall's instead.
    m_pxPlayer->SetHugging(true);
    const float angle = 0.5f;
    const Tavik_Vector_3 turned(-std::sin(angle), 0.0f, -std::cos(angle));
    m_pxPlayer->m_axSurfaces = {Surface{Tavik_Vector_3(0.0f, 0.0f, 0.4f), turned}};
    m_pxPlayer->DetectWalls(&kAhead);
    // The normal covers this share of the remaining difference in a frame, at a rate of 8 per
    // second. The expected value is the plain blend, not brought back to unit length.
    const float step = 8.0f * kFrame;
    const Tavik_Vector_3 expected = before + (turned - before) * step;
    EXPECT_NEAR(Wall().m_xNormal.x, expected.x, 1.0e-5f);
    EXPECT_NEAR(Wall().m_xNormal.z, expected.z, 1.0e-5f);

    // No wall this frame: the normal neither vanishes nor shrinks.
    const Tavik_Vector_3 held = Wall().m_xNormal;
    m_pxPlayer->m_axSurfaces.clear();
    m_pxPlayer->DetectWalls(&kAhead);
    EXPECT_EQ(Wall().m_fDistance, kNoWall);
    // An exact comparison, since even a small step towards zero in a frame without a wall would be
    // wrong.
    EXPECT_EQ(Wall().m_xNormal, held);
}

}  // namespace KX_ClientActor_Tolvo_Walls_test_scope
}  // namespace
