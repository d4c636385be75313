/*
 * Opens one requested menu page as soon as the main menu is ready for it. OpenIfRequested can be
 * called every update: it returns early until its conditions hold, then fills profile slot 0 and
 * sends the page action, with s_bOpened stopping further tries until Reset.
 */
#include "game/menus/KX_DebugMenuPage.h"

#include <new>

#include "engine/menu/Tavik_MenuSystem.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"

namespace {
constexpr uint32_t kLogFlags = 2;

// The page works on the main profile: the first stored one, or a default one when none is stored.
void EnsureMainProfile() {
    if (KX_Settings::GetPlayerProfile(0) != nullptr) {
        return;
    }
    if (!KX_ProfileSystem::s_bProfileListRead) {
        KX_ProfileSystem::Platform_GetProfileList(true);
    }
    // The slot is checked again after a successful load; if it is still empty, a default profile
    // is made below.
    if (KX_ProfileSystem::s_uNumProfiles > 0 && KX_ProfileSystem::Platform_LoadProfile(0, 0) &&
        KX_Settings::GetPlayerProfile(0) != nullptr) {
        return;
    }
    KX_PlayerProfile* profile = new (std::nothrow) KX_PlayerProfile(0, false);
    if (profile != nullptr) {
        KX_Settings::SetPlayerProfile(profile, 0);
    }
}
}  // namespace

bool KX_DebugMenuPage::s_bOpened = false;

void KX_DebugMenuPage::OpenIfRequested() {
    if (s_bOpened) {
        return;
    }
    const int32_t pageId = Platform_GetRequestedPage();
    if (pageId < 0) {
        return;
    }
    Tavik_MenuLayer* mainMenu = KX_Menus::GetPage(KX_MENUPAGE_MAIN);
    // Returning before s_bOpened is set means the next update tries again.
    if (mainMenu == nullptr || !Tavik_MenuSystem::GetIsTopLayer(mainMenu) ||
        mainMenu->m_ePhase != TAVIK_MENULAYER_ACTIVE) {
        return;
    }
    // Set before the page is looked up, so a missing page is logged once and not on every update.
    s_bOpened = true;
    EnsureMainProfile();
    if (KX_Menus::GetPage(pageId) == nullptr) {
        KX_Connection::Log(kLogFlags, u"Menu page %d: no such page in the front end", pageId);
        return;
    }
    KX_Connection::Log(kLogFlags, u"Opening menu page %d", pageId);
    KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, mainMenu, nullptr, static_cast<uint32_t>(pageId));
}

void KX_DebugMenuPage::Reset() { s_bOpened = false; }
