// The on-screen keyboard: what each key does to the buffer, the done key's trimming and return, the
// layout of the keys and a key chosen through the menu system.
#include "game/menus/KX_ConsoleTextEntry.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/menu/Tavik_MenuSystem.h"
#include "tests/game/menus/WidgetTestSupport.h"

namespace {
namespace KX_ConsoleTextEntry_test_scope {

using Entry = KX_MenuElement_TextEntry;

// Keys are numbered with the 26 letters first, 0 to 25, then comma and full stop at 26 and 27,
// which puts the digit one at 28.
constexpr uint32_t kKeyA = 0;
constexpr uint32_t kKeyB = 1;
constexpr uint32_t kKeyDigitOne = 28;

// The recorded results are static because the return action holds a plain function pointer, which
// cannot reach a fixture object. They outlive a test, so SetUp clears them.
class KeyboardTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        s_uLengthAtReturn = 0;
        s_sTextAtReturn.clear();
        s_iReturns = 0;
        m_pxPage = new KX_ConsoleTextEntry(static_cast<KX_MenuPageID>(KX_MENUPAGE_COUNT), u"Name");
        m_pxEntry = m_pxPage->GetTextEntry();
        ASSERT_NE(m_pxEntry, nullptr);
    }
    void TearDown() override {
        // The menu system may still have the page as a layer. Closing at once and running one
        // update makes it let go before the page is deleted; otherwise it would keep a pointer to
        // freed memory.
        const Tavik_MenuAction closeNow{.m_uType = TAVIK_MENUACTION_CLOSE_ALL_NOW};
        Tavik_MenuSystem::HandleMessage(&closeNow, nullptr);
        Tavik_MenuSystem::Update();
        delete m_pxPage;
        WidgetTest::TearDown();
    }

    // Opens the keyboard on the buffer with a return action that records what it saw.
    void Open(char16_t* buffer, uint32_t capacity) {
        // The buffer and return action go in first, because adding the layer activates the entry:
        // s_pxThis is already set when AddCurrentLayer returns.
        m_pxPage->SetBuffer(buffer, capacity);
        m_pxPage->SetReturnData(nullptr, &s_xRecordReturn);
        ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(m_pxPage));
        ASSERT_EQ(Entry::s_pxThis, m_pxEntry);
    }
    // Goes through the static HandleAction with the key's index as parameter, so the presses reach
    // whichever entry s_pxThis names.
    static void Keys(std::initializer_list<uint32_t> keys) {
        for (uint32_t key : keys) {
            Entry::HandleAction(nullptr, key);
        }
    }
    // Takes the length and text during the call itself, because the entry's length is back to 0
    // once the done key has been handled.
    static bool RecordReturn(Tavik_MenuLayer* /*layer*/, uint32_t /*parameter*/) {
        ++s_iReturns;
        s_uLengthAtReturn = Entry::s_pxThis->GetLength();
        s_sTextAtReturn = Entry::s_pxThis->m_pwszBuffer;
        return true;
    }

    static inline uint32_t s_uLengthAtReturn = 0;
    static inline std::u16string s_sTextAtReturn;
    static inline int s_iReturns = 0;
    static inline const Tavik_MenuAction s_xRecordReturn{.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION,
                                                         .m_pfnLayerFunction = &RecordReturn};

    KX_ConsoleTextEntry* m_pxPage = nullptr;
    Entry* m_pxEntry = nullptr;
};

// The buffer is one character longer than the capacity handed over, and the '#' in that extra
// place shows a write past the end. Of 20 presses 15 are kept, as the sixteenth place holds the
// terminator.
TEST_F(KeyboardTest, BufferOfSixteenTakesFifteenCharacters) {
    char16_t buffer[17] = {};
    buffer[16] = u'#';
    Open(buffer, 16);
    for (int i = 0; i < 20; ++i) {
        Keys({kKeyA});
    }
    EXPECT_EQ(m_pxEntry->GetLength(), 15u);
    EXPECT_EQ(std::u16string(buffer), u"AAAAAAAAAAAAAAA");
    EXPECT_EQ(buffer[16], u'#');
}

