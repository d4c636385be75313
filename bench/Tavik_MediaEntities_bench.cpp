// The level's media and marker entities.
//
// BM_LookAt_Poll_50x4: one poll of 50 look-at triggers for 4 cameras each: every camera placed and the
//   viewer test run for it (distance band, cone, facing and the line of sight to the point), as the
//   client halves do every 0.2 s. The world has no level modules, so each sight line is the bare cost of
//   a level cast.
// BM_LookAt_Poll_Floor: one level line-of-sight cast over the same distance.
// BM_PFX_EffectEntities_Frame_200: the frame of 200 particle-effect entities (their render calls) with
//   their effects playing.
// BM_PFX_EffectEntities_Frame_Floor: the 200 look-ups of their effects by id, the least a frame does.
// BM_Spline_Position/1000: the position and orientation at a proportion of a 1000-point spline (the
//   segment search walks the distances).
// BM_Spline_Position_Floor: the same on a 4-point spline (one segment).
#include <benchmark/benchmark.h>

#include <new>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "console/os.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ClientEntity_PFX_Effect.h"
#include "engine/entities/Tavik_Msg_LookAtTrigger.h"
#include "engine/entities/Tavik_ServerNode_Spline.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/fx/Tavik_PFX_Effect_Template.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_Particle_Template.h"
#include "engine/fx/Tavik_PFX_Source_Template.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/MediaEntityWriter.h"

