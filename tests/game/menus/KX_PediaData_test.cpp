// The encyclopaedia's entries: their groups, picture names and what unlocks them.
#include "game/menus/KX_PediaData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/core/KX_PlayerProfile.h"

namespace {
namespace KX_PediaData_test_scope {

// The record of a picture name, or -1.
int32_t Find(const char* picture) {
    // The scan starts at record 0, so the first of two equal names would win. strcmp is case
    // sensitive: "A_Pbox" and "C_PBox" are found only in exactly these spellings, and it needs a
    // non-null picture name in each record it reaches.
    for (uint32_t record = 0; record < KX_PediaData::kNumEntries; ++record) {
        if (std::strcmp(KX_PediaData::s_axPediaEntries[record].m_szPicture, picture) == 0) {
            return static_cast<int32_t>(record);
        }
    }
    // Cast to uint32_t by the unlock tests, -1 becomes 4294967295, an index far past the table.
    return -1;
}

TEST(PediaData, PicturesFollowTheirPageWithTheMatchingNames) {
    int32_t headings = 0;
    int32_t pages = 0;
    for (uint32_t record = 0; record < KX_PediaData::kNumEntries; ++record) {
        const KX_PediaEntry& entry = KX_PediaData::s_axPediaEntries[record];
        headings += entry.m_eKind == KX_PediaData::KIND_HEADING ? 1 : 0;
        pages += entry.m_eKind == KX_PediaData::KIND_INFORMATION ? 1 : 0;
        if (entry.m_eKind == KX_PediaData::KIND_INFORMATION) {
            EXPECT_EQ(std::string(entry.m_szPicture, 2), "I_") << record;
            EXPECT_GE(entry.m_iText, 0) << record;
        } else if (entry.m_eKind != KX_PediaData::KIND_HEADING) {
            // Stops the test at record 0, where the unsigned record - 1 below would wrap round and
            // read outside the table.
            ASSERT_GT(record, 0u);
            const KX_PediaEntry& before = KX_PediaData::s_axPediaEntries[record - 1];
            // Strictly greater, so a page may lack a kind but cannot have the same kind twice in a
            // row. I_BG, A_BG and C_BG at records 1 to 3 are a page with no portrait.
            EXPECT_GT(entry.m_eKind, before.m_eKind) << "portrait, art, comic in order: " << record;
            EXPECT_EQ(entry.m_iText, -1) << record;
        }
    }
    EXPECT_EQ(headings, 5);
    EXPECT_EQ(pages, 43);
    struct Case {
        const char* picture;
        int32_t record;
    };
    // Fixed positions catch an entry inserted or dropped anywhere before them, which the order
    // checks above could let through.
    const Case cases[] = {{"I_BG", 1}, {"A_BG", 2}, {"C_BG", 3}, {"P_Kovert", 8}, {"C_Kovert", 10},
                          {"A_Pbox", 63}, {"C_PBox", 64}, {"C_Sun", 102}};
    for (const Case& c : cases) {
        EXPECT_EQ(Find(c.picture), c.record) << c.picture;
    }
}

TEST(PediaData, RecordsOpenByLevelReachedAndSalvage) {
    struct Case {
        const char* picture;
        int32_t level;
        uint32_t salvage;
        bool unlocked;
    };
    // C_Kovert shows that both conditions must hold and that both limits are inclusive: level 8
    // with 50000 opens it, while level 7 or 49999 alone keeps it shut.
    const Case cases[] = {
        {"I_Wild", 0, 0, false},   {"I_Wild", 0, 10000, true}, {"I_Wild2", 0, 0, true},
        {"A_BG", 0, 0, true},      {"A_BG", -1, 0, false},     {"I_BG", -1, 0, true},
        {"C_Kovert", 8, 50000, true}, {"C_Kovert", 7, 50000, false}, {"C_Kovert", 8, 49999, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KX_PediaData::IsUnlocked(static_cast<uint32_t>(Find(c.picture)), c.level, c.salvage), c.unlocked)
            << c.picture << " at level " << c.level << " with " << c.salvage;
    }
    EXPECT_FALSE(KX_PediaData::IsUnlocked(KX_PediaData::kNumEntries, 12, 1000000)) << "past the table";
    // Salvage is 0 in this count and the next, so the step from 13 to 22 is nine records that open
    // once the level goes from -1 to 0.
    EXPECT_EQ(KX_PediaData::GetTotalUnlockedPages(0, 0), 22u);
    EXPECT_EQ(KX_PediaData::GetTotalUnlockedPages(-1, 0), 13u);
    EXPECT_EQ(KX_PediaData::GetTotalUnlockedPages(12, 1000000), KX_PediaData::kNumEntries);

    KX_PlayerProfile profile(0, false);
    // A level of -1 stands below level 0, the first that opens A_BG. Salvage stays 0, so the level
    // alone changes the answer.
    profile.m_iHighestLevelCompleted = -1;
    profile.m_uTotalSalvage = 0;
    EXPECT_FALSE(KX_PediaData::IsUnlocked(static_cast<uint32_t>(Find("A_BG")), &profile));
    profile.m_iHighestLevelCompleted = 0;
    EXPECT_TRUE(KX_PediaData::IsUnlocked(static_cast<uint32_t>(Find("A_BG")), &profile));
    EXPECT_FALSE(KX_PediaData::IsUnlocked(0, nullptr)) << "no profile";
}

}  // namespace KX_PediaData_test_scope
}  // namespace
