// Level modules at their per-frame work and the box trees under the world queries, over a generated
// level of 500 modules (a 25 x 20 grid of cells 20 units across, each linked to the cells up to two
// steps away) whose floors hold 400 quads each: 200,000 collision polygons in all. The level is written
// by the tools' level writer and loaded through the chunk loader, as a game level is.
//
// BM_ModuleCulling: one frame's linking and frustum culling for 4 split-screen cameras.
// BM_LevelBoxQuery: a 2-unit box dropped somewhere on the level, finding its modules through the module
// tree and their polygons through each module's polygon tree (what the movement code gathers per step).
// BM_LevelBoxQuery_Ref: the same boxes tested against every polygon box of the modules the box touches,
// without the polygon trees.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "bench/GeneratedLevelSupport.h"
#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LevelWorldWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr float kCellSize = 20.0f;
constexpr int kFloorTiles = 20;  // per side: 400 quads per module

// A cell's floor: kFloorTiles x kFloorTiles quads at y = 0, centred on the module's position.
tools::CollisionMeshData TiledFloor() {
    tools::CollisionMeshData mesh;
    bench_level::AddTiledFloor(mesh, kCellSize, kFloorTiles);
    const float origin = -kCellSize * 0.5f;
    // Give the cell some height so cameras standing in it are inside its box.
    mesh.box = Tavik_Bounding_Box(origin, -origin, -5.0f, 0.0f, origin, -origin);
    return mesh;
}

tools::LevelWorld GeneratedWorld() {
    tools::LevelWorld world;
    world.environmentName = "bench_level";
    const tools::CollisionMeshData floor = TiledFloor();
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            tools::LevelModule module;
            module.position = {column * kCellSize, 0.0f, row * kCellSize};
            module.mesh = floor;
            module.links = bench_level::GridLinks(column, row, kColumns, kRows);
            world.modules.push_back(module);
        }
    }
    return world;
}

