// Specialised combiner programs: the cache gives one program per set-up and tells set-ups apart by
// every field, and a program written for a set-up draws the general shader's picture.
#include "console/graphics_shader_cache.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/boot.h"
#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "tests/console/ExecutorPictureTest.h"
#include "tools/lib/TplWriter.h"

namespace gfx = console::gfx;
using gfx::detail::CombinerKey;
using gfx::detail::ShaderCache;

namespace {
namespace graphics_shader_cache_test_scope {

// A modulated, textured single stage: the overlay quad's set-up.
CombinerKey TexturedKey() {
    CombinerKey key;
    key.numChans = 1;
    key.chanMaterialSource[0] = key.chanMaterialSource[1] = 1;
    key.numTexGens = 1;
    key.texGenSource[0] = 2;
    key.numStages = 2;
    // Clears the entries beyond numStages too, so that two calls give equal keys and a lookup
    // cannot differ by leftover contents.
    for (CombinerKey::Stage& stage : key.stages) {
        stage = CombinerKey::Stage{};
    }
    key.stages[0] = {0, 0, 0, {15, 8, 10, 15}, {7, 4, 5, 7}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0}, {0, 0}, {0, 0}};
    key.stages[1] = {0, 1, 0, {15, 15, 15, 0}, {7, 7, 7, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0}, {0, 0}, {0, 0}};
    // The identity order: each component of a swap table selects itself. The swap table row below
    // changes one entry of it to make a different key.
    const uint8_t identity[4] = {0, 1, 2, 3};
    for (auto& table : key.swapTables) {
        std::copy(identity, identity + 4, table);
    }
    return key;
}

// A builder that hands out program numbers 1, 2, 3 ... and counts its calls.
struct CountingBuilder {
    // Serves as both the call count and the number of the latest program, so different numbers
    // prove separate builds.
    int builds = 0;
    bool succeed = true;
    bool operator()(const CombinerKey&, int* program) {
        ++builds;
        *program = builds;
        // A number is written even when the build is made to fail, so the cache has to go by the
        // returned value and not by what is in program.
        return succeed;
    }
};

TEST(ShaderCache, TheSameSetUpGetsTheSameProgramBuiltOnce) {
    ShaderCache<int> cache(8);
    CountingBuilder builder;
    // std::ref makes the calls land in this builder; a copy would keep its own count and leave
    // builds at 0 here.
    const int* first = cache.Find(TexturedKey(), std::ref(builder));
    const int* again = cache.Find(TexturedKey(), std::ref(builder));
    ASSERT_NE(first, nullptr);
    // Compares the pointers, not just the numbers: the second lookup must return the very entry
    // the first one made.
    EXPECT_EQ(first, again);
    EXPECT_EQ(builder.builds, 1);
    EXPECT_EQ(cache.Size(), 1u);
}

// Each row changes one thing a program is written for; each must get a program of its own.
TEST(ShaderCache, SetUpsThatDifferInOneFieldGetTwoPrograms) {
    struct Change {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(CombinerKey&);
    };
    const Change changes[] = {
        {"second stage's colour input", [](CombinerKey& k) { k.stages[1].colourIn[3] = 2; }},
        {"first stage's alpha scale", [](CombinerKey& k) { k.stages[0].alphaOp[2] = 1; }},
        {"first stage's map", [](CombinerKey& k) { k.stages[0].map = 3; }},
        {"second stage's output register", [](CombinerKey& k) { k.stages[1].out[0] = 2; }},
        {"second stage's constant selection", [](CombinerKey& k) { k.stages[1].konstSel[0] = 12; }},
        {"a swap table", [](CombinerKey& k) { k.swapTables[0][0] = 3; }},
        {"the alpha compare", [](CombinerKey& k) { k.alphaCompare[0] = 4; }},
        {"a channel lit", [](CombinerKey& k) { k.chanLighting[0] = 1; }},
        {"a coordinate's source", [](CombinerKey& k) { k.texGenSource[0] = 3; }},
        {"one stage fewer", [](CombinerKey& k) { k.numStages = 1; }},
    };
    for (const Change& change : changes) {
        // A new cache and builder for each row, so the count of exactly 2 below belongs to this
        // pair of keys alone.
        ShaderCache<int> cache(8);
        CountingBuilder builder;
        CombinerKey changed = TexturedKey();
        change.apply(changed);
        const int* base = cache.Find(TexturedKey(), std::ref(builder));
        const int* other = cache.Find(changed, std::ref(builder));
        // Both pointers are dereferenced below, so a null one has to end the test here.
        ASSERT_NE(base, nullptr) << change.name;
        ASSERT_NE(other, nullptr) << change.name;
        EXPECT_NE(*base, *other) << change.name;
        // Adding the second program must neither replace nor move the first: the earlier pointer
        // is still the answer and nothing is built a third time.
        EXPECT_EQ(cache.Find(TexturedKey(), std::ref(builder)), base) << change.name;
        EXPECT_EQ(builder.builds, 2) << change.name;
        // The two sources are joined before comparing because a change need only show in one of
        // them, the vertex or the fragment program.
        EXPECT_NE(gfx::detail::CombinerFragmentSource(TexturedKey()) + gfx::detail::CombinerVertexSource(TexturedKey()),
                  gfx::detail::CombinerFragmentSource(changed) + gfx::detail::CombinerVertexSource(changed))
            << change.name << ": the programs' sources must differ too";
    }
}

TEST(ShaderCache, AFailedBuildIsRememberedAndAFullCacheBuildsNothing) {
    // Two places are enough to show both limits. The failed set-up takes one and keeps it, second
    // takes the other, and third finds the cache full, so it gets null without its builder being
    // called.
    ShaderCache<int> cache(2);
    CountingBuilder failing;
    failing.succeed = false;
    EXPECT_EQ(cache.Find(TexturedKey(), std::ref(failing)), nullptr);
    EXPECT_EQ(cache.Find(TexturedKey(), std::ref(failing)), nullptr);
    EXPECT_EQ(failing.builds, 1) << "a set-up that cannot be built is not tried at every draw";

    CountingBuilder builder;
    // Both keys differ from the failed one, so neither can be answered by the remembered failure.
    CombinerKey second = TexturedKey();
    second.numStages = 1;
    CombinerKey third = TexturedKey();
    third.alphaCompare[1] = 2;
    EXPECT_NE(cache.Find(second, std::ref(builder)), nullptr);
    EXPECT_EQ(cache.Find(third, std::ref(builder)), nullptr) << "full: the general shader draws it";
    EXPECT_EQ(builder.builds, 1);
    EXPECT_NE(cache.Find(second, std::ref(builder)), nullptr) << "what it holds stays";
}

// ---- Pictures ------------------------------------------------------------------------------------------

using Image = std::vector<uint8_t>;

// A texture of colour and alpha gradients, so that every combiner input takes many values.
std::vector<uint8_t> GradientTexels(uint16_t size, uint8_t seed) {
    // The size must be at least 2, because the gradients below divide by size - 1.
    tools::TplImage image = tools::TplImage::Filled(size, size, gfx::TexelFormat::RGBA8, {0, 0, 0, 0});
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            // Red grows along x and green along y, each from 0 to 255: at size 64, x = 1 gives 255
            // / 63 = 4 and x = 63 gives 255. Blue wraps round at 256 and is the only component the
            // seed shifts. Alpha grows along the diagonal and reaches 255 at the far corner.
            image.Set(x, y, {static_cast<uint8_t>(x * 255 / (size - 1)), static_cast<uint8_t>(y * 255 / (size - 1)),
                             static_cast<uint8_t>((x * 7 + y * 3 + seed) & 0xFF),
                             static_cast<uint8_t>((x + y) * 255 / (2 * (size - 1)))});
        }
    }
    // Rearranges the row-by-row pixels into the texel layout that InitTexObj is given.
    return tools::EncodeTexels(gfx::TexelFormat::RGBA8, size, size, image.rgba);
}

