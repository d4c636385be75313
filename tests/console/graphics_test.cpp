// The simulated display and graphics processor: retraces, the display buffer shown, draw-sync tokens,
// the FIFO breakpoint and the recorder.
#include "console/graphics.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "console/graphics_recorder.h"
#include "console/os.h"

namespace gfx = console::gfx;

namespace {
namespace graphics_test_scope {

// The description of the last logged call whose name starts with the prefix ("" when there is none).
std::string LastLogged(const std::string& prefix) {
    const std::vector<std::string> lines = console::gfx::DescribeLog({prefix});
    // back() on an empty vector is undefined behaviour, so the case of no match has to be answered
    // first.
    return lines.empty() ? std::string() : lines.back();
}

// The callbacks below get nothing but a token or a count, so what they record has to live at
// namespace scope. It outlasts a single test, which is why SetUp clears the three vectors.
std::vector<uint16_t> g_tokens;
std::vector<uint32_t> g_preRetraces;
std::vector<uint32_t> g_postRetraces;

void RecordToken(uint16_t token) { g_tokens.push_back(token); }
void RecordPre(uint32_t count) { g_preRetraces.push_back(count); }
void RecordPost(uint32_t count) { g_postRetraces.push_back(count); }

uint8_t g_fifoMemory[4096];

class GraphicsHardware : public testing::Test {
protected:
    // The reset comes first so that a test starts from the same hardware state whichever test ran
    // before it. The display, the processor and the FIFO are then set up on top of it.
    void SetUp() override {
        gfx::ResetHardware();
        gfx::InitDisplay();
        gfx::InitGpu(nullptr, 0);
        gfx::InitFifoBase(&fifo_, g_fifoMemory, sizeof g_fifoMemory);
        // The CPU and the processor share one FIFO object: commands written through it are the
        // ones the processor reads, so the distance between its two pointers is the work still
        // pending.
        gfx::SetCpuFifo(&fifo_);
        gfx::SetGpuFifo(&fifo_);
        g_tokens.clear();
        g_preRetraces.clear();
        g_postRetraces.clear();
        gfx::SetDrawSyncCallback(RecordToken);
        // Cleared after the setup calls, so that the log a test reads begins with the test's own
        // commands.
        gfx::ClearLog();
        // With this on, a frame copy does not make the next command start a fresh log. The
        // recorder test turns it off again to check that very behaviour.
        gfx::KeepLogAcrossFrames(true);
    }
    // Callbacks and modes are set back one by one, so no later test runs with a recorder or the
    // lazy processor still in place.
    void TearDown() override {
        gfx::SetDrawSyncCallback(nullptr);
        gfx::SetPreRetraceCallback(nullptr);
        gfx::SetPostRetraceCallback(nullptr);
        gfx::SetLazyGpu(false);
        gfx::KeepLogAcrossFrames(false);
        gfx::ResetHardware();
    }
    gfx::FifoObject fifo_;
};

TEST_F(GraphicsHardware, WaitingForARetraceMovesTheVirtualClockOnByOneRetrace) {
    // The tick comparison below is exact, which can only hold while the clock moves by simulation
    // and not with the host's time.
    ASSERT_FALSE(console::os::IsRealTime());
    gfx::SetPreRetraceCallback(RecordPre);
    gfx::SetPostRetraceCallback(RecordPost);
    const uint32_t before = console::os::GetTick();
    const uint64_t retraces = gfx::GetRetraceCount();
    gfx::WaitForRetrace();
    gfx::WaitForRetrace();
    EXPECT_EQ(gfx::GetRetraceCount(), retraces + 2);
    // Unsigned subtraction gives the right distance even if the 32-bit tick wraps between the two
    // readings.
    EXPECT_EQ(console::os::GetTick() - before, 2 * console::os::kTicksPerFrame);
    ASSERT_EQ(g_preRetraces.size(), 2u);
    EXPECT_EQ(g_preRetraces[1], g_preRetraces[0] + 1);
    // Both callbacks are handed the same count for the same retrace, so the two lists match
    // element by element.
    EXPECT_EQ(g_postRetraces, g_preRetraces);
}

TEST_F(GraphicsHardware, TimeThatPassedElsewhereDeliversItsRetracesAtTheNextLook) {
    const uint64_t retraces = gfx::GetRetraceCount();
    console::os::AdvanceVirtualClock(console::os::kTicksPerFrame);
    // Nothing waited for this retrace: asking for the count is itself the look that delivers it.
    EXPECT_EQ(gfx::GetRetraceCount(), retraces + 1);
    // A long gap keeps only the count, so even and odd retraces stay in step with time.
    gfx::SetPreRetraceCallback(RecordPre);
    console::os::AdvanceVirtualClock(10 * console::os::kTicksPerFrame);
    EXPECT_EQ(gfx::GetRetraceCount(), retraces + 11);
    // Ten retraces passed and the count took in all ten (1 + 10 = 11), yet the callback ran only
    // twice.
    EXPECT_EQ(g_preRetraces.size(), 2u);
}

// The display unwatched for longer than half the 32-bit tick's wrap (35.3 s) or the whole of it (70.7 s):
// a host that stalls, a loop that draws nothing. The retraces that passed are all counted, and the next
// wait is for one retrace, not for the rest of a wrap.
TEST_F(GraphicsHardware, AGapLongerThanTheTickWrapStillCountsItsRetracesAndTheNextWaitIsOne) {
    // Starts the loop on a retrace boundary. Whole seconds from here end on a boundary too, so the
    // wait after the gap must last exactly one full frame.
    gfx::WaitForRetrace();
    // 40 s lies between half a wrap and a whole one, 80 s beyond a whole one, so both ways of
    // misreading a 32-bit difference are covered.
    for (const uint32_t seconds : {40u, 80u}) {
        const uint64_t retraces = gfx::GetRetraceCount();
        // The product is formed in 64 bits because 80 s of ticks is more than 32 bits can hold.
        console::os::AdvanceVirtualClock(uint64_t{seconds} * console::os::kTicksPerSecond);
        EXPECT_EQ(gfx::GetRetraceCount(), retraces + seconds * gfx::kRetracesPerSecond) << seconds << " s";
        const uint64_t before = console::os::GetTime();
        gfx::WaitForRetrace();
        EXPECT_EQ(console::os::GetTime() - before, console::os::kTicksPerFrame) << seconds << " s";
        EXPECT_EQ(gfx::GetRetraceCount(), retraces + seconds * gfx::kRetracesPerSecond + 1) << seconds << " s";
    }
}

TEST_F(GraphicsHardware, ABufferHandedToTheDisplayIsShownFromTheNextRetrace) {
    // The test uses these buffers only as addresses to compare, so their size and contents do not
    // matter.
    uint8_t bufferA[16];
    uint8_t bufferB[16];
    // Frames count as shown only while the display is not black, so this has to precede the
    // counting below.
    gfx::SetBlack(false);
    const uint64_t shown = gfx::GetDisplayedFrameCount();
    gfx::SetNextFrameBuffer(bufferA);
    EXPECT_NE(gfx::GetDisplayedBuffer(), bufferA) << "not before the flush";
    gfx::Flush();
    EXPECT_NE(gfx::GetDisplayedBuffer(), bufferA) << "not before the retrace";
    gfx::StepRetrace();
    EXPECT_EQ(gfx::GetDisplayedBuffer(), bufferA);
    EXPECT_EQ(gfx::GetDisplayedFrameCount(), shown + 1);
    gfx::StepRetrace();
    EXPECT_EQ(gfx::GetDisplayedFrameCount(), shown + 1) << "the same picture again is no new frame";
    // While the display is black nothing counts as shown.
    gfx::SetBlack(true);
    gfx::SetNextFrameBuffer(bufferB);
    gfx::Flush();
    gfx::StepRetrace();
    // Black holds back the count, not the switch: the new buffer still becomes the displayed one.
    EXPECT_EQ(gfx::GetDisplayedBuffer(), bufferB);
    EXPECT_EQ(gfx::GetDisplayedFrameCount(), shown + 1);
}

TEST_F(GraphicsHardware, DrawSyncTokensArriveInTheOrderTheyWereIssued) {
    gfx::SetDrawSync(3);
    gfx::SetDrawSync(4);
    gfx::SetDrawSync(0x5000);
    // No step or wait is needed before this check, because outside lazy mode the processor takes
    // the commands as they come.
    EXPECT_EQ(g_tokens, (std::vector<uint16_t>{3, 4, 0x5000}));
}

TEST_F(GraphicsHardware, ALazyProcessorRunsOnlyWhenTheCpuWaitsAndStopsAtAnArmedBreakpoint) {
    gfx::SetLazyGpu(true);
    gfx::SetDrawSync(1);
    void* read = nullptr;
    void* write = nullptr;
    // Token 1 is already in the FIFO, so the write pointer now marks the end of its command and
    // the start of token 2's.
    gfx::GetFifoPointers(&fifo_, &read, &write);
    // The next command starts where the CPU writes now: the processor must stop in front of it.
    gfx::EnableBreakPoint(write);
    gfx::SetDrawSync(2);
    EXPECT_TRUE(g_tokens.empty());
    EXPECT_GT(gfx::GetPendingFifoBytes(), 0u);
    // The same step of 10 is used before and after the breakpoint is lifted, which shows that the
    // breakpoint, not the step's size, holds back token 2.
    gfx::StepGpu(10);
    EXPECT_EQ(g_tokens, (std::vector<uint16_t>{1}));
    gfx::GetFifoPointers(&fifo_, &read, &write);
    EXPECT_NE(read, write) << "held at the breakpoint";
    gfx::DisableBreakPoint();
    gfx::StepGpu(10);
    EXPECT_EQ(g_tokens, (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(gfx::GetPendingFifoBytes(), 0u);
}

TEST_F(GraphicsHardware, DrawDoneNeverHangsOnABreakpointThatNobodyLifts) {
    gfx::SetLazyGpu(true);
    void* read = nullptr;
    void* write = nullptr;
    gfx::GetFifoPointers(&fifo_, &read, &write);
    // The breakpoint sits in front of the first command, so an ordinary step could not get to the
    // token at all. DrawDone must still return with the token delivered and the FIFO empty.
    gfx::EnableBreakPoint(write);
    gfx::SetDrawSync(9);
    gfx::DrawDone();
    EXPECT_EQ(g_tokens, (std::vector<uint16_t>{9}));
    EXPECT_EQ(gfx::GetPendingFifoBytes(), 0u);
}

TEST_F(GraphicsHardware, TheRecorderLogsDrawsWithTheirVerticesAndStartsAfreshEachFrame) {
    // Undoes the fixture's setting; otherwise the last check would still find the commands from
    // before the copy.
    gfx::KeepLogAcrossFrames(false);
    gfx::SetZMode(false, gfx::CompareFn::Always, false);
    gfx::Begin(gfx::Primitive::Quads, 2, 4);
    const float corners[4][2] = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
    for (const auto& corner : corners) {
        gfx::Position2f(corner[0], corner[1]);
        gfx::Colour1u32(0x11223344u);
        gfx::TexCoord2f(corner[0] / 10.0f, corner[1] / 20.0f);
    }
    gfx::End();
    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].position[0], 10.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].position[1], 20.0f);
    // The packed colour is read from its highest byte down: 0x11 becomes component 0 and 0x44
    // component 3.
    EXPECT_EQ(draws[0].vertices[1].colour[0][0], 0x11);
    EXPECT_EQ(draws[0].vertices[1].colour[0][3], 0x44);
    // The fourth corner is (0, 20), so its second texture coordinate is 20 / 20 = 1.
    EXPECT_FLOAT_EQ(draws[0].vertices[3].texCoord[0][1], 1.0f);
    // The log writes enums and flags as numbers: Always is 7, and Draw lists the primitive, the
    // vertex format and the vertex count.
    EXPECT_EQ(gfx::DescribeLog({"SetZMode", "Draw"}), (std::vector<std::string>{"SetZMode(0,7,0)", "Draw(0,2,4)"}));

