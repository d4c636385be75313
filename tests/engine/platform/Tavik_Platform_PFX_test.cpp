// The console half of the particles, recorded: one four-vertex fan per visible particle per camera
// that sees the effect, its corners, colour and texture coordinates as the particle template says.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/fx/Tavik_PFX_Effect.h"
#include "engine/fx/Tavik_PFX_Particle.h"
#include "engine/fx/Tavik_PFX_Particle_Template.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/render/Tavik_Camera.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tools/lib/TplWriter.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_Platform_PFX_test_scope {

// A concrete effect whose own Render and Update do nothing, so the draws in the log come from the
// tests' direct calls to Platform_RenderParticles. Bit 0 of the view mask makes it visible to
// camera 0.
class DrawnEffect : public Tavik_PFX_Effect {
public:
    explicit DrawnEffect(uint16_t flags) : Tavik_PFX_Effect(flags) { m_ucInViewCameras = 0x01; }
    void Render() override {}
    void Update() override {}
};

class ParticleDrawing : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        // The cameras are static and shared with other tests, so the count and both slots used
        // here are saved and then put back in TearDown.
        savedCameras_ = Tavik_Camera::s_iNumberOfCameras;
        savedCamera_[0] = Tavik_Camera::s_axCameraStorage[0];
        savedCamera_[1] = Tavik_Camera::s_axCameraStorage[1];
        Tavik_Camera::SetNumberOfCameras(1);
        // Prepares both cameras although only one is counted at first, because the two-camera test
        // raises the count. At the default position and orientation, right is +x, up is +y and
        // ahead is +z, which the expected corners rely on.
        for (uint32_t camera : {0u, 1u}) {
            Tavik_CameraData& data = Tavik_Camera::s_axCameraStorage[camera];
            data.m_xPosition = Tavik_Vector_3();
            data.m_xOrientation = Tavik_Matrix_3x3();
            data.m_bActive = true;
        }
        Tavik_Camera::SetCurrentCamera(0);
        // One sample per curve keeps colour and size the same at whatever age a test gives its
        // particle.
        particleTemplate_.m_xColourCurve.SetSampleCount(1);
        particleTemplate_.m_xColourCurve.SetSample(0, Tavik_RGBA(1.0f, 0.5f, 0.0f, 1.0f));
        particleTemplate_.m_xSizeCurve.SetSampleCount(1);
        // The size is the distance from the centre to a side, so 0.5 draws a quad one unit wide.
        particleTemplate_.m_xSizeCurve.SetSample(0, 0.5f);
        // The frame's width and height differ, 0.5 against 0.25, so swapped u and v coordinates
        // would show up.
        particleTemplate_.m_pxFrames = new Tavik_PFX_TextureFrame[1]{{0.0f, 0.0f, 0.5f, 0.25f, 0.0f}};
        particleTemplate_.m_uNumFrames = 1;
        particleTemplate_.m_uBlendMode = 5;
        effect_ = new DrawnEffect(0x000F);
        gfx::ClearLog();
    }
    void TearDown() override {
        // The effect is not deleted directly here; clearing the system's effects is how the
        // fixture lets go of it, and effect_ must not be used afterwards.
        Tavik_PFX_System::ClearAllEffects();
        Tavik_Camera::s_iNumberOfCameras = savedCameras_;
        Tavik_Camera::s_axCameraStorage[0] = savedCamera_[0];
        Tavik_Camera::s_axCameraStorage[1] = savedCamera_[1];
        BackEndTest::TearDown();
    }

    static Tavik_PFX_Particle At(const Tavik_Vector_3& position, float random = 0.0f) {
        // The empty braces value-initialise the fields not set below; the stretch test relies on a
        // velocity of zero for its particle at rest.
        Tavik_PFX_Particle particle{};
        particle.m_xPosition = position;
        particle.m_fRandom = random;
        return particle;
    }
    std::vector<gfx::Command> Draw(const std::vector<Tavik_PFX_Particle>& particles) {
        // Clearing first means the result holds the draws of this call alone, so one test can call
        // Draw several times. The colour passed in is white, so the template's own colour comes
        // through unchanged.
        gfx::ClearLog();
        effect_->Platform_RenderParticles(particles.data(), static_cast<uint32_t>(particles.size()), &particleTemplate_,
                                          Tavik_RGBA(1.0f, 1.0f, 1.0f, 1.0f));
        return gfx::GetLogged(gfx::Op::Draw);
    }
    static void ExpectCorner(const gfx::Vertex& vertex, const Tavik_Vector_3& expected, const char* what) {
        EXPECT_NEAR(vertex.position[0], expected.x, 1e-5f) << what;
        EXPECT_NEAR(vertex.position[1], expected.y, 1e-5f) << what;
        EXPECT_NEAR(vertex.position[2], expected.z, 1e-5f) << what;
    }

    Tavik_PFX_Particle_Template particleTemplate_;
    DrawnEffect* effect_ = nullptr;
    int32_t savedCameras_ = 0;
    Tavik_CameraData savedCamera_[2];
};

