#include "engine/platform/Tavik_GX.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/graphics.h"
#include "console/os.h"
#include "engine/core/Tavik_Core.h"
#include "engine/platform/Tavik_Wii_NAND.h"
#include "engine/render/Tavik_Render.h"

namespace {

std::vector<console::os::ExitKind> g_exits;

void RecordExit(console::os::ExitKind kind) { g_exits.push_back(kind); }

class TavikGXRestart : public testing::Test {
protected:
    void SetUp() override {
        g_exits.clear();
        console::os::SetExitHook(RecordExit);
        Tavik_Core::PlatformInitialise();  // installs the button callbacks
        Tavik_GX::s_bResetHasBeenPressed = 0;
        Tavik_GX::s_bPowerHasBeenPressed = 0;
        Tavik_Wii_NAND::s_eState = 0;
        console::gfx::SetBlack(false);
    }
    void TearDown() override {
        console::os::SetExitHook(nullptr);
        Tavik_Wii_NAND::s_eState = 0;
    }
};

TEST_F(TavikGXRestart, PowerButtonEndsTheProgramAtTheEndOfTheNextFrame) {
    console::os::PressPower();
    EXPECT_EQ(Tavik_GX::s_bPowerHasBeenPressed, 1);
    EXPECT_TRUE(g_exits.empty()) << "the callback only raises the flag";
    Tavik_Render::BeginFrame();
    Tavik_Render::EndFrame();
    ASSERT_EQ(g_exits.size(), 1u);
    EXPECT_EQ(g_exits[0], console::os::ExitKind::ShutdownSystem);
    EXPECT_TRUE(console::gfx::IsBlack());
}

TEST_F(TavikGXRestart, ResetWithADiscRestarts) {
    console::os::PressReset();
    Tavik_GX::CheckForRestart();
    ASSERT_EQ(g_exits.size(), 1u);
    EXPECT_EQ(g_exits[0], console::os::ExitKind::Restart);
}

TEST_F(TavikGXRestart, FlashMemoryBusyKeepsPressesPending) {
    for (int32_t busyState : {1, 2}) {
        g_exits.clear();
        Tavik_Wii_NAND::s_eState = busyState;
        console::os::PressPower();
        Tavik_GX::CheckForRestart();
        EXPECT_TRUE(g_exits.empty()) << "state " << busyState;
        EXPECT_EQ(Tavik_GX::s_bPowerHasBeenPressed, 1);
        Tavik_Wii_NAND::s_eState = 0;
        Tavik_GX::CheckForRestart();
        ASSERT_EQ(g_exits.size(), 1u) << "state " << busyState;
        EXPECT_EQ(g_exits[0], console::os::ExitKind::ShutdownSystem);
    }
}

}  // namespace
