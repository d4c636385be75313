#include "game/core/KX_PlayerSetupData.h"

#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"

KX_PlayerSetupData* KX_PlayerSetupData::s_apxPlayerDataStorage[kMaxRecords] = {};

namespace {

// Items whose batch count a new record starts at 1.
constexpr uint32_t kFirstItemWithOneBatch = 36;
constexpr uint32_t kLastItemWithOneBatch = 38;

}  // namespace

KX_PlayerSetupData::KX_PlayerSetupData(uint32_t playerId) : m_uPlayerId(playerId) {
    for (uint32_t item = kFirstItemWithOneBatch; item <= kLastItemWithOneBatch; ++item) {
        m_auItemCounts[item] = 1;
    }
}

void KX_PlayerSetupData::Initialise() {
    for (KX_PlayerSetupData*& record : s_apxPlayerDataStorage) {
        record = nullptr;
    }
}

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
        const KX_PlayerSetupData* const record = FindDataForPlayer(player->GetGUID());
        if (record == nullptr) {
            return;
        }
        const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
        if (profile != nullptr) {
            profile->RestoreHints(player->GetHUD());
        }
        // Waiting for the player's parts: its carried inventory and the record's items to the player's inventory (with the new-item and new-upgrade
        // notices), and the profile's rifle attachments to the first weapon. Only the health is the
        // character's own yet.
        float maxHealth = record->m_fMaxHealth;
        if (profile != nullptr && profile->m_fMaxHealth > maxHealth) {
            maxHealth = profile->m_fMaxHealth;
        }
        player->m_fMaxHealth = maxHealth;
        return;
    }
    int32_t character = 0;
    int32_t underslungType = kNoUnderslungType;
    GetMultiplayerCharacter(player->GetGUID(), character, underslungType);
    // Waiting for the player's parts: the character's upgrade levels, its inventory and the underslung
    // weapon (GetUnderslungWeaponId) are set on the player's weapons and inventory once they exist.
    player->m_fMaxHealth = kMultiplayerMaxHealth;
}
