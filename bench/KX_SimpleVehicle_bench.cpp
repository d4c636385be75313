// The cutscene-driven simple vehicle under fire.
// BM_SimpleVehicle_MeshRays_60: one frame's 60 line-of-sight rays against the vehicle's client twin, as
// the weapons ask it: each test looks the vehicle's cutscene actor up among the running cutscenes (the
// twin keeps no pointer to the mesh the actor owns) and tests the actor's collision mesh at the twin's
// pose (a 4 x 24 x 4 carriage with ten seat blocks, 55 polygons). The rays come from a ring of 40 units
// around the carriage towards points of a box half as large again as the carriage's, so that about half
// of them hit. "hits" is the share of rays that hit; "of_frame_budget" the frame's CPU share of 33.3 ms.
// Its lower bound BM_SimpleVehicle_MeshRays_60_Floor tests the same rays against the mesh's own box at the
// same pose (the coarse test), without the lookup. BM_SimpleVehicle_MeshRaysDirect_60 tests the mesh's
// polygons at that pose without the lookup, against the same reference: the difference from the first is
// what finding the actor again at every test costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ClientEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/LevelWorldWriter.h"
#include "tools/lib/SimpleVehicleRouteWriter.h"

namespace {

constexpr uint32_t kCarriageGuid = 93000;
constexpr int kRaysPerFrame = 60;
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;
const Tavik_Vector_3 kCarriagePlace(10.0f, -1.0f, 50.0f);

double CarriageCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A carriage: an open box 4 wide, 24 long and 4 high with two rows of five seats.
std::vector<uint8_t> CarriageMesh() {
    tools::CollisionMeshData mesh = tools::LevelWorldWriter::BoxRoom(4.0f, 24.0f, 4.0f);
    for (int seat = 0; seat < 5; ++seat) {
        const float z = -10.0f + 4.5f * static_cast<float>(seat);
        tools::LevelWorldWriter::AddBlock(mesh, -1.8f, -0.6f, z, z + 1.0f, 1.0f, 0, 0);
        tools::LevelWorldWriter::AddBlock(mesh, 0.6f, 1.8f, z, z + 1.0f, 1.0f, 0, 0);
    }
    return tools::LevelWorldWriter::CollisionMeshBytes(mesh);
}

// Its route read through the cutscene chunk readers, started; the route's name is "bench_carriage".
bool LoadCarriageRoute() {
    tools::CutsceneWriter::SimpleVehicle vehicle;
    vehicle.shapes = {0};
    vehicle.skins = {0x1234u};
    vehicle.mesh = CarriageMesh();
    tools::ChunkWriter writer;
    const tools::SimpleVehicleRoute carriageRoute{.name = "bench_carriage",
                                                  .vehicleName = "carriage",
                                                  .vehicleGuid = kCarriageGuid,
                                                  .vehicleFields = tools::CutsceneWriter::SimpleVehicleFields(vehicle)};
    tools::SimpleVehicleRouteWriter::Write(writer, carriageRoute);
    const std::vector<uint8_t>& bytes = writer.Data();
    Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Tavik_Chunk_Header header;
    while (stream.ReadChunk_GetNextID(header)) {
        if (!stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()))) {
            return false;
        }
        const Tavik_ChunkReader reader = Tavik_ChunkLoading_System::GetChunkReader(header.GetID());
        if (reader == nullptr || !reader(header, stream) || !stream.ReadChunk_End()) {
            return false;
        }
    }
    Tavik_Cutscene* const route = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID("bench_carriage"));
    if (route == nullptr) {
        return false;
    }
    route->Initialise();
    return true;
}

// The rays of one frame: from a ring around the carriage towards points of a box 1.5 times its size.
std::vector<Tavik_LOS_InputData> FrameRays() {
    std::vector<Tavik_LOS_InputData> rays;
    uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int index = 0; index < kRaysPerFrame; ++index) {
        const float angle = 6.2831853f * static_cast<float>(index) / kRaysPerFrame;
        Tavik_LOS_InputData ray;
        ray.m_xOrigin = kCarriagePlace + Tavik_Vector_3(40.0f * std::cos(angle), -3.0f, 40.0f * std::sin(angle));
        const Tavik_Vector_3 aim = kCarriagePlace + Tavik_Vector_3(3.0f * (next() - 0.5f), -6.0f * next() + 1.0f,
                                                                   36.0f * (next() - 0.5f));
        Tavik_Vector_3 direction = aim - ray.m_xOrigin;
        direction = direction * (1.0f / direction.Length());
        ray.m_xDirection = direction;
        ray.m_fMaxDistance = 100.0f;
        rays.push_back(ray);
    }
    return rays;
}

