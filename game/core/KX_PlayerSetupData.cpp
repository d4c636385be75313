/*
 * Keeps up to four set-up records and turns them into the state a player's character starts with.
 * A record is built for a player id, stored with AddDataForPlayer and then owned by the table
 * until Reset or Shutdown deletes it. InitialiseFromSetupData is where the data is used: game type
 * 0 combines the player's record with the profile in slot 0, while other game types leave the
 * records alone and work from a character and an underslung type. Initialise belongs before the
 * first record is stored, as it drops pointers without freeing them.
 */
#include "game/core/KX_PlayerSetupData.h"

#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_GameRules.h"
#include "game/hud/KX_HUD.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

KX_PlayerSetupData* KX_PlayerSetupData::s_apxPlayerDataStorage[kMaxRecords] = {};

namespace {

// Items whose batch count a new record starts at 1.
constexpr uint32_t kFirstItemWithOneBatch = 36;
constexpr uint32_t kLastItemWithOneBatch = 38;
// A weapon's GetType() is compared with this before the weapon is cast to KX_Weapon_Dodeza,
// because the static_cast itself checks nothing.
constexpr uint32_t kRifleWeaponId = 3;
constexpr uint32_t kGrenadeLauncherObject = 9;
constexpr int32_t kTextNewUpgrade = 893;
constexpr int32_t kTextNewItems = 894;
constexpr uint32_t kLogFlags = 0x1;

// The profile's carried counts, then the items the level unlocks, each raised to at least its batches;
// an item that is newly unlocked and not yet held is news on the HUD and the digipad.
void ApplyStoryInventory(const KX_PlayerSetupData& record, const KX_PlayerProfile* profile, KX_Player_Dazidi& dazidi,
                         KX_HUD* hud) {
    // The restore comes first because the loop below builds on its counts. Without a profile the
    // record is applied to whatever the inventory already holds.
    if (profile != nullptr) {
        profile->RestoreInventory(&dazidi);
    }
    bool newUpgrade = false;
    bool newItem = false;
    for (uint32_t item = 0; item < KX_PlayerSetupData::kNumItems; ++item) {
        // Read before the next line changes it, since the news test below needs the earlier state.
        // The OR means that a clear flag in the record does not withdraw an item that was already
        // available.
        const bool wasAvailable = dazidi.m_abAvailableForManufacture[item];
        dazidi.SetAvailableForManufacture(item, wasAvailable || record.m_abItemFlags[item]);
        // The record counts batches, not pieces: 3 batches of an item made 10 at a time ask for
        // 30. The product is taken in 64 bits and capped at the 32-bit maximum, so a huge count
        // cannot wrap round to a small one.
        const uint64_t batches = static_cast<uint64_t>(dazidi.GetNumItemsInManfBatch(item)) * record.m_auItemCounts[item];
        const uint32_t wanted = batches > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(batches);
        const uint32_t held = dazidi.GetNumInInventory(item);
        // With 30 wanted, a player holding 12 goes up to 30 and one holding 45 keeps 45.
        dazidi.SetNumInInventory(item, held > wanted ? held : wanted, false);
        // Tested after the count is set, so an item the record has just handed out is not news.
        // Items from INV_FIRST_UPGRADE upwards count as upgrades, those below it as plain items.
        if (!wasAvailable && dazidi.IsAvailableForManufacture(item) && dazidi.GetNumInInventory(item) == 0) {
            (item >= KX_Player_Dazidi::INV_FIRST_UPGRADE ? newUpgrade : newItem) = true;
        }
    }
    // The log names what the player starts the level with.
    for (uint32_t item = 0; item < KX_PlayerSetupData::kNumItems; ++item) {
        if (dazidi.GetNumInInventory(item) != 0 || record.m_abItemFlags[item]) {
            KX_Connection::Log(kLogFlags, u"Set-up inventory: item %u, %u held, available %u", item,
                               dazidi.GetNumInInventory(item), dazidi.m_abAvailableForManufacture[item] ? 1u : 0u);
        }
    }
    // Below level 1 of this feature the player gets neither the HUD message nor the digipad mark;
    // the inventory itself is already set by then.
    if (dazidi.GetUpgradeLevel(KX_Player_Dazidi::FEATURE_MINE_DETONATION) < 1) {
        return;
    }
    // When an upgrade and an item are new together, the upgrade's text and mark are used and the
    // item's are not. The digipad is marked even where there is no HUD or no text to show.
    if (newUpgrade || newItem) {
        if (hud != nullptr) {
            if (const char16_t* const text = Tavik_LocalisedText::GetString(newUpgrade ? kTextNewUpgrade : kTextNewItems)) {
                hud->AddMessage(text, nullptr, nullptr, 0);
            }
        }
        (newUpgrade ? KX_Digipad_Menu::SetNewUpgrade : KX_Digipad_Menu::SetNewItems)(true);
    }
}

}  // namespace

