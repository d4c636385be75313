// Shared set-up of the particle tests: the particle system started with an empty registry, one active
// camera at the origin looking along +z with the standard field of view, no level modules, a fixed
// frame step, and helpers that register templates straight from the tools' descriptions.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Effect_Template.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_Particle.h"
#include "engine/fx/Tavik_PFX_Particle_Template.h"
#include "engine/fx/Tavik_PFX_Record.h"
#include "engine/fx/Tavik_PFX_Source.h"
#include "engine/fx/Tavik_PFX_Source_Template.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/fx/Tavik_PerlinNoise_System.h"
#include "engine/render/Tavik_Camera.h"
#include "tests/engine/resource/LevelFileFixture.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ParticleTemplateWriter.h"

class PfxTest : public LevelFileTest {
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    void SetUp() override {
        LevelFileTest::SetUp();
        Tavik_Random::Initialise();
        Tavik_PFX_System::ClearAllEffects();
        Tavik_PFX_System::Initialise();
        Tavik_PerlinNoise_System::Initialise();
        Watch("FXPT");
        Watch("FXST");
        Watch("FXET");
        savedCameras_ = Tavik_Camera::s_iNumberOfCameras;
        for (uint32_t camera = 0; camera < Tavik_Camera::kNumCameras; ++camera) {
            savedCamera_[camera] = Tavik_Camera::s_axCameraStorage[camera];
        }
        Tavik_Camera::SetNumberOfCameras(1);
        PlaceCamera(0, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
        savedFrame_ = Tavik_Timers::s_uFrameNumber;
        savedStep_ = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_uFrameNumber = 100;
        Tavik_Timers::s_fGameTime = kStep;
        Tavik_PFX_Record::Reset();
    }
    void TearDown() override {
        Tavik_PFX_System::Shutdown();
        Tavik_Timers::s_uFrameNumber = savedFrame_;
        Tavik_Timers::s_fGameTime = savedStep_;
        for (uint32_t camera = 0; camera < Tavik_Camera::kNumCameras; ++camera) {
            Tavik_Camera::s_axCameraStorage[camera] = savedCamera_[camera];
        }
        Tavik_Camera::s_iNumberOfCameras = savedCameras_;
        Tavik_PFX_Record::Reset();
        LevelFileTest::TearDown();
    }

    // Camera n at the position looking along +z (x right, y down), active.
    static void PlaceCamera(uint32_t camera, const Tavik_Vector_3& position) {
        Tavik_Camera::SetCurrentCamera(camera);
        Tavik_Camera::SetToDefaults();
        Tavik_Camera::SetCurrentCamera(0);
        Tavik_CameraData& data = Tavik_Camera::s_axCameraStorage[camera];
        data.m_xPosition = position;
        data.m_xOrientation = Tavik_Matrix_3x3();
        data.m_bActive = true;
    }

    // Loads the chunks; the readers' answers are in Answers().
    void LoadTemplates(tools::ChunkWriter chunks) { ASSERT_TRUE(Load(std::move(chunks))); }

    // One particle, one source and one effect template under those names.
    void RegisterEffect(const tools::PfxEffectTemplate& effect, const std::vector<tools::PfxSourceTemplate>& sources,
                        const tools::PfxParticleTemplate& particle = {}) {
        tools::ChunkWriter chunks;
        tools::ParticleTemplateWriter::Particle(chunks, particle);
        for (const tools::PfxSourceTemplate& source : sources) {
            tools::ParticleTemplateWriter::Source(chunks, source);
        }
        tools::ParticleTemplateWriter::Effect(chunks, effect);
        LoadTemplates(chunks);
    }
    // A one-source effect template under a name that hashes to the value, for code that asks for its
    // effects by hash.
    void RegisterEffectByHash(uint32_t hash, const std::string& namePrefix) {
        tools::PfxEffectTemplate effect;
        effect.name = tools::NameForHash(hash, namePrefix, "");
        ASSERT_FALSE(effect.name.empty()) << "no name found for the hash";
        effect.sources = {Entry("source")};
        RegisterEffect(effect, {Source("source")});
    }
    // A looping effect of one source, both a hundred seconds long, under the names "effect" and "source":
    // it runs until something stops it.
    void RegisterLoopingEffect() {
        tools::PfxSourceTemplate source = Source("source");
        source.duration = 100.0f;
        tools::PfxEffectTemplate effect;
        effect.duration = 100.0f;
        effect.flags = Tavik_PFX_Effect_Template::FLAG_LOOPING;
        effect.sources = {Entry("source")};
        RegisterEffect(effect, {source});
    }
    static tools::PfxSourceTemplate Source(const std::string& name, uint32_t flags = 0) {
        tools::PfxSourceTemplate source;
        source.name = name;
        source.particleTemplate = tools::ParticleTemplateWriter::Hash("particle");
        source.flags = flags;
        return source;
    }
    static tools::PfxEffectSource Entry(const std::string& source, int32_t group = 0) {
        tools::PfxEffectSource entry;
        entry.sourceTemplate = tools::ParticleTemplateWriter::Hash(source);
        entry.group = group;
        return entry;
    }
    static uint32_t Hash(const std::string& name) { return tools::ParticleTemplateWriter::Hash(name); }

    // One frame of the particle system: update, then the three passes.
    static void Frame() {
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_PFX_System::Update();
        Tavik_PFX_System::Render(TAVIK_PFX_RENDER_SKYBOX);
        Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
        Tavik_PFX_System::Render(TAVIK_PFX_RENDER_HUD);
    }

private:
    int32_t savedCameras_ = 0;
    Tavik_CameraData savedCamera_[Tavik_Camera::kNumCameras];
    uint32_t savedFrame_ = 0;
    float savedStep_ = 0.0f;
};
