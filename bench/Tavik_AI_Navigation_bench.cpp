// Route searches over a level-sized waypoint graph: 1000 routes between fixed random pairs over 2000
// waypoints (a 50 × 40 grid, 3 units apart, with diagonals and a few long shortcuts; link costs the
// distance times 1 to 1.5). The graph goes through the writer and the NAV1 reader, as a level's does.
// Counters: the median and the worst single route in microseconds (each route timed by its fastest
// run over the iterations), and the mean route length in waypoints.
// Reference: Dijkstra with a binary heap over the same graph and pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/ai/Tavik_Chunk_Navigation.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/NavigationWriter.h"

namespace {

// Builds one fixed waypoint graph and list of endpoint pairs, then times route finding over them
// in two ways. The graph and pairs are made once and shared, so the engine and the reference
// answer the same questions. The engine benchmark first serialises the graph into memory and loads
// it into the global navigation handler, which it resets before and after use. The reference
// searches the generator's own graph directly and needs no loading.
constexpr int kColumns = 50;
constexpr int kRows = 40;
constexpr int kRoutes = 1000;
// Serves both as the size of the route buffer and as the limit passed to FindRoute, so the two
// must stay equal.
constexpr int kMaximumLength = 512;

// Filled completely by its constructor and then read only through a const reference. The seed is
// fixed, so repeated runs of one build search the same graph.
struct Scenario {
    tools::NavigationGraph graph;
    std::vector<std::pair<uint16_t, uint16_t>> pairs;

    Scenario() {
        std::mt19937 random(20261214);
        std::uniform_real_distribution<float> factor(1.0f, 1.5f);
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                tools::NavigationWaypoint waypoint;
                waypoint.position = {column * 3.0f, -1.0f, row * 3.0f};
                waypoint.radius = 1.2f;
                graph.waypoints.push_back(waypoint);
            }
        }
        // Row-major numbering that must match the order in which the waypoints were pushed: column
        // 49 of row 39 gives 39 * 50 + 49 = 1999, the last one.
        auto Index = [](int column, int row) { return static_cast<uint16_t>(row * kColumns + column); };
        // The factor is at least 1, so a link never costs less than the straight distance between
        // its ends.
        auto Join = [&](uint16_t a, uint16_t b) {
            const float distance = (graph.waypoints[a].position - graph.waypoints[b].position).Length();
            tools::NavigationWriter::Connect(graph, a, b, distance * factor(random));
        };
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                // Joins only towards higher columns and rows, so no neighbouring pair is joined
                // twice. The bounds tests keep the last column and row from wrapping into another
                // row or running off the grid.
                if (column + 1 < kColumns) Join(Index(column, row), Index(column + 1, row));
                if (row + 1 < kRows) Join(Index(column, row), Index(column, row + 1));
                if (column + 1 < kColumns && row + 1 < kRows) Join(Index(column, row), Index(column + 1, row + 1));
                // Picks a sparse, regular set of shortcut starts. Column 1 of row 13 gives 7 + 39
                // = 46, a multiple of 23, so waypoint 651 is joined to 657, 18 units away.
                if ((column * 7 + row * 3) % 23 == 0 && column + 6 < kColumns) {
                    Join(Index(column, row), Index(column + 6, row));
                }
            }
        }
        std::uniform_int_distribution<int> pick(0, kColumns * kRows - 1);
        for (int route = 0; route < kRoutes; ++route) {
            pairs.emplace_back(static_cast<uint16_t>(pick(random)), static_cast<uint16_t>(pick(random)));
        }
    }
};

// Built on the first call, so the first benchmark to ask pays for it before its timed loop starts.
const Scenario& TheScenario() {
    static const Scenario scenario;
    return scenario;
}

