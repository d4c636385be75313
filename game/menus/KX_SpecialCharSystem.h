// Button glyphs inside texts: control characters of the private-use area name a game control; for a
// player's key configuration they become the glyph of the bound button (a tile drawn by the font's game
// hook) or a localised verb phrase around that glyph.
#pragma once

#include "engine/core/Tavik_Base.h"

struct KX_PlayerKeyConfig;
struct Tavik_Bounding_Rectangle;

// One glyph drawn as a tile inside a text.
struct KX_SpecialChar {
    char16_t m_wcCharacter;
    int32_t m_iTileHandle;  // 0 until resolved, -1 when the tile is missing
    const char* m_pszTileName;
    bool m_bTint;  // drawn in the text colour; otherwise white with the text's alpha
};

class KX_SpecialCharSystem {
public:
    static constexpr uint32_t kNumSpecialChars = 40;
    // Characters the expansion buffer holds (a terminator follows).
    static constexpr uint32_t kExpandedTextCapacity = 300;

    // Control characters in texts.
    static constexpr char16_t kFirstGlyphControl = 0xE900;
    static constexpr char16_t kLastGlyphControl = 0xE90F;
    static constexpr char16_t kFirstPhraseControl = 0xE920;
    static constexpr char16_t kLastPhraseControl = 0xE934;

    // Localised verb texts of the phrases (each takes the glyph text as its one argument).
    static constexpr int32_t kVerbString = 905;
    static constexpr int32_t kAlternativeVerbString = 906;
    static constexpr int32_t kAxisVerbString = 911;

    // Resolves every glyph's tile once the tile files are loaded.
    static void SetupTileHandles();
    // The table entry of a glyph character, or null.
    static const KX_SpecialChar* FindSpecialChar(char16_t character);

    // Expands the control characters into GetExpandedText(); false for a null text or one whose
    // expansion does not fit (the buffer then holds the first characters, terminated). A phrase that is
    // the text's last character is cut to fit instead: only text after it makes the expansion fail.
    static bool ExpandText(const char16_t* text, const KX_PlayerKeyConfig& config);
    static const char16_t* GetExpandedText();

    // The key or axis id that a control character names in the configuration (0: none).
    static uint32_t ConvertSpecialCharToKey(char16_t character, const KX_PlayerKeyConfig& config, bool& isAxis,
                                            bool& alternative);

    // Both print the expansion; false (and nothing printed) when it failed.
    static bool PrintControlText(const KX_PlayerKeyConfig& config, float x, float y, float scale, uint32_t colour,
                                 uint32_t format, const char16_t* text);
    static bool PrintLongControlText(const KX_PlayerKeyConfig& config, const char16_t* text,
                                     const Tavik_Bounding_Rectangle* rect, float x, float y, float lineSpacing,
                                     float scale, uint32_t colour, uint32_t format);

    // The configuration the font measures control characters with (null: they take no room).
    static void SetWidthKeyConfig(const KX_PlayerKeyConfig* config);
    // Width at scale 1 of what a control character expands to.
    static float GetVirtualControlCharWidth(char16_t character);

    // ---- Console half -------------------------------------------------------------------------------
    // Writes the glyph character of a key or axis (or nothing) and a terminator.
    static void Platform_GetTextForKey(char16_t* out, int32_t capacity, uint32_t key, bool isAxis, bool unused);
    // The localised verb format for a key: the axis verb, the alternative verb or the plain verb.
    static const char16_t* Platform_GetVerbForKey(uint32_t key, bool isAxis, bool alternative);

    static KX_SpecialChar s_axSpecialChars[kNumSpecialChars];
    static const uint32_t s_uNumSpecialChars;
};
