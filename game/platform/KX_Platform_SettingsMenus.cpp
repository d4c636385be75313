// The console halves of the settings pages: the console's own language texts, and the audio page's
// console options (none on this console).
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_AudioMenu.h"
#include "game/menus/KX_OptionsMenu.h"

void KX_OptionsMenu::Platform_LoadOtherLanguageFiles() {
    LoadLanguageFile("misc\\wii_%s.tvkBE", Tavik_LocalisedText::GetNameForCurLang());
}

uint32_t KX_AudioMenu::Platform_GetNumberOfPlatformOptions() { return 0; }

void KX_AudioMenu::Platform_SetupOption(uint32_t /*index*/, KX_MenuOption* /*option*/) {}

bool KX_AudioMenu::Platform_DoItemAction(uint32_t /*item*/) { return false; }

bool KX_AudioMenu::Platform_LoadOptionsFromProfile(KX_PlayerProfile* /*profile*/) { return true; }

void KX_AudioMenu::Platform_RevertOptions() {}

bool KX_AudioMenu::Platform_SaveOptionsToProfile(KX_PlayerProfile* /*profile*/) { return true; }
