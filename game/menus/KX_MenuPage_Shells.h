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

// Page 2: the start-up logos. The shell shows its name for a moment (a key skips it once it has been up
// half a second), then closes at once and hands on to the start-up sequence.
class KX_LogoLayer : public KX_MenuPage_Shell {
public:
    static constexpr float kShowTime = 2.0f;
    static constexpr float kSkipAfter = 0.5f;

    KX_LogoLayer();
    bool Update() override;
    bool Render() override;
    bool OnActivate() override;
    bool OnDeactivate() override;

    // Console half: whether the console lets the game draw yet (its start-up reminder screen may still
    // be up); the logo's time does not run before.
    static bool Platform_IsDrawingAllowed();

    float m_fTimer = 0.0f;
};

// Page 3: the bottom layer under every page. The shell draws black in the front end and darkens the
// game under the pause pages; the menu environment and its cutscene come later.
class KX_MenuBackLayer : public KX_MenuPage_Shell {
public:
    KX_MenuBackLayer();
    bool Render() override;

    static bool ShouldShowCutsceneBackground();
    static void StartMenuCutscene();
    static bool s_bCutsceneStarted;
};

// Page 35: the press-start page. On this console it is passed through at once in its first active
// update, handing over to s_eNextPage.
class KX_InitialMenu : public KX_MenuPage_Shell {
public:
    KX_InitialMenu();
    bool Update() override;

    static bool Platform_ShouldWaitForKeypress() { return false; }
    static int32_t s_eNextPage;
};

// Page 4: the main menu: single player, multiplayer, options, profiles (when profiles are stored) and
// extras. While it is up the attract timer runs.
class KX_Menu_Main : public KX_MenuPage_Shell {
public:
    KX_Menu_Main();
    bool Update() override;
    bool OnActivate() override;
    bool OnDeactivate() override;
    bool DoItemAction(uint32_t item) override;

    Tavik_MenuAction m_xDoNothingAction{};
};

// Page 5: the single-player page; the shell starts a story game of the current level.
class KX_SinglePlayerMenu : public KX_MenuPage_Shell {
public:
    KX_SinglePlayerMenu();
};

// Page 27: the pause page; the shell resumes or quits to the front end.
class KX_PauseMenu : public KX_MenuPage_Shell {
public:
    KX_PauseMenu();
};

// Page 19: the profile page; the start-up sequence opens it in creation mode when there is no profile.
// The shell does the start-up step at once, with no player to ask: it loads the first stored profile
// into slot 0, or, with none stored, makes a default profile and stores it; then it runs its return
// action. With a damaged file or no room it waits under the flash-memory error page until the player
// has chosen there.
class KX_ProfilePage : public KX_MenuPage_Shell {
public:
    static constexpr int32_t kModeCreate = 1;
    static constexpr int32_t kPhaseStart = 0;
    static constexpr int32_t kPhaseFinished = 16;

    KX_ProfilePage();
    bool Update() override;

    // The start-up step; false while it waits for an error page. Public for the front end's tests.
    bool RunStartUpStep();

    static int32_t s_eMode;
    static int32_t s_ePhase;
    static int32_t s_iNextTitle;
    static const Tavik_MenuAction* s_pxReturnAction;
    static bool s_bFirstProfileLoaded;
    // The name being entered for a new profile; after a load, the loaded profile's name.
    static char16_t s_wszTempName[16];
    // The list entry chosen.
    static uint32_t s_uSelectedProfile;
};

// Page 1 (a static object): the debug page that skips the profile choice.
class KX_Menu_DbgSkipProfile {
public:
    static int32_t s_eSkipSetting;
};

// Pages 87 to 89: the flash-memory error pages. Page 87 (a damaged profile file) offers to delete the
// file or to go on without saving; pages 88 and 89 (no room) to go on without saving.
class KX_Menu_Wii_Error : public KX_MenuPage_Shell {
public:
    explicit KX_Menu_Wii_Error(int32_t pageId);
    bool Render() override;
    bool DoItemAction(uint32_t item) override;
    void SetTexts(const char16_t* first, const char16_t* second, const char16_t* third);

    const char16_t* m_apwszTexts[3] = {};
};

// Creates the page of an id: the built pages as themselves, the others as their shells (null for ids
// without a page).
Tavik_MenuLayer* KX_CreateMenuPage(int32_t pageId);
