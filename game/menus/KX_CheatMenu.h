// The cheat page: the switches of the cheats a player has unlocked.
// Not built yet beyond the table of the cheats it can list and their localised names, which the extras
// page also uses to name a cheat it unlocks.
#pragma once

#include "engine/core/Tavik_Base.h"

// One cheat the page can list, with the localised string that names it.
struct KX_CheatData {
    int32_t m_eCheat;
    int32_t m_iLabelStringId;
};

class KX_CheatMenu {
public:
    static constexpr uint32_t kNumCheatData = 6;

    // The cheat's localised name; null for a cheat the page does not list, or when the loaded language
    // data lacks the string.
    static const char16_t* GetCheatName(int32_t cheat);
};

// The cheats the page lists, in page order.
extern const KX_CheatData axCHEAT_DATA[KX_CheatMenu::kNumCheatData];
