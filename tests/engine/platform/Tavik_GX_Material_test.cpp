// The GPU material and light set-up: which combiner stages, maps and lighting channels a material gets,
// with which blend, depth-write and alpha-test state, and the hardware lights the current lighting loads,
// all read back from what reached the graphics processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_TextureAnimation_System.h"
#include "tests/engine/render/BackEndFixture.h"

namespace gfx = console::gfx;
using MS = Tavik_Material_System;

namespace {
namespace Tavik_GX_Material_test_scope {

constexpr int kNull = gfx::kColourNull;  // also the null map and coordinate (0xFF)

// What one stage was last given, from the log.
struct Stage {
    // The -1 defaults are values the set-up is not expected to log, so a stage that was only
    // partly given fails a comparison instead of matching by chance. textureSwap starts at 0, so a
    // stage with no swap entry counts as using table 0.
    int texCoord = -1;
    int map = -1;
    int channel = -1;
    int textureSwap = 0;
    int colourIn[4] = {};
    int alphaIn[4] = {};
    int scale = -1;
    int out = -1;
};

// A count of -1 means the log had no such entry, which is different from a logged count of 0. The
// two maps hold just the stages and coordinates the log mentions, which can be fewer than the
// counts when earlier code filled the rest.
struct CombinerSetUp {
    int numStages = -1;
    int numTexGens = -1;
    std::map<int, Stage> stages;
    std::map<int, std::vector<int>> texGens;  // coordinate -> source, matrix, type
};

// The combiner set-up from the log entries from index start on.
CombinerSetUp ReadSetup(size_t start) {
    // Entries are replayed in log order and a later one overwrites an earlier one, so the result
    // is what was in force at the end. The subscript creates a stage on first mention. Absence
    // from the map therefore proves that none of the stage entries read here touched that index.
    CombinerSetUp setup;
    const std::vector<gfx::Command>& log = gfx::GetLog();
    for (size_t index = start; index < log.size(); ++index) {
        const gfx::Command& c = log[index];
        switch (c.op) {
            case gfx::Op::SetNumTevStages: setup.numStages = c.i[0]; break;
            case gfx::Op::SetNumTexGens: setup.numTexGens = c.i[0]; break;
            // Tests index this vector by position: at(0) is the source and at(1) the matrix.
            case gfx::Op::SetTexCoordGen: setup.texGens[c.i[0]] = {c.i[1], c.i[2], c.i[3]}; break;
            case gfx::Op::SetTevOrder: {
                Stage& stage = setup.stages[c.i[0]];
                stage.texCoord = c.i[1];
                stage.map = c.i[2];
                stage.channel = c.i[3];
                break;
            }
            case gfx::Op::SetTevSwapMode: setup.stages[c.i[0]].textureSwap = c.i[2]; break;
            // Operand 0 is the stage, so operands 1 to 4 are the four inputs, copied in the order
            // a, b, c, d that RunCombiner relies on.
            case gfx::Op::SetTevColourIn: std::copy(c.i + 1, c.i + 5, setup.stages[c.i[0]].colourIn); break;
            case gfx::Op::SetTevAlphaIn: std::copy(c.i + 1, c.i + 5, setup.stages[c.i[0]].alphaIn); break;
            case gfx::Op::SetTevColourOp:
                // Only the scale and the destination register are kept. Operands 1, 2 and 4 are
                // dropped, so no test built on this set-up can tell a change in them.
                setup.stages[c.i[0]].scale = c.i[3];
                setup.stages[c.i[0]].out = c.i[5];
                break;
            default: break;
        }
    }
    return setup;
}

// The last logged entry of a kind in the whole log (the state the processor is in), or null.
const gfx::Command* Last(gfx::Op op) {
    // The result points into the log itself, so it must be used before the next call that logs or
    // clears. It searches from the back over the whole log, which also finds a state set before
    // the call under test.
    const std::vector<gfx::Command>& log = gfx::GetLog();
    for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
        if (entry->op == op) {
            return &*entry;
        }
    }
    return nullptr;
}

class MaterialSetup : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        MS::Initialise();
        FakeTexture(kColour, 32);
        FakeTexture(kWithAlpha, 32, true);
        FakeTexture(kSecond, 16);
        // An alpha map of its own resolution needs a coordinate of its own.
        FakeTexture(kAlphaOwnSize, 32, true);
        // FakeTexture made both maps from the same size, 32. Shrinking only the alpha object to 8
        // by 8 makes the two sizes differ, which is what costs the extra coordinate.
        auto& alpha = Tavik_GX_Texture_Management::s_axAlphaStorage[kAlphaOwnSize].m_pxAlphaObject;
        alpha->width = alpha->height = 8;
        // These are statics shared by the whole test program, so they are reset here and again in
        // TearDown. Without that, a test that ends with level geometry switched on would change
        // the blend state expected by the next one.
        Tavik_GX::s_bDisableTranslucency = false;
        Tavik_GI_Solution::s_xSHForCurrentRender = Tavik_SphericalHarmonics_Order2_RGB();
        // The log starts with every cached state, so the last entry of a kind is the state in force.
        Tavik_Render::CurrentStates.SetToDefaults();
    }
    void TearDown() override {
        Tavik_GX::s_bDisableTranslucency = false;
        Tavik_GI_Solution::s_xSHForCurrentRender = Tavik_SphericalHarmonics_Order2_RGB();
        MS::Shutdown();
        BackEndTest::TearDown();
    }

    // Makes a fresh material on each call, so cases in one test never inherit flags from each
    // other. None is released singly; TearDown shuts the whole material system down. The specular
    // colour has alpha in its top byte, then red, green and blue: 0xFF204060 is red 32, green 64,
    // blue 96.
    int32_t Material(uint32_t flags, int32_t texture, int32_t second = -1, uint32_t specular = 0) {
        const int32_t id = MS::CreateMaterial(-1);
        Tavik_Material* material = MS::GetMaterial(id);
        if (material == nullptr) {
            // The ASSERT macros return without a value, so they cannot be used in a function that
            // returns an id. The failure is recorded by hand and -1 handed back.
            ADD_FAILURE() << "no material could be made";
            return -1;
        }
        material->m_aiTextureIDs[0] = texture;
        material->m_aiTextureIDs[1] = second;
        material->m_uFlags = flags;
        material->m_uSpecularColour = specular;
        return id;
    }

    static constexpr int32_t kColour = 1;
    static constexpr int32_t kWithAlpha = 2;
    static constexpr int32_t kSecond = 3;
    static constexpr int32_t kAlphaOwnSize = 4;
    // SetUp never gives this id a fake texture, so a material using it takes the path for a
    // texture that is not loaded.
    static constexpr int32_t kNoGpuObject = 9;
};

