/*
 * Checks how a player is equipped at the start of a level from the set-up record filed under his
 * id, his profile and, in multiplayer, his score record. InitialiseFromSetupData brings these
 * sources together and applies them to the live player, his inventory, his weapon and his upgrade
 * levels. The game type chooses the path: a story player combines the profile with the level's
 * items, while a multiplayer one gets the fixed loadout of his character. The records, profiles,
 * scores and upgrade levels are all global, so the fixture clears them before and after its tests.
 */
#include "game/core/KX_PlayerSetupData.h"

#include <gtest/gtest.h>

#include <new>

#include "engine/net/Tavik_Network.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {
namespace KX_PlayerSetupData_test_scope {

// Items 36 to 38 have a count of 1 while their flags are false like the rest, so count and flag
// are separate and one does not imply the other.
TEST(KXPlayerSetupData, ANewRecordStartsAtFullHealthWithOneBatchOfTheLastThreeItems) {
    const KX_PlayerSetupData record(1000);
    EXPECT_EQ(record.m_fMaxHealth, 100.0f);
    EXPECT_EQ(record.m_uPlayerId, 1000u);
    for (uint32_t item = 0; item < KX_PlayerSetupData::kNumItems; ++item) {
        EXPECT_FALSE(record.m_abItemFlags[item]) << item;
        EXPECT_EQ(record.m_auItemCounts[item], (item >= 36 && item <= 38) ? 1u : 0u) << item;
    }
}

// Two records share the id 1000 on purpose: the table does not refuse a duplicate, and a search
// returns the one added first.
TEST(KXPlayerSetupData, FourSlotsFoundInSlotOrderAndAFifthIsRefused) {
    KX_PlayerSetupData::Reset();
    KX_PlayerSetupData* const first = new KX_PlayerSetupData(1000);
    KX_PlayerSetupData* const second = new KX_PlayerSetupData(1000);
    ASSERT_TRUE(KX_PlayerSetupData::AddDataForPlayer(first));
    ASSERT_TRUE(KX_PlayerSetupData::AddDataForPlayer(second));
    ASSERT_TRUE(KX_PlayerSetupData::AddDataForPlayer(new KX_PlayerSetupData(1001)));
    ASSERT_TRUE(KX_PlayerSetupData::AddDataForPlayer(new KX_PlayerSetupData(1002)));
    // A local object, unlike the four before it: a refused record is not taken into the table and
    // stays with the caller.
    KX_PlayerSetupData fifth(1003);
    EXPECT_FALSE(KX_PlayerSetupData::AddDataForPlayer(&fifth));
    EXPECT_EQ(KX_PlayerSetupData::FindDataForPlayer(1000), first);
    EXPECT_EQ(KX_PlayerSetupData::FindDataForPlayer(1003), nullptr);
    KX_PlayerSetupData::Reset();
    EXPECT_EQ(KX_PlayerSetupData::FindDataForPlayer(1000), nullptr);
}

// A local player (GUID 1000) on this console with its set-up record.
class SetupPlayerTest : public testing::Test {
protected:
    // Empties the stores an earlier test may have filled before the player and his record are
    // made. The local player count and the network come first, and the GUID is then checked to be
    // 1000, because the record is filed under that id and would otherwise not be found.
    void SetUp() override {
        KX_Settings::SetNumberOfLocalPlayers(1);
        Tavik_Network::Initialise(false, true, nullptr, nullptr, 1, 1, 1, nullptr);
        KX_PlayerSetupData::Reset();
        KX_MP_Scoring::Shutdown();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_Upgradeable_Object::Initialise();
        player_ = KX_ClientActor_Player::Create(0, 0);
        ASSERT_NE(player_, nullptr);
        ASSERT_EQ(player_->GetGUID(), 1000u);
        // The table holds the record from here on. Tests change it through record_ only while it
        // is there, and do not touch it after a Reset.
        record_ = new KX_PlayerSetupData(1000);
        ASSERT_TRUE(KX_PlayerSetupData::AddDataForPlayer(record_));
    }
    void TearDown() override {
        KX_ClientActor_Player::DeleteAll();
        KX_PlayerSetupData::Reset();
        KX_MP_Scoring::Shutdown();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_Settings::s_eGameType = 0;
        Tavik_Network::Shutdown();
        KX_Upgradeable_Object::Initialise();
    }
    // Puts a new profile in slot 0, the local player's. The character and underslung type given
    // here are the multiplayer ones; the story attachment is a separate field, m_iUnderslungType,
    // which a test sets itself.
    void GiveProfile(float maxHealth, int32_t character, int32_t underslung) {
        KX_PlayerProfile* const profile = new (std::nothrow) KX_PlayerProfile(0, false);
        ASSERT_NE(profile, nullptr);
        profile->m_fMaxHealth = maxHealth;
        profile->m_eMPCharacter = character;
        profile->m_eMPUnderslungType = underslung;
        KX_Settings::SetPlayerProfile(profile, 0);
    }

