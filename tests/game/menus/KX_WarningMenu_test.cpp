// The modal dialog and the message box as the front end drives them: buttons per dialog type, the answer
// handed back to the asking page once, and the message box pushed, raised, hidden and closing itself.
#include "game/menus/KX_WarningMenu.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_MessageBoxMenu.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tests/game/menus/WidgetTestSupport.h"

namespace {
namespace KX_WarningMenu_test_scope {

// A standard page (outside the page table) that records the answers it is given.
class AskingPage : public KX_StdMenuBase {
public:
    // The id is the page count, which no table entry has, so TopPage() gives -1 while this page is
    // on top.
    AskingPage() : KX_StdMenuBase(static_cast<KX_MenuPageID>(KX_MENUPAGE_COUNT), nullptr, false) {}
    // Answers are kept in order of arrival as (dialog id, result), where 1 stands for accepted and
    // 0 for cancelled. Keeping them all, and not just the last, lets a test notice an answer given
    // twice.
    bool DialogReturn(uint32_t dialogId, uint32_t result) override {
        m_axAnswers.emplace_back(dialogId, result);
        return true;
    }
    std::vector<std::pair<uint32_t, uint32_t>> m_axAnswers;
};

// Puts an active AskingPage on the layer stack, so that a dialog or box has a page to lie over and
// to answer. Tests then run frames until a wanted state is reached instead of counting the frames
// of a transition.
class DialogTest : public menus_test::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        // The common group has to be requested before GetPage is asked for the warning page, which
        // the tests use through m_pxWarning.
        KX_Menus::RequestMenuGroups(KX_Menus::kGroupCommon);
        m_pxWarning = static_cast<KX_WarningMenu*>(KX_Menus::GetPage(KX_MENUPAGE_WARNING));
        ASSERT_NE(m_pxWarning, nullptr);
        ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xAsker));
        // Waiting here keeps the asker's own transition out of what the tests observe.
        ASSERT_TRUE(FramesUntil([this] { return m_xAsker.m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
    }
    void TearDown() override {
        MenusTest::TearDown();
        // The dialog's data is static and can still point at m_xAsker, which is destroyed with the
        // fixture. Clearing it here, and the box's data below, keeps one test's asker, texts and
        // functions from reaching the next.
        KX_WarningMenu::SetData(nullptr, KX_DIALOG_NONE, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
        KX_Menus::s_xMessageBoxMenu.SetData(nullptr, nullptr);
    }

    // Being on top is not enough: the dialog must also have finished coming in before a test
    // presses a button.
    bool WarningIsUp() const {
        return TopPage() == KX_MENUPAGE_WARNING && m_pxWarning->m_ePhase == TAVIK_MENULAYER_ACTIVE;
    }
    // Asks whether the box is anywhere on the stack, not whether it is on top. It is static, so
    // the waiting lambdas need not capture the fixture.
    static bool BoxIsUp() {
        return Tavik_MenuSystem::IsCurrentLayer(&KX_Menus::s_xMessageBoxMenu) &&
               KX_Menus::s_xMessageBoxMenu.m_ePhase == TAVIK_MENULAYER_ACTIVE;
    }
    // Presses the primary key for one frame on the button the device has selected.
    void Press() {
        // The key is released again after the frame, so later frames do not see it held. The
        // dialog need not be gone when this returns, so callers wait for WarningGone().
        m_xDevice.m_bPrimary = true;
        Frame();
        m_xDevice.m_bPrimary = false;
    }
    // True once the layer has left the stack, which is later than the moment it starts to close.
    bool WarningGone() const { return !Tavik_MenuSystem::IsCurrentLayer(m_pxWarning); }

    AskingPage m_xAsker;
    KX_WarningMenu* m_pxWarning = nullptr;
};

TEST_F(DialogTest, YesNoDialogPreselectsNoAndAnswersEachButtonOnce) {
    KX_Menus::ShowModalDialog(&m_xAsker, KX_DIALOG_YES_NO, 7, u"Sure?", nullptr);
    ASSERT_TRUE(FramesUntil([this] { return WarningIsUp(); }));
    EXPECT_TRUE(KX_WarningMenu::s_bActive);
    ASSERT_EQ(m_pxWarning->GetNumExtraButtons(), 2u);
    KX_StdMenuElement_TextButton* yes = m_pxWarning->GetExtraButton(0);
    KX_StdMenuElement_TextButton* no = m_pxWarning->GetExtraButton(1);
    EXPECT_FLOAT_EQ(yes->GetCentrePos()->x, 0.4f);
    EXPECT_FLOAT_EQ(no->GetCentrePos()->x, 0.6f);
    EXPECT_FLOAT_EQ(no->GetCentrePos()->y, KX_WarningMenu::kButtonY);
    // The second button, No, is selected from the start, so the plain Press below must answer 0.
    EXPECT_EQ(m_pxWarning->m_apxSelectedElement[0], no);

    Press();
    ASSERT_TRUE(FramesUntil([this] { return WarningGone(); }));
    EXPECT_EQ(m_xAsker.m_axAnswers, (std::vector<std::pair<uint32_t, uint32_t>>{{7u, 0u}}));
    EXPECT_FALSE(KX_WarningMenu::s_bActive);
    EXPECT_EQ(KX_WarningMenu::s_pxCallingMenu, nullptr);
    // Further frames would bring a second answer to light if the dialog reported more than once.
    Frames(4);
    EXPECT_EQ(m_xAsker.m_axAnswers.size(), 1u);

    // Reopened, the dialog builds its buttons afresh and the other one accepts.
    KX_Menus::ShowModalDialog(&m_xAsker, KX_DIALOG_YES_NO, 8, u"Really?", nullptr);
    ASSERT_TRUE(FramesUntil([this] { return WarningIsUp(); }));
    ASSERT_EQ(m_pxWarning->GetNumExtraButtons(), 2u);
    // The selection is moved to Yes in slot 0, the same slot that held the preselected No, so this
    // Press answers 1.
    m_pxWarning->SetSelectedItem(m_pxWarning->GetExtraButton(0), 0);
    Press();
    ASSERT_TRUE(FramesUntil([this] { return WarningGone(); }));
    ASSERT_EQ(m_xAsker.m_axAnswers.size(), 2u);
    EXPECT_EQ(m_xAsker.m_axAnswers[1], (std::pair<uint32_t, uint32_t>{8u, 1u}));
    // The asker is on top again, and as it has no entry in the page table the page id is -1.
    EXPECT_EQ(TopPage(), -1);
    EXPECT_EQ(Tavik_MenuSystem::GetLayer(0), &m_xAsker);
}

// One row of the table: the dialog type, the item chosen, whether that ends the dialog and with
// what answer. The answer is compared only when finishes is true, so the 0 in the other rows
// carries no meaning.
struct AnswerCase {
    const char* name;
    KX_DIALOG_TYPE type;
    uint32_t item;
    bool finishes;
    uint32_t answer;
};

class DialogAnswerTest : public DialogTest, public ::testing::WithParamInterface<AnswerCase> {};

// Calls DoItemAction directly on a dialog that was never pushed, so no frames or button presses
// are involved. IsFinished is handed in as the return test and then asked by hand, and
// s_uReturnData holds the answer. DoItemAction returns true even for an item that the type
// ignores.
TEST_P(DialogAnswerTest, ItemAnswersByDialogType) {
    const AnswerCase& c = GetParam();
    KX_WarningMenu::SetData(&m_xAsker, c.type, 1, u"?", KX_WarningMenu::IsFinished, u"T", nullptr, nullptr);
    EXPECT_TRUE(m_pxWarning->DoItemAction(c.item));
    EXPECT_EQ(KX_WarningMenu::IsFinished(), c.finishes);
    if (c.finishes) {
        EXPECT_EQ(KX_WarningMenu::s_uReturnData, c.answer);
    }
}

// The two-button rows go by odd and even: item 3 accepts with 1, item 2 cancels with 0. The
// one-button rows show that the item of the absent button does nothing. The case names become part
// of the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Types, DialogAnswerTest,
                         ::testing::Values(AnswerCase{"OkIgnoresCancel", KX_DIALOG_OK, 0, false, 0},
                                           AnswerCase{"OkAccepts", KX_DIALOG_OK, 1, true, 1},
                                           AnswerCase{"CancelIgnoresAccept", KX_DIALOG_CANCEL, 1, false, 0},
                                           AnswerCase{"CancelCancels", KX_DIALOG_CANCEL, 0, true, 0},
                                           AnswerCase{"AcceptCancelOddAccepts", KX_DIALOG_ACCEPT_CANCEL, 3, true, 1},
                                           AnswerCase{"YesNoEvenCancels", KX_DIALOG_YES_NO, 2, true, 0},
                                           AnswerCase{"UnknownTypeIgnoresAll", static_cast<KX_DIALOG_TYPE>(9), 1, false,
                                                      0}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, OneButtonDialogsPreselectTheirOnlyButton) {
    // Both rounds use the same page and the same dialog id, so each must be gone before the next
    // is shown. The results alone tell them apart: OK gives (3, 1), then Cancel gives (3, 0).
    for (KX_DIALOG_TYPE type : {KX_DIALOG_OK, KX_DIALOG_CANCEL}) {
        KX_Menus::ShowModalDialog(&m_xAsker, type, 3, u"Note", u"Title");
        ASSERT_TRUE(FramesUntil([this] { return WarningIsUp(); })) << type;
        ASSERT_EQ(m_pxWarning->GetNumExtraButtons(), 1u) << type;
        EXPECT_FLOAT_EQ(m_pxWarning->GetExtraButton(0)->GetCentrePos()->x, 0.5f) << type;
        EXPECT_EQ(m_pxWarning->m_apxSelectedElement[0], m_pxWarning->GetExtraButton(0)) << type;
        Press();
        ASSERT_TRUE(FramesUntil([this] { return WarningGone(); })) << type;
    }
    EXPECT_EQ(m_xAsker.m_axAnswers, (std::vector<std::pair<uint32_t, uint32_t>>{{3u, 1u}, {3u, 0u}}));
}

TEST_F(DialogTest, MissingTitleTakesTheStandardOneAndTheConsoleAddsNoText) {
    KX_Menus::ShowModalDialog(&m_xAsker, KX_DIALOG_OK, 0, u"Note", nullptr);
    // This compares pointers, not characters: the title must be the very string the language table
    // returns.
    EXPECT_EQ(KX_WarningMenu::s_wszTitle, Tavik_LocalisedText::GetString(KX_WarningMenu::kDefaultTitleString));
    EXPECT_EQ(KX_WarningMenu::s_wszMessageLow, nullptr);
    // The flag is raised by the request itself, before a frame has run, and is down again by the
    // time the dialog is up.
    EXPECT_TRUE(KX_WarningMenu::s_bChanged);
    ASSERT_TRUE(FramesUntil([this] { return WarningIsUp(); }));
    EXPECT_FALSE(KX_WarningMenu::s_bChanged);
}

TEST_F(DialogTest, AReturnTestOtherThanTheAnswerCountsAsAccepted) {
    // Being static, the flag can be read by a lambda that captures nothing. It is set to false
    // separately because the initialiser runs only once per process, while the test can be
    // repeated.
    static bool s_bReady = false;
    s_bReady = false;
    KX_WarningMenu::SetData(
        &m_xAsker, KX_DIALOG_NONE, 5, u"Working", [] { return s_bReady; }, u"T", &KX_WarningMenu::s_xDefaultAction,
        nullptr);
    KX_Menus::SendMenuAction(TAVIK_MENUACTION_PUSH, &m_xAsker, m_pxWarning);
    ASSERT_TRUE(FramesUntil([this] { return WarningIsUp(); }));
    // This type has no buttons, so the dialog can end only through its return test.
    EXPECT_EQ(m_pxWarning->GetNumExtraButtons(), 0u);
    Frames(3);
    EXPECT_TRUE(WarningIsUp());
    s_bReady = true;
    ASSERT_TRUE(FramesUntil([this] { return WarningGone(); }));
    // No button supplied a result, yet the asker is told 1 once the test passes.
    EXPECT_EQ(m_xAsker.m_axAnswers, (std::vector<std::pair<uint32_t, uint32_t>>{{5u, 1u}}));
}

TEST_F(DialogTest, CancelActionIsSentOnceForACancelAnswer) {
    static int s_iCancels = 0;
    s_iCancels = 0;
    // A captureless lambda that counts its calls stands in for the cancel action. It is static so
    // that the pointer handed to SetData stays valid after the test body ends.
    static const Tavik_MenuAction s_xCountCancel{.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION,
                                                 .m_pfnLayerFunction = [](Tavik_MenuLayer*, uint32_t) {
                                                     ++s_iCancels;
                                                     return true;
                                                 }};
    // Of the last two arguments the return action is null and the cancel action is the counter.
    // The test of the answer and the closing of the dialog are thus seen apart.
    KX_WarningMenu::SetData(&m_xAsker, KX_DIALOG_YES_NO, 2, u"?", nullptr, u"T", nullptr, &s_xCountCancel);
    KX_Menus::SendMenuAction(TAVIK_MENUACTION_PUSH, &m_xAsker, m_pxWarning);
    ASSERT_TRUE(FramesUntil([this] { return WarningIsUp(); }));
    Press();
    // The dialog stays up through these frames, so a cancel sent on every frame would raise the
    // count above 1.
    Frames(3);
    EXPECT_EQ(s_iCancels, 1);
    // Without a return action nothing closes the dialog: it waits for whoever sent the cancel.
    EXPECT_TRUE(WarningIsUp());
    EXPECT_TRUE(KX_WarningMenu::s_bReturning);
}

TEST_F(DialogTest, DialogWithoutAnAskerClosesQuietly) {
    KX_Menus::ShowModalDialog(nullptr, KX_DIALOG_OK, 0, u"Note", nullptr);
    ASSERT_TRUE(FramesUntil([this] { return WarningIsUp(); }));
    Press();
    ASSERT_TRUE(FramesUntil([this] { return WarningGone(); }));
    // The fixture's page lies under the dialog but did not ask for it, so it must not be given the
    // answer.
    EXPECT_TRUE(m_xAsker.m_axAnswers.empty());
}

// ---- The message box -----------------------------------------------------------------------------------------

TEST_F(DialogTest, ADialogHidesTheMessageBoxAtOnce) {
    KX_Menus::ShowMessageBox(&m_xAsker, u"Please wait", nullptr);
    ASSERT_TRUE(FramesUntil([] { return BoxIsUp(); }));
    EXPECT_TRUE(KX_Menus::s_xMessageBoxMenu.IsShown());

    KX_Menus::ShowModalDialog(&m_xAsker, KX_DIALOG_OK, 0, u"Note", nullptr);
    // Checked before a frame has run: the box is hidden and its phase closed within the
    // ShowModalDialog call. Its layer leaves the stack with the next frame.
    EXPECT_FALSE(KX_Menus::s_xMessageBoxMenu.IsShown());
    EXPECT_EQ(KX_Menus::s_xMessageBoxMenu.m_ePhase, static_cast<uint32_t>(TAVIK_MENULAYER_CLOSED));
    Frame();
    EXPECT_FALSE(Tavik_MenuSystem::IsCurrentLayer(&KX_Menus::s_xMessageBoxMenu));
    ASSERT_TRUE(FramesUntil([this] { return WarningIsUp(); }));
}

TEST_F(DialogTest, ShowingTheBoxAgainOnlyRaisesItWithTheNewText) {
    KX_Menus::ShowMessageBox(&m_xAsker, u"First", nullptr);
    ASSERT_TRUE(FramesUntil([] { return BoxIsUp(); }));
    AskingPage above;
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&above));
    Frame();
    ASSERT_EQ(Tavik_MenuSystem::GetLayer(0), &above);
    // Taken with the box already on the stack, so an equal count afterwards proves that it was
    // moved and not pushed a second time.
    const uint32_t layers = Tavik_MenuSystem::GetNumCurrentLayers();

    KX_Menus::ShowMessageBox(&above, u"Second", nullptr);
    // No frame lies between the call and this check, so the raise and the new text take effect at
    // once.
    EXPECT_EQ(Tavik_MenuSystem::GetLayer(0), &KX_Menus::s_xMessageBoxMenu);
    EXPECT_EQ(Tavik_MenuSystem::GetNumCurrentLayers(), layers);
    EXPECT_EQ(std::u16string(KX_Menus::s_xMessageBoxMenu.m_pwszText), u"Second");
    EXPECT_EQ(KX_Menus::s_xMessageBoxMenu.m_ePhase, static_cast<uint32_t>(TAVIK_MENULAYER_ACTIVE));
    // The stack holds a pointer to the local page above, so the layers must be closed before it
    // goes out of scope.
    menu_test::CloseEverything();
}

