/*
 * Checks a player's profile, both as live settings and progress and as the 812-byte big-endian
 * record it is stored in. Most record tests write a profile to bytes, change or inspect those
 * bytes, and read them into another profile, which tells an accepted record from a repaired,
 * rejected or wrongly versioned one. The others follow the profile through play: difficulty and
 * cheats, a new game, settings applied to global state, and the hints and inventory taken from a
 * live player and given back. The changed flag runs through many of them, so they clear it first
 * wherever a new mark has to show.
 */
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_PlayerSetupData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_PlayerProfile_test_scope {

// Writes the profile into a buffer of exactly the record's size. The buffer is filled with 0xEE
// and not 0, so a byte the writer left out would not pass for a stored zero.
std::vector<uint8_t> Record(const KX_PlayerProfile& profile) {
    std::vector<uint8_t> bytes(KX_PlayerProfile::kRecordSize, 0xEE);
    EXPECT_TRUE(profile.WriteRecord(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
}

class KXPlayerProfile : public testing::Test {
protected:
    // The game type and the cheats are global, and tests here change both, so they are put back
    // after each test.
    void TearDown() override {
        KX_Settings::s_eGameType = 0;
        KX_CheatSystem::Reset(true);
    }
};

// Slot 0 takes its name from text 604 and slot 2 from text 5, so the ids do not run on from slot
// to slot. The string array is made with 700 entries to have room for id 604.
TEST_F(KXPlayerProfile, NewProfilesAreNamedByTheirSlot) {
    ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(700));
    Tavik_LocalisedText::AddString(604, u"Player One");
    Tavik_LocalisedText::AddString(5, u"Player Three");
    EXPECT_EQ(std::u16string(KX_PlayerProfile(0, false).GetName()), u"Player One");
    EXPECT_EQ(std::u16string(KX_PlayerProfile(2, false).GetName()), u"Player Three");
    Tavik_LocalisedText::Shutdown();
    EXPECT_EQ(KX_PlayerProfile(1, false).GetName()[0], 0) << "no language file, no name";
}

// Where the fields of a new and an unlocked profile sit in the stored record.
TEST_F(KXPlayerProfile, TheRecordHoldsEachFieldAtItsOffset) {
    KX_PlayerProfile profile(0, false);
    profile.SetName(u"Ada Lovelace Byron");  // longer than the room: cut to 15 and terminated
    // Subtitles and silencer are set here and the name above; the other values in the table are
    // those the constructor gives.
    profile.m_bSubtitles = true;
    profile.m_uSilencer = 1;
    const std::vector<uint8_t> bytes = Record(profile);
    ASSERT_EQ(bytes.size(), 812u);
    struct Field {
        const char* label;
        uint32_t offset;
        uint32_t width;
        uint32_t expected;
    };
    // Offsets are in bytes from the start of the record. The name begins at 6 with two bytes for a
    // character, so the fifteenth sits at 6 + 28 = 34 and the terminator at 36. Floats are listed
    // by their bit patterns, 1.0 as 0x3F800000, and a stored -1 as 0xFFFFFFFF.
    const Field fields[] = {
        {"version", 0, 4, 59},
        {"changed flag (cleared by the constructor)", 4, 1, 0},
        {"first name character", 6, 2, u'A'},
        {"fifteenth name character", 6 + 2 * 14, 2, u'y'},
        {"terminator", 6 + 2 * 15, 2, 0},
        {"vertical sensitivity 1.0", 280, 4, 0x3F800000u},
        {"vertical dead zone 0.6", 288, 4, 0x3F19999Au},
        {"vibration", 301, 1, 1},
        {"invert zoom", 305, 1, 1},
        {"unread float 0.5", 320, 4, 0x3F000000u},
        {"subtitles", 328, 1, 1},
        {"difficulty", 332, 4, 1},
        {"hints shown", 340, 4, 1},
        {"saved level", 348, 4, 0xFFFFFFFFu},
        {"highest level", 352, 4, 0xFFFFFFFFu},
        {"maximum health 100.0", 652, 4, 0x42C80000u},
        {"highest difficulty", 660, 4, 0xFFFFFFFFu},
        {"highest level this game", 672, 4, 0xFFFFFFFFu},
        {"multiplayer weapon", 788, 4, 3},
        {"multiplayer lives", 792, 4, 16},
        {"friendly fire", 796, 4, 2},
        {"unlocked", 806, 1, 0},
        {"silencer", 808, 4, 1},
    };
    // Reads the field at its own width, with the two- and four-byte ones high byte first, so one
    // table serves bytes, characters, integers and floats.
    for (const Field& field : fields) {
        const uint8_t* at = bytes.data() + field.offset;
        const uint32_t value = field.width == 1   ? at[0]
                               : field.width == 2 ? Tavik_BigEndian::ReadU16(at)
                                                  : Tavik_BigEndian::ReadU32(at);
        EXPECT_EQ(value, field.expected) << field.label;
    }
}

// The unlocked profile has all cheats, the salvage and the levels up to 12, but the highest
// completed difficulty is 1 and the hints shown are 0. The last check is the counterpart: an
// ordinary new profile has no cheat available.
TEST_F(KXPlayerProfile, AnUnlockedProfileStartsWithEverything) {
    const KX_PlayerProfile profile(0, true);
    EXPECT_TRUE(profile.IsUnlocked());
    for (uint32_t cheat = 0; cheat < KX_PlayerProfile::kNumCheats; ++cheat) {
        EXPECT_TRUE(profile.m_abCheatAvailable[cheat]) << cheat;
    }
    EXPECT_EQ(profile.m_uTotalSalvage, 250000u);
    EXPECT_EQ(profile.m_uCarriedSalvage, 250000u);
    EXPECT_EQ(profile.m_iHighestLevelCompleted, 12);
    EXPECT_EQ(profile.m_iHighestLevelThisGame, 12);
    EXPECT_EQ(profile.m_iHighestCompletedDifficulty, 1);
    EXPECT_EQ(profile.m_iHintsShown, 0);
    EXPECT_FALSE(KX_PlayerProfile(0, false).IsAnyCheatAvailable(false));
}

TEST_F(KXPlayerProfile, ARecordReadsBackAsWrittenReservedBytesIncluded) {
    KX_PlayerProfile written(3, false);
    written.SetName(u"Bram");
    written.m_bChanged = true;
    written.m_ucReserved5 = 0x42;
    written.m_aucPediaPageRead[102] = 0x17;
    written.m_aucReserved656[3] = 0x99;
    written.m_fUnusedFloat320 = -7.25f;
    written.m_auInventory[39] = 12345;
    written.m_abHintSeen[107] = true;
    written.m_ucStrongholdTimeLimit = 6;
    written.m_iDifficulty = 2;
    const std::vector<uint8_t> bytes = Record(written);

    KX_PlayerProfile read;
    EXPECT_EQ(read.ReadRecord(bytes.data(), static_cast<uint32_t>(bytes.size())), KX_PlayerProfile::READ_OK);
    // Writing the read profile out again compares the whole record at once, so reserved bytes and
    // fields that no line here names are covered as well.
    EXPECT_EQ(Record(read), bytes);
    EXPECT_TRUE(read.m_bChanged);
    EXPECT_EQ(read.m_ucStrongholdTimeLimit, 6) << "a time-limit setting is a byte, not a flag";

    // Two refusals against the same profile: a record one byte short of 812, and a full one whose
    // version word is 60 and not 59. The name set here must outlive both, so the reader may not
    // store a field before it has accepted the record.
    KX_PlayerProfile untouched(0, false);
    untouched.SetName(u"Keep");
    EXPECT_EQ(untouched.ReadRecord(bytes.data(), 811), KX_PlayerProfile::READ_REJECTED);
    std::vector<uint8_t> otherVersion = bytes;
    Tavik_BigEndian::WriteU32(otherVersion.data(), 60);
    EXPECT_EQ(untouched.ReadRecord(otherVersion.data(), 812), KX_PlayerProfile::READ_WRONG_VERSION);
    EXPECT_EQ(std::u16string(untouched.GetName()), u"Keep") << "a refused record changes nothing";
    EXPECT_FALSE(KX_PlayerProfile().WriteRecord(nullptr, 0));
}

// A flag byte that is neither 0 nor 1 costs only its own field: the flags stored beside it keep the
// player's settings, which here are all the opposite of a new profile's.
TEST_F(KXPlayerProfile, ADamagedFlagResetsOnlyItsOwnField) {
    KX_PlayerProfile written(0, false);
    written.SetName(u"Cleo");
    // The flags are turned away from their defaults. A flag left at its default would look the
    // same whether it was kept or reset, and the test could not tell the two apart.
    for (bool* flag : {&written.m_bLeftRightInverted, &written.m_bUpDownInverted, &written.m_bUpDownAbsolute,
                       &written.m_bStrafeInverted, &written.m_bWalkInverted, &written.m_bVibration,
                       &written.m_bCrouchMode, &written.m_bCoverMode, &written.m_bLookspring, &written.m_bInvertZoom,
                       &written.m_bBloodEnabled, &written.m_bTrailShown}) {
        *flag = !*flag;
    }
    for (bool& cheat : written.m_abCheatAvailable) {
        cheat = !cheat;
    }
    for (bool& hint : written.m_abHintSeen) {
        hint = !hint;
    }
    const std::vector<uint8_t> original = Record(written);
    const std::vector<uint8_t> defaults = Record(KX_PlayerProfile(0, false));
    struct Damage {
        const char* label;
        uint32_t offset;
    };
    const Damage damages[] = {
        {"first control flag", 296},
        {"strafe inverted", 299},
        {"last control flag", 305},
        {"blood", 324},
        {"trail", 325},
        {"cheat 5", 364 + 5},
        {"hint 100", 676 + 100},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.label);
        std::vector<uint8_t> bytes = original;
        bytes[damage.offset] = 2;
        KX_PlayerProfile read;
        ASSERT_EQ(read.ReadRecord(bytes.data(), static_cast<uint32_t>(bytes.size())), KX_PlayerProfile::READ_REPAIRED);
        // The expected record is the original with the damaged byte alone taken from a new
        // profile. For offset 305 the default is 1, the flipped value 0 and the damage 2; the read
        // must give 1 there and leave the other 811 bytes as written.
        std::vector<uint8_t> expected = original;
        expected[damage.offset] = defaults[damage.offset];
        ASSERT_NE(expected[damage.offset], original[damage.offset]) << "the test needs a field set apart from its default";
        const std::vector<uint8_t> repaired = Record(read);
        // Compared byte by byte so that a failure names the offset that differs.
        for (uint32_t offset = 0; offset < repaired.size(); ++offset) {
            EXPECT_EQ(repaired[offset], expected[offset]) << "offset " << offset;
        }
    }
}

// A stored name must show on the pages that list it: one without any character that shows is refused
// like an unterminated one (only that entry is dropped), while one with a single visible character
// among blanks reads as stored.
TEST_F(KXPlayerProfile, ANameWithoutAVisibleCharacterIsRefused) {
    struct Case {
        const char* label;
        std::vector<char16_t> name;  // written from the name's first unit on, then a terminator
        KX_PlayerProfile::KX_PROFILE_READ_RESULT result;
    };
    const Case cases[] = {
        {"fifteen 0xFFFF units", std::vector<char16_t>(15, u'\xFFFF'), KX_PlayerProfile::READ_REJECTED},
        {"spaces only", {u' ', u' ', u' '}, KX_PlayerProfile::READ_REJECTED},
        {"control characters", {0x0001, 0x001F, 0x007F}, KX_PlayerProfile::READ_REJECTED},
        {"a lone surrogate half", {0xD800}, KX_PlayerProfile::READ_REJECTED},
        {"noncharacters", {0xFDD0, 0xFFFE}, KX_PlayerProfile::READ_REJECTED},
        {"one letter among blanks", {u' ', u'\xFFFF', u'Q', u' '}, KX_PlayerProfile::READ_OK},
        {"accented letters", {0x00C9, 0x00E8}, KX_PlayerProfile::READ_OK},
    };
    for (const Case& row : cases) {
        KX_PlayerProfile profile(0, false);
        // A valid name goes in first, and the row's units are then written over its start. With
        // the one-unit surrogate row the terminator lands on the second unit and the last letter
        // of this name stays behind it; that leftover letter must not count as visible.
        profile.SetName(u"Ann");
        std::vector<uint8_t> bytes = Record(profile);
        // The name has room for sixteen units, so fifteen characters are the most that leave a
        // place for the terminator.
        ASSERT_LE(row.name.size(), 15u) << row.label;
        // Runs one step past the name to write the terminator. Units go in high byte first: 0x00C9
        // as the first unit puts 0x00 at offset 6 and 0xC9 at offset 7.
        for (size_t unit = 0; unit <= row.name.size(); ++unit) {
            const char16_t character = unit < row.name.size() ? row.name[unit] : 0;
            bytes[6 + 2 * unit] = static_cast<uint8_t>(character >> 8);
            bytes[7 + 2 * unit] = static_cast<uint8_t>(character & 0xFF);
        }
        KX_PlayerProfile read;
        EXPECT_EQ(read.ReadRecord(bytes.data(), static_cast<uint32_t>(bytes.size())), row.result) << row.label;
    }
}

// A 2 in the second key word or a 1 in the first is enough by itself. The second word is set to 3
// before the first is tried, so each condition is seen alone, and a 1 in the third word has no
// effect.
TEST_F(KXPlayerProfile, MouseLookFollowsTheFirstTwoKeyWords) {
    KX_PlayerProfile profile(0, false);
    EXPECT_FALSE(profile.IsUsingMouseLook()) << "the default scheme";
    profile.m_xKeyConfig.m_auKeys[1] = 2;
    EXPECT_TRUE(profile.IsUsingMouseLook());
    profile.m_xKeyConfig.m_auKeys[1] = 3;
    profile.m_xKeyConfig.m_auKeys[0] = 1;
    EXPECT_TRUE(profile.IsUsingMouseLook());
    profile.m_xKeyConfig.m_auKeys[0] = 0;
    profile.m_xKeyConfig.m_auKeys[2] = 1;
    EXPECT_FALSE(profile.IsUsingMouseLook());
}

TEST_F(KXPlayerProfile, CompletingADifficultyOnlyRaisesIt) {
    KX_PlayerProfile profile(0, false);
    // A new profile already stands at -1, so this raises nothing and must not mark the profile.
    profile.SetHighestCompletedDifficultyLevel(-1);
    EXPECT_FALSE(profile.m_bChanged);
    profile.SetHighestCompletedDifficultyLevel(0);
    EXPECT_TRUE(profile.m_bChanged);
    EXPECT_EQ(profile.GetHighestCompletedDifficultyLevel(), 0);
    // Completing difficulty 0 also makes these three cheats available.
    for (const int cheat : {1, 6, 7}) {
        EXPECT_TRUE(profile.m_abCheatAvailable[cheat]) << cheat;
    }
    EXPECT_TRUE(profile.IsAnyCheatAvailable(true));
    // Cleared so that a mark would show: completing the same difficulty again must not set the
    // flag. The value may skip a step, as the move from 0 to 2 shows.
    profile.m_bChanged = false;
    profile.SetHighestCompletedDifficultyLevel(0);
    EXPECT_FALSE(profile.m_bChanged);
    profile.SetHighestCompletedDifficultyLevel(2);
    EXPECT_EQ(profile.GetHighestCompletedDifficultyLevel(), 2);
}

// Carried salvage, next level and highest level of this game go to 0 for an ordinary profile and
// stay for an unlocked one. What belongs to the game under way, such as the saved level, maximum
// health, inventory and underslung weapon, is reset for both.
TEST_F(KXPlayerProfile, ANewGameKeepsAnUnlockedProfilesProgress) {
    struct Case {
        bool unlocked;
        uint32_t carried;
        int32_t nextLevel;
        int32_t highestThisGame;
    };
    for (const Case test : {Case{false, 0, 0, 0}, Case{true, 777, 9, 8}}) {
        KX_PlayerProfile profile(0, test.unlocked);
        // These values differ from the ones StartNewGame sets, so a field it failed to reset
        // shows.
        profile.m_uCarriedSalvage = 777;
        profile.m_iNextLevel = 9;
        profile.m_iHighestLevelThisGame = 8;
        profile.m_bLevelInProgressFlag = true;
        profile.m_iSavedGameLevel = 4;
        profile.m_fMaxHealth = 150.0f;
        profile.m_auInventory[11] = 3;
        profile.m_iUnderslungType = 2;
        profile.StartNewGame();
        EXPECT_EQ(profile.m_uCarriedSalvage, test.carried) << test.unlocked;
        EXPECT_EQ(profile.m_iNextLevel, test.nextLevel) << test.unlocked;
        EXPECT_EQ(profile.m_iHighestLevelThisGame, test.highestThisGame) << test.unlocked;
        EXPECT_FALSE(profile.m_bLevelInProgressFlag);
        EXPECT_EQ(profile.m_iSavedGameLevel, -1);
        EXPECT_EQ(profile.m_fMaxHealth, 100.0f);
        EXPECT_EQ(profile.m_auInventory[11], 0u);
        EXPECT_EQ(profile.m_iUnderslungType, 0);
        EXPECT_TRUE(profile.m_bChanged);
    }
}

TEST_F(KXPlayerProfile, MultiplayerGamesAreAlwaysPlayedOnTheMiddleDifficulty) {
    KX_PlayerProfile profile(0, false);
    profile.m_iDifficulty = 2;
    EXPECT_EQ(profile.GetDifficultyLevel(), 2);
    // The profile's own difficulty is left at 2; only the game type changes, and the getter must
    // then answer 1.
    KX_Settings::s_eGameType = 1;
    EXPECT_EQ(profile.GetDifficultyLevel(), 1);
}

// The first argument of RestoreSettings is the slot and the second asks for a full restore. This
// profile name switches the mirrored world on and makes it available, and that must survive the
// clearing of the cheats, so the clearing has to come before the name is looked at.
TEST_F(KXPlayerProfile, RestoringSettingsAppliesBloodAndTheMirroredWorldName) {
    KX_PlayerProfile profile(0, false);
    profile.m_bBloodEnabled = false;
    profile.SetName(u"klavens dumit");
    KX_CheatSystem::s_abCheatStatus[4] = true;
    profile.RestoreSettings(1, true);
    EXPECT_FALSE(KX_CheatSystem::s_abCheatStatus[4]) << "a full restore switches every cheat off first";
    EXPECT_TRUE(KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_MIRRORED_WORLD]);
    EXPECT_TRUE(profile.m_abCheatAvailable[KX_CheatSystem::CHEAT_MIRRORED_WORLD]);
    EXPECT_TRUE(profile.m_bChanged);

    // Set to the opposite of the profile's value, so a change can only come from RestoreSettings.
    // Slot 1 must leave it, slot 0 must switch it off.
    KX_Settings::s_bBloodEnabled = true;
    profile.RestoreSettings(1, false);
    EXPECT_TRUE(KX_Settings::s_bBloodEnabled) << "only slot 0 sets the blood";
    profile.RestoreSettings(0, false);
    EXPECT_FALSE(KX_Settings::s_bBloodEnabled);
    // The fixture does not restore the blood setting, so the test switches it back on.
    KX_Settings::s_bBloodEnabled = true;
}

}  // namespace KX_PlayerProfile_test_scope
}  // namespace