    uint8_t buffer[16];
    gfx::CopyDisp(buffer, true);
    EXPECT_EQ(LastLogged(""), "CopyDisp(1)") << "the copy ends the frame's log";
    // The old log stays readable after the copy; it is this next command that replaces it.
    gfx::SetCullMode(gfx::CullMode::Back);
    EXPECT_EQ(gfx::DescribeLog(), (std::vector<std::string>{"SetCullMode(2)"}));
}

TEST_F(GraphicsHardware, FixedPointPositionsUseTheFormatsFractionBits) {
    // Ten fraction bits divide by 1024, so 1024, -512 and 3072 come out as 1, -0.5 and 3.
    gfx::SetVertexAttributeFormat(6, gfx::Attribute::Position, gfx::ComponentCount::XYZ, gfx::ComponentType::S16, 10);
    gfx::Begin(gfx::Primitive::Points, 6, 1);
    gfx::Position3s16(1024, -512, 3072);
    gfx::End();
    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].position[0], 1.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].position[1], -0.5f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].position[2], 3.0f);
}

// State changes and draws wait in the recording thread's batch; every other call hands it over first, so
// the processor, its FIFO and the log see the calls in the order they were made.
TEST_F(GraphicsHardware, RecordedCommandsReachTheProcessorBeforeAnyOtherCallInCallOrder) {
    gfx::SetLazyGpu(true);
    gfx::SetCullMode(gfx::CullMode::Back);
    EXPECT_EQ(gfx::GetPendingFifoBytes(), 8u) << "a query sees what was recorded before it";
    gfx::SetZMode(true, gfx::CompareFn::LessEqual, true);
    gfx::SetBlack(false);
    gfx::SetVertexAttributeFormat(5, gfx::Attribute::Position, gfx::ComponentCount::XYZ, gfx::ComponentType::S16, 8);
    gfx::SetDrawSync(7);
    EXPECT_TRUE(g_tokens.empty()) << "the lazy processor has not run";
    gfx::StepGpu(10);
    EXPECT_EQ(g_tokens, (std::vector<uint16_t>{7}));
    EXPECT_EQ(gfx::DescribeLog({"SetCullMode", "SetZMode", "SetBlack", "SetVertexAttributeFormat", "SetDrawSync"}),
              (std::vector<std::string>{"SetCullMode(2)", "SetZMode(1,3,1)", "SetBlack(0)",
                                        "SetVertexAttributeFormat(5,0,1,3,8)", "SetDrawSync(7)"}));
}

