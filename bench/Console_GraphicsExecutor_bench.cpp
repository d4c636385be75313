// The graphics stand-in's executor drawing one 640 x 480 frame: one full-screen quad, textured and
// modulated by its vertex colour (the way the overlay quads draw), then the copy to a display buffer
// with its read-back and clear. The reference is the console's frame budget of 1/30 s: the counter
// "of_frame_budget" is the frame's CPU time (every thread of the process, the renderer's included)
// as a fraction of it. Run on one core (taskset -c 0) so that the figure is the work, not the spread.
//
// A second case records the same frame with the executor off (--headless-null): the recorder alone.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <vector>

#include "console/boot.h"
#include "console/graphics.h"
#include "console/graphics_recorder.h"

namespace gfx = console::gfx;

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 30.0;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A 256 x 256 RGBA8 texture in the console's tiled layout (the content does not matter to the cost).
std::vector<uint8_t> MakeTexels() {
    std::vector<uint8_t> texels(gfx::GetTexelDataSize(gfx::TexelFormat::RGBA8, 256, 256));
    for (size_t index = 0; index < texels.size(); ++index) {
        texels[index] = static_cast<uint8_t>(index * 37 + (index >> 9));
    }
    return texels;
}

void SetUpHardware() {
    gfx::ResetHardware();
    gfx::InitDisplay();
    gfx::InitGpu(nullptr, 0);
    gfx::SetPixelFormat(gfx::PixelFormat::Rgb8Z24);
    gfx::SetCopyClear(gfx::Colour{0, 0, 0, 0}, 0xFFFFFF);
}

// One frame as the game's 2D pass makes it: state, the 2D projection, the quad, the copy.
void RecordFrame(const gfx::TexObj& texture, void* displayBuffer) {
    gfx::SetViewport(0, 0, 640, 480, 0, 1);
    gfx::SetScissor(0, 0, 640, 480);
    float projection[4][4];
    gfx::MakeOrtho(projection, 0, 480, 0, 640, 500, 1000);
    gfx::LoadProjection(projection, gfx::ProjectionType::Orthographic);
    const float camera[3] = {0, 0, 800};
    const float up[3] = {0, 1, 0};
    const float target[3] = {0, 0, -100};
    float view[3][4];
    gfx::MakeLookAt(view, camera, up, target);
    gfx::LoadPositionMatrix(view, 0);
    gfx::SetCurrentMatrix(0);
    gfx::SetZMode(false, gfx::CompareFn::Always, false);
    gfx::SetBlendMode(gfx::BlendType::None, gfx::BlendFactor::One, gfx::BlendFactor::Zero, gfx::LogicOp::Copy);
    gfx::SetAlphaCompare(gfx::CompareFn::Always, 0, gfx::AlphaOp::Or, gfx::CompareFn::Always, 0);
    gfx::SetCullMode(gfx::CullMode::None);
    gfx::SetNumChans(1);
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0);
    gfx::SetNumTexGens(1);
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
    gfx::LoadTexObj(&texture, 0);
    gfx::SetNumTevStages(1);
    gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
    gfx::SetTevSwapMode(0, 0, 0);
    gfx::SetTevOp(0, gfx::TevMode::Modulate);
    gfx::Begin(gfx::Primitive::Quads, 2, 4);
    const float corners[4][2] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
    for (const auto& corner : corners) {
        gfx::Position2f(corner[0], corner[1]);
        gfx::Colour4u8(255, 224, 192, 255);
        gfx::TexCoord2f(corner[0] / 640.0f, corner[1] / 480.0f);
    }
    gfx::End();
    gfx::SetZMode(true, gfx::CompareFn::LessEqual, true);
    gfx::CopyDisp(displayBuffer, true);
}

// The recorder alone: the same frame with nothing drawn, as --headless-null records it.
void BM_GraphicsRecorder_FrameWithoutExecutor(benchmark::State& state) {
    console::BootOptions saved = console::GetBootOptions();
    if (gfx::IsExecutorRunning()) {
        state.SkipWithError("an executor was left running in this process");
        return;
    }
    console::MutableBootOptions().headlessNull = true;
    SetUpHardware();
    const std::vector<uint8_t> texels = MakeTexels();
    gfx::TexObj texture;
    gfx::InitTexObj(&texture, texels.data(), 256, 256, gfx::TexelFormat::RGBA8, gfx::Wrap::Clamp, gfx::Wrap::Clamp,
                    false);
    std::vector<uint8_t> displayBuffer(64);
    uint64_t frames = 0;
    const double start = ProcessCpuSeconds();
    for (auto _ : state) {
        RecordFrame(texture, displayBuffer.data());
        ++frames;
    }
    const double perFrame = (ProcessCpuSeconds() - start) / static_cast<double>(frames == 0 ? 1 : frames);
    state.counters["of_frame_budget"] = perFrame / kFrameBudgetSeconds;
    gfx::ResetHardware();
    console::MutableBootOptions() = saved;
}
BENCHMARK(BM_GraphicsRecorder_FrameWithoutExecutor)->Unit(benchmark::kMicrosecond);

void BM_GraphicsExecutor_FullScreenQuadFrame(benchmark::State& state) {
    console::BootOptions saved = console::GetBootOptions();
    console::MutableBootOptions().headlessNull = false;
    console::MutableBootOptions().framesOutFolder.clear();
    if (!gfx::StartExecutor()) {
        console::MutableBootOptions() = saved;
        state.SkipWithError("EGL or OpenGL 3.3 cannot be set up on this machine");
        return;
    }
    SetUpHardware();
    const std::vector<uint8_t> texels = MakeTexels();
    gfx::TexObj texture;
    gfx::InitTexObj(&texture, texels.data(), 256, 256, gfx::TexelFormat::RGBA8, gfx::Wrap::Clamp, gfx::Wrap::Clamp,
                    false);
    std::vector<uint8_t> displayBuffers[2] = {std::vector<uint8_t>(64), std::vector<uint8_t>(64)};
    // The first frames build the programs and the renderer's code for them; they are not the cost.
    for (int frame = 0; frame < 3; ++frame) {
        RecordFrame(texture, displayBuffers[frame & 1].data());
    }
    gfx::FinishExecutor();

    uint64_t frames = 0;
    const double start = ProcessCpuSeconds();
    for (auto _ : state) {
        RecordFrame(texture, displayBuffers[frames & 1].data());
        gfx::FinishExecutor();
        ++frames;
    }
    const double perFrame = (ProcessCpuSeconds() - start) / static_cast<double>(frames == 0 ? 1 : frames);
    state.counters["frame_ms"] = perFrame * 1e3;
    state.counters["of_frame_budget"] = perFrame / kFrameBudgetSeconds;
    gfx::ResetHardware();
    // The executor goes with the run: left running, it would draw every later benchmark's frames too.
    gfx::StopExecutor();
    console::MutableBootOptions() = saved;
}
BENCHMARK(BM_GraphicsExecutor_FullScreenQuadFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
