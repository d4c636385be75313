/*
 * Holds the encyclopaedia's table and answers questions about it: which records a player may open,
 * which have been read, where a section or group ends and which text an id stands for. A record is
 * known by its row number, and the profile's read flags use the same number, so moving a row makes
 * existing flags speak for another record. Marks rest on two tests, the unlock test first and the
 * read flag second, and a section's mark is gathered from the records below its heading. Row order
 * carries the structure, since sections and groups are found by scanning the kinds.
 */
#include "game/menus/KX_PediaData.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_PlayerProfile.h"

// Each information page is followed by its pictures in the order portrait, art, comic; a page's group
// ends at the next heading or information page.
const KX_PediaEntry KX_PediaData::s_axPediaEntries[kNumEntries] = {
    {0, 1, -1, 0, 0, ""},
    {1, 5, 6, 0, 0, "I_BG"},
    {3, 5, -1, 1, 0, "A_BG"},
    {4, 5, -1, 1, 0, "C_BG"},
    {1, 9, 10, 0, 10000, "I_Wild"},
    {1, 7, 8, 0, 0, "I_Wild2"},
    {0, 98, -1, 0, 0, ""},
    {1, 15, 16, 4, 0, "I_Kovert"},
    {2, 15, -1, 9, 0, "P_Kovert"},
    {3, 15, -1, 9, 40000, "A_Kovert"},
    {4, 15, -1, 9, 50000, "C_Kovert"},
    {1, 57, 58, 3, 0, "I_Hoffa"},
    {2, 57, -1, 5, 0, "P_Hoffa"},
    {4, 57, -1, 5, 45000, "C_Hoffa"},
    {1, 96, 97, 10, 0, "I_Morg"},
    {1, 59, 60, 3, 0, "I_Natash"},
    {2, 59, -1, 3, 25000, "P_Natash"},
    {3, 59, -1, 3, 35000, "A_Natash"},
    {1, 69, 70, 5, 0, "I_TG"},
    {2, 69, -1, 7, 0, "P_TG"},
    {3, 69, -1, 7, 75000, "A_TG"},
    {4, 69, -1, 7, 100000, "C_TG"},
    {1, 17, 18, 7, 0, "I_Zozir"},
    {2, 17, -1, 7, 65000, "P_Zozir"},
    {4, 17, -1, 7, 75000, "C_Zozir"},
    {0, 2, -1, 0, 0, ""},
    {1, 90, 91, 0, 0, "I_Babies"},
    {4, 90, -1, 0, 0, "C_Babies"},
    {1, 13, 14, 0, 0, "I_GG"},
    {1, 11, 12, 0, 0, "I_GI"},
    {3, 11, -1, 0, 7500, "A_GI"},
    {4, 11, -1, 0, 15000, "C_GI"},
    {1, 21, 22, 12, 0, "I_S3"},
    {3, 21, -1, 12, 80000, "A_S3"},
    {1, 19, 20, 8, 0, "I_South"},
    {3, 19, -1, 8, 60000, "A_South"},
    {0, 3, -1, 0, 0, ""},
    {1, 29, 30, 1, 0, "I_Virud"},
    {3, 29, -1, 1, 20000, "A_Virud"},
    {1, 25, 26, 1, 0, "I_BMare"},
    {4, 25, -1, 1, 15000, "C_BMare"},
    {1, 51, 52, 2, 0, "I_Decap"},
    {3, 51, -1, 2, 20000, "A_Decap"},
    {4, 51, -1, 2, 35000, "C_Decap"},
    {1, 39, 40, 4, 0, "I_DVirud"},
    {3, 39, -1, 4, 40000, "A_DVirud"},
    {4, 39, -1, 4, 80000, "C_DVirud"},
    {1, 27, 28, 1, 0, "I_DProbe"},
    {3, 27, -1, 1, 10000, "A_DProbe"},
    {4, 27, -1, 1, 20000, "C_DProbe"},
    {1, 23, 24, 0, 0, "I_DPod"},
    {4, 23, -1, 0, 30000, "C_DPod"},
    {1, 31, 32, 2, 0, "I_HellC"},
    {3, 31, -1, 2, 45000, "A_HellC"},
    {4, 31, -1, 2, 70000, "C_HellC"},
    {1, 45, 46, 9, 0, "I_Train"},
    {3, 45, -1, 9, 75000, "A_Train"},
    {1, 41, 42, 8, 0, "I_LCraft"},
    {3, 41, -1, 8, 60000, "A_LCraft"},
    {1, 71, 72, 6, 0, "I_NHAA"},
    {3, 71, -1, 6, 55000, "A_NHAA"},
    {1, 35, 36, 3, 0, "I_PBoat"},
    {1, 33, 34, 2, 0, "I_PBox"},
    {3, 33, -1, 2, 15000, "A_Pbox"},
    {4, 33, -1, 2, 25000, "C_PBox"},
    {1, 92, 93, 8, 0, "I_SVirud"},
    {3, 92, -1, 12, 0, "A_SVirud"},
    {4, 92, -1, 12, 95000, "C_SVirud"},
    {1, 43, 44, 8, 0, "I_Sub"},
    {4, 43, -1, 8, 85000, "C_Sub"},
    {1, 94, 95, 6, 0, "I_TVirud"},
    {0, 4, -1, 0, 0, ""},
    {1, 73, 74, 7, 0, "I_Com"},
    {2, 73, -1, 7, 70000, "P_Com"},
    {1, 67, 68, 5, 0, "I_EMP"},
    {3, 67, -1, 5, 25000, "A_EMP"},
    {1, 105, 106, 1, 0, "I_Kash"},
    {4, 105, -1, 1, 0, "C_Kash"},
    {1, 49, 50, 1, 0, "I_Laz"},
    {4, 49, -1, 0, 17500, "C_Laz"},
    {1, 63, 64, 4, 0, "I_Mortar"},
    {3, 63, -1, 4, 45000, "A_Mortar"},
    {1, 47, 48, 0, 0, "I_Rivu"},
    {3, 47, -1, 0, 10000, "A_Rivu"},
    {4, 47, -1, 0, 5000, "C_Rivu"},
    {1, 55, 56, 3, 0, "I_NTA"},
    {3, 55, -1, 3, 35000, "A_NTA"},
    {1, 99, 100, 3, 0, "I_NavSar"},
    {3, 99, -1, 3, 27500, "A_NavSar"},
    {1, 53, 54, 3, 0, "I_Sailor"},
    {3, 53, -1, 3, 25000, "A_Sailor"},
    {1, 101, 102, 1, 0, "I_NSarge"},
    {3, 101, -1, 1, 32500, "A_NSarge"},
    {1, 103, 104, 4, 0, "I_NShot"},
    {1, 61, 62, 4, 0, "I_Sniper"},
    {3, 61, -1, 4, 52500, "A_Sniper"},
    {4, 61, -1, 4, 65000, "C_Sniper"},
    {1, 75, 76, 9, 0, "I_Stamm"},
    {3, 75, -1, 9, 80000, "A_Stamm"},
    {4, 75, -1, 9, 85000, "C_Stamm"},
    {1, 65, 66, 4, 0, "I_Sun"},
    {3, 65, -1, 4, 0, "A_Sun"},
    {4, 65, -1, 9, 0, "C_Sun"},};

