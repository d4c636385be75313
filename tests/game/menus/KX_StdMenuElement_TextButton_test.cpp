/*
 * Drives a single text button through input, typing, drawing and layout, and checks what it
 * changes, returns and draws. The base fixture puts the button on a list page and gives it an
 * option record, which the tests point at their own local variables, and a click action that only
 * adds to a static counter. Tests set the device state or the static key arrays, then call
 * HandleInput, which edits values and starts or ends an edit, or Update, which takes typed
 * letters. What Render draws is read back from a quad log. The counter and the key arrays outlive
 * a test, so the fixture clears them.
 */
#include "game/menus/KX_StdMenuElement_TextButton.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/input/Tavik_UserInput.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_ConsoleTextEntry.h"
#include "game/menus/KX_MenuElement_InnerFrame.h"
#include "game/menus/KX_MenuOption.h"
#include "tests/game/menus/WidgetTestSupport.h"

namespace {
namespace KX_StdMenuElement_TextButton_test_scope {

using widget_test::Drawn;
using widget_test::ListPage;
using widget_test::QuadLog;

// The table rows below depend on this point: y 0.5 is the height at which their pointer hits the
// row, and x 0.3 is the start of the slider's track.
constexpr Tavik_Vector_2 kButtonCentre{0.3f, 0.5f};
// Render draws nothing for a button without a clip rectangle, so the fixture supplies one that
// cuts nothing off.
constexpr Tavik_Bounding_Rectangle kWholeScreen{0.0f, 0.0f, 1.0f, 1.0f};

// A button on a list page whose click action counts the times it is sent.
class TextButtonTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The counter is static and would otherwise carry its count over from the previous test.
        s_iActionsSent = 0;
        m_xAction.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION;
        m_xAction.m_pfnLayerFunction = &CountAction;
        // The option holds its own copy of the action, while the button is given a pointer to the
        // fixture's. A test can therefore clear the option's type to make it unselectable and
        // leave the click action as it was.
        m_xOption.m_xAction = m_xAction;
        m_xButton.SetParentMenu(&m_xPage);
        m_xButton.SetOption(&m_xOption);
        m_xButton.SetClickAction(&m_xAction);
        m_xButton.SetCentrePos(kButtonCentre);
        m_xButton.SetClipRect(&kWholeScreen);
    }
    void TearDown() override {
        // The two confirm keys are cleared by name, so this does not depend on where they lie
        // relative to the bound of the loop below.
        for (uint32_t key : {KX_StdMenuElement_TextButton::kTextConfirmKey,
                             KX_StdMenuElement_TextButton::kTextConfirmKeyAlt}) {
            Tavik_UserInput::CurrentInput[key] = 0;
        }
        // Both arrays are reset, since a key left down here would still be down when the next test
        // starts.
        for (uint32_t key = 0; key < TAVIK_KEYID_CONTROLLER_BASE; ++key) {
            Tavik_UserInput::CurrentInput[key] = 0;
            Tavik_UserInput::PreviousInput[key] = 0;
        }
        WidgetTest::TearDown();
    }

    // Static, because the action stores a plain function pointer and has no fixture object to pass
    // along; the count has to be static for the same reason.
    static bool CountAction(Tavik_MenuLayer* /*caller*/, uint32_t /*parameter*/) {
        ++s_iActionsSent;
        return true;
    }
    // Up in the previous frame and down in this one makes the key a fresh press rather than one
    // being held.
    static void PressKey(uint32_t key) {
        Tavik_UserInput::PreviousInput[key] = 0;
        Tavik_UserInput::CurrentInput[key] = 1;
    }
    // Clearing both arrays between two PressKey calls leaves the second key as the only one down,
    // so the first is not taken for a new press again.
    static void ReleaseKeys() {
        for (uint32_t key = 0; key < TAVIK_KEYID_CONTROLLER_BASE; ++key) {
            Tavik_UserInput::CurrentInput[key] = 0;
            Tavik_UserInput::PreviousInput[key] = 0;
        }
    }
    // For a text entry the option's maximum is the buffer's size in char16_t units, with the
    // terminator included: a capacity of 4 takes three typed letters. The option keeps the
    // caller's pointer, so the buffer must last as long as the button uses it.
    void MakeTextEntry(char16_t* buffer, uint32_t capacity) {
        m_xOption.m_uKind = KX_MENUOPTION_TEXT_ENTRY;
        m_xOption.m_pValue = buffer;
        m_xOption.m_uMaximum = capacity;
    }

