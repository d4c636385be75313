#include "engine/text/Tavik_Chunk_LocalText.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/text/Tavik_Chunk_StringReader.h"
#include "engine/text/Tavik_LocalisedText.h"

bool Tavik_Chunk_LocalText::Process(Tavik_Chunk_Stream& xStream) {
    const uint32_t uVersion = m_xHeader.GetVersion();
    if (uVersion < 3 || uVersion > 4) {
        return false;
    }
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    int32_t iLanguage = static_cast<int32_t>(Tavik_LocalisedText::GetCurrentLanguage());
    if (uVersion == 4 && !xStream.ReadS32(iLanguage)) {
        return false;
    }
    if (iLanguage != static_cast<int32_t>(Tavik_LocalisedText::GetCurrentLanguage())) {
        return false;
    }
    // What is left after a length word per string is the text; a count the chunk cannot hold is refused
    // before anything is allocated.
    const int64_t iTextBytes = Tavik_Chunk_StringReader::TextBytesFor(xStream.GetChunkBytesLeft(), uCount, 4);
    if (iTextBytes < 0) {
        return false;
    }
    if (!Tavik_LocalisedText::AllocateStringPtrArray(uCount)) {
        return false;
    }
    char16_t* pwcBuffer = Tavik_LocalisedText::AllocateStringBuffer(static_cast<uint32_t>(iTextBytes));
    if (pwcBuffer == nullptr) {
        return false;
    }
    Tavik_Chunk_StringReader xReader(pwcBuffer, Tavik_LocalisedText::GetStringBufferUnits());
    for (uint32_t u = 0; u < uCount; ++u) {
        uint32_t uLength = 0;
        if (!xStream.ReadU32(uLength)) {
            return false;
        }
        const char16_t* pwszString = nullptr;
        switch (xReader.ReadString(xStream, uLength, &pwszString)) {
            case Tavik_Chunk_StringReader::RESULT_STRING:
                Tavik_LocalisedText::AddString(u, pwszString);
                break;
            case Tavik_Chunk_StringReader::RESULT_EMPTY:
                break;
            default:
                return false;
        }
    }
    return true;
}
