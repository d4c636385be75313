// Hardware lights, fog and texture matrices as the executor draws them: one quad over the middle of the
// frame, lit by a light, fogged by its eye distance or textured through a matrix, read back as pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/boot.h"
#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "tests/console/ExecutorPictureTest.h"

namespace gfx = console::gfx;

namespace {
namespace graphics_lighting_test_scope {

using Rgb = std::array<int, 3>;

// The quad lies in the plane z = 0, seen by an orthographic camera at z = 800: every pixel's eye
// distance is 800.
constexpr float kEyeDistance = 800.0f;

// Each test sets up light, fog, texture or culling, draws with DrawQuad and judges the single
// centre pixel it returns. State stays in the executor between cases, so a case has to set
// whatever its expected colour depends on.
class LitPictures : public ExecutorPictureTest {
protected:
    void SetUp() override { StartPictures(buffer_.data()); }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp skipped; the state only needs putting back
        // when pictures were really started.
        if (!IsSkipped()) {
            // The executor's state outlives the simulated hardware: leave no fog or lights behind.
            gfx::SetFog(gfx::FogType::None, 0, 1, 0, 1, gfx::Colour{});
            // The lighting cases leave channel 4 lit, and the last matrix case leaves coordinate 0
            // running through a matrix. Tests that run later in this process would inherit both.
            gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0);
            gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
        }
        StopPictures();
    }

    void SetCamera() {
        SetOrthographicView(kEyeDistance);
        // Table 0 maps each component to itself and stage 0 uses it for both its inputs, so no
        // swap left by another test can reorder the channels being checked.
        gfx::SetTevSwapModeTable(0, gfx::ColourComponent::Red, gfx::ColourComponent::Green, gfx::ColourComponent::Blue,
                                 gfx::ColourComponent::Alpha);
        gfx::SetNumTevStages(1);
        gfx::SetTevSwapMode(0, 0, 0);
    }

    // The quad with one normal and texture coordinate, then the centre pixel.
    Rgb DrawQuad(const float normal[3], float s = 0.0f, float t = 0.0f) {
        // The four vertices share one normal, colour and coordinate, so interpolation adds no
        // variation across the quad. The attribute calls keep the same order for each vertex.
        gfx::Begin(gfx::Primitive::Quads, 3, 4);
        const float corners[4][2] = {{100, 100}, {540, 100}, {540, 380}, {100, 380}};
        for (const auto& corner : corners) {
            gfx::Position3f(corner[0], corner[1], 0.0f);
            gfx::Normal3f(normal[0], normal[1], normal[2]);
            gfx::Colour4u8(255, 255, 255, 255);
            gfx::TexCoord2f(s, t);
        }
        gfx::End();
        gfx::CopyDisp(buffer_.data(), true);
        std::vector<uint8_t> image;
        uint32_t width = 0;
        uint32_t height = 0;
        // An ASSERT cannot be used in a function that returns a value, so a failed read is only
        // noted here and the size check below keeps the indexing inside the image.
        EXPECT_TRUE(gfx::ReadDisplayBuffer(buffer_.data(), &image, &width, &height));
        if (image.size() != 640u * 480u * 4u) {
            return {-1, -1, -1};
        }
        // Row 240, column 320: (153600 + 320) * 4 = byte 615680. The quad spans x 100 to 540 and y
        // 100 to 380, so this pixel is well inside it.
        const size_t at = (240u * 640u + 320u) * 4u;
        return {image[at], image[at + 1], image[at + 2]};
    }

    // Far too small for a picture: the pixels come back in the vector ReadDisplayBuffer fills, and
    // this address is what ties the copy to the read.
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(64);
};

// Compares channel by channel, so one channel beyond the tolerance fails even if the others match
// exactly.
bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    for (int channel = 0; channel < 3; ++channel) {
        if (std::abs(a[channel] - b[channel]) > tolerance) {
            return false;
        }
    }
    return true;
}

std::string Text(const Rgb& colour) {
    return std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," + std::to_string(colour[2]);
}

