// Line-of-sight rays through a generated level of 500 modules (a 25 x 20 grid of cells 20 units
// across) whose floors hold 400 quads each, with a wall of 4 quads across every cell: 202,000 collision
// polygons in all. The level is built from the tools' level description (its module tree and per-module
// polygon trees included) into a module handler of its own, so no other benchmark's level is touched.
//
// BM_LOS_LevelRay_Short: a ray cast down at a slant onto the floor nearby (a weapon at a target's feet).
// BM_LOS_LevelRay_Long: a ray cast almost level across the map, crossing several modules before it
// comes down (an AI sight line). items_per_second of either is rays per second.
// BM_LOS_LevelRay_Short_Ref: the short rays tested against every polygon of every module whose box the
// ray meets, without the polygon trees.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "bench/GeneratedLevelSupport.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/physics/Tavik_LOS.h"

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr float kCellSize = 20.0f;
constexpr int kFloorTiles = 20;  // per side: 400 quads per module

// A cell: kFloorTiles x kFloorTiles floor quads at y = 0 centred on the module's position, and a wall
// 3 high across its middle (x = 0, z from -6 to 6) facing -x.
tools::CollisionMeshData Cell() {
    tools::CollisionMeshData mesh;
    bench_level::AddTiledFloor(mesh, kCellSize, kFloorTiles);
    for (int piece = 0; piece < 4; ++piece) {
        const float z = -6.0f + 3.0f * static_cast<float>(piece);
        bench_level::AddQuad(mesh, {0, -3, z}, {0, -3, z + 3}, {0, 0, z + 3}, {0, 0, z});
    }
    return mesh;
}

bench_level::ModuleLevel& Level() {
    static bench_level::ModuleLevel* level = [] {
        std::vector<tools::LevelModule> modules;
        const tools::CollisionMeshData cell = Cell();
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                tools::LevelModule module;
                module.position = {column * kCellSize, 0.0f, row * kCellSize};
                module.mesh = cell;
                modules.push_back(module);
            }
        }
        return new bench_level::ModuleLevel(std::move(modules));
    }();
    return *level;
}

// 1024 rays from 1.5 units above the floor; down is the direction's downward share before normalising.
std::vector<Tavik_LOS_InputData> Rays(float down) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(0.0f, (kColumns - 1) * kCellSize);
    std::uniform_real_distribution<float> z(0.0f, (kRows - 1) * kCellSize);
    std::uniform_real_distribution<float> angle(0.0f, Tavik_Maths::TWO_PI);
    std::vector<Tavik_LOS_InputData> rays(1024);
    for (Tavik_LOS_InputData& ray : rays) {
        const float heading = angle(random);
        Tavik_Vector_3 direction(std::cos(heading), down, std::sin(heading));
        direction.Normalise();
        ray.Initialise({x(random), -1.5f, z(random)}, direction, 999, 500.0f);
    }
    return rays;
}

void RunLevelRays(benchmark::State& state, float down) {
    if (!Level().Loaded()) {
        state.SkipWithError("the generated level did not build");
        return;
    }
    const std::vector<Tavik_LOS_InputData> rays = Rays(down);
    Tavik_Module_Handler& handler = Level().Handler();
    Tavik_LOS_OutputData output;
    size_t next = 0;
    int hits = 0;
    double distance = 0.0;
    for (auto _ : state) {
        const Tavik_LOS_InputData& ray = rays[next++ & 1023];
        // What Tavik_LOS::TestAgainstEnvironment does, on this level's handler.
        ++Tavik_LOS::s_uLOSTestCount;
        output.Reset(ray.m_fMaxDistance);
        Tavik_LOS::SetPolyFilters(ray);
        if (handler.FindPolyInLOS_New(&ray, &output)) {
            ++hits;
            distance += output.m_fDistance;
        }
        benchmark::DoNotOptimize(output.m_fDistance);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_share"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
    state.counters["mean_distance"] = hits > 0 ? distance / hits : 0.0;
    state.counters["polygons"] = Level().Polygons();
}

void BM_LOS_LevelRay_Short(benchmark::State& state) { RunLevelRays(state, 0.6f); }
BENCHMARK(BM_LOS_LevelRay_Short);

void BM_LOS_LevelRay_Long(benchmark::State& state) { RunLevelRays(state, 0.015f); }
BENCHMARK(BM_LOS_LevelRay_Long);

// Nearest front-face hit over every polygon of every module whose box the ray meets.
float ScanForHit(Tavik_Module_Handler& handler, const Tavik_LOS_InputData& ray) {
    float best = ray.m_fMaxDistance;
    for (int32_t module = 0; module < handler.GetNumModules(); ++module) {
        Tavik_Bounding_Box box;
        if (!handler.GetModuleData(module)->GetWorldBox(box)) {
            continue;
        }
        float entry = 0.0f;
        if (!Tavik_Maths::RayIntersectsBoundingBox(ray.m_xOrigin, ray.m_xDirection, box, &entry, nullptr, nullptr,
                                                   nullptr) ||
            entry >= best) {
            continue;
        }
        const Tavik_Module* record = handler.GetModuleData(module);
        const Tavik_CollisionMesh* mesh = record->m_pxCollisionMesh;
        const Tavik_Vector_3 origin = ray.m_xOrigin - record->m_xPosition;
        const Tavik_Vector_3* vertices = mesh->GetVertices();
        for (uint32_t polygon = 0; polygon < mesh->GetNumPolys(); ++polygon) {
            const auto& corner = mesh->GetPoly(polygon).m_auVertex;
            bool front = false;
            float t = Tavik_Maths::RayIntersectsTri(origin, ray.m_xDirection, vertices[corner[0]], vertices[corner[1]],
                                                    vertices[corner[2]], &front);
            if (t >= 0.0f && t < best && front) {
                best = t;
                continue;
            }
            t = Tavik_Maths::RayIntersectsTri(origin, ray.m_xDirection, vertices[corner[2]], vertices[corner[3]],
                                              vertices[corner[0]], &front);
            if (t >= 0.0f && t < best && front) {
                best = t;
            }
        }
    }
    return best;
}

void BM_LOS_LevelRay_Short_Ref(benchmark::State& state) {
    if (!Level().Loaded()) {
        state.SkipWithError("the generated level did not build");
        return;
    }
    const std::vector<Tavik_LOS_InputData> rays = Rays(0.6f);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScanForHit(Level().Handler(), rays[next++ & 1023]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LOS_LevelRay_Short_Ref);

}  // namespace
