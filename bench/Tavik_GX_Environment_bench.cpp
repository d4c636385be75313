// The level geometry's per-frame traversal: a generated level of 200 modules (a 20 x 10 grid of cells 20
// units across, each linked to the cells up to two steps away), one mesh per module (a floor of 16 tiles
// and four walls, one strip each), drawn for 4 split-screen cameras. One iteration is one frame's level
// work: each camera's linking and culling, then the normal pass over every active camera and its visible
// modules (lighting set-up with a few dynamic photons, material set-up, display-list decoding into the
// recorder), without the executor (the recorder alone, as --headless-null runs it).
//
// BM_LevelGeometry_Traversal: the whole frame's level work. Counters: the modules drawn per frame (summed
// over the cameras) and the frame's share of the console's 1/30 s budget.
#include <benchmark/benchmark.h>

#include <time.h>

#include <utility>
#include <vector>

#include "bench/GeneratedLevelSupport.h"
#include "console/boot.h"
#include "console/disc.h"
#include "console/graphics_recorder.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Environment.h"
#include "engine/platform/Tavik_GX_Screens.h"
#include "engine/platform/Tavik_Wii_StrapReminder.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Photon_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LevelGeometryWriter.h"
#include "tools/lib/LevelWorldWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace gfx = console::gfx;

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr float kCellSize = 20.0f;
constexpr int kFloorTiles = 4;  // per side
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

tools::LevelWorld GeneratedWorld() {
    tools::LevelWorld world;
    world.environmentName = "bench_geometry";
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            tools::LevelModule module;
            module.position = {column * kCellSize, 0.0f, row * kCellSize};
            module.mesh = tools::LevelWorldWriter::BoxRoom(kCellSize, kCellSize, 5.0f);
            module.links = bench_level::GridLinks(column, row, kColumns, kRows);
            world.modules.push_back(module);
        }
    }
    return world;
}

// Per module: its room's walls and a floor of kFloorTiles x kFloorTiles tiles, in world space.
tools::LevelGeometry GeneratedGeometry() {
    tools::LevelGeometry geometry;
    const float tile = kCellSize / kFloorTiles;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const Tavik_Vector_3 centre(column * kCellSize, 0.0f, row * kCellSize);
            tools::LevelGeometryMesh mesh = tools::LevelGeometryWriter::BoxRoom(centre, kCellSize, kCellSize, 5.0f, 0, 1);
            mesh.strips.erase(mesh.strips.begin());  // the floor is tiled instead
            for (int tileRow = 0; tileRow < kFloorTiles; ++tileRow) {
                for (int tileColumn = 0; tileColumn < kFloorTiles; ++tileColumn) {
                    const float x = centre.x - kCellSize * 0.5f + tileColumn * tile;
                    const float z = centre.z - kCellSize * 0.5f + tileRow * tile;
                    tools::LevelGeometryMesh quad = tools::LevelGeometryWriter::Quad(
                        {x, 0, z}, {x + tile, 0, z}, {x + tile, 0, z + tile}, {x, 0, z + tile}, 0);
                    const auto base = static_cast<uint16_t>(mesh.positions.size());
                    mesh.positions.insert(mesh.positions.end(), quad.positions.begin(), quad.positions.end());
                    const auto texBase = static_cast<uint16_t>(mesh.texCoords.size());
                    mesh.texCoords.insert(mesh.texCoords.end(), quad.texCoords.begin(), quad.texCoords.end());
                    for (tools::LevelGeometryVertex& vertex : quad.strips[0].vertices) {
                        vertex.position = static_cast<uint16_t>(vertex.position + base);
                        vertex.texCoord = static_cast<uint16_t>(vertex.texCoord + texBase);
                    }
                    mesh.strips.push_back(quad.strips[0]);
                }
            }
            geometry.meshes.push_back(std::move(mesh));
        }
    }
    return geometry;
}