using C = gfx::TevColourArg;
using A = gfx::TevAlphaArg;

// One stage fed by coordinate 0, map 0 and the given channel, with swap table 0 for both inputs.
// The caller still has to choose the operation.
void OneStage(uint8_t colourChannel) {
    gfx::SetNumTevStages(1);
    gfx::SetTevOrder(0, 0, 0, colourChannel);
    gfx::SetTevSwapMode(0, 0, 0);
}

// Adds with no bias or scale, clamps, and writes to Prev, which the next stage can read as
// PrevColour. Needed where a case picks its inputs by hand, as the operations of an earlier case
// would otherwise remain.
void PlainOps(uint8_t stage) {
    gfx::SetTevColourOp(stage, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);
    gfx::SetTevAlphaOp(stage, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);
}

struct CombinerCase {
    const char* name;
    void (*setUp)();
};

// The order matters: the test that counts builds takes entry 7 by index and checks its name, so a
// new case belongs at the end or that index has to change.
const CombinerCase kCombinerCases[] = {
    {"replace", [] { OneStage(gfx::kColourChannel0); gfx::SetTevOp(0, gfx::TevMode::Replace); }},
    {"modulate", [] { OneStage(gfx::kColourChannel0); gfx::SetTevOp(0, gfx::TevMode::Modulate); }},
    {"blend", [] { OneStage(gfx::kColourChannel0); gfx::SetTevOp(0, gfx::TevMode::Blend); }},
    {"decal", [] { OneStage(gfx::kColourChannel0); gfx::SetTevOp(0, gfx::TevMode::Decal); }},
    {"pass colour without a map",
     [] {
         gfx::SetNumTevStages(1);
         gfx::SetTevOrder(0, gfx::kTexCoordNull, gfx::kTexMapNull, gfx::kColourChannel0);
         gfx::SetTevOp(0, gfx::TevMode::PassColour);
     }},
    {"alpha compare",
     [] {
         OneStage(gfx::kColourChannel0);
         gfx::SetTevOp(0, gfx::TevMode::Modulate);
         // Both comparisons must hold, so alpha 97 to 199 is drawn and the rest dropped. The
         // gradients and corner colours give values on both sides.
         gfx::SetAlphaCompare(gfx::CompareFn::Greater, 96, gfx::AlphaOp::And, gfx::CompareFn::Less, 200);
     }},
    {"alpha compare either side",
     [] {
         OneStage(gfx::kColourChannel0);
         gfx::SetTevOp(0, gfx::TevMode::Replace);
         // Keeps alpha up to 60 and from 180 upwards, and drops 61 to 179. No value meets both
         // comparisons, so Xor accepts each end.
         gfx::SetAlphaCompare(gfx::CompareFn::LessEqual, 60, gfx::AlphaOp::Xor, gfx::CompareFn::GreaterEqual, 180);
     }},
    {"two stages",
     [] {
         // Texture times colour, then a second map's alpha over it, through swap table 1.
         gfx::SetNumTevStages(2);
         gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
         gfx::SetTevSwapMode(0, 0, 0);
         gfx::SetTevColourIn(0, C::Zero, C::TexColour, C::RasColour, C::Zero);
         gfx::SetTevAlphaIn(0, A::Zero, A::TexAlpha, A::RasAlpha, A::Zero);
         gfx::SetTevOrder(1, 1, 1, gfx::kColourChannel0);
         gfx::SetTevSwapMode(1, 0, 1);
         // Swap table 1 puts the map's alpha in red, green and blue and its red in alpha.
         // TexColour is therefore map 1's alpha as a grey, and TexAlpha, the blend weight from the
         // previous colour towards it, is map 1's red.
         gfx::SetTevColourIn(1, C::PrevColour, C::TexColour, C::TexAlpha, C::Zero);
         gfx::SetTevAlphaIn(1, A::Zero, A::RasAlpha, A::TexAlpha, A::Zero);
         PlainOps(0);
         PlainOps(1);
     }},
    {"two stages with registers, constants, bias and scale",
     [] {
         gfx::SetNumTevStages(2);
         gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel1);
         // The channel colour goes through table 2, which reorders it to blue, red, green, while
         // the texture keeps the plain table 0.
         gfx::SetTevSwapMode(0, 2, 0);
         gfx::SetTevColourIn(0, C::Konst, C::TexColour, C::RasAlpha, C::Colour1);
         gfx::SetTevAlphaIn(0, A::Konst, A::TexAlpha, A::RasAlpha, A::Zero);
         gfx::SetTevKColourSel(0, gfx::KonstSel::K2Rgb);
         gfx::SetTevKAlphaSel(0, gfx::KonstSel::K1G);
         // Left unclamped on purpose of the comparison: Reg0 may hold values outside the normal
         // range, and both shaders must carry them alike into stage 1, which reads them as
         // Colour0.
         gfx::SetTevColourOp(0, gfx::TevOp::Subtract, gfx::TevBias::AddHalf, gfx::TevScale::Two, false,
                             gfx::TevRegister::Reg0);
         gfx::SetTevAlphaOp(0, gfx::TevOp::Add, gfx::TevBias::SubtractHalf, gfx::TevScale::Four, true,
                            gfx::TevRegister::Reg2);
         gfx::SetTevOrder(1, 1, 1, gfx::kColourNull);
         gfx::SetTevSwapMode(1, 0, 3);
         gfx::SetTevColourIn(1, C::Colour0, C::Half, C::TexColour, C::Alpha2);
         // Alpha0 is the alpha of Reg0, which stage 0 does not write, since its alpha goes to
         // Reg2. It is still the 160 from SetCommonState, while Alpha2 is stage 0's result.
         gfx::SetTevAlphaIn(1, A::Alpha0, A::Alpha2, A::TexAlpha, A::Konst);
         gfx::SetTevKColourSel(1, gfx::KonstSel::ThreeEighths);
         gfx::SetTevKAlphaSel(1, gfx::KonstSel::Quarter);
         gfx::SetTevColourOp(1, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::Half, true, gfx::TevRegister::Prev);
         gfx::SetTevAlphaOp(1, gfx::TevOp::Subtract, gfx::TevBias::AddHalf, gfx::TevScale::One, true,
                            gfx::TevRegister::Prev);
     }},
};

