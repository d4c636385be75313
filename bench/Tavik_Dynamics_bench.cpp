// The dynamics system's frame with 100 actors walking about a small generated level: a 3 x 3 grid of
// modules 20 units across, each floored with 100 quads, crossed by a low ledge (0.3 high, which the
// actors step onto) and a wall piece, inside four outer walls. Every actor is a stepper under the game's
// gravity of 20 with the standard 0.6 x 1.8 x 0.6 box, walking at 4 units per second and turning
// whenever it walks into a wall or another actor. The level is built from the tools' level description
// into a module handler of its own, so no other benchmark's level is touched.
//
// BM_Dynamics_100Actors: one Tavik_Dynamics_System::Update of a 1/30 s frame (gravity, rest tests and
// the sweeps of all 100 actors against the level and each other). No reference: a frame's cost, to read
// against the 33 ms of a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "bench/GeneratedLevelSupport.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamics_System.h"

namespace {

constexpr int kCellsPerSide = 3;
constexpr float kCellSize = 20.0f;
constexpr int kFloorTiles = 10;  // per side: 100 quads per module
constexpr int kActors = 100;
constexpr float kWalkSpeed = 4.0f;
constexpr float kFrame = 1.0f / 30.0f;

// A quad whose front faces the given side: the corner order is turned round when it would not.
void AddQuad(tools::CollisionMeshData& mesh, const Tavik_Vector_3& facing, Tavik_Vector_3 a, Tavik_Vector_3 b,
             Tavik_Vector_3 c, Tavik_Vector_3 d) {
    if ((b - a).Cross(c - a).Dot(facing) < 0.0f) {
        std::swap(b, d);
    }
    bench_level::AddQuad(mesh, a, b, c, d);
}

// One cell, centred on its module position: the floor (facing up, -y), a ledge 0.3 high over x = 4..6
// and z = -8..0, a wall 3 high and 0.5 thick over x = -5.25..-4.75 and z = 2..8, and the outer walls on
// the level's edges.
tools::CollisionMeshData Cell(int column, int row) {
    tools::CollisionMeshData mesh;
    const float half = kCellSize * 0.5f;
    const Tavik_Vector_3 up(0, -1, 0);
    const Tavik_Vector_3 plusX(1, 0, 0);
    const Tavik_Vector_3 plusZ(0, 0, 1);
    bench_level::AddTiledFloor(mesh, kCellSize, kFloorTiles);
    // Solid blocks: their four sides and top.
    auto block = [&mesh, &up, &plusX, &plusZ](float x0, float x1, float z0, float z1, float height) {
        const float top = -height;
        AddQuad(mesh, -plusX, {x0, 0, z0}, {x0, 0, z1}, {x0, top, z1}, {x0, top, z0});
        AddQuad(mesh, plusX, {x1, 0, z0}, {x1, 0, z1}, {x1, top, z1}, {x1, top, z0});
        AddQuad(mesh, -plusZ, {x0, 0, z0}, {x1, 0, z0}, {x1, top, z0}, {x0, top, z0});
        AddQuad(mesh, plusZ, {x0, 0, z1}, {x1, 0, z1}, {x1, top, z1}, {x0, top, z1});
        AddQuad(mesh, up, {x0, top, z0}, {x1, top, z0}, {x1, top, z1}, {x0, top, z1});
    };
    block(4.0f, 6.0f, -8.0f, 0.0f, 0.3f);   // the ledge
    block(-5.25f, -4.75f, 2.0f, 8.0f, 3.0f);  // the wall
    // The outer walls face into the level.
    if (column == 0) {
        AddQuad(mesh, plusX, {-half, 0, -half}, {-half, 0, half}, {-half, -3, half}, {-half, -3, -half});
    }
    if (column == kCellsPerSide - 1) {
        AddQuad(mesh, -plusX, {half, 0, -half}, {half, 0, half}, {half, -3, half}, {half, -3, -half});
    }
    if (row == 0) {
        AddQuad(mesh, plusZ, {-half, 0, -half}, {half, 0, -half}, {half, -3, -half}, {-half, -3, -half});
    }
    if (row == kCellsPerSide - 1) {
        AddQuad(mesh, -plusZ, {-half, 0, half}, {half, 0, half}, {half, -3, half}, {-half, -3, half});
    }
    // The module's box reaches above the floor, where the actors are.
    mesh.box = Tavik_Bounding_Box(-half, half, -5.0f, 0.0f, -half, half);
    return mesh;
}

bench_level::ModuleLevel& Level() {
    static bench_level::ModuleLevel* level = [] {
        std::vector<tools::LevelModule> modules;
        for (int row = 0; row < kCellsPerSide; ++row) {
            for (int column = 0; column < kCellsPerSide; ++column) {
                tools::LevelModule module;
                module.position = {column * kCellSize, 0.0f, row * kCellSize};
                module.mesh = Cell(column, row);
                modules.push_back(module);
            }
        }
        return new bench_level::ModuleLevel(std::move(modules));
    }();
    return *level;
}

Tavik_Vector_3 Heading(float angle) { return {std::cos(angle) * kWalkSpeed, 0.0f, std::sin(angle) * kWalkSpeed}; }

void BM_Dynamics_100Actors(benchmark::State& state) {
    if (!Level().Loaded()) {
        state.SkipWithError("the generated level did not build");
        return;
    }
    Tavik_Dynamics_System::Initialise();
    Tavik_Dynamics_System::s_fGravity = 20.0f;
    Tavik_Module_Handler* const savedHandler = Tavik_Dynamics_System::s_pxLevelModuleHandler;
    Tavik_Dynamics_System::s_pxLevelModuleHandler = &Level().Handler();
    const float savedTimeStep = Tavik_Timers::s_fGameTime;
    Tavik_Timers::s_fGameTime = kFrame;

    // Actors on a 10 x 10 grid over the level, 6 units apart and clear of the walls, each walking its
    // own way.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> angle(0.0f, Tavik_Maths::TWO_PI);
    std::vector<Tavik_Dynamic_DynamicObject*> actors;
    for (int index = 0; index < kActors; ++index) {
        Tavik_Dynamic_Object* object = nullptr;
        Tavik_Dynamics_System::AllocateDynamicsBlock(object, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
        if (object == nullptr) {
            break;
        }
        object->SetPosition({-8.0f + 6.0f * static_cast<float>(index % 10), -0.5f,
                             -8.0f + 6.0f * static_cast<float>(index / 10)});
        object->SetCollisionObject(Tavik_Dynamic_Extents::GetDefaultBox());
        object->AddFlags(Tavik_Dynamic_Object::FLAG_STEPPER);
        object->SetLinVelocity(Heading(angle(random)));
        actors.push_back(static_cast<Tavik_Dynamic_DynamicObject*>(object));
    }
    if (static_cast<int>(actors.size()) != kActors) {
        state.SkipWithError("no dynamic object");
    }
    // Let them land before timing.
    for (int frame = 0; frame < 30; ++frame) {
        Tavik_Dynamics_System::Update();
    }

    int64_t turns = 0;
    for (auto _ : state) {
        Tavik_Dynamics_System::Update();
        // Owners steer: an actor that walked into something picks a new way.
        for (Tavik_Dynamic_DynamicObject* actor : actors) {
            if (actor->HasFlags(Tavik_Dynamic_Object::FLAG_HIT_WALL)) {
                actor->SetLinVelocity(Heading(angle(random)));
                ++turns;
            }
        }
    }

    int onFloor = 0;
    for (const Tavik_Dynamic_DynamicObject* actor : actors) {
        onFloor += actor->HasFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT) ? 1 : 0;
    }
    state.counters["actors"] = kActors;
    state.counters["level_polygons"] = Level().Polygons();
    state.counters["actors_on_floor"] = onFloor;
    state.counters["turns_per_frame"] =
        benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kAvgIterations);
    state.counters["actor_updates_per_second"] =
        benchmark::Counter(static_cast<double>(kActors), benchmark::Counter::kIsIterationInvariantRate);

    Tavik_Dynamics_System::Reset();
    Tavik_Dynamics_System::s_pxLevelModuleHandler = savedHandler;
    Tavik_Timers::s_fGameTime = savedTimeStep;
}
BENCHMARK(BM_Dynamics_100Actors)->Unit(benchmark::kMicrosecond);

}  // namespace
