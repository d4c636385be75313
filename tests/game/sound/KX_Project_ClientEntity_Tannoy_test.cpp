// The game's rule for a tannoy line that could not start: tried again a second later or skipped. The
// whole rule as one table, each row from a fresh world with a living local player in a running level.
#include <functional>

#include "engine/entities/Tavik_ClientEntity_Tannoy.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "game/core/KX_Game_Core.h"
#include "tests/game/player/PlayerMessageSupport.h"

namespace {
namespace KX_Project_ClientEntity_Tannoy_test_scope {

using Player = KX_ClientActor_Player;
using Profile = KX_PlayerProfile;

// Each flag is a bit of its own, so rows can combine them: kChatter | kDodezaLine is 0x18.
constexpr uint32_t kPlain = 0x0;
constexpr uint32_t kZoruLine = 0x2;
constexpr uint32_t kDazidiLine = 0x4;
constexpr uint32_t kDodezaLine = 0x8;
constexpr uint32_t kChatter = 0x10;

// Time left in m_fDisabledTime is what makes a chip count as disabled. The enum value is used
// directly as the index into the player's chips.
void DisableChips(Player& player, std::initializer_list<KX_BIOCHIP> chips) {
    for (KX_BIOCHIP chip : chips) {
        player.m_axBiochips[chip].m_fDisabledTime = 5.0f;
    }
}
// Has the signature of Row::arrange, unused profile included, so that rows can name it without a
// lambda.
void DisableAllChips(Player& player, Profile&) {
    DisableChips(player, {KX_BIOCHIP_ZORU, KX_BIOCHIP_DAZIDI, KX_BIOCHIP_DODEZA});
}
// The state is FINISHED, not PLAYING: a line that has ended but still holds its slot counts as
// another line for this rule.
void AnotherLinePlaying() { TannoyDialogueMemory::s_axDialogueMemory[1].m_eState = DialogueMemory::STATE_FINISHED; }

// Builds the world in which a retry is possible: level running, player alive, no tannoy line in a
// slot. Each row then spoils or adds one thing. SetUp and TearDown run once per row as well as
// once per test, so each must undo all that a row can change.
class TannoyRetries : public player_message_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        m_iSavedLevelStatus = KX_Game_Core::s_eLevelStatus;
        KX_Game_Core::s_eLevelStatus = 0;
        m_pxPlayer->UpdateHealth(100.0f, 0.0f);
        // The slots are static, so a line left by AnotherLinePlaying would otherwise make the next
        // row answer true by rule 1.
        for (TannoyDialogueMemory& memory : TannoyDialogueMemory::s_axDialogueMemory) {
            memory.Clear();
        }
    }
    void TearDown() override {
        for (TannoyDialogueMemory& memory : TannoyDialogueMemory::s_axDialogueMemory) {
            memory.Clear();
        }
        // One row moves the player to index 1; the index goes back to 0 before the base class
        // takes the player down.
        m_pxPlayer->m_uLocalPlayerIndex = 0;
        KX_Game_Core::s_eLevelStatus = m_iSavedLevelStatus;
        PlayerTest::TearDown();
    }
    int32_t m_iSavedLevelStatus = -1;
};

// The rules are tried in order and the first that applies decides. Rows for a later rule therefore
// arrange the world so that the earlier ones don't apply, and rows that expect a refusal disable
// all chips where rule 5 would otherwise hide the cause.
TEST_F(TannoyRetries, TheRuleAsATruthTable) {
    struct Row {
        const char* name;
        uint32_t flags;
        std::function<void(Player&, Profile&)> arrange;
        bool retry;
    };
    const Row rows[] = {
        // Rule 1: another tannoy line playing wins over everything after it.
        {"plain line, another playing", kPlain, [](Player&, Profile&) { AnotherLinePlaying(); }, true},
        {"chip line, another playing, level failed", kZoruLine,
         [](Player&, Profile&) {
             AnotherLinePlaying();
             // A failed level would refuse the line by rule 3, so the expected retry shows that
             // rule 1 comes first.
             KX_Game_Core::s_eLevelStatus = -1;
         },
         true},
        // Rule 2: a line of no chip is skipped.
        {"plain line", kPlain, DisableAllChips, false},
        {"chatter bit alone", kChatter, DisableAllChips, false},
        // Rule 3: a failed level or nobody alive.
        {"chip line, level failed", kDazidiLine,
         [](Player& player, Profile& profile) {
             // With all chips disabled rule 5 would retry, so the refusal can only come from the
             // level status set next.
             DisableAllChips(player, profile);
             KX_Game_Core::s_eLevelStatus = -1;
         },
         false},
        {"chip line, all dead", kDazidiLine,
         [](Player& player, Profile& profile) {
             DisableAllChips(player, profile);
             // Zero health kills the one local player while the level status still says running.
             player.UpdateHealth(0.0f, 0.0f);
         },
         false},
        // Rule 4: optional chatter that the profile silenced.
        {"chatter chip line, chatter silenced", kChatter | kDodezaLine,
         [](Player& player, Profile& profile) {
             DisableAllChips(player, profile);
             // Level 1 silences chatter, and this line has the chatter bit, so rule 4 refuses it
             // although all chips are disabled.
             profile.m_iChipChatterLevel = 1;
         },
         false},
        {"chatter chip line, chatter on", kChatter | kDodezaLine, DisableAllChips, true},
        {"chip line, chatter silenced but not chatter", kDodezaLine,
         [](Player& player, Profile& profile) {
             DisableAllChips(player, profile);
             // The same silenced profile as above, but without bit 0x10 in the flags rule 4
             // doesn't apply and rule 5 retries.
             profile.m_iChipChatterLevel = 1;
         },
         true},
        // Rule 5: retried exactly while all three chips are disabled.
        {"chips disabled: none", kZoruLine, [](Player&, Profile&) {}, false},
        {"chips disabled: one", kZoruLine, [](Player& player, Profile&) { DisableChips(player, {KX_BIOCHIP_ZORU}); },
         false},
        {"chips disabled: two", kZoruLine,
         [](Player& player, Profile&) { DisableChips(player, {KX_BIOCHIP_ZORU, KX_BIOCHIP_DODEZA}); }, false},
        {"chips disabled: three", kZoruLine, DisableAllChips, true},
        {"chips disabled: three, any chip bit", kZoruLine | kDazidiLine | kDodezaLine, DisableAllChips, true},
        {"no local player 0", kZoruLine,
         [](Player& player, Profile& profile) {
             DisableAllChips(player, profile);
             // The chips are still disabled, but on a player who is no longer number 0, so rule 5
             // finds nobody to ask.
             player.m_uLocalPlayerIndex = 1;
         },
         false},
    };
    for (const Row& row : rows) {
        // The sound id is the same in every row, so the flags and the arranged world alone make
        // the difference.
        row.arrange(*m_pxPlayer, *m_pxProfile);
        EXPECT_EQ(Tavik_ClientEntity_Tannoy::Project_ShouldReattemptPlaying(20001, row.flags), row.retry) << row.name;
        // Asks again through the function pointer, which shows that the game's rule is the one
        // installed there.
        EXPECT_EQ(Tavik_ClientEntity_Tannoy::s_pfnProject_ShouldReattemptPlaying(20001, row.flags), row.retry)
            << row.name << " (as the tannoys ask it)";
        // Called by hand to give the next row a fresh world. SetUp comes last, so the framework's
        // own TearDown after the final row finds a world to take down.
        TearDown();
        SetUp();
    }
}

}  // namespace KX_Project_ClientEntity_Tannoy_test_scope
}  // namespace