KX_PlayerSetupData::KX_PlayerSetupData(uint32_t playerId) : m_uPlayerId(playerId) {
    for (uint32_t item = kFirstItemWithOneBatch; item <= kLastItemWithOneBatch; ++item) {
        m_auItemCounts[item] = 1;
    }
}

// Forgets the pointers without deleting the records, so once records are stored Reset is the one
// to call.
void KX_PlayerSetupData::Initialise() {
    for (KX_PlayerSetupData*& record : s_apxPlayerDataStorage) {
        record = nullptr;
    }
}

// Pointers handed out earlier by FindDataForPlayer dangle after this.
void KX_PlayerSetupData::Reset() {
    for (KX_PlayerSetupData*& record : s_apxPlayerDataStorage) {
        delete record;
        record = nullptr;
    }
}

void KX_PlayerSetupData::Shutdown() { Reset(); }

KX_PlayerSetupData* KX_PlayerSetupData::FindDataForPlayer(uint32_t playerId) {
    for (KX_PlayerSetupData* record : s_apxPlayerDataStorage) {
        if (record != nullptr && record->m_uPlayerId == playerId) {
            return record;
        }
    }
    return nullptr;
}

// Ownership passes to the table on true, and Reset will delete the record, so it must come from
// new. Player ids are not compared: with two records for one player, the one in the lower slot is
// the one found.
bool KX_PlayerSetupData::AddDataForPlayer(KX_PlayerSetupData* data) {
    for (KX_PlayerSetupData*& record : s_apxPlayerDataStorage) {
        if (record == nullptr) {
            record = data;
            return true;
        }
    }
    return false;
}

void KX_PlayerSetupData::GetMultiplayerCharacter(uint32_t playerGuid, int32_t& character, int32_t& underslungType) {
    const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(playerGuid);
    if (info != nullptr) {
        character = info->m_eCharacter;
        underslungType = info->m_eUnderslungType;
        return;
    }
    int32_t slot = -1;
    // The slot is tested before the cast because -1 would turn into 4294967295 as an unsigned
    // index.
    const KX_PlayerProfile* const profile =
        (KX_Game_Core::IsLocalPlayer(playerGuid, &slot) && slot >= 0) ? KX_Settings::GetPlayerProfile(static_cast<uint32_t>(slot))
                                                                      : nullptr;
    if (profile != nullptr) {
        character = profile->m_eMPCharacter;
        underslungType = profile->m_eMPUnderslungType;
        return;
    }
    character = 0;
    underslungType = kNoUnderslungType;
}

// Types and weapon ids are separate numberings: type 1 is weapon 9 and type 3 is weapon 6, so a
// type must pass through here before it is attached.
uint32_t KX_PlayerSetupData::GetUnderslungWeaponId(int32_t underslungType) {
    switch (underslungType) {
        case 0: return 5;
        case 1: return 9;
        case 2: return 7;
        case 3: return 6;
        default: return 0;
    }
}

