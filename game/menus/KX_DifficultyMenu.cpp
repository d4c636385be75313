/*
 * Offers the difficulties and starts a new game with the one chosen. OnActivate builds the options
 * anew from the main profile, and an option's action brings its index back to DoItemAction, which
 * stores it as the difficulty and starts at level 0.
 */
#include "game/menus/KX_DifficultyMenu.h"

#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"

namespace {
constexpr uint32_t kHardest = 2;
}  // namespace

KX_DifficultyMenu::KX_DifficultyMenu()
    : KX_StdMenu(KX_MENUPAGE_DIFFICULTY, nullptr, 0, kTitleString, 0, kMaxVisibleRows) {}

KX_DifficultyMenu::~KX_DifficultyMenu() = default;

bool KX_DifficultyMenu::OnActivate() {
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    for (uint32_t difficulty = 0; difficulty < kNumItems; ++difficulty) {
        KX_MenuOption& item = m_axItems[difficulty];
        // Reset first, so that an action from an earlier showing does not stay on an option that
        // is now locked.
        item = KX_MenuOption{};
        item.m_iStringId = kFirstDifficultyString + static_cast<int32_t>(difficulty);
        // The hardest difficulty is shown locked until the profile has finished the game once.
        const bool unlocked =
            difficulty < kHardest || (profile != nullptr && profile->GetHighestCompletedDifficultyLevel() >= 0);
        if (unlocked) {
            item.m_xAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
            item.m_xAction.m_uParameter = difficulty;
        }
    }
    SetOptions(m_axItems, kNumItems);
    return KX_StdMenu::OnActivate();
}

bool KX_DifficultyMenu::DoItemAction(uint32_t item) {
    if (item >= kNumItems) {
        return KX_StdMenu::DoItemAction(item);
    }
    const int32_t difficulty = static_cast<int32_t>(item);
    KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    if (profile != nullptr) {
        // Choosing the same difficulty again does not mark the profile as changed.
        if (profile->m_iDifficulty != difficulty) {
            profile->m_bChanged = true;
        }
        profile->m_iDifficulty = difficulty;
    }
    // Set before the start action is sent, so that no level from an earlier game carries over.
    KX_Settings::s_uLevel = 0;
    KX_Menus::SendMenuAction(KX_MENUACTION_START_GAME, this);
    return true;
}
