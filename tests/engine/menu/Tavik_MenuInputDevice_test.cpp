/*
 * Checks how input devices turn keys, stick and pointer into a selection and a click. The
 * selection tests fill a Page with boxes and ask a ScriptedDevice for the next element, so no real
 * input is involved. The KeyTiming tests instead write the static input snapshot one frame at a
 * time and let the device's update read it before they query press, hold, release and repeat. The
 * last test joins both halves by running a layer through the menu system. Directions use screen
 * axes, with y growing downwards.
 */
#include "engine/menu/Tavik_MenuInputDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuControllerInput.h"
#include "tests/engine/menu/MenuTestSupport.h"

namespace {
namespace Tavik_MenuInputDevice_test_scope {

using menu_test::BoxElement;
using menu_test::CloseEverything;
using menu_test::RecordingLayer;
using menu_test::ScriptedDevice;

// The action does nothing when carried out; having one at all is what makes an element selectable.
// It lives at namespace scope and so outlasts the elements that are given its address.
const Tavik_MenuAction kClick{.m_uType = TAVIK_MENUACTION_NONE};

// A page of named elements; those made without a click action can never be selected.
class Page {
public:
    Page() : m_xLayer("page", nullptr) {}
    // The elements are deleted in the destructor body, while m_xLayer still exists, because they
    // unlink themselves from the layer as they die.
    ~Page() {
        for (auto& [name, element] : m_xElements) {
            delete element;
        }
    }
    // Boxes are 0.1 wide and high around the given centre. Names have to be unique within a page,
    // since the map is the sole owner: a repeated name would replace the first pointer and that
    // element would not be deleted. The order of the calls is also the age of the elements, which
    // decides some choices below.
    BoxElement* Add(const std::string& name, float x, float y, bool selectable = true) {
        BoxElement* const pxElement = new BoxElement(&m_xLayer, {x, y}, {0.1f, 0.1f}, selectable ? &kClick : nullptr);
        m_xElements[name] = pxElement;
        return pxElement;
    }
    // Throws for an unknown name, so a typing error in a test fails at once and does not add a
    // null element to the map.
    BoxElement* operator[](const std::string& name) { return m_xElements.at(name); }
    // Compares addresses without following the pointer. A null selection gives "none" and an
    // element of another page gives "?", so failures are reported in names, not addresses.
    std::string NameOf(const Tavik_MenuElement* pxElement) const {
        for (const auto& [name, element] : m_xElements) {
            if (element == pxElement) {
                return name;
            }
        }
        return pxElement == nullptr ? "none" : "?";
    }
    const Tavik_LinkList<Tavik_MenuElement*>& Elements() const { return m_xLayer.m_xElements; }

