#include "engine/text/Tavik_Chunk_Font.h"

#include <new>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_Chunk_GrowingBuffer.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/text/Tavik_Font.h"
#include "engine/text/Tavik_Font_System.h"

namespace {

bool ReadFixedName(Tavik_Chunk_Stream& xStream, char (&acName)[Tavik_Chunk_Font::NAME_SIZE]) {
    const bool bRead = xStream.ReadData(acName, Tavik_Chunk_Font::NAME_SIZE);
    acName[Tavik_Chunk_Font::NAME_SIZE - 1] = '\0';
    return bRead;
}

// Reads one page's fields and glyphs (its texture is looked up later). A page without glyphs is read
// and marked empty (no glyph array).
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
    if (uNumGlyphs == 0) {
        return true;
    }
    // The records are read before the glyph array is allocated: in a compressed file the chunk's
    // size does not vouch for the count.
    Tavik_Chunk_GrowingBuffer xRecords;
    if (!xRecords.Append(xStream, uNumGlyphs * Tavik_Chunk_Font::GLYPH_SIZE)) {
        return false;
    }
    xPage.m_pxGlyphs = new (std::nothrow) Tavik_Font_Glyph[uNumGlyphs];
    if (xPage.m_pxGlyphs == nullptr) {
        return false;
    }
    xPage.m_uNumGlyphs = uNumGlyphs;
    for (uint32_t u = 0; u < uNumGlyphs; ++u) {
        const uint8_t* const pRecord = xRecords.GetData() + u * Tavik_Chunk_Font::GLYPH_SIZE;
        Tavik_Font_Glyph& xGlyph = xPage.m_pxGlyphs[u];
        xGlyph.m_fU = Tavik_BigEndian::ReadFloat(pRecord);
        xGlyph.m_fV = Tavik_BigEndian::ReadFloat(pRecord + 4);
        xGlyph.m_fAdvance = Tavik_BigEndian::ReadFloat(pRecord + 8);
        xGlyph.m_uCharacter = Tavik_BigEndian::ReadU16(pRecord + 12);
        xGlyph.m_uKerningIndex = Tavik_BigEndian::ReadU16(pRecord + 14);
    }
    return true;
}

// The pages read so far, kept in scratch memory until the font is made; each owns its glyphs.
void FreePages(const Tavik_Chunk_GrowingBuffer& xPages) {
    for (uint32_t u = 0; u < xPages.CountOf<Tavik_Font_GlyphPage>(); ++u) {
        delete[] xPages.At<Tavik_Font_GlyphPage>(u).m_pxGlyphs;
    }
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
    // Every box sized around text grows with the line height, and its frame is laid tile by tile: a
    // height no texture could hold (or one that is not a number) would make that frame endless.
    if (!(fHeight >= 0.0f && fHeight <= MAX_HEIGHT)) {
        return false;
    }
    if (uNumPages > xStream.GetChunkBytesLeft() / PAGE_HEADER_SIZE) {
        return false;
    }
    // Pages are read before the font is made, so that a page count the file does not hold costs no
    // more than the pages that are there. One without glyphs would have nothing to draw and lookups
    // would index into its empty array, so it is not kept.
    Tavik_Chunk_GrowingBuffer xPages;
    for (uint32_t u = 0; u < uNumPages; ++u) {
        Tavik_Font_GlyphPage xPage;
        const bool bRead = ReadPage(xStream, xPage);
        if (bRead && xPage.m_uNumGlyphs == 0) {
            continue;
        }
        if (!bRead || !xPages.Push(xPage)) {
            delete[] xPage.m_pxGlyphs;
            FreePages(xPages);
            return false;
        }
    }
    const uint32_t uKept = xPages.CountOf<Tavik_Font_GlyphPage>();
    Tavik_Font* pxFont = Tavik_Font::Create(uKept);
    if (pxFont == nullptr) {
        FreePages(xPages);
        return false;
    }
    pxFont->SetNameFromFileName(acName);
    pxFont->m_fHeight = fHeight;
    // Textures are named to the texture manager only once the whole font has read, so that a refused
    // chunk leaves no texture records behind.
    for (uint32_t u = 0; u < uKept; ++u) {
        Tavik_Font_GlyphPage& xPage = pxFont->m_pxGlyphPages[u];
        xPage = xPages.At<Tavik_Font_GlyphPage>(u);
        xPage.m_iTextureIndex = FindOrAddTexture(xPage.m_szTextureName);
    }

    if (!Tavik_Font_System::StoreFontDetails(pxFont)) {
        delete pxFont;
    }
    return true;
}