// Draws one combiner case twice, through the general shader and through a program made for it,
// with the same textures, registers and vertices, so that a difference can only come from the
// shader.
class SpecialisedPictures : public ExecutorPictureTest {
protected:
    void SetUp() override {
        StartPictures(buffers_[0].data());
        // A skip inside StartPictures ends only that call, so SetUp has to return by itself before
        // it prepares textures.
        if (IsSkipped()) {
            return;
        }
        texels_[0] = GradientTexels(64, 0);
        texels_[1] = GradientTexels(32, 101);
        for (int map = 0; map < 2; ++map) {
            const uint16_t size = map == 0 ? 64 : 32;
            // The texture object is given a pointer to the texels, so they are kept in a member
            // that lives as long as the fixture.
            gfx::InitTexObj(&textures_[map], texels_[map].data(), size, size, gfx::TexelFormat::RGBA8,
                            gfx::Wrap::Repeat, gfx::Wrap::Clamp, false);
        }
    }
    void TearDown() override {
        if (!IsSkipped()) {
            gfx::UseSpecialisedShaders(true);
        }
        StopPictures();
    }

    // Everything but the combiner's stages, set in full: the executor's state outlives ResetHardware.
    void SetCommonState() {
        SetOrthographicView(800);
        gfx::SetNumChans(2);
        gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0);
        // Lit but with an empty mask, so the channel is just ambient times material: red 255 / 255
        // * 200 = 200 and green 128 / 255 * 150, about 75. The second vertex colour does not enter
        // into it.
        gfx::SetChanCtrl(5, true, gfx::ColourSource::Register, gfx::ColourSource::Register, 0);
        gfx::SetChanMatColour(5, gfx::Colour{200, 150, 100, 180});
        gfx::SetChanAmbColour(5, gfx::Colour{255, 128, 64, 200});
        gfx::SetNumTexGens(2);
        gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
        gfx::SetTexCoordGen(1, gfx::TexGenSource::TexCoord1);
        gfx::LoadTexObj(&textures_[0], 0);
        gfx::LoadTexObj(&textures_[1], 1);
        gfx::SetTevSwapModeTable(0, gfx::ColourComponent::Red, gfx::ColourComponent::Green, gfx::ColourComponent::Blue,
                                 gfx::ColourComponent::Alpha);
        gfx::SetTevSwapModeTable(1, gfx::ColourComponent::Alpha, gfx::ColourComponent::Alpha,
                                 gfx::ColourComponent::Alpha, gfx::ColourComponent::Red);
        gfx::SetTevSwapModeTable(2, gfx::ColourComponent::Blue, gfx::ColourComponent::Red, gfx::ColourComponent::Green,
                                 gfx::ColourComponent::Alpha);
        gfx::SetTevSwapModeTable(3, gfx::ColourComponent::Green, gfx::ColourComponent::Green,
                                 gfx::ColourComponent::Red, gfx::ColourComponent::Blue);
        // The registers hold different values in each component, so a program that reads the wrong
        // register or component gives another colour.
        gfx::SetTevColour(gfx::TevRegister::Prev, gfx::Colour{5, 6, 7, 8});
        gfx::SetTevColour(gfx::TevRegister::Reg0, gfx::Colour{40, 80, 120, 160});
        gfx::SetTevColour(gfx::TevRegister::Reg1, gfx::Colour{250, 10, 90, 30});
        gfx::SetTevColour(gfx::TevRegister::Reg2, gfx::Colour{70, 200, 20, 110});
        for (uint8_t index = 0; index < 4; ++index) {
            // The casts lose nothing for index 0 to 3: the last one gives 200, 80, 210, 210.
            gfx::SetTevKColour(index, gfx::Colour{static_cast<uint8_t>(60 * index + 20), static_cast<uint8_t>(230 - 50 * index),
                                                  static_cast<uint8_t>(90 + 40 * index), static_cast<uint8_t>(30 + 60 * index)});
        }
        // Puts back the constant selections, which the case with registers and constants changes
        // for both stages.
        for (uint8_t stage = 0; stage < 2; ++stage) {
            gfx::SetTevKColourSel(stage, gfx::KonstSel::One);
            gfx::SetTevKAlphaSel(stage, gfx::KonstSel::One);
        }
    }

    // The case's picture: a quad over most of the frame, its corners in different colours, drawn with
    // the general shader or with the case's own program.
    Image Draw(const CombinerCase& c, bool specialised, void* buffer) {
        gfx::UseSpecialisedShaders(specialised);
        SetCommonState();
        // Runs after SetCommonState so that the case's own choices, such as its constant
        // selections, are the ones that hold at the draw.
        c.setUp();
        gfx::Begin(gfx::Primitive::Quads, 4, 4);
        const float corners[4][2] = {{20, 10}, {620, 10}, {620, 470}, {20, 470}};
        const uint8_t colours[4][4] = {{255, 0, 40, 255}, {0, 255, 80, 40}, {30, 60, 255, 200}, {255, 255, 255, 120}};
        for (int corner = 0; corner < 4; ++corner) {
            gfx::Position3f(corners[corner][0], corners[corner][1], 0.0f);
            gfx::Normal3f(0, 0, 1);
            gfx::Colour4u8(colours[corner][0], colours[corner][1], colours[corner][2], colours[corner][3]);
            // The second colour takes the corners in reverse and rotates the components, so mixing
            // up the two vertex colours cannot go unnoticed where the second is used.
            gfx::Colour4u8(colours[3 - corner][2], colours[3 - corner][0], colours[3 - corner][1], 255);
            // s runs from about 0.07 to 2.07, so map 0 repeats across the quad while t stays
            // inside 0 to 1. The second coordinate swaps the axes: its s follows y up to 4.7 and
            // its t follows x.
            gfx::TexCoord2f(corners[corner][0] / 300.0f, corners[corner][1] / 480.0f);
            gfx::TexCoord2f(corners[corner][1] / 100.0f, corners[corner][0] / 640.0f);
        }
        gfx::End();
        // The copy also clears the frame, so the next Draw does not start on top of this picture.
        gfx::CopyDisp(buffer, true);
        Image image;
        uint32_t width = 0;
        uint32_t height = 0;
        EXPECT_TRUE(gfx::ReadDisplayBuffer(buffer, &image, &width, &height)) << c.name;
        return image;
    }

    std::array<std::vector<uint8_t>, 2> buffers_{std::vector<uint8_t>(64), std::vector<uint8_t>(64)};
    std::vector<uint8_t> texels_[2];
    gfx::TexObj textures_[2];
};

