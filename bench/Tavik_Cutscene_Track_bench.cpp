// Cutscene tracks and actors.
// BM_CutsceneTrack_PoseByTime: position and orientation at a time on a 500-point track with arc lengths,
// point speeds and point roll (0x40 | 0x80 | 0x4); reference BM_CutsceneTrack_PoseByTime_Ref, a binary
// search over the same times plus one Catmull-Rom evaluation.
// BM_CutsceneActors_Frame: one Update and Render of a cutscene of 30 client shape actors, each on a
// 50-point track (the shapes are unknown, so drawing costs only the instance's own work).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Shape.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"

namespace {

std::vector<Tavik_Vector_3> Wiggle(int32_t count) {
    std::vector<Tavik_Vector_3> points;
    for (int32_t index = 0; index < count; ++index) {
        const float t = static_cast<float>(index);
        points.emplace_back(t * 2.0f, std::sin(t * 0.7f), std::cos(t * 0.3f) * 3.0f);
    }
    return points;
}

Tavik_Cutscene_Track* MakeTrack(int32_t count, uint32_t flags) {
    auto* const track = new Tavik_Cutscene_Track();
    const std::vector<Tavik_Vector_3> points = Wiggle(count);
    track->SetPoints(static_cast<uint32_t>(count), points.data());
    for (int32_t index = 0; index < count; ++index) {
        track->m_pxOrientations[index] = Tavik_Quat(0.0f, 0.0f, std::sin(index * 0.05f), std::cos(index * 0.05f));
    }
    track->m_uTrackFlags = flags;
    track->CalculateLengths();
    return track;
}

void BM_CutsceneTrack_PoseByTime(benchmark::State& state) {
    Tavik_Cutscene_Track* const track = MakeTrack(500, 0x40 | 0x80 | 0x4);
    float time = 0.0f;
    for (auto _ : state) {
        Tavik_Vector_3 position;
        Tavik_Matrix_3x3 orientation;
        track->GetPositionFromTime(time, &position, nullptr);
        track->GetOrientationFromTime(time, &orientation, nullptr);
        benchmark::DoNotOptimize(position);
        benchmark::DoNotOptimize(orientation);
        time += 0.731f;
        if (time > 499.0f) {
            time -= 499.0f;
        }
    }
    delete track;
}
BENCHMARK(BM_CutsceneTrack_PoseByTime);

void BM_CutsceneTrack_PoseByTime_Ref(benchmark::State& state) {
    const std::vector<Tavik_Vector_3> points = Wiggle(500);
    std::vector<float> times(500);
    for (int32_t index = 0; index < 500; ++index) {
        times[index] = static_cast<float>(index);
    }
    float time = 0.0f;
    for (auto _ : state) {
        const auto found = std::lower_bound(times.begin() + 1, times.end(), time);
        const int32_t section = std::clamp(static_cast<int32_t>(found - times.begin()) - 1, 1, 497);
        const float lerp = time - times[section];
        Tavik_Vector_3 position;
        SmoothTrackPosition(&points[section - 1], lerp, &position);
        benchmark::DoNotOptimize(position);
        time += 0.731f;
        if (time > 497.0f) {
            time -= 496.0f;
        }
    }
}
BENCHMARK(BM_CutsceneTrack_PoseByTime_Ref);

void BM_CutsceneActors_Frame(benchmark::State& state) {
    Tavik_Cutscene scene(Tavik_String("bench_actors"));
    scene.AllocateSlots(30, 0);
    scene.SetDuration(0.0f);
    for (int32_t index = 0; index < 30; ++index) {
        auto* const actor = new Tavik_ClientCutscene_Actor_Shape(&scene);
        actor->m_uShapeHash = 0x1234u + static_cast<uint32_t>(index);
        actor->AllocateTracks(1);
        actor->AddTrack(MakeTrack(50, 0x40));
        scene.AddActor(actor);
    }
    scene.Initialise();
    for (auto _ : state) {
        scene.Update(1.0f / 60.0f);
        scene.Render();
        if (scene.GetCurrentTime() > 48.0f) {
            scene.AdvanceToTime(0.0f);
        }
    }
    scene.Finish();
}
BENCHMARK(BM_CutsceneActors_Frame);

}  // namespace