    static inline int s_iActionsSent = 0;
    // Members are destroyed in reverse order, so the button goes first, before the option, action
    // and page it was given pointers to.
    ListPage m_xPage;
    Tavik_MenuAction m_xAction{};
    KX_MenuOption m_xOption;
    KX_StdMenuElement_TextButton m_xButton;
};

// ---- Editing values --------------------------------------------------------------------------------

struct InputCase {
    const char* name;
    bool pointer;
    uint32_t kind;
    uint32_t flags;
    // False clears the action type in the option record, which makes the option unselectable.
    bool selectable;
    // The highest value allowed, itself included: a maximum of 4 gives the values 0 to 4.
    uint32_t maximum;
    // For a toggle, zero stands for false and anything else for true.
    uint32_t value;
    Tavik_Vector_2 vector;  // pushed direction, or pointer position
    bool held;
    bool pressed;
    uint32_t expectedValue;
    // What HandleInput returns. It is separate from whether the value changed: a stepper pushed
    // against its end uses the input but sends no action.
    bool expectedUsed;
    int expectedActions;
    // Also true during a slider drag, not just while text is being typed.
    bool expectedEditing;
};

constexpr uint32_t kStepper = KX_MENUOPTION_NUMERIC;
constexpr uint32_t kWrap = KX_MENUOPTION_FLAG_WRAP;
// A slider is not a kind of its own but a numeric option with this flag, so its rows use kStepper
// as the kind.
constexpr uint32_t kSlider = KX_MENUOPTION_FLAG_SLIDER;
// The slider's track runs from the button's left edge (its centre: the button has no label) to x 0.79.
constexpr float kTrackMiddle = 0.3f + 0.5f * (0.79f - 0.3f);
// Inside the button's row (which answers from the centred row's left edge to the page's right edge).
constexpr Tavik_Vector_2 kOnRow{0.6f, 0.5f};

const InputCase kInputCases[] = {
    {"StepperLeftAtZeroStaysButIsUsed", false, kStepper, 0, true, 4, 0, {-1, 0}, false, false, 0, true, 0, false},
    {"StepperLeftAtZeroWrapsToMaximum", false, kStepper, kWrap, true, 4, 0, {-1, 0}, false, false, 4, true, 1, false},
    {"StepperRightAtMaximumStays", false, kStepper, 0, true, 4, 4, {1, 0}, false, false, 4, true, 0, false},
    {"StepperRightAtMaximumWrapsToZero", false, kStepper, kWrap, true, 4, 4, {1, 0}, false, false, 0, true, 1, false},
    {"StepperRightStepsUp", false, kStepper, 0, true, 4, 1, {1, 0}, false, false, 2, true, 1, false},
    {"StepperLeftFromBeyondRangeLandsOnMaximum", false, kStepper, 0, true, 4, 9, {-1, 0}, false, false, 4, true, 1,
     false},
    {"StepperIgnoresVerticalMoves", false, kStepper, 0, true, 4, 1, {0, 1}, false, false, 1, false, 0, false},
    {"ChoiceLeftStepsDown", false, KX_MENUOPTION_CHOICE, 0, true, 4, 2, {-1, 0}, false, false, 1, true, 1, false},
    {"SliderDraggedPastTrackEndClampsToMaximum", true, kStepper, kSlider, true, 10, 3, {0.95f, 0.5f}, true, false, 10,
     true, 1, true},
    {"SliderDraggedLeftOfButtonClampsToZero", true, kStepper, kSlider, true, 10, 3, {0.1f, 0.5f}, true, false, 0, true,
     1, true},
    {"SliderDraggedToTrackMiddle", true, kStepper, kSlider, true, 10, 3, {kTrackMiddle, 0.5f}, true, false, 5, true, 1,
     true},
    {"SliderHeldWithoutChangeIsNotUsed", true, kStepper, kSlider, true, 10, 5, {kTrackMiddle, 0.5f}, true, false, 5,
     false, 0, true},
    {"SliderReleasedEndsTheDrag", true, kStepper, kSlider, true, 10, 3, {0.95f, 0.5f}, false, false, 3, false, 0,
     false},
    {"PointerPressStepsUp", true, kStepper, 0, true, 3, 1, kOnRow, false, true, 2, true, 1, false},
    {"PointerPressAtMaximumStays", true, kStepper, 0, true, 3, 3, kOnRow, false, true, 3, true, 0, false},
    {"PointerPressAtMaximumWrapsToZero", true, kStepper, kWrap, true, 3, 3, kOnRow, false, true, 0, true, 1, false},
    {"PointerPressOffTheRowIsNotUsed", true, kStepper, 0, true, 3, 1, {0.6f, 0.9f}, false, true, 1, false, 0, false},
    {"ToggleFlipsOnLeft", false, KX_MENUOPTION_TOGGLE, 0, true, 0, 0, {-1, 0}, false, false, 1, true, 1, false},
    {"ToggleFlipsOnRight", false, KX_MENUOPTION_TOGGLE, 0, true, 0, 1, {1, 0}, false, false, 0, true, 1, false},
    {"ToggleWithoutActionIgnoresLeft", false, KX_MENUOPTION_TOGGLE, 0, false, 0, 0, {-1, 0}, false, false, 0, false, 0,
     false},
    {"ToggleFlipsOnPointerPress", true, KX_MENUOPTION_TOGGLE, 0, true, 0, 0, kOnRow, false, true, 1, true, 1, false},
    {"PlainButtonLeavesInputToThePage", false, KX_MENUOPTION_BUTTON, 0, true, 0, 0, {1, 0}, false, true, 0, false, 0,
     false},
};

