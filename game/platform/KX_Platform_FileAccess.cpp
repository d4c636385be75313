// The game's texts for the engine's disc-error screen, in the console's language.
#include "engine/platform/Tavik_PlatformFileAccessUtils.h"

#include "console/settings.h"

namespace {

// Columns by the console's language number 1 to 5: English, German, French, Spanish, Italian; rows:
// no disc or wrong disc, then an unreadable disc. The text is 8-bit for the ROM font, whose Western
// encoding puts e-acute at 0xE9, a-acute at 0xE1 and o-acute at 0xF3. The German and Italian texts were never written.
constexpr int32_t kColumnCount = 5;
const char* const s_aszDiscErrorTexts[kColumnCount][2] = {
    {"Please insert the Tolvo Skirmer disc.",
     "The disc could not be read.\nRefer to the Wii Operations Manual\nfor details."},
    {"", ""},
    {"Veuillez ins\xE9rer le disque\nTolvo Skirmer.",
     "Impossible de lire le disque.\nVeuillez vous r\xE9" "f\xE9rer au Mode d'emploi\nde la Wii pour plus de d\xE9tails."},
    {"Por favor, inserta el disco\nTolvo Skirmer.",
     "No se puede leer el disco.\nConsulta el manual de operaciones\nde la consola Wii para obtener\nm\xE1s informaci\xF3n."},
    {"", ""},
};

}  // namespace

const char* PlatformProject_GetDiscErrorString(int32_t iError) {
    int32_t iRow;
    if (iError == Tavik_PlatformFileAccessUtils::DISC_ERROR_NO_DISC ||
        iError == Tavik_PlatformFileAccessUtils::DISC_ERROR_WRONG_DISC) {
        iRow = 0;
    } else if (iError == Tavik_PlatformFileAccessUtils::DISC_ERROR_UNREADABLE) {
        iRow = 1;
    } else {
        return "";
    }
    const int32_t iLanguage = console::settings::GetLanguage();
    int32_t iColumn = 0;
    if (iLanguage >= 1 && iLanguage <= kColumnCount) {
        iColumn = iLanguage - 1;
    }
    // German and Italian consoles get their own (empty) column: their screen shows no message.
    return s_aszDiscErrorTexts[iColumn][iRow];
}
