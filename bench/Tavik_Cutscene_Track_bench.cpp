// Cutscene tracks and actors.
// BM_CutsceneTrack_PoseByTime: position and orientation at a time (one GetPoseFromTime) on a 500-point
// track with arc lengths, point speeds and point roll (0x40 | 0x80 | 0x4); reference
// BM_CutsceneTrack_PoseByTime_Ref, the same pose worked out directly over the same track held in plain
// arrays (no track object), checked against it.
// BM_CutsceneActors_Frame: one Update and Render of a cutscene of 30 client shape actors, each on a
// 50-point track (the shapes are unknown, so drawing costs only the instance's own work).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Tavik_Maths.h"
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
        track->GetPoseFromTime(time, &position, &orientation, nullptr);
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

// The same track as plain arrays, and the same pose worked out directly: a binary search of the times,
// the point-speed cubic, the arc-length table, one Catmull-Rom for the position; for the orientation
// the interpolated point orientation, the distance at the time, two positions 0.1 either side of it by
// distance (each section stepped to from the section of the time, as the track steps), their direction
// normalised, flattened and normalised again, and the path's pitch and heading with the roll of the
// point orientation. It leaves out what this track does not have (pauses, straight sections, a loop, a
// next track) and gives the track's own answers to the bit, which the benchmark checks at the end.
struct PlainTrack {
    explicit PlainTrack(const Tavik_Cutscene_Track& track)
        : points(track.m_pxPoints, track.m_pxPoints + track.m_iStoredPointCount),
          times(track.m_pfTimes, track.m_pfTimes + track.GetNumberOfPoints()),
          distances(track.m_pfDistances, track.m_pfDistances + track.GetNumberOfPoints()),
          speeds(track.m_pfSpeeds, track.m_pfSpeeds + track.GetNumberOfPoints()),
          arcs(track.m_pfArcTable, track.m_pfArcTable + 20 * track.GetSectionCount() + 1),
          orientations(track.m_pxOrientations, track.m_pxOrientations + track.GetNumberOfPoints()) {}

    // The first section whose end value is at or after the value.
    int32_t Section(const std::vector<float>& values, float value) const {
        const auto found = std::lower_bound(values.begin() + 1, values.end(), value);
        return std::min(static_cast<int32_t>(found - values.begin()) - 1, static_cast<int32_t>(values.size()) - 2);
    }

    // The same section stepped to from a section near the distance (the distances ascend).
    int32_t SectionNear(float distance, int32_t near) const {
        const int32_t last = static_cast<int32_t>(distances.size()) - 2;
        int32_t section = near;
        while (section > 0 && distances[section] >= distance) {
            --section;
        }
        while (section < last && distances[section + 1] < distance) {
            ++section;
        }
        return section;
    }

    float Evened(int32_t section, float lerp) const {
        const float* const table = &arcs[20 * section];
        const float wanted = distances[section] + lerp * (distances[section + 1] - distances[section]);
        int32_t k = 0;
        while (k < 19 && table[k + 1] < wanted) {
            ++k;
        }
        float result = static_cast<float>(k) / 20.0f;
        const float into = wanted - table[k];
        const float span = table[k + 1] - table[k];
        if (into > 0.0f && span > 0.0f) {
            result += into / span / 20.0f;
        }
        return std::min(result, 1.0f);
    }

    Tavik_Vector_3 AtDistance(float distance, int32_t near) const {
        distance = std::clamp(distance, 0.0f, distances.back());
        const int32_t section = SectionNear(distance, near);
        const float length = distances[section + 1] - distances[section];
        const float into = distance - distances[section];
        Tavik_Vector_3 position;
        SmoothTrackPosition(&points[section], Evened(section, length > 0.0f && into > 0.0f ? into / length : 0.0f),
                            &position);
        return position;
    }

    void Pose(float time, Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const {
        time = std::clamp(time, times.front(), times.back());
        const int32_t section = Section(times, time);
        const float duration = times[section + 1] - times[section];
        const float u = duration > 0.0f && time > times[section] ? (time - times[section]) / duration : 0.0f;
        const float length = distances[section + 1] - distances[section];
        const float a = speeds[section] * duration;
        const float b = speeds[section + 1] * duration;
        const float paced =
            std::clamp((a * u + (3.0f * length - 2.0f * a - b) * u * u + (a + b - 2.0f * length) * u * u * u) / length,
                       0.0f, 1.0f);
        const float lerp = Evened(section, paced);
        SmoothTrackPosition(&points[section], lerp, &position);

        const Tavik_Quat roll =
            Tavik_Cutscene_Track::InterpolateQuaternions(orientations[section], orientations[section + 1], lerp);
        const float distance = distances[section] + paced * length;
        Tavik_Vector_3 direction = AtDistance(distance + 0.1f, section) - AtDistance(distance - 0.1f, section);
        if (direction.LengthSquared() > 0.0f) {
            direction.Normalise();
        }
        direction.y = 0.0f;
        if (direction.x == 0.0f && direction.z == 0.0f) {
            direction.x = 1.0f;
        }
        direction.Normalise();
        Tavik_Matrix_3x3 path;
        Tavik_Maths::OrientationFromDirection(path, direction);
        const Tavik_Matrix_3x3 rolled = Tavik_Cutscene_Track::MatrixFromQuaternion(roll);
        orientation = Tavik_Cutscene_Track::MatrixFromEulerAngles(std::asin(-path.m[1][2]),
                                                                  std::atan2(path.m[0][2], path.m[2][2]),
                                                                  std::atan2(rolled.m[1][0], rolled.m[1][1]));
    }

    std::vector<Tavik_Vector_3> points;
    std::vector<float> times;
    std::vector<float> distances;
    std::vector<float> speeds;
    std::vector<float> arcs;
    std::vector<Tavik_Quat> orientations;
};

void BM_CutsceneTrack_PoseByTime_Ref(benchmark::State& state) {
    Tavik_Cutscene_Track* const track = MakeTrack(500, 0x40 | 0x80 | 0x4);
    const PlainTrack plain(*track);
    float time = 0.0f;
    for (auto _ : state) {
        Tavik_Vector_3 position;
        Tavik_Matrix_3x3 orientation;
        plain.Pose(time, position, orientation);
        benchmark::DoNotOptimize(position);
        benchmark::DoNotOptimize(orientation);
        time += 0.731f;
        if (time > 499.0f) {
            time -= 499.0f;
        }
    }
    // Every time of one pass along the track, as the path steps through them: the plain pose must be the
    // one GetPoseFromTime gives, to the bit.
    bool same = true;
    for (float checked = 0.0f; checked <= 499.0f && same; checked += 0.731f) {
        Tavik_Vector_3 plainPosition;
        Tavik_Matrix_3x3 plainOrientation;
        plain.Pose(checked, plainPosition, plainOrientation);
        Tavik_Vector_3 trackPosition;
        Tavik_Matrix_3x3 trackOrientation;
        track->GetPoseFromTime(checked, &trackPosition, &trackOrientation, nullptr);
        same = std::memcmp(&plainPosition, &trackPosition, sizeof(plainPosition)) == 0 &&
               std::memcmp(&plainOrientation, &trackOrientation, sizeof(plainOrientation)) == 0;
    }
    delete track;
    if (!same) {
        state.SkipWithError("the plain pose is not the one GetPoseFromTime gives");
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