// Adding the parameter interface here, and not to the fixture, lets the same fixture serve the
// plain tests as well.
class TextButtonInput : public TextButtonTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(TextButtonInput, EditsTheOptionValue) {
    const InputCase& c = GetParam();
    m_xDevice.m_bPointerMode = c.pointer;
    m_xDevice.m_xVector = c.vector;
    m_xDevice.m_bPrimaryHeld = c.held;
    m_xDevice.m_bPrimaryPressed = c.pressed;
    m_xOption.m_uKind = c.kind;
    m_xOption.m_uFlags = c.flags;
    m_xOption.m_uMaximum = c.maximum;
    // The click action still counts, so a row that expects no actions shows that the button held
    // it back.
    if (!c.selectable) {
        m_xOption.m_xAction.m_uType = TAVIK_MENUACTION_NONE;
    }
    // The option's value pointer is untyped, and the button takes it for a bool or a 32-bit number
    // according to the kind. Each kind therefore needs a variable of its real type; a number
    // written through a pointer to the bool would run past it.
    uint32_t number = c.value;
    bool flag = c.value != 0;
    m_xOption.m_pValue = c.kind == KX_MENUOPTION_TOGGLE ? static_cast<void*>(&flag) : static_cast<void*>(&number);

    EXPECT_EQ(m_xButton.HandleInput(0), c.expectedUsed);

