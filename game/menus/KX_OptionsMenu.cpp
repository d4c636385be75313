#include "game/menus/KX_OptionsMenu.h"

void KX_OptionsMenu::ChangeLanguage(int32_t /*language*/) {}
void KX_OptionsMenu::LoadOtherLanguageFiles() {}