TEST_F(DialogTest, BoxWhoseTestPassesAtItsFirstActiveFrameStartsLeavingThen) {
    // The test passes whenever it is asked, so the box still being shown once active means it was
    // not asked during the transition in.
    KX_Menus::ShowMessageBox(&m_xAsker, u"Gone soon", [] { return true; });
    // While it comes in the test is not asked.
    ASSERT_TRUE(FramesUntil([] { return BoxIsUp(); }));
    EXPECT_TRUE(KX_Menus::s_xMessageBoxMenu.IsShown());
    Frame();
    EXPECT_FALSE(KX_Menus::s_xMessageBoxMenu.IsShown());
    EXPECT_EQ(KX_Menus::s_xMessageBoxMenu.m_ePhase, static_cast<uint32_t>(TAVIK_MENULAYER_TRANSITION_OUT));
    ASSERT_TRUE(FramesUntil([] { return !Tavik_MenuSystem::IsCurrentLayer(&KX_Menus::s_xMessageBoxMenu); }));
    // Once the box has left the stack its inner frame is released and the pointer is null.
    EXPECT_EQ(KX_Menus::s_xMessageBoxMenu.m_pxInnerFrame, nullptr);
}

TEST_F(DialogTest, HideWithoutHasteLeavesWithTheTransition) {
    KX_Menus::ShowMessageBox(&m_xAsker, u"Busy", nullptr);
    ASSERT_TRUE(FramesUntil([] { return BoxIsUp(); }));
    KX_Menus::s_xMessageBoxMenu.Hide(false);
    // Hide(false) drops the shown state at once, but the phase moves to the transition out only
    // with the next frame. This differs from the immediate closing that a dialog causes.
    EXPECT_FALSE(KX_Menus::s_xMessageBoxMenu.IsShown());
    Frame();
    EXPECT_EQ(KX_Menus::s_xMessageBoxMenu.m_ePhase, static_cast<uint32_t>(TAVIK_MENULAYER_TRANSITION_OUT));
    ASSERT_TRUE(FramesUntil([] { return !Tavik_MenuSystem::IsCurrentLayer(&KX_Menus::s_xMessageBoxMenu); }));
    EXPECT_EQ(Tavik_MenuSystem::GetLayer(0), &m_xAsker);
}