// The carriage's route started and its client twin posed at the carriage's place.
class CarriageWorld : public BenchEntityWorld {
public:
    CarriageWorld() {
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        m_bReady = LoadCarriageRoute();
        m_pxTwin = KX_ClientEntity_Cutscene_Actor_SimpleVehicle::s_pxThis;
        KX_Msg_SimpleVehicle_ClientUpdate update;
        update.m_uGuid = kCarriageGuid;
        update.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
        update.m_xPosition = kCarriagePlace;
        update.m_fHealth = 3500.0f;
        update.m_fMaxHealth = 3500.0f;
        uint8_t bytes[KX_Msg_SimpleVehicle_ClientUpdate::kDataSize] = {};
        Tavik_DataWriter writer(bytes, sizeof(bytes));
        m_bReady = m_bReady && update.Write(writer);
        Tavik_Message message{};
        message.m_usID = KX_Msg_SimpleVehicle_ClientUpdate::kMessageID;
        message.m_usClassification = KX_ClientEntity_Cutscene_Actor_SimpleVehicle::kClassification;
        message.m_pData = bytes;
        message.m_uSize = sizeof(bytes);
        if (m_pxTwin == nullptr) {
            Tavik_Entity_System::NextClientGuid = kCarriageGuid;
            m_pxTwin = KX_ClientEntity_Cutscene_Actor_SimpleVehicle::Create(&message);
        } else {
            m_pxTwin->HandleMessage(&message);
        }
        const KX_ServerEntity_Cutscene_Actor_SimpleVehicle* const entity = KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_pxThis;
        m_pxMesh = entity != nullptr && entity->GetActor() != nullptr ? entity->GetActor()->GetCollisionMesh() : nullptr;
        m_bReady = m_bReady && m_pxTwin != nullptr && m_pxMesh != nullptr;
    }
    ~CarriageWorld() {
        delete m_pxTwin;
        Tavik_Cutscene_System::Reset();
    }

    bool m_bReady = false;
    KX_ClientEntity_Cutscene_Actor_SimpleVehicle* m_pxTwin = nullptr;
    const Tavik_CollisionMesh* m_pxMesh = nullptr;
};

// The frames' rays through the test (true on a hit), timed on the process clock, then the counters.
template <class RayTest>
void MeasureRays(benchmark::State& state, const CarriageWorld& world, const std::vector<Tavik_LOS_InputData>& rays,
                 RayTest test) {
    int hits = 0;
    const double start = CarriageCpuSeconds();
    for (auto _ : state) {
        for (const Tavik_LOS_InputData& ray : rays) {
            Tavik_LOS_OutputData output;
            hits += test(ray, output) ? 1 : 0;
            benchmark::DoNotOptimize(output);
        }
    }
    const double cpuSeconds = CarriageCpuSeconds() - start;
    const double frames = static_cast<double>(state.iterations());
    state.counters["hits"] = static_cast<double>(hits) / (frames * kRaysPerFrame);
    state.counters["of_frame_budget"] = cpuSeconds / frames / kFrameBudgetSeconds;
    state.counters["polygons"] = world.m_pxMesh->GetNumPolys();
}

void BM_SimpleVehicle_MeshRays_60(benchmark::State& state) {
    CarriageWorld world;
    if (!world.m_bReady) {
        state.SkipWithError("the carriage could not be built");
        return;
    }
    MeasureRays(state, world, FrameRays(), [&world](const Tavik_LOS_InputData& ray, Tavik_LOS_OutputData& output) {
        return world.m_pxTwin->LOSTest(&ray, &output);
    });
    state.SetLabel("floor=BM_SimpleVehicle_MeshRays_60_Floor");
}
BENCHMARK(BM_SimpleVehicle_MeshRays_60);

void BM_SimpleVehicle_MeshRays_60_Floor(benchmark::State& state) {
    CarriageWorld world;
    if (!world.m_bReady) {
        state.SkipWithError("the carriage could not be built");
        return;
    }
    std::vector<Tavik_LOS_InputData> rays = FrameRays();
    for (Tavik_LOS_InputData& ray : rays) {
        ray.m_uOptions |= Tavik_LOS_InputData::OPTION_COARSE;
    }
    const Tavik_Vector_3 position = world.m_pxTwin->GetCurrentPosition();
    const Tavik_Matrix_3x3 orientation = world.m_pxTwin->GetCurrentOrientation();
    MeasureRays(state, world, rays, [&](const Tavik_LOS_InputData& ray, Tavik_LOS_OutputData& output) {
        return world.m_pxMesh->LOSTest(position, orientation, ray, output);
    });
}
BENCHMARK(BM_SimpleVehicle_MeshRays_60_Floor);

void BM_SimpleVehicle_MeshRaysDirect_60(benchmark::State& state) {
    CarriageWorld world;
    if (!world.m_bReady) {
        state.SkipWithError("the carriage could not be built");
        return;
    }
    state.SetLabel("floor=BM_SimpleVehicle_MeshRays_60_Floor");
    const Tavik_Vector_3 position = world.m_pxTwin->GetCurrentPosition();
    const Tavik_Matrix_3x3 orientation = world.m_pxTwin->GetCurrentOrientation();
    MeasureRays(state, world, FrameRays(), [&](const Tavik_LOS_InputData& ray, Tavik_LOS_OutputData& output) {
        return world.m_pxMesh->LOSTestPolygons(position, orientation, ray, output);
    });
}
BENCHMARK(BM_SimpleVehicle_MeshRaysDirect_60);

}  // namespace