namespace {

constexpr int kTriggers = 50;
constexpr int kCameras = 4;
constexpr float kSightDistance = 20.0f;

std::vector<Tavik_LookAtSettings> Triggers() {
    std::vector<Tavik_LookAtSettings> triggers(kTriggers);
    for (int index = 0; index < kTriggers; ++index) {
        Tavik_LookAtSettings& settings = triggers[static_cast<size_t>(index)];
        settings.m_fMaxDistance = 100.0f;
        settings.m_fLowerBound = 0.5f;
        settings.m_fUpperBound = 1.0f;
        settings.m_fFacingLimit = 0.0f;
        settings.m_bLineOfSight = true;
        settings.m_xPoint = {static_cast<float>(index % 10) - 5.0f, -1.0f, kSightDistance};
        settings.m_xNormal = {0.0f, 0.0f, -1.0f};
    }
    return triggers;
}

void BM_LookAt_Poll_50x4(benchmark::State& state) {
    const std::vector<Tavik_LookAtSettings> triggers = Triggers();
    const int32_t savedCount = Tavik_Camera::s_iNumberOfCameras;
    Tavik_Camera::s_iNumberOfCameras = kCameras;
    for (uint32_t camera = 0; camera < kCameras; ++camera) {
        Tavik_Camera::s_axCameraStorage[camera].m_xPosition = {static_cast<float>(camera), -1.0f, 0.0f};
        Tavik_Camera::s_axCameraStorage[camera].m_xOrientation = Tavik_Matrix_3x3();
    }
    int32_t counted = 0;
    for (auto _ : state) {
        for (const Tavik_LookAtSettings& settings : triggers) {
            for (uint32_t camera = 0; camera < kCameras; ++camera) {
                Tavik_Camera::SetCurrentCamera(camera);
                const Tavik_CameraData& data = *Tavik_Camera::s_pxCurrentCamera;
                counted += Tavik_LookAt_IsViewerCounted(settings, data.m_xPosition, data.m_xOrientation, true) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(counted);
    }
    Tavik_Camera::SetCurrentCamera(0);
    Tavik_Camera::s_iNumberOfCameras = savedCount;
    state.SetItemsProcessed(state.iterations() * kTriggers * kCameras);
    state.SetLabel("floor=BM_LookAt_Poll_Floor");
}
BENCHMARK(BM_LookAt_Poll_50x4);

void BM_LookAt_Poll_Floor(benchmark::State& state) {
    Tavik_LOS_InputData input;
    input.Initialise({0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, Tavik_LOS_InputData::NO_GUID, kSightDistance);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tavik_LOS::TestAgainstEnvironment(input));
    }
}
BENCHMARK(BM_LookAt_Poll_Floor);

// ---- Particle-effect entities ----------------------------------------------------------------------------

constexpr int kEffectEntities = 200;
constexpr uint32_t kParticleHash = 0x4D450001u;
constexpr uint32_t kSourceHash = 0x4D450002u;
constexpr uint32_t kEffectHash = 0x4D450003u;

template <typename T>
void OneSample(Tavik_Graph<T>& graph, const T& value) {
    graph.SetSampleCount(1);
    graph.SetSample(0, value);
}

// A looping effect of one quiet source (it emits nothing), registered for one benchmark's run into a
// particle system started for it; the system is shut down again when the run ends (its templates and
// effects with it), so no earlier benchmark's shutdown can leave this one without its template.
class QuietEffects {
public:
    QuietEffects() {
        Tavik_PFX_System::Initialise();
        auto* particle = new (std::nothrow) Tavik_PFX_Particle_Template;
        OneSample(particle->m_xColourCurve, Tavik_RGBA(1.0f, 1.0f, 1.0f, 1.0f));
        OneSample(particle->m_xSizeCurve, 0.2f);
        OneSample(particle->m_xRotationCurve, 0.0f);
        OneSample(particle->m_xSizeVarianceCurve, 0.0f);
        particle->m_fLife = 1.0f;
        Tavik_PFX_System::AddParticleTemplate(kParticleHash, particle);
        auto* source = new (std::nothrow) Tavik_PFX_Source_Template;
        OneSample(source->m_xSpeedCurve, 0.0f);
        OneSample(source->m_xDirectionCurve, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
        OneSample(source->m_xSpeedVarianceCurve, 0.0f);
        OneSample(source->m_xSpreadCurve, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
        OneSample(source->m_xRateCurve, 0.0f);
        OneSample(source->m_xChanceCurve, 1.0f);
        OneSample(source->m_xForceCurve, 0.0f);
        OneSample(source->m_xTurbulenceCurve, 0.0f);
        source->m_uParticleTemplateHash = kParticleHash;
        source->m_fDuration = 10.0f;
        source->m_uMaxParticles = 1;
        Tavik_PFX_System::AddSourceTemplate(kSourceHash, source);
        auto* effect = new (std::nothrow) Tavik_PFX_Effect_Template;
        effect->m_pxSources = new (std::nothrow) Tavik_PFX_Effect_SourceProperties[1];
        effect->m_pxSources[0].m_uSourceTemplateHash = kSourceHash;
        effect->m_uNumSources = 1;
        effect->m_fDuration = 10.0f;
        effect->m_uFlags = Tavik_PFX_Effect_Template::FLAG_LOOPING;
        Tavik_PFX_System::AddEffectTemplate(kEffectHash, effect);
    }
    ~QuietEffects() { Tavik_PFX_System::Shutdown(); }
    QuietEffects(const QuietEffects&) = delete;
    QuietEffects& operator=(const QuietEffects&) = delete;
};

void BM_PFX_EffectEntities_Frame_200(benchmark::State& state) {
    QuietEffects effects;
    BenchEntityWorld world;
    // Each start is reported: not in the benchmark's output.
    console::os::SetReportSink([](const char*) {});
    std::vector<Tavik_ClientEntity_PFX_Effect*> entities;
    for (int index = 0; index < kEffectEntities; ++index) {
        tools::ChunkWriter writer;
        writer.Begin("TEST").Bytes(tools::MediaEntityWriter::PFXEffect(
                                        {.position = {static_cast<float>(index), 0.0f, 10.0f}, .templateHash = kEffectHash}))
            .End();
        Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
        Tavik_Chunk_Header header;
        stream.ReadChunk_GetNextID(header);
        stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE);
        Tavik_Entity_System::NextClientGuid = static_cast<uint32_t>(60000 + index);
        entities.push_back(new Tavik_ClientEntity_PFX_Effect(stream));
        Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
    }
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    int playing = 0;
    for (Tavik_ClientEntity_PFX_Effect* entity : entities) {
        entity->Render();  // the first frame starts the effects
        playing += entity->GetEffectID() != 0 ? 1 : 0;
    }
    state.counters["playing"] = static_cast<double>(playing);
    if (playing != kEffectEntities) {
        console::os::SetReportSink(nullptr);
        state.SkipWithError("not every entity's effect started");
        return;
    }
    for (auto _ : state) {
        for (Tavik_ClientEntity_PFX_Effect* entity : entities) {
            entity->Render();
        }
    }
    state.SetItemsProcessed(state.iterations() * kEffectEntities);
    state.SetLabel("floor=BM_PFX_EffectEntities_Frame_Floor");
    console::os::SetReportSink(nullptr);
}
BENCHMARK(BM_PFX_EffectEntities_Frame_200);

void BM_PFX_EffectEntities_Frame_Floor(benchmark::State& state) {
    QuietEffects effects;
    std::vector<uint32_t> ids;
    for (int index = 0; index < kEffectEntities; ++index) {
        ids.push_back(Tavik_PFX_Entity_Effect::Create({static_cast<float>(index), 0.0f, 10.0f}, Tavik_Matrix_3x3(),
                                                      kEffectHash, nullptr, 15));
        if (Tavik_PFX_System::s_xHandler.GetEffect(ids.back()) == nullptr) {
            state.SkipWithError("an effect could not be made");
            return;
        }
    }
    for (auto _ : state) {
        for (const uint32_t id : ids) {
            benchmark::DoNotOptimize(Tavik_PFX_System::s_xHandler.GetEffect(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * kEffectEntities);
}
BENCHMARK(BM_PFX_EffectEntities_Frame_Floor);

// ---- Splines ---------------------------------------------------------------------------------------------

void SplinePosition(benchmark::State& state, int points) {
    BenchEntityWorld world;
    std::vector<Tavik_Vector_3> positions;
    std::vector<Tavik_Quat> orientations;
    std::vector<float> distances;
    for (int index = 0; index < points; ++index) {
        positions.push_back({static_cast<float>(index), static_cast<float>(index % 3), 0.0f});
    }
    for (int index = 1; index < points - 1; ++index) {
        orientations.push_back(Tavik_Quat(0.0f, 0.1f * static_cast<float>(index % 5), 0.0f, 1.0f));
    }
    for (int index = 1; index < points; ++index) {
        distances.push_back(static_cast<float>(index - 1));
    }
    // Made on the heap: the world's sweep deletes it.
    Tavik_ServerNode_Spline& spline = *new Tavik_ServerNode_Spline(70000);
    spline.SetPath(points, positions.data(), orientations.data(), distances.data());
    float proportion = 0.0f;
    Tavik_Vector_3 position;
    Tavik_Quat orientation;
    for (auto _ : state) {
        proportion += 0.0137f;
        if (proportion > 1.0f) {
            proportion -= 1.0f;
        }
        spline.GetPositionFromProportion(proportion, position, &orientation);
        benchmark::DoNotOptimize(position);
        benchmark::DoNotOptimize(orientation);
    }
}

void BM_Spline_Position(benchmark::State& state) {
    SplinePosition(state, static_cast<int>(state.range(0)));
    state.SetLabel("floor=BM_Spline_Position_Floor");
}
BENCHMARK(BM_Spline_Position)->Arg(1000);

void BM_Spline_Position_Floor(benchmark::State& state) { SplinePosition(state, 4); }
BENCHMARK(BM_Spline_Position_Floor);

}  // namespace
