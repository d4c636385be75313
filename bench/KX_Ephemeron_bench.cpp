// Spent shell casings on a level of 4 x 4 modules (each 20 across, a floor of 10 x 10 quads at y = 0).
// A gun somewhere on the level throws a burst of 30 casings every third frame, each living 100 frames
// (3.3 s: in flight for about one, then bouncing and lying on the floor), so that 1000 casings are about
// at any time; one iteration is one frame: the burst when one is due, then the client update of every
// casing.
// BM_Ephemeron_Casings_FloorMode: the casings in floor mode (one ground ray shared by a burst, one
// ledge test per floor impact). BM_Ephemeron_Casings_Particle: the same casings moved as particles
// against the level, for comparison.
// Counters: ms_per_frame; rays_per_burst (ground rays of the casings, creation and every landing, over
// the casings' whole lives, per burst);
// creation_rays_per_burst; live (casings alive at the end of a frame, on average).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "bench/GeneratedLevelSupport.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Classified_List.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/fx/Tavik_PFX_Record.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/sound/Tavik_ModuleReverb_System.h"
#include "game/entities/KX_ClientEntity_ShellCasing.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {

constexpr int kGrid = 4;
constexpr float kCell = 20.0f;
constexpr int kTiles = 10;
constexpr int kBurst = 30;
constexpr int kCasings = 1000;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr int kFramesPerBurst = 3;
constexpr float kLifetime = static_cast<float>(kCasings / kBurst * kFramesPerBurst) * kFrameStep;
constexpr uint32_t kCasingShape = 0x5EC0CA5Eu;

// The level read through the registered level readers into the module system, as a load does.
class CasingLevel : private BenchEntityWorld {
public:
    CasingLevel() {
        Tavik_Module_System::Initialise();
        Tavik_ModuleReverb_System::Initialise();
        tools::LevelWorld world;
        world.environmentName = "levels\\Casing_Bench";
        for (int row = 0; row < kGrid; ++row) {
            for (int column = 0; column < kGrid; ++column) {
                tools::LevelModule module;
                module.name = "cell" + std::to_string(row * kGrid + column);
                module.position = {column * kCell, 0.0f, row * kCell};
                tools::CollisionMeshData mesh;
                bench_level::AddTiledFloor(mesh, kCell, kTiles);
                module.mesh = mesh;
                module.links = bench_level::GridLinks(column, row, kGrid, kGrid);
                world.modules.push_back(module);
            }
        }
        tools::ChunkWriter writer;
        tools::LevelWorldWriter::World(writer, world);
        loaded_ = ReadAll(writer.Data()) && Tavik_Module_System::s_xHandler.GetNumModules() == kGrid * kGrid;
        Tavik_Random::Initialise();
        Tavik_Timers::s_fGameTime = kFrameStep;
        Tavik_PFX_Record::Reset();
        KX_ClientEntity_Ephemeron::ForgetLastGroundHeight();
        KX_ClientEntity_Ephemeron::ResetNumLOSTestsDone();
    }
    ~CasingLevel() {
        Tavik_Entity_System::DestroyAllEntities();
        KX_ClientEntity_Ephemeron::ForgetLastGroundHeight();
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_ModuleReverb_System::Reset();
    }
    bool Loaded() const { return loaded_; }

private:
    static bool ReadAll(const std::vector<uint8_t>& bytes) {
        Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        Tavik_Chunk_Header header;
        bool ok = true;
        while (ok && stream.ReadChunk_GetNextID(header)) {
            ok = stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()));
            const Tavik_ChunkReader reader = ok ? Tavik_ChunkLoading_System::GetChunkReader(header.GetID()) : nullptr;
            ok = reader != nullptr && reader(header, stream) && stream.ReadChunk_End();
        }
        return ok;
    }
    bool loaded_ = false;
};

