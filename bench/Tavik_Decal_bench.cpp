// One decal placed on the level: its box holds 100 candidate triangles (a floor of 5 x 10 quads, 2 units
// across, all inside the box), each clipped to the box's six faces, mapped and appended to the
// template's vertex ring as a strip. The ring wraps as the runs go on, so the collapse of overwritten
// strips is part of the figure. The level is a module handler of its own.
//
// BM_DecalPlacement_100Triangles: items_per_second counts decals.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/GeneratedLevelSupport.h"
#include "engine/platform/Tavik_GX_DecalBuffer.h"
#include "engine/render/Tavik_Decal_System.h"

namespace {

bench_level::ModuleLevel& Level() {
    static bench_level::ModuleLevel* level = [] {
        tools::LevelModule module;
        tools::CollisionMeshData mesh;
        // 5 rows of 10 quads over x and z from -1 to 1: 100 triangles.
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 10; ++column) {
                const float x = -1.0f + 0.2f * static_cast<float>(column);
                const float z = -1.0f + 0.4f * static_cast<float>(row);
                bench_level::AddQuad(mesh, {x, 0, z}, {x + 0.2f, 0, z}, {x + 0.2f, 0, z + 0.4f}, {x, 0, z + 0.4f});
            }
        }
        module.mesh = mesh;
        return new bench_level::ModuleLevel({module});
    }();
    return *level;
}

// Half extents of 1.2 per unit of size, turned by the given angle.
Tavik_Decal_Template g_xTemplate = {0.0f, 0.0f, 1.0f, 1.0f, 1.2f, 1.2f, 1.2f, -1, 0};
Tavik_Decal_Template* BenchTemplate(unsigned type) { return type == 0 ? &g_xTemplate : nullptr; }
void NoTemplatesToSetUp() {}

void BM_DecalPlacement_100Triangles(benchmark::State& state) {
    if (!Level().Loaded()) {
        state.SkipWithError("the generated level did not build");
        return;
    }
    const bench_level::DynamicsOnLevel dynamics(Level());
    Tavik_Decal_System::SetProjectHooks(NoTemplatesToSetUp, BenchTemplate);
    Tavik_Decal_System::Platform_Initialise();

    const Tavik_Vector_3 position(0.0f, 0.0f, 0.0f);
    const Tavik_Vector_3 normal(0.0f, -1.0f, 0.0f);
    for (auto _ : state) {
        Tavik_Decal_System::AddDecal(position, normal, 0, 1.0f, 0.3f);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    const Tavik_GX_DecalBuffer* const ring = Tavik_GX_DecalBuffer::Find(&g_xTemplate);
    state.counters["ring_vertices"] = ring != nullptr ? static_cast<double>(ring->m_uHighWaterMark) : 0.0;

    Tavik_Decal_System::Platform_Shutdown();
    Tavik_Decal_System::SetProjectHooks(nullptr, nullptr);
}
BENCHMARK(BM_DecalPlacement_100Triangles);

}  // namespace