// Runs each row through SetupMaterial and compares two kinds of evidence: the combiner entries
// logged by that one call, and the blend, depth and alpha-test state in force after it. All rows
// share one fixture, so each also starts from the state its predecessor left.
TEST_F(MaterialSetup, FlagsChooseTheStagesMapsAndBlendState) {
    const int C0 = gfx::kColourChannel0;
    const int C1 = gfx::kColourChannel1;
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t texture;  // -1: no material at all
        int32_t second;
        uint32_t specular;
        float alpha;
        bool levelGeometry;  // s_bDisableTranslucency
        // One entry for each expected stage, in stage order. The length is also the expected stage
        // count, and channels and textureSwaps must have the same length because the check loop
        // indexes all three together.
        std::vector<int> maps;
        std::vector<int> channels;
        std::vector<int> textureSwaps;
        // Counts coordinates, not maps: a material with an alpha map of equal size still needs 1,
        // as both maps share it, and even the row without a loaded texture expects 1.
        int texGens;
        int blendDestination;  // the destination factor of the blend; -1 for no blending
        bool depthWrite;
        bool alphaTest;
    };
    const int kInvSrcAlpha = static_cast<int>(gfx::BlendFactor::InverseSourceAlpha);
    const int kOne = static_cast<int>(gfx::BlendFactor::One);
    const Case cases[] = {
        {"no material: opaque with texture 0", 0, -1, -1, 0, 1.0f, false, {0}, {C0}, {0}, 1, -1, true, false},
        {"no texture loaded: the lit colour", 0, kNoGpuObject, -1, 0, 1.0f, false, {kNull}, {C0}, {0}, 1, -1, true,
         false},
        {"opaque", 0, kColour, -1, 0, 1.0f, false, {0}, {C0}, {0}, 1, -1, true, false},
        {"opaque with a second texture", 0, kColour, kSecond, 0, 1.0f, false, {0, 1, kNull}, {kNull, C0, C0},
         {0, 0, 0}, 2, -1, true, false},
        {"self-lit", MS::FLAG_SELF_LIT, kColour, -1, 0, 1.0f, false, {0, 0}, {C0, kNull}, {0, 0}, 1, -1, true, false},
        {"self-lit with an alpha map", MS::FLAG_SELF_LIT, kWithAlpha, -1, 0, 1.0f, false, {4, 0}, {C0, kNull}, {1, 0},
         1, -1, true, false},
        {"translucent", MS::FLAG_TRANSLUCENT, kColour, -1, 0, 1.0f, false, {0}, {C0}, {0}, 1, kInvSrcAlpha, false,
         true},
        {"translucent with an alpha map", MS::FLAG_TRANSLUCENT, kWithAlpha, -1, 0, 1.0f, false, {0, 4}, {C0, C0},
         {0, 1}, 1, kInvSrcAlpha, false, true},
        {"translucent as level geometry: cut out, not blended", MS::FLAG_TRANSLUCENT, kColour, -1, 0, 1.0f, true, {0},
         {C0}, {0}, 1, -1, true, true},
        {"additive", MS::FLAG_ADDITIVE, kColour, -1, 0, 1.0f, false, {0}, {C0}, {0}, 1, kOne, false, true},
        {"additive as level geometry still adds", MS::FLAG_ADDITIVE, kColour, -1, 0, 1.0f, true, {0}, {C0}, {0}, 1,
         kOne, false, true},
        {"specular", MS::FLAG_SPECULAR_A, kColour, -1, 0xFF808080u, 1.0f, false, {0, kNull}, {C0, C1}, {0, 0}, 1, -1,
         true, false},
        {"specular with an alpha map", MS::FLAG_SPECULAR_B, kWithAlpha, -1, 0xFF808080u, 1.0f, false, {0, 4}, {C0, C1},
         {0, 1}, 1, -1, true, false},
        {"alpha 1.0 exactly is no fade", 0, kColour, -1, 0, 1.0f, false, {0}, {C0}, {0}, 1, -1, true, false},
        {"alpha 0.999 fades", 0, kColour, -1, 0, 0.999f, false, {0}, {C0}, {0}, 1, kInvSrcAlpha, false, true},
        {"an alpha map of its own size takes a coordinate", 0, kAlphaOwnSize, -1, 0, 1.0f, false, {0}, {C0}, {0}, 2, -1,
         true, false},
    };
    for (const Case& c : cases) {
        Tavik_GX::s_bDisableTranslucency = c.levelGeometry;
        // 999 stands for an id with no material behind it, so the set-up has to fall back. The
        // other rows make their own material here.
        const int32_t id = c.texture == -1 ? 999 : Material(c.flags, c.texture, c.second, c.specular);
        if (c.texture == -1) {
            // The fallback binds texture 0, which the fixture does not provide, so it has to exist
            // before SetupMaterial runs.
            FakeTexture(0, 32);
        }
        // Start from an unknown binding, as after a foreign draw, so stage 0 is bound again.
        Tavik_Render::CurrentStates.m_aiTextureIndex[0] = Tavik_Render_States::kTextureIndexUnknown;
        // Taken after the preparation, so the entries of the fixture and of earlier rows stay out
        // of the combiner set-up that is compared.
        const size_t start = gfx::GetLog().size();
        Tavik_GX::SetupMaterial(id, 0, 0, -1, c.alpha);
        const CombinerSetUp setup = ReadSetup(start);

        EXPECT_EQ(setup.numStages, static_cast<int>(c.maps.size())) << c.name;
        EXPECT_EQ(setup.numTexGens, c.texGens) << c.name;
        for (size_t index = 0; index < c.maps.size(); ++index) {
            const auto found = setup.stages.find(static_cast<int>(index));
            // This has to stop the test, because the next lines dereference the iterator.
            ASSERT_NE(found, setup.stages.end()) << c.name << ", stage " << index;
            EXPECT_EQ(found->second.map, c.maps[index]) << c.name << ", stage " << index;
            EXPECT_EQ(found->second.channel, c.channels[index]) << c.name << ", stage " << index;
            EXPECT_EQ(found->second.textureSwap, c.textureSwaps[index]) << c.name << ", stage " << index;
        }
        // Searched in the whole log, not from start: a cached state that already has the wanted
        // value need not be sent again, so two opaque rows in a row may leave no new blend entry.
        const gfx::Command* blend = Last(gfx::Op::SetBlendMode);
        ASSERT_NE(blend, nullptr) << c.name;
        if (c.blendDestination < 0) {
            EXPECT_EQ(blend->i[0], static_cast<int>(gfx::BlendType::None)) << c.name;
        } else {
            EXPECT_EQ(blend->i[0], static_cast<int>(gfx::BlendType::Blend)) << c.name;
            EXPECT_EQ(blend->i[1], static_cast<int>(gfx::BlendFactor::SourceAlpha)) << c.name;
            EXPECT_EQ(blend->i[2], c.blendDestination) << c.name;
        }
        const gfx::Command* depth = Last(gfx::Op::SetZMode);
        ASSERT_NE(depth, nullptr) << c.name;
        EXPECT_EQ(depth->i[2] != 0, c.depthWrite) << c.name;
        const gfx::Command* alphaTest = Last(gfx::Op::SetAlphaCompare);
        ASSERT_NE(alphaTest, nullptr) << c.name;
        if (c.alphaTest) {
            EXPECT_EQ(alphaTest->Describe(), "SetAlphaCompare(4,10,0,7,0)") << c.name << ": alpha above 10 passes";
        } else {
            // With Always as the first comparison the test is effectively off, so the reference
            // value beside it is not checked.
            EXPECT_EQ(alphaTest->i[0], static_cast<int>(gfx::CompareFn::Always)) << c.name;
        }
    }
}