// ---- Drawing the message box --------------------------------------------------------------------------------------

class MessageBoxDrawingTest : public widget_test::WidgetTest {
protected:
    // Each border tile gets its own texture number, so the logged quads can be sorted by piece
    // with WithTexture.
    static constexpr int32_t kCornerTexture = 11;
    static constexpr int32_t kEdgeTexture = 12;
    static constexpr int32_t kJointTexture = 13;
    static constexpr int32_t kCentreTexture = 14;

    void SetUp() override {
        WidgetTest::SetUp();
        widget_test::AddTile(KX_MessageBoxMenu::kCornerTile, kCornerTexture);
        widget_test::AddTile(KX_MessageBoxMenu::kEdgeTile, kEdgeTexture);
        widget_test::AddTile(KX_MessageBoxMenu::kJointTile, kJointTexture);
        widget_test::AddTile(KX_MessageBoxMenu::kCentreTile, kCentreTexture);
        // The box is not put on the layer stack here, so the steps a frame would take are done by
        // hand: text, activation, active phase, one Update. The alpha is set after Update, so it
        // is what Render finds.
        m_rBox.SetData(u"Hi", nullptr);
        ASSERT_TRUE(m_rBox.OnActivate());
        m_rBox.m_ePhase = TAVIK_MENULAYER_ACTIVE;
        m_rBox.Update();
        m_rBox.m_fAlpha = 1.0f;
    }
    void TearDown() override {
        // The box is a static object shared with other tests, so it is deactivated, marked closed
        // and emptied again before the base tears down.
        m_rBox.OnDeactivate();
        m_rBox.m_ePhase = TAVIK_MENULAYER_CLOSED;
        m_rBox.SetData(nullptr, nullptr);
        WidgetTest::TearDown();
    }

