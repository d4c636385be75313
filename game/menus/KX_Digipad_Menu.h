// The digipad: the in-game page with the inventory, the manufacture and upgrade lists and the objectives.
// Not built yet beyond the markers other systems set on it: new items and a new upgrade to look at.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_Digipad_Menu {
public:
    static void SetNewItems(bool newItems) { s_bNewItems = newItems; }
    static void SetNewUpgrade(bool newUpgrade) { s_bNewUpgrade = newUpgrade; }
    static bool GetNewItems() { return s_bNewItems; }
    static bool GetNewUpgrade() { return s_bNewUpgrade; }

private:
    static bool s_bNewItems;
    static bool s_bNewUpgrade;
};
