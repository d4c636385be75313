// The level-end page.
// Not built yet: a shell with its real name, keeping what the game core hands it.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_PlayerInfo;

class KX_DebriefMenu {
public:
    static void RecordDataFromPlayerInfo(const KX_PlayerInfo* info);

    static uint32_t s_uPreviousTotalSalvageInProfile;
    static bool s_bGameCompletedForFirstTime;
};