    KX_MessageBoxMenu& m_rBox = KX_Menus::s_xMessageBoxMenu;
};

TEST_F(MessageBoxDrawingTest, BorderRowsFrameTheInnerFrameAndMeetAtTheCentrePiece) {
    // The log has to exist before Render, as it records the quads drawn during its lifetime.
    widget_test::QuadLog quads;
    m_rBox.Render();

    // The inner frame (0.15, 0.4)-(0.85, 0.6) grown by 0.04 across and 0.01 down.
    const std::vector<widget_test::Drawn> corners = quads.WithTexture(kCornerTexture);
    ASSERT_EQ(corners.size(), 4u);
    // The growth is the total for both sides. Across, 0.15 - 0.02 = 0.13 and 0.85 + 0.02 = 0.87;
    // down, 0.4 - 0.005 = 0.395 and 0.6 + 0.005 = 0.605. A corner is 0.05 wide, so the first ends
    // at 0.18.
    EXPECT_NEAR(corners[0].Left(), 0.13f, 1e-4f);
    EXPECT_NEAR(corners[0].Right(), 0.18f, 1e-4f);
    EXPECT_NEAR(corners[0].Top(), 0.395f, 1e-3f);
    EXPECT_NEAR(corners[0].Bottom(), 0.445f, 1e-3f);
    EXPECT_NEAR(corners[1].Right(), 0.87f, 1e-4f);
    EXPECT_TRUE(corners[1].MirroredLeftToRight());
    EXPECT_FALSE(corners[1].MirroredTopToBottom());
    EXPECT_NEAR(corners[2].Bottom(), 0.605f, 1e-3f);
    EXPECT_TRUE(corners[2].MirroredTopToBottom());

    const std::vector<widget_test::Drawn> edges = quads.WithTexture(kEdgeTexture);
    const std::vector<widget_test::Drawn> joints = quads.WithTexture(kJointTexture);
    const std::vector<widget_test::Drawn> centres = quads.WithTexture(kCentreTexture);
    // Each of the two rows has an edge and a joint on either side of one centre piece, which makes
    // four, four and two.
    ASSERT_EQ(edges.size(), 4u);
    ASSERT_EQ(joints.size(), 4u);
    ASSERT_EQ(centres.size(), 2u);
    // Corner, edge and joint run without a gap into the centre piece on both sides.
    EXPECT_NEAR(edges[0].Left(), corners[0].Right(), 1e-4f);
    EXPECT_NEAR(joints[0].Left(), edges[0].Right(), 1e-4f);
    // The centre piece is 0.05 wide around 0.5, so the left joint ends at 0.475 and the right one
    // starts at 0.525.
    EXPECT_NEAR(joints[0].Right(), 0.475f, 1e-4f);
    EXPECT_NEAR(joints[1].Left(), 0.525f, 1e-4f);
    EXPECT_NEAR(edges[1].Right(), corners[1].Left(), 1e-4f);
    EXPECT_NEAR(centres[0].Left(), 0.475f, 1e-4f);
    EXPECT_NEAR(centres[0].Right(), 0.525f, 1e-4f);
    for (const widget_test::Drawn& piece : corners) {
        EXPECT_EQ(piece.colour, KX_MessageBoxMenu::kBorderColour);
    }

    // A dark backdrop behind the page rectangle, and the text.
    const std::vector<widget_test::Drawn> plain = quads.WithTexture(-1);
    ASSERT_FALSE(plain.empty());
    // The backdrop is the first of the quads with texture -1, so it lies beneath those drawn after
    // it. It covers the inner rectangle, not the grown border.
    EXPECT_EQ(plain[0].colour, 0xAA000000u);
    EXPECT_NEAR(plain[0].Left(), 0.15f, 1e-3f);
    EXPECT_NEAR(plain[0].Bottom(), 0.6f, 1e-3f);
    EXPECT_EQ(quads.Text(), u"Hi");
}

TEST_F(MessageBoxDrawingTest, NothingIsDrawnWithoutAText) {
    m_rBox.SetData(u"", nullptr);
    widget_test::QuadLog quads;
    m_rBox.Render();
    // Not a single quad is logged, so the backdrop and the border are left out along with the
    // text.
    EXPECT_TRUE(quads.m_axQuads.empty());
}

}  // namespace KX_WarningMenu_test_scope
}  // namespace
