// The controller registry, the per-frame snapshot and text entry, driven by a controller whose key
// values the test sets directly.
#include "engine/input/Tavik_UserInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Tavik_Controller.h"
#include "engine/input/Tavik_Input.h"

namespace {
namespace Tavik_UserInput_test_scope {

// Raw key values per controller, with indices 0 to 57. The snapshot block that Tavik_UserInput
// makes from them is smaller, at 16 entries.
constexpr uint32_t kKeyCount = 58;

// Takes the values the test queued as its next sample.
class ScriptedController : public Tavik_Controller {
public:
    // Building one also registers it in its slot, and its destructor clears the slot again, so the
    // tests have no separate call for this.
    explicit ScriptedController(uint32_t uSlot) : Tavik_Controller(uSlot, kKeyCount) {}
    // Runs as part of the controller's update. The queued values stay in place between frames, so
    // a key keeps being held until the test changes its entry.
    void Platform_Update() override {
        for (uint32_t uKey = 0; uKey < kKeyCount; ++uKey) {
            m_pfCurrentValues[uKey] = m_afNext[uKey];
        }
    }
    float m_afNext[kKeyCount] = {};
};

// The registry and the snapshot tables are static and shared by all tests, so each test begins
// with empty slots and empty tables.
class Tavik_UserInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (uint32_t uSlot = 0; uSlot < Tavik_Input::MAX_CONTROLLERS; ++uSlot) {
            Tavik_Input::UnregisterController(uSlot);
        }
        // Two updates are needed: the first fills the current table with released keys, and the
        // second moves that into the previous table. After only one, a key left over from an
        // earlier test could still show as held before.
        Tavik_UserInput::Update();
        Tavik_UserInput::Update();
    }
    // Deletes whatever is still registered, which is why most tests create their pad with new and
    // leave it. An empty slot gives nullptr, and deleting that does nothing.
    void TearDown() override {
        for (uint32_t uSlot = 0; uSlot < Tavik_Input::MAX_CONTROLLERS; ++uSlot) {
            delete Tavik_Input::GetController(uSlot);
        }
    }
};

// Each update moves the current values to the previous table before it takes new ones. A key is
// fresh when it is down now and was up before, so the second frame with A held no longer counts as
// a new press. A raw 1.0 appears as 255 in the tables.
TEST_F(Tavik_UserInputTest, HeldButtonIsFreshOnlyInItsFirstFrame) {
    ScriptedController* const pxPad = new ScriptedController(0);
    pxPad->m_afNext[0] = 1.0f;  // A
    const uint32_t uA = Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_A);

    Tavik_UserInput::Update();
    EXPECT_EQ(Tavik_UserInput::CurrentInput[uA], 255);
    EXPECT_EQ(Tavik_UserInput::PreviousInput[uA], 0);
    EXPECT_TRUE(Tavik_UserInput::DebouncedHasAnyKeyBeenPressed());
    EXPECT_TRUE(Tavik_Input::IsDebouncedKeyPressed(0, 0));

    Tavik_UserInput::Update();
    EXPECT_EQ(Tavik_UserInput::CurrentInput[uA], 255);
    EXPECT_EQ(Tavik_UserInput::PreviousInput[uA], 255);
    EXPECT_FALSE(Tavik_UserInput::DebouncedHasAnyKeyBeenPressed());
    EXPECT_TRUE(Tavik_UserInput::HasAnyKeyBeenPressed());
    EXPECT_FALSE(Tavik_Input::IsDebouncedKeyPressed(0, 0));
}

TEST_F(Tavik_UserInputTest, AnyKeyAnswersAreCachedUntilTheNextUpdate) {
    // Asked before anything was written this frame: the answer stays even when the snapshot changes.
    EXPECT_FALSE(Tavik_UserInput::DebouncedHasAnyKeyBeenPressed());
    EXPECT_FALSE(Tavik_UserInput::HasAnyKeyBeenPressed());
    // Written straight into the table, behind the back of Update. Both questions have already been
    // answered with no in this frame, and that answer has to stand.
    Tavik_UserInput::CurrentInput[300] = 255;
    EXPECT_FALSE(Tavik_UserInput::DebouncedHasAnyKeyBeenPressed());
    EXPECT_FALSE(Tavik_UserInput::HasAnyKeyBeenPressed());

    ScriptedController* const pxPad = new ScriptedController(2);
    pxPad->m_afNext[1] = 1.0f;
    Tavik_UserInput::Update();
    EXPECT_TRUE(Tavik_UserInput::DebouncedHasAnyKeyBeenPressed());
    EXPECT_TRUE(Tavik_UserInput::HasAnyKeyBeenPressed());
}