TEST_F(SpecialisedPictures, EachCombinerSetUpDrawsTheGeneralShadersPictureWithinOneStep) {
    for (const CombinerCase& c : kCombinerCases) {
        const Image general = Draw(c, false, buffers_[0].data());
        const Image specialised = Draw(c, true, buffers_[1].data());
        // Both sizes are checked first, because the loop indexes the two images with the same
        // offset.
        ASSERT_EQ(general.size(), 640u * 480u * 4u) << c.name;
        ASSERT_EQ(specialised.size(), general.size()) << c.name;
        size_t worst = 0;
        int worstDifference = 0;
        size_t drawn = 0;
        for (size_t at = 0; at < general.size(); at += 4) {
            for (size_t channel = 0; channel < 3; ++channel) {
                const int difference = std::abs(int{general[at + channel]} - int{specialised[at + channel]});
                // Only a larger difference replaces the old one, so the message names the first
                // pixel with the worst value. Pixel 1290, for example, is reported as (10, 2).
                if (difference > worstDifference) {
                    worstDifference = difference;
                    worst = at / 4;
                }
            }
            // Adds 1 for a pixel that differs from the clear colour 10, 20, 30 in at least one
            // channel. More than 30720 of the 307200 pixels must do so.
            drawn += general[at] != 10 || general[at + 1] != 20 || general[at + 2] != 30;
        }
        EXPECT_LE(worstDifference, 1) << c.name << ": pixel (" << worst % 640 << ", " << worst / 640 << ")";
        // A picture of nothing but the clear colour would prove nothing.
        EXPECT_GT(drawn, 640u * 480u / 10) << c.name;
    }
}

