// Box-tree queries over a generated level: the compact polygon tree of a 200k-triangle terrain (box
// queries the size of a moving body, rays cast to the nearest triangle, straight-down floor probes),
// each against a linear scan over the same triangles as its reference; and the run-time tree over 10k
// object boxes (build, then body-sized box queries against a linear scan).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Tavik_Maths.h"
#include "engine/physics/Tavik_AABB_Tree.h"
#include "engine/physics/Tavik_AABB_Tree_Creator.h"
#include "engine/physics/Tavik_LBAABB_Tree.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LBAABBTreeBuilder.h"

namespace {

// Times box and ray queries on two kinds of tree against plain loops over the same data. The
// terrain level and the object boxes are each built once on first use and shared by the benchmarks
// that need them. Tree callbacks are plain functions, so the current ray, the level and the hit
// counts travel through globals that must be set before a query. Query sets come from fixed seeds,
// so a tree and its linear scan face the same boxes or rays. The queries are generated outside the
// timed loops.
struct Triangle {
    Tavik_Vector_3 corners[3];
};

// A rolling terrain of 317 × 316 cells, two triangles each (200,344 triangles), 1 unit per cell, in
// the tree's leaf order.
struct Level {
    // Indexed by the leaf number the tree passes to its callbacks; boxes runs parallel to it.
    std::vector<Triangle> triangles;
    std::vector<Tavik_Bounding_Box> boxes;
    Tavik_LBAABB_Tree tree;
    // The shorter side of the terrain, used as the bound on both axes so that random x and z
    // positions stay on it.
    float size = 0.0f;

    Level() {
        constexpr int kCellsX = 317, kCellsZ = 316;
        size = static_cast<float>(kCellsZ);
        // Heights stay between -10 and 10, the sum of the two amplitudes; the query boxes and ray
        // starts depend on this range.
        auto Height = [](int x, int z) {
            return std::sin(static_cast<float>(x) * 0.05f) * 6.0f + std::cos(static_cast<float>(z) * 0.07f) * 4.0f;
        };
        std::vector<Triangle> built;
        std::vector<Tavik_Bounding_Box> builtBoxes;
        for (int x = 0; x < kCellsX; ++x) {
            for (int z = 0; z < kCellsZ; ++z) {
                const Tavik_Vector_3 a(x, Height(x, z), z), b(x + 1, Height(x + 1, z), z),
                    c(x + 1, Height(x + 1, z + 1), z + 1), d(x, Height(x, z + 1), z + 1);
                // Both triangles share the diagonal from a to c and have the same winding.
                for (const Triangle& triangle : {Triangle{{a, c, b}}, Triangle{{a, d, c}}}) {
                    Tavik_Bounding_Box box;
                    box.SetEmpty();
                    for (const Tavik_Vector_3& corner : triangle.corners) box.AddPoint(corner);
                    built.push_back(triangle);
                    builtBoxes.push_back(box);
                }
            }
        }
        const tools::LBAABBTree source = tools::LBAABBTreeBuilder::Build(builtBoxes);
        // Reorders the triangles to follow the tree's leaves: if leafItems[0] is 5, triangles[0]
        // becomes built[5]. Without this the ray callback would test the wrong triangle.
        for (uint32_t item : source.leafItems) {
            triangles.push_back(built[item]);
            boxes.push_back(builtBoxes[item]);
        }
        tools::ChunkWriter writer;
        // The tree is wrapped in a chunk because it is loaded through the chunk stream; the header
        // is read off first, so that the stream then stands at the tree's own data.
        writer.BeginUnchecked(tools::ChunkWriter::TagID("TREE"), 0, 0, {});
        source.Write(writer);
        writer.End();
        Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
        Tavik_Chunk_Header header;
        stream.ReadChunk_GetNextID(header);
        stream.ReadChunk_GetNextHeader(header, 16);
        tree.ReadFromChunkStream(stream, 0xFFFFFFFFu);
    }
};

Level& TheLevel() {
    static Level level;
    return level;
}

// Query boxes the size of a body (1 × 2 × 1) placed on the terrain, and rays cast from above it at a
// slant, 30 units long.
std::vector<Tavik_Bounding_Box> BodyBoxes(float size, size_t count) {
    std::mt19937 random(7);
    // The low corner stays at or below size - 2 and the box is 1 wide, so with a size of 316 it
    // ends by 315, inside the terrain.
    std::uniform_real_distribution<float> along(1.0f, size - 2.0f);
    std::vector<Tavik_Bounding_Box> result;
    for (size_t index = 0; index < count; ++index) {
        const float x = along(random), z = along(random);
        // The height span of -12 to 12 encloses the whole terrain, so for the level only x and z
        // decide which triangle boxes overlap.
        result.emplace_back(x, x + 1.0f, -12.0f, 12.0f, z, z + 1.0f);
    }
    return result;
}

struct Ray {
    Tavik_Vector_3 origin, direction;
};

// Positive y points down here: rays start at -15, above the highest ground at -10, and head
// towards +y. Directions are normalised, so distances along them are in world units.
std::vector<Ray> Rays(float size, size_t count) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> along(10.0f, size - 10.0f);
    std::uniform_real_distribution<float> slant(-0.6f, 0.6f);
    std::vector<Ray> result;
    for (size_t index = 0; index < count; ++index) {
        result.push_back({{along(random), -15.0f, along(random)},
                          Tavik_Vector_3(slant(random), 1.0f, slant(random)).Normalised()});
    }
    return result;
}

