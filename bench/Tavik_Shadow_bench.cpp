// A full batch of shadows painted onto the level: 32 segments spread over a floor of 400 triangles
// (10 x 10 quads, 4 units across) projected onto it, every gathered triangle clipped to the slab under
// them and tested against every shadow, the polygons built and stored as for a whole-body shadow. The
// level is a module handler of its own; no back end runs, so the time is the projection, gathering,
// clipping and polygon building alone.
//
// BM_ShadowBatch_32Segments: items_per_second counts batches; the polygons counter is how many shadow
// polygons one batch stores.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/GeneratedLevelSupport.h"
#include "engine/platform/Tavik_GX_ShadowRenderer.h"

namespace {

bench_level::ModuleLevel& Level() {
    static bench_level::ModuleLevel* level = [] {
        tools::LevelModule module;
        tools::CollisionMeshData mesh;
        bench_level::AddTiledFloor(mesh, 4.0f, 10);
        module.mesh = mesh;
        return new bench_level::ModuleLevel({module});
    }();
    return *level;
}

void BM_ShadowBatch_32Segments(benchmark::State& state) {
    if (!Level().Loaded()) {
        state.SkipWithError("the generated level did not build");
        return;
    }
    const bench_level::DynamicsOnLevel dynamics(Level());

    // Segments 0.4 long and 1 unit above the floor, 8 across and 4 deep over the whole floor, so the
    // gathered box holds all 400 triangles and every shadow is tested against each of them.
    struct Segment {
        Tavik_Vector_3 start;
        Tavik_Vector_3 end;
    };
    std::vector<Segment> segments;
    for (int limb = 0; limb < 32; ++limb) {
        const float x = -1.75f + 0.5f * static_cast<float>(limb % 8);
        const float z = -1.5f + 1.0f * static_cast<float>(limb / 8);
        segments.push_back({{x - 0.2f, -1.0f, z}, {x + 0.2f, -1.0f, z}});
    }
    const Tavik_Vector_3 ground(0.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        Tavik_GX_ShadowRenderer::BeginRender();
        for (const Segment& segment : segments) {
            Tavik_GX_ShadowRenderer::AddShadow(segment.start, segment.end, 0.15f, 0.375f);
        }
        Tavik_GX_ShadowRenderer::EndRender(1, true, &ground);
        benchmark::DoNotOptimize(Tavik_GX_ShadowRenderer::g_auNumVertices[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["polygons"] = static_cast<double>(Tavik_GX_ShadowRenderer::GetNumStoredPolygons());
}
BENCHMARK(BM_ShadowBatch_32Segments);

}  // namespace
