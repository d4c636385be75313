#include "game/core/KX_Settings.h"

#include <new>

#include "game/core/KX_PlayerProfile.h"

uint32_t KX_Settings::s_uLevel = 0;
int32_t KX_Settings::s_eGameType = 0;
bool KX_Settings::s_bIsServer = true;
bool KX_Settings::s_bUseExternalNetwork = false;
bool KX_Settings::s_bOnlineGame = false;
char KX_Settings::s_szAddressToConnectTo[22] = {};
uint32_t KX_Settings::s_uNumberOfLocalPlayers = 1;
uint32_t KX_Settings::s_uMaxNetPlayers = 4;
bool KX_Settings::s_bBloodEnabled = true;
bool KX_Settings::s_bLoadGameAtLevelStart = false;
KX_PlayerProfile* KX_Settings::s_apxPlayerProfiles[KX_Settings::kMaxLocalPlayers] = {};

void KX_Settings::SetNumberOfLocalPlayers(uint32_t count) {
    if (count > kMaxLocalPlayers) {
        return;
    }
    s_uNumberOfLocalPlayers = count;
    // Every empty slot of the four gets a default profile, not only the first count.
    for (uint32_t slot = 0; slot < kMaxLocalPlayers; ++slot) {
        if (s_apxPlayerProfiles[slot] == nullptr) {
            // Without memory the slot stays empty, as the profile readers allow.
            s_apxPlayerProfiles[slot] = new (std::nothrow) KX_PlayerProfile(slot, false);
        }
    }
}

void KX_Settings::SetPlayerProfile(KX_PlayerProfile* profile, uint32_t slot) {
    if (slot >= kMaxLocalPlayers) {
        return;
    }
    // The slots own their profiles (the shutdown frees them): a profile replaced here, the default
    // one that SetNumberOfLocalPlayers made among them, is freed now or never.
    if (s_apxPlayerProfiles[slot] != profile) {
        delete s_apxPlayerProfiles[slot];
    }
    s_apxPlayerProfiles[slot] = profile;
    if (slot == 0 && profile != nullptr) {
        profile->RestoreSettings(0, true);
    }
}

KX_PlayerProfile* KX_Settings::GetPlayerProfile(uint32_t slot) {
    return slot < kMaxLocalPlayers ? s_apxPlayerProfiles[slot] : nullptr;
}

void KX_Settings::DeleteAllPlayerProfiles() {
    for (KX_PlayerProfile*& profile : s_apxPlayerProfiles) {
        delete profile;
        profile = nullptr;
    }
}

bool KX_Settings::IsMultiplayerGameType() { return s_eGameType == 1; }