    RecordingLayer m_xLayer;
    std::map<std::string, BoxElement*> m_xElements;
};

// ---- Directional selection -------------------------------------------------------------------------

struct DirectionCase {
    // Also becomes part of the test's name, where GoogleTest accepts letters, digits and
    // underscores but no spaces.
    const char* name;
    // A name on the page, or "none" to start without a selection.
    const char* from;
    Tavik_Vector_2 direction;
    // Whether a move past the end of the list comes round to the other end; without it the
    // selection stays where it is.
    bool wrap;
    const char* expected;
};

// A vertical list top, middle, bottom with a decorative title between top and middle, and a lone
// button to the right of the middle row further down.
class DirectionalSelection : public ::testing::TestWithParam<DirectionCase> {
protected:
    // The title has no click action, so it is passed over although it is nearer to top than middle
    // is.
    void SetUp() override {
        m_xPage.Add("top", 0.5f, 0.2f);
        m_xPage.Add("title", 0.5f, 0.3f, false);
        m_xPage.Add("middle", 0.5f, 0.4f);
        m_xPage.Add("bottom", 0.5f, 0.6f);
    }
    Page m_xPage;
    ScriptedDevice m_xDevice;
};

TEST_P(DirectionalSelection, PicksTheExpectedElement) {
    const DirectionCase& c = GetParam();
    m_xDevice.m_xVector = c.direction;
    // "none" has to be turned into a null pointer here, because looking it up on the page would
    // throw.
    Tavik_MenuElement* const pxFrom = std::strcmp(c.from, "none") == 0 ? nullptr : m_xPage[c.from];
    EXPECT_EQ(m_xPage.NameOf(m_xDevice.GetNewSelectedElement(m_xPage.Elements(), pxFrom, c.wrap)), c.expected);
}

// The elements share one x, so right and left find nothing beside them and act as down and up.
// With wrapping, down from the bottom at 0.6 goes to the far end at 0.2. A direction of length
// 0.00005 is too small to count as one.
INSTANTIATE_TEST_SUITE_P(
    List, DirectionalSelection,
    ::testing::Values(DirectionCase{"down_skips_the_unselectable_title", "top", {0, 1}, false, "middle"},
                      DirectionCase{"down_moves_to_the_nearest", "middle", {0, 1}, false, "bottom"},
                      DirectionCase{"up_moves_to_the_nearest", "bottom", {0, -1}, false, "middle"},
                      DirectionCase{"down_from_the_bottom_stays", "bottom", {0, 1}, false, "bottom"},
                      DirectionCase{"down_from_the_bottom_wraps_to_the_top", "bottom", {0, 1}, true, "top"},
                      DirectionCase{"up_from_the_top_wraps_to_the_bottom", "top", {0, -1}, true, "bottom"},
                      DirectionCase{"right_in_a_list_moves_down", "top", {1, 0}, false, "middle"},
                      DirectionCase{"left_in_a_list_moves_up", "bottom", {-1, 0}, false, "middle"},
                      DirectionCase{"diagonal_down_right_moves_down", "top", {1, 1}, false, "middle"},
                      DirectionCase{"no_direction_keeps_the_selection", "middle", {0, 0}, false, "middle"},
                      DirectionCase{"a_tiny_direction_keeps_the_selection", "middle", {0.00005f, 0}, false, "middle"},
                      DirectionCase{"directions_never_start_a_selection", "none", {0, 1}, false, "none"}),
    [](const ::testing::TestParamInfo<DirectionCase>& info) { return std::string(info.param.name); });

// Nearest choice on a grid: the distance along the direction decides, not the straight-line distance.
TEST(DirectionalGrid, TheNearestAlongTheDirectionWinsAndTiesGoToTheNearer) {
    // The 0.4 by which near_but_aside lies off the line does not count against it: 0.2 along the
    // direction beats the 0.6 of the element straight ahead.
    Page page;
    page.Add("origin", 0.2f, 0.5f);
    page.Add("far_straight", 0.8f, 0.5f);
    page.Add("near_but_aside", 0.4f, 0.1f);
    page.Add("below_right", 0.5f, 0.9f);
    ScriptedDevice device;
    device.m_xVector = {1.0f, 0.0f};
    // Along +x the one aside is 0.2 away, the straight one 0.6 and the one below right 0.3.
    EXPECT_EQ(page.NameOf(device.GetNewSelectedElement(page.Elements(), page["origin"], false)), "near_but_aside");
}

TEST(DirectionalGrid, OfTwoAtTheSameDistanceAlongTheDirectionTheNearerInAStraightLineWins) {
    Page page;
    page.Add("origin", 0.2f, 0.5f);
    page.Add("tie_near", 0.25f, 0.9f);
    // Both candidates are exactly 0.4 below the origin, as the direction has no x part. In a
    // straight line tie_near is about 0.40 away and tie_far 0.5. As tie_far is met first, keeping
    // the first of two equals would give the wrong answer.
    page.Add("tie_far", 0.5f, 0.9f);  // newer, so looked at first
    ScriptedDevice device;
    device.m_xVector = {0.0f, 1.0f};
    EXPECT_EQ(page.NameOf(device.GetNewSelectedElement(page.Elements(), page["origin"], false)), "tie_near");
}

// Explicit links come first and pass over elements that cannot be selected.
TEST(DirectionalLinks, LinksWinOverTheNearestAndSkipUnselectableElements) {
    Page page;
    BoxElement* const pxTop = page.Add("top", 0.5f, 0.2f);
    BoxElement* const pxTitle = page.Add("title", 0.5f, 0.3f, false);
    page.Add("middle", 0.5f, 0.4f);
    BoxElement* const pxBottom = page.Add("bottom", 0.5f, 0.6f);
    ScriptedDevice device;
    device.m_xVector = {0.0f, 1.0f};

    // The link leads to bottom, 0.4 away, although middle is only 0.2 away.
    pxTop->SetLink(Tavik_MenuElement::LINK_DOWN, pxBottom);
    EXPECT_EQ(page.NameOf(device.GetNewSelectedElement(page.Elements(), pxTop, false)), "bottom");

    // The title cannot be selected, so the search goes on with the title's own link in the same
    // direction and ends at bottom.
    pxTop->SetLink(Tavik_MenuElement::LINK_DOWN, pxTitle);
    pxTitle->SetLink(Tavik_MenuElement::LINK_DOWN, pxBottom);
    EXPECT_EQ(page.NameOf(device.GetNewSelectedElement(page.Elements(), pxTop, false)), "bottom");

    // A chain of unselectable elements that loops is given up on; the nearest element is taken instead.
    pxTitle->SetLink(Tavik_MenuElement::LINK_DOWN, pxTitle);
    EXPECT_EQ(page.NameOf(device.GetNewSelectedElement(page.Elements(), pxTop, false)), "middle");

    // Without automatic navigation an element with no link in a direction keeps the selection.
    pxTop->SetLink(Tavik_MenuElement::LINK_DOWN, nullptr);
    // With the link gone, middle would be the nearest choice again; this flag turns that search
    // off. It stays set for the next check.
    pxTop->m_bNoAutoNavigation = true;
    EXPECT_EQ(page.NameOf(device.GetNewSelectedElement(page.Elements(), pxTop, false)), "top");

    // A link to an element of another page does not count.
    Page other;
    BoxElement* const pxElsewhere = other.Add("elsewhere", 0.5f, 0.9f);
    // The target is not among the elements passed in, so the link is ignored, and as the automatic
    // search is still off the selection stays on top.
    pxTop->SetLink(Tavik_MenuElement::LINK_DOWN, pxElsewhere);
    EXPECT_EQ(page.NameOf(device.GetNewSelectedElement(page.Elements(), pxTop, false)), "top");
}

// The larger part of the direction decides. With equal parts the upper diagonals take the up link,
// while the lower ones take left or right and not down. A direction as short as 0.0009 gives no
// link at all.
TEST(ElementLinks, TheDominantAxisPicksTheLinkAndDiagonalsFollowFixedRules) {
    // Links need neither a layer nor positions, so bare elements serve as four distinct addresses.
    Tavik_MenuElement up(nullptr), down(nullptr), left(nullptr), right(nullptr), element(nullptr);
    element.SetLink(Tavik_MenuElement::LINK_UP, &up);
    element.SetLink(Tavik_MenuElement::LINK_DOWN, &down);
    element.SetLink(Tavik_MenuElement::LINK_LEFT, &left);
    element.SetLink(Tavik_MenuElement::LINK_RIGHT, &right);
    struct Case {
        Tavik_Vector_2 direction;
        const Tavik_MenuElement* expected;
    };
    const Case cases[] = {
        {{0, -1}, &up},     {{0, 1}, &down},       {{-1, 0}, &left},      {{1, 0}, &right},
        {{0.3f, -1}, &up},  {{-1, 0.3f}, &left},   {{1, -1}, &up},        {{-1, -1}, &up},
        {{-1, 1}, &left},   {{1, 1}, &right},      {{0, 0}, nullptr},     {{0.0009f, 0}, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(element.GetLink(c.direction), c.expected) << c.direction.x << ", " << c.direction.y;
    }
}

// ---- Pointer selection -----------------------------------------------------------------------------

TEST(PointerSelection, ThePointerSelectsTheNewestSelectableElementUnderIt) {
    // The boxes overlap: older covers x from 0.45 to 0.55 and newer_overlapping from 0.5 to 0.6.
    // So 0.52 lies in both and 0.46 in the older alone.
    Page page;
    page.Add("older", 0.5f, 0.5f);
    page.Add("newer_overlapping", 0.55f, 0.5f);
    page.Add("label", 0.2f, 0.2f, false);
    // In pointer mode the vector is a point on the screen, not a direction, and a selection can
    // begin from nothing.
    ScriptedDevice pointer(true);
    struct Case {
        const char* name;
        Tavik_Vector_2 point;
        // The current selection matters: while the pointer is still over it, it stays, even if a
        // newer element lies there too. Once the pointer has left it, the selection changes or
        // clears.
        const char* current;
        const char* expected;
    };
    const Case cases[] = {
        {"over the overlap the newer wins", {0.52f, 0.5f}, "none", "newer_overlapping"},
        {"held over the selection it stays", {0.52f, 0.5f}, "older", "older"},
        {"only the older under it", {0.46f, 0.5f}, "newer_overlapping", "older"},
        {"over nothing the selection clears", {0.9f, 0.9f}, "older", "none"},
        {"an element without a click action is never selected", {0.2f, 0.2f}, "none", "none"},
    };
    for (const Case& c : cases) {
        pointer.m_xVector = c.point;
        Tavik_MenuElement* const pxCurrent = std::strcmp(c.current, "none") == 0 ? nullptr : page[c.current];
        EXPECT_EQ(page.NameOf(pointer.GetNewSelectedElement(page.Elements(), pxCurrent, false)), c.expected) << c.name;
    }
}

// ---- Key timing ------------------------------------------------------------------------------------

class KeyTiming : public ::testing::Test {
protected:
    // The snapshot and the key timers are static and outlive a test. Without this reset, a key
    // held at the end of one test would be half way through its delay in the next.
    void SetUp() override {
        std::memset(Tavik_UserInput::CurrentInput, 0, sizeof(Tavik_UserInput::CurrentInput));
        std::memset(Tavik_UserInput::PreviousInput, 0, sizeof(Tavik_UserInput::PreviousInput));
        std::memset(Tavik_UserInput::AxisValue, 0, sizeof(Tavik_UserInput::AxisValue));
        Tavik_MenuInputDevice::ResetKeyTimers();
        m_fSavedFrameTime = Tavik_Timers::s_fFrameTime;
    }
    // Leaves no key down and no changed frame time behind for the tests of other classes.
    void TearDown() override {
        std::memset(Tavik_UserInput::CurrentInput, 0, sizeof(Tavik_UserInput::CurrentInput));
        std::memset(Tavik_UserInput::PreviousInput, 0, sizeof(Tavik_UserInput::PreviousInput));
        std::memset(Tavik_UserInput::AxisValue, 0, sizeof(Tavik_UserInput::AxisValue));
        Tavik_Timers::s_fFrameTime = m_fSavedFrameTime;
    }
    // Moves the snapshot on by one frame with the key held or not.
    static void NextFrame(uint32_t uKey, bool bDown) {
        // The old state has to be saved before the new one is written; presses and releases are
        // found by comparing the two. Other keys keep their last state, so a test has to release
        // them itself.
        std::memcpy(Tavik_UserInput::PreviousInput, Tavik_UserInput::CurrentInput, sizeof(Tavik_UserInput::CurrentInput));
        Tavik_UserInput::CurrentInput[uKey] = bDown ? 1 : 0;
    }
    float m_fSavedFrameTime = 0.0f;
};

// Held through twelve frames of 1/8 s with a delay of 0.5 s and an interval of 0.25 s: the first frame,
// then once more than the delay has passed, then each time more than the interval has passed since.
TEST_F(KeyTiming, ARepeatedKeyFiresOnItsFirstFrameThenAfterTheDelayAtTheInterval) {
    // 0.125 has an exact binary form, so the summed times carry no rounding and the expected
    // frames are certain.
    Tavik_Timers::s_fFrameTime = 0.125f;
    const uint32_t uKey = Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_DOWN);
    std::vector<int> aiRepeats;
    std::vector<int> aiPresses;
    for (int iFrame = 0; iFrame < 12; ++iFrame) {
        NextFrame(uKey, true);
        // Runs once a frame, after the snapshot has moved on and before the queries, which rely on
        // the time it keeps for the key.
        Tavik_MenuInputDevice::UpdateKeyState(uKey);
        if (Tavik_MenuInputDevice::GetKeyState(uKey, Tavik_MenuInputDevice::PRESS_REPEAT, 0.5f, 0.25f)) {
            aiRepeats.push_back(iFrame);
        }
        if (Tavik_MenuInputDevice::GetKeyState(uKey, Tavik_MenuInputDevice::PRESS_PRESSED, 0.5f, 0.25f)) {
            aiPresses.push_back(iFrame);
        }
        EXPECT_TRUE(Tavik_MenuInputDevice::GetKeyState(uKey, Tavik_MenuInputDevice::PRESS_HELD, 0.5f, 0.25f));
    }
    // Frame 4 is exactly 0.5 s after the first and does not fire, frame 5 does. From there two
    // frames are exactly 0.25 s, so the third fires: 8, then 11.
    EXPECT_EQ(aiRepeats, (std::vector<int>{0, 5, 8, 11}));
    EXPECT_EQ(aiPresses, (std::vector<int>{0}));

    // In the frame of the release the key counts as released, and the repeat stops at once
    // although time had built up.
    NextFrame(uKey, false);
    Tavik_MenuInputDevice::UpdateKeyState(uKey);
    EXPECT_TRUE(Tavik_MenuInputDevice::GetKeyState(uKey, Tavik_MenuInputDevice::PRESS_RELEASED, 0.5f, 0.25f));
    EXPECT_FALSE(Tavik_MenuInputDevice::GetKeyState(uKey, Tavik_MenuInputDevice::PRESS_REPEAT, 0.5f, 0.25f));
    // Pressed again, it starts over.
    NextFrame(uKey, true);
    Tavik_MenuInputDevice::UpdateKeyState(uKey);
    // The new press fires straight away, without waiting for the delay or the rest of an interval.
    EXPECT_TRUE(Tavik_MenuInputDevice::GetKeyState(uKey, Tavik_MenuInputDevice::PRESS_REPEAT, 0.5f, 0.25f));
}

// Key numbers arrive from outside the snapshot arrays here, so both functions have to check the
// range before they use a number as an index.
TEST_F(KeyTiming, KeyIdsOutsideTheSnapshotAndUnknownTypesAreNeverDown) {
    for (uint32_t uKey : {static_cast<uint32_t>(TAVIK_KEYID_COUNT), 548u, 9999u + 449u}) {
        Tavik_MenuInputDevice::UpdateKeyState(uKey);  // ignored, and touches nothing
        for (int iType = 0; iType < 4; ++iType) {
            EXPECT_FALSE(Tavik_MenuInputDevice::GetKeyState(uKey, static_cast<Tavik_MenuInputDevice::PressType>(iType),
                                                            0.5f, 0.5f))
                << uKey << " type " << iType;
        }
    }
    // This key is inside the snapshot and down, so the false below can only come from the unknown
    // press type.
    Tavik_UserInput::CurrentInput[449] = 1;
    EXPECT_FALSE(Tavik_MenuInputDevice::GetKeyState(449, static_cast<Tavik_MenuInputDevice::PressType>(7), 0.5f, 0.5f));
}

// The directional device over the first controller's pad: a held direction moves once, then after
// 0.5 s each time more than 0.1 s has passed since the last move (frames of 1/32 s).
TEST_F(KeyTiming, AHeldPadDirectionMovesOnceThenRepeats) {
    // 16 frames make exactly 0.5 s and the 17th moves. Three frames are 0.094 s and four are 0.125
    // s, the first count above 0.1 s; the move follows one frame later, so the expected gaps are
    // five frames.
    Tavik_Timers::s_fFrameTime = 1.0f / 32.0f;
    Tavik_MenuControllerInput device(&g_xWII_CONTROLLER_KEYS);
    const uint32_t uDown = Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_DOWN);
    std::vector<int> aiMoves;
    std::vector<int> aiPressed;
    for (int iFrame = 0; iFrame < 30; ++iFrame) {
        NextFrame(uDown, true);
        // The device's own Update advances the timers of its keys, so it has to follow NextFrame
        // and come before the vector is read.
        device.Update();
        // The three press types answer separately within one frame: repeat gives the vector on the
        // moving frames, pressed on the first one, held throughout.
        if (device.GetCurrentVector(Tavik_MenuInputDevice::PRESS_REPEAT) == Tavik_Vector_2{0.0f, 1.0f}) {
            aiMoves.push_back(iFrame);
        }
        if (device.GetCurrentVector(Tavik_MenuInputDevice::PRESS_PRESSED) != Tavik_Vector_2{}) {
            aiPressed.push_back(iFrame);
        }
        EXPECT_EQ(device.GetCurrentVector(Tavik_MenuInputDevice::PRESS_HELD), (Tavik_Vector_2{0.0f, 1.0f}));
    }
    EXPECT_EQ(aiMoves, (std::vector<int>{0, 17, 22, 27}));
    EXPECT_EQ(aiPressed, (std::vector<int>{0}));

