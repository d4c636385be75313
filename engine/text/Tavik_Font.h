// One loaded bitmap font: glyph pages (each a texture holding a run of characters, with per-glyph
// texture positions and advances) and an optional kerning table.
#pragma once

#include "engine/core/Tavik_Base.h"

// One glyph: 16 bytes in the FONT chunk.
struct Tavik_Font_Glyph {
    static constexpr uint16_t kNoKerning = 0xFFFF;

    float m_fU = 0.0f;        // left texture coordinate
    float m_fV = 0.0f;        // top texture coordinate
    float m_fAdvance = 0.0f;  // width of the glyph and of its step, in pixels at scale 1
    uint16_t m_uCharacter = 0;
    uint16_t m_uKerningIndex = kNoKerning;  // index into the kerning words
};

struct Tavik_Font_GlyphPage {
    static constexpr uint32_t kTextureNameSize = 100;

    char m_szTextureName[kTextureNameSize] = {};
    int32_t m_iTextureIndex = -1;
    Tavik_Font_Glyph* m_pxGlyphs = nullptr;  // owned; ascending character codes
    uint32_t m_uNumGlyphs = 0;
    uint16_t m_uFirstChar = 0;
    uint16_t m_uLastChar = 0;
    uint32_t m_uTextureWidth = 0;   // texels
    uint32_t m_uTextureHeight = 0;  // texels

    // The glyph of a character this page holds, or null (dense pages by index, sparse ones by search).
    const Tavik_Font_Glyph* FindGlyph(char16_t wcCharacter) const;
};

class Tavik_Font {
public:
    static constexpr uint32_t kNameSize = 100;

    // A font of uNumPages empty pages, scale 1.0 and no kerning; null when an allocation fails.
    static Tavik_Font* Create(uint32_t uNumPages);
    ~Tavik_Font();
    Tavik_Font(const Tavik_Font&) = delete;
    Tavik_Font& operator=(const Tavik_Font&) = delete;

    // Names the font "\fonts\" + the file name, cut at its first '.'.
    void SetNameFromFileName(const char* pszFileName);

    // The glyph record of a character and its page (left unchanged when none is found), or null. The
    // game's hook is asked first; format flag 0x200 maps a-z onto A-Z.
    const Tavik_Font_Glyph* GetGlyphData(char16_t wcCharacter, uint32_t uFormatFlags,
                                         const Tavik_Font_GlyphPage** ppxPage) const;

    // The kerning adjustment (pixels at scale 1) between a glyph and the character that follows it;
    // 0 when the font has no kerning or the pair is not listed. Indices and counts beyond the kerning
    // words are not followed.
    int32_t GetKerning(const Tavik_Font_Glyph& xLeft, char16_t wcRight) const;

    // Takes the kerning words (allocated with new[]); the old ones are freed.
    void SetKerningData(uint16_t* puWords, uint32_t uNumWords);

    float m_fHeight = 0.0f;  // height of a line at scale 1, in pixels
    Tavik_Font_GlyphPage* m_pxGlyphPages = nullptr;
    uint32_t m_uNumGlyphPages = 0;
    char m_szName[kNameSize] = {};
    float m_fScale = 1.0f;
    uint16_t* m_puKerningData = nullptr;
    uint32_t m_uNumKerningWords = 0;

private:
    Tavik_Font() = default;
    const Tavik_Font_Glyph* SearchPages(char16_t wcCharacter, const Tavik_Font_GlyphPage** ppxPage) const;
};