TEST_F(MaterialSetup, AFadeMultipliesByItsConstantAndTheSecondTextureBlendsByVertexAlpha) {
    // The alpha is just under 1 on purpose: 0.999 x 255 is 254.745, which truncates to 254.
    // Rounding would give 255, and the fade could not be told from no fade.
    Tavik_GX::SetupMaterial(Material(0, kColour), 0, 0, -1, 0.999f);
    const gfx::Command* konst = Last(gfx::Op::SetTevKColour);
    ASSERT_NE(konst, nullptr);
    EXPECT_EQ(konst->Describe(), "SetTevKColour(0,255,255,255,254)") << "0.999 x 255, truncated";
    EXPECT_EQ(Last(gfx::Op::SetTevKAlphaSel)->Describe(), "SetTevKAlphaSel(0,24)") << "constant 0's alpha";

    const size_t start = gfx::GetLog().size();
    Tavik_GX::SetupMaterial(Material(0, kColour, kSecond), 0, 0, -1, 1.0f);
    const CombinerSetUp setup = ReadSetup(start);
    using A = gfx::TevColourArg;
    // Register 1 = texture 0; then (1 - lit alpha) x texture 1 + lit alpha x register 1; then x prev x 2.
    EXPECT_EQ(setup.stages.at(0).out, static_cast<int>(gfx::TevRegister::Reg1));
    EXPECT_EQ(setup.stages.at(1).out, static_cast<int>(gfx::TevRegister::Reg1));
    // The inputs are in the order a, b, c, d and combine as d + (1 - c) x a + c x b. With texture
    // 1 at 0.3, texture 0 at 0.5 and a lit alpha of 0.8 this gives 0.06 + 0.4 = 0.46, so a high
    // vertex alpha shows mostly texture 0.
    EXPECT_EQ(std::vector<int>(setup.stages.at(1).colourIn, setup.stages.at(1).colourIn + 4),
              (std::vector<int>{static_cast<int>(A::TexColour), static_cast<int>(A::Colour1),
                                static_cast<int>(A::RasAlpha), static_cast<int>(A::Zero)}));
    EXPECT_EQ(setup.stages.at(1).texCoord, 1);
    EXPECT_EQ(setup.stages.at(2).out, static_cast<int>(gfx::TevRegister::Prev));
    EXPECT_EQ(setup.stages.at(2).scale, static_cast<int>(gfx::TevScale::Two));
    EXPECT_EQ(setup.texGens.at(1), (std::vector<int>{static_cast<int>(gfx::TexGenSource::TexCoord1),
                                                     gfx::kTexMtxIdentity, 0}));
}

