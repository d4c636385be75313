// Collision boxes (polygons, line of sight as box and sphere) and oriented volumes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Tavik_Quat.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/physics/Tavik_OrientedVolume.h"

namespace {
namespace Tavik_Collision_Object_test_scope {

void ExpectVector(const Tavik_Vector_3& xActual, const Tavik_Vector_3& xExpected, float fTolerance = 1e-5f) {
    EXPECT_NEAR(xActual.x, xExpected.x, fTolerance);
    EXPECT_NEAR(xActual.y, xExpected.y, fTolerance);
    EXPECT_NEAR(xActual.z, xExpected.z, fTolerance);
}

// A quarter turn about y: local x maps to world -z, local z to world x.
const Tavik_Matrix_3x3 kQuarterTurnY(0, 0, 1, 0, 1, 0, -1, 0, 0);

// ---- Box construction ----------------------------------------------------------------------------------

TEST(CollisionBoxTest, FlatAxesGetThicknessAndRadiusReachesTheCorner) {
    const Tavik_Collision_Box xBox(0, 2, 5, 5, -1, 1);
    const Tavik_Bounding_Box& xBB = xBox.GetBoundingBox();
    EXPECT_FLOAT_EQ(xBB.maxY, 5.001f);
    EXPECT_EQ(xBB.maxX, 2.0f);
    // Half the diagonal of 2 × 0.001 × 2.
    EXPECT_NEAR(xBox.GetRadius(), std::sqrt(1.0f + 0.0005f * 0.0005f + 1.0f), 1e-6f);
    EXPECT_EQ(xBox.GetMaterial(), -1);
    EXPECT_EQ(xBox.GetPolyFlags(), 0);
    EXPECT_EQ(xBox.GetMesh(), nullptr);

    Tavik_Collision_Box xChanged(xBB);
    xChanged.ChangeBB(Tavik_Bounding_Box(1, 1, 1, 1, 1, 1));
    EXPECT_FLOAT_EQ(xChanged.GetBoundingBox().maxX, 1.001f);
    EXPECT_FLOAT_EQ(xChanged.GetBoundingBox().maxZ, 1.001f);
    EXPECT_GT(xChanged.GetRadius(), 0.0f);
}

// ---- Box polygons --------------------------------------------------------------------------------------

TEST(CollisionBoxTest, FillPolyArrayWritesTheTableOrderAndStopsAtTheLimit) {
    const Tavik_Collision_Box xBox(0, 1, 0, 2, 0, 3);
    Tavik_Collision_Poly axPolys[13] = {};
    Tavik_Collision_Poly* pxCursor = axPolys;
    EXPECT_EQ(xBox.FillPolyArray(5, pxCursor, {10, 0, 0}, nullptr), 5);
    EXPECT_EQ(pxCursor, axPolys + 5);
    // Triangle 1 is corners 0, 4, 5: (min,min,min), (max,min,min), (max,min,max), moved by the position.
    ExpectVector(axPolys[0].m_axVertex[0], {10, 0, 0});
    ExpectVector(axPolys[0].m_axVertex[1], {11, 0, 0});
    ExpectVector(axPolys[0].m_axVertex[2], {11, 0, 3});
    // (1,0,0) × (1,0,3) = (0,-3,0): the bottom face (minimum y) faces -y, out of the box.
    ExpectVector(axPolys[0].m_xNormal, {0, -1, 0});
    // Triangle 5 is corners 0, 2, 6.
    ExpectVector(axPolys[4].m_axVertex[1], {10, 2, 0});
    ExpectVector(axPolys[4].m_axVertex[2], {11, 2, 0});
    EXPECT_EQ(axPolys[5].m_xNormal, Tavik_Vector_3());

    pxCursor = axPolys;
    EXPECT_EQ(xBox.FillPolyArray(100, pxCursor, {}, nullptr), 12);
    // Every face normal points out of the box.
    const Tavik_Vector_3 xCentre(0.5f, 1.0f, 1.5f);
    for (int iPoly = 0; iPoly < 12; ++iPoly) {
        const Tavik_Collision_Poly& xPoly = axPolys[iPoly];
        EXPECT_NEAR(xPoly.m_xNormal.Length(), 1.0f, 1e-5f) << iPoly;
        EXPECT_GT(xPoly.m_xNormal.Dot(xPoly.m_axVertex[0] - xCentre), 0.0f) << iPoly;
    }

    pxCursor = axPolys;
    EXPECT_EQ(xBox.FillPolyArray(0, pxCursor, {}, nullptr), 0);
    EXPECT_EQ(xBox.FillPolyArray(-3, pxCursor, {}, nullptr), 0);
    Tavik_Collision_Poly* pxNull = nullptr;
    EXPECT_EQ(xBox.FillPolyArray(12, pxNull, {}, nullptr), 0);
}

TEST(CollisionBoxTest, FillPolyArrayTurnsThenMoves) {
    const Tavik_Collision_Box xBox(0, 1, 0, 1, 0, 1);
    Tavik_Collision_Poly axPolys[12] = {};
    Tavik_Collision_Poly* pxCursor = axPolys;
    ASSERT_EQ(xBox.FillPolyArray(1, pxCursor, {5, 0, 0}, &kQuarterTurnY), 1);
    // Corner 4 is local (1,0,0): turned to (0,0,-1), then moved.
    ExpectVector(axPolys[0].m_axVertex[1], {5, 0, -1});
}

// ---- Box line of sight ---------------------------------------------------------------------------------

TEST(CollisionBoxTest, LOSTestHitsTheTurnedBoxAndKeepsTheNearerHit) {
    // A long thin box along local x; turned a quarter about y it lies along world z.
    Tavik_Collision_Box xBox(-5, 5, -0.5f, 0.5f, -0.5f, 0.5f);
    xBox.SetPolyFlags(0x0100);
    xBox.SetMaterial(1003);
    const Tavik_Vector_3 xPosition(0, 0, 20);
    Tavik_LOS_InputData xInput;
    // Along +x at z = 23: inside the turned box's extent (z 15..25), outside the unturned one.
    xInput.Initialise({-10, 0, 23}, {1, 0, 0}, Tavik_LOS_InputData::NO_GUID);
    Tavik_LOS_OutputData xOutput;
    xOutput.Reset(100.0f);
    ASSERT_TRUE(xBox.LOSTest(xPosition, kQuarterTurnY, xInput, xOutput));
    EXPECT_NEAR(xOutput.m_fDistance, 9.5f, 1e-4f);
    ExpectVector(xOutput.m_xNormal, {-1, 0, 0});
    EXPECT_EQ(xOutput.m_uPolyFlags, 0x0100);
    EXPECT_EQ(xOutput.m_sMaterial, 1003);
    EXPECT_EQ(xOutput.m_iPart, -1);
    EXPECT_FALSE(xOutput.m_bStartedInside);

    // Unturned, the same ray passes beside it.
    Tavik_LOS_OutputData xMiss;
    xMiss.Reset(100.0f);
    EXPECT_FALSE(xBox.LOSTest(xPosition, Tavik_Matrix_3x3(), xInput, xMiss));

    // A hit that is not nearer than what the output holds is not recorded.
    Tavik_LOS_OutputData xNearer;
    xNearer.Reset(9.0f);
    EXPECT_FALSE(xBox.LOSTest(xPosition, kQuarterTurnY, xInput, xNearer));
    EXPECT_EQ(xNearer.m_fDistance, 9.0f);
}

TEST(CollisionBoxTest, LOSTestFromInsideAndIgnoredFlags) {
    Tavik_Collision_Box xBox(-1, 1, -1, 1, -1, 1);
    Tavik_LOS_InputData xInput;
    xInput.Initialise({0.5f, 0, 0}, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID);
    Tavik_LOS_OutputData xOutput;
    xOutput.Reset(50.0f);
    ASSERT_TRUE(xBox.LOSTestRotatedBB({}, Tavik_Matrix_3x3(), xInput, xOutput));
    EXPECT_EQ(xOutput.m_fDistance, 0.0f);
    EXPECT_TRUE(xOutput.m_bStartedInside);
    ExpectVector(xOutput.m_xNormal, {0, 0, -1});

    // Flag 0x0008 is in the default ignore mask: the box is passed through.
    xBox.SetPolyFlags(0x0008);
    xOutput.Reset(50.0f);
    EXPECT_FALSE(xBox.LOSTest({}, Tavik_Matrix_3x3(), xInput, xOutput));
    EXPECT_FALSE(xBox.LOSTestSphere({}, xInput, xOutput));
    xInput.Initialise({0.5f, 0, 0}, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID, 1.0e30f, false, 0u);
    EXPECT_TRUE(xBox.LOSTest({}, Tavik_Matrix_3x3(), xInput, xOutput));
}

TEST(CollisionBoxTest, LOSTestSphereNormalPointsOutOfTheSphere) {
    const Tavik_Collision_Box xBox(-1, 1, -1, 1, -1, 1);  // radius √3
    Tavik_LOS_InputData xInput;
    xInput.Initialise({0, 0, -10}, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID);
    Tavik_LOS_OutputData xOutput;
    xOutput.Reset(1.0e30f);
    ASSERT_TRUE(xBox.LOSTestSphere({0, 0, 0}, xInput, xOutput));
    EXPECT_NEAR(xOutput.m_fDistance, 10.0f - std::sqrt(3.0f), 1e-4f);
    ExpectVector(xOutput.m_xNormal, {0, 0, -1});

    // From the sphere's centre the hit is at 0 and the offset is zero: the normal stays zero, not NaN.
    xInput.Initialise({0, 0, 0}, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID);
    xOutput.Reset(1.0e30f);
    ASSERT_TRUE(xBox.LOSTestSphere({0, 0, 0}, xInput, xOutput));
    EXPECT_EQ(xOutput.m_fDistance, 0.0f);
    EXPECT_EQ(xOutput.m_xNormal, Tavik_Vector_3());
}

// ---- Line-of-sight records -----------------------------------------------------------------------------

TEST(LOSRecordsTest, InitialiseFormsSetEveryField) {
    struct Row {
        const char* name;
        Tavik_LOS_InputData input;
        float maxDistance;
        uint32_t options;
        uint32_t ignore;
        uint32_t testFor;
    };
    const Tavik_Vector_3 xO(1, 2, 3), xD(0, 0, 1);
    Tavik_LOS_InputData axForms[6];
    axForms[0].Initialise(xO, xD, 7);
    axForms[1].Initialise(xO, xD, 7, 25.0f);
    axForms[2].Initialise(xO, xD, 7, true);
    axForms[3].Initialise(xO, xD, 7, 25.0f, true);
    axForms[4].Initialise(xO, xD, 7, 25.0f, false, 0x30u);
    axForms[5].Initialise(xO, xD, 7, 25.0f, true, 0x30u, 0x100u);
    const Row kRows[] = {
        {"Plain", axForms[0], 1.0e30f, 0, 8, 0xFFFFFFFFu},
        {"Distance", axForms[1], 25.0f, 0, 8, 0xFFFFFFFFu},
        {"Coarse", axForms[2], 1.0e30f, 0x80000000u, 8, 0xFFFFFFFFu},
        {"DistanceCoarse", axForms[3], 25.0f, 0x80000000u, 8, 0xFFFFFFFFu},
        {"IgnoreMask", axForms[4], 25.0f, 0, 0x30, 0xFFFFFFFFu},
        {"TestForMask", axForms[5], 25.0f, 0x80000000u, 0x30, 0x100},
    };
    for (const Row& xRow : kRows) {
        SCOPED_TRACE(xRow.name);
        EXPECT_EQ(xRow.input.m_xOrigin, xO);
        EXPECT_EQ(xRow.input.m_xDirection, xD);
        EXPECT_EQ(xRow.input.m_uIgnoreGUID, 7u);
        EXPECT_EQ(xRow.input.m_fMaxDistance, xRow.maxDistance);
        EXPECT_EQ(xRow.input.m_uOptions, xRow.options);
        EXPECT_EQ(xRow.input.m_uPolyFlagsToIgnore, xRow.ignore);
        EXPECT_EQ(xRow.input.m_uPolyFlagsToTestFor, xRow.testFor);
    }
    // A re-initialised record loses the options of its previous use.
    axForms[5].Initialise(xO, xD, 7);
    EXPECT_EQ(axForms[5].m_uOptions, 0u);
    EXPECT_EQ(axForms[5].m_uPolyFlagsToTestFor, 0xFFFFFFFFu);

    const Tavik_LOS_InputData xConstructed(xO, xD, 9, 3.0f, true);
    EXPECT_EQ(xConstructed.m_fMaxDistance, 3.0f);
    EXPECT_EQ(xConstructed.m_uOptions, Tavik_LOS_InputData::OPTION_COARSE);
}

TEST(LOSRecordsTest, ResetClearsTheHitButKeepsModuleAndPolygon) {
    Tavik_LOS_OutputData xOutput;
    EXPECT_EQ(xOutput.m_iModule, -1);
    xOutput.m_uEntityGUID = 5;
    xOutput.m_iPart = 2;
    xOutput.m_iSubPart = 3;
    xOutput.m_sMaterial = 1001;
    xOutput.m_uPolyFlags = 4;
    xOutput.m_xNormal.Set(0, 1, 0);
    xOutput.m_bHitEnvironment = true;
    xOutput.m_bStartedInside = true;
    xOutput.m_iModule = 6;
    xOutput.m_iPoly = 7;
    xOutput.Reset(42.0f);
    EXPECT_EQ(xOutput.m_fDistance, 42.0f);
    EXPECT_EQ(xOutput.m_uEntityGUID, 0u);
    EXPECT_EQ(xOutput.m_iPart, -1);
    EXPECT_EQ(xOutput.m_iSubPart, -1);
    EXPECT_EQ(xOutput.m_sMaterial, -1);
    EXPECT_EQ(xOutput.m_uPolyFlags, 0);
    EXPECT_EQ(xOutput.m_xNormal, Tavik_Vector_3());
    EXPECT_FALSE(xOutput.m_bHitEnvironment);
    EXPECT_FALSE(xOutput.m_bStartedInside);
    EXPECT_EQ(xOutput.m_iModule, 6);
    EXPECT_EQ(xOutput.m_iPoly, 7);
}

// ---- Oriented volume -----------------------------------------------------------------------------------

TEST(OrientedVolumeTest, UnturnedFacesAreInside) {
    const Tavik_OrientedVolume xVolume(Tavik_Bounding_Box(0, 2, 0, 4, 0, 6), Tavik_Quat());
    EXPECT_TRUE(xVolume.Contains({2, 4, 6}));
    EXPECT_TRUE(xVolume.Contains({0, 1, 3}));
    EXPECT_FALSE(xVolume.Contains({2.001f, 1, 1}));
}

TEST(OrientedVolumeTest, TurnedBoxContainsWhatTheTurnReaches) {
    // A box 10 long in x, 1 thick in z, turned a quarter about y around its centre (5, 0, 0): it then
    // lies along z.
    Tavik_Quat xTurn;
    xTurn.FromAxisAngle({0, 1, 0}, 1.57079633f);
    const Tavik_OrientedVolume xVolume(Tavik_Bounding_Box(0, 10, -1, 1, -0.5f, 0.5f), xTurn);
    EXPECT_TRUE(xVolume.Contains({5, 0, 4}));
    EXPECT_TRUE(xVolume.Contains({5, 0, -4}));
    EXPECT_FALSE(xVolume.Contains({9, 0, 0}));
    EXPECT_FALSE(xVolume.Contains({5, 0, 5.2f}));
    // Near the turned end, off-centre across the thin axis (now x).
    EXPECT_TRUE(xVolume.Contains({5.4f, 0.9f, 4.9f}));
    EXPECT_FALSE(xVolume.Contains({5.6f, 0.9f, 4.9f}));
}

}  // namespace Tavik_Collision_Object_test_scope
}  // namespace
