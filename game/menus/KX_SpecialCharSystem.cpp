#include "game/menus/KX_SpecialCharSystem.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/core/KX_PlayerProfile.h"

namespace {

// Handles start at -1: a glyph drawn before the tiles are resolved must not borrow tile 0.
constexpr int32_t kUnresolved = -1;

// A key the configuration leaves for a control that has no binding: it has no glyph.
constexpr uint32_t kKeyWithoutGlyph = 534;

// Room for one glyph text: the glyph character and a terminator.
constexpr int32_t kGlyphTextCapacity = 4;

char16_t g_wszExpandedText[KX_SpecialCharSystem::kExpandedTextCapacity + 1] = {};
const KX_PlayerKeyConfig* g_pxWidthKeyConfig = nullptr;
// Set while a control character is being measured: a verb text that itself holds control characters
// would otherwise measure itself without end.
bool g_bMeasuring = false;

enum ConvertFlags : uint32_t {
    CONVERT_PLAIN = 0,
    CONVERT_AXIS = 1,             // the word holds an axis id
    CONVERT_ALTERNATIVE = 2,      // the phrase takes the alternative verb
    CONVERT_AXIS_WHEN_BOUND = 3,  // an axis when the word is set; otherwise a key without glyph
};

struct ControlCharEntry {
    char16_t m_wcCharacter;
    uint32_t m_uWord;
    ConvertFlags m_eFlags;
};

constexpr ControlCharEntry kControlChars[] = {
    {0xE900, 18, CONVERT_PLAIN}, {0xE920, 18, CONVERT_PLAIN},
    {0xE901, 37, CONVERT_PLAIN}, {0xE921, 37, CONVERT_PLAIN},
    {0xE922, 36, CONVERT_PLAIN},
    {0xE902, 17, CONVERT_PLAIN}, {0xE923, 17, CONVERT_PLAIN},
    {0xE903, 14, CONVERT_PLAIN}, {0xE924, 14, CONVERT_PLAIN},
    {0xE925, 16, CONVERT_PLAIN},
    {0xE926, 24, CONVERT_PLAIN},
    {0xE904, 9, CONVERT_PLAIN},  {0xE927, 9, CONVERT_PLAIN},
    {0xE905, 19, CONVERT_PLAIN}, {0xE928, 19, CONVERT_PLAIN},
    {0xE929, 19, CONVERT_ALTERNATIVE},
    {0xE92A, 47, CONVERT_PLAIN},
    {0xE92B, 1, CONVERT_AXIS},
    {0xE906, 22, CONVERT_PLAIN}, {0xE92C, 22, CONVERT_PLAIN},
    {0xE907, 21, CONVERT_PLAIN}, {0xE92D, 21, CONVERT_PLAIN},
    {0xE92E, 21, CONVERT_ALTERNATIVE},
    {0xE90D, 3, CONVERT_AXIS_WHEN_BOUND}, {0xE92F, 3, CONVERT_AXIS_WHEN_BOUND},
    {0xE908, 12, CONVERT_PLAIN}, {0xE90C, 12, CONVERT_PLAIN}, {0xE930, 12, CONVERT_PLAIN},
    {0xE909, 11, CONVERT_PLAIN}, {0xE931, 11, CONVERT_PLAIN},
    {0xE90E, 45, CONVERT_PLAIN}, {0xE932, 45, CONVERT_PLAIN},
    {0xE90A, 25, CONVERT_PLAIN}, {0xE933, 25, CONVERT_PLAIN},
    {0xE90B, 26, CONVERT_PLAIN}, {0xE934, 26, CONVERT_PLAIN},
    {0xE90F, 8, CONVERT_PLAIN},
};

bool IsGlyphControl(char16_t wc) {
    return wc >= KX_SpecialCharSystem::kFirstGlyphControl && wc <= KX_SpecialCharSystem::kLastGlyphControl;
}

bool IsPhraseControl(char16_t wc) {
    return wc >= KX_SpecialCharSystem::kFirstPhraseControl && wc <= KX_SpecialCharSystem::kLastPhraseControl;
}

// The glyph text of a control character for the configuration; returns the key it names.
uint32_t GetGlyphText(char16_t wc, const KX_PlayerKeyConfig& config, char16_t* out, bool* pbIsAxis,
                  bool* pbAlternative) {
    bool isAxis = false;
    bool alternative = false;
    const uint32_t key = KX_SpecialCharSystem::ConvertSpecialCharToKey(wc, config, isAxis, alternative);
    KX_SpecialCharSystem::Platform_GetTextForKey(out, kGlyphTextCapacity, key, isAxis, false);
    if (pbIsAxis != nullptr) {
        *pbIsAxis = isAxis;
    }
    if (pbAlternative != nullptr) {
        *pbAlternative = alternative;
    }
    return key;
}

// Writes the verb with its argument marker replaced by the glyph text, into at most `room`
// characters; what does not fit is cut off. The verb is localised data and is never used as a format:
// only its first string conversion (%s, %ls, %hs or %S) takes the glyph, "%%" is one percent sign, and
// anything else is copied as it stands. Returns the characters written.
uint32_t SubstituteVerb(char16_t* out, uint32_t room, const char16_t* verb, const char16_t* glyph) {
    uint32_t written = 0;
    bool glyphUsed = false;
    auto put = [&](char16_t wc) {
        if (written >= room) {
            return false;
        }
        out[written++] = wc;
        return true;
    };
    for (const char16_t* p = verb; p != nullptr && *p != 0; ++p) {
        if (*p == u'%') {
            if (p[1] == u'%') {
                if (!put(u'%')) {
                    return written;
                }
                ++p;
                continue;
            }
            const char16_t* conversion = p + 1;
            if (*conversion == u'l' || *conversion == u'h') {
                ++conversion;
            }
            if (*conversion == u's' || *conversion == u'S') {
                if (!glyphUsed) {
                    for (const char16_t* g = glyph; *g != 0; ++g) {
                        if (!put(*g)) {
                            return written;
                        }
                    }
                    glyphUsed = true;
                }
                p = conversion;
                continue;
            }
        }
        if (!put(*p)) {
            return written;
        }
    }
    return written;
}

}  // namespace

