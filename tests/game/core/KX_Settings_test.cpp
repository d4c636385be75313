/*
 * Checks the rules of the game settings and the cheat system by calling their static functions,
 * with no game running: how profile slots are filled, replaced and freed, which values hold at the
 * start, and which cheats a game type permits. Both keep their state in statics, so the fixture
 * empties the slots and resets the player count, game type and cheats after each test.
 */
#include "game/core/KX_Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_PlayerProfile.h"

namespace {
namespace KX_Settings_test_scope {

class KXSettings : public testing::Test {
protected:
    void TearDown() override {
        KX_Settings::DeleteAllPlayerProfiles();
        // Written directly, since SetNumberOfLocalPlayers would fill the slots that were just
        // emptied.
        KX_Settings::s_uNumberOfLocalPlayers = 1;
        KX_Settings::s_eGameType = 0;
        KX_CheatSystem::Reset(true);
    }
};

TEST_F(KXSettings, LocalPlayerCountFillsEveryEmptySlot) {
    KX_Settings::SetNumberOfLocalPlayers(2);
    EXPECT_EQ(KX_Settings::s_uNumberOfLocalPlayers, 2u);
    // All four slots are checked although two players were asked for: the count does not limit how
    // many profiles are made.
    for (uint32_t slot = 0; slot < 4; ++slot) {
        ASSERT_NE(KX_Settings::GetPlayerProfile(slot), nullptr) << slot;
        // Made for its own slot: the default controls of that slot's controller.
        const KX_PlayerKeyConfig& keys = KX_Settings::GetPlayerProfile(slot)->GetKeyConfig();
        const KX_PlayerProfile own(slot, false);
        EXPECT_TRUE(std::equal(std::begin(keys.m_auKeys), std::end(keys.m_auKeys), std::begin(own.GetKeyConfig().m_auKeys)))
            << slot;
    }
    KX_PlayerProfile* first = KX_Settings::GetPlayerProfile(0);
    // A count of 5 is refused, not cut down to 4, so the earlier 2 stands.
    KX_Settings::SetNumberOfLocalPlayers(5);
    EXPECT_EQ(KX_Settings::s_uNumberOfLocalPlayers, 2u);
    EXPECT_EQ(KX_Settings::GetPlayerProfile(0), first) << "existing profiles stay";
}

TEST_F(KXSettings, ProfileSlotsIgnoreOutOfRange) {
    KX_Settings::SetNumberOfLocalPlayers(1);
    KX_Settings::SetPlayerProfile(nullptr, 0);  // frees the default profile
    EXPECT_EQ(KX_Settings::GetPlayerProfile(0), nullptr);
    // Slots run from 0 to 3, so 4 is the first index outside. Storing there does nothing and
    // reading gives null.
    KX_Settings::SetPlayerProfile(nullptr, 4);
    EXPECT_EQ(KX_Settings::GetPlayerProfile(4), nullptr);
    EXPECT_EQ(KX_Settings::GetPlayerProfile(100), nullptr);
}

// The slot owns its profile: a replaced one is freed (the sanitizer build's leak check sees a lost one),
// and storing the profile a slot already holds keeps it alive.
TEST_F(KXSettings, ANewProfileReplacesAndFreesTheOldOne) {
    KX_Settings::SetNumberOfLocalPlayers(2);
    auto* chosen = new KX_PlayerProfile(1, false);
    KX_Settings::SetPlayerProfile(chosen, 1);
    EXPECT_EQ(KX_Settings::GetPlayerProfile(1), chosen);
    // If the slot freed its old profile without comparing pointers, this call would free the one
    // being stored and the version read below would touch freed memory.
    KX_Settings::SetPlayerProfile(chosen, 1);
    ASSERT_EQ(KX_Settings::GetPlayerProfile(1), chosen);
    EXPECT_EQ(chosen->m_uVersion, KX_PlayerProfile::kVersion) << "still alive";
}

// The fixture neither sets nor restores these four, so they show the start values only while other
// tests leave them as they were.
TEST_F(KXSettings, StartValues) {
    EXPECT_TRUE(KX_Settings::s_bIsServer);
    EXPECT_FALSE(KX_Settings::s_bUseExternalNetwork);
    EXPECT_EQ(KX_Settings::s_uMaxNetPlayers, 4u);
    EXPECT_TRUE(KX_Settings::s_bBloodEnabled);
}

TEST_F(KXSettings, CheatsAllowedInMultiplayerFollowTheTable) {
    const int allowedInMultiplayer[] = {8, 9, 10, 12, 13, 14, 15, 17, 18, 19, 20};
    for (int gameType : {0, 1}) {
        KX_Settings::s_eGameType = gameType;
        for (int cheat = 0; cheat < KX_CheatSystem::NUM_CHEATS; ++cheat) {
            // With game type 0 this starts true and the table adds nothing. With type 1 only the
            // listed numbers make it true, so cheat 11 is allowed in the first and refused in the
            // second.
            bool expected = gameType == 0;
            for (int allowed : allowedInMultiplayer) {
                expected = expected || allowed == cheat;
            }
            EXPECT_EQ(KX_CheatSystem::IsCheatAllowed(cheat), expected) << "game " << gameType << " cheat " << cheat;
        }
    }
}

TEST_F(KXSettings, CheatResetPartialOrWhole) {
    for (bool& flag : KX_CheatSystem::s_abCheatStatus) {
        flag = true;
    }
    // The partial reset clears cheats 0 to 7 and keeps those from 8 up; all were raised first so
    // that the kept ones show.
    KX_CheatSystem::Reset(false);
    for (int cheat = 0; cheat < KX_CheatSystem::NUM_CHEATS; ++cheat) {
        EXPECT_EQ(KX_CheatSystem::IsCheatActive(cheat), cheat >= 8) << cheat;
    }
    KX_CheatSystem::Reset(true);
    for (int cheat = 0; cheat < KX_CheatSystem::NUM_CHEATS; ++cheat) {
        EXPECT_FALSE(KX_CheatSystem::IsCheatActive(cheat)) << cheat;
    }
    // A number below the table reads as inactive and must not index the array.
    EXPECT_FALSE(KX_CheatSystem::IsCheatActive(-1));
    EXPECT_FALSE(KX_CheatSystem::IsCheatActive(22));
}

}  // namespace KX_Settings_test_scope
}  // namespace
