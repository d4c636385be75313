#include "engine/core/Tavik_Maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Graph.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_SphericalHarmonics_Order2_RGB.h"

namespace {
namespace Tavik_Maths_test_scope {

void ExpectNear(const Tavik_Vector_3& xActual, const Tavik_Vector_3& xExpected, float fTolerance = 1e-5f) {
    EXPECT_NEAR(xActual.x, xExpected.x, fTolerance);
    EXPECT_NEAR(xActual.y, xExpected.y, fTolerance);
    EXPECT_NEAR(xActual.z, xExpected.z, fTolerance);
}

// Columns orthonormal and right-handed (right x up = forward).
void ExpectRotation(const Tavik_Matrix_3x3& xMatrix) {
    const Tavik_Vector_3 xRight = xMatrix.GetColumn(0);
    const Tavik_Vector_3 xUp = xMatrix.GetColumn(1);
    const Tavik_Vector_3 xForward = xMatrix.GetColumn(2);
    EXPECT_NEAR(xRight.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(xUp.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(xForward.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(xRight.Dot(xUp), 0.0f, 1e-5f);
    EXPECT_NEAR(xRight.Dot(xForward), 0.0f, 1e-5f);
    ExpectNear(xRight.Cross(xUp), xForward);
}

// ---- Name hash -----------------------------------------------------------------------------------

TEST(Tavik_GetHashIDTest, KnownValuesAndFolding) {
    EXPECT_EQ(Tavik_GetHashID("a"), 97u);
    EXPECT_EQ(Tavik_GetHashID("A"), 97u);
    EXPECT_EQ(Tavik_GetHashID("ab"), 3105u);
    EXPECT_EQ(Tavik_GetHashID(""), 0u);
    EXPECT_EQ(Tavik_GetHashID(nullptr), 0u);
    EXPECT_EQ(Tavik_GetHashID("Graphics\\Frontend\\Frames.TGA"), Tavik_GetHashID("graphics/frontend/frames.tga"));
    EXPECT_NE(Tavik_GetHashID("ab"), Tavik_GetHashID("ba"));
    // Long names wrap modulo 2^32: 31^7 * 'a' alone overflows 32 bits.
    uint64_t uExpected = 0;
    for (const char* p = "abcdefghijkl"; *p != '\0'; ++p) {
        uExpected = (uExpected * 31u + static_cast<uint64_t>(*p)) & 0xFFFFFFFFu;
    }
    EXPECT_EQ(Tavik_GetHashID("abcdefghijkl"), static_cast<uint32_t>(uExpected));
}

TEST(Tavik_GetHashIDTest, HighBytesCountAsNegative) {
    // 0xE9 is -23 as a signed byte: "a\xE9" = 97 * 31 - 23.
    EXPECT_EQ(Tavik_GetHashID("a\xE9"), 97u * 31u - 23u);
    EXPECT_EQ(Tavik_GetHashID("\xFF"), 0xFFFFFFFFu);
    // Only A-Z fold: 0xC9 (a capital in Latin-1) is not touched.
    EXPECT_NE(Tavik_GetHashID("\xC9"), Tavik_GetHashID("\xE9"));
}

TEST(Tavik_GetHashIDTest, IgnoreExtensionCutsAtTheLastDot) {
    EXPECT_EQ(Tavik_GetHashID_IgnoreExtension("wall.tga"), Tavik_GetHashID("wall"));
    EXPECT_EQ(Tavik_GetHashID_IgnoreExtension("Wall.Tga"), Tavik_GetHashID("wall"));
    EXPECT_EQ(Tavik_GetHashID_IgnoreExtension("wall"), Tavik_GetHashID("wall"));
    EXPECT_EQ(Tavik_GetHashID_IgnoreExtension("dir.v2\\wall"), Tavik_GetHashID("dir"));
    EXPECT_EQ(Tavik_GetHashID_IgnoreExtension("a.b.c"), Tavik_GetHashID("a.b"));
    EXPECT_EQ(Tavik_GetHashID_IgnoreExtension(".tga"), 0u);
    EXPECT_EQ(Tavik_GetHashID_IgnoreExtension(nullptr), 0u);
}

// ---- Random generators -----------------------------------------------------------------------------

class Tavik_RandomTest : public ::testing::Test {
protected:
    void SetUp() override { Tavik_Random::Initialise(); }
    void TearDown() override { Tavik_Random::Initialise(); }
};

TEST_F(Tavik_RandomTest, FixedSequenceFromTheStartState) {
    Tavik_RandomGenerator xGenerator;
    const uint32_t auExpected[] = {0xFFFEFFFFu, 0xFFFDFFFDu, 0xFFF9FFF9u, 0xFFEFFFEEu, 0xFFD4FFD2u};
    for (uint32_t uExpected : auExpected) {
        EXPECT_EQ(xGenerator.Step(), uExpected);
    }
    // Both program generators start there too, independently of each other.
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.Step(), 0xFFFEFFFFu);
    EXPECT_EQ(Tavik_Random::s_xSeededGenerator.Step(), 0xFFFEFFFFu);
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.Step(), 0xFFFDFFFDu);
    Tavik_Random::Initialise();
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.Step(), 0xFFFEFFFFu);
}

// Seeding with one word: the returned word starts as its complement and the other as the word, so
// seeding with 0 is the start state.
TEST_F(Tavik_RandomTest, SeedingWithOneWord) {
    Tavik_RandomGenerator xZero;
    xZero.Seed(0u);
    Tavik_RandomGenerator xFresh;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(xZero.Step(), xFresh.Step());
    }
    Tavik_RandomGenerator xSeeded;
    xSeeded.Seed(0x00010002u);
    EXPECT_EQ(xSeeded.m_uA, 0xFFFEFFFDu);
    EXPECT_EQ(xSeeded.m_uB, 0x00010002u);
}

TEST_F(Tavik_RandomTest, UniformFloats) {
    Tavik_RandomGenerator xGenerator;
    EXPECT_FLOAT_EQ(xGenerator.GetUniformFloat(), 0.99998474f);
    EXPECT_EQ(xGenerator.GetUniformFloat(), 0.999969482421875f);

    Tavik_RandomGenerator xRange;
    EXPECT_FLOAT_EQ(xRange.GetFloatInRange(-2.0f, 2.0f), -2.0f + 4.0f * 0.9999847412109375f);

    // The top 31 bits all set would round up to exactly 1.0 in single precision; the range stays
    // half-open.
    Tavik_RandomGenerator xTop;
    xTop.Seed(0x7FFFFFFFu, 0x80000001u);  // steps to 0xFFFFFFFF
    EXPECT_LT(xTop.GetUniformFloat(), 1.0f);

    Tavik_RandomGenerator xSpread;
    xSpread.Seed(12345u, 67890u);
    float fMin = 1.0f;
    float fMax = 0.0f;
    double dSum = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const float fValue = xSpread.GetUniformFloat();
        ASSERT_GE(fValue, 0.0f);
        ASSERT_LT(fValue, 1.0f);
        fMin = std::fmin(fMin, fValue);
        fMax = std::fmax(fMax, fValue);
        dSum += fValue;
    }
    EXPECT_LT(fMin, 0.01f);
    EXPECT_GT(fMax, 0.99f);
    EXPECT_NEAR(dSum / 20000.0, 0.5, 0.02);
}