TEST_F(ParticleDrawing, ACameraFacingQuadWithItsColourAndFrame) {
    const std::vector<gfx::Command> draws = Draw({At({1.0f, 2.0f, 10.0f})});
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    ExpectCorner(draws[0].vertices[0], {0.5f, 1.5f, 10.0f}, "c0 = P - R - U");
    ExpectCorner(draws[0].vertices[1], {1.5f, 1.5f, 10.0f}, "c1 = P + R - U");
    ExpectCorner(draws[0].vertices[2], {1.5f, 2.5f, 10.0f}, "c2 = P + R + U");
    ExpectCorner(draws[0].vertices[3], {0.5f, 2.5f, 10.0f}, "c3 = P - R + U");
    EXPECT_EQ(draws[0].vertices[0].colour[0][0], 255);
    // The curve's green of 0.5 becomes 127.5 out of 255 and rounds up to 128.
    EXPECT_EQ(draws[0].vertices[0].colour[0][1], 128);
    EXPECT_EQ(draws[0].vertices[0].colour[0][2], 0);
    EXPECT_EQ(draws[0].vertices[0].colour[0][3], 255);
    EXPECT_EQ(draws[0].vertices[2].texCoord[0][0], 0.5f);
    EXPECT_EQ(draws[0].vertices[2].texCoord[0][1], 0.25f);
    EXPECT_EQ(Tavik_Render::CurrentStates.m_eTranslucencyMode, TAVIK_TRANSLUCENCY_ADDITIVE);
    EXPECT_FALSE(Tavik_Render::CurrentStates.m_bZBufferWriteEnabled) << "translucent particles write no depth";
}

TEST_F(ParticleDrawing, NearFadeHidesAParticleAtTheZeroDistance) {
    particleTemplate_.m_uFlags = Tavik_PFX_Particle_Template::FLAG_NEAR_FADE;
    // Alpha rises in a straight line from 0 at distance 2 to full at distance 5. At 3.5 it is (3.5
    // - 2) / (5 - 2) = 0.5, stored as 128.
    particleTemplate_.m_fNearFadeFull = 5.0f;
    particleTemplate_.m_fNearFadeZero = 2.0f;
    EXPECT_TRUE(Draw({At({0.0f, 0.0f, 2.0f})}).empty()) << "at near fade zero: alpha 0, not drawn";
    const std::vector<gfx::Command> half = Draw({At({0.0f, 0.0f, 3.5f})});
    ASSERT_EQ(half.size(), 1u);
    EXPECT_EQ(half[0].vertices[0].colour[0][3], 128);
    const std::vector<gfx::Command> full = Draw({At({0.0f, 0.0f, 5.0f})});
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].vertices[0].colour[0][3], 255);
    // With both distances at 5 the divisor of the fade would be 0; a particle at 4, nearer than
    // both, must simply not be drawn.
    particleTemplate_.m_fNearFadeZero = 5.0f;
    EXPECT_TRUE(Draw({At({0.0f, 0.0f, 4.0f})}).empty()) << "equal distances hide without dividing by zero";
}

TEST_F(ParticleDrawing, FixedAngleCountFourAtPointSixTurnsByHalfATurn) {
    particleTemplate_.m_uFlags = Tavik_PFX_Particle_Template::FLAG_FIXED_ANGLE;
    particleTemplate_.m_fFixedAngle = 0.0f;
    // Four angles are a quarter turn apart. The random value 0.6 times 4 is 2.4, which picks step
    // 2, so the quad turns by 2 times 90 = 180 degrees and opposite corners change places.
    particleTemplate_.m_uAngleCount = 4;
    const std::vector<gfx::Command> draws = Draw({At({0.0f, 0.0f, 10.0f}, 0.6f)});
    ASSERT_EQ(draws.size(), 1u);
    ExpectCorner(draws[0].vertices[0], {0.5f, 0.5f, 10.0f}, "c0 lands where c2 would be");
    ExpectCorner(draws[0].vertices[2], {-0.5f, -0.5f, 10.0f}, "c2 lands where c0 would be");
}