void RecordCullMode(uint32_t /*count*/) { gfx::SetCullMode(gfx::CullMode::Front); }

TEST_F(GraphicsHardware, WhatARetraceCallbackRecordsComesBeforeTheCopyThatDeliveredTheRetrace) {
    uint8_t buffer[16];
    gfx::SetPreRetraceCallback(RecordCullMode);
    gfx::SetZMode(false, gfx::CompareFn::Always, false);
    // The time passes here, but the retrace is delivered only when CopyDisp looks at the clock.
    // The callback therefore runs inside that call, and its command must still be logged ahead of
    // the copy.
    console::os::AdvanceVirtualClock(console::os::kTicksPerFrame);
    gfx::CopyDisp(buffer, false);
    gfx::SetPreRetraceCallback(nullptr);
    EXPECT_EQ(gfx::DescribeLog({"SetZMode", "SetCullMode", "CopyDisp"}),
              (std::vector<std::string>{"SetZMode(0,7,0)", "SetCullMode(1)", "CopyDisp(0)"}));
}

// Each thread builds its own draws: a second thread drawing while the first is between Begin and End
// leaves the first one's vertices alone, and its commands reach the log when it ends, whether or not
// it made any other call.
TEST_F(GraphicsHardware, ThreadsBuildTheirDrawsApartAndAThreadsLastCommandsAreNotLost) {
    gfx::Begin(gfx::Primitive::Lines, 1, 2);
    gfx::Position3f(1, 2, 3);
    // This thread makes only recording calls, none that would hand its batch over, so its commands
    // can reach the log only through the thread's end.
    std::thread other([] {
        gfx::Begin(gfx::Primitive::Points, 3, 1);
        gfx::Position3f(7, 8, 9);
        gfx::End();
        gfx::SetCullMode(gfx::CullMode::All);
    });
    // Joining before the second vertex fixes the order: the Points draw is complete and logged
    // first, although the Lines draw was begun earlier.
    other.join();
    gfx::Position3f(4, 5, 6);
    gfx::End();
    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].i[0], static_cast<int32_t>(gfx::Primitive::Points)) << "the other thread's, handed over as it ended";
    ASSERT_EQ(draws[0].vertices.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].position[0], 7.0f);
    EXPECT_EQ(draws[1].i[0], static_cast<int32_t>(gfx::Primitive::Lines));
    ASSERT_EQ(draws[1].vertices.size(), 2u);
    EXPECT_FLOAT_EQ(draws[1].vertices[0].position[2], 3.0f);
    EXPECT_FLOAT_EQ(draws[1].vertices[1].position[0], 4.0f);
    EXPECT_EQ(LastLogged("SetCullMode"), "SetCullMode(3)");
}

