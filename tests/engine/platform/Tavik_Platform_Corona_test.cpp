// The console half of the coronas, recorded: one additive quad per corona per camera that sees it, its
// colour the corona's times its brightness, its two triangles counted with the effects'.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/engine/render/CameraAtOrigin.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_Platform_Corona_test_scope {

class CoronaDrawingTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        Tavik_Corona_System::Reset();
        camera_.emplace();
    }
    // Takes things down in the reverse of SetUp: the coronas and the camera go before the back end
    // they were set up on.
    void TearDown() override {
        Tavik_Corona_System::Reset();
        camera_.reset();
        BackEndTest::TearDown();
    }
    // A corona ten units ahead, half red, with the texture given.
    static void Place(int32_t texture) {
        const int handle = Tavik_Corona_System::s_xHandler.CreateCorona();
        Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(handle);
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_NE(corona, nullptr);
        corona->m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 10.0f);
        corona->m_fSize = 1.0f;
        corona->m_iTextureIndex = texture;
        // Sets red alone; the test expects green to stay 0.
        corona->m_afColour[0] = 0.5f;
    }
    // Optional so that the camera can be made after the back end's SetUp and destroyed before its
    // TearDown, instead of living as long as the fixture.
    std::optional<OneCameraAtOrigin> camera_;
};

TEST_F(CoronaDrawingTest, ADrawnCoronaIsOneQuadWhoseTwoTrianglesCountWithTheEffects) {
    constexpr int32_t kTexture = 6;
    const struct {
        const char* name;
        bool withPicture;
        size_t draws;
        int32_t triangles;
    } rows[] = {
        {"a texture with a picture", true, 1, 2},
        {"a texture that never loaded draws and counts nothing", false, 0, 0},
    };
    for (const auto& row : rows) {
        // Removes the previous row's corona, which would otherwise be drawn again and counted in
        // this row.
        Tavik_Corona_System::Reset();
        if (row.withPicture) {
            FakeTexture(kTexture, 8);
        }
        // The row without a picture uses index 7, since the row before it has already given index
        // 6 a picture within the same test.
        Place(row.withPicture ? kTexture : kTexture + 1);
        // The counters are running totals, so the test compares differences rather than absolute
        // values.
        const int32_t effectsBefore = Tavik_Render::s_aiNumberOfTrianglesRendered[9];
        const int32_t passesBefore = Tavik_Render::s_iNumTriPassesRendered;
        gfx::ClearLog();
        Tavik_Corona_System::Render();
        const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
        ASSERT_EQ(draws.size(), row.draws) << row.name;
        EXPECT_EQ(Tavik_Render::s_aiNumberOfTrianglesRendered[9] - effectsBefore, row.triangles) << row.name;
        EXPECT_EQ(Tavik_Render::s_iNumTriPassesRendered - passesBefore, row.triangles) << row.name;
        // The row that draws nothing has no draws[0] to look at.
        if (row.draws == 1) {
            ASSERT_EQ(draws[0].vertices.size(), 4u);
            // Full brightness times half red; alpha always full.
            EXPECT_EQ(draws[0].vertices[0].colour[0][0], 128) << row.name;
            EXPECT_EQ(draws[0].vertices[0].colour[0][1], 0) << row.name;
            EXPECT_EQ(draws[0].vertices[0].colour[0][3], 255) << row.name;
        }
    }
}

}  // namespace Tavik_Platform_Corona_test_scope
}  // namespace