TEST_F(ParticleDrawing, AStretchedParticleAtRestIsAnUnrotatedSquare) {
    particleTemplate_.m_uFlags = Tavik_PFX_Particle_Template::FLAG_STRETCHED;
    particleTemplate_.m_fStretchTime = 0.2f;
    Tavik_PFX_Particle still = At({0.0f, 0.0f, 10.0f});
    // The age is longer than the stretch time of 0.2, and the moving copy below inherits it. That
    // copy's tail lies 10 times 0.2 = 2 units back, not 10 times 0.5 = 5, so here the stretch time
    // sets the length and not the age.
    still.m_fAge = 0.5f;
    const std::vector<gfx::Command> draws = Draw({still});
    ASSERT_EQ(draws.size(), 1u);
    ExpectCorner(draws[0].vertices[0], {-0.5f, -0.5f, 10.0f}, "c0");
    ExpectCorner(draws[0].vertices[1], {0.5f, -0.5f, 10.0f}, "c1");
    ExpectCorner(draws[0].vertices[2], {0.5f, 0.5f, 10.0f}, "c2");
    ExpectCorner(draws[0].vertices[3], {-0.5f, 0.5f, 10.0f}, "c3");
    // Moving along x: the quad runs from its tail to its head along the right axis.
    Tavik_PFX_Particle moving = still;
    moving.m_xVelocity = Tavik_Vector_3(10.0f, 0.0f, 0.0f);
    const std::vector<gfx::Command> streak = Draw({moving});
    ASSERT_EQ(streak.size(), 1u);
    // The streak reaches 0.1 beyond the particle and beyond its tail point, and then the size of
    // 0.5 is added at both ends. The sides therefore lie at x = 0.6 and x = -2.6.
    EXPECT_NEAR(streak[0].vertices[1].position[0], 0.1f + 0.5f, 1e-5f) << "head side";
    EXPECT_NEAR(streak[0].vertices[0].position[0], -2.0f - 0.1f - 0.5f, 1e-5f) << "tail side: 0.2 s behind";
}

// Tumbling picks the right and up vectors from the angle; a tumbling streak still runs from tail to
// head and is not turned in its plane on top of that.
TEST_F(ParticleDrawing, AStretchedTumblingParticleRunsHeadToTailUnrotated) {
    particleTemplate_.m_uFlags = Tavik_PFX_Particle_Template::FLAG_STRETCHED | Tavik_PFX_Particle_Template::FLAG_TUMBLE |
                                 Tavik_PFX_Particle_Template::FLAG_FIXED_ANGLE;
    // If the 90 degrees were also applied as a turn in the quad's plane, the corners would land a
    // quarter turn away from those expected below.
    particleTemplate_.m_fFixedAngle = 90.0f;  // R = S (0, 0, -1), U = S (1, 0, 0)
    particleTemplate_.m_fStretchTime = 0.2f;
    Tavik_PFX_Particle moving = At({0.0f, 0.0f, 10.0f});
    moving.m_fAge = 0.5f;
    moving.m_xVelocity = Tavik_Vector_3(10.0f, 0.0f, 0.0f);
    const std::vector<gfx::Command> draws = Draw({moving});
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    // Along U: the +U corners take the head P + 0.1 x, the -U corners the tail end 2.1 behind.
    const Tavik_Vector_3 head(0.1f, 0.0f, 10.0f);
    const Tavik_Vector_3 tail(-2.1f, 0.0f, 10.0f);
    const Tavik_Vector_3 right(0.0f, 0.0f, -0.5f);
    const Tavik_Vector_3 up(0.5f, 0.0f, 0.0f);
    // Corner 0 is the tail minus right minus up, (-2.6, 0, 10.5), and corner 2 is the head plus
    // right plus up, (0.6, 0, 9.5). The order matches the c0 to c3 of the camera-facing quad.
    const Tavik_Vector_3 expected[4] = {tail - right - up, tail + right - up, head + right + up, head - right + up};
    for (uint32_t corner = 0; corner < 4; ++corner) {
        for (uint32_t axis = 0; axis < 3; ++axis) {
            // Indexing from the address of x reads x, y and z as consecutive floats, so
            // Tavik_Vector_3 must keep them in that order with nothing between.
            EXPECT_NEAR(draws[0].vertices[corner].position[axis], (&expected[corner].x)[axis], 1e-4f)
                << "corner " << corner << " axis " << axis;
        }
    }
}