TEST_F(Tavik_RandomTest, NormalDrawsComeInPairsWithASharedSpare) {
    Tavik_RandomGenerator xGenerator;
    // Six rejected or accepted pairs from the start state; the second value of the pair is the spare.
    EXPECT_NEAR(xGenerator.GetNormalFloat(), 1.427030f, 1e-5f);
    const uint32_t uStateA = xGenerator.m_uA;
    EXPECT_EQ(uStateA, 0x6DA36D4Bu);
    EXPECT_TRUE(Tavik_RandomGenerator::s_bNormalSpareAvailable);

    // The spare belongs to no generator: another generator hands it out without stepping.
    Tavik_RandomGenerator xOther;
    EXPECT_NEAR(xOther.GetNormalFloat(), -0.363239f, 1e-5f);
    EXPECT_EQ(xOther.m_uA, Tavik_RandomGenerator::INITIAL_A);
    EXPECT_FALSE(Tavik_RandomGenerator::s_bNormalSpareAvailable);

    // The next draw steps the generator again.
    xGenerator.GetNormalFloat();
    EXPECT_NE(xGenerator.m_uA, uStateA);
}

TEST_F(Tavik_RandomTest, NormalDrawsRepeatAndHaveUnitDeviation) {
    auto Draw = [](double& dSum, double& dSumSqd) {
        Tavik_Random::Initialise();
        Tavik_RandomGenerator& xGenerator = Tavik_Random::s_xSeededGenerator;
        xGenerator.Seed(2024u, 7u);
        dSum = 0.0;
        dSumSqd = 0.0;
        float fLast = 0.0f;
        for (int i = 0; i < 20001; ++i) {
            fLast = xGenerator.GetNormalFloat();
            dSum += fLast;
            dSumSqd += static_cast<double>(fLast) * fLast;
        }
        return fLast;
    };
    double dSum1 = 0.0;
    double dSumSqd1 = 0.0;
    double dSum2 = 0.0;
    double dSumSqd2 = 0.0;
    EXPECT_EQ(Draw(dSum1, dSumSqd1), Draw(dSum2, dSumSqd2));
    EXPECT_EQ(dSum1, dSum2);
    const double dMean = dSum1 / 20001.0;
    EXPECT_NEAR(dMean, 0.0, 0.05);
    EXPECT_NEAR(dSumSqd1 / 20001.0 - dMean * dMean, 1.0, 0.05);
}