TEST_F(MaterialSetup, AnAnimatedMaterialScrollsItsCoordinateThroughMatrixZeroAndTakesTheKeysFlags) {
    // The fixture does not start the animation system, so this test starts it before registering
    // an animation and shuts it down at the end.
    Tavik_TextureAnimation_System::Initialise();
    Tavik_TextureAnimation* animation = nullptr;
    ASSERT_TRUE(Tavik_TextureAnimation_System::s_xHandler.NewAnimation("scroll.tan", animation));
    animation->m_pxSequences = new Tavik_TextureAnimationSequence[1];
    animation->m_uNumSequences = 1;
    Tavik_TextureAnimationSequence& sequence = animation->m_pxSequences[0];
    // A single frame leaves nothing to interpolate between, so the expected offsets are exactly
    // the ones stored in it.
    sequence.m_uNumFrames = 1;
    // Tavik_Malloc returns raw memory, so the whole frame is first assigned a default value.
    // Fields not set below would otherwise hold garbage.
    sequence.m_pxFrames = static_cast<Tavik_TextureAnimationFrame*>(Tavik_Malloc(sizeof(Tavik_TextureAnimationFrame)));
    ASSERT_NE(sequence.m_pxFrames, nullptr);
    *sequence.m_pxFrames = Tavik_TextureAnimationFrame();
    sequence.m_pxFrames->m_fU = 0.25f;
    sequence.m_pxFrames->m_fV = -0.5f;
    // The key makes the surface translucent: the set-up follows the animated flags.
    sequence.m_pxFrames->m_uFlagsToSet = MS::FLAG_TRANSLUCENT;
    sequence.m_fLength = 1.0f;

    // This texture is used because its alpha map has a coordinate of its own, which shows that the
    // scroll reaches both coordinates. The material has no flags, so any translucency seen later
    // can only come from the key.
    const int32_t id = Material(0, kAlphaOwnSize);
    // The hash of the name is the only link between material and animation, so the string must be
    // the same one given to NewAnimation.
    MS::GetMaterial(id)->m_uTextureAnimationHash = Tavik_GetHashID("scroll.tan");
    const size_t start = gfx::GetLog().size();
    Tavik_GX::SetupMaterial(id, 0, 0, -1, 1.0f);
    const CombinerSetUp setup = ReadSetup(start);
    const gfx::Command* matrix = Last(gfx::Op::LoadTexMtx);
    ASSERT_NE(matrix, nullptr);
    // After the first two values come the rows 1, 0, 0, 0.25 and 0, 1, 0, -0.5, which turn a
    // coordinate (u, v) into (u + 0.25, v - 0.5). The last four values are beyond the two rows a 2
    // x 4 matrix uses.
    EXPECT_EQ(matrix->Describe(), "LoadTexMtx(0,0,1,0,0,0.25,0,1,0,-0.5,0,0,0,0)") << "a 2 x 4 translation in slot 0";
    // Coordinate 0 and the alpha map's own coordinate 1 both go through it.
    EXPECT_EQ(setup.texGens.at(0), (std::vector<int>{static_cast<int>(gfx::TexGenSource::TexCoord0), 0, 0}));
    EXPECT_EQ(setup.texGens.at(1), (std::vector<int>{static_cast<int>(gfx::TexGenSource::TexCoord0), 0, 0}));
    EXPECT_EQ(Tavik_Render::CurrentStates.m_eTranslucencyMode, TAVIK_TRANSLUCENCY_ALPHA_BLEND);

    // Without an animation the coordinates go through the identity.
    MS::GetMaterial(id)->m_uTextureAnimationHash = 0;
    const size_t plain = gfx::GetLog().size();
    Tavik_GX::SetupMaterial(id, 0, 0, -1, 1.0f);
    EXPECT_EQ(ReadSetup(plain).texGens.at(0).at(1), gfx::kTexMtxIdentity);
    // Going back to opaque on the same material shows that the key's flag applied to that one
    // set-up and was not written into the material.
    EXPECT_EQ(Tavik_Render::CurrentStates.m_eTranslucencyMode, TAVIK_TRANSLUCENCY_OPAQUE);
    Tavik_TextureAnimation_System::Shutdown();
}

TEST_F(MaterialSetup, LaterStagesFollowTheLightingStagesAndTakeThePreviousColour) {
    // Level geometry lit by one photon fills stages 0-2 and coordinates 0-1 itself.
    const size_t start = gfx::GetLog().size();
    // The second and third arguments are the first free stage and the first free coordinate. The
    // counts sent to the processor are totals, so one more of each gives 3 + 1 = 4 stages and 2 +
    // 1 = 3 coordinates.
    Tavik_GX::SetupMaterial(Material(0, kColour), 3, 2, -1, 1.0f);
    const CombinerSetUp setup = ReadSetup(start);
    EXPECT_EQ(setup.numStages, 4);
    EXPECT_EQ(setup.numTexGens, 3);
    ASSERT_TRUE(setup.stages.count(3));
    EXPECT_EQ(setup.stages.at(3).texCoord, 2);
    EXPECT_EQ(setup.stages.at(3).map, 0);
    // The light is already in the previous colour from the lighting stages, so this stage takes no
    // colour channel and uses PrevColour as the weight c instead.
    EXPECT_EQ(setup.stages.at(3).channel, kNull);
    EXPECT_EQ(setup.stages.at(3).colourIn[2], static_cast<int>(gfx::TevColourArg::PrevColour));
    EXPECT_EQ(setup.texGens.at(2).at(0), static_cast<int>(gfx::TexGenSource::TexCoord0));
    EXPECT_FALSE(setup.stages.count(0)) << "the lighting stages are left alone";
}