    // Reads back the variable the option pointed at, as 0 or 1 for a toggle, so that one column
    // can hold both kinds of result.
    const uint32_t value = c.kind == KX_MENUOPTION_TOGGLE ? (flag ? 1u : 0u) : number;
    EXPECT_EQ(value, c.expectedValue);
    EXPECT_EQ(s_iActionsSent, c.expectedActions);
    EXPECT_EQ(m_xButton.IsEditing(), c.expectedEditing);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextButtonInput, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// The stepper is set up so that a push to the right would take 1 to 2. The first call fails for
// want of a device, the second for want of an option, and the value is checked after both.
TEST_F(TextButtonTest, WithoutOptionOrDeviceNothingIsUsed) {
    uint32_t value = 1;
    m_xOption.m_uKind = kStepper;
    m_xOption.m_uMaximum = 4;
    m_xOption.m_pValue = &value;
    m_xDevice.m_xVector = {1, 0};
    EXPECT_FALSE(m_xButton.HandleInput(1)) << "no device 1";
    m_xButton.SetOption(nullptr);
    EXPECT_FALSE(m_xButton.HandleInput(0));
    EXPECT_EQ(value, 1u);
}

TEST_F(TextButtonTest, DraggedSliderHoldsThePointerWhereverItGoes) {
    uint32_t value = 0;
    m_xOption.m_uKind = kStepper;
    m_xOption.m_uFlags = kSlider;
    m_xOption.m_uMaximum = 10;
    m_xOption.m_pValue = &value;
    m_xDevice.m_bPointerMode = true;
    const Tavik_Vector_2 farAway{0.05f, 0.95f};
    // Checked before the drag to show that the point is outside the button, so that the later hit
    // can only come from the drag.
    EXPECT_FALSE(m_xButton.IsPointInside(farAway));

    m_xDevice.m_bPrimaryHeld = true;
    // On the track, x 0.6 is about 0.61 of the way along, so the value leaves 0. That matters,
    // because a held slider whose value does not change reports the input as unused.
    m_xDevice.m_xVector = {0.6f, 0.5f};
    ASSERT_TRUE(m_xButton.HandleInput(0));
    EXPECT_TRUE(m_xButton.IsPointInside(farAway)) << "the drag keeps the selection";

    m_xDevice.m_bPrimaryHeld = false;
    // Only the end of the drag counts here: with the button up, the hit test goes back to the
    // row's own area.
    m_xButton.HandleInput(0);
    EXPECT_FALSE(m_xButton.IsPointInside(farAway));
}

// ---- Typing text -----------------------------------------------------------------------------------

TEST_F(TextButtonTest, PrimaryPressHandsTheBufferToTheKeyboardPage) {
    char16_t name[16] = u"Ana";
    MakeTextEntry(name, 16);
    // Constructing the page is enough to register it under its id, and its presence is what sends
    // the button down this path instead of typing in place.
    KX_ConsoleTextEntry keyboard;
    ASSERT_EQ(KX_Menus::GetPage(KX_MENUPAGE_TEXT_ENTRY), &keyboard);
    m_xDevice.m_bPrimaryPressed = true;

    EXPECT_TRUE(m_xButton.HandleInput(0));

    ASSERT_EQ(s_axGameActions.size(), 1u);
    EXPECT_EQ(s_axGameActions[0].type, static_cast<uint32_t>(KX_MENUACTION_GOTO_PAGE));
    EXPECT_EQ(s_axGameActions[0].parameter, static_cast<uint32_t>(KX_MENUPAGE_TEXT_ENTRY));
    EXPECT_EQ(s_axGameActions[0].caller, &m_xPage);
    ASSERT_NE(keyboard.GetTextEntry(), nullptr);
    // The keyboard page gets the caller's own buffer, not a copy, along with the layer to return
    // to and the click action to send from there.
    EXPECT_EQ(keyboard.GetTextEntry()->m_pwszBuffer, name);
    EXPECT_EQ(keyboard.GetTextEntry()->m_uCapacity, 16u);
    EXPECT_EQ(keyboard.GetTextEntry()->m_pxReturnLayer, &m_xPage);
    EXPECT_EQ(keyboard.GetTextEntry()->m_pxReturnAction, &m_xAction);
    EXPECT_FALSE(m_xButton.IsEditing()) << "the keyboard page does the typing";
}

TEST_F(TextButtonTest, WithoutKeyboardPageTheTextIsTypedInPlace) {
    char16_t name[8] = u"Ana";
    MakeTextEntry(name, 8);
    m_xDevice.m_bPrimaryPressed = true;

    EXPECT_TRUE(m_xButton.HandleInput(0));
    EXPECT_TRUE(s_axGameActions.empty());
    EXPECT_TRUE(m_xButton.IsEditing());
    EXPECT_EQ(m_xButton.GetCursor(), 3u) << "the cursor starts at the end of the text";

    // The press that opened the edit is released first. The letter is then taken by Update, not
    // HandleInput: it goes in at the cursor, which moves from 3 to 4.
    m_xDevice.Release();
    PressKey('x');
    m_xButton.Update();
    EXPECT_EQ(std::u16string(name), u"Anax");
    EXPECT_EQ(m_xButton.GetCursor(), 4u);
}

TEST_F(TextButtonTest, UnterminatedNameStartsWithTheCursorInsideTheBuffer) {
    // A name read from saved profiles may fill its buffer without a terminator.
    char16_t name[5] = {u'a', u'b', u'c', u'd', u'Z'};
    // The array has five units but the option is told of four, so the last letter is a sentinel
    // just past the end. With four letters and no terminator the cursor is held at 3, the last
    // index in the buffer.
    MakeTextEntry(name, 4);
    m_xDevice.m_bPrimaryPressed = true;

    ASSERT_TRUE(m_xButton.HandleInput(0));
    ASSERT_TRUE(m_xButton.IsEditing());
    EXPECT_EQ(m_xButton.GetCursor(), 3u);

    // The log is created just before Render, so it holds this one drawing; the caret reads back as
    // a bar.
    QuadLog quads;
    m_xButton.Render();
    EXPECT_EQ(quads.Text(), u"abc|d") << "nothing beyond the buffer is shown";
    EXPECT_EQ(name[4], u'Z');
}

// With no room even for a terminator, the edit still opens but nothing may be written. Zero needs
// care because a limit of capacity minus one would wrap round to 4294967295 in 32 unsigned bits.
TEST_F(TextButtonTest, BufferOfCapacityZeroAcceptsNothing) {
    char16_t sentinel[1] = {u'Z'};
    MakeTextEntry(sentinel, 0);
    m_xDevice.m_bPrimaryPressed = true;
    ASSERT_TRUE(m_xButton.HandleInput(0));
    EXPECT_EQ(m_xButton.GetCursor(), 0u);

    m_xDevice.Release();
    PressKey('x');
    m_xButton.Update();
    EXPECT_EQ(sentinel[0], u'Z');
    EXPECT_EQ(m_xButton.GetCursor(), 0u);

    QuadLog quads;
    m_xButton.Render();
    EXPECT_EQ(quads.Text(), u"|") << "only the caret";
}

TEST_F(TextButtonTest, TypingStopsAtTheBufferCapacity) {
    char16_t name[4] = u"ab";
    MakeTextEntry(name, 4);
    // The edit is entered by setting the members directly, which skips the opening press and the
    // choice between the keyboard page and typing in place.
    m_xButton.m_bEditing = true;
    m_xButton.m_uCursor = 2;
    PressKey('c');
    m_xButton.Update();
    ReleaseKeys();
    // Three letters and the terminator now fill the four units, so this one must be dropped
    // without moving the cursor.
    PressKey('d');
    m_xButton.Update();
    EXPECT_EQ(std::u16string(name), u"abc");
    EXPECT_EQ(m_xButton.GetCursor(), 3u);
}

struct EditKeyCase {
    const char* name;
    bool pointer;
    uint32_t key;  // a text key pressed this frame, 0 for none
    bool back;
    bool primary;
    Tavik_Vector_2 vector;
    // False leaves the input to the page, even if the button has just acted on it.
    bool expectedUsed;
    bool expectedEditing;
    int expectedActions;
};

// A vertical push confirms the edit, sends the action and still returns false, so that the same
// push can move the list's selection. In pointer mode the vector is a position, so a sideways or
// vertical value there is no push, and primary and back go on to the page with the edit left open.
const EditKeyCase kEditKeyCases[] = {
    {"EnterConfirms", false, KX_StdMenuElement_TextButton::kTextConfirmKey, false, false, {}, true, false, 1},
    {"SecondConfirmKeyConfirms", false, KX_StdMenuElement_TextButton::kTextConfirmKeyAlt, false, false, {}, true,
     false, 1},
    {"BackCancelsWithoutAction", false, 0, true, false, {}, true, false, 0},
    {"VerticalMoveConfirmsAndLetsTheListMove", false, 0, false, false, {0, 1}, false, false, 1},
    {"SidewaysMoveIsConsumed", false, 0, false, false, {1, 0}, true, true, 0},
    {"PointerPrimaryIsPassedOn", true, 0, false, true, {0.6f, 0.5f}, false, true, 0},
    {"PointerBackIsPassedOn", true, 0, true, false, {0.6f, 0.5f}, false, true, 0},
    {"PointerMoveIsConsumed", true, 0, false, false, {0.6f, 0.5f}, true, true, 0},
};

class TextButtonEditKeys : public TextButtonTest, public ::testing::WithParamInterface<EditKeyCase> {};

TEST_P(TextButtonEditKeys, EndOrKeepTheEdit) {
    const EditKeyCase& c = GetParam();
    char16_t name[8] = u"Ana";
    MakeTextEntry(name, 8);
    m_xButton.m_bEditing = true;
    m_xButton.m_uCursor = 3;
    m_xDevice.m_bPointerMode = c.pointer;
    m_xDevice.m_bBack = c.back;
    m_xDevice.m_bPrimaryPressed = c.primary;
    m_xDevice.m_xVector = c.vector;
    if (c.key != 0) {
        PressKey(c.key);
    }

    EXPECT_EQ(m_xButton.HandleInput(0), c.expectedUsed);
    EXPECT_EQ(m_xButton.IsEditing(), c.expectedEditing);
    EXPECT_EQ(s_iActionsSent, c.expectedActions);
    // Update is not called, so this checks that HandleInput does not itself type a confirm key or
    // alter the text.
    EXPECT_EQ(std::u16string(name), u"Ana");
}

INSTANTIATE_TEST_SUITE_P(Cases, TextButtonEditKeys, ::testing::ValuesIn(kEditKeyCases),
                         [](const ::testing::TestParamInfo<EditKeyCase>& info) { return std::string(info.param.name); });

// ---- Drawing ---------------------------------------------------------------------------------------

class TextButtonDrawing : public TextButtonTest {
protected:
    // The frame is drawn from tiles, which need textures before they can be found in the log. The
    // corners get an id of their own, so that the frame's outline can be measured from them alone.
    void SetUp() override {
        TextButtonTest::SetUp();
        widget_test::AddTile(KX_MenuElement_InnerFrame::kTileCorner, kCornerTexture);
        widget_test::AddTile(KX_MenuElement_InnerFrame::kTileHorizontalEdge, kEdgeTexture);
        widget_test::AddTile(KX_MenuElement_InnerFrame::kTileVerticalEdge, kEdgeTexture);
    }
    static constexpr int32_t kCornerTexture = 301;
    static constexpr int32_t kEdgeTexture = 302;
};

TEST_F(TextButtonDrawing, CaretIsShownAtTheCursor) {
    char16_t name[16] = u"abc";
    MakeTextEntry(name, 16);
    m_xButton.m_bEditing = true;
    // Covers the caret before, inside and after the text; cursor 1 gives "a|bc".
    for (uint32_t cursor : {0u, 1u, 3u}) {
        m_xButton.m_uCursor = cursor;
        QuadLog quads;
        m_xButton.Render();
        const std::u16string text = u"abc";
        EXPECT_EQ(quads.Text(), text.substr(0, cursor) + u"|" + text.substr(cursor)) << "cursor " << cursor;
    }
}

struct EntryFrameCase {
    const char* name;
    const char16_t* text;
    // As a fraction of the screen's width. The short text needs 46 / 640 + 0.04 = 0.1119. The long
    // one has 36 letters, so 376 pixels with the caret, and would need 0.6275, which is cut to
    // 0.46.
    float expectedWidth;
};

// The test font's letters are 10 pixels wide and the caret 16: "abc" with the caret is 46 pixels.
const EntryFrameCase kEntryFrameCases[] = {
    {"ShortTextGetsItsWidthAndPadding", u"abc", 46.0f / 640.0f + 0.04f},
    {"LongTextIsCappedAtTheWidestFrame", u"abcdefghijklmnopqrstuvwxyzabcdefghij", 0.46f},
};

class TextButtonEntryFrame : public TextButtonDrawing, public ::testing::WithParamInterface<EntryFrameCase> {};

TEST_P(TextButtonEntryFrame, FrameEndsAtTheValueColumnEdge) {
    // The copy below writes no terminator. The zeroed array and the limit of 63 letters make sure
    // that one follows the text.
    char16_t name[64] = {};
    std::u16string(GetParam().text).copy(name, 63);
    MakeTextEntry(name, 64);
    m_xButton.m_bEditing = true;
    m_xButton.m_uCursor = 0;

    QuadLog quads;
    m_xButton.Render();
    std::vector<Drawn> corners = quads.WithTexture(kCornerTexture);
    ASSERT_EQ(corners.size(), 4u);
    // Both start at the opposite side of the screen, so the first corner replaces them and the
    // loop ends with the outer edges.
    float left = 1.0f;
    float right = 0.0f;
    for (const Drawn& corner : corners) {
        left = std::min(left, corner.Left());
        right = std::max(right, corner.Right());
    }
    // The right edge stays put and the frame grows to the left: it starts near x 0.708 for the
    // short text and at 0.36 for the long one.
    EXPECT_NEAR(right, 0.82f, 1e-4f);
    EXPECT_NEAR(right - left, GetParam().expectedWidth, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextButtonEntryFrame, ::testing::ValuesIn(kEntryFrameCases),
                         [](const ::testing::TestParamInfo<EntryFrameCase>& info) { return std::string(info.param.name); });

TEST_F(TextButtonDrawing, ToggleShowsItsStateText) {
    // The string table is shared by the whole program and needs its slots before strings can be
    // added. It is shut down at the end so that these two do not reach other tests.
    ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(700));
    ASSERT_TRUE(Tavik_LocalisedText::AddString(KX_StdMenuElement_TextButton::kToggleOnString, u"on"));
    ASSERT_TRUE(Tavik_LocalisedText::AddString(KX_StdMenuElement_TextButton::kToggleOffString, u"off"));
    bool flag = true;
    m_xOption.m_uKind = KX_MENUOPTION_TOGGLE;
    m_xOption.m_pValue = &flag;
    m_xButton.SetColour(0x80A5F3D7u);
    // The value is grey and opaque, though the button is at half alpha; it fades with its page.
    const float savedAlpha = m_xPage.m_fAlpha;
    // Half of 255 is 127.5, which is rounded up to 0x80 in the top byte; the grey itself does not
    // change.
    for (const auto& [pageAlpha, valueColour] : {std::pair{1.0f, 0xFFCCCCCCu}, std::pair{0.5f, 0x80CCCCCCu}}) {
        m_xPage.m_fAlpha = pageAlpha;
        for (bool state : {true, false}) {
            // The option points at this variable, so the next Render shows the new state without
            // any call to the button.
            flag = state;
            QuadLog quads;
            m_xButton.Render();
            EXPECT_EQ(quads.Text(), state ? u"on" : u"off");
            for (const Drawn& glyph : quads.WithTexture(text_test::kDenseTexture)) {
                EXPECT_EQ(glyph.colour, valueColour) << "page alpha " << pageAlpha;
            }
        }
    }
    m_xPage.m_fAlpha = savedAlpha;
    Tavik_LocalisedText::Shutdown();
}

// Label, value and frame are all set up, so an empty log can only be due to the missing rectangle.
// Render still returns true, so having nothing to draw is not reported as a failure.
TEST_F(TextButtonDrawing, WithoutClipRectangleNothingIsDrawn) {
    bool flag = true;
    m_xOption.m_uKind = KX_MENUOPTION_TOGGLE;
    m_xOption.m_pValue = &flag;
    m_xButton.SetText(u"abc");
    m_xButton.CreateFrame(false);
    m_xButton.SetClipRect(nullptr);
    QuadLog quads;
    EXPECT_TRUE(m_xButton.Render());
    EXPECT_TRUE(quads.m_axQuads.empty());
}

// ---- Selection and frame ---------------------------------------------------------------------------

TEST_F(TextButtonTest, SelectionSetsColourAndFrameThickness) {
    m_xButton.SetText(u"abcd");  // 40 pixels
    // True asks for a frame as wide as the page's text column: the label takes only 0.0625 of the
    // screen, so the column's 0.2 is used. Padding is 0.04 while selected and 0.03 otherwise.
    m_xButton.CreateFrame(true);
    m_xPage.m_fTextWidth = 0.2f;
    const float labelWidth = 40.0f / 640.0f;

    ASSERT_TRUE(m_xButton.OnSelect(0));
    EXPECT_EQ(m_xButton.m_uNormalColour, KX_StdMenuElement_TextButton::kHighlightColour);
    EXPECT_EQ(KX_StdMenuElement_TextButton::s_fSelectionTime, 10.0f);
    EXPECT_NEAR(m_xButton.GetFrameSize().x, 0.2f + 0.04f, 1e-5f) << "widened to the page's text width";
    EXPECT_NEAR(m_xButton.GetFrameSize().y, 0.06f + 0.04f, 1e-5f);

    ASSERT_TRUE(m_xButton.OnDeselect(0));
    EXPECT_EQ(m_xButton.m_uNormalColour, KX_StdMenuElement_TextButton::kSelectableColour);
    EXPECT_EQ(KX_StdMenuElement_TextButton::s_fSelectionTime, 0.0f);
    EXPECT_NEAR(m_xButton.GetFrameSize().y, 0.06f + 0.03f, 1e-5f);

    m_xButton.CreateFrame(false);
    // The size is worked out in Update, so the new frame is measured only after it: 0.0625 + 0.03
    // = 0.0925.
    m_xButton.Update();
    EXPECT_NEAR(m_xButton.GetFrameSize().x, labelWidth + 0.03f, 1e-5f) << "a plain frame keeps the label's width";

    m_xOption.m_xAction.m_uType = TAVIK_MENUACTION_NONE;
    // The colour is chosen again on deselection, and an option without an action now gets the
    // disabled one.
    m_xButton.OnDeselect(0);
    EXPECT_EQ(m_xButton.m_uNormalColour, KX_StdMenuElement_TextButton::kDisabledColour);
}

// Update types into any button that is editing, selected or not, so an edit left open here would
// go on taking keys.
TEST_F(TextButtonTest, DeselectionEndsAnEdit) {
    char16_t name[8] = u"Ana";
    MakeTextEntry(name, 8);
    m_xButton.m_bEditing = true;
    m_xButton.OnDeselect(0);
    EXPECT_FALSE(m_xButton.IsEditing());
}

// ---- Row span and hit test -------------------------------------------------------------------------

struct UnderLineCase {
    const char* name;
    uint32_t optionFlags;
    uint32_t pageFlags;
    // Adds 0.025 of the screen's width at each end.
    bool margin;
    // When false, both edges come back as 0.
    bool expectedFound;
    // A centred row reaches half the page's text width plus 0.01 to each side of the screen's
    // middle: 0.15 + 0.01 = 0.16. An extra button uses its own label about its own centre, 0.03125
    // + 0.01 = 0.04125, even on a page whose flag selects the settings span.
    float expectedLeft;
    float expectedRight;
};

// The page's text width is 0.3; the label "abcd" is 40 pixels (0.0625) wide at x 0.3.
const UnderLineCase kUnderLineCases[] = {
    {"CentredRow", 0, 0, false, true, 0.5f - 0.16f, 0.5f + 0.16f},
    {"CentredRowWithMargin", 0, 0, true, true, 0.5f - 0.16f - 0.025f, 0.5f + 0.16f + 0.025f},
    {"SettingsRowUsesThePageSpan", 0, 0x1, true, true, 0.225f - 0.025f, 0.62f + 0.025f},
    {"ExtraButtonOnThePage", KX_MENUOPTION_FLAG_ON_PAGE, 0x1, false, true, 0.3f - 0.04125f, 0.3f + 0.04125f},
    {"ExtraButtonOffThePageHasNone", KX_MENUOPTION_FLAG_NOT_ON_PAGE, 0, true, false, 0.0f, 0.0f},
};

class TextButtonUnderLine : public TextButtonTest, public ::testing::WithParamInterface<UnderLineCase> {};

TEST_P(TextButtonUnderLine, SpansTheRow) {
    const UnderLineCase& c = GetParam();
    m_xButton.SetText(u"abcd");
    m_xPage.m_fTextWidth = 0.3f;
    m_xPage.m_uFlags = c.pageFlags;
    m_xOption.m_uFlags = c.optionFlags;
    // Starting from -1 shows that the zeros expected for a button without a row are written by the
    // call.
    float left = -1.0f;
    float right = -1.0f;
    EXPECT_EQ(m_xButton.GetUnderLineSize(left, right, c.margin), c.expectedFound);
    EXPECT_NEAR(left, c.expectedLeft, 1e-5f);
    EXPECT_NEAR(right, c.expectedRight, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextButtonUnderLine, ::testing::ValuesIn(kUnderLineCases),
                         [](const ::testing::TestParamInfo<UnderLineCase>& info) { return std::string(info.param.name); });

TEST_F(TextButtonTest, ValueRowStopsAtTheScrollBarWhenOneIsShown) {
    uint32_t value = 0;
    m_xOption.m_uKind = kStepper;
    m_xOption.m_uMaximum = 4;
    m_xOption.m_pValue = &value;
    // The page's bar is centred at x 0.64 and 0.018 wide, so it starts at 0.631.
    const Tavik_Vector_2 besideTheBar{0.635f, 0.5f};
    const Tavik_Vector_2 beforeTheBar{0.625f, 0.5f};

    // Four entries fit into eight visible rows, so no bar is needed and the row runs on through
    // the place where it would stand.
    m_xPage.m_uCount = 4;
    m_xPage.m_uVisible = 8;
    EXPECT_TRUE(m_xButton.IsPointInside(besideTheBar)) << "the whole list shows: no bar";

    // Sixteen entries no longer fit into eight rows. The bar appears and the row gives up
    // everything from x 0.631 on, so 0.635 misses while 0.625 still hits.
    m_xPage.m_uCount = 16;
    EXPECT_FALSE(m_xButton.IsPointInside(besideTheBar));
    EXPECT_TRUE(m_xButton.IsPointInside(beforeTheBar));
    EXPECT_FALSE(m_xButton.IsPointInside({0.625f, 0.6f})) << "below the row";
}

}  // namespace KX_StdMenuElement_TextButton_test_scope
}  // namespace