void KX_PlayerSetupData::InitialiseFromSetupData(KX_ClientActor_Player* player) {
    if (player == nullptr) {
        return;
    }
    if (KX_Settings::s_eGameType == 0) {
        // Without a record nothing is applied in a story game, not even the profile's hints,
        // inventory or health.
        const KX_PlayerSetupData* const record = FindDataForPlayer(player->GetGUID());
        if (record == nullptr) {
            return;
        }
        const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
        if (profile != nullptr) {
            profile->RestoreHints(player->GetHUD());
        }
        if (KX_Player_Dazidi* const dazidi = player->GetInventory()) {
            ApplyStoryInventory(*record, profile, *dazidi, player->GetHUD());
        }
        // The larger maximum wins: a record at 100 and a profile at 125 give 125, and a profile at
        // 80 leaves 100.
        float maxHealth = record->m_fMaxHealth;
        if (profile != nullptr && profile->m_fMaxHealth > maxHealth) {
            maxHealth = profile->m_fMaxHealth;
        }
        player->m_fMaxHealth = maxHealth;
        KX_Weapon* const weapon = player->GetWeapon();
        if (weapon != nullptr && weapon->GetType() == kRifleWeaponId && profile != nullptr) {
            auto* const rifle = static_cast<KX_Weapon_Dodeza*>(weapon);
            // The story profile's value is passed on as a weapon id, without
            // GetUnderslungWeaponId, and 0 means nothing to attach. The multiplayer value further
            // down is a type and does need the conversion.
            if (profile->m_iUnderslungType != 0) {
                rifle->AttachUnderslungWeapon(static_cast<uint32_t>(profile->m_iUnderslungType));
            }
            if (profile->m_uSilencer == 1) {
                rifle->AttachSilencer();
            }
        }
        return;
    }
    int32_t character = 0;
    int32_t underslungType = kNoUnderslungType;
    GetMultiplayerCharacter(player->GetGUID(), character, underslungType);
    const uint32_t guid = player->GetGUID();
    // One radar level, taken from the character, goes into both of the radar calls below, so the
    // two settings stay equal.
    const uint32_t radar = static_cast<uint32_t>(KX_GameRules::GetCharacterRadarLevel(character));
    using Upgrades = KX_Upgradeable_Object;
    Upgrades::SetUpgradeLevel(Upgrades::UPGRADEABLE_HUD_RADAR, radar, 0, guid);
    Upgrades::SetUpgradeLevel(Upgrades::UPGRADEABLE_HUD_RADAR, radar, 1, guid);
    Upgrades::SetUpgradeLevel(Upgrades::UPGRADEABLE_DODEZA,
                              static_cast<uint32_t>(KX_GameRules::GetCharacterScopeLevel(character)), 0, guid);
    Upgrades::SetUpgradeLevel(Upgrades::UPGRADEABLE_DODEZA, 2, 1, guid);
    Upgrades::SetUpgradeLevel(Upgrades::UPGRADEABLE_DAZIDI, 1, 2, guid);
    Upgrades::SetUpgradeLevel(kGrenadeLauncherObject, 2, 0, guid);
    // Character 3 gets level 4 here and the others get 2.
    Upgrades::SetUpgradeLevel(Upgrades::UPGRADEABLE_DAZIDI, character == 3 ? 4u : 2u, 0, guid);
    player->m_fMaxHealth = kMultiplayerMaxHealth;
    if (KX_Player_Dazidi* const dazidi = player->GetInventory()) {
        dazidi->FillInventoryForMPCharacter(character, underslungType);
    }
    KX_Weapon* const weapon = player->GetWeapon();
    // Type 5 means no attachment and is skipped; type 2, for example, attaches weapon 7. The type
    // check on the weapon has to come before the cast.
    if (underslungType != kNoUnderslungType && weapon != nullptr && weapon->GetType() == kRifleWeaponId) {
        static_cast<KX_Weapon_Dodeza*>(weapon)->AttachUnderslungWeapon(GetUnderslungWeaponId(underslungType));
    }
}
