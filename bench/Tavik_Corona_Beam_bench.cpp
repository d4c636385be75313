// Coronas and beams per frame. BM_Corona_Render: 2,000 coronas seen by four cameras, each culled per
// camera (distance, view) and its brightness worked out for every camera that sees it (the console's
// quad writes are left out: the coronas carry no loaded texture); BM_Corona_Render_Ref makes the same
// tests on the cameras' axes and the same brightness sums, written out in one loop, over the same
// corona records held in a vector in the order the pass walks them (it checks that its sum is the
// pass's). BM_Beam_Frame: one update of 128 live beams and their current radii, colours and far ends
// (what the drawing reads); the beams never fade, so the same beams move on from frame to frame.
// BM_Beam_Frame_Ref: the same update and the same values over plain records of the beams (the first
// frame's sum from the same start checked against the beam system's).
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <utility>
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

// The 2,000 coronas in the engine's pool, every other one directional.
void MakeCoronas(Tavik_Corona_Handler& pool) {
    pool.Reset();
    for (int index = 0; index < kCoronas; ++index) {
        Tavik_Corona* const corona = pool.GetCorona(pool.CreateCorona());
        corona->m_xPosition = CoronaPlace(index);
        corona->m_fSize = 0.5f;
        corona->m_iTextureIndex = -1;
        corona->m_uFlags = (index & 1) != 0 ? Tavik_Corona::FLAG_DIRECTIONAL : 0;
        corona->m_xDirection = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    }
}

// One frame of the corona pass's work without the drawing: each corona's camera mask, then its
// brightness for every camera in the mask.
float EngineFrame(Tavik_Corona_Handler& pool) {
    float sum = 0.0f;
    pool.m_xPool.ForEach([&sum](Tavik_Corona* corona, int32_t) {
        const uint32_t mask = corona->CalcCameraMask();
        for (uint32_t cameras = mask; cameras != 0; cameras &= cameras - 1) {
            sum += corona->CalcBrightness(Tavik_Camera::s_axCameraStorage[std::countr_zero(cameras)]);
        }
        return true;
    });
    return sum;
}

// The same tests and brightness sums written out over the same corona records held in a vector: per
// camera the distance cut-off, the frustum on the camera's axes, then the directional angle, the fade
// beyond 60 units and the near fade, in one loop.
float PlainFrame(const std::vector<Tavik_Corona>& coronas) {
    float sum = 0.0f;
    for (const Tavik_Corona& corona : coronas) {
        for (int camera = 0; camera < kCameras; ++camera) {
            const Tavik_CameraData& data = Tavik_Camera::s_axCameraStorage[camera];
            const Tavik_Vector_3 offset = corona.m_xPosition - data.m_xPosition;
            const float distanceSquared = offset.Dot(offset);
            const bool limited = (corona.m_uFlags & Tavik_Corona::FLAG_IGNORES_DISTANCE) == 0;
            if (limited && distanceSquared >= 75.0f * 75.0f) {
                continue;
            }
            const float x = data.m_xOrientation.GetColumn(0).Dot(offset);
            const float y = data.m_xOrientation.GetColumn(1).Dot(offset);
            const float z = data.m_xOrientation.GetColumn(2).Dot(offset);
            const float tanV = data.m_fTanHalfHorizontalFOV * data.m_fInvAspectRatio;
            const float radius = corona.m_fSize;
            if (!(z + radius > 0.0f &&
                  std::fabs(x) - z * data.m_fTanHalfHorizontalFOV <= radius * data.m_fOneOverCosHalfHorizontalFOV &&
                  std::fabs(y) - z * tanV <= radius * data.m_fOneOverCosHalfVerticalFOV)) {
                continue;
            }
            const float distance = std::sqrt(distanceSquared);
            float brightness = 255.0f;
            if ((corona.m_uFlags & Tavik_Corona::FLAG_DIRECTIONAL) != 0) {
                const float facing = corona.m_xDirection.Dot(data.m_xPosition - corona.m_xPosition) / distance;
                brightness = distance > 0.0f ? (facing < 0.0f ? 64.0f : 64.0f + 191.0f * facing) : 0.0f;
            }
            if (limited && distance > 60.0f) {
                brightness *= 1.0f - (distance - 60.0f) / 15.0f;
            }
            if ((corona.m_uFlags & Tavik_Corona::FLAG_NO_NEAR_FADE) == 0 && z < corona.m_fSize) {
                brightness *= z / corona.m_fSize;
                brightness = brightness < 0.0f ? 0.0f : brightness;
            }
            sum += brightness;
        }
    }
    return sum;
}

