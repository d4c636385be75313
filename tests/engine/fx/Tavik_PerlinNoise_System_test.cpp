/*
 * Pins down the noise field by its properties: zero at whole-number points, a period of 16 along
 * the axes, a bounded size, and content fixed by the random generator's state at build time. The
 * calls must keep their order: restart the generator, drop a field built earlier, then build.
 */
#include "engine/fx/Tavik_PerlinNoise_System.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Tavik_Random.h"

namespace {
namespace Tavik_PerlinNoise_System_test_scope {

TEST(PerlinNoise, ZeroAtLatticePointsRepeatingEvery16AndFixedByTheGenerator) {
    Tavik_Random::Initialise();
    Tavik_PerlinNoise_System::ResetForTests();
    Tavik_PerlinNoise_System::Initialise();
    for (const Tavik_Vector_3 point : {Tavik_Vector_3(0, 0, 0), Tavik_Vector_3(3, -7, 12), Tavik_Vector_3(-100, 5, 4095)}) {
        EXPECT_EQ(Tavik_PerlinNoise_System::GetNoise(point), 0.0f);
    }
    float largest = 0.0f;
    for (int step = 0; step < 200; ++step) {
        // Uneven strides keep the samples off the whole-number points, where the noise is zero.
        // Step 100, for example, gives (37, -9.7, 29), still off through y.
        const Tavik_Vector_3 point(0.37f * step, 1.3f - 0.11f * step, 0.29f * step);
        const float value = Tavik_PerlinNoise_System::GetNoise(point);
        largest = std::fmax(largest, std::fabs(value));
        // Alike up to the rounding of the lattice offset the noise adds to every coordinate.
        EXPECT_NEAR(Tavik_PerlinNoise_System::GetNoise(point + Tavik_Vector_3(16.0f, 0.0f, 0.0f)), value, 1e-3f);
        EXPECT_NEAR(Tavik_PerlinNoise_System::GetNoise(point + Tavik_Vector_3(0.0f, -16.0f, 32.0f)), value, 1e-3f);
        EXPECT_LE(std::fabs(value), 1.5f);
    }
    // Without this a function that returned zero everywhere would pass every check above.
    EXPECT_GT(largest, 0.05f) << "it is not flat";

    const float sample = Tavik_PerlinNoise_System::GetNoise(Tavik_Vector_3(1.5f, 2.25f, 0.75f));
    Tavik_PerlinNoise_System::Initialise();
    EXPECT_EQ(Tavik_PerlinNoise_System::GetNoise(Tavik_Vector_3(1.5f, 2.25f, 0.75f)), sample) << "only the first call builds";
    Tavik_Random::Initialise();
    // Initialise keeps a field that exists, so without the drop this would compare the old field
    // with itself.
    Tavik_PerlinNoise_System::ResetForTests();
    Tavik_PerlinNoise_System::Initialise();
    EXPECT_EQ(Tavik_PerlinNoise_System::GetNoise(Tavik_Vector_3(1.5f, 2.25f, 0.75f)), sample) << "the same draws, the same field";
}

}  // namespace Tavik_PerlinNoise_System_test_scope
}  // namespace
