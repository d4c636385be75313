// The audio side's spatial lookups: a frame's music-zone lookup over 200 zones of 4 turned volumes
// each (the zone hit last is tried first) against testing every volume, and an ambience retest over
// 500 volumes through their box tree against weighting every volume.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/Tavik_AABB_Tree.h"
#include "engine/physics/Tavik_AABB_Tree_Creator.h"
#include "engine/sound/Tavik_MetaMusic_Zone.h"
#include "engine/sound/Tavik_StreamingBackgroundSound_System.h"

namespace {

// Times two spatial lookups, each against a plain loop that does the same search by brute force.
// Each pair feeds both sides the same moving point, computed from a frame counter, and builds both
// sides from the same geometry, so a change to the grid, the scatter or the path has to reach
// both. Setup runs before the timed loop, and results go through DoNotOptimize so that the work is
// kept.
constexpr int kZones = 200;
constexpr int kVolumesPerZone = 4;
constexpr int kAmbienceVolumes = 500;

// Zones on a 20 × 10 grid of 10-unit cells, each four turned 4-unit boxes inside its cell.
std::unique_ptr<Tavik_MetaMusic_ZoneController> MakeZones() {
    auto controller = std::make_unique<Tavik_MetaMusic_ZoneController>();
    Tavik_Zone** zones = new Tavik_Zone*[kZones];
    for (int i = 0; i < kZones; ++i) {
        auto* zone = new Tavik_MetaMusic_Zone(true);
        auto* volumes = new Tavik_OrientedVolume[kVolumesPerZone];
        const float x = static_cast<float>(i % 20) * 10.0f, z = static_cast<float>(i / 20) * 10.0f;
        for (int v = 0; v < kVolumesPerZone; ++v) {
            // Bit 0 of v picks the x half of the cell and bit 1 the z half. Zone 23 starts at x
            // 30, z 10, so its volume 3 covers x 35 to 39 and z 15 to 19 before turning. The
            // quaternion holds the sine and cosine of 11.25 degrees, which is a 22.5 degree turn
            // about y.
            const float ox = x + (v % 2) * 5.0f, oz = z + (v / 2) * 5.0f;
            volumes[v].Set(Tavik_Bounding_Box(ox, ox + 4.0f, -2.0f, 2.0f, oz, oz + 4.0f),
                           Tavik_Quat(0.0f, 0.19509032f, 0.0f, 0.98078528f));
        }
        zone->SetVolumes(volumes, kVolumesPerZone);
        zones[i] = zone;
    }
    controller->SetZones(zones, kZones);
    return controller;
}

// A camera walking slowly across the grid: one position a frame.
Tavik_Vector_3 CameraAt(int frame) {
    // Wraps after 4000 frames, so x runs from 0 to 199.95 over the 200-unit grid while z swings
    // between 20 and 80. A step of 0.05 keeps the camera in one 10-unit column for 200 frames, the
    // case that trying the last hit zone first depends on.
    const float t = static_cast<float>(frame % 4000) * 0.05f;
    return Tavik_Vector_3(t, 0.0f, 50.0f + std::sin(t * 0.1f) * 30.0f);
}

void BM_ZoneLookup(benchmark::State& state) {
    auto controller = MakeZones();
    int frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(controller->GetZoneFromPosition(CameraAt(frame++)));
    }
}
BENCHMARK(BM_ZoneLookup);

