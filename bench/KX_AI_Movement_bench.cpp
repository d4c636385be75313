// The NPC movement system's costs.
// BM_AI_SetRoute_Straightened: SetRoute with straightening between fixed random pairs over a 2000-waypoint
// grid (50 x 40, overlapping discs 1 unit apart); its lower bound BM_AI_SetRoute_Floor is the engine's bare
// search (FindRoute) between the same waypoints. The ratio of the two is the cost of the AI's callbacks,
// end-point handling and string pulling.
// BM_AI_MovementUpdate_32NPCs: 32 NPCs standing close together each take a movement update with
// avoidance and a step of route following.
// BM_AI_CacheClosestGuids_200NPCs: one NPC among 200 refreshes its nearby list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/ai/Tavik_Chunk_Navigation.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Movement_System.h"
#include "game/ai/KX_AI_System.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/NavigationWriter.h"

namespace {

constexpr int kColumns = 50;
constexpr int kRows = 40;
constexpr int kPairs = 200;
constexpr float kSpacing = 1.0f;

// Builds the grid, writes it out as chunks in memory and reads it back through the engine's own
// navigation chunk reader. The Reset before loading clears the graph of an earlier call, since the
// benchmark library may run a benchmark function several times while it settles on an iteration
// count.
void LoadGrid() {
    tools::NavigationGraph graph;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            tools::NavigationWaypoint waypoint;
            waypoint.position = {column * kSpacing, 0.0f, row * kSpacing};
            // A disc of 1.2 reaches past the centres of its direct neighbours, 1 unit away, but
            // not those of its diagonal ones at about 1.41.
            waypoint.radius = 1.2f;
            graph.waypoints.push_back(waypoint);
        }
    }
    // This must match the order in which the waypoints were pushed, row by row: column 3 of row 2
    // is 2 * 50 + 3 = 103. The highest index, 1999, fits in 16 bits.
    auto Index = [](int column, int row) { return static_cast<uint16_t>(row * kColumns + column); };
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // Each waypoint links only to the next column and the next row, so a neighbouring pair
            // is connected once and there are no diagonal links.
            if (column + 1 < kColumns) tools::NavigationWriter::Connect(graph, Index(column, row), Index(column + 1, row));
            if (row + 1 < kRows) tools::NavigationWriter::Connect(graph, Index(column, row), Index(column, row + 1));
        }
    }
    Tavik_AI_Navigation_System::Reset();
    tools::ChunkWriter writer;
    tools::NavigationWriter::Write(writer, graph);
    writer.Terminator();
    const std::vector<uint8_t>& bytes = writer.Data();
    Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Tavik_Chunk_Header header;
    while (stream.ReadChunk_GetNextID(header)) {
        // The header is read in two steps because its size depends on the chunk's ID, which the
        // loop condition has just fetched.
        stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()));
        if (header.GetID() == tools::ChunkWriter::TagID("NAV1")) {
            Tavik_RunChunkReader<Tavik_Chunk_Navigation>(header, stream);
        }
        // Every chunk is ended, including those that are not navigation, so that the loop can go
        // on to the next one.
        stream.ReadChunk_End();
    }
}

// Pairs at most 15 columns and 15 rows apart, so that every route fits the movement system's 64 entries
// (a failed search would count towards its lockout and measure nothing).
std::vector<std::pair<Tavik_Vector_3, Tavik_Vector_3>> Pairs() {
    // The fixed seed gives the straightened benchmark and its floor the same pairs. The order of
    // the draws below is part of that: swapping two of them changes every pair. The distributions'
    // results may still differ between standard libraries.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> column(0, kColumns - 1);
    std::uniform_int_distribution<int> row(0, kRows - 1);
    std::uniform_int_distribution<int> offset(-15, 15);
    std::vector<std::pair<Tavik_Vector_3, Tavik_Vector_3>> pairs;
    for (int pair = 0; pair < kPairs; ++pair) {
        const int fromColumn = column(random);
        const int fromRow = row(random);
        // Clamping keeps the end on the grid: column 45 with an offset of 12 gives 57, cut to 49.
        // The longest trip is 15 + 15 = 30 links, or 31 waypoints. Two zero offsets make a pair
        // whose ends coincide.
        const int toColumn = std::clamp(fromColumn + offset(random), 0, kColumns - 1);
        const int toRow = std::clamp(fromRow + offset(random), 0, kRows - 1);
        pairs.emplace_back(Tavik_Vector_3(fromColumn * kSpacing, 0.0f, fromRow * kSpacing),
                           Tavik_Vector_3(toColumn * kSpacing, 0.0f, toRow * kSpacing));
    }
    return pairs;
}

