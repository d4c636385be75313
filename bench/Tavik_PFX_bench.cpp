// The particle system's frame: 100 looping effects of one source each, 100 live particles a source
// (10,000 in all), half of the sources with turbulence, the rest with plain drag; no particle dies or is
// born during the runs (lives of a day, no emission). The camera sees every effect, and there are no
// level modules.
//
// BM_PFX_Update: the particle system's update (visibility, ageing, move, turbulence or drag).
// BM_PFX_Update_Floor: a plain loop over the same 10,000 particles in one array: move, drag, age.
// BM_PFX_Render: the world pass recording its draws (one four-vertex fan per particle) into the
//   graphics stand-in's recorder, with no executor.
// BM_PFX_Render_Ref: the same 40,000 vertices written straight into the recorder: each particle's quad
//   turned by its own angle (two pi times its random value, as the template's zero rotation curve
//   gives), in the template's one colour and texture frame. It checks that its draws are the pass's,
//   vertex for vertex.
// items_per_second counts particles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "console/boot.h"
#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Effect_Template.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_Particle.h"
#include "engine/fx/Tavik_PFX_Particle_Template.h"
#include "engine/fx/Tavik_PFX_Source.h"
#include "engine/fx/Tavik_PFX_Source_Template.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/fx/Tavik_PerlinNoise_System.h"
#include "engine/render/Tavik_Camera.h"

namespace gfx = console::gfx;

namespace {

constexpr uint32_t kEffects = 100;
constexpr uint32_t kPerSource = 100;
constexpr uint32_t kParticles = kEffects * kPerSource;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kDrag = 0.5f;
constexpr float kLife = 86400.0f;
constexpr float kSize = 0.2f;
constexpr float kPi = 3.14159265358979f;
// The template's colour (1, 0.8, 0.5, 0.7) as the pass packs it: red in the top byte.
constexpr uint32_t kColourWord = 0xFFCC80B3u;

template <typename T>
void OneSample(Tavik_Graph<T>& graph, const T& value) {
    graph.SetSampleCount(1);
    graph.SetSample(0, value);
}

// The templates and the 100 effects, made for one benchmark's run; the particle system is shut down
// again when it ends, so that no effect outlives the run into another benchmark's frames.
class EffectWorld {
public:
    EffectWorld() { ready_ = SetUp(); }
    ~EffectWorld() {
        Tavik_PFX_System::Shutdown();
        Tavik_Timers::s_fGameTime = savedStep_;
    }
    EffectWorld(const EffectWorld&) = delete;
    EffectWorld& operator=(const EffectWorld&) = delete;
    bool Ready() const { return ready_; }

private:
    bool SetUp() {
        Tavik_Random::Initialise();
        Tavik_PFX_System::Initialise();
        Tavik_PerlinNoise_System::Initialise();
        Tavik_Camera::SetCurrentCamera(0);
        Tavik_Camera::SetToDefaults();
        Tavik_Camera::SetNumberOfCameras(1);
        Tavik_Camera::s_axCameraStorage[0].m_xPosition = Tavik_Vector_3(0.0f, 0.0f, -60.0f);
        Tavik_Camera::s_axCameraStorage[0].m_bActive = true;

        auto* particle = new (std::nothrow) Tavik_PFX_Particle_Template;
        OneSample(particle->m_xColourCurve, Tavik_RGBA(1.0f, 0.8f, 0.5f, 0.7f));
        OneSample(particle->m_xSizeCurve, kSize);
        OneSample(particle->m_xRotationCurve, 0.0f);
        OneSample(particle->m_xSizeVarianceCurve, 0.0f);
        particle->m_pxFrames = new (std::nothrow) Tavik_PFX_TextureFrame[1];
        particle->m_uNumFrames = 1;
        particle->m_fLife = kLife;
        particle->m_uBlendMode = 5;
        Tavik_PFX_System::AddParticleTemplate(1, particle);
        for (uint32_t kind = 0; kind < 2; ++kind) {
            auto* source = new (std::nothrow) Tavik_PFX_Source_Template;
            OneSample(source->m_xSpeedCurve, 1.0f);
            OneSample(source->m_xDirectionCurve, Tavik_Vector_3(0.5f, 0.0f, 0.0f));
            OneSample(source->m_xSpeedVarianceCurve, 0.5f);
            OneSample(source->m_xSpreadCurve, Tavik_Vector_3(0.3f, 0.3f, 0.0f));
            OneSample(source->m_xRateCurve, 0.0f);
            OneSample(source->m_xChanceCurve, 1.0f);
            OneSample(source->m_xForceCurve, 0.0f);
            OneSample(source->m_xTurbulenceCurve, 0.5f);
            source->m_uParticleTemplateHash = 1;
            source->m_fDuration = kLife;
            source->m_fDrag = kDrag;
            source->m_fTurbulenceFrequency = 0.5f;
            source->m_uMaxParticles = kPerSource;
            source->m_uFlags = kind == 0 ? Tavik_PFX_Source_Template::FLAG_TURBULENCE : Tavik_PFX_Source_Template::FLAG_DRAG;
            Tavik_PFX_System::AddSourceTemplate(10 + kind, source);
            auto* effect = new (std::nothrow) Tavik_PFX_Effect_Template;
            effect->m_pxSources = new (std::nothrow) Tavik_PFX_Effect_SourceProperties[1];
            effect->m_pxSources[0].m_uSourceTemplateHash = 10 + kind;
            effect->m_uNumSources = 1;
            effect->m_fDuration = kLife;
            effect->m_uFlags = Tavik_PFX_Effect_Template::FLAG_LOOPING;
            Tavik_PFX_System::AddEffectTemplate(20 + kind, effect);
        }
        for (uint32_t effect = 0; effect < kEffects; ++effect) {
            const Tavik_Vector_3 position(static_cast<float>(effect % 10) * 2.0f - 9.0f,
                                          static_cast<float>(effect / 10) * 2.0f - 9.0f, 0.0f);
            const uint32_t id = Tavik_PFX_Entity_Effect::Create(position, Tavik_Matrix_3x3(), 20 + (effect & 1u), nullptr, 0x0F);
            Tavik_PFX_Entity_Effect* pfx = Tavik_PFX_System::s_xHandler.GetEffect(id);
            if (pfx == nullptr) {
                return false;
            }
            Tavik_PFX_Source* source = pfx->GetSource(0);
            for (uint32_t index = 0; index < kPerSource; ++index) {
                source->CreateParticle(static_cast<float>(index) * 0.01f);
            }
            if (source->m_uNumParticles != kPerSource) {
                return false;
            }
        }
        Tavik_Timers::s_fGameTime = kStep;
        return true;
    }

