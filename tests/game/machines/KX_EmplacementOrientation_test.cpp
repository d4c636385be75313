/*
 * Checks that a rotation survives being packed into 32 bits, and that pitch, yaw and roll survive
 * a trip through a matrix. Table rows pin the exact bits, which the level writer's own packer must
 * also produce, and the decoded rotation is then compared with a small tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "tools/lib/GunEmplacementRecordWriter.h"

namespace {
namespace KX_EmplacementOrientation_test_scope {

using Orientation = KX_EmplacementOrientation;

struct PackRow {
    const char* name;
    Tavik_Quat rotation;
    uint32_t index;
    uint32_t firstCode;
};

class PackedQuaternion : public testing::TestWithParam<PackRow> {};

// The same rotation: q and -q both count.
void ExpectSameRotation(const Tavik_Quat& a, const Tavik_Quat& b) {
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    EXPECT_NEAR(dot, 1.0f, 0.002f);
    // The dot is the cosine of half the angle between the two, so 0.998 still allows about 0.13
    // radians. The matrices catch such small turns, and they too are the same for q and -q.
    const Tavik_Matrix_3x3 ma = a.ToMatrix();
    const Tavik_Matrix_3x3 mb = b.ToMatrix();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(ma.m[row][column], mb.m[row][column], 0.002f) << row << "," << column;
        }
    }
}

TEST_P(PackedQuaternion, NamesTheLargestComponentAndDecodesToTheSameRotation) {
    const PackRow& row = GetParam();
    const uint32_t packed = Orientation::PackQuaternion(row.rotation);
    EXPECT_EQ(packed & 3u, row.index);
    EXPECT_EQ(packed >> 22, row.firstCode);
    EXPECT_EQ(packed, tools::GunEmplacementRecordWriter::PackQuaternion(row.rotation.x, row.rotation.y, row.rotation.z,
                                                                      row.rotation.w))
        << "the level writer packs alike";
    ExpectSameRotation(Orientation::UnpackQuaternion(packed), row.rotation);
}

// The low two bits name the dropped component: 0 w, 1 x, 2 y, 3 z. The top ten bits fit round(511
// + value * 511 * sqrt(2)): 0.6 gives 944.6, so 945. With w at -0.8 the whole quaternion is
// negated first, so x packs as -0.6 and gives 77. When z is dropped, w leads: 0.3741657 gives 781.
INSTANTIATE_TEST_SUITE_P(
    Table, PackedQuaternion,
    testing::Values(PackRow{"Identity", {0.0f, 0.0f, 0.0f, 1.0f}, 0, 511},
                    PackRow{"HalfTurnAboutXPositiveW", {0.6f, 0.0f, 0.0f, 0.8f}, 0, 945},
                    PackRow{"NegativeWNegatesTheRest", {0.6f, 0.0f, 0.0f, -0.8f}, 0, 77},
                    PackRow{"XLargest", {0.8f, 0.0f, 0.6f, 0.0f}, 1, 511},
                    PackRow{"YLargest", {0.0f, -0.8f, 0.0f, 0.6f}, 2, 511},
                    PackRow{"ZLargest", {0.1f, 0.2f, 0.9f, 0.3741657f}, 3, 781},
                    PackRow{"TieGoesToX", {0.5f, 0.5f, 0.5f, 0.5f}, 1, 872}),
    [](const testing::TestParamInfo<PackRow>& info) { return std::string(info.param.name); });

TEST(PackedOrientation, TheIdentityMatrixComesBackWhole) {
    const Tavik_Matrix_3x3 back = Orientation::UnpackOrientation(Orientation::PackOrientation(Tavik_Matrix_3x3()));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(back.m[row][column], row == column ? 1.0f : 0.0f, 1.0e-3f);
        }
    }
}

TEST(EulerSplit, BuildAndSplitAgreeAndStraightUpPutsTheTurnInYaw) {
    const Tavik_Euler_3 angles(0.3f, -2.0f, 0.2f);
    const Tavik_Euler_3 back = Orientation::SplitEuler(Orientation::BuildEuler(angles));
    EXPECT_NEAR(back.x, 0.3f, 1.0e-5f);
    EXPECT_NEAR(back.y, -2.0f, 1.0e-5f);
    EXPECT_NEAR(back.z, 0.2f, 1.0e-5f);
    // m5 is -sin(pitch): a matrix with m5 at -1 exactly is straight up (pitch pi/2), roll 0.
    Tavik_Matrix_3x3 up = Orientation::BuildEuler(Tavik_Euler_3(0.5f * Orientation::kPi, 0.7f, 0.0f));
    // Float rounding may leave this element just off -1, so it is set by hand to reach the
    // straight-up case, where yaw and roll turn about the same axis.
    up.m[1][2] = -1.0f;
    const Tavik_Euler_3 split = Orientation::SplitEuler(up);
    EXPECT_FLOAT_EQ(split.x, 0.5f * Orientation::kPi);
    EXPECT_FLOAT_EQ(split.z, 0.0f);
    EXPECT_NEAR(split.y, 0.7f, 1.0e-5f);
}

}  // namespace KX_EmplacementOrientation_test_scope
}  // namespace
