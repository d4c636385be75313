/*
 * Turns the state of player profile 0 into menu options, and the chosen option into a level
 * number, a stored game to load and a page change or game start. OnActivate rebuilds the options
 * from the profile, DoItemAction acts on the chosen one, and DialogReturn completes a new game
 * that had to ask first. Continuing does not start the game at once: it writes
 * KX_Settings::s_uLevel, may fill the shared checkpoint block, and leaves m_ePendingStart for a
 * later Update to act on.
 */
#include "game/menus/KX_SinglePlayerMenu.h"

#include <new>

#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_WarningMenu.h"

namespace {

// Goes out with ShowModalDialog and is compared in DialogReturn, so both must use the same id.
constexpr uint32_t kNewGameDialog = 0;
constexpr int32_t kFirstLevel = 0;

// Takes a signed level so that a negative one is rejected before StartAtLevel casts it: -1 would
// become 4294967295.
bool IsStoryLevel(int32_t level) { return level >= 0 && level <= KX_PlayerProfile::kLastStoryLevel; }

void StartAtLevel(int32_t level) { KX_Settings::s_uLevel = static_cast<uint32_t>(level); }

}  // namespace

KX_SinglePlayerMenu::KX_SinglePlayerMenu()
    : KX_StdMenu(KX_MENUPAGE_SINGLE_PLAYER, nullptr, 0, kTitleString, 0, kMaxVisibleRows) {}

KX_SinglePlayerMenu::~KX_SinglePlayerMenu() = default;

bool KX_SinglePlayerMenu::CanContinue(const KX_PlayerProfile* profile) {
    if (profile == nullptr) {
        return false;
    }
    // A checkpoint counts only if the save exists, the level is flagged as in progress and its
    // number is in range. Without one the next level decides: 0 gives false, 1 gives true.
    const bool hasCheckpoint = KX_ProfileSystem::Platform_ProfileHasSaveGame(profile) &&
                               profile->m_bLevelInProgressFlag && IsStoryLevel(profile->m_iSavedGameLevel);
    return hasCheckpoint || (profile->m_iNextLevel >= 1 && profile->m_iNextLevel <= KX_PlayerProfile::kLastStoryLevel);
}

bool KX_SinglePlayerMenu::HasCampaignInProgress(const KX_PlayerProfile* profile) {
    // Level 0 is a real level, so a highest completed level of 0 already counts as progress.
    return profile != nullptr && (profile->m_bLevelInProgressFlag || profile->m_iHighestLevelCompleted >= 0);
}

bool KX_SinglePlayerMenu::TakeLoadedGame(const uint8_t* data, int32_t bytesRead) {
    Tavik_StaticSaveBlock* const block = KX_LoadAndSave::s_pxCheckpointSaveBlock;
    // Emptied before the checks below, so a refused load cannot leave an earlier checkpoint in the
    // block.
    if (block != nullptr) {
        block->Clear(false);
    }
    // The size comes from the store: a count beyond the buffer it was read into is damage, not data,
    // and a failed load must not leave an earlier request to load at the level's start behind.
    if (data == nullptr || block == nullptr || bytesRead < 0 || bytesRead > KX_LoadAndSave::kCheckpointBlockSize ||
        !block->AddData(data, bytesRead)) {
        KX_Settings::s_bLoadGameAtLevelStart = false;
        return false;
    }
    KX_Settings::s_bLoadGameAtLevelStart = true;
    return true;
}

bool KX_SinglePlayerMenu::LoadStoredGameIntoCheckpoint(KX_PlayerProfile* profile) {
    uint8_t* const buffer = new (std::nothrow) uint8_t[KX_LoadAndSave::kCheckpointBlockSize];
    if (buffer == nullptr) {
        // The null pointer and negative count take the ordinary failure path, which still empties
        // the block and clears the load flag.
        return TakeLoadedGame(nullptr, -1);
    }
    const int32_t bytesRead =
        KX_ProfileSystem::Platform_LoadGameForProfile(profile, buffer, KX_LoadAndSave::kCheckpointBlockSize);
    const bool taken = TakeLoadedGame(buffer, bytesRead);
    // Freed only after TakeLoadedGame has read from it.
    delete[] buffer;
    return taken;
}