// A gun at a new place on the level each frame, throwing its burst up and to one side.
class Gun {
public:
    void Fire(bool floorMode) {
        const Tavik_Vector_3 muzzle{place_(random_), -1.2f, place_(random_)};
        const float heading = turn_(random_);
        for (int casing = 0; casing < kBurst; ++casing) {
            const Tavik_Vector_3 position = muzzle + Tavik_Vector_3(jitter_(random_), jitter_(random_), jitter_(random_));
            const float speed = 1.5f + jitter_(random_);
            const Tavik_Vector_3 velocity{speed * std::cos(heading), -1.5f + jitter_(random_), speed * std::sin(heading)};
            KX_ClientEntity_ShellCasing::Create(kCasingShape, Tavik_Matrix_3x3(), position, velocity, floorMode,
                                                kLifetime, 10.0f);
        }
    }

private:
    std::mt19937 random_{30};
    std::uniform_real_distribution<float> place_{2.0f, kGrid * kCell - kCell - 2.0f};
    std::uniform_real_distribution<float> turn_{0.0f, 6.2831853f};
    std::uniform_real_distribution<float> jitter_{-0.15f, 0.15f};
};

int LiveCasings() {
    int live = 0;
    Tavik_Classified_List_Walk<Tavik_Entity_Client> walk(Tavik_Entity_Client::s_xUpdateableList);
    while (walk.Next() != nullptr) {
        ++live;
    }
    return live;
}

void RunCasings(benchmark::State& state, bool floorMode) {
    CasingLevel level;
    if (!level.Loaded()) {
        state.SkipWithError("the generated level did not build");
        return;
    }
    Gun gun;
    uint32_t frameIndex = 0;
    // Until the first casings have gone, so that every timed frame holds the full thousand.
    for (int warmUp = 0; warmUp < 2 * kCasings / kBurst * kFramesPerBurst; ++warmUp) {
        ++Tavik_Timers::s_uFrameNumber;
        if (frameIndex++ % kFramesPerBurst == 0) {
            gun.Fire(floorMode);
        }
        Tavik_Entity_System::Update();
    }

    uint64_t frames = 0;
    uint64_t bursts = 0;
    int64_t live = 0;
    int64_t creationRays = 0;
    double seconds = 0.0;
    const int32_t raysBefore = KX_ClientEntity_Ephemeron::GetNumLOSTestsDone();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int32_t beforeBurst = KX_ClientEntity_Ephemeron::GetNumLOSTestsDone();
        ++Tavik_Timers::s_uFrameNumber;
        if (frameIndex++ % kFramesPerBurst == 0) {
            gun.Fire(floorMode);
            ++bursts;
        }
        creationRays += KX_ClientEntity_Ephemeron::GetNumLOSTestsDone() - beforeBurst;
        Tavik_Entity_System::Update();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++frames;
        // Counting the casings is not part of a frame; it costs a walk of the list, small beside it.
        live += LiveCasings();
    }
    const double perBurst = bursts == 0 ? 0.0 : 1.0 / static_cast<double>(bursts);
    state.counters["ms_per_frame"] = frames == 0 ? 0.0 : seconds * 1000.0 / static_cast<double>(frames);
    state.counters["rays_per_burst"] =
        static_cast<double>(KX_ClientEntity_Ephemeron::GetNumLOSTestsDone() - raysBefore) * perBurst;
    state.counters["creation_rays_per_burst"] = static_cast<double>(creationRays) * perBurst;
    state.counters["live"] = frames == 0 ? 0.0 : static_cast<double>(live) / static_cast<double>(frames);
}

void BM_Ephemeron_Casings_FloorMode(benchmark::State& state) { RunCasings(state, true); }
BENCHMARK(BM_Ephemeron_Casings_FloorMode);

void BM_Ephemeron_Casings_Particle(benchmark::State& state) { RunCasings(state, false); }
BENCHMARK(BM_Ephemeron_Casings_Particle);

}  // namespace
