/*
 * Builds numeric menu options and writes the value texts that settings pages show beside them.
 */
#include "game/menus/KX_MenuOption.h"

#include "engine/core/Tavik_PrintfToBfr.h"

KX_MenuOption KX_MenuOption::Numeric(const Tavik_MenuAction& action, int32_t label, void* value, uint32_t maximum,
                                     uint32_t flags, const char16_t* valueText) {
    // The text pointer keeps its null default, so the label comes from the string id.
    KX_MenuOption option;
    option.m_xAction = action;
    option.m_iStringId = label;
    option.m_uKind = KX_MENUOPTION_NUMERIC;
    option.m_pValue = value;
    option.m_uMaximum = maximum;
    option.m_uFlags = flags;
    option.m_pwszValueText = valueText;
    return option;
}

void KX_WriteValueText(char16_t* buffer, uint32_t capacity, const char16_t* text) {
    // Passing the text as an argument keeps any percent sign in it from being read as a format.
    Tavik_PrintfToBfr(buffer, u"%s", capacity, true, text != nullptr ? text : u"");
}

void KX_WritePercentText(char16_t* buffer, uint32_t capacity, double percent) {
    // The doubled sign prints one: 34.6 becomes "35%".
    Tavik_PrintfToBfr(buffer, u"%.0f%%", capacity, true, percent);
}