bool KX_SinglePlayerMenu::OnActivate() {
    if (m_ePendingStart == PENDING_WAIT_FOR_LOAD) {
        m_ePendingStart = KX_ProfileSystem::s_bLoadedGameSuccessfully ? PENDING_START_GAME : PENDING_NONE;
    }
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);

    // Continue and cheats receive an action below only when they are usable, so an action left
    // from an earlier activation would keep them enabled.
    for (KX_MenuOption& item : m_axItems) {
        item = KX_MenuOption{};
    }
    KX_MenuOption& newGame = m_axItems[ITEM_NEW_GAME];
    newGame.m_iStringId = kNewGameString;
    newGame.m_xAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    newGame.m_xAction.m_uParameter = ITEM_NEW_GAME;

    // Shown either way; usable only with something to continue.
    KX_MenuOption& resume = m_axItems[ITEM_CONTINUE];
    resume.m_iStringId = kContinueString;
    if (CanContinue(profile)) {
        resume.m_xAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
        resume.m_xAction.m_uParameter = ITEM_CONTINUE;
    }

    // This item has no Item value because its action opens a page directly and needs no case in
    // DoItemAction.
    KX_MenuOption& cheats = m_axItems[2];
    cheats.m_iStringId = kCheatsString;
    if (profile != nullptr && profile->IsAnyCheatAvailable(false)) {
        cheats.m_xAction.m_uType = KX_MENUACTION_GOTO_PAGE;
        cheats.m_xAction.m_uParameter = KX_MENUPAGE_CHEATS;
    }

    m_uNumItems = kNumItems;
    // The constructor gave the base class no options, so they are supplied here before it
    // activates.
    SetOptions(m_axItems, m_uNumItems);
    return KX_StdMenu::OnActivate();
}

bool KX_SinglePlayerMenu::DoItemAction(uint32_t item) {
    // While a dialog is up the choice is swallowed, so nothing can start behind an open question.
    if (KX_WarningMenu::s_bActive) {
        return true;
    }
    KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    switch (item) {
        case ITEM_NEW_GAME:
            if (HasCampaignInProgress(profile)) {
                // Neither level nor profile has changed yet; DialogReturn changes both once the
                // player accepts.
                KX_Menus::ShowModalDialog(this, KX_DIALOG_YES_NO, kNewGameDialog,
                                          Tavik_LocalisedText::GetString(kNewGameQuestionString), nullptr);
                return true;
            }
            StartAtLevel(kFirstLevel);
            KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, this, nullptr, KX_MENUPAGE_DIFFICULTY);
            return true;
        case ITEM_CONTINUE: {
            if (profile == nullptr) {
                return true;
            }
            // The level comes from a stored profile: one outside the campaign would index past the level
            // tables, so such a profile cannot continue (the item is normally disabled for it).
            const int32_t level = profile->m_bLevelInProgressFlag ? profile->m_iSavedGameLevel : profile->m_iNextLevel;
            if (!IsStoryLevel(level)) {
                return true;
            }
            StartAtLevel(level);
            if (profile->m_bLevelInProgressFlag) {
                // The result can be ignored: a failed load clears s_bLoadGameAtLevelStart, and the
                // level set above still starts.
                LoadStoredGameIntoCheckpoint(profile);
            }
            m_ePendingStart = PENDING_START_GAME;
            return true;
        }
        default:
            return KX_StdMenu::DoItemAction(item);
    }
}

bool KX_SinglePlayerMenu::DialogReturn(uint32_t dialogId, uint32_t result) {
    // Any other answer falls through and leaves the campaign as it was.
    if (dialogId == kNewGameDialog && result == KX_WarningMenu::kAnswerAccept) {
        StartAtLevel(kFirstLevel);
        KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
        if (profile != nullptr) {
            profile->StartNewGame();
        }
        KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, this, nullptr, KX_MENUPAGE_DIFFICULTY);
    }
    return true;
}

bool KX_SinglePlayerMenu::HandleControllerInput(int32_t device) {
    if (KX_WarningMenu::s_bActive) {
        return true;
    }
    Tavik_MenuInputDevice* const input = Tavik_MenuSystem::GetInputDevice(device);
    // Back cancels a pending start, then the base class still handles the same press.
    if (input != nullptr && input->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
        m_ePendingStart = PENDING_NONE;
    }
    return KX_StdMenu::HandleControllerInput(device);
}

bool KX_SinglePlayerMenu::Update() {
    if (m_ePendingStart == PENDING_START_GAME) {
        // Cleared before the action is sent, so one request starts the game only once.
        m_ePendingStart = PENDING_NONE;
        KX_Menus::SendMenuAction(KX_MENUACTION_START_GAME, this);
        return true;
    }
    return KX_StdMenu::Update();
}