TEST_F(KeyboardTest, BuffersTooSmallForACharacterTakeNone) {
    // Capacity 1 has room for the terminator alone and 0 for nothing, so buffer[1] lies outside
    // both and must keep its 'y'.
    for (uint32_t capacity : {0u, 1u}) {
        char16_t buffer[4] = {u'x', u'y', 0, 0};
        // The entry is driven directly, without opening the page as a layer, so each capacity can
        // have a fresh buffer. It is deactivated before that buffer goes out of scope.
        m_pxEntry->SetBuffer(buffer, capacity);
        m_pxEntry->OnActivate();
        Keys({kKeyA, Entry::kSpaceKey, Entry::kDoneKey});
        EXPECT_EQ(m_pxEntry->GetLength(), 0u) << capacity;
        EXPECT_EQ(buffer[1], u'y') << capacity;
        m_pxEntry->OnDeactivate();
    }
    EXPECT_EQ(s_iReturns, 0);
}

TEST_F(KeyboardTest, DoneTrimsSpacesAndReturnsTheText) {
    char16_t buffer[16] = {};
    Open(buffer, 16);
    // Six characters go in and two come out: both ends are trimmed, and the trimming happens
    // before the return action runs. Afterwards the buffer keeps "AB" for its owner while the
    // entry's own length drops to 0.
    Keys({Entry::kSpaceKey, Entry::kSpaceKey, kKeyA, kKeyB, Entry::kSpaceKey, Entry::kSpaceKey});
    EXPECT_EQ(std::u16string(buffer), u"  AB  ");
    Keys({Entry::kDoneKey});
    EXPECT_EQ(s_iReturns, 1);
    EXPECT_EQ(s_sTextAtReturn, u"AB");
    EXPECT_EQ(s_uLengthAtReturn, 2u);
    EXPECT_EQ(std::u16string(buffer), u"AB");
    EXPECT_EQ(m_pxEntry->GetLength(), 0u);
    // The keyboard goes back.
    EXPECT_EQ(m_pxPage->m_ePhase, static_cast<uint32_t>(TAVIK_MENULAYER_TRANSITION_OUT));
}