TEST_F(MaterialSetup, TextureOverridesAndTheUnknownMarkerBindAsTheCacheSays) {
    const int32_t id = Material(0, kColour);
    // The fourth argument replaces the material's own texture, so the cache must show kSecond
    // although the material holds kColour. Passing -1 means no override.
    Tavik_GX::SetupMaterial(id, 0, 0, kSecond, 1.0f);
    EXPECT_EQ(Tavik_Render::CurrentStates.m_aiTextureIndex[0], kSecond);
    // -2 only marks the cache; the next real index binds again even when it was bound before.
    const size_t before = gfx::GetLogged(gfx::Op::LoadTexObj).size();
    // kSecond is still the texture last loaded at this point. The count stays the same because
    // marking the cache loads nothing, and it rises by one below although the index is the same as
    // before.
    Tavik_GX::SetupMaterial(id, 0, 0, Tavik_Render_States::kTextureIndexUnknown, 1.0f);
    EXPECT_EQ(gfx::GetLogged(gfx::Op::LoadTexObj).size(), before);
    EXPECT_EQ(Tavik_Render::CurrentStates.m_aiTextureIndex[0], Tavik_Render_States::kTextureIndexUnknown);
    Tavik_GX::SetupMaterial(id, 0, 0, kSecond, 1.0f);
    EXPECT_EQ(gfx::GetLogged(gfx::Op::LoadTexObj).size(), before + 1);
}

TEST_F(MaterialSetup, EntityLightsComeFromTheLightingsDirectionTermsAndItsConstantsAreAmbient) {
    // Red: constant 0.5 and direction (0, 2, 0); green: nothing; blue: constant 1.5 and direction (0, 0, -0.25).
    float* terms = Tavik_GI_Solution::s_xSHForCurrentRender.m_afCoefficients;
    // Three groups of four, for red, green and blue. Each group is a constant followed by the x, y
    // and z of that colour's direction.
    const float values[12] = {0.5f, 0, 2, 0, 0, 0, 0, 0, 1.5f, 0, 0, -0.25f};
    std::copy(values, values + 12, terms);
    // With ones on the diagonal and -10 in the last column, the view transform only moves a point
    // along z. The object at (1, 2, 3) lands at (1, 2, -7), the base of all three expected
    // positions.
    std::memset(Tavik_GX::s_xViewMatrix, 0, sizeof Tavik_GX::s_xViewMatrix);
    for (int axis = 0; axis < 3; ++axis) {
        Tavik_GX::s_xViewMatrix[axis][axis] = 1.0f;
    }
    Tavik_GX::s_xViewMatrix[2][3] = -10.0f;  // the camera 10 units back
    gfx::ClearLog();
    Tavik_GX::SetUpEntityLights(Tavik_Vector_3(1, 2, 3), true);

    const std::vector<gfx::Command> lights = gfx::GetLogged(gfx::Op::LoadLightObj);
    ASSERT_EQ(lights.size(), 3u);
    struct Expected {
        int index;
        float position[3];
        int colour[3];
    };
    // Each light sits 1000 units from the object along its normalised direction. Red's (0, 2, 0)
    // becomes (0, 1, 0), so y is 2 + 1000 = 1002; blue points down z, so z is -7 - 1000 = -1007.
    // The length of the direction gives the brightness: 0.25 x 255 = 63.75, truncated to 63.
    const Expected expected[3] = {
        {0, {1, 1002, -7}, {255, 0, 0}},  // length 2, clamped to full red
        {1, {1, 2, -7}, {0, 0, 0}},      // no direction: a black light where the object is
        {2, {1, 2, -1007}, {0, 0, 63}},  // length 0.25
    };
    for (int light = 0; light < 3; ++light) {
        const gfx::Command& c = lights[light];
        EXPECT_EQ(c.i[0], expected[light].index);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(c.f[axis], expected[light].position[axis], 1e-3f) << "light " << light << " axis " << axis;
            EXPECT_EQ(c.i[1 + axis], expected[light].colour[axis]) << "light " << light;
        }
        EXPECT_EQ(c.i[4], 255);
        // The float operands run in groups of three: position from 0, direction from 3, angle
        // terms from 6 and distance terms from 9. The first of each later group is compared here.
        EXPECT_EQ(c.f[3], 1.0f) << "direction (1, 0, 0)";
        EXPECT_EQ(c.f[6], 1.0f) << "no angle attenuation";
        EXPECT_EQ(c.f[9], 1.0f) << "no distance attenuation";
    }
    // The constants become bytes by truncation and clamping: 0.5 x 255 = 127.5 gives 127, and 1.5
    // gives 255. In the first SetChanCtrl, 7 is the light mask 1 + 2 + 4 for lights 0 to 2. In the
    // second, the fourth number is 1 because the alpha comes from the vertices.
    EXPECT_EQ(gfx::DescribeLog({"SetChanAmbColour", "SetChanMatColour", "SetChanCtrl"}),
              (std::vector<std::string>{"SetChanAmbColour(4,127,0,255,255)", "SetChanMatColour(4,255,255,255,255)",
                                        "SetChanCtrl(0,1,0,0,7,1,2)", "SetChanCtrl(1,0,0,1,0,0,2)"}));
    gfx::ClearLog();
    Tavik_GX::SetUpEntityLights(Tavik_Vector_3(), false);
    // The strings passed to DescribeLog select entries by how they begin, so this picks the
    // control of channel 1 alone.
    EXPECT_EQ(gfx::DescribeLog({"SetChanCtrl(1"}), (std::vector<std::string>{"SetChanCtrl(1,0,0,0,0,0,2)"}))
        << "alpha from the register without vertex alpha";
}