TEST_F(LitPictures, ALitChannelAddsItsLightsToTheAmbientAndFogBlendsByEyeDistance) {
    struct Case {
        const char* name;
        float normal[3];
        gfx::Colour ambient;
        // The lights the channel adds up. The loop always loads its light as light 0, so a mask of
        // LightBit(1) leaves that light out.
        uint32_t mask;
        gfx::DiffuseFn diffuse;
        bool specular;  // light 0 as a specular light with the half-angle towards the viewer
        gfx::FogType fog;
        float fogStart;
        float fogEnd;
        Rgb expected;
    };
    const gfx::Colour light{200, 100, 50, 255};
    // Signed diffuse facing away adds the light times -1: 100 - 200 and 100 - 100 end at 0, and
    // 100 - 50 leaves 50. Linear fog weighs by (distance - start) / (end - start): 800 / 1600 is
    // 0.5, so blue becomes 25 + 127.5, about 153. A start of 801 gives no fog; an end of 400 gives
    // 2, held to 1, which leaves only the fog colour.
    const Case cases[] = {
        {"facing the light", {0, 0, 1}, {0, 0, 0, 255}, gfx::LightBit(0), gfx::DiffuseFn::Clamp, false,
         gfx::FogType::None, 0, 0, {200, 100, 50}},
        {"facing away, clamped: ambient only", {0, 0, -1}, {30, 30, 30, 255}, gfx::LightBit(0), gfx::DiffuseFn::Clamp,
         false, gfx::FogType::None, 0, 0, {30, 30, 30}},
        {"facing away, signed: the light subtracts", {0, 0, -1}, {100, 100, 100, 255}, gfx::LightBit(0),
         gfx::DiffuseFn::Sign, false, gfx::FogType::None, 0, 0, {0, 0, 50}},
        {"a light outside the mask adds nothing", {0, 0, 1}, {30, 30, 30, 255}, gfx::LightBit(1),
         gfx::DiffuseFn::Clamp, false, gfx::FogType::None, 0, 0, {30, 30, 30}},
        {"no diffuse term: the light's whole colour", {0, 0, -1}, {0, 0, 0, 255}, gfx::LightBit(0),
         gfx::DiffuseFn::None, false, gfx::FogType::None, 0, 0, {200, 100, 50}},
        {"specular, normal on the half-angle", {0, 0, 1}, {0, 0, 0, 255}, gfx::LightBit(0), gfx::DiffuseFn::Clamp, true,
         gfx::FogType::None, 0, 0, {200, 100, 50}},
        {"specular, normal across the half-angle", {1, 0, 0}, {0, 0, 0, 255}, gfx::LightBit(0), gfx::DiffuseFn::Clamp,
         true, gfx::FogType::None, 0, 0, {0, 0, 0}},
        {"linear fog half way", {0, 0, 1}, {0, 0, 0, 255}, gfx::LightBit(0), gfx::DiffuseFn::Clamp, false,
         gfx::FogType::Linear, 0, 2 * kEyeDistance, {100, 50, 153}},
        {"linear fog not yet started", {0, 0, 1}, {0, 0, 0, 255}, gfx::LightBit(0), gfx::DiffuseFn::Clamp, false,
         gfx::FogType::Linear, kEyeDistance + 1, 3000, {200, 100, 50}},
        {"linear fog past its end", {0, 0, 1}, {0, 0, 0, 255}, gfx::LightBit(0), gfx::DiffuseFn::Clamp, false,
         gfx::FogType::Linear, 0, 400, {0, 0, 255}},
    };
    // Both the general shader and the programs specialised to a set-up draw lights and fog.
    for (const bool specialised : {true, false}) {
    gfx::UseSpecialisedShaders(specialised);
    for (const Case& c : cases) {
        SetCamera();
        gfx::LightObj object;
        if (c.specular) {
            gfx::InitSpecularDirHA(&object, 0, 0, -1, 0, 0, 1);
            // With x as the cosine between normal and half-angle, these coefficients give x * x /
            // (4 - 3 * x * x). That is 1 for x = 1, the light's full colour, and 0 for x = 0,
            // black, as the two specular rows expect.
            gfx::InitLightAttn(&object, 0, 0, 1, 4, 0, -3);
        } else {
            // Far along +z in view space: the direction towards it is (0, 0, 1) everywhere.
            gfx::InitLightPos(&object, 0, 0, 100000);
            // The light itself points along x, not at the quad. These cases select AttnFn::None
            // below, so its direction must not dim the result.
            gfx::InitLightDir(&object, 1, 0, 0);
        }
        gfx::InitLightColour(&object, light);
        gfx::LoadLightObj(&object, gfx::LightBit(0));
        gfx::SetNumChans(1);
        // Ambient and material both come from registers, so the white vertex colour DrawQuad sends
        // plays no part. The white material set below passes the summed light through unchanged.
        gfx::SetChanCtrl(4, true, gfx::ColourSource::Register, gfx::ColourSource::Register, c.mask, c.diffuse,
                         c.specular ? gfx::AttnFn::Specular : gfx::AttnFn::None);
        gfx::SetChanAmbColour(4, c.ambient);
        gfx::SetChanMatColour(4, gfx::Colour{255, 255, 255, 255});
        gfx::SetNumTexGens(0);
        gfx::SetTevOrder(0, gfx::kTexCoordNull, gfx::kTexMapNull, gfx::kColourChannel0);
        gfx::SetTevOp(0, gfx::TevMode::PassColour);
        // Set for FogType::None as well, since the fog of an earlier case would otherwise still be
        // on.
        gfx::SetFog(c.fog, c.fogStart, c.fogEnd, 0.1f, 3000.0f, gfx::Colour{0, 0, 255, 0});
        const Rgb centre = DrawQuad(c.normal);
        // A tolerance of 2 leaves room for rounding, such as the 152.5 of the half-fogged blue.
        EXPECT_TRUE(Near(centre, c.expected, 2)) << c.name << (specialised ? "" : " (general shader)") << ": got "
                                                 << Text(centre) << ", expected " << Text(c.expected);
    }
    }
    // TearDown does not put this switch back. The checks in the loop are EXPECTs, so a failed case
    // still gets here.
    gfx::UseSpecialisedShaders(true);
}

