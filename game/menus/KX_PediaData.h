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
    // The text page of the entries' titles and texts, and the file that brings it.
    static constexpr const char* kTextPageName = "Pedia";
    static constexpr const char* kTextFile = "Misc\\Pedia.tvkBE";
    // Status marks: a colour code, a glyph, the code that restores the text's colour, and a blank.
    enum MARK : int32_t { MARK_LOCKED = 0, MARK_UNREAD = 1, MARK_READ = 2 };
    static constexpr uint32_t kMarkLength = 4;
    static constexpr char16_t kHighlightColourCode = 0xE8AA;
    static constexpr char16_t kRestoreColourCode = 0xE8A6;
    static constexpr char16_t kLockedGlyph = 0xE851;
    static constexpr char16_t kUnreadGlyph = 0xE852;
    static constexpr char16_t kReadGlyph = 0xE853;

    // Whether a record is open to a player who has reached `highestLevel` (-1: none yet) with that much
    // salvage; false for a record number past the table.
    static bool IsUnlocked(uint32_t record, int32_t highestLevel, uint32_t totalSalvage);
    // The same for the profile's figures; false without a profile.
    static bool IsUnlocked(uint32_t record, const KX_PlayerProfile* profile);
    // How many of the records (headings included) are open at that level and salvage.
    static uint32_t GetTotalUnlockedPages(int32_t level, uint32_t salvage);

    // Whether the profile has read a record (false without a profile or past the table).
    static bool IsRead(uint32_t record, const KX_PlayerProfile* profile);
    // A record's mark in the index: locked, else read or unread.
    static MARK GetMark(uint32_t record, const KX_PlayerProfile* profile);
    // A section's mark: unread when any unlocked record after the heading (up to the next one) is unread,
    // else read when any is read, else locked.
    static MARK GetSectionMark(uint32_t heading, const KX_PlayerProfile* profile);
    // Writes the mark's three characters and the blank (no terminator) into `out`.
    static void WriteMark(MARK mark, char16_t* out);
    // The record after the last one of the group that starts at `record` (its pictures follow it up to
    // the next heading or information page).
    static uint32_t GetGroupEnd(uint32_t record);
    // The record that ends a section: the next heading or the table's end.
    static uint32_t GetSectionEnd(uint32_t heading);
    // The name hash of the text page.
    static uint32_t GetTextPageID();
    // A string of the text page; one that is missing (the page not loaded, no such string) is the empty
    // text, never null.
    static const char16_t* GetString(int32_t id);

    static const KX_PediaEntry s_axPediaEntries[kNumEntries];
};