TEST_F(ParticleDrawing, RandomMirroringAtPointFiveFiveMirrorsBothDirections) {
    particleTemplate_.m_uFlags = Tavik_PFX_Particle_Template::FLAG_RANDOM_MIRROR;
    const std::vector<gfx::Command> draws = Draw({At({0.0f, 0.0f, 10.0f}, 0.55f)});
    ASSERT_EQ(draws.size(), 1u);
    // The frame runs from (0, 0) to (0.5, 0.25). Unmirrored, vertex 2 takes the far corner;
    // mirrored both ways, vertex 0 takes it and vertex 2 gets (0, 0).
    EXPECT_EQ(draws[0].vertices[0].texCoord[0][0], 0.5f);
    EXPECT_EQ(draws[0].vertices[0].texCoord[0][1], 0.25f);
    EXPECT_EQ(draws[0].vertices[2].texCoord[0][0], 0.0f);
    EXPECT_EQ(draws[0].vertices[2].texCoord[0][1], 0.0f);
}

TEST_F(ParticleDrawing, TwoCamerasThatSeeTheEffectDrawItTwiceAndCountIt) {
    Tavik_Camera::SetNumberOfCameras(2);
    Tavik_Camera::s_axCameraStorage[1].m_xPosition = Tavik_Vector_3(0.0f, 0.0f, -5.0f);
    // Bits 0 and 1 are set, one for each camera. Two particles seen by two cameras give four
    // draws, and the particle counter goes up for each camera's draw, not once per particle.
    effect_->m_ucInViewCameras = 0x03;
    const uint32_t before = Tavik_Render::s_uNumParticlesRendered;
    EXPECT_EQ(Draw({At({0.0f, 0.0f, 10.0f}), At({1.0f, 0.0f, 10.0f})}).size(), 4u);
    EXPECT_EQ(Tavik_Render::s_uNumParticlesRendered, before + 4u);
    effect_->m_ucInViewCameras = 0x02;
    EXPECT_EQ(Draw({At({0.0f, 0.0f, 10.0f})}).size(), 1u) << "only the camera that sees it";
    // The camera that drew last is left as the current one, which shows that the single draw was
    // made for camera 1.
    EXPECT_EQ(Tavik_Camera::s_uCameraIndex, 1u);
}

TEST_F(ParticleDrawing, SkyBoxParticlesFollowTheCameraToTheFarPlane) {
    // SetUp's effect is cleared before effect_ is pointed at a new one. The new flags differ from
    // SetUp's by the bit 0x0400.
    Tavik_PFX_System::ClearAllEffects();
    effect_ = new DrawnEffect(0x040F);
    Tavik_Camera::s_axCameraStorage[0].m_xPosition = Tavik_Vector_3(100.0f, -20.0f, 300.0f);
    const std::vector<gfx::Command> draws = Draw({At({0.0f, 0.0f, 0.0f})});
    ASSERT_EQ(draws.size(), 1u);
    // The particle sits at the origin, yet it is drawn at its own position plus the camera's:
    // (100, -20, 300), less 0.5 in x and y for corner 0.
    ExpectCorner(draws[0].vertices[0], {99.5f, -20.5f, 300.0f}, "drawn around the camera");
    Tavik_PFX_System::s_eCurrentRenderType = TAVIK_PFX_RENDER_SKYBOX;
    gfx::ClearLog();
    Tavik_PFX_System::Platform_BeginRender();
    Tavik_PFX_System::Platform_EndRender();
    // The render type is static, so it is put back before the assertions, where a failure would
    // leave the test early.
    Tavik_PFX_System::s_eCurrentRenderType = TAVIK_PFX_RENDER_NONE;
    const std::vector<gfx::Command> depth = gfx::GetLogged(gfx::Op::SetZScaleOffset);
    ASSERT_EQ(depth.size(), 2u);
    EXPECT_EQ(depth[0].f[1], 1.0f) << "pushed to the far plane";
    EXPECT_EQ(depth[1].f[1], 0.0f) << "and back";
}

}  // namespace Tavik_Platform_PFX_test_scope
}  // namespace