void BM_Corona_Render(benchmark::State& state) {
    PlaceCameras();
    Tavik_Corona_Handler& pool = Tavik_Corona_System::s_xHandler;
    MakeCoronas(pool);
    float sum = 0.0f;
    for (auto _ : state) {
        sum += EngineFrame(pool);
        benchmark::DoNotOptimize(sum);
    }
    pool.Reset();
    state.SetItemsProcessed(state.iterations() * kCoronas);
}
BENCHMARK(BM_Corona_Render);

void BM_Corona_Render_Ref(benchmark::State& state) {
    PlaceCameras();
    Tavik_Corona_Handler& pool = Tavik_Corona_System::s_xHandler;
    MakeCoronas(pool);
    // The records in the order the pass walks the pool, so that the sums add up alike.
    std::vector<Tavik_Corona> coronas;
    pool.m_xPool.ForEach([&coronas](Tavik_Corona* corona, int32_t) {
        coronas.push_back(*corona);
        return true;
    });
    float sum = 0.0f;
    for (auto _ : state) {
        sum += PlainFrame(coronas);
        benchmark::DoNotOptimize(sum);
    }
    if (PlainFrame(coronas) != EngineFrame(pool)) {
        state.SkipWithError("the plain sums are not the corona pass's");
    }
    pool.Reset();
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

// The 128 beams made afresh (the pool reset first).
void MakeBeams(const Tavik_Beam_Template* beam) {
    Tavik_Beam_System::Reset();
    for (uint32_t index = 0; index < Tavik_Beam_System::kMaxBeams; ++index) {
        Tavik_Beam_System::CreateBeam(Tavik_Vector_3(static_cast<float>(index), 0.0f, 0.0f),
                                      Tavik_Vector_3(static_cast<float>(index), 0.0f, 10.0f), beam);
    }
}

// The beam system's update, then what the drawing reads of every live beam.
float EngineBeamFrame() {
    Tavik_Beam_System::Update();
    float sum = 0.0f;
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
    return sum;
}

void BM_Beam_Frame(benchmark::State& state) {
    static Tavik_Beam_Template beam = BenchTemplate();
    const float savedStep = Tavik_Timers::s_fGameTime;
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    // The template never fades, so the same 128 beams live through every frame, moving on.
    MakeBeams(&beam);
    float sum = 0.0f;
    for (auto _ : state) {
        sum += EngineBeamFrame();
        benchmark::DoNotOptimize(sum);
    }
    Tavik_Beam_System::Reset();
    Tavik_Timers::s_fGameTime = savedStep;
    state.SetItemsProcessed(state.iterations() * Tavik_Beam_System::kMaxBeams);
}
BENCHMARK(BM_Beam_Frame);

// A live beam's state as plain fields, its template beside it.
struct PlainBeam {
    Tavik_Vector_3 start;
    Tavik_Vector_3 direction;
    float length;
    float life;
    float fadeRate;
    float timeslice;
    float speedFactor;
    float nearRadiusFactor;
    float farRadiusFactor;
    float nearAlphaFactor;
    float farAlphaFactor;
};

// The same update (time slice, fading, a beam that dies swapped with the last live one, both ends
// moved) and the same current colours, radii and far ends over the plain records.
float PlainBeamFrame(std::vector<PlainBeam>& beams, uint32_t& live, const Tavik_Beam_Template& beam, float frameStep) {
    for (uint32_t index = 0; index < live;) {
        PlainBeam& plain = beams[index];
        float step = frameStep;
        if (plain.timeslice >= 0.0f) {
            step = plain.timeslice;
            plain.timeslice = -1.0f;
        }
        plain.life -= plain.fadeRate * step;
        if (plain.life <= 0.0f) {
            --live;
            std::swap(plain, beams[live]);
            continue;
        }
        const float nearMove = plain.speedFactor * step * beam.m_fNearSpeed;
        const float farMove = plain.speedFactor * step * beam.m_fFarSpeed;
        plain.start = plain.start + plain.direction * nearMove;
        plain.length += farMove - nearMove;
        ++index;
    }
    float sum = 0.0f;
    for (uint32_t index = 0; index < live; ++index) {
        const PlainBeam& plain = beams[index];
        float nearColour[4];
        float farColour[4];
        for (uint32_t channel = 0; channel < 4; ++channel) {
            nearColour[channel] = beam.m_afNearColourDeath[channel] +
                                  plain.life * (beam.m_afNearColourBirth[channel] - beam.m_afNearColourDeath[channel]);
            farColour[channel] = beam.m_afFarColourDeath[channel] +
                                 plain.life * (beam.m_afFarColourBirth[channel] - beam.m_afFarColourDeath[channel]);
        }
        nearColour[3] *= plain.nearAlphaFactor;
        farColour[3] *= plain.farAlphaFactor;
        const float radius = beam.m_fRadiusDeath + plain.life * (beam.m_fRadiusBirth - beam.m_fRadiusDeath);
        const Tavik_Vector_3 far = plain.start + plain.direction * plain.length;
        sum += nearColour[3] + farColour[3] + radius * plain.nearRadiusFactor + radius * plain.farRadiusFactor + far.z;
    }
    return sum;
}

void BM_Beam_Frame_Ref(benchmark::State& state) {
    static Tavik_Beam_Template beam = BenchTemplate();
    const float savedStep = Tavik_Timers::s_fGameTime;
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    // The records start as the beam system makes its beams, and live on as its beams do.
    MakeBeams(&beam);
    std::vector<PlainBeam> made;
    for (uint32_t index = 0; index < Tavik_Beam_System::GetNumActiveBeams(); ++index) {
        const Tavik_Beam& live = *Tavik_Beam_System::GetActiveBeam(index);
        made.push_back({live.m_xStart, live.m_xDirection, live.m_fLength, live.m_fLife, live.m_fFadeRate,
                        live.m_fTimeslice, live.m_fSpeedFactor, live.m_fNearRadiusFactor, live.m_fFarRadiusFactor,
                        live.m_fNearAlphaFactor, live.m_fFarAlphaFactor});
    }
    std::vector<PlainBeam> beams = made;
    uint32_t live = static_cast<uint32_t>(beams.size());
    float sum = 0.0f;
    for (auto _ : state) {
        sum += PlainBeamFrame(beams, live, beam, Tavik_Timers::s_fGameTime);
        benchmark::DoNotOptimize(sum);
    }
    // The first frame of each from the same start gives the same sum.
    beams = made;
    live = static_cast<uint32_t>(beams.size());
    if (PlainBeamFrame(beams, live, beam, Tavik_Timers::s_fGameTime) != EngineBeamFrame()) {
        state.SkipWithError("the plain sums are not the beam system's");
    }
    Tavik_Beam_System::Reset();
    Tavik_Timers::s_fGameTime = savedStep;
    state.SetItemsProcessed(state.iterations() * Tavik_Beam_System::kMaxBeams);
}
BENCHMARK(BM_Beam_Frame_Ref);

}  // namespace