TEST(GraphicsMatrices, TheConsolesProjectionsPutNearAtMinusOneAndFarAtZero) {
    float perspective[4][4];
    gfx::MakePerspective(perspective, 90.0f, 1.0f, 1.0f, 100.0f);
    // Takes a point on the view axis, where x and y are 0 and drop out, and divides by w to get
    // the depth after projection.
    auto depth = [&](float z) {
        const float clipZ = perspective[2][2] * z + perspective[2][3];
        const float clipW = perspective[3][2] * z;
        return clipZ / clipW;
    };
    EXPECT_NEAR(depth(-1.0f), -1.0f, 1e-6f);
    EXPECT_NEAR(depth(-100.0f), 0.0f, 1e-6f);

    float ortho[4][4];
    // The edges go in as top, bottom, left, right, then near and far. For depth, -1 at z = -500
    // and 0 at z = -1000 require a scale of -0.002 and an offset of -2: 1 - 2 = -1 and 2 - 2 = 0.
    gfx::MakeOrtho(ortho, 0.0f, 480.0f, 0.0f, 640.0f, 500.0f, 1000.0f);
    EXPECT_NEAR(ortho[0][0] * 640.0f + ortho[0][3], 1.0f, 1e-6f);
    EXPECT_NEAR(ortho[1][1] * 0.0f + ortho[1][3], 1.0f, 1e-6f) << "y = 0 is the top";
    EXPECT_NEAR(ortho[2][2] * -500.0f + ortho[2][3], -1.0f, 1e-6f);
    EXPECT_NEAR(ortho[2][2] * -1000.0f + ortho[2][3], 0.0f, 1e-6f);
}