    // Let go for a frame and press again: it starts over.
    NextFrame(uDown, false);
    device.Update();
    EXPECT_EQ(device.GetCurrentVector(Tavik_MenuInputDevice::PRESS_HELD), Tavik_Vector_2{});
    NextFrame(uDown, true);
    device.Update();
    EXPECT_EQ(device.GetCurrentVector(Tavik_MenuInputDevice::PRESS_PRESSED), (Tavik_Vector_2{0.0f, 1.0f}));
}

// With the pad centred the stick steers (y up on the stick is up on the screen); a deflection of
// squared length below 0.05 counts as centred, and the pad wins over the stick.
TEST_F(KeyTiming, TheStickSteersOutsideItsDeadZoneWhenThePadIsCentred) {
    Tavik_MenuControllerInput device(&g_xWII_CONTROLLER_KEYS);
    struct Case {
        const char* name;
        float x, y;
        bool padLeft;
        Tavik_Vector_2 expected;
    };
    const Case cases[] = {
        {"inside the dead zone", 0.2f, 0.05f, false, {0.0f, 0.0f}},
        {"just outside", 0.0f, 0.25f, false, {0.0f, -0.25f}},
        {"right and down", 0.6f, -0.5f, false, {0.6f, 0.5f}},
        {"the pad wins", 0.6f, -0.5f, true, {-1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        // Entries 3 and 4 are the x and y that this device reads for its stick. Outside the dead
        // zone they arrive unscaled, with y turned over: 0.25 becomes -0.25.
        Tavik_UserInput::AxisValue[3] = c.x;
        Tavik_UserInput::AxisValue[4] = c.y;
        // The pad is written in each case, released or held, so nothing carries over. When it is
        // held, the stick is ignored entirely and not added to the pad.
        NextFrame(Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_LEFT), c.padLeft);
        device.Update();
        EXPECT_EQ(device.GetCurrentVector(Tavik_MenuInputDevice::PRESS_HELD), c.expected) << c.name;
    }
}

// Each key must answer for its own role alone, and the same button on the second controller for
// none of them.
TEST_F(KeyTiming, TheDirectionalDeviceReadsItsPrimaryBackAndStartKeys) {
    Tavik_MenuControllerInput device(&g_xWII_CONTROLLER_KEYS);
    struct Case {
        const char* name;
        uint32_t key;
        bool primary, back, start;
    };
    const Case cases[] = {
        {"A", Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_A), true, false, false},
        {"B", Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_B), false, true, false},
        {"2", Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_2), false, false, true},
        {"second controller's A", Tavik_ControllerKeyID(1, TAVIK_CONTROLLER_KEY_A), false, false, false},
    };
    for (const Case& c : cases) {
        // Puts the key up for one frame so that the next frame is a fresh press, which
        // PRESS_PRESSED requires.
        NextFrame(c.key, false);
        device.Update();
        NextFrame(c.key, true);
        device.Update();
        EXPECT_EQ(device.IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED), c.primary) << c.name;
        EXPECT_EQ(device.IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED), c.back) << c.name;
        EXPECT_EQ(device.IsStartKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED), c.start) << c.name;
        // Lets the key go again, because the next case writes a different key and would otherwise
        // leave this one down.
        NextFrame(c.key, false);
    }
}