TEST_F(MaterialSetup, SpecularNeedsAFlagAndAColour) {
    float* terms = Tavik_GI_Solution::s_xSHForCurrentRender.m_afCoefficients;
    // All three colours get the constant 0.2 and the direction (0, 0.2, 0), so the light is grey
    // and comes from +y.
    const float values[12] = {0.2f, 0, 0.2f, 0, 0.2f, 0, 0.2f, 0, 0.2f, 0, 0.2f, 0};
    std::copy(values, values + 12, terms);
    struct Case {
        const char* name;
        uint32_t flags;
        uint32_t specular;
        bool lit;
        int brightness;  // the light's red
    };
    // The light is the constant plus the length of the direction, 0.2 + 0.2 = 0.4, or 102 as a
    // byte. The bright flag makes it 0.4 x 2.5 = 1.0, which is full 255.
    const Case cases[] = {
        {"flag without colour: one channel", MS::FLAG_SPECULAR_A, 0, false, 0},
        {"colour without flag", 0, 0xFF204060u, false, 0},
        {"flag and colour", MS::FLAG_SPECULAR_B, 0xFF204060u, true, 102},  // (0.2 + 0.2) x 255
        {"bright: the light x 2.5", MS::FLAG_SPECULAR_BRIGHT, 0xFF204060u, true, 255},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so Last and the light count cannot pick up what an earlier case
        // logged.
        gfx::ClearLog();
        Tavik_GX::SetUpEntitySpecular(Tavik_Vector_3(), Material(c.flags, kColour, -1, c.specular));
        EXPECT_EQ(Last(gfx::Op::SetNumChans)->i[0], c.lit ? 2 : 1) << c.name;
        const std::vector<gfx::Command> lights = gfx::GetLogged(gfx::Op::LoadLightObj);
        ASSERT_EQ(lights.size(), c.lit ? 1u : 0u) << c.name;
        const std::vector<std::string> controls = gfx::DescribeLog({"SetChanCtrl(2"});
        ASSERT_EQ(controls.size(), 1u) << c.name;
        // Without specular the channel is switched off and no light is loaded, so the rest of its
        // control entry does not matter, and reading lights[0] below would run past the end.
        if (!c.lit) {
            EXPECT_EQ(controls[0].substr(0, 15), "SetChanCtrl(2,0") << c.name;
            continue;
        }
        // The entity lights take indices 0 to 2, so the specular light at 3 can be loaded beside
        // them. Its mask is 1 shifted by 3, the 8 in the control entry.
        EXPECT_EQ(lights[0].i[0], 3) << c.name;
        EXPECT_EQ(lights[0].i[1], c.brightness) << c.name;
        EXPECT_EQ(controls[0], "SetChanCtrl(2,1,0,0,8,2,0)") << c.name << ": light 3, clamped, specular";
        EXPECT_EQ(gfx::DescribeLog({"SetChanMatColour"}).back(), "SetChanMatColour(5,32,64,96,255)") << c.name;
    }
}

// Lighting built from a corrupt level (a light or lighting value that is not a number) loads black
// lights and no ambient light, never an undefined colour byte.
TEST_F(MaterialSetup, LightingThatIsNotANumberLoadsBlackLights) {
    // Not-a-number fails each ordinary comparison, so it can slip through a clamp written as two
    // of them, and converting it to an integer is undefined in C++. All twelve terms are filled,
    // so the constants, the directions and their lengths are all affected.
    std::fill_n(Tavik_GI_Solution::s_xSHForCurrentRender.m_afCoefficients, 12,
                std::numeric_limits<float>::quiet_NaN());
    gfx::ClearLog();
    Tavik_GX::SetUpEntityLights(Tavik_Vector_3(1, 2, 3), false);
    // The bright flag adds the multiplication by 2.5, which leaves a not-a-number as it is, so
    // this covers the longest path to a colour byte.
    Tavik_GX::SetUpEntitySpecular(Tavik_Vector_3(1, 2, 3), Material(MS::FLAG_SPECULAR_BRIGHT, kColour, -1, 0xFF204060u));
    const std::vector<gfx::Command> lights = gfx::GetLogged(gfx::Op::LoadLightObj);
    // The lights must still be loaded, only black. Skipping them would leave whatever lights the
    // processor had before.
    ASSERT_EQ(lights.size(), 4u) << "three entity lights and the specular light";
    for (const gfx::Command& light : lights) {
        EXPECT_EQ(light.i[1], 0) << "light " << light.i[0];
        EXPECT_EQ(light.i[2], 0) << "light " << light.i[0];
        EXPECT_EQ(light.i[3], 0) << "light " << light.i[0];
        EXPECT_EQ(light.i[4], 255) << "light " << light.i[0];
    }
    EXPECT_EQ(gfx::DescribeLog({"SetChanAmbColour(4"}), std::vector<std::string>{"SetChanAmbColour(4,0,0,0,255)"});
}

TEST_F(MaterialSetup, DepthOnlyWritesDepthAndNoColour) {
    // A translucent material leaves depth writes off and the alpha test on, so the checks below
    // only pass if SetupDepthOnly changes both.
    Tavik_GX::SetupMaterial(Material(MS::FLAG_TRANSLUCENT, kColour), 0, 0, -1, 1.0f);
    Tavik_GX::SetupDepthOnly();
    const Tavik_Render_States& states = Tavik_Render::CurrentStates;
    EXPECT_EQ(states.m_eTranslucencyMode, TAVIK_TRANSLUCENCY_ALPHA_BLEND);
    EXPECT_FALSE(states.m_bAlphaTest);
    EXPECT_EQ(states.m_iAlphaReference, 10);
    EXPECT_TRUE(states.m_bZBufferWriteEnabled);
    EXPECT_TRUE(states.m_bZBufferEnabled);
    EXPECT_EQ(states.m_aiTextureIndex[0], -1);
    EXPECT_EQ(Last(gfx::Op::SetZMode)->Describe(), "SetZMode(1,3,1)");
    EXPECT_EQ(Last(gfx::Op::SetNumTexGens)->i[0], 0);
    // The processor needs at least one combiner stage even when no colour is wanted, so the single
    // stage runs without a texture coordinate and with the same input in all four places.
    EXPECT_EQ(Last(gfx::Op::SetNumTevStages)->i[0], 1);
    EXPECT_EQ(Last(gfx::Op::SetTevColourIn)->Describe(), "SetTevColourIn(0,15,15,15,15)");
}