// Level and salvage both have to suffice. P_Zozir asks for level 7 and 65000 salvage, so a player
// whose highest level is 6 opens it with 65000 but not with 64999.
bool KX_PediaData::IsUnlocked(uint32_t record, int32_t highestLevel, uint32_t totalSalvage) {
    if (record >= kNumEntries) {
        return false;
    }
    const KX_PediaEntry& entry = s_axPediaEntries[record];
    // Reaching a level opens what belongs to the next one: a player who has reached none (-1) sees
    // level 0's records.
    const int64_t reached = static_cast<int64_t>(highestLevel) + 1;
    // The comparison is made in 64 bits: INT32_MAX + 1 would overflow an int32_t, and a negative
    // value compared with the unsigned level would turn into a huge one and pass.
    return reached >= static_cast<int64_t>(entry.m_uLevel) && totalSalvage >= entry.m_uSalvage;
}

bool KX_PediaData::IsUnlocked(uint32_t record, const KX_PlayerProfile* profile) {
    return profile != nullptr && IsUnlocked(record, profile->m_iHighestLevelCompleted, profile->m_uTotalSalvage);
}

// Tests each record in turn, headings too. Level -1 with no salvage gives 13: the five headings
// and the eight other records that ask for level 0 and nothing more.
uint32_t KX_PediaData::GetTotalUnlockedPages(int32_t level, uint32_t salvage) {
    uint32_t unlocked = 0;
    for (uint32_t record = 0; record < kNumEntries; ++record) {
        unlocked += IsUnlocked(record, level, salvage) ? 1 : 0;
    }
    return unlocked;
}

