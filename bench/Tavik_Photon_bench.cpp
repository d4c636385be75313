// The photon query a lit mesh or object makes each frame: a full level of static lights (2048 scattered
// over a 1000-unit square) found through the photon tree, against a scan of every static photon as its
// reference; and the level-geometry query over a pool of live dynamic photons.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "engine/render/Tavik_Lighting_System.h"
#include "engine/render/Tavik_Photon_System.h"

namespace {

constexpr int kLights = 2048;
constexpr float kLevelSize = 1000.0f;
constexpr int kQueries = 256;

// The lights and the photon systems for one benchmark's run, shut down again when it ends.
struct LitLevel {
    std::vector<Tavik_Bounding_Box> queries;

    LitLevel() {
        Tavik_Lighting_System::Initialise();
        Tavik_Lighting_System::Reset();
        std::mt19937 random(20);
        std::uniform_real_distribution<float> across(0.0f, kLevelSize);
        std::uniform_real_distribution<float> height(-20.0f, 0.0f);
        std::uniform_real_distribution<float> range(4.0f, 30.0f);
        Tavik_Lighting_System::ReserveLights(kLights);
        for (int index = 0; index < kLights; ++index) {
            Tavik_Light* const light = Tavik_Lighting_System::AllocateLight();
            light->m_xPosition = Tavik_Vector_3(across(random), height(random), across(random));
            light->m_fRange = range(random);
            light->m_fRed = light->m_fGreen = light->m_fBlue = 1.0f;
            light->m_fIntensity = 255.0f;
            light->m_uFlags = Tavik_Light::FLAG_STATIC | (index % 16 == 0 ? Tavik_Light::FLAG_SHADOW_VOLUME : 0u);
            light->m_fShadowStrength = 0.5f;
        }
        Tavik_Lighting_System::MakeStaticPhotonsList();
        // Boxes the size of a level mesh or a large object.
        std::uniform_real_distribution<float> extent(2.0f, 24.0f);
        for (int index = 0; index < kQueries; ++index) {
            const float x = across(random), z = across(random), half = extent(random);
            queries.emplace_back(x - half, x + half, -20.0f, 0.0f, z - half, z + half);
        }
    }
    ~LitLevel() {
        Tavik_Photon_System::s_pxProximityTestCentre = nullptr;
        Tavik_Photon_System::s_pxProximityTestBoundingBox = nullptr;
        Tavik_Lighting_System::Shutdown();
    }
    LitLevel(const LitLevel&) = delete;
    LitLevel& operator=(const LitLevel&) = delete;
};

void BM_PhotonQuery_Static(benchmark::State& state) {
    const LitLevel level;
    size_t next = 0;
    for (auto _ : state) {
        const Tavik_Bounding_Box& box = level.queries[next++ % level.queries.size()];
        Tavik_Photon_System::MakePhotonListForBoundingBox(box, box.GetCentre(), true, false, 32, true);
        benchmark::DoNotOptimize(Tavik_Photon_System::NumberOfLocalPhotons);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhotonQuery_Static);

// Every static photon's reach tested against the box, the same fall-off and the same kept list.
void BM_PhotonQuery_Static_Ref(benchmark::State& state) {
    const LitLevel level;
    size_t next = 0;
    for (auto _ : state) {
        const Tavik_Bounding_Box& box = level.queries[next++ % level.queries.size()];
        const Tavik_Vector_3 centre = box.GetCentre();
        Tavik_Photon_System::NumberOfLocalPhotons = 0;
        Tavik_Photon_System::s_pxProximityTestCentre = &centre;
        Tavik_Photon_System::s_pxProximityTestBoundingBox = &box;
        Tavik_Photon_System::s_fShadowVolumeScale = 1.0f;
        for (uint32_t index = 0; index < Tavik_Photon_System::s_uNumberOfStaticPhotons; ++index) {
            if (Tavik_Photon_System::s_pxStaticPhotonBoxes[index].Overlaps(box)) {
                Tavik_Photon_System::StaticPhotonCallback(static_cast<unsigned short>(index));
            }
        }
        std::qsort(Tavik_Photon_System::LocalPhotons, Tavik_Photon_System::NumberOfLocalPhotons,
                   sizeof(Tavik_LocalPhoton), &Tavik_Photon_System::PhotonSortSub);
        benchmark::DoNotOptimize(Tavik_Photon_System::NumberOfLocalPhotons);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhotonQuery_Static_Ref);

// The level-geometry query (at most three photons) over this many live dynamic photons.
void BM_PhotonQuery_Dynamic(benchmark::State& state) {
    const LitLevel level;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(0.0f, kLevelSize);
    for (int64_t index = 0; index < state.range(0); ++index) {
        Tavik_Photon* const photon = Tavik_Photon_System::CreatePhoton();
        if (photon == nullptr) {
            state.SkipWithError("the photon pool is full");
            return;
        }
        photon->m_xPosition = Tavik_Vector_3(across(random), -5.0f, across(random));
        photon->m_fRange = 20.0f;
        photon->m_fRed = photon->m_fGreen = photon->m_fBlue = 1.0f;
    }
    size_t next = 0;
    for (auto _ : state) {
        const Tavik_Bounding_Box& box = level.queries[next++ % level.queries.size()];
        Tavik_Photon_System::MakePhotonListForBoundingBox(box, box.GetCentre(), false, true, 3, true);
        benchmark::DoNotOptimize(Tavik_Photon_System::NumberOfLocalPhotons);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhotonQuery_Dynamic)->Arg(16)->Arg(256);

}  // namespace
