// Coronas and beams per frame. BM_Corona_Render: 2,000 coronas seen by four cameras, each culled per
// camera (distance, view) and its brightness worked out for every camera that sees it (the console's
// quad writes are left out: the coronas carry no loaded texture); BM_Corona_Render_Ref does the same
// tests and brightness sums over a plain array. BM_Beam_Frame: one update of 128 live beams and their
// current radii, colours and far ends (what the drawing reads); BM_Beam_Frame_Ref the same arithmetic
// over a plain array.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/render/Tavik_Camera.h"

namespace {

constexpr int kCoronas = 2000;
constexpr int kCameras = 4;

void PlaceCameras() {
    Tavik_Camera::SetNumberOfCameras(kCameras);
    for (int camera = 0; camera < kCameras; ++camera) {
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(camera));
        Tavik_Camera::SetToDefaults();
        Tavik_Camera::s_axCameraStorage[camera].m_xPosition = Tavik_Vector_3(static_cast<float>(camera) * 10.0f, 0.0f, 0.0f);
        Tavik_Camera::s_axCameraStorage[camera].m_xOrientation = Tavik_Matrix_3x3();
    }
    Tavik_Camera::SetCurrentCamera(0);
}

Tavik_Vector_3 CoronaPlace(int index) {
    return Tavik_Vector_3(static_cast<float>(index % 50) * 2.0f - 30.0f, static_cast<float>(index % 7) - 3.0f,
                          static_cast<float>(index / 50) * 2.5f - 10.0f);
}

void BM_Corona_Render(benchmark::State& state) {
    PlaceCameras();
    Tavik_Corona_Handler& pool = Tavik_Corona_System::s_xHandler;
    pool.Reset();
    for (int index = 0; index < kCoronas; ++index) {
        Tavik_Corona* const corona = pool.GetCorona(pool.CreateCorona());
        corona->m_xPosition = CoronaPlace(index);
        corona->m_fSize = 0.5f;
        corona->m_iTextureIndex = -1;
        corona->m_uFlags = (index & 1) != 0 ? Tavik_Corona::FLAG_DIRECTIONAL : 0;
        corona->m_xDirection = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    }
    float sum = 0.0f;
    for (auto _ : state) {
        pool.m_xPool.ForEach([&sum](Tavik_Corona* corona, int32_t) {
            const uint32_t mask = corona->CalcCameraMask();
            for (int camera = 0; camera < kCameras; ++camera) {
                if ((mask & (1u << camera)) != 0) {
                    sum += corona->CalcBrightness(Tavik_Camera::s_axCameraStorage[camera]);
                }
            }
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
    pool.Reset();
    state.SetItemsProcessed(state.iterations() * kCoronas);
}
BENCHMARK(BM_Corona_Render);

void BM_Corona_Render_Ref(benchmark::State& state) {
    PlaceCameras();
    std::vector<Tavik_Vector_3> positions(kCoronas);
    for (int index = 0; index < kCoronas; ++index) {
        positions[index] = CoronaPlace(index);
    }
    float sum = 0.0f;
    for (auto _ : state) {
        for (int index = 0; index < kCoronas; ++index) {
            for (int camera = 0; camera < kCameras; ++camera) {
                const Tavik_CameraData& data = Tavik_Camera::s_axCameraStorage[camera];
                const Tavik_Vector_3 offset = positions[index] - data.m_xPosition;
                const float distanceSquared = offset.Dot(offset);
                if (distanceSquared >= 75.0f * 75.0f) {
                    continue;
                }
                const float x = offset.x;
                const float y = offset.y;
                const float z = offset.z;
                const float tanV = data.m_fTanHalfHorizontalFOV * data.m_fInvAspectRatio;
                if (z + 0.5f > 0.0f && std::fabs(x) - z * data.m_fTanHalfHorizontalFOV <= 0.5f * data.m_fOneOverCosHalfHorizontalFOV &&
                    std::fabs(y) - z * tanV <= 0.5f * data.m_fOneOverCosHalfVerticalFOV) {
                    const float distance = std::sqrt(distanceSquared);
                    float brightness = (index & 1) != 0 ? 64.0f + 191.0f * std::fmax(0.0f, -offset.z / distance) : 255.0f;
                    if (distance > 60.0f) {
                        brightness *= 1.0f - (distance - 60.0f) / 15.0f;
                    }
                    if (z < 0.5f) {
                        brightness *= z / 0.5f;
                    }
                    sum += brightness;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCoronas);
}
BENCHMARK(BM_Corona_Render_Ref);

Tavik_Beam_Template BenchTemplate() {
    Tavik_Beam_Template beam;
    beam.m_fRadiusBirth = 0.06f;
    beam.m_fRadiusDeath = 0.03f;
    beam.m_fNearSpeed = 60.0f;
    beam.m_fFarSpeed = 65.0f;
    beam.m_iTileHandle = 0;
    for (int channel = 0; channel < 4; ++channel) {
        beam.m_afNearColourBirth[channel] = 1.0f;
        beam.m_afFarColourBirth[channel] = 0.5f;
    }
    return beam;
}

void BM_Beam_Frame(benchmark::State& state) {
    static Tavik_Beam_Template beam = BenchTemplate();
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    float sum = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        Tavik_Beam_System::Reset();
        for (uint32_t index = 0; index < Tavik_Beam_System::kMaxBeams; ++index) {
            Tavik_Beam_System::CreateBeam(Tavik_Vector_3(static_cast<float>(index), 0.0f, 0.0f),
                                          Tavik_Vector_3(static_cast<float>(index), 0.0f, 10.0f), &beam);
        }
        state.ResumeTiming();
        Tavik_Beam_System::Update();
        for (uint32_t index = 0; index < Tavik_Beam_System::GetNumActiveBeams(); ++index) {
            const Tavik_Beam* const live = Tavik_Beam_System::GetActiveBeam(index);
            float nearColour[4];
            float farColour[4];
            float nearRadius = 0.0f;
            float farRadius = 0.0f;
            live->CalcCurColours(nearColour, farColour);
            live->CalcCurRadii(nearRadius, farRadius);
            sum += nearColour[3] + farColour[3] + nearRadius + farRadius + live->CalcCurFarPos().z;
        }
        benchmark::DoNotOptimize(sum);
    }
    Tavik_Beam_System::Reset();
    state.SetItemsProcessed(state.iterations() * Tavik_Beam_System::kMaxBeams);
}
BENCHMARK(BM_Beam_Frame);

void BM_Beam_Frame_Ref(benchmark::State& state) {
    const Tavik_Beam_Template beam = BenchTemplate();
    struct Plain {
        float startZ, length, life;
    };
    std::vector<Plain> beams(Tavik_Beam_System::kMaxBeams);
    const float step = 1.0f / 30.0f;
    float sum = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        for (Plain& plain : beams) {
            plain = {0.0f, 10.0f, 1.0f};
        }
        state.ResumeTiming();
        for (Plain& plain : beams) {
            plain.startZ += step * beam.m_fNearSpeed;
            plain.length += step * (beam.m_fFarSpeed - beam.m_fNearSpeed);
            const float radius = beam.m_fRadiusDeath + plain.life * (beam.m_fRadiusBirth - beam.m_fRadiusDeath);
            const float nearAlpha = plain.life * beam.m_afNearColourBirth[3];
            const float farAlpha = plain.life * beam.m_afFarColourBirth[3];
            sum += nearAlpha + farAlpha + 2.0f * radius + plain.startZ + plain.length;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Tavik_Beam_System::kMaxBeams);
}
BENCHMARK(BM_Beam_Frame_Ref);

}  // namespace
