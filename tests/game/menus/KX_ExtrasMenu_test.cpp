// The extras page: its three rows, the credits item, and the secret sequences (a table of the test's
// own): timing, wrong keys, the first controller only, what a completed sequence unlocks and the
// unlock message, which never uses the localised text as a format.
#include "game/menus/KX_ExtrasMenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "game/core/KX_PlayerProfile.h"
#include "tests/game/menus/MenusTestSupport.h"

namespace {
namespace KX_ExtrasMenu_test_scope {

// Press uses these codes as indexes into the input tables, so each has to lie within them.
constexpr int16_t kA = 449;
constexpr int16_t kB = 450;
constexpr int16_t kUp = 453;
constexpr int16_t kDown = 454;

// Each row holds its keys, padded with zeros, and then how many of them count. Rows 0 to 2 begin
// with different keys, so a stray key can be seen to start another row. Row 3 begins with a code
// outside the input tables and can't be entered, and the two rows of length 0 must not complete on
// their own.
const KX_CheatKeySequence kTable[KX_ExtrasMenu::kNumSequences] = {
    {{kA, kB, kA, 0, 0, 0}, 3}, {{kUp, kDown, 0, 0, 0, 0}, 2}, {{kB, kB, 0, 0, 0, 0}, 2},
    {{533, kA, 0, 0, 0, 0}, 2}, {{0, 0, 0, 0, 0, 0}, 0},       {{0, 0, 0, 0, 0, 0}, 0},
};
// Devices other than 0 get no table at all, so the page has to cope with null here.
const KX_CheatKeySequence* TestTable(int32_t device) { return device == 0 ? kTable : nullptr; }

// The fixture puts the page on its own sequence table and on a profile with no cheats available,
// then plays keys to it one frame at a time.
class Extras : public menus_test::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
        m_pxPage = static_cast<KX_ExtrasMenu*>(KX_Menus::GetPage(KX_MENUPAGE_EXTRAS));
        ASSERT_NE(m_pxPage, nullptr);
        // This hook is static, so TearDown has to clear it again or later tests would keep using
        // this table.
        KX_ExtrasMenu::s_pfnGetSequences = &TestTable;
        m_pxProfile = new KX_PlayerProfile(0, false);
        for (bool& available : m_pxProfile->m_abCheatAvailable) {
            available = false;
        }
        // The changed mark is cleared after the cheats are reset, so a mark found later comes from
        // the page.
        m_pxProfile->SetIsChanged(false);
        KX_Settings::SetPlayerProfile(m_pxProfile, 0);
        Tavik_Timers::s_fLocalUnscaledTime = 100.0f;
        ReleaseAll();
    }
    void TearDown() override {
        KX_ExtrasMenu::s_pfnGetSequences = nullptr;
        ReleaseAll();
        MenusTest::TearDown();
    }
    // Clearing the previous frame's input too makes the next key count as newly pressed, even when
    // it repeats the last one, as the kB, kB row needs.
    static void ReleaseAll() {
        std::memset(Tavik_UserInput::CurrentInput, 0, sizeof Tavik_UserInput::CurrentInput);
        std::memset(Tavik_UserInput::PreviousInput, 0, sizeof Tavik_UserInput::PreviousInput);
        Tavik_UserInput::s_bDebouncedAnyKeyPressedHasBeenEvaluated = false;  // a new frame
    }
    // One frame with the key newly pressed (a negative key: nothing), `seconds` after the last.
    void Press(int16_t key, float seconds = 0.1f, int32_t device = 0) {
        ReleaseAll();
        if (key >= 0) {
            Tavik_UserInput::CurrentInput[key] = 1;
        }
        Tavik_Timers::s_fLocalUnscaledTime += seconds;
        m_pxPage->HandleControllerInput(device);
    }
    KX_ExtrasMenu* m_pxPage = nullptr;
    KX_PlayerProfile* m_pxProfile = nullptr;
};

TEST_F(Extras, ASequenceUnlocksItsCheatOnce) {
    ASSERT_TRUE(m_pxPage->OnActivate());
    EXPECT_EQ(m_pxPage->m_axOptions[1].m_xAction.m_uParameter, uint32_t{KX_MENUPAGE_CINEMATICS});
    EXPECT_EQ(m_pxPage->m_axOptions[2].m_xAction.m_uParameter, uint32_t{KX_MENUPAGE_PEDIA_SECTIONS});
    for (int16_t key : {kA, kB, kA}) {
        Press(key);
    }
    EXPECT_TRUE(m_pxProfile->m_abCheatAvailable[aeCHEAT_IDS[0]]);
    EXPECT_TRUE(m_pxProfile->GetIsChanged());
    // -1 means that no sequence is under way, so a completed one leaves nothing half entered.
    EXPECT_EQ(m_pxPage->m_iSequence, -1);

    // With the mark cleared, entering the same keys again must leave the profile unmarked, because
    // the cheat is already available.
    m_pxProfile->SetIsChanged(false);
    for (int16_t key : {kA, kB, kA}) {
        Press(key);
    }
    EXPECT_FALSE(m_pxProfile->GetIsChanged()) << "a second completion is silent";
}