    const float savedStep_ = Tavik_Timers::s_fGameTime;
    bool ready_ = false;
};

void SetUpRecorder() {
    console::MutableBootOptions().headlessNull = true;
    gfx::ResetHardware();
    gfx::InitDisplay();
    gfx::InitGpu(nullptr, 0);
    gfx::KeepLogAcrossFrames(false);
}

// The reference's particles: the same 10,000 records in one array, in the effects' slot order, or in
// the order the world pass draws them (the queue hands a template's batches back newest first).
std::vector<Tavik_PFX_Particle> CopyParticles(bool drawingOrder = false) {
    std::vector<Tavik_PFX_Particle> particles;
    const uint32_t effects = Tavik_PFX_System::s_xHandler.GetNumEffects();
    for (uint32_t step = 0; step < effects; ++step) {
        const uint32_t slot = drawingOrder ? effects - 1 - step : step;
        const Tavik_PFX_Source* source = Tavik_PFX_System::s_xHandler.GetEffect(
            Tavik_PFX_System::s_xHandler.GetEffectInSlot(slot)->GetID())->GetSource(0);
        particles.insert(particles.end(), source->m_pxParticles, source->m_pxParticles + source->m_uNumParticles);
    }
    return particles;
}

void BM_PFX_Update(benchmark::State& state) {
    const EffectWorld world;
    if (!world.Ready()) {
        state.SkipWithError("the effects could not be made");
        return;
    }
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_PFX_System::Update();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kParticles);
    state.SetLabel("floor=BM_PFX_Update_Floor");
}
BENCHMARK(BM_PFX_Update);