TEST_F(SpecialisedPictures, ASetUpIsBuiltOnceAndOneStageDifferentIsBuiltAgain) {
    const CombinerCase& twoStages = kCombinerCases[7];
    // Guards the index above: if the table is reordered, the test stops here instead of counting
    // builds for another case.
    ASSERT_EQ(std::string(twoStages.name), "two stages");
    // The programs are kept as long as the executor runs: it starts again here, so that neither set-up
    // below has been met before (another test, or this one on an earlier pass, may have drawn both).
    StopPictures();
    gfx::StopExecutor();
    StartPictures(buffers_[0].data());
    // StartPictures may skip here as it may in SetUp, and the rest of the test needs a running
    // executor.
    if (IsSkipped()) {
        return;
    }
    const uint32_t before = gfx::GetSpecialisedShaderCount();
    Draw(twoStages, true, buffers_[0].data());
    const uint32_t afterFirst = gfx::GetSpecialisedShaderCount();
    Draw(twoStages, true, buffers_[1].data());
    EXPECT_EQ(gfx::GetSpecialisedShaderCount(), afterFirst) << "the same set-up again builds nothing";
    EXPECT_LE(afterFirst, before + 1);
    // The same, with the second stage's alpha scaled: a program of its own.
    const CombinerCase scaled{"two stages, second alpha scaled", [] {
                                  // Uses the table entry instead of twoStages because a lambda
                                  // that captures cannot become the function pointer CombinerCase
                                  // holds. Running the case first leaves the alpha scale, One to
                                  // Two, as the only change.
                                  kCombinerCases[7].setUp();
                                  gfx::SetTevAlphaOp(1, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::Two, true,
                                                     gfx::TevRegister::Prev);
                              }};
    const uint32_t beforeScaled = gfx::GetSpecialisedShaderCount();
    Draw(scaled, true, buffers_[0].data());
    // Exactly one more: the new scale needs a program of its own, and the earlier one is not built
    // again.
    EXPECT_EQ(gfx::GetSpecialisedShaderCount(), beforeScaled + 1);
}