// The bound has to be tested before the flag is read, because the record number indexes the
// profile's array directly.
bool KX_PediaData::IsRead(uint32_t record, const KX_PlayerProfile* profile) {
    return profile != nullptr && record < kNumEntries && profile->m_aucPediaPageRead[record] != 0;
}

// The unlock test also catches a missing profile and a record past the table, so both come out as
// locked. A read flag on a record that is still locked has no effect.
KX_PediaData::MARK KX_PediaData::GetMark(uint32_t record, const KX_PlayerProfile* profile) {
    if (!IsUnlocked(record, profile)) {
        return MARK_LOCKED;
    }
    return IsRead(record, profile) ? MARK_READ : MARK_UNREAD;
}

// The section at record 6 needs at least level 3 for its first pages, so it stays locked at
// highest level 1 and becomes unread at 2.
KX_PediaData::MARK KX_PediaData::GetSectionMark(uint32_t heading, const KX_PlayerProfile* profile) {
    bool anyRead = false;
    const uint32_t end = GetSectionEnd(heading);
    for (uint32_t record = heading + 1; record < end; ++record) {
        if (!IsUnlocked(record, profile)) {
            continue;
        }
        if (!IsRead(record, profile)) {
            // One unread record settles the answer, so the scan stops here. Pictures count as much
            // as information pages.
            return MARK_UNREAD;
        }
        anyRead = true;
    }
    return anyRead ? MARK_READ : MARK_LOCKED;
}

// Needs room for kMarkLength characters; the caller continues the text, or ends it, from out[4].
void KX_PediaData::WriteMark(MARK mark, char16_t* out) {
    switch (mark) {
        case MARK_UNREAD:
            out[0] = kHighlightColourCode;
            out[1] = kUnreadGlyph;
            break;
        case MARK_READ:
            out[0] = kRestoreColourCode;
            out[1] = kReadGlyph;
            break;
        // Values outside the enum land here too, so the four characters are filled in whatever is
        // passed.
        default:
            out[0] = kRestoreColourCode;
            out[1] = kLockedGlyph;
            break;
    }
    // Ends the highlight, so that a title after an unread mark keeps its normal colour.
    out[2] = kRestoreColourCode;
    out[3] = u' ';
}

// Record 1 is followed by two pictures and then the page at 4, so its group ends at 4; the page at
// 4 has no pictures and ends at 5.
uint32_t KX_PediaData::GetGroupEnd(uint32_t record) {
    uint32_t end = record + 1;
    while (end < kNumEntries && s_axPediaEntries[end].m_eKind != KIND_HEADING &&
           s_axPediaEntries[end].m_eKind != KIND_INFORMATION) {
        ++end;
    }
    // Matters for a start past the table, where record + 1 would otherwise be returned as an end
    // beyond the last row.
    return end < kNumEntries ? end : kNumEntries;
}

// Steps over pages and pictures alike: heading 0 ends at 6, and the last heading, 71, ends at 103.
uint32_t KX_PediaData::GetSectionEnd(uint32_t heading) {
    uint32_t end = heading + 1;
    while (end < kNumEntries && s_axPediaEntries[end].m_eKind != KIND_HEADING) {
        ++end;
    }
    return end < kNumEntries ? end : kNumEntries;
}

// The name is hashed on the first call and the result kept for later ones.
uint32_t KX_PediaData::GetTextPageID() {
    static const uint32_t s_uPageID = Tavik_GetHashID(kTextPageName);
    return s_uPageID;
}

const char16_t* KX_PediaData::GetString(int32_t id) {
    const char16_t* const text = Tavik_LocalisedText::GetString(id, GetTextPageID());
    return text != nullptr ? text : u"";
}