class GeneratedLevel {
public:
    GeneratedLevel() {
        console::os::SetReportSink([](const char*) {});
        // The recorder alone: the executor is not started for this back end (restored afterwards, so the
        // executor's own benchmarks are not affected).
        const console::BootOptions saved = console::GetBootOptions();
        console::MutableBootOptions().headlessNull = true;
        console::disc::SetFolder(disc_.Path());
        Tavik_FileAccess::Initialise();
        Tavik_Wii_StrapReminder::RestartForTests();
        Tavik_Texture_Management::Initialise();
        Tavik_Material_System::Initialise();
        Tavik_Photon_System::Initialise();
        Tavik_GX_Screens::Install();
        Tavik_GX::Initialise();
        Tavik_Render::BeginFrame();
        Tavik_Render::EndFrame();
        console::MutableBootOptions() = saved;
        Tavik_Environment_System::Initialise();
        Tavik_Module_System::Initialise();
        tools::ChunkWriter chunks;
        tools::LevelWorldWriter::World(chunks, GeneratedWorld());
        tools::LevelGeometryWriter::Resource(chunks, "bench_geometry", GeneratedGeometry());
        chunks.Terminator();
        disc_.WriteFile("bench.wii",
                        tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
        loaded_ = Tavik_ChunkLoading_System::LoadTavikFile("bench.wii", nullptr) &&
                  Tavik_Module_System::s_xHandler.GetNumModules() == kRows * kColumns &&
                  Tavik_GX_Environment::s_uNumberOfMeshes == kRows * kColumns && Tavik_GX::ReadyToDraw();
        // A few lights moving about the level reach some meshes.
        for (int photon = 0; photon < 8; ++photon) {
            Tavik_Photon* light = Tavik_Photon_System::CreatePhoton();
            if (light != nullptr) {
                light->m_xPosition = {photon * 45.0f, -3.0f, photon * 23.0f};
                light->m_fRange = 15.0f;
                light->m_fRed = light->m_fGreen = light->m_fBlue = 0.8f;
            }
        }
        Tavik_Camera::SetNumberOfCameras(4);
        const float positions[4][2] = {{30, 30}, {250, 100}, {370, 170}, {120, 150}};
        for (uint32_t camera = 0; camera < 4; ++camera) {
            Tavik_Camera::SetCurrentCamera(camera);
            Tavik_Camera::SetToDefaults();
            Tavik_ViewingArea area;
            area.m_fWidth = area.m_fHeight = 0.5f;
            area.m_fX = 0.5f * static_cast<float>(camera % 2);
            area.m_fY = 0.5f * static_cast<float>(camera / 2);
            Tavik_Camera::SetViewingArea(area);
            Tavik_Camera::SetPosition({positions[camera][0], -2.0f, positions[camera][1]});
            Tavik_Camera::SetOrientation(Tavik_Euler_3(0.1f, 0.8f + 1.6f * static_cast<float>(camera), 0.0f));
        }
    }
    // Everything goes again, so that the other benchmarks of the binary can load levels of their own.
    ~GeneratedLevel() {
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_Photon_System::Shutdown();
        Tavik_GX::Shutdown();
        Tavik_Material_System::Shutdown();
        Tavik_Texture_Management::Shutdown();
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

void BM_LevelGeometry_Traversal(benchmark::State& state) {
    const GeneratedLevel level;
    if (!level.Loaded()) {
        state.SkipWithError("the generated level did not load");
        return;
    }
    Tavik_Module_Handler& handler = Tavik_Module_System::s_xHandler;
    uint64_t frames = 0;
    const double start = ProcessCpuSeconds();
    for (auto _ : state) {
        Tavik_Render::BeginFrame();
        for (uint32_t camera = 0; camera < 4; ++camera) {
            Tavik_Camera::SetCurrentCamera(camera);
            Tavik_Module_System::Update(nullptr, nullptr);
        }
        Tavik_Module_System::Render();
        Tavik_Render::EndFrame();
        ++frames;
    }
    const double perFrame = (ProcessCpuSeconds() - start) / static_cast<double>(frames == 0 ? 1 : frames);
    int drawn = 0;
    for (int32_t module = 0; module < handler.GetNumModules(); ++module) {
        drawn += __builtin_popcount(static_cast<unsigned>(handler.GetVisibleByte(module) & 0x0F));
    }
    state.counters["modules_drawn"] = drawn;
    state.counters["of_frame_budget"] = perFrame / kFrameBudgetSeconds;
}
BENCHMARK(BM_LevelGeometry_Traversal)->Unit(benchmark::kMicrosecond);

}  // namespace