TEST_F(KeyboardTest, DoneOnNothingButSpacesReturnsNothingAndStaysOpen) {
    char16_t buffer[16] = {};
    Open(buffer, 16);
    Tavik_MenuSystem::Update();
    // Three spaces trim to nothing, so the buffer is emptied and the return action is not called.
    // The second done key, on a field that is now empty, behaves the same.
    Keys({Entry::kSpaceKey, Entry::kSpaceKey, Entry::kSpaceKey, Entry::kDoneKey});
    EXPECT_EQ(s_iReturns, 0);
    EXPECT_EQ(m_pxEntry->GetLength(), 0u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_NE(m_pxPage->m_ePhase, static_cast<uint32_t>(TAVIK_MENULAYER_TRANSITION_OUT));
    Keys({Entry::kDoneKey});
    EXPECT_EQ(s_iReturns, 0);
}

TEST_F(KeyboardTest, PreviousTextStaysUntilTheFirstKeyAndDoneKeepsIt) {
    char16_t buffer[16] = u"Old";
    Open(buffer, 16);
    EXPECT_EQ(std::u16string(buffer), u"Old");
    Keys({Entry::kDoneKey});
    EXPECT_EQ(s_sTextAtReturn, u"Old");

    // The first key replaces the earlier text as a whole, giving "B" and not "OldB".
    char16_t second[16] = u"Old";
    m_pxEntry->SetBuffer(second, 16);
    m_pxEntry->OnActivate();
    Keys({kKeyB});
    EXPECT_EQ(std::u16string(second), u"B");
}

TEST_F(KeyboardTest, ShiftTwiceRestoresCapitalsAndLeavesDigitsAlone) {
    char16_t buffer[16] = {};
    Open(buffer, 16);
    ASSERT_TRUE(m_pxEntry->IsShiftOn());
    // Reads the text shown on a key. m_pText is cast because the element does not hold it as
    // char16_t.
    auto keyText = [this](uint32_t key) {
        return std::u16string(static_cast<const char16_t*>(m_pxEntry->GetKey(key)->m_pText));
    };
    EXPECT_EQ(keyText(kKeyA), u"A");
    Keys({Entry::kShiftKey});
    EXPECT_EQ(keyText(kKeyA), u"a");
    EXPECT_EQ(keyText(kKeyDigitOne), u"1");
    // Shift stays as it was set until it is pressed again: these two keys give "a1" with it off,
    // and the A after the next press gives "a1A".
    Keys({kKeyA, kKeyDigitOne});
    Keys({Entry::kShiftKey});
    EXPECT_TRUE(m_pxEntry->IsShiftOn());
    EXPECT_EQ(keyText(kKeyA), u"A");
    EXPECT_EQ(keyText(kKeyDigitOne), u"1");
    Keys({kKeyA});
    EXPECT_EQ(std::u16string(buffer), u"a1A");
}

TEST_F(KeyboardTest, DeleteRemovesTheLastCharacterAndDoesNothingOnAnEmptyField) {
    char16_t buffer[16] = {};
    Open(buffer, 16);
    // The length is unsigned, so taking one from 0 would wrap to a huge value; an empty field must
    // stay at 0.
    Keys({Entry::kDeleteKey});
    EXPECT_EQ(m_pxEntry->GetLength(), 0u);
    EXPECT_EQ(buffer[0], 0);
    Keys({kKeyA, kKeyB, Entry::kDeleteKey});
    EXPECT_EQ(std::u16string(buffer), u"A");
    Keys({Entry::kDeleteKey, Entry::kDeleteKey});
    EXPECT_EQ(std::u16string(buffer), u"");
}

TEST_F(KeyboardTest, PunctuationKeysEnterTheirCharacters) {
    char16_t buffer[32] = {};
    Open(buffer, 32);
    // Stops before the delete key, which leaves 16 keys, well within the buffer of 32.
    for (uint32_t key = Entry::kFirstPunctuationKey; key < Entry::kDeleteKey; ++key) {
        Keys({key});
    }
    EXPECT_EQ(std::u16string(buffer), u",.1234567890?*!\"");
}

TEST_F(KeyboardTest, KeysAreLaidOutAsAKeyboardWithLinkedBottomRow) {
    // Character keys stand 14 to a row, 0.05 apart from x 0.175, with rows 0.06 apart from y 0.32.
    // Key 15 is row 1, column 1: (0.225, 0.38). Key 41 is row 2, column 13: (0.825, 0.44).
    const Entry::LetterElement* key15 = m_pxEntry->GetKey(15);
    EXPECT_FLOAT_EQ(key15->m_xCentre.x, 0.225f);
    EXPECT_FLOAT_EQ(key15->m_xCentre.y, 0.38f);
    const Entry::LetterElement* last = m_pxEntry->GetKey(41);
    EXPECT_FLOAT_EQ(last->m_xCentre.x, 0.175f + 0.05f * 13.0f);
    EXPECT_FLOAT_EQ(last->m_xCentre.y, 0.44f);

    Entry::LetterElement* del = m_pxEntry->GetKey(Entry::kDeleteKey);
    Entry::LetterElement* space = m_pxEntry->GetKey(Entry::kSpaceKey);
    Entry::LetterElement* done = m_pxEntry->GetKey(Entry::kDoneKey);
    Entry::LetterElement* shift = m_pxEntry->GetKey(Entry::kShiftKey);
    EXPECT_FLOAT_EQ(done->m_xCentre.x, 0.575f);
    EXPECT_FLOAT_EQ(shift->GetExtent().x, 0.18f);
    EXPECT_FLOAT_EQ(space->GetExtent().x, 0.12f);
    const Tavik_Vector_2 right{1.0f, 0.0f};
    const Tavik_Vector_2 left{-1.0f, 0.0f};
    EXPECT_EQ(del->GetLink(right), space);
    EXPECT_EQ(space->GetLink(right), done);
    EXPECT_EQ(done->GetLink(right), shift);
    EXPECT_EQ(shift->GetLink(left), done);
    EXPECT_EQ(space->GetLink(left), del);
    // kNumKeys is one past the last index and gives null.
    EXPECT_EQ(m_pxEntry->GetKey(Entry::kNumKeys), nullptr);

    // Every key is an element of the page, so the pointer can reach it.
    uint32_t keysOnPage = 0;
    for (auto* node = m_pxPage->m_xElements.GetHead(); node != nullptr; node = node->m_pxNext) {
        for (uint32_t index = 0; index < Entry::kNumKeys; ++index) {
            // Adds one for each match between a page element and a key, so a missing key or one
            // added twice changes the total.
            keysOnPage += node->m_xData == m_pxEntry->GetKey(index) ? 1u : 0u;
        }
    }
    EXPECT_EQ(keysOnPage, Entry::kNumKeys);
}

TEST_F(KeyboardTest, PointerHitsAKeyWithinItsMargin) {
    Entry::LetterElement* key = m_pxEntry->GetKey(0);
    // Half the key's width plus the margin, 0.02 + 0.02 = 0.04, so the key is hit up to x 0.215;
    // the two points lie 0.001 to either side of that.
    const float reach = 0.5f * 0.04f + 0.02f;
    EXPECT_TRUE(key->IsPointInside({0.175f + reach - 0.001f, 0.32f}));
    EXPECT_FALSE(key->IsPointInside({0.175f + reach + 0.001f, 0.32f}));
    // The vertical reach is 0.025 + 0.02 = 0.045, and a point right on that edge counts as
    // outside.
    EXPECT_FALSE(key->IsPointInside({0.175f, 0.32f - (0.025f + 0.02f)}));
}

TEST_F(KeyboardTest, OpeningFocusesDoneAndAPressedKeyTypes) {
    char16_t buffer[16] = {};
    Open(buffer, 16);
    // With done focused, an accept straight after opening confirms the text already in the buffer.
    EXPECT_EQ(m_pxPage->m_apxSelectedElement[0], m_pxEntry->GetKey(Entry::kDoneKey));
    EXPECT_TRUE(m_pxEntry->GetKey(Entry::kDoneKey)->m_bHighlighted);
    // Choosing key B as the menu system would: its own action with its index.
    Tavik_MenuSystem::HandleMessage(m_pxEntry->GetKey(kKeyB)->GetClickAction(), m_pxPage);
    EXPECT_EQ(std::u16string(buffer), u"B");
}

TEST_F(KeyboardTest, KeysDoNothingWhileTheKeyboardIsClosed) {
    char16_t buffer[16] = {};
    Open(buffer, 16);
    const Tavik_MenuAction closeNow{.m_uType = TAVIK_MENUACTION_CLOSE_ALL_NOW};
    Tavik_MenuSystem::HandleMessage(&closeNow, nullptr);
    Tavik_MenuSystem::Update();
    // Closing clears s_pxThis, which leaves HandleAction without an entry to type into, so the
    // caller's buffer is not touched by later keys.
    EXPECT_EQ(Entry::s_pxThis, nullptr);
    Keys({kKeyA});
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(KeyboardTest, FieldShowsTheBuffer) {
    char16_t buffer[16] = u"Hi";
    Open(buffer, 16);
    // The log has to exist before Render, since it collects what is drawn from then on and the
    // text is read back from it.
    widget_test::QuadLog quads;
    m_pxEntry->Render();
    EXPECT_EQ(quads.Text(), u"Hi");
}

}  // namespace KX_ConsoleTextEntry_test_scope
}  // namespace