// ---- Compact polygon tree ------------------------------------------------------------------------------

size_t g_leafCount = 0;
// Does the least possible work per leaf, so the timing is mostly that of the tree walk.
void CountLeaf(uint32_t) { ++g_leafCount; }

void BM_LBAABB_BoxQuery(benchmark::State& state) {
    Level& level = TheLevel();
    const std::vector<Tavik_Bounding_Box> queries = BodyBoxes(level.size, 1024);
    size_t next = 0;
    for (auto _ : state) {
        g_leafCount = 0;
        // The mask wraps the index from 1023 back to 0, which works only because the query count
        // is a power of two; change both together.
        level.tree.TestTreeWithBB(queries[next++ & 1023], CountLeaf, 0);
        benchmark::DoNotOptimize(g_leafCount);
    }
}
BENCHMARK(BM_LBAABB_BoxQuery);

void BM_LBAABB_BoxQuery_Ref(benchmark::State& state) {
    Level& level = TheLevel();
    const std::vector<Tavik_Bounding_Box> queries = BodyBoxes(level.size, 1024);
    size_t next = 0;
    for (auto _ : state) {
        const Tavik_Bounding_Box& query = queries[next++ & 1023];
        size_t count = 0;
        for (const Tavik_Bounding_Box& box : level.boxes) count += box.Overlaps(query) ? 1 : 0;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_LBAABB_BoxQuery_Ref);

// HitTriangle dereferences both pointers without a check, so a benchmark sets the level before its
// loop and the ray before each cast.
const Level* g_rayLevel = nullptr;
const Ray* g_ray = nullptr;

// The level cast's polygon callback: the nearest triangle hit lowers the maximum distance.
void HitTriangle(uint32_t leaf, float& maxDistance) {
    const Triangle& triangle = g_rayLevel->triangles[leaf];
    const float distance = Tavik_Maths::RayIntersectsTri(g_ray->origin, g_ray->direction, triangle.corners[0],
                                                         triangle.corners[1], triangle.corners[2], nullptr);
    // A negative distance counts as no hit. Starting from 40, a hit at 18 lowers the limit to 18
    // and a later one at 25 is ignored, so the result does not depend on the order of the leaves.
    if (distance >= 0.0f && distance < maxDistance) maxDistance = distance;
}

void BM_LBAABB_RayQuery(benchmark::State& state) {
    Level& level = TheLevel();
    const std::vector<Ray> rays = Rays(level.size, 1024);
    g_rayLevel = &level;
    size_t next = 0;
    for (auto _ : state) {
        g_ray = &rays[next++ & 1023];
        // Has to be reset for each ray, as the callback lowers it. The longest way to the lowest
        // ground is 25 units down at a slant of 0.6 on both axes, about 33 units, so 40 reaches
        // it.
        float maxDistance = 40.0f;
        level.tree.TestTreeWithRay(g_ray->origin, g_ray->direction, &maxDistance, HitTriangle, 0);
        benchmark::DoNotOptimize(maxDistance);
    }
}
BENCHMARK(BM_LBAABB_RayQuery);

void BM_LBAABB_RayQuery_Ref(benchmark::State& state) {
    Level& level = TheLevel();
    const std::vector<Ray> rays = Rays(level.size, 1024);
    g_rayLevel = &level;
    size_t next = 0;
    for (auto _ : state) {
        g_ray = &rays[next++ & 1023];
        float maxDistance = 40.0f;
        // Uses the tree's own callback, so both benchmarks run the same triangle test; the
        // shrinking limit never shortens this scan.
        for (uint32_t leaf = 0; leaf < level.triangles.size(); ++leaf) HitTriangle(leaf, maxDistance);
        benchmark::DoNotOptimize(maxDistance);
    }
}
BENCHMARK(BM_LBAABB_RayQuery_Ref);

void BM_LBAABB_VertDown(benchmark::State& state) {
    Level& level = TheLevel();
    std::vector<Ray> rays = Rays(level.size, 1024);
    // The tree call takes only the origin, but HitTriangle reads the direction from the ray, so it
    // must be set straight down to agree. The origins are those of the slanted rays.
    for (Ray& ray : rays) ray.direction.Set(0.0f, 1.0f, 0.0f);
    g_rayLevel = &level;
    size_t next = 0;
    for (auto _ : state) {
        g_ray = &rays[next++ & 1023];
        float maxDistance = 40.0f;
        level.tree.TestTreeWithRay_VertDown(g_ray->origin, &maxDistance, HitTriangle, 0);
        benchmark::DoNotOptimize(maxDistance);
    }
    // The slanted scan can stand as reference because it visits every triangle whichever way the
    // ray points.
    state.SetLabel("ref=BM_LBAABB_RayQuery_Ref");
}
BENCHMARK(BM_LBAABB_VertDown);

// ---- Run-time tree over 10k objects --------------------------------------------------------------------

std::vector<Tavik_Bounding_Box> g_objectBoxes;

// Copies from the global list, so ObjectBoxes must have run first and count must not exceed its
// size.
bool FillObjects(uint32_t count, Tavik_Bounding_Box* boxes, Tavik_Vector_3*) {
    for (uint32_t index = 0; index < count; ++index) boxes[index] = g_objectBoxes[index];
    return false;
}

const std::vector<Tavik_Bounding_Box>& ObjectBoxes() {
    if (g_objectBoxes.empty()) {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> along(0.0f, 300.0f);
        std::uniform_real_distribution<float> extent(0.3f, 4.0f);
        for (int index = 0; index < 10000; ++index) {
            // Low corners spread over 300 units in x and z but only 30 in y. The extents are
            // positive, so the high corner is above the low one on each axis.
            const Tavik_Vector_3 low(along(random), along(random) * 0.1f, along(random));
            g_objectBoxes.emplace_back(low, low + Tavik_Vector_3(extent(random), extent(random), extent(random)));
        }
    }
    return g_objectBoxes;
}

void BM_AABB_Build10k(benchmark::State& state) {
    const std::vector<Tavik_Bounding_Box>& boxes = ObjectBoxes();
    for (auto _ : state) {
        // The tree is destroyed at the end of each iteration, so the time covers freeing it as
        // well as building it.
        std::unique_ptr<Tavik_AABB_Tree> tree(
            Tavik_AABB_Tree_Creator::Create(static_cast<uint32_t>(boxes.size()), FillObjects));
        benchmark::DoNotOptimize(tree.get());
    }
}
BENCHMARK(BM_AABB_Build10k)->Unit(benchmark::kMillisecond);

size_t g_objectCount = 0;
bool CountObject(uint32_t) {
    ++g_objectCount;
    return true;
}

void BM_AABB_Query10k(benchmark::State& state) {
    const std::vector<Tavik_Bounding_Box>& boxes = ObjectBoxes();
    std::unique_ptr<Tavik_AABB_Tree> tree(
        Tavik_AABB_Tree_Creator::Create(static_cast<uint32_t>(boxes.size()), FillObjects));
    // The queries span -12 to 12 in height while objects start anywhere from 0 to 30, so the
    // roughly 60 percent that start above 12 can never overlap.
    const std::vector<Tavik_Bounding_Box> queries = BodyBoxes(300.0f, 1024);
    size_t next = 0;
    for (auto _ : state) {
        g_objectCount = 0;
        tree->TestTree(queries[next++ & 1023], CountObject);
        benchmark::DoNotOptimize(g_objectCount);
    }
}
BENCHMARK(BM_AABB_Query10k);

void BM_AABB_Query10k_Ref(benchmark::State& state) {
    const std::vector<Tavik_Bounding_Box>& boxes = ObjectBoxes();
    // The same size, count and seed as in the tree benchmark, hence the same queries in the same
    // order.
    const std::vector<Tavik_Bounding_Box> queries = BodyBoxes(300.0f, 1024);
    size_t next = 0;
    for (auto _ : state) {
        const Tavik_Bounding_Box& query = queries[next++ & 1023];
        size_t count = 0;
        for (const Tavik_Bounding_Box& box : boxes) count += box.Overlaps(query) ? 1 : 0;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_AABB_Query10k_Ref);

}  // namespace
