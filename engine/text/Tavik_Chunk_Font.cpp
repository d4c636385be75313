#include "engine/text/Tavik_Chunk_Font.h"

#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/text/Tavik_Font.h"
#include "engine/text/Tavik_Font_System.h"

namespace {

bool ReadFixedName(Tavik_Chunk_Stream& xStream, char (&acName)[Tavik_Chunk_Font::NAME_SIZE]) {
    const bool bRead = xStream.ReadData(acName, Tavik_Chunk_Font::NAME_SIZE);
    acName[Tavik_Chunk_Font::NAME_SIZE - 1] = '\0';
    return bRead;
}

// Reads one page's fields and glyphs. A page without glyphs is read and marked empty (no glyph array).
bool ReadPage(Tavik_Chunk_Stream& xStream, Tavik_Font_GlyphPage& xPage) {
    int32_t iTextureWord = 0;
    int32_t iIgnored = 0;
    uint32_t uNumGlyphs = 0;
    if (!ReadFixedName(xStream, xPage.m_szTextureName) || !xStream.ReadS32(iTextureWord) ||
        !xStream.ReadS32(iIgnored) || !xStream.ReadU16(xPage.m_uFirstChar) || !xStream.ReadU16(xPage.m_uLastChar) ||
        !xStream.ReadU32(xPage.m_uTextureWidth) || !xStream.ReadU32(xPage.m_uTextureHeight) ||
        !xStream.ReadU32(uNumGlyphs)) {
        return false;
    }
    if (uNumGlyphs > xStream.GetChunkBytesLeft() / Tavik_Chunk_Font::GLYPH_SIZE) {
        return false;
    }
    xPage.m_iTextureIndex = Tavik_Chunk_Font::FindOrAddTexture(xPage.m_szTextureName);
    if (uNumGlyphs == 0) {
        return true;
    }
    xPage.m_pxGlyphs = new (std::nothrow) Tavik_Font_Glyph[uNumGlyphs];
    if (xPage.m_pxGlyphs == nullptr) {
        return false;
    }
    xPage.m_uNumGlyphs = uNumGlyphs;
    for (uint32_t u = 0; u < uNumGlyphs; ++u) {
        Tavik_Font_Glyph& xGlyph = xPage.m_pxGlyphs[u];
        if (!xStream.ReadFloat(xGlyph.m_fU) || !xStream.ReadFloat(xGlyph.m_fV) ||
            !xStream.ReadFloat(xGlyph.m_fAdvance) || !xStream.ReadU16(xGlyph.m_uCharacter) ||
            !xStream.ReadU16(xGlyph.m_uKerningIndex)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int32_t Tavik_Chunk_Font::FindOrAddTexture(const char* pszTextureName) {
    const int32_t iIndex = Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(pszTextureName));
    if (iIndex >= 0) {
        return iIndex;
    }
    return Tavik_Texture_Management::AddTextureWithResetGroup(pszTextureName, Tavik_Texture_Management::s_uCurResetGroup,
                                                              nullptr);
}

bool Tavik_Chunk_Font::Process(Tavik_Chunk_Stream& xStream) {
    if (m_xHeader.GetVersion() != VERSION) {
        return false;
    }
    char acName[NAME_SIZE];
    float fHeight = 0.0f;
    uint32_t uNumPages = 0;
    if (!ReadFixedName(xStream, acName) || !xStream.ReadFloat(fHeight) || !xStream.ReadU32(uNumPages)) {
        return false;
    }
    if (uNumPages > xStream.GetChunkBytesLeft() / PAGE_HEADER_SIZE) {
        return false;
    }
    Tavik_Font* pxFont = Tavik_Font::Create(uNumPages);
    if (pxFont == nullptr) {
        return false;
    }
    pxFont->SetNameFromFileName(acName);
    pxFont->m_fHeight = fHeight;

    // Pages are read in place; one without glyphs would have nothing to draw and lookups would index
    // into its empty array, so its slot is taken by the next page.
    uint32_t uKept = 0;
    for (uint32_t u = 0; u < uNumPages; ++u) {
        Tavik_Font_GlyphPage& xPage = pxFont->m_pxGlyphPages[uKept];
        if (!ReadPage(xStream, xPage)) {
            delete pxFont;
            return false;
        }
        if (xPage.m_uNumGlyphs > 0) {
            ++uKept;
        } else {
            xPage = Tavik_Font_GlyphPage();
        }
    }
    pxFont->m_uNumGlyphPages = uKept;

    if (!Tavik_Font_System::StoreFontDetails(pxFont)) {
        delete pxFont;
    }
    return true;
}