// ---- The colour and alpha each material kind computes ----------------------------------------------------------

// Runs the combiner stages the set-up left in the log on chosen inputs, one grey level per colour: texture
// colour and alpha on map 0, the alpha map's alpha on map 4, the second texture on map 1, channel 0 (the
// lit vertex colour and alpha) and channel 1 (the specular colour and alpha).
struct CombinerInputs {
    // The values are picked so that no formula in the test below goes over 1, where clamping would
    // hide a wrong term; the largest is self-lit at 0.4 + 0.5 = 0.9. second and specularAlpha are
    // both 0.3, but no case uses the two together.
    float texture = 0.5f;
    float textureAlpha = 0.25f;
    float alphaMap = 0.6f;
    float second = 0.3f;
    float lit = 0.4f;
    float litAlpha = 0.8f;
    float specular = 0.2f;
    float specularAlpha = 0.3f;
};

struct CombinerResult {
    float colour = 0.0f;
    float alpha = 0.0f;
};

// A small model of the combiner. It replays the stages in order, carrying the previous colour, the
// previous alpha and register 1 from one to the next, and returns what the last stage leaves.
// start must be taken before the SetupMaterial call, since constants and stages logged earlier are
// not seen.
CombinerResult RunCombiner(size_t start, const CombinerInputs& in) {
    const CombinerSetUp setup = ReadSetup(start);
    // The constant alpha each stage selected, and constant colour 0.
    std::map<int, int> konstAlphaSel;
    float konst0Alpha = 0.0f;
    for (size_t index = start; index < gfx::GetLog().size(); ++index) {
        const gfx::Command& c = gfx::GetLog()[index];
        if (c.op == gfx::Op::SetTevKAlphaSel) konstAlphaSel[c.i[0]] = c.i[1];
        // The constant is logged as a byte, so dividing by 255 brings back the fraction the stages
        // work with, including what truncation lost.
        if (c.op == gfx::Op::SetTevKColour && c.i[0] == 0) konst0Alpha = static_cast<float>(c.i[4]) / 255.0f;
    }
    using C = gfx::TevColourArg;
    using A = gfx::TevAlphaArg;
    float previous = 0.0f;
    float previousAlpha = 0.0f;
    float register1 = 0.0f;
    for (int index = 0; index < setup.numStages; ++index) {
        const Stage& stage = setup.stages.at(index);
        float texColour = 0.0f;
        float texAlpha = 0.0f;
        // A stage with the null map matches none of these and reads 0 for both texture colour and
        // alpha. The same holds below for a stage without a colour channel.
        if (stage.map == 0) {
            texColour = in.texture;
            texAlpha = in.textureAlpha;
        } else if (stage.map == 4) {
            texAlpha = in.alphaMap;  // the alpha map, read through swap table 1
        } else if (stage.map == 1) {
            texColour = in.second;
        }
        const bool channel0 = stage.channel == gfx::kColourChannel0;
        const bool channel1 = stage.channel == gfx::kColourChannel1;
        const float rasColour = channel0 ? in.lit : channel1 ? in.specular : 0.0f;
        const float rasAlpha = channel0 ? in.litAlpha : channel1 ? in.specularAlpha : 0.0f;
        const auto found = konstAlphaSel.find(index);
        // A stage with no logged selection is taken to use the constant 1. The -1 below marks a
        // selector this model does not know.
        const int kSel = found != konstAlphaSel.end() ? found->second : static_cast<int>(gfx::KonstSel::One);
        const float konstAlpha = kSel == static_cast<int>(gfx::KonstSel::K0A) ? konst0Alpha
                                 : kSel == static_cast<int>(gfx::KonstSel::One) ? 1.0f
                                                                                : -1.0f;
        // The lambdas capture by reference, so they see the values as this stage found them; that
        // holds because the results are stored only after both colour and alpha are worked out. An
        // input outside the list fails the test and reads as 0.
        auto colourArg = [&](int arg) {
            switch (static_cast<C>(arg)) {
                case C::PrevColour: return previous;
                case C::PrevAlpha: return previousAlpha;
                case C::Colour1: return register1;
                case C::TexColour: return texColour;
                case C::TexAlpha: return texAlpha;
                case C::RasColour: return rasColour;
                case C::RasAlpha: return rasAlpha;
                case C::One: return 1.0f;
                case C::Half: return 0.5f;
                case C::Zero: return 0.0f;
                default: ADD_FAILURE() << "colour input " << arg << " not modelled"; return 0.0f;
            }
        };
        auto alphaArg = [&](int arg) {
            switch (static_cast<A>(arg)) {
                case A::PrevAlpha: return previousAlpha;
                case A::TexAlpha: return texAlpha;
                case A::RasAlpha: return rasAlpha;
                case A::Konst: return konstAlpha;
                case A::Zero: return 0.0f;
                default: ADD_FAILURE() << "alpha input " << arg << " not modelled"; return 0.0f;
            }
        };
        auto clamp = [](float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); };
        const int* ci = stage.colourIn;
        const float scale = stage.scale == static_cast<int>(gfx::TevScale::Two) ? 2.0f : 1.0f;
        // The scale applies to the whole sum and the clamp comes last. With a = 0, b = 0.5, c =
        // 0.4, d = 0 and a scale of two, the result is 0.2 x 2 = 0.4, which is texture x lit x 2.
        const float colour = clamp((colourArg(ci[3]) + (1.0f - colourArg(ci[2])) * colourArg(ci[0]) +
                                    colourArg(ci[2]) * colourArg(ci[1])) * scale);
        const int* ai = stage.alphaIn;
        // The same formula without a scale, because ReadSetup keeps only the scale of the colour
        // operation.
        const float alpha =
            clamp(alphaArg(ai[3]) + (1.0f - alphaArg(ai[2])) * alphaArg(ai[0]) + alphaArg(ai[2]) * alphaArg(ai[1]));
        // The destination steers the colour alone; the alpha always goes on to the next stage as
        // the previous alpha. Any destination other than register 1 counts as the previous colour.
        if (stage.out == static_cast<int>(gfx::TevRegister::Reg1)) {
            register1 = colour;
        } else {
            previous = colour;
        }
        previousAlpha = alpha;
    }
    return {previous, previousAlpha};
}