// The limit between two keys is one second, inclusive: a gap of 1.0 counts and 1.01 does not. A
// late or wrong key drops the entry but may begin another. With kA, a late kB and then kB, row 0
// is lost and row 2 completes.
TEST_F(Extras, TimingWrongKeysAndOtherControllers) {
    struct Case {
        const char* name;
        std::vector<std::pair<int16_t, float>> presses;
        int32_t device;
        int32_t unlockedSequence;  // -1: none
    };
    const Case cases[] = {
        {"in time", {{kUp, 0.1f}, {kDown, 1.0f}}, 0, 1},
        {"too late: the late key starts nothing", {{kUp, 0.1f}, {kDown, 1.01f}}, 0, -1},
        {"too late: the late key starts its own", {{kA, 0.1f}, {kB, 1.01f}, {kB, 0.1f}}, 0, 2},
        {"a wrong key starts the sequence it begins", {{kA, 0.1f}, {kUp, 0.1f}, {kDown, 0.1f}}, 0, 1},
        {"the second controller enters nothing", {{kUp, 0.1f}, {kDown, 0.1f}}, 1, -1},
        {"a key past the input tables never counts", {{kA, 0.1f}, {kA, 0.1f}}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool& available : m_pxProfile->m_abCheatAvailable) {
            available = false;
        }
        // Cases can end with an entry half made, so each one activates the page afresh and
        // deactivates it afterwards.
        ASSERT_TRUE(m_pxPage->OnActivate());
        for (const auto& [key, seconds] : c.presses) {
            Press(key, seconds, c.device);
        }
        for (uint32_t sequence = 0; sequence < KX_ExtrasMenu::kNumSequences; ++sequence) {
            // Checking each sequence, not just the expected one, also catches a second cheat
            // unlocked by the same keys; -1 matches none of them.
            EXPECT_EQ(m_pxProfile->m_abCheatAvailable[aeCHEAT_IDS[sequence]],
                      static_cast<int32_t>(sequence) == c.unlockedSequence)
                << "sequence " << sequence;
        }
        m_pxPage->OnDeactivate();
    }
}

TEST_F(Extras, TheCreditsItemLeavesForTheCreditsEnvironment) {
    ASSERT_TRUE(m_pxPage->OnActivate());
    EXPECT_TRUE(m_pxPage->DoItemAction(KX_ExtrasMenu::kCreditsItem));
    EXPECT_TRUE(KX_Menus::s_bLoadingCreditsEnvironment);
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestUnloadToFrontEnd);
    // The flag is static and is put back so that later tests don't find a credits load pending.
    KX_Menus::s_bLoadingCreditsEnvironment = false;
    EXPECT_TRUE(m_pxPage->DoItemAction(3)) << "other items do nothing";
}

// The profiles go before the page is activated, and m_pxProfile must not be used after that. The
// keys still complete row 1, which has nowhere to record its cheat.
TEST_F(Extras, WithoutAProfileNothingUnlocks) {
    KX_Settings::DeleteAllPlayerProfiles();
    ASSERT_TRUE(m_pxPage->OnActivate());
    for (int16_t key : {kUp, kDown}) {
        Press(key);
    }
    EXPECT_EQ(m_pxPage->m_iSequence, -1) << "the entry ends silently";
}

// A text with exactly one %s or %ls gets the name there, and %% becomes a single percent sign.
// With two places the text is left whole, and %n or %d is copied as plain characters, so no
// argument is ever read for it.
TEST(ExtrasMessage, TheNameTakesTheOnePlaceAndAnythingElseStandsAsItIs) {
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"Cheat unlocked: %ls!", u"Cheat unlocked: Mirror!"},
        {u"%s unlocked (100%%)", u"Mirror unlocked (100%)"},
        {u"%n %ls %ls", u"%n %ls %ls"},
        {u"No place", u"No place"},
        {u"%d then %ls", u"%d then Mirror"},
    };
    for (const Case& c : cases) {
        char16_t out[KX_ExtrasMenu::kMessageLength];
        KX_ExtrasMenu::FormatUnlockMessage(out, KX_ExtrasMenu::kMessageLength, c.text, u"Mirror");
        EXPECT_EQ(std::u16string(out), c.expected);
    }
    // The room includes the terminator: five characters hold four letters of the name and the
    // closing zero.
    char16_t small[5];
    KX_ExtrasMenu::FormatUnlockMessage(small, 5, u"%ls wins", u"Mirror");
    EXPECT_EQ(std::u16string(small), u"Mirr") << "cut at the room given";
    char16_t none[8];
    // Even without a text the buffer must end up as a terminated empty string, since the caller
    // reads it straight away.
    KX_ExtrasMenu::FormatUnlockMessage(none, 8, nullptr, u"Mirror");
    EXPECT_EQ(std::u16string(none), u"") << "a missing text";
}

}  // namespace KX_ExtrasMenu_test_scope
}  // namespace
