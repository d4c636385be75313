// One entry of a list page: the label, the value it edits and the action sent when it is clicked or its
// value changes. The page supplies an array of them and keeps ownership; the text buttons only point
// at them.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"

// What an option edits; decides how its text button reads input and draws its value.
enum KX_MENUOPTION_KIND : uint32_t {
    KX_MENUOPTION_BUTTON = 0,      // plain button
    KX_MENUOPTION_TOGGLE = 1,      // value: bool
    KX_MENUOPTION_TEXT_ENTRY = 2,  // value: char16_t buffer of maximum characters
    KX_MENUOPTION_NUMERIC = 3,     // value: uint32_t 0..maximum (slider or stepper)
    KX_MENUOPTION_CHOICE = 4,      // value: uint32_t 0..maximum, shown by its value text
};

// Option flag bits.
enum KX_MENUOPTION_FLAG : uint32_t {
    KX_MENUOPTION_FLAG_WRAP = 0x1,           // a stepped value wraps around at its ends
    KX_MENUOPTION_FLAG_SILENT = 0x2,         // no change sound
    KX_MENUOPTION_FLAG_VALUE_COLUMN = 0x10,  // leave room for a value column
    KX_MENUOPTION_FLAG_NOT_ON_PAGE = 0x20,   // extra button kept out of the page's elements
    KX_MENUOPTION_FLAG_ON_PAGE = 0x40,       // extra button added to the page's elements
    KX_MENUOPTION_FLAG_SLIDER = 0x100,       // a numeric value the pointer drags
};

struct KX_MenuOption {
    // Every field zeroed, the maximum included: an option left unset must not hand a text entry a
    // garbage buffer length or a stepper a garbage range.
    KX_MenuOption() = default;

    // Sent on click or value change; type 0 marks the option as not selectable.
    Tavik_MenuAction m_xAction{};
    // The label; when null the label is the localised string m_iStringId.
    const char16_t* m_pwszText = nullptr;
    // Shown in the value column (a choice shows it instead of the label).
    const char16_t* m_pwszValueText = nullptr;
    int32_t m_iStringId = 0;
    uint32_t m_uKind = KX_MENUOPTION_BUTTON;
    // Points at a bool (toggle), a char16_t buffer (text entry) or a uint32_t (numeric, choice).
    void* m_pValue = nullptr;
    // Numeric and choice: the largest value; text entry: the buffer length in characters.
    uint32_t m_uMaximum = 0;
    uint32_t m_uFlags = 0;

    // A numeric option (slider or stepper) on the unsigned word at value, 0..maximum, sending action as
    // its value changes and showing valueText in the value column.
    static KX_MenuOption Numeric(const Tavik_MenuAction& action, int32_t label, void* value, uint32_t maximum,
                                 uint32_t flags, const char16_t* valueText);

    bool* GetBoolValue() const { return static_cast<bool*>(m_pValue); }
    uint32_t* GetUnsignedValue() const { return static_cast<uint32_t*>(m_pValue); }
    char16_t* GetTextBuffer() const { return static_cast<char16_t*>(m_pValue); }
    bool IsSelectable() const { return m_xAction.m_uType != TAVIK_MENUACTION_NONE; }
};

// Value texts of the settings pages. Both always terminate within capacity characters.
// Copies text (null reads as empty).
void KX_WriteValueText(char16_t* buffer, uint32_t capacity, const char16_t* text);
// A percentage rounded to a whole number, as "35%".
void KX_WritePercentText(char16_t* buffer, uint32_t capacity, double percent);
