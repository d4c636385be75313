// The pull-out selectors: next opens a shut bar without moving the highlight and moves it once open, 1.5 s
// of game time without a press takes the highlighted item (never while paused), the bar's size follows
// the items that can be shown, and the render flags follow the reference corner.
#include "game/hud/KX_HUD_PullOutSelector.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_Timers.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/hud/KX_HUD.h"

namespace {
namespace KX_HUD_PullOutSelector_test_scope {

constexpr float kFrame = 1.0f / 60.0f;

// A bar of four items whose presses and hidden items a test sets; icons are not loaded, so each item is
// 4 units long (the gap) and the bar 12 + 4 per shown item.
class TestSelector : public KX_HUD_PullOutSelector {
public:
    static constexpr int32_t kItems[4] = {10, 11, 12, 13};
    explicit TestSelector(KX_HUD* hud) : KX_HUD_PullOutSelector(hud, kItems, 4) {}
    bool ShouldHideItem(int32_t item) override { return m_abHidden[item]; }
    void SelectItem(int32_t item) override { m_iSelected = item; }
    bool GetSelectPressed() override { return false; }
    bool GetNextItemPressed() override { return m_bNext; }
    bool GetPrevItemPressed() override { return false; }
    KX_HUD_TILE GetItemIcon(int32_t /*item*/) const override { return KX_HUD_System::kNoTile; }
    bool m_abHidden[4] = {};
    bool m_bNext = false;
    int32_t m_iSelected = -1;
};

class PullOutSelector : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Timers::s_fFrameTime = kFrame;
        Tavik_Timers::s_fGameTime = kFrame;
        m_xHUD.SetProfileWithoutOwner(&m_xProfile);
    }
    void Press() {
        m_xSelector.m_bNext = true;
        m_xSelector.Update();
        m_xSelector.m_bNext = false;
    }
    void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            m_xSelector.Update();
        }
    }
    KX_PlayerProfile m_xProfile{0, false};
    KX_HUD m_xHUD;
    TestSelector m_xSelector{&m_xHUD};
};

TEST_F(PullOutSelector, NextOpensTheBarThenMovesTheHighlight) {
    Press();
    EXPECT_EQ(m_xSelector.GetHighlightedItem(), 0) << "opening does not move the highlight";
    EXPECT_GT(m_xSelector.GetSizeSpeed(), 0.0f);
    Frames(6);  // at most 0.1 s to open
    EXPECT_TRUE(m_xSelector.IsFullyOpen());
    EXPECT_EQ(m_xSelector.GetCurrentSize(), 12.0f + 4 * 4.0f);
    Press();
    EXPECT_EQ(m_xSelector.GetHighlightedItem(), 1);
    m_xSelector.m_abHidden[2] = true;
    Press();
    EXPECT_EQ(m_xSelector.GetHighlightedItem(), 3) << "hidden items are stepped over";
}

TEST_F(PullOutSelector, IdleForOneAndAHalfSecondsSelectsButNeverWhilePaused) {
    Press();
    Frames(6);
    Tavik_Timers::s_fGameTime = 0.0f;  // paused
    Frames(200);
    EXPECT_EQ(m_xSelector.m_iSelected, -1);
    EXPECT_TRUE(m_xSelector.IsOpen());
    Tavik_Timers::s_fGameTime = kFrame;
    Frames(80);  // with the 6 frames of opening: 1.43 s since the press
    EXPECT_EQ(m_xSelector.m_iSelected, -1);
    Frames(6);  // past 1.5 s of game time
    EXPECT_EQ(m_xSelector.m_iSelected, 0);
    Frames(4);
    EXPECT_FALSE(m_xSelector.IsOpen());
}

TEST_F(PullOutSelector, AnItemVanishingWhileOpenShrinksTheBar) {
    Press();
    Frames(6);
    ASSERT_EQ(m_xSelector.GetCurrentSize(), 28.0f);
    m_xSelector.m_abHidden[1] = true;
    Frames(6);
    EXPECT_EQ(m_xSelector.GetCurrentSize(), 24.0f);
    EXPECT_TRUE(m_xSelector.IsOpen());
}

TEST_F(PullOutSelector, TheChipMenuClosesAnOpenBar) {
    Press();
    Frames(6);
    m_xHUD.OpenBiochipMenu();
    m_xSelector.Update();
    EXPECT_TRUE(m_xSelector.IsClosing());
    m_xHUD.ExitBiochipMenu();
}

TEST(PullOutSelectorFlags, FollowTheReferenceCorner) {
    KX_HUD hud;
    ASSERT_NE(hud.GetGrenadeSelector(), nullptr);
    ASSERT_NE(hud.GetWeaponSelector(), nullptr);
    EXPECT_EQ(hud.GetGrenadeSelector()->GetRenderFlags(true), 0xA00Cu);
    EXPECT_EQ(hud.GetWeaponSelector()->GetRenderFlags(false), 0xA021u);
    EXPECT_TRUE(hud.GetGrenadeSelector()->IsHorizontal());
    EXPECT_FALSE(hud.GetWeaponSelector()->IsHorizontal());
    EXPECT_FALSE(hud.IsPullOutMenuActive());
}

}  // namespace KX_HUD_PullOutSelector_test_scope
}  // namespace
