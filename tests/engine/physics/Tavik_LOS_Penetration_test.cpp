// Penetrating line of sight: level hits one after another with their stopping power, the caps on
// level hits and on range, and entity hits slotted in by distance.
#include "engine/physics/Tavik_LOS_Penetration.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_Penetration.h"
#include "tests/engine/physics/LOSTestSupport.h"

namespace {
namespace Tavik_LOS_Penetration_test_scope {

using los_test::kAlongX;
using los_test::kRayY;
using los_test::kRayZ;
using los_test::SphereRenderable;
using los_test::Wall;

// Rules with one stopping power for every level surface and one for every entity.
class FixedRules : public Tavik_Penetration {
public:
    // The defaults keep the range cap out of play: a test that gives only the two powers gets
    // 1.0e9 units after the threshold, far beyond its walls.
    FixedRules(float fLevelPower, float fEntityPower, float fThreshold = 1.0f, float fRangeAfterLevel = 1.0e9f)
        : m_fLevelPower(fLevelPower),
          m_fEntityPower(fEntityPower),
          m_fThreshold(fThreshold),
          m_fRangeAfterLevel(fRangeAfterLevel) {}
    // Level hits are priced by material through this overload, entity hits by record and
    // classification through the next. Both ignore their arguments, so every hit of one kind adds
    // the same amount and the total can be worked out by hand.
    float GetStoppingPower(int16_t /*sMaterial*/) const override { return m_fLevelPower; }
    float GetStoppingPower(const Tavik_LOS_OutputData& /*xOutput*/, uint16_t /*uClassification*/) const override {
        return m_fEntityPower;
    }
    float GetThresholdBeforeMaxDistanceKicksIn() const override { return m_fThreshold; }
    float GetMaxDistanceAfterEnvironmentImpact() const override { return m_fRangeAfterLevel; }

private:
    float m_fLevelPower;
    float m_fEntityPower;
    float m_fThreshold;
    float m_fRangeAfterLevel;
};

// A cast leaves its answer in statics of Tavik_LOS_Penetration, so the helpers need no object, and
// they have to run after one cast and before the next.
class Penetration : public los_test::LOSEntityWorld {
protected:
    static std::vector<float> HitDistances() {
        std::vector<float> xDistances;
        for (int32_t iHit = 0; iHit < Tavik_LOS_Penetration::s_iNumHits; ++iHit) {
            const Tavik_LOS_OutputData* const pxHit = Tavik_LOS_Penetration::GetHit(iHit);
            EXPECT_NE(pxHit, nullptr) << iHit;
            // A null record becomes -1, so the list keeps one entry per counted hit and the fault
            // shows up as a wrong distance, not as a crash.
            xDistances.push_back(pxHit != nullptr ? pxHit->m_fDistance : -1.0f);
        }
        return xDistances;
    }
    static void ExpectDistances(const std::vector<float>& xExpected) {
        const std::vector<float> xActual = HitDistances();
        // Checked first because the loop indexes xActual by the expected size. ASSERT_EQ leaves
        // only this helper, so the calling test carries on after a mismatch.
        ASSERT_EQ(xActual.size(), xExpected.size());
        for (size_t uHit = 0; uHit < xExpected.size(); ++uHit) {
            EXPECT_NEAR(xActual[uHit], xExpected[uHit], 1e-3f) << "hit " << uHit;
        }
    }
};

TEST_F(Penetration, ThroughThreeWallsUntilThePowerIsSpent) {
    Load({Wall(5.0f), Wall(10.0f), Wall(15.0f), Wall(20.0f)});
    const FixedRules xRules(0.4f, 1.0f);
    const Tavik_LOS_InputData xInput = Ray();
    const Tavik_Vector_3 xOrigin = xInput.m_xOrigin;
    Tavik_LOS_Penetration::TestAgainstEnvironment(&xInput, xRules);

    // 0.4 + 0.4 + 0.4 reaches 1 at the third wall; distances count from the first origin.
    ExpectDistances({5.0f, 10.0f, 15.0f});
    EXPECT_NEAR(Tavik_LOS_Penetration::s_fMaxDistance, 15.0f, 1e-3f);
    // The walls were loaded nearest first, so hit number and module index agree.
    for (int32_t iHit = 0; iHit < 3; ++iHit) {
        EXPECT_TRUE(Tavik_LOS_Penetration::GetHit(iHit)->m_bHitEnvironment);
        EXPECT_EQ(Tavik_LOS_Penetration::GetHit(iHit)->m_iModule, iHit);
    }
    // The caller's request is not advanced.
    los_test::ExpectVector(xInput.m_xOrigin, xOrigin);
}

TEST_F(Penetration, DefaultRulesStopAtTheFirstWall) {
    Load({Wall(5.0f), Wall(10.0f)});
    // The rules are used as the base class gives them: one wall is enough to stop the shot, and
    // the wall at 10 must not be recorded.
    const Tavik_Penetration xRules;
    const Tavik_LOS_InputData xInput = Ray();
    Tavik_LOS_Penetration::TestAgainstEverything(&xInput, xRules);
    ExpectDistances({5.0f});
    EXPECT_NEAR(Tavik_LOS_Penetration::s_fMaxDistance, 5.0f, 1e-4f);
}

TEST_F(Penetration, WeakShotKeepsItsRemainingReach) {
    Load({Wall(5.0f)});
    const FixedRules xRules(0.4f, 1.0f);
    Tavik_LOS_InputData xInput;
    // With a reach of 30 the expected end is 5 + (30 - 5.01) = 29.99. The missing 0.01 is spent in
    // getting past the wall, and the tolerance of 0.001 is fine enough to tell 29.99 from 30.
    xInput.Initialise({0, kRayY, kRayZ}, kAlongX, 999, 30.0f);
    Tavik_LOS_Penetration::TestAgainstEnvironment(&xInput, xRules);
    ExpectDistances({5.0f});
    // The wall's own distance, plus what the ray had left past it.
    EXPECT_NEAR(Tavik_LOS_Penetration::s_fMaxDistance, 5.0f + (30.0f - 5.01f), 1e-3f);
}

TEST_F(Penetration, RangeIsCappedOnceLevelPowerPassesTheThreshold) {
    Load({Wall(5.0f), Wall(10.0f)});
    // After the first wall (0.4 > 0.3) only 3 more units: the wall at 10 is out of reach.
    const FixedRules xRules(0.4f, 1.0f, 0.3f, 3.0f);
    const Tavik_LOS_InputData xInput = Ray();
    Tavik_LOS_Penetration::TestAgainstEnvironment(&xInput, xRules);
    ExpectDistances({5.0f});
    // The wall at 5 plus the 3 units still allowed.
    EXPECT_NEAR(Tavik_LOS_Penetration::s_fMaxDistance, 8.0f, 1e-3f);

    // Below the threshold the range is not capped.
    const FixedRules xLenient(0.4f, 1.0f, 0.5f, 3.0f);
    // The same request is cast again and the hit list starts afresh, so two hits are expected, not
    // three. After the first wall 0.4 is still below 0.5; the second brings 0.8, too late to hide
    // the wall at 10.
    Tavik_LOS_Penetration::TestAgainstEnvironment(&xInput, xLenient);
    ExpectDistances({5.0f, 10.0f});
}

TEST_F(Penetration, SeventhLevelHitStopsTheShot) {
    std::vector<tools::LevelModule> xWalls;
    // Nine walls, at 5 to 45, are two more than can be recorded, so it is the limit that ends the
    // cast and not a lack of walls.
    for (int iWall = 1; iWall <= 9; ++iWall) {
        xWalls.push_back(Wall(5.0f * static_cast<float>(iWall)));
    }
    Load(xWalls);
    const FixedRules xRules(0.0f, 0.0f);
    const Tavik_LOS_InputData xInput = Ray();
    Tavik_LOS_Penetration::TestAgainstEnvironment(&xInput, xRules);
    ASSERT_EQ(Tavik_LOS_Penetration::s_iNumHits, Tavik_LOS_Penetration::MAX_ENVIRONMENT_HITS);
    // The rules give every wall 0, so this 1.0 comes from the cast itself, which makes the last
    // permitted level hit a stopping one. Index 6 and the distance 35 (7 times 5) are written for
    // a limit of seven and have to change along with MAX_ENVIRONMENT_HITS.
    EXPECT_EQ(Tavik_LOS_Penetration::g_afStoppingPower[6], 1.0f);
    EXPECT_NEAR(Tavik_LOS_Penetration::s_fMaxDistance, 35.0f, 1e-3f);
}

TEST_F(Penetration, NothingHitKeepsTheFullReachAndNoInputNone) {
    const Tavik_Penetration xRules;
    Tavik_LOS_InputData xInput;
    xInput.Initialise({0, kRayY, kRayZ}, kAlongX, 999, 40.0f);
    Tavik_LOS_Penetration::TestAgainstEverything(&xInput, xRules);
    EXPECT_EQ(Tavik_LOS_Penetration::s_iNumHits, 0);
    EXPECT_EQ(Tavik_LOS_Penetration::s_fMaxDistance, 40.0f);
    EXPECT_EQ(Tavik_LOS_Penetration::GetHit(0), nullptr);

    // The cast before this one left a reach of 40, so the 0 below shows that a null request clears
    // the old result.
    Tavik_LOS_Penetration::TestAgainstEverything(nullptr, xRules);
    EXPECT_EQ(Tavik_LOS_Penetration::s_iNumHits, 0);
    EXPECT_EQ(Tavik_LOS_Penetration::s_fMaxDistance, 0.0f);
    EXPECT_EQ(Tavik_LOS_Penetration::GetHit(-1), nullptr);
}

TEST_F(Penetration, EntityNearerThanTheWallComesFirst) {
    Load({Wall(10.0f)});
    auto* const pxEntity = Sphere(20, {5, kRayY, kRayZ});
    const Tavik_Penetration xRules;
    const Tavik_LOS_InputData xInput = Ray();
    Tavik_LOS_Penetration::TestAgainstEverything(&xInput, xRules);
    // Registered after the wall, nearest all the same; it stops the shot, so only it is kept.
    ASSERT_EQ(Tavik_LOS_Penetration::s_iNumHits, 1);
    EXPECT_EQ(Tavik_LOS_Penetration::GetHit(0)->m_uEntityGUID, pxEntity->GetGuid());
    // The sphere is centred at 5 and has radius 1, so the ray meets it at 4.
    EXPECT_NEAR(Tavik_LOS_Penetration::s_fMaxDistance, 4.0f, 1e-4f);
}

TEST_F(Penetration, EntityBehindWhereTheLevelStoppedTheShotIsNeverHit) {
    Load({Wall(10.0f)});
    Sphere(20, {15, kRayY, kRayZ});
    const Tavik_Penetration xRules;
    const Tavik_LOS_InputData xInput = Ray();
    Tavik_LOS_Penetration::TestAgainstEverything(&xInput, xRules);
    ASSERT_EQ(Tavik_LOS_Penetration::s_iNumHits, 1);
    // Guid 0 marks a hit that belongs to no entity.
    EXPECT_EQ(Tavik_LOS_Penetration::GetHit(0)->m_uEntityGUID, 0u);
    EXPECT_TRUE(Tavik_LOS_Penetration::GetHit(0)->m_bHitEnvironment);
}

TEST_F(Penetration, HitsInterleaveByDistanceAndStopWherePowerIsSpent) {
    Load({Wall(10.0f), Wall(20.0f)});
    // Walls 0.5 each (the level alone stops the shot at 20); entities 0.25 each at 5 and 15: in
    // distance order 0.25, 0.75, 1.0 at the entity at 15.
    auto* const pxFirst = Sphere(20, {6, kRayY, kRayZ});
    auto* const pxSecond = Sphere(21, {16, kRayY, kRayZ});
    // 0.5 and 0.25 are exact in binary, so the sum is exactly 1.0 at the third hit. With values
    // that round, the last bit could decide whether the shot stops there.
    const FixedRules xRules(0.5f, 0.25f);
    const Tavik_LOS_InputData xInput = Ray();
    Tavik_LOS_Penetration::TestAgainstEverything(&xInput, xRules);
    // The wall at 20 is within reach of the level cast but drops out, because the power is already
    // spent at 15.
    ExpectDistances({5.0f, 10.0f, 15.0f});
    EXPECT_EQ(Tavik_LOS_Penetration::GetHit(0)->m_uEntityGUID, pxFirst->GetGuid());
    EXPECT_EQ(Tavik_LOS_Penetration::GetHit(2)->m_uEntityGUID, pxSecond->GetGuid());
    EXPECT_NEAR(Tavik_LOS_Penetration::s_fMaxDistance, 15.0f, 1e-3f);
}

TEST_F(Penetration, EqualDistancesKeepTheOrderOfRegistration) {
    // Two bodies of the same size at the same place: the lower classification is walked first.
    auto* const pxFirst = Sphere(20, {5, kRayY, kRayZ});
    auto* const pxSecond = Sphere(21, {5, kRayY, kRayZ});
    // Two entities add up to 0.6, which leaves the shot alive, so both are kept and their order
    // can be compared. No wall is loaded, so the level power plays no part.
    const FixedRules xRules(1.0f, 0.3f);
    const Tavik_LOS_InputData xInput = Ray();
    Tavik_LOS_Penetration::TestAgainstEverything(&xInput, xRules);
    ASSERT_EQ(Tavik_LOS_Penetration::s_iNumHits, 2);
    EXPECT_EQ(Tavik_LOS_Penetration::GetHit(0)->m_uEntityGUID, pxFirst->GetGuid());
    EXPECT_EQ(Tavik_LOS_Penetration::GetHit(1)->m_uEntityGUID, pxSecond->GetGuid());
}

TEST_F(Penetration, EightHitsInAllEndTheWalk) {
    Load({Wall(10.0f), Wall(20.0f), Wall(30.0f)});
    // Nothing stops this shot: three walls and five of six entities fill the eight records.
    std::vector<SphereRenderable*> xEntities;
    for (int iEntity = 0; iEntity < 6; ++iEntity) {
        // The centres run 3, 8, 13, 18, 23, 28, so the spheres are met at 2, 7, 12, 17, 22 and 27,
        // never level with a wall.
        const float fCentre = 3.0f + 5.0f * static_cast<float>(iEntity);
        xEntities.push_back(Sphere(static_cast<uint16_t>(20 + iEntity), {fCentre, kRayY, kRayZ}));
    }
    const FixedRules xRules(0.0f, 0.0f);
    const Tavik_LOS_InputData xInput = Ray();
    Tavik_LOS_Penetration::TestAgainstEverything(&xInput, xRules);
    ASSERT_EQ(Tavik_LOS_Penetration::s_iNumHits, Tavik_LOS_Penetration::MAX_HITS);
    // The sixth entity would be met at 27, nearer than the wall at 30, yet it is not even asked.
    // The walls hold their three records already, and the fifth entity fills the list. The limit
    // therefore follows the order of the walk, not the distance.
    EXPECT_EQ(xEntities[5]->m_iTests, 0);
    ExpectDistances({2.0f, 7.0f, 10.0f, 12.0f, 17.0f, 20.0f, 22.0f, 30.0f});
    EXPECT_EQ(Tavik_LOS_Penetration::GetHit(Tavik_LOS_Penetration::MAX_HITS), nullptr);
}

TEST_F(Penetration, LevelCastsShareTheCountAndMasks) {
    Load({Wall(5.0f, 0x0100)});
    const uint32_t uCountBefore = Tavik_LOS::s_uLOSTestCount;
    Tavik_LOS_InputData xInput;
    xInput.Initialise({0, kRayY, kRayZ}, kAlongX, 999, 1.0e30f, false, 0x0008, 0x0200);
    Tavik_LOS_Penetration::TestAgainstEnvironment(&xInput, Tavik_Penetration());
    // The wall is not of the kind asked for.
    EXPECT_EQ(Tavik_LOS_Penetration::s_iNumHits, 0);
    // With nothing hit there is no surface to continue behind, so the whole shot costs a single
    // level cast.
    EXPECT_EQ(Tavik_LOS::s_uLOSTestCount, uCountBefore + 1);
    EXPECT_EQ(Tavik_LOS::s_uPolyFlagsToTestFor, 0x0200u);
}

}  // namespace Tavik_LOS_Penetration_test_scope
}  // namespace