void LoadGraph() {
    Tavik_AI_Navigation_System::Reset();
    tools::ChunkWriter writer;
    tools::NavigationWriter::Write(writer, TheScenario().graph);
    // The stream is handed the writer's buffer, so the writer has to stay alive until Process has
    // finished.
    Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
    Tavik_Chunk_Header header;
    // The ID has to be read before the rest of the header, and both before the chunk is processed.
    stream.ReadChunk_GetNextID(header);
    stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Navigation::kHeaderSize);
    Tavik_Chunk_Navigation(header).Process(stream);
}

void BM_Navigation_Routes2000(benchmark::State& state) {
    LoadGraph();
    Tavik_AI_Navigation_Handler& handler = Tavik_AI_Navigation_System::s_xHandler;
    if (handler.GetNumWaypoints() != kColumns * kRows) {
        state.SkipWithError("the graph did not load");
        return;
    }
    const auto& pairs = TheScenario().pairs;
    std::vector<unsigned short> route(kMaximumLength);
    // Each route's fastest run over the iterations, so that a preempted run does not pose as the worst.
    std::vector<double> micros(pairs.size(), 1.0e30);
    double totalLength = 0.0;
    for (auto _ : state) {
        // Cleared on each pass, so the mean after the loop describes one pass over the pairs and
        // not the sum of all iterations.
        totalLength = 0.0;
        for (size_t index = 0; index < pairs.size(); ++index) {
            int length = 0;
            const auto start = std::chrono::steady_clock::now();
            handler.FindRoute(route.data(), length, kMaximumLength, pairs[index].first, pairs[index].second, 0);
            const auto end = std::chrono::steady_clock::now();
            micros[index] = std::min(micros[index], std::chrono::duration<double, std::micro>(end - start).count());
            totalLength += length;
        }
        benchmark::DoNotOptimize(route.data());
    }
    std::sort(micros.begin(), micros.end());
    // With 1000 sorted times this is index 500, the upper of the two middle values.
    state.counters["median_route_us"] = micros[micros.size() / 2];
    state.counters["worst_route_us"] = micros.back();
    state.counters["mean_length"] = totalLength / static_cast<double>(pairs.size());
    Tavik_AI_Navigation_System::Reset();
}
BENCHMARK(BM_Navigation_Routes2000)->Unit(benchmark::kMillisecond);

void BM_Navigation_Routes2000_Ref(benchmark::State& state) {
    const Scenario& scenario = TheScenario();
    const size_t count = scenario.graph.waypoints.size();
    std::vector<float> distance(count);
    std::vector<int> parent(count);
    using Entry = std::pair<float, uint16_t>;
    double totalLength = 0.0;
    for (auto _ : state) {
        totalLength = 0.0;
        for (const auto& [from, to] : scenario.pairs) {
            std::fill(distance.begin(), distance.end(), 1.0e30f);
            std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
            distance[from] = 0.0f;
            parent[from] = -1;
            open.emplace(0.0f, from);
            while (!open.empty()) {
                // Copied before the pop, because a reference to the top entry would dangle
                // afterwards.
                const auto [cost, waypoint] = open.top();
                open.pop();
                // Link costs are positive, so the first time the target is popped its cost is
                // final.
                if (waypoint == to) break;
                // A cheaper path leaves the older entry in the queue. If a waypoint was queued at
                // 9 and later at 7, the entry at 9 is skipped here.
                if (cost > distance[waypoint]) continue;
                for (const tools::NavigationLink& link : scenario.graph.waypoints[waypoint].links) {
                    const float next = cost + link.cost;
                    if (next < distance[link.target]) {
                        distance[link.target] = next;
                        parent[link.target] = waypoint;
                        open.emplace(next, link.target);
                    }
                }
            }
            int length = 0;
            // Counts both ends of the route, so a pair with equal ends has length 1. The parents
            // are not cleared between routes; the walk relies on each waypoint reached in this
            // search having had its parent rewritten.
            for (int step = to; step != -1; step = parent[step]) ++length;
            totalLength += length;
        }
        benchmark::DoNotOptimize(distance.data());
    }
    state.counters["mean_length"] = totalLength / static_cast<double>(scenario.pairs.size());
}
BENCHMARK(BM_Navigation_Routes2000_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