TEST_F(MaterialSetup, EachKindCombinesItsInputsByItsFormula) {
    const CombinerInputs in;
    // 0.5 x 255 = 127.5 is stored as 127, so the fade is about 0.498. Expecting a plain 0.5 would
    // miss by 0.002, far more than the tolerance of 1e-5.
    const float fade = 127.0f / 255.0f;  // 0.5 as the constant's byte
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t texture;
        int32_t second;
        float alpha;
        bool levelGeometry;
        float colour;  // the formula, worked out on the inputs
        // Several kinds that neither blend nor alpha-test compute 0 here, as nothing uses their
        // alpha.
        float resultAlpha;
    };
    // Worked on the default inputs, the second-texture row is (0.2 x 0.3 + 0.8 x 0.5) x 0.4 x 2 =
    // 0.368. The faded alpha-map row is 0.498 x 0.8, about 0.398: there the fade takes the place
    // of the map's alpha and does not multiply it.
    const Case cases[] = {
        {"no texture loaded: lit x 2", 0, kNoGpuObject, -1, 1.0f, false, in.lit * 2, 0.0f},
        {"opaque: texture x lit x 2, the constant's alpha", 0, kColour, -1, 1.0f, false, in.texture * in.lit * 2, 1.0f},
        {"opaque faded: the fade constant as alpha", 0, kColour, -1, 0.5f, false, in.texture * in.lit * 2, fade},
        {"opaque with a second texture: blended by lit alpha, then x lit x 2", 0, kColour, kSecond, 1.0f, false,
         ((1 - in.litAlpha) * in.second + in.litAlpha * in.texture) * in.lit * 2, 0.0f},
        {"self-lit: texture x lit x 2 + texture", MS::FLAG_SELF_LIT, kColour, -1, 1.0f, false,
         in.texture * in.lit * 2 + in.texture, 0.0f},
        {"self-lit with an alpha map: (lit + map alpha x 0.5) x texture x 2", MS::FLAG_SELF_LIT, kWithAlpha, -1, 1.0f,
         false, (in.lit + in.alphaMap * 0.5f) * in.texture * 2, 0.0f},
        {"translucent: texture x lit x 2, texture alpha", MS::FLAG_TRANSLUCENT, kColour, -1, 1.0f, false,
         in.texture * in.lit * 2, in.textureAlpha},
        {"translucent faded: still the texture's alpha alone", MS::FLAG_TRANSLUCENT, kColour, -1, 0.5f, false,
         in.texture * in.lit * 2, in.textureAlpha},
        {"additive faded: the texture's alpha alone", MS::FLAG_ADDITIVE, kColour, -1, 0.5f, false,
         in.texture * in.lit * 2, in.textureAlpha},
        {"translucent with an alpha map: map alpha x lit alpha", MS::FLAG_TRANSLUCENT, kWithAlpha, -1, 1.0f, false,
         in.texture * in.lit * 2, in.alphaMap * in.litAlpha},
        {"translucent with an alpha map, faded: fade x lit alpha", MS::FLAG_TRANSLUCENT, kWithAlpha, -1, 0.5f, false,
         in.texture * in.lit * 2, fade * in.litAlpha},
        {"specular: texture x lit x 2 + specular colour", MS::FLAG_SPECULAR_A, kColour, -1, 1.0f, false,
         in.texture * in.lit * 2 + in.specular, 0.0f},
        {"specular as level geometry: + specular alpha", MS::FLAG_SPECULAR_A, kColour, -1, 1.0f, true,
         in.texture * in.lit * 2 + in.specularAlpha, 0.0f},
        {"specular with an alpha map: + map alpha x specular colour", MS::FLAG_SPECULAR_B, kWithAlpha, -1, 1.0f, false,
         in.texture * in.lit * 2 + in.alphaMap * in.specular, 0.0f},
    };
    for (const Case& c : cases) {
        // Puts the case name on each failure in this pass, including those raised inside
        // RunCombiner for an input it does not model.
        SCOPED_TRACE(c.name);
        Tavik_GX::s_bDisableTranslucency = c.levelGeometry;
        // Each material gets the same specular colour. It has no effect without a specular flag,
        // so the flags alone choose the formula.
        const int32_t id = Material(c.flags, c.texture, c.second, 0xFF808080u);
        Tavik_Render::CurrentStates.m_aiTextureIndex[0] = Tavik_Render_States::kTextureIndexUnknown;
        const size_t start = gfx::GetLog().size();
        Tavik_GX::SetupMaterial(id, 0, 0, -1, c.alpha);
        const CombinerResult result = RunCombiner(start, in);
        EXPECT_NEAR(result.colour, std::min(c.colour, 1.0f), 1e-5f);
        EXPECT_NEAR(result.alpha, c.resultAlpha, 1e-5f);
    }
}

}  // namespace Tavik_GX_Material_test_scope
}  // namespace
