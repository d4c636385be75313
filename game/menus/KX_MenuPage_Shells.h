// Front-end and in-game pages that are not built yet, as shells under their page ids: each registers
// itself in the front-end driver's page table, draws its name, and offers the few buttons that let the
// start-up sequence and navigation run end to end (a back button on most pages). The classes the
// driver itself talks to keep their real names and the statics it reads.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "engine/menu/Tavik_MenuElement_Text.h"
#include "engine/menu/Tavik_MenuLayer.h"
// The dialogs were shells here; their callers still find them through this header.
#include "game/menus/KX_MessageBoxMenu.h"
#include "game/menus/KX_WarningMenu.h"
// Pages that were shells here; their callers still find them through this header.
#include "game/menus/KX_InitialMenu.h"
#include "game/menus/KX_LogoLayer.h"
#include "game/menus/KX_Menu_DbgSkipProfile.h"
#include "game/menus/KX_Menu_Main.h"
#include "game/menus/KX_Menu_Wii_Error.h"
#include "game/menus/KX_MenuBackLayer.h"
#include "game/menus/KX_GameOverScreen.h"
#include "game/menus/KX_PauseMenu.h"
#include "game/menus/KX_ProfilePage.h"
#include "game/menus/KX_SinglePlayerMenu.h"

// A page that draws its name (and its page id) and holds up to kMaxButtons text buttons.
class KX_MenuPage_Shell : public Tavik_MenuLayer {
public:
    static constexpr uint32_t kMaxButtons = 6;

    KX_MenuPage_Shell(int32_t pageId, const char* name);
    ~KX_MenuPage_Shell() override;

    bool Render() override;

    // Adds a button with a text and the action it runs; false when the page holds no more.
    bool AddButton(const char* label, const Tavik_MenuAction* action);
    // Adds the back button (the shared back action).
    void AddBackButton();

    int32_t GetPageID() const { return m_iPageID; }
    const char* GetName() const { return m_pszName; }
    uint32_t GetNumButtons() const { return m_uNumButtons; }
    Tavik_MenuElement_Text* GetButton(uint32_t index);

protected:
    int32_t m_iPageID;
    const char* m_pszName;
    char m_szTitle[64] = {};
    Tavik_MenuElement_Text* m_apxButtons[kMaxButtons] = {};
    Tavik_MenuAction m_axButtonActions[kMaxButtons] = {};
    uint32_t m_uNumButtons = 0;
};

// Creates the page of an id: the built pages as themselves, the others as their shells (null for ids
// without a page).
Tavik_MenuLayer* KX_CreateMenuPage(int32_t pageId);