// Starting the processor again puts its state back to the defaults: a fog left on by the drawing before
// no longer colours what is drawn after the new start.
TEST_F(LitPictures, StartingTheProcessorAgainLeavesNoFogBehind) {
    const float facing[3] = {0, 0, 1};
    // Sets the camera, channel and stage in full but leaves fog alone, so fog is the one thing
    // that can make the two pictures differ.
    const auto drawUnlitWhite = [&] {
        SetCamera();
        gfx::SetNumChans(1);
        gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Register, 0);
        gfx::SetChanMatColour(4, gfx::Colour{255, 255, 255, 255});
        gfx::SetNumTexGens(0);
        gfx::SetTevOrder(0, gfx::kTexCoordNull, gfx::kTexMapNull, gfx::kColourChannel0);
        gfx::SetTevOp(0, gfx::TevMode::PassColour);
        return DrawQuad(facing);
    };
    // The quad at distance 800 is beyond the end at 400, so white must turn fully blue. Without
    // that first check, the second would pass even if fog never worked.
    gfx::SetFog(gfx::FogType::Linear, 0, 400, 0.1f, 3000.0f, gfx::Colour{0, 0, 255, 0});
    const Rgb fogged = drawUnlitWhite();
    EXPECT_TRUE(Near(fogged, Rgb{0, 0, 255}, 2)) << "before the new start: got " << Text(fogged);
    gfx::InitGpu(nullptr, 0);
    // Set after InitGpu, which puts the processor's state back to its defaults. Fog is
    // deliberately not set again.
    gfx::SetPixelFormat(gfx::PixelFormat::Rgb8Z24);
    const Rgb plain = drawUnlitWhite();
    EXPECT_TRUE(Near(plain, Rgb{255, 255, 255}, 2)) << "after the new start: got " << Text(plain);
}