KX_SpecialChar KX_SpecialCharSystem::s_axSpecialChars[kNumSpecialChars] = {
    {0xE801, kUnresolved, "wii_button_a.tga", false},
    {0xE804, kUnresolved, "wii_button_b.tga", false},
    {0xE803, kUnresolved, "wii_button_c.tga", false},
    {0xE802, kUnresolved, "wii_button_z.tga", false},
    {0xE805, kUnresolved, "wii_con_dpad_up.tga", false},
    {0xE806, kUnresolved, "wii_con_dpad_right.tga", false},
    {0xE807, kUnresolved, "wii_con_dpad_down.tga", false},
    {0xE808, kUnresolved, "wii_con_dpad_left.tga", false},
    {0xE809, kUnresolved, "wii_button_2.tga", false},
    {0xE80A, kUnresolved, "wii_button_1.tga", false},
    {0xE80B, kUnresolved, "wii_button_plus.tga", false},
    {0xE80E, kUnresolved, "wii_button_minus.tga", false},
    {0xE80D, kUnresolved, "wii_con_nunchuck_axis.tga", false},
    {0xE80F, kUnresolved, "wii_twist_arrow.tga", false},
    {0xE820, kUnresolved, "ps2_xbl_communicator.tga", true},
    {0xE821, kUnresolved, "ps2_xbl_communicator_on.tga", true},
    {0xE822, kUnresolved, "ps2_xbl_communicatorMUTED.tga", true},
    {0xE823, kUnresolved, "ps2_cq_excellent.tga", false},
    {0xE824, kUnresolved, "ps2_cq_good.tga", false},
    {0xE825, kUnresolved, "ps2_cq_ok.tga", false},
    {0xE826, kUnresolved, "ps2_cq_poor.tga", false},
    {0xE830, kUnresolved, "ps2_icon_standard.tga", true},
    {0xE831, kUnresolved, "ps2_icon_shotgun.tga", true},
    {0xE832, kUnresolved, "ps2_icon_sniper.tga", true},
    {0xE833, kUnresolved, "ps2_icon_mortar.tga", true},
    {0xE834, kUnresolved, "ps2_icon_beam.tga", true},
    {0xE835, kUnresolved, "ps2_icon_vizaz.tga", true},
    {0xE836, kUnresolved, "ps2_icon_frag.tga", true},
    {0xE837, kUnresolved, "ps2_icon_scrambler.tga", true},
    {0xE838, kUnresolved, "ps2_icon_sticky.tga", true},
    {0xE839, kUnresolved, "ps2_icon_incendiary.tga", true},
    {0xE83A, kUnresolved, "ps2_icon_health.tga", true},
    {0xE83B, kUnresolved, "ps2_arrow_data.tga", true},
    {0xE850, kUnresolved, "ps2_cursor.tga", true},
    {0xE853, kUnresolved, "enc_data_read.tga", true},
    {0xE851, kUnresolved, "enc_data_available.tga", true},
    {0xE852, kUnresolved, "enc_data_unread.tga", true},
    {0xE827, kUnresolved, "ps2_key.tga", true},
    {0xE828, kUnresolved, "ps2_ready.tga", false},
    {0xE829, kUnresolved, "ps2_notready.tga", false},
};
const uint32_t KX_SpecialCharSystem::s_uNumSpecialChars = kNumSpecialChars;

void KX_SpecialCharSystem::SetupTileHandles() {
    Tavik_TiledTextureManagement::SetTextureHandlesFromNames();
    for (KX_SpecialChar& entry : s_axSpecialChars) {
        entry.m_iTileHandle = Tavik_TiledTextureManagement::GetHandleOfTile(Tavik_GetHashID(entry.m_pszTileName));
    }
}

