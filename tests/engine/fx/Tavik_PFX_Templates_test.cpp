/*
 * Checks how particle, source and effect templates are read from chunks, and how the loaded curves
 * and texture frames are sampled. Most cases are rows of one table: a row writes chunks,
 * LoadTemplates passes them to the readers, and the row then looks the template up by the hash of
 * its name. Rows cover older versions, defaults for fields those versions lack, and counts or
 * values that must be refused. Textures have to be registered before a particle template is
 * loaded, because the reader turns the texture name into an index.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "tests/engine/fx/PfxTestSupport.h"

namespace {
namespace Tavik_PFX_Templates_test_scope {

using tools::ChunkWriter;
using tools::ParticleTemplateWriter;
using tools::PfxCurve;
using tools::PfxEffectTemplate;
using tools::PfxParticleTemplate;
using tools::PfxSourceTemplate;

// The members are public because the checks in the case table are lambdas outside the class and
// read the two texture indices.
class PfxTemplates : public PfxTest {
public:
    void SetUp() override {
        PfxTest::SetUp();
        // The textures outlast the Reset calls between the table rows, so registering them once
        // here serves each row.
        Tavik_Texture_Management::Initialise();
        defaultTexture_ = Tavik_Texture_Management::AddTextureWithResetGroup("\\specialfx\\partclfx.tga", 3, nullptr);
        ownTexture_ = Tavik_Texture_Management::AddTextureWithResetGroup("\\specialfx\\sparks.tga", 3, nullptr);
    }
    void TearDown() override {
        Tavik_Texture_Management::Shutdown();
        PfxTest::TearDown();
    }
    // -1 is also what a template holds for an unknown texture, so an index still at -1 stands for
    // no texture.
    int32_t defaultTexture_ = -1;
    int32_t ownTexture_ = -1;
};

// Writes the same three samples 0, 2, 4 in the curve layout chosen by form. In the old layout the
// first word is itself the key-point count, as with 3; from 10000 on it is a marker for a newer
// layout, and keyPoints gives the count where that layout has one.
PfxParticleTemplate SizeCurveIn(uint32_t form, uint32_t keyPoints) {
    PfxParticleTemplate particle;
    particle.size = PfxCurve::Float({0.0f, 2.0f, 4.0f});
    particle.size.form = form;
    particle.size.keyPoints = keyPoints;
    return particle;
}

// One row of the table: write fills the chunks, and check looks at the registry after they have
// been loaded, also when the load was refused.
struct TemplateCase {
    const char* name;
    std::function<void(ChunkWriter&)> write;
    bool accepted;  // what the reader of the last chunk answers
    std::function<void(const PfxTemplates&)> check;
};

// Answers null when the template was refused or never loaded. The default name is the one
// PfxParticleTemplate starts with.
const Tavik_PFX_Particle_Template* Particle(const char* name = "particle") {
    return Tavik_PFX_System::GetParticleTempByHash(Tavik_GetHashID(name));
}

// Looks past the size curve on purpose. A reader that skips too few or too many bytes in one curve
// would still get its samples right, but the rotation curve and the life read after it would be
// wrong. An ASSERT here leaves just this helper, and the table goes on with its next row.
void ExpectSizeSamples(const Tavik_PFX_Particle_Template* particle) {
    ASSERT_NE(particle, nullptr);
    ASSERT_EQ(particle->m_xSizeCurve.GetSampleCount(), 3u);
    EXPECT_EQ(particle->m_xSizeCurve.GetSample(2), 4.0f);
    EXPECT_EQ(particle->m_xRotationCurve.GetSampleCount(), 1u) << "the next curve starts where it should";
    EXPECT_EQ(particle->m_fLife, 1.0f);
}

TEST_F(PfxTemplates, EachChunkFormReadsByItsVersion) {
    const TemplateCase cases[] = {
        {"old curve form, A = 3 key points", [](ChunkWriter& c) { ParticleTemplateWriter::Particle(c, SizeCurveIn(3, 0)); },
         true, [](const PfxTemplates&) { ExpectSizeSamples(Particle()); }},
        {"marker 10000 with 2 key points", [](ChunkWriter& c) { ParticleTemplateWriter::Particle(c, SizeCurveIn(10000, 2)); },
         true, [](const PfxTemplates&) { ExpectSizeSamples(Particle()); }},
        {"marker 10001 skips 12 more bytes", [](ChunkWriter& c) { ParticleTemplateWriter::Particle(c, SizeCurveIn(10001, 2)); },
         true, [](const PfxTemplates&) { ExpectSizeSamples(Particle()); }},
        {"current form 10002", [](ChunkWriter& c) { ParticleTemplateWriter::Particle(c, SizeCurveIn(10002, 0)); }, true,
         [](const PfxTemplates&) { ExpectSizeSamples(Particle()); }},
        {"FXPT v9: default fades, rate and texture; frame flags cleared",
         [](ChunkWriter& c) {
             PfxParticleTemplate particle;
             particle.version = 9;
             // Version 9 clears the bits 0x18000000 and keeps the rest, so 0x18004000 is read as
             // 0x4000. From version 12 on, the next row shows, the same bits stay.
             particle.flags = 0x18000000u | 0x4000u;
             ParticleTemplateWriter::Particle(c, particle);
         },
         true,
         [](const PfxTemplates& test) {
             const Tavik_PFX_Particle_Template* particle = Particle();
             ASSERT_NE(particle, nullptr);
             // This version gives no fades, frame rate or texture of its own, so the reader fills
             // in 100, 200, 1 and the default texture.
             EXPECT_EQ(particle->m_fFarFadeStart, 100.0f);
             EXPECT_EQ(particle->m_fFarFadeEnd, 200.0f);
             EXPECT_EQ(particle->m_fFrameRate, 1.0f);
             EXPECT_EQ(particle->m_uFlags, 0x4000u);
             EXPECT_EQ(particle->m_iTextureIndex, test.defaultTexture_);
             EXPECT_EQ(particle->m_fSpare, 0.0f);
         }},
        {"FXPT v12 names its texture",
         [](ChunkWriter& c) {
             PfxParticleTemplate particle;
             particle.version = 12;
             particle.farFadeStart = 30.0f;
             particle.frameRate = 8.0f;
             particle.flags = 0x18000000u;
             // The texture was registered as sparks.tga in lower case. The lookup has to ignore
             // both the case and the .bmp ending to find it.
             particle.texture = "\\SpecialFX\\Sparks.bmp";
             ParticleTemplateWriter::Particle(c, particle);
         },
         true,
         [](const PfxTemplates& test) {
             const Tavik_PFX_Particle_Template* particle = Particle();
             ASSERT_NE(particle, nullptr);
             EXPECT_EQ(particle->m_fFarFadeStart, 30.0f);
             EXPECT_EQ(particle->m_fFrameRate, 8.0f);
             EXPECT_EQ(particle->m_uFlags, 0x18000000u);
             EXPECT_EQ(particle->m_iTextureIndex, test.ownTexture_) << "matched without case or extension";
         }},
        {"FXPT v13 reads the spare word; an unknown texture is -1",
         [](ChunkWriter& c) {
             PfxParticleTemplate particle;
             particle.spare = 2.5f;
             // An unknown texture does not refuse the template; it loads with index -1, which code
             // using the index has to expect.
             particle.texture = "nowhere.tga";
             // The two neighbouring words get clearly different values, 4 and 0.25, so reading
             // them in the wrong order would show.
             particle.angleCount = 4;
             particle.lightingAmount = 0.25f;
             ParticleTemplateWriter::Particle(c, particle);
         },
         true,
         [](const PfxTemplates&) {
             const Tavik_PFX_Particle_Template* particle = Particle();
             ASSERT_NE(particle, nullptr);
             EXPECT_EQ(particle->m_fSpare, 2.5f);
             EXPECT_EQ(particle->m_iTextureIndex, -1);
             EXPECT_EQ(particle->m_uAngleCount, 4u) << "the angle count comes before the lighting amount";
             EXPECT_EQ(particle->m_fLightingAmount, 0.25f);
         }},
        {"FXST v4 has no parent source",
         [](ChunkWriter& c) {
             PfxSourceTemplate source;
             source.version = 4;
             // The parent of 3 must not come through: version 4 has no such field, and -1 means no
             // parent.
             source.parentSource = 3;
             source.flags = 0x04000000u;
             source.maxParticles = 20;
             ParticleTemplateWriter::Source(c, source);
         },
         true,
         [](const PfxTemplates&) {
             const Tavik_PFX_Source_Template* source = Tavik_PFX_System::GetSourceTempByHash(Tavik_GetHashID("source"));
             ASSERT_NE(source, nullptr);
             EXPECT_EQ(source->m_iParentSource, -1);
             EXPECT_EQ(source->m_uFlags, 0x04000000u);
             EXPECT_EQ(source->m_uMaxParticles, 20u);
         }},
        {"FXST v5 names its parent; a huge maximum is cut to 4,096",
         [](ChunkWriter& c) {
             PfxSourceTemplate source;
             source.parentSource = 1;
             // An oversized maximum is cut to 4,096 and the template still loads, unlike the
             // oversized array counts further down, which refuse the whole chunk.
             source.maxParticles = 0x40000000u;
             ParticleTemplateWriter::Source(c, source);
         },
         true,
         [](const PfxTemplates&) {
             const Tavik_PFX_Source_Template* source = Tavik_PFX_System::GetSourceTempByHash(Tavik_GetHashID("source"));
             ASSERT_NE(source, nullptr);
             EXPECT_EQ(source->m_iParentSource, 1);
             EXPECT_EQ(source->m_uMaxParticles, 4096u);
         }},
        {"FXET v8 keeps one light per particle, loses the HUD flag",
         [](ChunkWriter& c) {
             PfxEffectTemplate effect;
             effect.version = 8;
             // The three flags add up to 0x40C00000, and 0x00400000 is taken away in this version,
             // which leaves 0x40800000.
             effect.flags = 0x00800000u | 0x00400000u | 0x40000000u;
             effect.sources = {PfxTest::Entry("source")};
             // Two records that the reader has to step over. The correct source hash in the check
             // shows that it found its place again.
             effect.skippedRecords = 2;
             ParticleTemplateWriter::Effect(c, effect);
         },
         true,
         [](const PfxTemplates&) {
             const Tavik_PFX_Effect_Template* effect = Tavik_PFX_System::GetEffectTempByHash(Tavik_GetHashID("effect"));
             ASSERT_NE(effect, nullptr);
             EXPECT_EQ(effect->m_uFlags, 0x00800000u | 0x40000000u);
             EXPECT_EQ(effect->m_iLightSource, -1);
             ASSERT_EQ(effect->m_uNumSources, 1u);
             EXPECT_EQ(effect->m_pxSources[0].m_uSourceTemplateHash, Tavik_GetHashID("source"));
         }},
        {"FXET v10 without names skips 8 bytes and has no sound",
         [](ChunkWriter& c) {
             PfxEffectTemplate effect;
             effect.version = 10;
             // 0x04000000 is dropped because there are no sound names, which leaves 0x01000000.
             // The flag and m_pxSound go together here: without the flag there are no settings to
             // point to.
             effect.flags = 0x04000000u | 0x01000000u;
             effect.duration = 3.0f;
             ParticleTemplateWriter::Effect(c, effect);
         },
         true,
         [](const PfxTemplates&) {
             const Tavik_PFX_Effect_Template* effect = Tavik_PFX_System::GetEffectTempByHash(Tavik_GetHashID("effect"));
             ASSERT_NE(effect, nullptr);
             EXPECT_EQ(effect->m_uFlags, 0x01000000u);
             EXPECT_EQ(effect->m_pxSound, nullptr);
             EXPECT_EQ(effect->m_fDuration, 3.0f);
         }},
        {"FXET v12 with two names reads pitch, radii, volume, delays, names",
         [](ChunkWriter& c) {
             PfxEffectTemplate effect;
             effect.version = 12;
             effect.soundNames = {"fire_loop.wav", "Fire_Crackle.wav"};
             // Each setting gets a value of its own, so two fields read in the wrong order could
             // not pass unnoticed.
             effect.minPitch = 0.8f;
             effect.maxPitch = 1.2f;
             effect.innerRadius = 2.0f;
             effect.outerRadius = 30.0f;
             effect.volume = 0.5f;
             effect.minDelay = 1.0f;
             effect.maxDelay = 4.0f;
             effect.flags = 0x04000000u;
             tools::PfxEffectSource boxed = PfxTest::Entry("source", 2);
             // Kind 1 is a box, given as a lowest and a highest value for each axis. The check
             // reads maxZ, the last of the six numbers, so a box cut short would fail.
             boxed.volume = {1, 0x40000000u, {-1.0f, 1.0f, -2.0f, 2.0f, -3.0f, 3.0f}};
             effect.sources = {boxed};
             ParticleTemplateWriter::Effect(c, effect);
         },
         true,
         [](const PfxTemplates&) {
             const Tavik_PFX_Effect_Template* effect = Tavik_PFX_System::GetEffectTempByHash(Tavik_GetHashID("effect"));
             ASSERT_NE(effect, nullptr);
             ASSERT_NE(effect->m_pxSound, nullptr);
             const Tavik_PFX_Effect_SoundSettings& sound = *effect->m_pxSound;
             EXPECT_EQ(sound.m_fMinPitch, 0.8f);
             EXPECT_EQ(sound.m_fMaxPitch, 1.2f);
             EXPECT_EQ(sound.m_fInnerRadius, 2.0f);
             EXPECT_EQ(sound.m_fOuterRadius, 30.0f);
             EXPECT_EQ(sound.m_fVolume, 0.5f);
             EXPECT_EQ(sound.m_fMinDelay, 1.0f);
             EXPECT_EQ(sound.m_fMaxDelay, 4.0f);
             ASSERT_EQ(sound.m_uNumSounds, 2u);
             EXPECT_EQ(sound.m_puSoundHashes[0], Tavik_GetHashID("fire_loop.wav"));
             // The name was written as Fire_Crackle.wav, so upper and lower case give the same
             // hash. The ending is part of the hash, whereas a texture lookup ignores it.
             EXPECT_EQ(sound.m_puSoundHashes[1], Tavik_GetHashID("fire_crackle.wav")) << "hashed whole";
             EXPECT_EQ(effect->m_uFlags, 0x04000000u);
             ASSERT_EQ(effect->m_uNumSources, 1u);
             const Tavik_PFX_Volume& volume = effect->m_pxSources[0].m_xVolume;
             EXPECT_EQ(volume.m_uKind, 1u);
             EXPECT_EQ(volume.m_uFlags, 0x40000000u);
             EXPECT_EQ(volume.m_xBox.maxZ, 3.0f);
             EXPECT_EQ(effect->m_pxSources[0].m_iGroup, 2);
         }},
        {"a duplicate hash keeps the first template",
         [](ChunkWriter& c) {
             // Both templates have the default name and so the same hash. The second chunk is
             // still answered with true, though its life of 7 is dropped and just one template is
             // registered.
             PfxParticleTemplate first;
             first.life = 2.0f;
             ParticleTemplateWriter::Particle(c, first);
             PfxParticleTemplate second;
             second.life = 7.0f;
             ParticleTemplateWriter::Particle(c, second);
         },
         true,
         [](const PfxTemplates&) {
             ASSERT_NE(Particle(), nullptr);
             EXPECT_EQ(Particle()->m_fLife, 2.0f);
             EXPECT_EQ(Tavik_PFX_System::GetNumParticleTemps(), 1u);
         }},
        {"a frame count beyond the chunk is refused",
         [](ChunkWriter& c) {
             PfxParticleTemplate particle;
             // The override writes a count that the data does not back up. The reader has to
             // compare it with the bytes left in the chunk before it allocates or reads frames.
             particle.frameCountOverride = 0x10000000u;
             ParticleTemplateWriter::Particle(c, particle);
         },
         false, [](const PfxTemplates&) { EXPECT_EQ(Particle(), nullptr); }},
        {"a sample count beyond the chunk is refused",
         [](ChunkWriter& c) {
             PfxParticleTemplate particle;
             // At four bytes a sample, 0x20000000 samples would take 0x80000000 bytes, which is
             // negative as a signed 32-bit size. A check on such a product could be fooled into
             // accepting the count.
             particle.size.sampleCountOverride = 0x20000000u;
             ParticleTemplateWriter::Particle(c, particle);
         },
         false, [](const PfxTemplates&) { EXPECT_EQ(Particle(), nullptr); }},
        {"a key-point count beyond the chunk is refused",
         [](ChunkWriter& c) {
             // Form 10001 is used because it has a key-point count to overstate; the current form
             // 10002 is written without one.
             PfxParticleTemplate particle = SizeCurveIn(10001, 1);
             particle.size.keyPointCountOverride = 0x7FFFFFFFu;
             ParticleTemplateWriter::Particle(c, particle);
         },
         false, [](const PfxTemplates&) { EXPECT_EQ(Particle(), nullptr); }},
        {"a source count beyond the chunk is refused",
         [](ChunkWriter& c) {
             PfxEffectTemplate effect;
             effect.sourceCountOverride = 50000000u;
             ParticleTemplateWriter::Effect(c, effect);
         },
         false,
         [](const PfxTemplates&) { EXPECT_EQ(Tavik_PFX_System::GetEffectTempByHash(Tavik_GetHashID("effect")), nullptr); }},
        {"a volume kind outside 0-3 fails the effect",
         [](ChunkWriter& c) {
             PfxEffectTemplate effect;
             tools::PfxEffectSource odd = PfxTest::Entry("source");
             // 4 is the first kind past the valid range. One bad source refuses the whole effect;
             // it is not loaded with that source left out.
             odd.volume = {4, 0, {1.0f}};
             effect.sources = {odd};
             ParticleTemplateWriter::Effect(c, effect);
         },
         false,
         [](const PfxTemplates&) { EXPECT_EQ(Tavik_PFX_System::GetEffectTempByHash(Tavik_GetHashID("effect")), nullptr); }},
        {"a sample that is no number fails the template",
         [](ChunkWriter& c) {
             PfxSourceTemplate source;
             // The infinity is the second sample, so a reader that looked at just the first one
             // would let it through.
             source.rate = PfxCurve::Float({1.0f, std::numeric_limits<float>::infinity()});
             ParticleTemplateWriter::Source(c, source);
         },
         false,
         [](const PfxTemplates&) { EXPECT_EQ(Tavik_PFX_System::GetSourceTempByHash(Tavik_GetHashID("source")), nullptr); }},
        {"frame count 0 gets one whole-texture frame",
         [](ChunkWriter& c) {
             PfxParticleTemplate particle;
             // A template without frames would leave nothing to draw from, so the reader supplies
             // one that spans the texture from 0 to 1. Code that picks frames can then count on at
             // least one.
             particle.frames.clear();
             particle.flags = 0x18000000u;
             ParticleTemplateWriter::Particle(c, particle);
         },
         true,
         [](const PfxTemplates&) {
             const Tavik_PFX_Particle_Template* particle = Particle();
             ASSERT_NE(particle, nullptr);
             ASSERT_EQ(particle->m_uNumFrames, 1u);
             const Tavik_PFX_TextureFrame& frame = particle->m_pxFrames[0];
             EXPECT_EQ(frame.u0, 0.0f);
             EXPECT_EQ(frame.v0, 0.0f);
             EXPECT_EQ(frame.u1, 1.0f);
             EXPECT_EQ(frame.v1, 1.0f);
             EXPECT_EQ(frame.time, 0.0f);
             const Tavik_PFX_TextureFrame* a = nullptr;
             const Tavik_PFX_TextureFrame* b = nullptr;
             float weight = 0.0f;
             // The flags 0x18000000 put the template in its looping frame mode, where the frame is
             // found by wrapping over the frame count, here 1.
             particle->GetTextureFramesForCrossfadeAtTime(0.7f, a, b, weight);
             EXPECT_EQ(a, &frame) << "looping frames wrap over one frame without dividing by zero";
         }},
    };
    for (const TemplateCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Needed before each row because they use the same names and a duplicate hash keeps the
        // first template. Without it, a later row would check the template of an earlier one.
        Tavik_PFX_System::Reset();
        ChunkWriter chunks;
        row.write(chunks);
        LoadTemplates(chunks);
        ASSERT_FALSE(Answers().empty());
        // A row can write more than one chunk, and the answer compared is that of the last. The
        // check before it keeps back() from being called on an empty list.
        EXPECT_EQ(Answers().back(), row.accepted);
        row.check(*this);
    }
}

TEST_F(PfxTemplates, CurvesClampOutsideZeroToOneAndEmptyCurvesReadZero) {
    // Three samples sit at t = 0, 0.5 and 1. At 0.25 the value is halfway between 1 and 3, which
    // is 2.
    Tavik_Graph<float> curve(3);
    curve.SetSample(0, 1.0f);
    curve.SetSample(1, 3.0f);
    curve.SetSample(2, 5.0f);
    const struct {
        float t;
        float value;
    } rows[] = {{-0.5f, 1.0f}, {-0.1f, 1.0f}, {0.0f, 1.0f}, {0.25f, 2.0f}, {1.0f, 5.0f}, {1.5f, 5.0f}};
    for (const auto& row : rows) {
        EXPECT_FLOAT_EQ(curve.GetSampledValue(row.t), row.value) << "t = " << row.t;
    }
    EXPECT_EQ(Tavik_Graph<float>().GetSampledValue(0.5f), 0.0f);
    Tavik_Graph<Tavik_RGBA> colour(2);
    // Sample 0 keeps its default colour. Halfway, green is (0 + 0.5) / 2 = 0.25 and alpha is (1 +
    // 0) / 2 = 0.5, so the default has no green and is opaque.
    colour.SetSample(1, Tavik_RGBA(1.0f, 0.5f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(colour.GetSampledValue(0.5f).g, 0.25f);
    EXPECT_FLOAT_EQ(colour.GetSampledValue(0.5f).a, 0.5f);
}

TEST_F(PfxTemplates, TimeKeyedFramesPickTheSpanTheAgeIsIn) {
    ChunkWriter chunks;
    PfxParticleTemplate particle;
    // The last number of each frame is its time: 0, 0.5 and 1. No frame flags are set, so the
    // frames are chosen by these times.
    particle.frames = {{0, 0, 0.5f, 0.5f, 0.0f}, {0.5f, 0, 1, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 1, 1.0f}};
    ParticleTemplateWriter::Particle(chunks, particle);
    LoadTemplates(chunks);
    const Tavik_PFX_Particle_Template* loaded = Particle();
    ASSERT_NE(loaded, nullptr);
    const Tavik_PFX_TextureFrame* a = nullptr;
    const Tavik_PFX_TextureFrame* b = nullptr;
    // Starts at a value no blend can give, so a call that fails to write the weight is noticed.
    float weight = -1.0f;
    // 0.75 lies between the keys 0.5 and 1, so frames 1 and 2 are blended with weight (0.75 - 0.5)
    // / (1 - 0.5) = 0.5.
    loaded->GetTextureFramesForCrossfadeAtTime(0.75f, a, b, weight);
    EXPECT_EQ(a, &loaded->m_pxFrames[1]);
    EXPECT_EQ(b, &loaded->m_pxFrames[2]);
    EXPECT_FLOAT_EQ(weight, 0.5f);
    // At the last key there is no following frame. Both pointers go to frame 2 with weight 0, so b
    // is valid and nothing past the array is read.
    loaded->GetTextureFramesForCrossfadeAtTime(1.0f, a, b, weight);
    EXPECT_EQ(a, &loaded->m_pxFrames[2]);
    EXPECT_EQ(b, &loaded->m_pxFrames[2]);
    EXPECT_EQ(weight, 0.0f);
    loaded->GetTextureFramesForCrossfadeAtTime(0.0f, a, b, weight);
    EXPECT_EQ(a, &loaded->m_pxFrames[0]);
}

TEST_F(PfxTemplates, ResetDropsTheTemplatesAndClearingEffectsKeepsThem) {
    ChunkWriter chunks;
    ParticleTemplateWriter::Particle(chunks, PfxParticleTemplate{});
    LoadTemplates(chunks);
    ASSERT_NE(Particle(), nullptr);
    // The order matters: clearing effects comes first and must leave the template, so that the
    // Reset after it is what removes it.
    Tavik_PFX_System::ClearAllEffects();
    EXPECT_NE(Particle(), nullptr);
    Tavik_PFX_System::Reset();
    EXPECT_EQ(Particle(), nullptr);
    EXPECT_EQ(Tavik_PFX_System::GetNumParticleTemps(), 0u);
}

}  // namespace Tavik_PFX_Templates_test_scope
}  // namespace