namespace {
namespace KX_PlayerProfile_test_scope {

TEST(KXPlayerProfileHints, ALevelsEndStoresTheSeenHintsAndOnlyGeneralOnesComeBack) {
    // A level set-up another test left would fit its items and mark the profile on its own.
    KX_PlayerSetupData::Reset();
    actor_world::StartEntityWorld();
    KX_ClientActor_Player* const player = KX_ClientActor_Player::Create(0, 0);
    ASSERT_NE(player, nullptr);
    KX_HUD* const hud = player->GetHUD();
    ASSERT_NE(hud, nullptr);
    hud->SetHintSeen(5, true);   // level 0
    hud->SetHintSeen(88, true);  // any level

    KX_PlayerProfile profile(0, false);
    // Cleared first so that a mark made by SavePlayerAttributes would show. The call takes no
    // player and has to find the live one made above.
    profile.SetIsChanged(false);
    profile.SavePlayerAttributes();
    EXPECT_TRUE(profile.m_abHintSeen[5]);
    EXPECT_TRUE(profile.m_abHintSeen[88]);
    EXPECT_FALSE(profile.m_abHintSeen[6]);
    EXPECT_FALSE(profile.GetIsChanged()) << "the seen hints are taken without marking the profile";

    // A second HUD with a hint of its own, 6, shows that restoring adds to what is there. Hint 5
    // is stored in the profile too, yet must not reach it.
    KX_HUD fresh;
    fresh.SetHintSeen(6, true);
    profile.RestoreHints(&fresh);
    EXPECT_TRUE(fresh.HasSeenHint(88));
    EXPECT_FALSE(fresh.HasSeenHint(5)) << "a level's own hints are not carried";
    EXPECT_TRUE(fresh.HasSeenHint(6)) << "nor are they cleared";
    // A null HUD must be accepted; nothing is left to check but that the call returns.
    profile.RestoreHints(nullptr);

    KX_ClientActor_Player::DeleteAll();
    actor_world::StopEntityWorld();
}

// Carries counts and salvage from a live player's inventory into the profile, then gives the
// stored counts to a second inventory. Here a save does mark the profile, but only when something
// differs from what it already holds.
TEST(KXPlayerProfileInventory, ALevelsEndStoresTheInventoryAndASetUpGivesItBack) {
    actor_world::StartEntityWorld();
    KX_ClientActor_Player* const player = KX_ClientActor_Player::Create(0, 0);
    ASSERT_NE(player, nullptr);
    KX_Player_Dazidi* const dazidi = player->GetInventory();
    ASSERT_NE(dazidi, nullptr);
    dazidi->SetNumInInventory(6, 7, false);
    dazidi->SetNumInInventory(39, 2, false);
    dazidi->AddSalvage(250, false, nullptr);

    KX_PlayerProfile profile(0, false);
    profile.SetIsChanged(false);
    profile.SavePlayerAttributes();
    EXPECT_TRUE(profile.GetIsChanged());
    // Compared with the inventory's own figure and not with 250, so the check does not depend on
    // what the player held before the salvage was added.
    EXPECT_EQ(profile.m_uCarriedSalvage, dazidi->GetSalvage());
    EXPECT_EQ(profile.m_auInventory[6], 7u);
    EXPECT_EQ(profile.m_auInventory[39], 2u);
    // Nothing new: nothing to mark.
    profile.SetIsChanged(false);
    profile.SavePlayerAttributes();
    EXPECT_FALSE(profile.GetIsChanged());

    KX_Player_Dazidi fresh(player->GetGUID(), 0);
    // Written straight into the profile, past the inventory's own setter, to see that
    // RestoreInventory passes a large count on as it stands.
    profile.m_auInventory[7] = 500;
    profile.RestoreInventory(&fresh);
    EXPECT_EQ(fresh.GetNumInInventory(6), 7u);
    EXPECT_EQ(fresh.GetNumInInventory(39), 2u);
    EXPECT_EQ(fresh.GetNumInInventory(7), 500u) << "stored counts come back unclamped";
    profile.RestoreInventory(nullptr);

    // The players go before the entity world they live in is stopped.
    KX_ClientActor_Player::DeleteAll();
    actor_world::StopEntityWorld();
}

}  // namespace KX_PlayerProfile_test_scope
}  // namespace