const KX_SpecialChar* KX_SpecialCharSystem::FindSpecialChar(char16_t character) {
    for (const KX_SpecialChar& entry : s_axSpecialChars) {
        if (entry.m_wcCharacter == character) {
            return &entry;
        }
    }
    return nullptr;
}

uint32_t KX_SpecialCharSystem::ConvertSpecialCharToKey(char16_t character, const KX_PlayerKeyConfig& config,
                                                       bool& isAxis, bool& alternative) {
    isAxis = false;
    alternative = false;
    for (const ControlCharEntry& entry : kControlChars) {
        if (entry.m_wcCharacter != character) {
            continue;
        }
        const uint32_t word = config.m_auKeys[entry.m_uWord];
        switch (entry.m_eFlags) {
            case CONVERT_AXIS:
                isAxis = true;
                return word;
            case CONVERT_ALTERNATIVE:
                alternative = true;
                return word;
            case CONVERT_AXIS_WHEN_BOUND:
                if (word == 0) {
                    return kKeyWithoutGlyph;
                }
                isAxis = true;
                return word;
            case CONVERT_PLAIN:
                return word;
        }
    }
    return 0;
}

bool KX_SpecialCharSystem::ExpandText(const char16_t* text, const KX_PlayerKeyConfig& config) {
    g_wszExpandedText[0] = 0;
    if (text == nullptr) {
        return false;
    }
    uint32_t written = 0;
    for (const char16_t* p = text; *p != 0; ++p) {
        const uint32_t room = kExpandedTextCapacity - written;
        if (room == 0) {
            // The text goes on past what the buffer holds (a phrase cut to fit counts: text follows it).
            g_wszExpandedText[kExpandedTextCapacity] = 0;
            return false;
        }
        char16_t* out = g_wszExpandedText + written;
        if (IsGlyphControl(*p) || IsPhraseControl(*p)) {
            char16_t glyph[kGlyphTextCapacity] = {};
            bool isAxis = false;
            bool alternative = false;
            const uint32_t key = GetGlyphText(*p, config, glyph, &isAxis, &alternative);
            const char16_t* verb = IsGlyphControl(*p) ? u"%s" : Platform_GetVerbForKey(key, isAxis, alternative);
            // A phrase that does not fit is cut at the end of the buffer; whether the expansion fails
            // depends on whether the text goes on after it.
            written += SubstituteVerb(out, room, verb, glyph);
            continue;
        }
        *out = *p;
        ++written;
    }
    g_wszExpandedText[written] = 0;
    return true;
}

const char16_t* KX_SpecialCharSystem::GetExpandedText() { return g_wszExpandedText; }

bool KX_SpecialCharSystem::PrintControlText(const KX_PlayerKeyConfig& config, float x, float y, float scale,
                                            uint32_t colour, uint32_t format, const char16_t* text) {
    if (!ExpandText(text, config)) {
        return false;
    }
    // The expansion is made of localised texts: it is printed as it stands, never as a format.
    Tavik_Font_System::Print(x, y, scale, colour, format & ~Tavik_Font_System::FORMAT_FORMAT_STRING,
                             g_wszExpandedText);
    return true;
}

bool KX_SpecialCharSystem::PrintLongControlText(const KX_PlayerKeyConfig& config, const char16_t* text,
                                                const Tavik_Bounding_Rectangle* rect, float x, float y,
                                                float lineSpacing, float scale, uint32_t colour, uint32_t format) {
    if (!ExpandText(text, config)) {
        return false;
    }
    Tavik_Font_System::PrintLongString(g_wszExpandedText, rect, x, y, lineSpacing, scale, colour, format);
    return true;
}

void KX_SpecialCharSystem::SetWidthKeyConfig(const KX_PlayerKeyConfig* config) { g_pxWidthKeyConfig = config; }

float KX_SpecialCharSystem::GetVirtualControlCharWidth(char16_t character) {
    if (g_pxWidthKeyConfig == nullptr || g_bMeasuring) {
        return 0.0f;
    }
    const bool glyphControl = IsGlyphControl(character);
    if (!glyphControl && !IsPhraseControl(character)) {
        return 0.0f;
    }
    g_bMeasuring = true;
    char16_t glyph[kGlyphTextCapacity] = {};
    bool isAxis = false;
    bool alternative = false;
    const uint32_t key = GetGlyphText(character, *g_pxWidthKeyConfig, glyph, &isAxis, &alternative);
    float width = Tavik_Font_System::GetWidthOfString(glyph, 1.0f);
    if (!glyphControl) {
        const char16_t* verb = Platform_GetVerbForKey(key, isAxis, alternative);
        width += Tavik_Font_System::GetWidthOfString(u" ", 1.0f);
        if (verb != nullptr) {
            width += Tavik_Font_System::GetWidthOfString(verb, 1.0f);
        }
    }
    g_bMeasuring = false;
    return width;
}