TEST_F(Tavik_RandomTest, ConeWithBothAnglesZeroOrInnerAboveOuterGivesTheAxis) {
    const Tavik_Vector_3 xAxis(0.0f, 3.0f, 4.0f);
    const Tavik_Vector_3 xUnit(0.0f, 0.6f, 0.8f);
    ExpectNear(xAxis.ChooseRandomDirectionInCone(0.0f, 0.0f), xUnit, 1e-6f);

    const uint32_t uA = Tavik_Random::s_xSharedGenerator.m_uA;
    ExpectNear(xAxis.ChooseRandomDirectionInCone(0.2f, 0.5f), xUnit, 1e-6f);
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, uA);  // nothing drawn
}

TEST_F(Tavik_RandomTest, ConeWithEqualAnglesHitsTheCircleEvenlyForEveryAxis) {
    Tavik_Random::s_xSharedGenerator.Seed(99u, 1u);
    // Axes whose smallest component is x, y and z in turn, and one with ties.
    const Tavik_Vector_3 axAxes[] = {{0.1f, 2.0f, -1.0f}, {3.0f, 0.0f, 1.0f}, {-1.0f, 1.0f, 0.2f}, {1.0f, 1.0f, 1.0f}};
    const float fAngle = 0.5f;
    for (const Tavik_Vector_3& xAxisIn : axAxes) {
        const Tavik_Vector_3 xAxis = xAxisIn.Normalised();
        Tavik_Vector_3 xOffAxisSum;
        for (int i = 0; i < 4000; ++i) {
            const Tavik_Vector_3 xDirection = xAxisIn.ChooseRandomDirectionInCone(fAngle, fAngle);
            ASSERT_NEAR(xDirection.Length(), 1.0f, 1e-5f);
            ASSERT_NEAR(xDirection.Dot(xAxis), std::cos(fAngle), 1e-5f);
            xOffAxisSum += xDirection - xAxis * xDirection.Dot(xAxis);
        }
        // Spread all round the axis: the sideways parts cancel out.
        EXPECT_LT((xOffAxisSum / 4000.0f).Length(), 0.03f);
    }
}

TEST_F(Tavik_RandomTest, ConeBandStaysBetweenItsAngles) {
    const Tavik_Vector_3 xAxis(0.0f, -1.0f, 0.0f);
    const float fCosOuter = std::cos(1.2f);
    const float fCosInner = std::cos(0.4f);
    double dSumCos = 0.0;
    for (int i = 0; i < 4000; ++i) {
        const float fCos = xAxis.ChooseRandomDirectionInCone(1.2f, 0.4f).Dot(xAxis);
        ASSERT_GE(fCos, fCosOuter - 1e-5f);
        ASSERT_LE(fCos, fCosInner + 1e-5f);
        dSumCos += fCos;
    }
    // Even over the sphere means uniform in cos(theta).
    EXPECT_NEAR(dSumCos / 4000.0, 0.5 * (fCosOuter + fCosInner), 0.01);
}

// ---- Quaternions and Euler angles ---------------------------------------------------------------------

