#include "engine/text/Tavik_Chunk_LocalText_Page.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/text/Tavik_Chunk_StringReader.h"
#include "engine/text/Tavik_LocalisedText.h"

bool Tavik_Chunk_LocalText_Page::Process(Tavik_Chunk_Stream& xStream) {
    const uint32_t uVersion = m_xHeader.GetVersion();
    if (uVersion > 5) {
        return false;
    }
    const uint32_t uPageID = m_xHeader.GetExtraWord(0);
    const uint32_t uCount = m_xHeader.GetExtraWord(1);
    int32_t iLanguage = TAVIK_LANGUAGE_ENGLISH;
    if (uVersion == 5 && !xStream.ReadS32(iLanguage)) {
        return false;
    }
    if (iLanguage != static_cast<int32_t>(Tavik_LocalisedText::GetCurrentLanguage())) {
        return false;
    }
    if (uVersion >= 4) {
        char acName[NAME_CAPACITY];
        if (!xStream.ReadString(acName, NAME_CAPACITY)) {
            return false;
        }
    }
    const int64_t iTextBytes = Tavik_Chunk_StringReader::TextBytesFor(xStream.GetChunkBytesLeft(), uCount, 4);
    if (iTextBytes < 0) {
        return false;
    }
    // A page loaded twice keeps its first strings: they point into its buffer, which must therefore
    // not be written again.
    if (Tavik_LocalisedText::GetPage(uPageID) != nullptr) {
        return true;
    }
    Tavik_LocalisedText_Page* pxPage =
        Tavik_LocalisedText::AddPage(uPageID, uCount, static_cast<uint32_t>(iTextBytes));
    if (pxPage == nullptr || pxPage->GetBuffer() == nullptr) {
        return false;
    }
    Tavik_Chunk_StringReader xReader(pxPage->GetBuffer(), pxPage->GetBufferUnits());
    for (uint32_t u = 0; u < uCount; ++u) {
        uint32_t uLength = 0;
        if (!xStream.ReadU32(uLength)) {
            return false;
        }
        const char16_t* pwszString = nullptr;
        switch (xReader.ReadString(xStream, uLength, &pwszString)) {
            case Tavik_Chunk_StringReader::RESULT_STRING:
                pxPage->AddString(static_cast<int32_t>(u), pwszString);
                break;
            case Tavik_Chunk_StringReader::RESULT_EMPTY:
                break;
            default:
                return false;
        }
    }
    return true;
}
