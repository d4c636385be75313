#include "game/menus/KX_OptionsMenu.h"

#include "engine/text/Tavik_LocalisedText.h"

int32_t KX_OptionsMenu::s_eLanguage = TAVIK_LANGUAGE_AMERICAN;

// The disc carries American English, French and Spanish texts; every other language reads American.
const char* KX_OptionsMenu::GetLanguageFileName(int32_t language) {
    switch (language) {
        case TAVIK_LANGUAGE_FRENCH:
            return "misc\\french.tvkBE";
        case TAVIK_LANGUAGE_SPANISH:
            return "misc\\spanish.tvkBE";
        default:
            return "misc\\american.tvkBE";
    }
}

void KX_OptionsMenu::ChangeLanguage(int32_t language) {
    if (language < 0 || language >= TAVIK_LANGUAGE_COUNT) {
        language = TAVIK_LANGUAGE_AMERICAN;
    }
    s_eLanguage = language;
    // The language's own pages belong to the language, not to a level: they survive level resets.
    const int32_t previousGroup = Tavik_LocalisedText::GetCurPageResetGroup();
    Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LANGUAGE);
    Tavik_LocalisedText::Initialise(GetLanguageFileName(language),
                                    static_cast<Tavik_LocalisedText_Language>(language));
    Tavik_LocalisedText::SetPageResetGroup(previousGroup);
}

void KX_OptionsMenu::LoadOtherLanguageFiles() {}