TEST(Tavik_QuatTest, RotationFromAToB) {
    Tavik_Quat xQuat(1.0f, 2.0f, 3.0f, 4.0f);
    const Tavik_Vector_3 xA = Tavik_Vector_3(1.0f, 2.0f, -2.0f) / 3.0f;
    xQuat.RotationFromAToB(xA, xA);
    EXPECT_FLOAT_EQ(xQuat.w, 1.0f);
    EXPECT_EQ(xQuat.x, 0.0f);
    EXPECT_EQ(xQuat.y, 0.0f);
    EXPECT_EQ(xQuat.z, 0.0f);

    const Tavik_Vector_3 axFrom[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.6f, 0.0f, 0.8f}};
    const Tavik_Vector_3 axTo[] = {{0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-0.6f, 0.0f, -0.8f}};
    for (int i = 0; i < 4; ++i) {
        xQuat.RotationFromAToB(axFrom[i], axTo[i]);
        EXPECT_NEAR(xQuat.LengthSquared(), 1.0f, 1e-5f) << i;
        ExpectNear(xQuat.Rotate(axFrom[i]), axTo[i]);
    }
    // Opposite vectors off the axes: their dot product rounds to just beyond -1.
    const Tavik_Vector_3 xDiagonal = Tavik_Vector_3(0.3f, -0.7f, 0.2f).Normalised();
    xQuat.RotationFromAToB(xDiagonal, -xDiagonal);
    EXPECT_NEAR(xQuat.LengthSquared(), 1.0f, 1e-5f);
    ExpectNear(xQuat.Rotate(xDiagonal), -xDiagonal);
    // Exactly opposite along y: a half turn about x.
    xQuat.RotationFromAToB(Tavik_Vector_3(0.0f, 1.0f, 0.0f), Tavik_Vector_3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(xQuat, Tavik_Quat(-1.0f, 0.0f, 0.0f, 0.0f));
}