// The value is planted before the update and must appear in neither table afterwards, so Update
// has to clear it instead of moving it into the previous one.
TEST_F(Tavik_UserInputTest, IdentifierZeroIsAlwaysReleased) {
    Tavik_UserInput::CurrentInput[0] = 255;
    Tavik_UserInput::Update();
    EXPECT_EQ(Tavik_UserInput::CurrentInput[0], 0);
    EXPECT_EQ(Tavik_UserInput::PreviousInput[0], 0);
}

TEST_F(Tavik_UserInputTest, SnapshotBlockAndAxesComeFromTheControllerKeys) {
    ScriptedController* const pxPad = new ScriptedController(1);
    pxPad->m_afNext[2] = 1.0f;    // C
    pxPad->m_afNext[11] = 0.5f;   // 2: any value above 0 is a press
    pxPad->m_afNext[12] = 1.0f;   // a swing: not copied
    pxPad->m_afNext[26] = 1.0f;   // the Nunchuk's hard shake
    pxPad->m_afNext[48] = 0.5f;   // Nunchuk tilt -z
    pxPad->m_afNext[50] = 1.0f;   // Nunchuk tilt -x
    pxPad->m_afNext[43] = 0.25f;  // stick right
    pxPad->m_afNext[41] = 0.75f;  // stick down
    pxPad->m_afNext[56] = 0.5f;   // twist negative
    pxPad->m_afNext[52] = 0.125f; // pointer below the centre
    Tavik_UserInput::Update();

    std::vector<int> block;
    for (uint32_t uKey = 0; uKey < TAVIK_CONTROLLER_KEY_COUNT; ++uKey) {
        block.push_back(Tavik_UserInput::GetKeyValue(Tavik_ControllerKeyID(1, uKey)));
    }
    // The 127 is the half tilt: 0.5 × 255 = 127.5 with the fraction dropped. Key 11 holds 0.5 as
    // well, but counts as a plain press and gives 255.
    EXPECT_EQ(block, (std::vector<int>{0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 127, 255, 0}));
    // An axis joins a pair of one-way keys: right counts as positive, while down and negative
    // twist come out below zero. The pointer's y axis runs the other way, so below the centre is
    // positive.
    EXPECT_FLOAT_EQ(Tavik_UserInput::GetAxisValue(Tavik_ControllerAxisID(1, TAVIK_CONTROLLER_AXIS_STICK_X)), 0.25f);
    EXPECT_FLOAT_EQ(Tavik_UserInput::GetAxisValue(Tavik_ControllerAxisID(1, TAVIK_CONTROLLER_AXIS_STICK_Y)), -0.75f);
    EXPECT_FLOAT_EQ(Tavik_UserInput::GetAxisValue(Tavik_ControllerAxisID(1, TAVIK_CONTROLLER_AXIS_TWIST)), -0.5f);
    EXPECT_FLOAT_EQ(Tavik_UserInput::GetAxisValue(Tavik_ControllerAxisID(1, TAVIK_CONTROLLER_AXIS_POINTER_Y)), 0.125f);
    // The other controllers' blocks and axes stay empty.
    EXPECT_EQ(Tavik_UserInput::GetKeyValue(Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_C)), 0);
    EXPECT_EQ(Tavik_UserInput::GetAxisValue(Tavik_ControllerAxisID(2, TAVIK_CONTROLLER_AXIS_STICK_X)), 0.0f);
}

TEST_F(Tavik_UserInputTest, IdentifiersOutsideTheTablesReadAsReleased) {
    // Key configurations come from saved profiles: a damaged one must not read past the tables.
    Tavik_UserInput::CurrentInput[TAVIK_KEYID_COUNT - 1] = 7;
    Tavik_UserInput::AxisValue[TAVIK_AXIS_COUNT - 1] = 0.5f;
    EXPECT_EQ(Tavik_UserInput::GetKeyValue(TAVIK_KEYID_COUNT - 1), 7);
    EXPECT_EQ(Tavik_UserInput::GetAxisValue(TAVIK_AXIS_COUNT - 1), 0.5f);
    // 0xFFFFFFFF is what -1 becomes as an unsigned value, and it must not slip past the bounds
    // check.
    for (uint32_t uKey : {533u, 534u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Tavik_UserInput::GetKeyValue(uKey), 0) << uKey;
    }
    for (uint32_t uAxis : {39u, 40u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Tavik_UserInput::GetAxisValue(uAxis), 0.0f) << uAxis;
    }
}