// The generated level, loaded into the module system for one benchmark's run and unloaded again when
// it ends, so that the other benchmarks of the binary find the system empty and can load levels of
// their own (a repeated run loads it again).
class GeneratedLevel {
public:
    GeneratedLevel() {
        console::os::SetReportSink([](const char*) {});
        console::disc::SetFolder(disc_.Path());
        Tavik_FileAccess::Initialise();
        Tavik_Environment_System::Initialise();
        Tavik_Module_System::Initialise();
        tools::ChunkWriter chunks;
        tools::LevelWorldWriter::World(chunks, GeneratedWorld());
        chunks.Terminator();
        disc_.WriteFile("bench.wii",
                        tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
        loaded_ = LoadTavikFile("bench.wii") && Tavik_Module_System::s_xHandler.GetNumModules() == kRows * kColumns;
        // Four split-screen cameras at different places, looking different ways along the level.
        Tavik_Camera::SetNumberOfCameras(4);
        const float positions[4][2] = {{30, 30}, {250, 100}, {400, 350}, {120, 300}};
        for (uint32_t camera = 0; camera < 4; ++camera) {
            Tavik_Camera::SetCurrentCamera(camera);
            Tavik_Camera::SetToDefaults();
            Tavik_Camera::SetPosition({positions[camera][0], -2.0f, positions[camera][1]});
            Tavik_Camera::SetOrientation(Tavik_Euler_3(0.1f, 0.8f + 1.6f * static_cast<float>(camera), 0.0f));
        }
    }
    ~GeneratedLevel() {
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
    }
    GeneratedLevel(const GeneratedLevel&) = delete;
    GeneratedLevel& operator=(const GeneratedLevel&) = delete;

    bool Loaded() const { return loaded_; }

private:
    tools::ScratchDisc disc_;
    bool loaded_ = false;
};

void BM_ModuleCulling(benchmark::State& state) {
    const GeneratedLevel level;
    if (!level.Loaded()) {
        state.SkipWithError("the generated level did not load");
        return;
    }
    Tavik_Module_Handler& handler = Tavik_Module_System::s_xHandler;
    for (auto _ : state) {
        for (uint32_t camera = 0; camera < 4; ++camera) {
            Tavik_Camera::SetCurrentCamera(camera);
            Tavik_Module_System::Update(nullptr, nullptr);
        }
        benchmark::DoNotOptimize(handler.GetVisibleByte(0));
    }
    int visible = 0;
    for (int32_t module = 0; module < handler.GetNumModules(); ++module) {
        visible += std::popcount(static_cast<unsigned>(handler.GetVisibleByte(module) & 0x0F));
    }
    state.counters["visible_module_cameras"] = visible;
    state.counters["modules"] = handler.GetNumModules();
}
BENCHMARK(BM_ModuleCulling);

std::vector<Tavik_Bounding_Box> QueryBoxes() {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(-10.0f, kColumns * kCellSize - 10.0f);
    std::uniform_real_distribution<float> z(-10.0f, kRows * kCellSize - 10.0f);
    std::vector<Tavik_Bounding_Box> boxes;
    for (int index = 0; index < 1024; ++index) {
        const float left = x(random);
        const float near = z(random);
        boxes.push_back({left, left + 2.0f, -1.5f, 0.5f, near, near + 2.0f});
    }
    return boxes;
}

uint32_t g_polygonsFound = 0;
Tavik_Bounding_Box g_currentBox;

void CountPolygon(uint32_t /*polygon*/) { ++g_polygonsFound; }
void GatherModule(uint32_t module) {
    Tavik_Module_System::s_xHandler.TestTreeForModule(static_cast<int32_t>(module), g_currentBox, &CountPolygon);
}

// Box queries through the module tree, each touched module handled by moduleCallback.
void RunLevelBoxQueries(benchmark::State& state, void (*moduleCallback)(uint32_t)) {
    const GeneratedLevel level;
    if (!level.Loaded()) {
        state.SkipWithError("the generated level did not load");
        return;
    }
    const std::vector<Tavik_Bounding_Box> boxes = QueryBoxes();
    size_t next = 0;
    g_polygonsFound = 0;
    for (auto _ : state) {
        g_currentBox = boxes[next++ & 1023];
        Tavik_Module_System::s_xHandler.TestModuleTree(g_currentBox, moduleCallback);
    }
    state.counters["polygons_per_query"] =
        benchmark::Counter(static_cast<double>(g_polygonsFound), benchmark::Counter::kAvgIterations);
}

void BM_LevelBoxQuery(benchmark::State& state) { RunLevelBoxQueries(state, &GatherModule); }
BENCHMARK(BM_LevelBoxQuery);

// Every polygon of each touched module, box against box.
void ScanModule(uint32_t module) {
    const Tavik_Module* record = Tavik_Module_System::s_xHandler.GetModuleData(static_cast<int32_t>(module));
    const Tavik_CollisionMesh* mesh = record->m_pxCollisionMesh;
    const Tavik_Vector_3* vertices = mesh->GetVertices();
    for (uint32_t polygon = 0; polygon < mesh->GetNumPolys(); ++polygon) {
        Tavik_Bounding_Box box;
        box.SetEmpty();
        const auto& indices = mesh->GetPoly(polygon).m_auVertex;
        // A fourth index of 0xFFFF marks a triangle.
        const int corners = indices[3] == 0xFFFF ? 3 : 4;
        for (int corner = 0; corner < corners; ++corner) {
            box.AddPoint(vertices[indices[corner]] + record->m_xPosition);
        }
        if (box.Overlaps(g_currentBox)) {
            ++g_polygonsFound;
        }
    }
}

void BM_LevelBoxQuery_Ref(benchmark::State& state) { RunLevelBoxQueries(state, &ScanModule); }
BENCHMARK(BM_LevelBoxQuery_Ref);

}  // namespace