void BM_PFX_Update_Floor(benchmark::State& state) {
    const EffectWorld world;
    if (!world.Ready()) {
        state.SkipWithError("the effects could not be made");
        return;
    }
    std::vector<Tavik_PFX_Particle> particles = CopyParticles();
    const float keep = 1.0f - kDrag * kStep;
    const float ageing = kStep / kLife;
    for (auto _ : state) {
        for (Tavik_PFX_Particle& particle : particles) {
            particle.m_xPosition += particle.m_xVelocity * kStep;
            particle.m_xVelocity *= keep;
            particle.m_fAge += ageing;
        }
        benchmark::DoNotOptimize(particles.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kParticles);
}
BENCHMARK(BM_PFX_Update_Floor);

void BM_PFX_Render(benchmark::State& state) {
    const EffectWorld world;
    if (!world.Ready()) {
        state.SkipWithError("the effects could not be made");
        return;
    }
    const console::BootOptions saved = console::GetBootOptions();
    SetUpRecorder();
    ++Tavik_Timers::s_uFrameNumber;
    Tavik_PFX_System::Update();
    // One frame first: the recorder's memory grows to a frame's worth once, whichever benchmark ran
    // before, so the figure alone and in a full run is the same.
    Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
    gfx::ClearLog();
    for (auto _ : state) {
        gfx::ClearLog();
        Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
    }
    state.counters["draws"] = static_cast<double>(gfx::GetLogged(gfx::Op::Draw).size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kParticles);
    gfx::ClearLog();
    gfx::ResetHardware();
    console::MutableBootOptions() = saved;
}
BENCHMARK(BM_PFX_Render)->Unit(benchmark::kMicrosecond);

// Whether two logs hold the same draws: primitive, format, count and every vertex byte for byte.
bool SameDraws(const std::vector<gfx::Command>& drawn, const std::vector<gfx::Command>& expected) {
    if (drawn.size() != expected.size()) {
        return false;
    }
    for (size_t index = 0; index < drawn.size(); ++index) {
        const gfx::Command& a = drawn[index];
        const gfx::Command& b = expected[index];
        if (std::memcmp(a.i, b.i, sizeof(a.i)) != 0 || a.vertices.size() != b.vertices.size() ||
            std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(gfx::Vertex)) != 0) {
            return false;
        }
    }
    return true;
}

void BM_PFX_Render_Ref(benchmark::State& state) {
    const EffectWorld world;
    if (!world.Ready()) {
        state.SkipWithError("the effects could not be made");
        return;
    }
    const console::BootOptions saved = console::GetBootOptions();
    SetUpRecorder();
    // The particles as the pass draws them: after the one update it makes before its frames.
    ++Tavik_Timers::s_uFrameNumber;
    Tavik_PFX_System::Update();
    const std::vector<Tavik_PFX_Particle> particles = CopyParticles(true);
    const Tavik_PFX_TextureFrame frame = Tavik_PFX_System::GetParticleTempByHash(1)->m_pxFrames[0];
    const Tavik_CameraData& camera = Tavik_Camera::s_axCameraStorage[0];
    const Tavik_Vector_3 right = camera.m_xOrientation.GetColumn(0) * kSize;
    const Tavik_Vector_3 up = camera.m_xOrientation.GetColumn(1) * kSize;
    auto recordFrame = [&particles, &frame, &right, &up]() {
        gfx::ClearLog();
        for (const Tavik_PFX_Particle& particle : particles) {
            // The rotation curve's value (0) added to the random value, as the pass adds them.
            const float angle = 2.0f * kPi * (particle.m_fRandom + 0.0f);
            const float cosine = std::cos(angle);
            const float sine = std::sin(angle);
            const Tavik_Vector_3 turnedRight = right * cosine + up * sine;
            const Tavik_Vector_3 turnedUp = up * cosine - right * sine;
            const Tavik_Vector_3& p = particle.m_xPosition;
            const Tavik_Vector_3 corners[4] = {p - turnedRight - turnedUp, p + turnedRight - turnedUp,
                                               p + turnedRight + turnedUp, p - turnedRight + turnedUp};
            gfx::Begin(gfx::Primitive::TriangleFan, 3, 4);
            gfx::Position3f(corners[0].x, corners[0].y, corners[0].z);
            gfx::Colour1u32(kColourWord);
            gfx::TexCoord2f(frame.u0, frame.v0);
            gfx::Position3f(corners[1].x, corners[1].y, corners[1].z);
            gfx::Colour1u32(kColourWord);
            gfx::TexCoord2f(frame.u1, frame.v0);
            gfx::Position3f(corners[2].x, corners[2].y, corners[2].z);
            gfx::Colour1u32(kColourWord);
            gfx::TexCoord2f(frame.u1, frame.v1);
            gfx::Position3f(corners[3].x, corners[3].y, corners[3].z);
            gfx::Colour1u32(kColourWord);
            gfx::TexCoord2f(frame.u0, frame.v1);
            gfx::End();
        }
    };
    // The first frame grows the recorder's memory (see BM_PFX_Render); the timed ones find it.
    recordFrame();
    for (auto _ : state) {
        recordFrame();
    }
    const std::vector<gfx::Command> written = gfx::GetLogged(gfx::Op::Draw);
    gfx::ClearLog();
    Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
    if (!SameDraws(written, gfx::GetLogged(gfx::Op::Draw))) {
        state.SkipWithError("the reference's vertices are not the particle pass's");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kParticles);
    gfx::ClearLog();
    gfx::ResetHardware();
    console::MutableBootOptions() = saved;
}
BENCHMARK(BM_PFX_Render_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