TEST(Tavik_QuatTest, ToRotation) {
    Tavik_Vector_3 xAxis(5.0f, 5.0f, 5.0f);
    EXPECT_EQ(Tavik_Quat().ToRotation(xAxis), 0.0f);
    EXPECT_EQ(xAxis, Tavik_Vector_3(0.0f, 1.0f, 0.0f));

    Tavik_Quat xQuat;
    xQuat.FromAxisAngle(Tavik_Vector_3(0.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_NEAR(xQuat.ToRotation(xAxis), 1.0f, 1e-5f);
    ExpectNear(xAxis, Tavik_Vector_3(0.0f, 0.0f, 1.0f));

    // Three quarter turns come back as a quarter turn the other way.
    xQuat.FromAxisAngle(Tavik_Vector_3(0.0f, 0.0f, 1.0f), 1.5f * Tavik_Maths::PI);
    EXPECT_NEAR(xQuat.ToRotation(xAxis), -0.5f * Tavik_Maths::PI, 1e-5f);
    ExpectNear(xAxis, Tavik_Vector_3(0.0f, 0.0f, 1.0f));

    // A slightly unnormalised w above 1 still gives a number.
    Tavik_AVector3 xAligned;
    EXPECT_EQ(Tavik_Quat(0.01f, 0.0f, 0.0f, 1.00001f).ToRotation(xAligned), 0.0f);
    EXPECT_FLOAT_EQ(xAligned.GetX(), 1.0f);
}

TEST(Tavik_QuatTest, MatrixFormsAgreeWithRotate) {
    Tavik_Quat xQuat(0.3f, -0.5f, 0.1f, 0.8f);
    xQuat.Normalise();
    const Tavik_Matrix_3x3 xMatrix = xQuat.ToMatrix();
    const Tavik_Vector_3 xV(1.0f, -2.0f, 0.5f);
    ExpectNear(xMatrix.Transform(xV), xQuat.Rotate(xV));
    ExpectRotation(xMatrix);

    Tavik_Quat xBack;
    xBack.FromMatrix(xMatrix);
    EXPECT_NEAR(std::fabs(xBack.Dot(xQuat)), 1.0f, 1e-5f);

    // Composition: (a x b) rotates by b first.
    Tavik_Quat xA;
    xA.FromAxisAngle(Tavik_Vector_3(0.0f, 1.0f, 0.0f), 0.7f);
    ExpectNear((xA * xQuat).Rotate(xV), xA.Rotate(xQuat.Rotate(xV)));
    ExpectNear((xA.ToMatrix() * xMatrix).Transform(xV), xA.Rotate(xQuat.Rotate(xV)));

    Tavik_Quat xNone(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(xNone.Normalise(), 0.0f);
    EXPECT_EQ(xNone, Tavik_Quat(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(Tavik_Euler_3Test, MatrixRoundTripAndPoles) {
    const Tavik_Euler_3 xAngles(0.3f, -1.2f, 0.4f);
    Tavik_Matrix_3x3 xMatrix;
    xMatrix.FromEuler(xAngles);
    ExpectRotation(xMatrix);
    // Yaw alone turns forward (0, 0, 1) towards +x.
    Tavik_Matrix_3x3 xYaw;
    xYaw.FromEuler(Tavik_Euler_3(0.0f, Tavik_Maths::HALF_PI, 0.0f));
    ExpectNear(xYaw.Transform(Tavik_Vector_3(0.0f, 0.0f, 1.0f)), Tavik_Vector_3(1.0f, 0.0f, 0.0f));

    Tavik_Euler_3 xBack;
    xBack.FromMatrix(xMatrix);
    EXPECT_NEAR(xBack.x, xAngles.x, 1e-5f);
    EXPECT_NEAR(xBack.y, xAngles.y, 1e-5f);
    EXPECT_NEAR(xBack.z, xAngles.z, 1e-5f);

    // At the poles the roll folds into the yaw.
    Tavik_Matrix_3x3 xPole(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f);
    xBack.FromMatrix(xPole);
    EXPECT_FLOAT_EQ(xBack.x, Tavik_Maths::HALF_PI);
    EXPECT_EQ(xBack.z, 0.0f);
    Tavik_Matrix_3x3 xRebuilt;
    xRebuilt.FromEuler(xBack);
    for (int iRow = 0; iRow < 3; ++iRow) {
        ExpectNear(xRebuilt.GetRow(iRow), xPole.GetRow(iRow));
    }

    // With a roll guess the roll is kept and the yaw takes up the rest, at both poles; the angles still
    // rebuild the same matrix.
    for (const float fPitch : {Tavik_Maths::HALF_PI, -Tavik_Maths::HALF_PI}) {
        Tavik_Matrix_3x3 xAtPole;
        xAtPole.FromEuler(Tavik_Euler_3(fPitch, 0.5f, 0.2f));
        Tavik_Euler_3 xGuessed;
        xGuessed.FromMatrix(xAtPole, 0.2f);
        EXPECT_EQ(xGuessed.z, 0.2f);
        EXPECT_NEAR(xGuessed.y, 0.5f, 1e-5f);
        xRebuilt.FromEuler(xGuessed);
        for (int iRow = 0; iRow < 3; ++iRow) {
            ExpectNear(xRebuilt.GetRow(iRow), xAtPole.GetRow(iRow));
        }
    }
}

// ---- Boxes ----------------------------------------------------------------------------------------------

TEST(Tavik_Bounding_BoxTest, SquaredDistanceFromPoint) {
    const Tavik_Bounding_Box xBox(0.0f, 1.0f, 0.0f, 2.0f, 0.0f, 3.0f);
    EXPECT_EQ(xBox.GetSqdMinDistFromPoint(Tavik_Vector_3(0.5f, 1.0f, 1.5f)), 0.0f);
    EXPECT_EQ(xBox.GetSqdMinDistFromPoint(Tavik_Vector_3(1.0f, 0.0f, 3.0f)), 0.0f);  // on a corner
    EXPECT_EQ(xBox.GetSqdMinDistFromPoint(Tavik_Vector_3(2.0f, -1.0f, 1.5f)), 2.0f);
    EXPECT_EQ(xBox.GetSqdMinDistFromPoint(Tavik_Vector_3(-2.0f, 4.0f, 5.0f)), 12.0f);
    EXPECT_EQ(xBox.GetSqdMinDistFromPoint(Tavik_Vector_3(0.5f, 1.0f, -0.5f)), 0.25f);
}

TEST(Tavik_Bounding_BoxTest, FromOBB) {
    const Tavik_Bounding_Box xBox(-1.0f, 3.0f, 0.0f, 2.0f, -4.0f, 2.0f);
    Tavik_Bounding_Box xResult;
    xResult.FromOBB(xBox, Tavik_Maths::IdentityMatrix3x3, false);
    EXPECT_EQ(xResult, xBox);
    xResult.FromOBB(xBox, Tavik_Maths::IdentityMatrix3x3, true);
    EXPECT_EQ(xResult, xBox);

    // A quarter turn about y: (x, y, z) -> (z, y, -x). Sizes 4, 2, 6; centre (1, 1, -1).
    const Tavik_Matrix_3x3 xTurn(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    xResult.FromOBB(xBox, xTurn, false);
    EXPECT_EQ(xResult, Tavik_Bounding_Box(-4.0f, 2.0f, 0.0f, 2.0f, -3.0f, 1.0f));
    xResult.FromOBB(xBox, xTurn, true);
    EXPECT_EQ(xResult, Tavik_Bounding_Box(-2.0f, 4.0f, 0.0f, 2.0f, -3.0f, 1.0f));

    // Turned in place: the box may be its own source.
    Tavik_Bounding_Box xSelf = xBox;
    xSelf.FromOBB(xSelf, xTurn, false);
    EXPECT_EQ(xSelf, Tavik_Bounding_Box(-4.0f, 2.0f, 0.0f, 2.0f, -3.0f, 1.0f));

    // An eighth turn about y grows the box to hold every corner.
    const float fC = std::sqrt(0.5f);
    const Tavik_Matrix_3x3 xEighth(fC, 0.0f, fC, 0.0f, 1.0f, 0.0f, -fC, 0.0f, fC);
    const Tavik_Bounding_Box xCube(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    xResult.FromOBB(xCube, xEighth, false);
    EXPECT_NEAR(xResult.maxX, 2.0f * fC, 1e-6f);
    EXPECT_NEAR(xResult.minZ, -2.0f * fC, 1e-6f);
    EXPECT_EQ(xResult.maxY, 1.0f);
}

// ---- Orientation from a direction -----------------------------------------------------------------------

// An angle comes within one turn above the low end in one step, whole turns kept apart from the rest;
// one so large that a turn no longer changes it still lands in the turn, and one that is not finite
// counts as 0.
TEST(Tavik_MathsTest, WrapAngleBringsAnyAngleIntoOneTurn) {
    constexpr float kPi = Tavik_Maths::PI;
    constexpr float kTurn = Tavik_Maths::TWO_PI;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float angle;
        float low;
        float expected;
    } cases[] = {
        {"InsideStays", 0.5f, 0.0f, 0.5f},
        {"LowEndStays", -kPi, -kPi, -kPi},
        {"TurnAbove", 7.0f, 0.0f, 7.0f - kTurn},
        {"TurnBelow", -0.5f, 0.0f, kTurn - 0.5f},
        {"SignedAbove", 3.5f, -kPi, 3.5f - kTurn},
        {"SignedBelow", -3.5f, -kPi, -3.5f + kTurn},
        {"ManyTurns", 10.0f * kTurn + 1.0f, 0.0f, std::fmod(10.0f * kTurn + 1.0f, kTurn)},
        {"TinyNegative", -1.0e-9f, 0.0f, 0.0f},
        {"NotANumber", std::numeric_limits<float>::quiet_NaN(), -kPi, 0.0f},
        {"Infinite", kInfinity, 0.0f, 0.0f},
        {"MinusInfinite", -kInfinity, -kPi, 0.0f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(Tavik_Maths::WrapAngle(row.angle, row.low), row.expected, 1e-6f);
    }
    const float huge[] = {2.0e8f, -4.0e7f * 0.6f, 1.0e30f, -std::numeric_limits<float>::max()};
    for (const float angle : huge) {
        SCOPED_TRACE(angle);
        for (const float low : {0.0f, -kPi}) {
            const float wrapped = Tavik_Maths::WrapAngle(angle, low);
            EXPECT_GE(wrapped, low);
            EXPECT_LT(wrapped, low + kTurn);
        }
    }
}

// A run laid piece by piece takes its count first: whole steps only, never more than the run's bound,
// and none for a step or length that is not a number or a step that is not above 0. A step too small to
// change the length and an infinite length still give a count that ends.
TEST(Tavik_MathsTest, WholeStepsWithinIsABoundedCount) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        float length;
        float step;
        int32_t expected;
    } cases[] = {
        {"Exact", 100.0f, 10.0f, 10},
        {"RestLeftOver", 105.0f, 10.0f, 10},
        {"ShorterThanAStep", 9.0f, 10.0f, 0},
        {"ZeroLength", 0.0f, 10.0f, 0},
        {"NegativeLength", -50.0f, 10.0f, 0},
        {"ZeroStep", 100.0f, 0.0f, 0},
        {"NegativeStep", 100.0f, -10.0f, 0},
        {"StepTooSmallToChangeTheLength", 1.0e9f, 1.0f / 64.0f, 640},
        {"HugeLength", 1.0e30f, 4.0f, 640},
        {"InfiniteLength", kInfinity, 4.0f, 640},
        {"InfiniteStep", 100.0f, kInfinity, 0},
        {"BothInfinite", kInfinity, kInfinity, 0},
        {"NotANumberLength", kNaN, 4.0f, 0},
        {"NotANumberStep", 100.0f, kNaN, 0},
        {"AtTheBound", 640.0f, 1.0f, 640},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Tavik_Maths::WholeStepsWithin(row.length, row.step, 640), row.expected);
    }
    EXPECT_EQ(Tavik_Maths::WholeStepsWithin(100.0f, 10.0f, 0), 0);
}

TEST(Tavik_MathsTest, OrientationFromDirection) {
    Tavik_Matrix_3x3 xMatrix;
    // y points down in the world: (0, 1, 0) looks straight down, (0, -1, 0) straight up.
    Tavik_Maths::OrientationFromDirection(xMatrix, Tavik_Vector_3(0.0f, 5.0f, 0.0f));
    ExpectNear(xMatrix.GetColumn(0), Tavik_Vector_3(-1.0f, 0.0f, 0.0f));
    ExpectNear(xMatrix.GetColumn(1), Tavik_Vector_3(0.0f, 0.0f, 1.0f));
    ExpectNear(xMatrix.GetColumn(2), Tavik_Vector_3(0.0f, 1.0f, 0.0f));
    ExpectRotation(xMatrix);

    Tavik_Maths::OrientationFromDirection(xMatrix, Tavik_Vector_3(0.0f, -2.0f, 0.0f));
    ExpectNear(xMatrix.GetColumn(0), Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    ExpectNear(xMatrix.GetColumn(1), Tavik_Vector_3(0.0f, 0.0f, 1.0f));
    ExpectNear(xMatrix.GetColumn(2), Tavik_Vector_3(0.0f, -1.0f, 0.0f));
    ExpectRotation(xMatrix);

    Tavik_Maths::OrientationFromDirection(xMatrix, Tavik_Vector_3(3.0f, 0.0f, 4.0f));
    ExpectNear(xMatrix.GetColumn(0), Tavik_Vector_3(0.8f, 0.0f, -0.6f));
    ExpectNear(xMatrix.GetColumn(1), Tavik_Vector_3(0.0f, 1.0f, 0.0f));
    ExpectNear(xMatrix.Transform(Tavik_Vector_3(0.0f, 0.0f, 1.0f)), Tavik_Vector_3(0.6f, 0.0f, 0.8f));
    ExpectRotation(xMatrix);

    Tavik_Maths::OrientationFromDirection(xMatrix, Tavik_Vector_3(-1.0f, 2.0f, 0.5f));
    ExpectRotation(xMatrix);
    EXPECT_EQ(xMatrix.m[1][0], 0.0f);  // the right axis stays horizontal

    // No direction at all: the identity rather than a flattening zero matrix.
    xMatrix = Tavik_Matrix_3x3(2, 2, 2, 2, 2, 2, 2, 2, 2);
    Tavik_Maths::OrientationFromDirection(xMatrix, Tavik_Maths::ZeroVector3);
    EXPECT_EQ(xMatrix, Tavik_Maths::IdentityMatrix3x3);
}

// ---- Small helpers ---------------------------------------------------------------------------------------

TEST(Tavik_MathsTest, SphericalHarmonicsColourIsClamped) {
    Tavik_SphericalHarmonics_Order2_RGB xProbe;
    const float afCoefficients[12] = {0.5f, 0.25f, 0.0f, 0.0f,     // red: 0.5 + 0.25 x
                                      0.2f, 0.0f, -1.0f, 0.0f,     // green: 0.2 - y
                                      0.1f, 0.0f, 0.0f, 2.0f};     // blue: 0.1 + 2 z
    for (int i = 0; i < 12; ++i) {
        xProbe.m_afCoefficients[i] = afCoefficients[i];
    }
    Tavik_RGBA xColour(9.0f, 9.0f, 9.0f, 9.0f);
    xProbe.GetColourForNormal(Tavik_Vector_3(1.0f, 0.0f, 0.0f), xColour);
    EXPECT_EQ(xColour, Tavik_RGBA(0.75f, 0.2f, 0.1f, 1.0f));
    xProbe.GetColourForNormal(Tavik_Vector_3(0.0f, 1.0f, 1.0f), xColour);
    EXPECT_EQ(xColour, Tavik_RGBA(0.5f, 0.0f, 1.0f, 1.0f));
}

TEST(Tavik_MathsTest, GraphClampsEachComponentAgainstTheSameLimit) {
    float fValue = -2.0f;
    Tavik_Graph<float>::ClampToMinimum(fValue, -1.0f);
    EXPECT_EQ(fValue, -1.0f);
    Tavik_Graph<float>::ClampToMaximum(fValue, -1.5f);
    EXPECT_EQ(fValue, -1.5f);
    Tavik_Vector_2 xValue(0.5f, 3.0f);
    Tavik_Graph<Tavik_Vector_2>::ClampToMinimum(xValue, 1.0f);
    EXPECT_EQ(xValue, Tavik_Vector_2(1.0f, 3.0f));
    Tavik_Graph<Tavik_Vector_2>::ClampToMaximum(xValue, 2.0f);
    EXPECT_EQ(xValue, Tavik_Vector_2(1.0f, 2.0f));
}

TEST(Tavik_MathsTest, VectorBasics) {
    Tavik_Vector_3 xZero;
    EXPECT_EQ(xZero.Normalise(), 0.0f);
    EXPECT_EQ(xZero, Tavik_Maths::ZeroVector3);
    Tavik_Vector_3 xV(3.0f, 0.0f, -4.0f);
    EXPECT_EQ(xV.Normalise(), 5.0f);
    EXPECT_EQ(xV, Tavik_Vector_3(0.6f, 0.0f, -0.8f));
    EXPECT_EQ(Tavik_Vector_3(1, 0, 0).Cross(Tavik_Vector_3(0, 1, 0)), Tavik_Vector_3(0, 0, 1));
    EXPECT_EQ(Tavik_Vector_3(1, 2, 3).Dot(Tavik_Vector_3(4, -5, 6)), 12.0f);
    EXPECT_EQ(Tavik_AVector3(1, 2, 3).Cross(Tavik_AVector3(4, 5, 6)),
              Tavik_Vector_3(1, 2, 3).Cross(Tavik_Vector_3(4, 5, 6)));
    EXPECT_EQ(alignof(Tavik_AVector3), 16u);
    EXPECT_EQ(Tavik_Maths::ZeroAVector4W1.w, 1.0f);
    EXPECT_EQ(Tavik_Maths::IdentityQuat, Tavik_Quat(0, 0, 0, 1));
    EXPECT_EQ(Tavik_Maths::IdentityAMatrix4x4.m[3][3], 1.0f);
}

TEST(Tavik_RoundTest, HalvesGoAwayFromZero) {
    EXPECT_EQ(Tavik_RoundHalfAwayFromZero(2.5f), 3);
    EXPECT_EQ(Tavik_RoundHalfAwayFromZero(-2.5f), -3);
    EXPECT_EQ(Tavik_RoundHalfAwayFromZero(0.5f), 1);
    EXPECT_EQ(Tavik_RoundHalfAwayFromZero(-0.5f), -1);
    EXPECT_EQ(Tavik_RoundHalfAwayFromZero(0.49999997f), 0);  // adding 0.5 in float would give 1
    EXPECT_EQ(Tavik_RoundHalfAwayFromZero(1.4999999f), 1);
    EXPECT_EQ(Tavik_RoundHalfAwayFromZero(-7.6), -8);
    EXPECT_EQ(Tavik_RoundHalfAwayFromZero(1e10f), INT32_MAX);
    EXPECT_EQ(Tavik_RoundHalfAwayFromZero(-1e10f), INT32_MIN);
    EXPECT_EQ(Tavik_RoundHalfAwayFromZero(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace Tavik_Maths_test_scope
}  // namespace