// ---- The recorder's memory ---------------------------------------------------------------------------

TEST(RecorderMemory, FramesLikeOneAlreadySeenTakeNoMoreMemoryFromTheHost) {
    gfx::ResetHardware();
    gfx::InitDisplay();
    gfx::InitGpu(nullptr, 0);
    std::vector<uint8_t> buffer(64);
    auto frame = [&buffer] {
        for (int draw = 0; draw < 20; ++draw) {
            gfx::SetNumTevStages(1);
            gfx::SetTevOp(0, gfx::TevMode::PassColour);
            gfx::Begin(gfx::Primitive::Quads, 2, 4);
            for (int corner = 0; corner < 4; ++corner) {
                // The corners lie on one line and cover no area; this test measures the memory the
                // commands take, not a picture.
                gfx::Position2f(static_cast<float>(corner * 10), static_cast<float>(draw));
                gfx::Colour4u8(255, 255, 255, 255);
                gfx::TexCoord2f(0, 0);
            }
            gfx::End();
        }
        gfx::CopyDisp(buffer.data(), true);
        // An executor started by another test in this process gives its copies back once it is done.
        gfx::FinishExecutor();
    };
    // These first frames let the recorder take the memory a frame of this shape needs. The count
    // is read only after them, so ten more equal frames must leave it unchanged.
    frame();
    frame();
    const uint64_t blocks = gfx::GetRecorderHostBlocks();
    for (int pass = 0; pass < 10; ++pass) {
        frame();
    }
    EXPECT_EQ(gfx::GetRecorderHostBlocks(), blocks);
    // A lazy processor lets commands pile up over frames; they come out in order all the same.
    gfx::SetLazyGpu(true);
    for (int pass = 0; pass < 3; ++pass) {
        frame();
    }
    // Shows that commands really were held back; otherwise the check for 0 below would prove
    // nothing.
    EXPECT_GT(gfx::GetPendingFifoBytes(), 0u);
    // Leaving lazy mode has to drain what is pending before the call returns, as the next line
    // checks without any wait or flush.
    gfx::SetLazyGpu(false);
    EXPECT_EQ(gfx::GetPendingFifoBytes(), 0u);
    gfx::ResetHardware();
}

}  // namespace graphics_shader_cache_test_scope
}  // namespace
