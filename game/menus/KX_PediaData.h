// The encyclopaedia's entries: section headings, information pages and the portrait, art and comic
// pictures that follow a page. An entry unlocks once the player has reached its story level and
// collected enough salvage over the game.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_PlayerProfile;

struct KX_PediaEntry {
    int32_t m_eKind;    // a KX_PediaData::KIND
    int32_t m_iTitle;   // string of the "Pedia" text page
    int32_t m_iText;    // the information text; -1 for the other kinds
    uint32_t m_uLevel;  // the story level that unlocks it
    uint32_t m_uSalvage;  // the total salvage that unlocks it
    char m_szPicture[12];  // the picture "\pedia\<name>.tga"
};

class KX_PediaData {
public:
    enum KIND : int32_t { KIND_HEADING = 0, KIND_INFORMATION = 1, KIND_PORTRAIT = 2, KIND_ART = 3, KIND_COMIC = 4 };
    static constexpr uint32_t kNumEntries = 103;

    // Whether a record is open to a player who has reached `highestLevel` (-1: none yet) with that much
    // salvage; false for a record number past the table.
    static bool IsUnlocked(uint32_t record, int32_t highestLevel, uint32_t totalSalvage);
    // The same for the profile's figures; false without a profile.
    static bool IsUnlocked(uint32_t record, const KX_PlayerProfile* profile);
    // How many of the records (headings included) are open at that level and salvage.
    static uint32_t GetTotalUnlockedPages(int32_t level, uint32_t salvage);

    static const KX_PediaEntry s_axPediaEntries[kNumEntries];
};