TEST(GraphicsMatrices, LookAtAndInverseUndoEachOther) {
    const float camera[3] = {1.0f, 2.0f, 3.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float target[3] = {4.0f, 2.0f, -1.0f};
    float view[3][4];
    // The up vector goes before the target in this call; both are float arrays, so swapping them
    // would still compile.
    gfx::MakeLookAt(view, camera, up, target);
    // The camera sits at the origin of view space, looking down -z.
    for (int row = 0; row < 3; ++row) {
        const float transformed = view[row][0] * camera[0] + view[row][1] * camera[1] + view[row][2] * camera[2] + view[row][3];
        EXPECT_NEAR(transformed, 0.0f, 1e-5f);
    }
    const float ahead = view[2][0] * target[0] + view[2][1] * target[1] + view[2][2] * target[2] + view[2][3];
    // From camera to target is (3, 0, -4), which has length 5, so the target lies 5 units ahead,
    // at z = -5.
    EXPECT_NEAR(ahead, -5.0f, 1e-5f);
    float inverse[3][4];
    float product[3][4];
    ASSERT_TRUE(gfx::Inverse34(view, inverse));
    gfx::Concat34(view, inverse, product);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Column 3 holds the translation and matches no row index, so it is expected to be 0
            // throughout.
            EXPECT_NEAR(product[row][column], row == column ? 1.0f : 0.0f, 1e-5f);
        }
    }
    // An all-zero matrix has determinant 0 and so no inverse, which the function must report
    // through its result.
    float singular[3][4] = {};
    EXPECT_FALSE(gfx::Inverse34(singular, inverse));
}

}  // namespace graphics_test_scope
}  // namespace