void BM_AI_SetRoute_Straightened(benchmark::State& state) {
    LoadGrid();
    const auto pairs = Pairs();
    // Declared before the movement system that holds its address, so it is destroyed after it.
    Tavik_Dynamic_DynamicObject body;
    body.Initialise();
    KX_AI_Movement_System movement;
    movement.SetDynamicObject(&body);
    int64_t length = 0;
    int64_t routes = 0;
    int64_t failures = 0;
    for (auto _ : state) {
        for (const auto& [from, to] : pairs) {
            // SetRoute is given only the destination, so the start is set by moving the body there
            // first.
            body.SetPosition(from);
            movement.SetRoute(to, true);
            // An empty route counts as a failure but still counts as a route, so it pulls
            // meanLength down: lengths 4, 4 and 0 average 2.67.
            failures += movement.GetRouteLength() == 0 ? 1 : 0;
            length += movement.GetRouteLength();
            ++routes;
        }
    }
    // This is a total over all iterations, not a share, so one pair that fails on each pass adds
    // one per iteration.
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["meanLength"] = routes > 0 ? static_cast<double>(length) / static_cast<double>(routes) : 0.0;
    state.SetItemsProcessed(routes);
    state.SetLabel("floor=BM_AI_SetRoute_Floor");
    Tavik_AI_Navigation_System::Reset();
}

void BM_AI_SetRoute_Floor(benchmark::State& state) {
    LoadGrid();
    const auto pairs = Pairs();
    Tavik_AI_Navigation_Handler& handler = Tavik_AI_Navigation_System::s_xHandler;
    unsigned short route[KX_AI_Movement_System::kMaxRouteLength];
    int64_t routes = 0;
    for (auto _ : state) {
        for (const auto& [from, to] : pairs) {
            // Both nearest-waypoint lookups are inside the timed loop, so the floor includes them
            // as well as the search. The limit passed is the size of the route array.
            int length = 0;
            handler.FindRoute(route, length, KX_AI_Movement_System::kMaxRouteLength, handler.FindWaypointNearestTo(from),
                              handler.FindWaypointNearestTo(to), 1);
            benchmark::DoNotOptimize(length);
            ++routes;
        }
    }
    state.SetItemsProcessed(routes);
    Tavik_AI_Navigation_System::Reset();
}

// Sets out NPCs ten to a row and owns their bodies, but not the NPCs, which go with
// DestroyAllEntities. A Crowd must therefore still be alive when that is called.
struct Crowd {
    std::vector<std::unique_ptr<Tavik_Dynamic_DynamicObject>> bodies;
    std::vector<KX_ServerActor_NPC*> npcs;
    Crowd(uint32_t count, float spacing) {
        for (uint32_t index = 0; index < count; ++index) {
            auto* npc = new KX_ServerActor_NPC(42000 + index);
            npc->SetCharType(11);
            bodies.push_back(std::make_unique<Tavik_Dynamic_DynamicObject>());
            bodies.back()->Initialise();
            // With a spacing of 2, index 23 stands in column 3 of row 2, at x = 6, z = 4.
            bodies.back()->SetPosition(
                Tavik_Vector_3(static_cast<float>(index % 10) * spacing, 0.0f, static_cast<float>(index / 10) * spacing));
            npc->SetDynamicObject(bodies.back().get());
            npcs.push_back(npc);
        }
    }
};

void BM_AI_MovementUpdate_32NPCs(benchmark::State& state) {
    const BenchEntityWorld world;
    LoadGrid();
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    // At 0.8 apart the 32 NPCs fill three rows of ten and two places of a fourth, an area of 7.2
    // by 2.4 units.
    Crowd crowd(32, 0.8f);
    for (KX_ServerActor_NPC* npc : crowd.npcs) {
        KX_AI_Movement_System& movement = npc->GetAISystem()->GetMovementSystem();
        movement.InitialiseFromCharType(11);
        // The nearby lists are filled only once the whole crowd exists, so even the first NPC can
        // find those created after it.
        movement.CacheClosestGuids();
        movement.SetRoute(Tavik_Vector_3(40.0f, 0.0f, 30.0f), true);
    }
    for (auto _ : state) {
        for (KX_ServerActor_NPC* npc : crowd.npcs) {
            KX_AI_Movement_System& movement = npc->GetAISystem()->GetMovementSystem();
            // Putting the countdown back to 1 before each update, against a step of 1/30, keeps
            // the neighbour refresh out of this measurement. The lists cached during setup stay in
            // use.
            movement.SetNeighbourRefreshCountdown(1.0f);
            movement.Update();
            movement.MoveAlongRoute();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 32);
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_AI_Navigation_System::Reset();
}

void BM_AI_CacheClosestGuids_200NPCs(benchmark::State& state) {
    const BenchEntityWorld world;
    Crowd crowd(200, 2.0f);
    // Index 55 is column 5 of row 5, at x = 10, z = 10, inside the 10 by 20 block, so it has
    // neighbours on all sides.
    KX_AI_Movement_System& movement = crowd.npcs[55]->GetAISystem()->GetMovementSystem();
    for (auto _ : state) {
        movement.CacheClosestGuids();
        benchmark::DoNotOptimize(movement.GetNearbyCount());
    }
    // The movement system is a reference into an NPC, so the count has to be read before the
    // entities are destroyed.
    state.counters["nearby"] = movement.GetNearbyCount();
    Tavik_Entity_System::DestroyAllEntities();
}

}  // namespace

BENCHMARK(BM_AI_SetRoute_Straightened);
BENCHMARK(BM_AI_SetRoute_Floor);
BENCHMARK(BM_AI_MovementUpdate_32NPCs);
BENCHMARK(BM_AI_CacheClosestGuids_200NPCs);
