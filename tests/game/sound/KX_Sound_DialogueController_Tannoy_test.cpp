// Whether a tannoy line may play, as the game decides it with a local player in a running level: one
// tannoy line at a time, lines that need a living player, optional chatter the profile silences, and
// companion lines when every chip is disabled.
#include "game/sound/KX_Sound_DialogueController.h"

#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "game/core/KX_Game_Core.h"
#include "tests/game/player/PlayerMessageSupport.h"

namespace dialogue_test {
namespace KX_Sound_DialogueController_Tannoy_test_scope {
namespace {

using Player = KX_ClientActor_Player;
using Profile = KX_PlayerProfile;

// A chip counts as disabled while it has disabled time left; any chip not listed keeps the state
// that the fixture gave it.
void DisableChips(Player& player, std::initializer_list<KX_BIOCHIP> chips) {
    for (KX_BIOCHIP chip : chips) {
        player.m_axBiochips[chip].m_fDisabledTime = 5.0f;
    }
}

// Starts with a running level, a living player and empty tannoy slots, so that a plain line is
// allowed. Rows take away one condition at a time, and SetUp and TearDown also run between rows.
class TannoyLines : public player_message_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        m_iSavedLevelStatus = KX_Game_Core::s_eLevelStatus;
        KX_Game_Core::s_eLevelStatus = 0;
        m_pxPlayer->UpdateHealth(100.0f, 0.0f);
        // An occupied slot in this static array refuses every further tannoy line, so leftovers
        // from another test or row have to go.
        for (TannoyDialogueMemory& memory : TannoyDialogueMemory::s_axDialogueMemory) {
            memory.Clear();
        }
    }
    void TearDown() override {
        for (TannoyDialogueMemory& memory : TannoyDialogueMemory::s_axDialogueMemory) {
            memory.Clear();
        }
        KX_Game_Core::s_eLevelStatus = m_iSavedLevelStatus;
        PlayerTest::TearDown();
    }
    int32_t m_iSavedLevelStatus = -1;
};

// Each row is asked twice: of the controller with an id and flags, and of a dialogue memory
// holding the same two values. Both must agree, since the engine reaches the game's decision
// through the memory. Flag 0x1 needs a living player in a level, 0x4 is a companion's line and
// 0x10 is optional chatter.
TEST_F(TannoyLines, TheGameDecidesWhichTannoyLinesMayPlay) {
    struct Case {
        const char* name;
        uint32_t flags;
        std::function<void(Player&, Profile&)> arrange;
        bool allowed;
    };
    const Case cases[] = {
        {"a plain line", 0x0, [](Player&, Profile&) {}, true},
        {"needs a player, no level running", 0x1, [](Player&, Profile&) { KX_Game_Core::s_eLevelStatus = -1; }, false},
        {"needs a player, the player dead", 0x1, [](Player& player, Profile&) { player.UpdateHealth(0.0f, 0.0f); },
         false},
        {"needs a player, alive in a level", 0x1, [](Player&, Profile&) {}, true},
        {"a companion line with no level", 0x4, [](Player&, Profile&) { KX_Game_Core::s_eLevelStatus = -1; }, false},
        {"optional chatter, chatter off", 0x10, [](Player&, Profile& profile) { profile.m_iChipChatterLevel = 1; },
         false},
        {"optional chatter, chatter on", 0x10, [](Player&, Profile&) {}, true},
        {"optional chatter without a profile", 0x10,
         [](Player& player, Profile&) {
             // The profile is removed both from the player and from the settings, so it can't be
             // found by either way. Without one there is no chatter level to silence the line, and
             // it is allowed.
             player.m_pxProfile = nullptr;
             KX_Settings::SetPlayerProfile(nullptr, 0);
         },
         true},
        {"a companion line, all chips off", 0x4,
         [](Player& player, Profile&) { DisableChips(player, {KX_BIOCHIP_ZORU, KX_BIOCHIP_DAZIDI, KX_BIOCHIP_DODEZA}); }, false},
        {"a companion line, one chip on", 0x4,
         [](Player& player, Profile&) { DisableChips(player, {KX_BIOCHIP_ZORU, KX_BIOCHIP_DODEZA}); }, true},
        {"another tannoy line playing", 0x0,
         [](Player&, Profile&) { TannoyDialogueMemory::s_axDialogueMemory[2].m_eState = DialogueMemory::STATE_FINISHED; },
         false},
    };
    // Each row starts from a fresh world.
    for (const Case& c : cases) {
        c.arrange(*m_pxPlayer, *m_pxProfile);
        EXPECT_EQ(KX_Sound_DialogueController::ShouldPlayTannoySound(20001, c.flags), c.allowed) << c.name;
        // A local memory outside the static array, so it doesn't count as another tannoy line
        // playing when it asks about itself.
        TannoyDialogueMemory memory;
        memory.m_uSoundID = 20001;
        memory.m_uSpeakerFlags = c.flags;
        EXPECT_EQ(memory.Project_ShouldPlayThisSound(), c.allowed) << c.name << " (the engine's hook)";
        // Undoes what the row changed, including a removed profile or a dead player. The SetUp
        // after it leaves a complete world for the framework's final TearDown.
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace KX_Sound_DialogueController_Tannoy_test_scope
}  // namespace dialogue_test
