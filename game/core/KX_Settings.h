// The settings of the game being set up or played: story or multiplayer, the level, the network choices,
// the number of local players and their profiles. The front end writes them; the game reads them.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_PlayerProfile;

class KX_Settings {
public:
    static constexpr uint32_t kMaxLocalPlayers = 4;

    static void SetNumberOfLocalPlayers(uint32_t count);
    // The slot takes the profile over and frees the one it held.
    static void SetPlayerProfile(KX_PlayerProfile* profile, uint32_t slot);
    static KX_PlayerProfile* GetPlayerProfile(uint32_t slot);
    static void DeleteAllPlayerProfiles();
    static bool IsMultiplayerGameType();

    static uint32_t s_uLevel;
    static int32_t s_eGameType;  // 0 story, 1 multiplayer
    static bool s_bIsServer;
    static bool s_bUseExternalNetwork;
    static bool s_bOnlineGame;
    static char s_szAddressToConnectTo[22];
    static uint32_t s_uNumberOfLocalPlayers;
    static uint32_t s_uMaxNetPlayers;
    static bool s_bBloodEnabled;
    static bool s_bLoadGameAtLevelStart;
    static KX_PlayerProfile* s_apxPlayerProfiles[kMaxLocalPlayers];
};