    KX_ClientActor_Player* player_ = nullptr;
    KX_PlayerSetupData* record_ = nullptr;
};

TEST_F(SetupPlayerTest, AStoryPlayerTakesTheLargerOfTheProfilesAndTheLevelsHealth) {
    const struct {
        const char* name;
        bool profile;
        float profileHealth;
        float recordHealth;
        float expected;
    } cases[] = {
        {"ProfileAbove", true, 140.0f, 100.0f, 140.0f},
        {"RecordAbove", true, 90.0f, 110.0f, 110.0f},
        {"NoProfile", false, 0.0f, 80.0f, 80.0f},
    };
    for (const auto& entry : cases) {
        // Removes the previous row's profile; otherwise the row without one would still find 90
        // there and take it over the record's 80.
        KX_Settings::DeleteAllPlayerProfiles();
        if (entry.profile) {
            GiveProfile(entry.profileHealth, 0, 0);
        }
        record_->m_fMaxHealth = entry.recordHealth;
        // A value no row expects, so a call that applied nothing would fail the check.
        player_->m_fMaxHealth = 1.0f;
        KX_PlayerSetupData::InitialiseFromSetupData(player_);
        EXPECT_EQ(player_->m_fMaxHealth, entry.expected) << entry.name;
    }
    // Without a record for the player nothing is applied.
    KX_PlayerSetupData::Reset();
    player_->m_fMaxHealth = 1.0f;
    KX_PlayerSetupData::InitialiseFromSetupData(player_);
    KX_PlayerSetupData::InitialiseFromSetupData(nullptr);
    EXPECT_EQ(player_->m_fMaxHealth, 1.0f);
}

// Goes up the order of precedence by adding one source at a time: with neither there is character
// 0 and no underslung weapon, then the profile gives 2 and 1, and last the score record gives 3
// and 0 over the profile.
TEST_F(SetupPlayerTest, AMultiplayerCharacterComesFromTheScoreRecordThenTheProfile) {
    KX_Settings::s_eGameType = 1;
    // Both start at -1, so the first check on the character shows that the call writes its result
    // even when it finds no source.
    int32_t character = -1;
    int32_t underslung = -1;
    KX_PlayerSetupData::GetMultiplayerCharacter(1000, character, underslung);
    EXPECT_EQ(character, 0);
    EXPECT_EQ(underslung, KX_PlayerSetupData::kNoUnderslungType);
    EXPECT_EQ(KX_PlayerSetupData::GetUnderslungWeaponId(underslung), 0u);

    GiveProfile(100.0f, 2, 1);
    KX_PlayerSetupData::GetMultiplayerCharacter(1000, character, underslung);
    EXPECT_EQ(character, 2);
    EXPECT_EQ(underslung, 1);
    // Not a local player: the profile is not his.
    KX_PlayerSetupData::GetMultiplayerCharacter(1001, character, underslung);
    EXPECT_EQ(character, 0);

    KX_PlayerInfo* const info = KX_MP_Scoring::Client_CreatePlayer(1000);
    ASSERT_NE(info, nullptr);
    info->m_eCharacter = 3;
    info->m_eUnderslungType = 0;
    KX_PlayerSetupData::GetMultiplayerCharacter(1000, character, underslung);
    EXPECT_EQ(character, 3);
    EXPECT_EQ(underslung, 0);

    // Every multiplayer player has the same health, whatever the level or profile say.
    record_->m_fMaxHealth = 300.0f;
    KX_PlayerSetupData::InitialiseFromSetupData(player_);
    EXPECT_EQ(player_->m_fMaxHealth, 125.0f);
}

// The level's counts are in batches and the profile's are single pieces, and the larger result
// wins. Four batches of item 0 give 4 x 30 = 120; two of item 6 give 2, above the profile's 1. An
// item only the profile holds keeps the profile's count.
TEST_F(SetupPlayerTest, AStoryPlayerGetsTheProfilesCountsAndTheLevelsItems) {
    GiveProfile(100.0f, 0, 0);
    KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    profile->m_auInventory[KX_Player_Dazidi::INV_FRAG_GRENADE] = 1;
    profile->m_auInventory[KX_Player_Dazidi::INV_MEDIPAK] = 2;
    // For a story player this is the weapon id itself, as the check on the rifle shows, and not
    // one of the multiplayer types that GetUnderslungWeaponId translates.
    profile->m_iUnderslungType = 6;
    profile->m_uSilencer = 1;
    for (const uint32_t item : {0u, 1u, 6u, 10u}) {
        record_->m_abItemFlags[item] = true;
    }
    record_->m_auItemCounts[0] = 4;
    record_->m_auItemCounts[6] = 2;
    // The rifle must be in hand before the set-up runs, since the attachment and the silencer are
    // fitted to the current weapon.
    player_->SetupWeapon(KX_WEAPON_DODEZA);
    KX_PlayerSetupData::InitialiseFromSetupData(player_);

    const KX_Player_Dazidi* const dazidi = player_->GetInventory();
    ASSERT_NE(dazidi, nullptr);
    EXPECT_EQ(dazidi->GetNumInInventory(0), 120u) << "four batches of 30";
    EXPECT_EQ(dazidi->GetNumInInventory(6), 2u) << "two batches beat the profile's one";
    EXPECT_EQ(dazidi->GetNumInInventory(11), 2u) << "from the profile";
    EXPECT_EQ(dazidi->GetNumInInventory(36), 1u) << "the backpack chip of a new record";
    // Item 36 can be manufactured although its flag was not set above; the flagged items can as
    // well, while item 2, with neither flag nor count, cannot.
    for (const uint32_t item : {0u, 1u, 6u, 10u, 36u}) {
        EXPECT_TRUE(dazidi->m_abAvailableForManufacture[item]) << item;
    }
    EXPECT_FALSE(dazidi->m_abAvailableForManufacture[2]);
    // The cast holds because SetupWeapon gave the player this weapon above.
    auto* const rifle = static_cast<KX_Weapon_Dodeza*>(player_->GetWeapon());
    EXPECT_EQ(rifle->GetUnderslungWeaponType(), 6u) << "the profile's attachment";
    EXPECT_TRUE(rifle->IsSilenced());
}

// Underslung weapons the level hands out go into the inventory; only the profile's attachment is fitted.
TEST_F(SetupPlayerTest, AStoryRifleTakesNoUnderslungWeaponFromTheLevelsItems) {
    // The profile's story attachment is left as the constructor made it, so the rifle must end
    // with 0, no underslung weapon, although the level flags four of them.
    GiveProfile(100.0f, 0, 0);
    for (const uint32_t item : {KX_Player_Dazidi::INV_UNDERSLUNG_SHOTGUN_1, KX_Player_Dazidi::INV_UNDERSLUNG_GRENADE_LAUNCHER_1,
                                KX_Player_Dazidi::INV_BEAM_RIFLE, KX_Player_Dazidi::INV_VIZAZ_LAUNCHER_1}) {
        record_->m_abItemFlags[item] = true;
        record_->m_auItemCounts[item] = 1;
    }
    player_->SetupWeapon(KX_WEAPON_DODEZA);
    KX_PlayerSetupData::InitialiseFromSetupData(player_);
    EXPECT_EQ(static_cast<KX_Weapon_Dodeza*>(player_->GetWeapon())->GetUnderslungWeaponType(), 0u);
    EXPECT_NE(player_->GetInventory()->GetNumInInventory(KX_Player_Dazidi::INV_UNDERSLUNG_GRENADE_LAUNCHER_1), 0u);
}

TEST_F(SetupPlayerTest, AMultiplayerCharacterGetsItsLevelsLoadoutAndUnderslungWeapon) {
    KX_Settings::s_eGameType = 1;
    // Run again now that the game type is multiplayer, so the upgrade levels start afresh before
    // the character's loadout is applied.
    KX_Upgradeable_Object::Initialise();
    // Character 3 with underslung type 3. The type maps to weapon 6, which is what the rifle must
    // carry at the end, and the matching item is put in the inventory.
    GiveProfile(100.0f, 3, 3);
    player_->SetupWeapon(KX_WEAPON_DODEZA);
    KX_PlayerSetupData::InitialiseFromSetupData(player_);
    using Upgrades = KX_Upgradeable_Object;
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(Upgrades::UPGRADEABLE_DODEZA, 1, 1000), 2u);
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(Upgrades::UPGRADEABLE_DAZIDI, 0, 1000), 4u) << "character 3";
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(Upgrades::UPGRADEABLE_DAZIDI, 2, 1000), 1u);
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(9, 0, 1000), 2u);
    EXPECT_EQ(player_->GetInventory()->GetNumInInventory(KX_Player_Dazidi::INV_UNDERSLUNG_SHOTGUN_2), 1u);
    EXPECT_EQ(static_cast<KX_Weapon_Dodeza*>(player_->GetWeapon())->GetUnderslungWeaponType(), 6u);
    Upgrades::Initialise();
}

// Types 0 to 3 map to weapons 5, 9, 7 and 6, in no numeric order. A type outside that range, -1
// included, gives 0 for no weapon.
TEST(KXPlayerSetupData, UnderslungTypesMapToTheirWeapons) {
    const uint32_t weapons[] = {5, 9, 7, 6, 0, 0};
    for (int32_t type = 0; type < 6; ++type) {
        EXPECT_EQ(KX_PlayerSetupData::GetUnderslungWeaponId(type), weapons[type]) << type;
    }
    EXPECT_EQ(KX_PlayerSetupData::GetUnderslungWeaponId(-1), 0u);
}

}  // namespace KX_PlayerSetupData_test_scope
}  // namespace