// A directional device driving a page through the menu system: the held direction moves the
// selection, and the primary key clicks what is selected.
class DirectionalPage : public menu_test::MenuSystemTest {};

TEST_F(DirectionalPage, TheSelectionMovesAndThePrimaryKeyClicksTheSelectedElement) {
    // The action takes a plain function, which cannot carry captured variables, so the counter has
    // to be static. It is set to zero by hand since it would keep its value if the test ran again
    // in the same process.
    static int s_iClicks;
    s_iClicks = 0;
    const Tavik_MenuAction xCount{.m_uType = TAVIK_MENUACTION_CALL_FUNCTION, .m_pfnFunction = [] {
                                      ++s_iClicks;
                                      return true;
                                  }};
    RecordingLayer layer("page", nullptr);
    BoxElement top(&layer, {0.5f, 0.2f}, {0.1f, 0.1f}, &xCount);
    BoxElement bottom(&layer, {0.5f, 0.4f}, {0.1f, 0.1f}, &xCount);
    // A direction never starts a selection, so one element has to be chosen beforehand. Writing
    // the slot directly calls no OnSelect.
    layer.m_apxSelectedElement[0] = &top;
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&layer));
    // Four frames of 0.25 s complete the one-second transition before any input is given.
    Frames(4);
    m_xDevice.m_xVector = {0.0f, 1.0f};
    // One frame only: the device reports its vector for each press type, repeat included, until it
    // is cleared below.
    Frames(1);
    EXPECT_EQ(layer.m_apxSelectedElement[0], &bottom);
    // One move makes exactly one pair of calls, OnDeselect on the old element and OnSelect on the
    // new one.
    EXPECT_EQ(top.m_iDeselects, 1);
    EXPECT_EQ(bottom.m_iSelects, 1);
    // Cleared before the click, so that the frame below brings a press without another move.
    m_xDevice.m_xVector = {};
    m_xDevice.m_bPrimary = true;
    Frames(1);
    EXPECT_EQ(s_iClicks, 1);
    // Deleting the selected element clears the selection.
    {
        // Lives only for this block. Its destructor has to clear the selection slot as well as
        // leave the list, which then holds the two lasting elements again.
        BoxElement temporary(&layer, {0.5f, 0.6f}, {0.1f, 0.1f}, &xCount);
        layer.m_apxSelectedElement[0] = &temporary;
    }
    EXPECT_EQ(layer.m_apxSelectedElement[0], nullptr);
    EXPECT_EQ(layer.m_xElements.GetCount(), 2u);
    // Released first because CloseEverything runs another update, which would otherwise see the
    // press again. The closing has to happen here, as the layer and its boxes are locals and are
    // gone before TearDown runs.
    m_xDevice.m_bPrimary = false;
    CloseEverything();
}

}  // namespace Tavik_MenuInputDevice_test_scope
}  // namespace