void BM_ZoneLookupEveryVolume(benchmark::State& state) {
    auto controller = MakeZones();
    std::vector<Tavik_OrientedVolume> volumes;
    // The same formulas as in MakeZones, laid out flat: the volumes of zone i sit at indices 4i to
    // 4i + 3.
    for (int i = 0; i < kZones; ++i) {
        const float x = static_cast<float>(i % 20) * 10.0f, z = static_cast<float>(i / 20) * 10.0f;
        for (int v = 0; v < kVolumesPerZone; ++v) {
            const float ox = x + (v % 2) * 5.0f, oz = z + (v / 2) * 5.0f;
            volumes.emplace_back(Tavik_Bounding_Box(ox, ox + 4.0f, -2.0f, 2.0f, oz, oz + 4.0f),
                                 Tavik_Quat(0.0f, 0.19509032f, 0.0f, 0.98078528f));
        }
    }
    int frame = 0;
    for (auto _ : state) {
        const Tavik_Vector_3 camera = CameraAt(frame++);
        int found = -1;
        for (size_t i = 0; i < volumes.size(); ++i) {
            if (volumes[i].Contains(camera)) {
                // No break here: all 800 volumes are tested every frame, and the last match wins.
                // The result is a volume index, or -1 when the camera is in none.
                found = static_cast<int>(i);
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ZoneLookupEveryVolume);

// 500 ambience volumes scattered over a 300 × 300 area, each with its own file.
std::vector<Tavik_StreamingBackgroundSound>& AmbienceVolumes() {
    // Built once and then shared, so repeated runs of the benchmarks neither rebuild the list nor
    // see different volumes.
    static std::vector<Tavik_StreamingBackgroundSound> volumes = [] {
        std::vector<Tavik_StreamingBackgroundSound> made(kAmbienceVolumes);
        for (int i = 0; i < kAmbienceVolumes; ++i) {
            // 37 and 91 share no factor with 300, so centres repeat only after 300 steps: volumes
            // 10 and 310 both sit at x 70, z 10. The last 200 volumes therefore coincide with the
            // first 200.
            const float x = static_cast<float>((i * 37) % 300), z = static_cast<float>((i * 91) % 300);
            made[i].m_xInnerBox = Tavik_Bounding_Box(x - 4, x + 4, -4, 4, z - 4, z + 4);
            made[i].m_xOuterBox = Tavik_Bounding_Box(x - 10, x + 10, -10, 10, z - 10, z + 10);
            made[i].m_uFilenameHash = static_cast<uint32_t>(i + 1);
            made[i].m_fVolume = 1.0f;
        }
        return made;
    }();
    return volumes;
}

// Callback for the tree creator. Box i belongs to volume i, the order in which BM_AmbienceRetest
// copies its array, so tree indices and array indices agree. The centre's y can be a plain 0
// because the boxes span -10 to 10.
bool FillAmbienceBoxes(uint32_t count, Tavik_Bounding_Box* boxes, Tavik_Vector_3* centres) {
    for (uint32_t i = 0; i < count; ++i) {
        boxes[i] = AmbienceVolumes()[i].m_xOuterBox;
        centres[i] = Tavik_Vector_3((boxes[i].minX + boxes[i].maxX) * 0.5f, 0.0f, (boxes[i].minZ + boxes[i].maxZ) * 0.5f);
    }
    return true;
}

void BM_AmbienceRetest(benchmark::State& state) {
    using SBS = Tavik_StreamingBackgroundSound_System;
    std::vector<Tavik_StreamingBackgroundSound>& source = AmbienceVolumes();
    auto* volumes = new Tavik_StreamingBackgroundSound[kAmbienceVolumes];
    for (int i = 0; i < kAmbienceVolumes; ++i) volumes[i] = source[i];
    SBS::SetSounds(volumes, kAmbienceVolumes, Tavik_AABB_Tree_Creator::Create(kAmbienceVolumes, FillAmbienceBoxes));
    int frame = 0;
    for (auto _ : state) {
        const float t = static_cast<float>(frame++ % 3000) * 0.1f;
        // FindHeaviestSounds takes no argument, so the position has to be in this static before
        // the call. It moves along the diagonal of the area, from 0 to 299.9.
        SBS::s_xTestPosition = Tavik_Vector_3(t, 0.0f, t);
        // The candidates only: no stream is opened outside a started sound system.
        SBS::FindHeaviestSounds();
        benchmark::DoNotOptimize(SBS::s_axFoundSound);
    }
    // The sound system's state is static; clearing it keeps this run's volumes and tree from
    // staying set for whatever runs next.
    SBS::SetSounds(nullptr, 0, nullptr);
}
BENCHMARK(BM_AmbienceRetest);

void BM_AmbienceWeightEveryVolume(benchmark::State& state) {
    const std::vector<Tavik_StreamingBackgroundSound>& volumes = AmbienceVolumes();
    int frame = 0;
    for (auto _ : state) {
        const float t = static_cast<float>(frame++ % 3000) * 0.1f;
        const Tavik_Vector_3 position(t, 0.0f, t);
        float best = 0.0f, second = 0.0f;
        for (const Tavik_StreamingBackgroundSound& volume : volumes) {
            const float weight = volume.GetVolumeWeighting(position);
            // Keeps the two largest weights in one pass. With 0.4, 0.9, 0.9 the second value moves
            // 0.4 down to second, and the third, not above best, replaces it there, giving 0.9 and
            // 0.9. Zero weights never enter.
            if (weight > best) {
                second = best;
                best = weight;
            } else if (weight > second) {
                second = weight;
            }
        }
        benchmark::DoNotOptimize(best + second);
    }
}
BENCHMARK(BM_AmbienceWeightEveryVolume);

}  // namespace