TEST_F(LitPictures, ATextureMatrixMovesTheCoordinatesItGenerates) {
    // Two texels: red on the left half, green on the right; nearest filtering.
    static const uint8_t texels[] = {
        // RGBA8 tiles hold alpha-red pairs, then green-blue pairs, of a 4 x 4 tile.
        255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    gfx::TexObj texture;
    gfx::InitTexObj(&texture, texels, 2, 1, gfx::TexelFormat::RGBA8, gfx::Wrap::Repeat, gfx::Wrap::Clamp, false);
    // Nearest filtering takes one whole texel, so a sample is pure red or pure green and never a
    // mix near the border.
    gfx::InitTexObjLod(&texture, gfx::Filter::Near, gfx::Filter::Near, 0.0f);
    struct Case {
        const char* name;
        bool matrix;
        gfx::TexMtxType type;
        float rows[3][4];
        Rgb expected;
    };
    // The quad samples s = 0.25, the middle of the red texel. The translation moves it to 0.25 +
    // 0.5 = 0.75, in the green one. The 3 x 4 matrix gives s = 1.75 and q = 2, so 0.875, which is
    // green too.
    const Case cases[] = {
        {"the identity", false, gfx::TexMtxType::Mtx2x4, {}, {255, 0, 0}},
        {"a 2 x 4 translation by half a texture", true, gfx::TexMtxType::Mtx2x4,
         {{1, 0, 0, 0.5f}, {0, 1, 0, 0}, {}}, {0, 255, 0}},
        {"a 3 x 4 matrix divides by q", true, gfx::TexMtxType::Mtx3x4,
         {{1, 0, 0, 1.5f}, {0, 1, 0, 0}, {0, 0, 0, 2}}, {0, 255, 0}},
    };
    for (const Case& c : cases) {
        SetCamera();
        gfx::SetNumChans(0);
        gfx::LoadTexObj(&texture, 0);
        gfx::SetNumTexGens(1);
        if (c.matrix) {
            // The load and the generator must name the same matrix slot, 4, and the same type.
            gfx::LoadTexMtx(c.rows, 4, c.type);
            gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0, 4, c.type);
        } else {
            gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
        }
        gfx::SetTevOrder(0, 0, 0, gfx::kColourNull);
        gfx::SetTevOp(0, gfx::TevMode::Replace);
        const float normal[3] = {0, 0, 1};
        const Rgb centre = DrawQuad(normal, 0.25f, 0.5f);
        EXPECT_TRUE(Near(centre, c.expected, 1)) << c.name << ": got " << Text(centre);
    }
}

TEST_F(LitPictures, FrontFacesAreThoseWoundClockwiseOnScreen) {
    // The quad's corners run top left, top right, bottom right, bottom left: clockwise as seen.
    struct Case {
        const char* name;
        gfx::CullMode cull;
        bool drawn;
    };
    const Case cases[] = {
        {"no culling", gfx::CullMode::None, true},
        {"back faces culled", gfx::CullMode::Back, true},
        {"front faces culled", gfx::CullMode::Front, false},
        {"all culled", gfx::CullMode::All, false},
    };
    for (const Case& c : cases) {
        SetCamera();
        gfx::SetCullMode(c.cull);
        gfx::SetNumChans(1);
        gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0);
        gfx::SetNumTexGens(0);
        gfx::SetTevOrder(0, gfx::kTexCoordNull, gfx::kTexMapNull, gfx::kColourChannel0);
        gfx::SetTevOp(0, gfx::TevMode::PassColour);
        const float normal[3] = {0, 0, 1};
        const Rgb centre = DrawQuad(normal);
        // 10, 20, 30 is the clear colour, which stays in the centre when the quad is culled.
        EXPECT_EQ(centre, (c.drawn ? Rgb{255, 255, 255} : Rgb{10, 20, 30})) << c.name << ": got " << Text(centre);
    }
    // The last case culls everything and TearDown does not touch culling, so later tests would
    // draw nothing without this.
    gfx::SetCullMode(gfx::CullMode::None);
}

TEST(LightRecording, ALightIsLoggedUnderItsIndexAndAMaskOfSeveralBitsLoadsNothing) {
    gfx::ResetHardware();
    gfx::KeepLogAcrossFrames(true);
    gfx::ClearLog();
    gfx::LightObj object;
    gfx::InitLightPos(&object, 1, 2, 3);
    gfx::InitLightColour(&object, gfx::Colour{4, 5, 6, 7});
    gfx::LoadLightObj(&object, gfx::LightBit(5));
    // Neither two bits nor none names a single light, so both calls must leave the log at one
    // entry.
    gfx::LoadLightObj(&object, gfx::LightBit(1) | gfx::LightBit(2));
    gfx::LoadLightObj(&object, 0);
    const std::vector<gfx::Command> loads = gfx::GetLogged(gfx::Op::LoadLightObj);
    ASSERT_EQ(loads.size(), 1u);
    // The log holds the light's index, not its mask; f[2] is the position's z and i[4] the
    // colour's alpha.
    EXPECT_EQ(loads[0].i[0], 5);
    EXPECT_EQ(loads[0].f[2], 3.0f);
    EXPECT_EQ(loads[0].i[4], 7);
    // The recorder is shared by the tests in this process, so the log setting is put back.
    gfx::KeepLogAcrossFrames(false);
    gfx::ResetHardware();
}

}  // namespace graphics_lighting_test_scope
}  // namespace
