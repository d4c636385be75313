// The console half of the game core: the start-up language, the start-up graphics, the level file names
// and the engine's project hooks for this console.
#include "game/core/KX_Core.h"

#include "console/settings.h"
#include "engine/core/Tavik_CallTrace.h"
#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/core/KX_DebugStart.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_OptionsMenu.h"

namespace {

// Shared by all the texture files loaded here, including those from the tiled texture hook at the
// end.
constexpr uint32_t kStartupResetGroup = 1;

// Game languages (the engine's text languages).
constexpr int32_t kGameLanguageFrench = 1;
constexpr int32_t kGameLanguageSpanish = 4;
constexpr int32_t kGameLanguageAmerican = 6;

// Holds the last level file name built. The size is repeated as the limit in
// PlatformGetLevelFileName, so change both together; "envs\\level_12.wii" takes 17 characters and
// the terminator.
char16_t wszPathBfr[20];

}  // namespace

void KX_Core::Platform_EarlyInitialise() {
    // French and Spanish are the only console languages mapped; every other setting keeps this
    // default.
    int32_t language = kGameLanguageAmerican;
    switch (console::settings::GetLanguage()) {
        case console::settings::kLanguageFrench:
            language = kGameLanguageFrench;
            break;
        case console::settings::kLanguageSpanish:
            language = kGameLanguageSpanish;
            break;
        default:
            break;
    }
    TAVIK_TRACED(KX_OptionsMenu::ChangeLanguage(language));
    TAVIK_TRACED(Tavik_Texture_Management::LoadTavikFileUsingResetGroup("graphics\\gfx.tvkBE", kStartupResetGroup));
    TAVIK_TRACED(
        Tavik_Texture_Management::LoadTavikFileUsingResetGroup("graphics\\buttons.tvkBE", kStartupResetGroup));
    TAVIK_TRACED(
        Tavik_Texture_Management::LoadTavikFileUsingResetGroup("graphics\\tools_fonts.tvkBE", kStartupResetGroup));
    // Tested after the last load above, since that file is the one expected to bring the font.
    if (Tavik_Font_System::GetCurrentFont() == nullptr) {
        // The game runs on without a font; the log says which file should have brought it.
        Tavik_Report("Warning: cannot read the font file graphics\\tools_fonts.tvkBE; texts are not drawn\n");
    }
}

void KX_Core::Platform_LateInitialise() {}
void KX_Core::Platform_Shutdown() {}
void KX_Core::Platform_DumpMallocInfoAfterReset() {}
// Gives the boot-time level start its turn on each call, which it needs to count passes and notice
// the end of play.
bool KX_Core::Platform_Update() {
    KX_DebugStart::Platform_Update();
    return true;
}
uint32_t KX_Core::Platform_GetPreLogoLoadingScreenRenderCount() { return 1; }

// Returns the shared buffer, so a later call overwrites the name; a caller that needs it longer
// has to copy it.
const char16_t* KX_Core::PlatformGetLevelFileName() {
    const char16_t* pattern = KX_Settings::s_eGameType == 0 ? u"envs\\level_%02u.wii" : u"envs\\mp_%02u.wii";
    // Levels count from 0 but files from 1, with at least two digits: level 0 of game type 0 gives
    // "envs\\level_01.wii", and level 11 of any other type gives "envs\\mp_12.wii".
    Tavik_PrintfToBfr(wszPathBfr, pattern, 20, true, KX_Settings::s_uLevel + 1);
    return wszPathBfr;
}

void KX_Core::Platform_BeginOnline() { KX_Menus::RequestMenuGroups(11); }
void KX_Core::Platform_EndOnline() { KX_Menus::RequestMenuGroups(3); }

void Tavik_Core::PlatformProject_EarlyInitialise() {}

void Tavik_Core::PlatformProject_LateInitialise() { TAVIK_TRACED(Tavik_GX::LoadRequiredTextures()); }

void Tavik_Texture_Management::PlatformProject_Initialise() {}

// Loads the front end's frames and icons into the same reset group as the start-up graphics, so
// they belong to one group with them.
void Tavik_TiledTextureManagement::PlatformProject_Initialise() {
    Tavik_Texture_Management::LoadTavikFileUsingResetGroup("graphics\\frontend\\frames.tvkBE", kStartupResetGroup);
    Tavik_Texture_Management::LoadTavikFileUsingResetGroup("graphics\\frontend\\digi_icons.tvkBE", kStartupResetGroup);
}