TEST_F(Tavik_UserInputTest, RegistryQueriesOnEmptySlotsAndUnknownKeys) {
    ScriptedController* const pxPad = new ScriptedController(3);
    pxPad->m_afNext[40] = 0.5f;
    pxPad->m_afNext[41] = 0.25f;
    // Samples the controllers through the registry alone; the snapshot tables play no part in this
    // test.
    Tavik_Input::Update();
    EXPECT_EQ(Tavik_Input::GetController(3), pxPad);
    EXPECT_EQ(Tavik_Input::GetController(4), nullptr);
    EXPECT_EQ(Tavik_Input::GetKeyValue(0, 40), 0.0f);  // empty slot
    EXPECT_EQ(Tavik_Input::GetKeyValue(3, 40), 0.5f);
    EXPECT_EQ(Tavik_Input::GetKeyValue(3, kKeyCount), 0.0f);  // beyond the key count
    EXPECT_FALSE(Tavik_Input::IsDebouncedKeyPressed(3, kKeyCount));
    EXPECT_FALSE(Tavik_Input::IsDebouncedKeyPressed(9, 40));
    // The first key counts as positive and the second as negative: 0.5 - 0.25 = 0.25.
    EXPECT_FLOAT_EQ(Tavik_Input::GetAxisValue(3, 40, 41), 0.25f);
    EXPECT_EQ(Tavik_Input::GetAxisValue(1, 40, 41), 0.0f);
    // Deleted here on purpose. TearDown will then find the slot empty, so the pad is not deleted
    // twice.
    delete pxPad;
    EXPECT_EQ(Tavik_Input::GetController(3), nullptr);  // the destructor clears its slot
}

TEST_F(Tavik_UserInputTest, BaseControllerAnyKeyTestsLookAtEveryKey) {
    // This pad lives on the stack, so it must have left its slot before TearDown deletes the
    // registered ones. Its destructor sees to that at the end of the test body.
    ScriptedController xPad(0);
    // The last index, so a search that stopped early would miss it.
    xPad.m_afNext[57] = 1.0f;
    xPad.Update();
    EXPECT_TRUE(xPad.HasAnyKeyBeenPressed());
    EXPECT_TRUE(xPad.DebouncedHasAnyKeyBeenPressed());
    xPad.Update();
    EXPECT_TRUE(xPad.HasAnyKeyBeenPressed());
    EXPECT_FALSE(xPad.DebouncedHasAnyKeyBeenPressed());
}

// ---- Text entry --------------------------------------------------------------------------------------------

struct TextCase {
    const char* name;
    std::u16string before;  // buffer contents
    // May be negative or beyond the buffer, as several rows test just that.
    int32_t cursorBefore;
    std::vector<uint32_t> keys;
    std::u16string after;
    int32_t cursorAfter;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const TextCase& row, std::ostream* out) { *out << row.name; }

std::string TextCaseName(const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; }

class Tavik_UserInputTextEntry : public ::testing::TestWithParam<TextCase> {};

// Counts the terminator, so at most three characters fit.
constexpr uint32_t kCapacity = 4;

TEST_P(Tavik_UserInputTextEntry, AppliesKeysWithinTheBuffer) {
    const TextCase& c = GetParam();
    // A guard character after the buffer catches any write beyond its capacity.
    char16_t buffer[kCapacity + 1] = {};
    // Copies up to the full capacity, so "abcd" fills the buffer and leaves no terminator. That is
    // the state the last row of the table needs.
    for (size_t i = 0; i < c.before.size() && i < kCapacity; ++i) {
        buffer[i] = c.before[i];
    }
    buffer[kCapacity] = u'#';
    int32_t cursor = c.cursorBefore;
    for (uint32_t key : c.keys) {
        Tavik_UserInput::HandleKeyInput(key, buffer, kCapacity, cursor);
    }
    EXPECT_EQ(std::u16string(buffer), c.after.empty() ? std::u16string() : c.after);
    EXPECT_EQ(cursor, c.cursorAfter);
    EXPECT_EQ(buffer[kCapacity], u'#');
}

