// The options page, root of the settings pages (controls, audio, video), and the two language-file
// loaders that the game's start-up calls: the console language's main text file and its other texts.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

class KX_OptionsMenu : public KX_StdMenu {
public:
    static constexpr uint32_t kNumOptions = 3;
    static constexpr uint32_t kMaxVisibleRows = 7;
    static constexpr int32_t kTitleString = 70;

    KX_OptionsMenu();
    ~KX_OptionsMenu() override;

    bool OnActivate() override;
    // Saves the main profile when a settings page below changed it, then the standard deactivation.
    bool OnDeactivate() override;
    // Item 0: gives the menus to the player whose controls are edited and opens the controls page.
    bool DoItemAction(uint32_t item) override;

    // The local player whose controls the controls page edits: player 0 in the front end; in game the
    // player who paused (0 when the pauser names no local player actor).
    static uint32_t GetPlayerForControls();

    // Sets the game language (the engine's text language numbering) and loads its language file.
    static void ChangeLanguage(int32_t language);
    // Loads the language's cutscene, tannoy and objective texts and the console's own texts; a missing
    // file is logged and skipped.
    static void LoadOtherLanguageFiles();
    // The console half of LoadOtherLanguageFiles: the console's texts of the current language.
    static void Platform_LoadOtherLanguageFiles();
    static const char* GetLanguageFileName(int32_t language);
    // Loads the file named by the format (one %s, given `word`) into the current page reset group; a
    // missing file, or a null word, is logged and skipped.
    static void LoadLanguageFile(const char* format, const char* word);

    static int32_t s_eLanguage;

    KX_MenuOption m_axOptions[kNumOptions];
};