namespace {
namespace Tavik_Platform_PFX_test_scope {

// As pixels: a white texture with a full alpha map, particles tinted by their colour curve.
TEST_F(ParticleDrawing, AsPixelsTheCurveColourTintsTheTextureInEachBlend) {
    // Reading pixels needs the executor to draw the recorded commands; where it cannot start, the
    // test is skipped and not failed.
    if (!gfx::StartExecutor()) {
        GTEST_SKIP() << "EGL cannot be set up on this machine: no picture can be drawn";
    }
    const std::vector<uint8_t> white(16 * 16 * 4, 255);
    // Static so that the texels outlive the test body: the texture objects below are set up with
    // raw pointers to them, and TearDown runs after the body has returned.
    static std::vector<uint8_t> colourTexels;
    static std::vector<uint8_t> alphaTexels;
    colourTexels = tools::EncodeTexels(gfx::TexelFormat::RGBA8, 16, 16, white);
    alphaTexels = tools::EncodeTexels(gfx::TexelFormat::I8, 16, 16, white);
    constexpr int32_t kTexture = 7;
    FakeTexture(kTexture, 16, true);
    // Replaces the faked texture's objects with real 16 by 16 images, colour here and alpha in the
    // object of its own below.
    gfx::InitTexObj(Tavik_GX_Texture_Management::s_apxTextureStorage[kTexture], colourTexels.data(), 16, 16,
                    gfx::TexelFormat::RGBA8, gfx::Wrap::Clamp, gfx::Wrap::Clamp, false);
    gfx::InitTexObj(Tavik_GX_Texture_Management::s_axAlphaStorage[kTexture].m_pxAlphaObject, alphaTexels.data(), 16, 16,
                    gfx::TexelFormat::I8, gfx::Wrap::Clamp, gfx::Wrap::Clamp, false);
    particleTemplate_.m_iTextureIndex = kTexture;
    // Spreads the whole texture over the quad in place of the part of it that SetUp's frame picks.
    particleTemplate_.m_pxFrames[0] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    particleTemplate_.m_xSizeCurve.SetSample(0, 1.0f);
    Tavik_Camera::SetToDefaults();
    // The expected values are the curve's colour times 255, as the texture is white: 0.6, 0.4 and
    // 0.2 give 153, 102 and 51, and 0.5 gives 128.
    const struct {
        const char* name;
        uint32_t blend;
        Tavik_RGBA colour;
        std::array<int, 3> expected;
    } rows[] = {
        {"alpha blend", 1, Tavik_RGBA(0.6f, 0.4f, 0.2f, 1.0f), {153, 102, 51}},
        {"additive", 5, Tavik_RGBA(1.0f, 0.5f, 0.0f, 1.0f), {255, 128, 0}},
    };
    const bool clearWas = Tavik_Render::s_bEnableScreenClear;
    Tavik_Render::s_bEnableScreenClear = true;
    for (const auto& row : rows) {
        particleTemplate_.m_uBlendMode = row.blend;
        particleTemplate_.m_xColourCurve.SetSample(0, row.colour);
        // An empty frame first: its copy clears the picture the particle is drawn over.
        Tavik_Render::BeginFrame();
        Tavik_Render::EndFrame();
        Tavik_Render::BeginFrame();
        Tavik_PFX_System::Platform_BeginRender();
        const Tavik_PFX_Particle particle = At({0.0f, 0.0f, 10.0f});
        effect_->Platform_RenderParticles(&particle, 1, &particleTemplate_, Tavik_RGBA(1.0f, 1.0f, 1.0f, 1.0f));
        Tavik_PFX_System::Platform_EndRender();
        Tavik_Render::EndFrame();
        // Two frame buffers take turns, so the low bit of the last queued frame's number picks the
        // one just drawn. After 4 queued frames, (4 - 1) & 1 is buffer 1.
        const void* buffer = Tavik_GX::s_pvFrameBuffer[(Tavik_GX::s_uFramesQueued - 1) & 1];
        std::vector<uint8_t> image;
        uint32_t width = 0;
        uint32_t height = 0;
        ASSERT_TRUE(gfx::ReadDisplayBuffer(buffer, &image, &width, &height)) << row.name;
        // Four bytes per pixel, row by row: in a 640 by 480 picture the centre starts at byte (240
        // * 640 + 320) * 4 = 615680.
        const uint8_t* centre = image.data() + (static_cast<size_t>(height / 2) * width + width / 2) * 4;
        // The first pixel stands for the background, away from the particle in the middle; the
        // additive row needs it as its starting value.
        const uint8_t* corner = image.data();
        for (int channel = 0; channel < 3; ++channel) {
            // Opaque alpha replaces the background; additive adds to it.
            const int expected = row.blend == 5 ? std::min(255, corner[channel] + row.expected[channel])
                                                : row.expected[channel];
            // Allows three levels of difference per channel, so small rounding on the way to the
            // display buffer does not fail the test.
            EXPECT_LE(std::abs(centre[channel] - expected), 3)
                << row.name << ": channel " << channel << " is " << int(centre[channel]);
        }
    }
    Tavik_Render::s_bEnableScreenClear = clearWas;
}

}  // namespace Tavik_Platform_PFX_test_scope
}  // namespace