// Positions 0 to 3 are valid cursors, 3 being the end of "abc". A negative cursor, or one of 4 and
// above, is out of range: backspace and delete then empty the buffer, a character replaces its
// contents, and cursor left goes to the last character, or to 0 if there is none. In the last row
// "abcd" is first cut to "abc", after which deleting at 1 leaves "ac".
INSTANTIATE_TEST_SUITE_P(
    Cases, Tavik_UserInputTextEntry,
    ::testing::Values(
        TextCase{"TypeThreeCharacters", u"", 0, {'a', 'b', 'c'}, u"abc", 3},
        TextCase{"FourthCharacterIsRefused", u"abc", 3, {'d'}, u"abc", 3},
        TextCase{"InsertInTheMiddle", u"ac", 1, {'b'}, u"abc", 2},
        TextCase{"KeypadFiveTypesTheDigit", u"", 0, {357}, u"5", 1},
        TextCase{"OtherIdentifiersDoNothing", u"ab", 1, {300, 500, 7}, u"ab", 1},
        TextCase{"HomeAndEnd", u"abc", 1, {TAVIK_KEYID_END}, u"abc", 3},
        TextCase{"HomeGoesToTheStart", u"abc", 2, {TAVIK_KEYID_HOME}, u"abc", 0},
        TextCase{"BackspaceAtStartDoesNothing", u"abc", 0, {TAVIK_KEYID_BACKSPACE}, u"abc", 0},
        TextCase{"BackspaceRemovesTheCharacterBefore", u"abc", 2, {TAVIK_KEYID_BACKSPACE}, u"ac", 1},
        TextCase{"DeleteRemovesTheCharacterUnder", u"abc", 1, {TAVIK_KEYID_DELETE}, u"ac", 1},
        TextCase{"DeleteAtTheEndDoesNothing", u"abc", 3, {TAVIK_KEYID_DELETE}, u"abc", 3},
        TextCase{"CursorRightStopsAtTheEnd", u"abc", 3, {TAVIK_KEYID_CURSOR_RIGHT}, u"abc", 3},
        TextCase{"CursorLeftBeyondCapacityJumpsToLastCharacter", u"abc", 9, {TAVIK_KEYID_CURSOR_LEFT}, u"abc", 2},
        TextCase{"CursorLeftOnEmptyBufferStaysAtZero", u"", 0, {TAVIK_KEYID_CURSOR_LEFT}, u"", 0},
        TextCase{"CursorLeftBeyondCapacityOnEmptyBufferStopsAtZero", u"", 4, {TAVIK_KEYID_CURSOR_LEFT, 'x'}, u"x", 1},
        TextCase{"BackspaceBeyondCapacityEmpties", u"abc", 4, {TAVIK_KEYID_BACKSPACE}, u"", 0},
        TextCase{"DeleteBeyondCapacityEmpties", u"abc", 7, {TAVIK_KEYID_DELETE}, u"", 0},
        TextCase{"CharacterBeyondCapacityReplacesTheBuffer", u"abc", 5, {'z'}, u"z", 1},
        TextCase{"NegativeCursorResetsLikeOneBeyond", u"abc", -1, {'z'}, u"z", 1},
        TextCase{"UnterminatedBufferIsCutAtItsLastCharacter", u"abcd", 1, {TAVIK_KEYID_DELETE}, u"ac", 1}),
    TextCaseName);

TEST(Tavik_UserInputTextEntryEdges, TinyBuffersAreNeverOverrun) {
    // The two marks stand behind a buffer of capacity 1 and would show a write beyond it.
    char16_t buffer[3] = {u'q', u'#', u'#'};
    int32_t cursor = 5;
    Tavik_UserInput::HandleKeyInput('a', buffer, 1, cursor);  // only room for the terminator
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], u'#');
    EXPECT_EQ(cursor, 0);
    Tavik_UserInput::HandleKeyInput('a', buffer, 0, cursor);
    EXPECT_EQ(buffer[0], 0);
    // A null buffer has to be refused even though the capacity claims room; returning is the whole
    // check.
    Tavik_UserInput::HandleKeyInput('a', nullptr, 4, cursor);
}

TEST(Tavik_UserInputTextEntryEdges, UpdateInputBufferSkipsFilteredKeys) {
    char16_t buffer[8] = {};
    int32_t cursor = 0;
    const uint16_t keys[] = {'a', '1', 'b', 355, TAVIK_KEYID_BACKSPACE};
    // The filter refuses digits, typed or from the keypad.
    Tavik_UserInput::UpdateInputBuffer(buffer, 8, cursor,
                                       [](uint32_t key) { return (key >= '0' && key <= '9') || key >= 352; }, keys, 4);
    EXPECT_EQ(std::u16string(buffer), u"ab");
    // Starting one key later, the four keys are '1', 'b', 355 and backspace, and no filter
    // applies. The text grows to "ab1b3", and the backspace takes the 3 away again.
    Tavik_UserInput::UpdateInputBuffer(buffer, 8, cursor, nullptr, keys + 1, 4);
    EXPECT_EQ(std::u16string(buffer), u"ab1b");
    EXPECT_EQ(cursor, 4);
}

}  // namespace Tavik_UserInput_test_scope
}  // namespace
