#include "engine/text/Tavik_Chunk_HashedLocalisedText.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/text/Tavik_Chunk_StringReader.h"
#include "engine/text/Tavik_HashedLocalisedText.h"

bool Tavik_Chunk_HashedLocalisedText::Process(Tavik_Chunk_Stream& xStream) {
    const int32_t iCount = static_cast<int32_t>(m_xHeader.GetExtraWord(0));
    if (iCount == 0) {
        return true;
    }
    if (iCount < 0) {
        return false;
    }
    // A hash and a length word per entry; the rest is text.
    const int64_t iTextBytes =
        Tavik_Chunk_StringReader::TextBytesFor(xStream.GetChunkBytesLeft(), static_cast<uint32_t>(iCount), 8);
    if (iTextBytes < 0) {
        return false;
    }
    if (!Tavik_HashedLocalisedText::AllocateStorage(iCount, static_cast<uint32_t>(iTextBytes))) {
        return false;
    }
    Tavik_Chunk_StringReader xReader(Tavik_HashedLocalisedText::GetBuffer(),
                                     Tavik_HashedLocalisedText::GetBufferUnits());
    for (int32_t i = 0; i < iCount; ++i) {
        uint32_t uHash = 0;
        uint32_t uLength = 0;
        if (!xStream.ReadU32(uHash) || !xStream.ReadU32(uLength)) {
            return false;
        }
        const char16_t* pwszString = nullptr;
        switch (xReader.ReadString(xStream, uLength, &pwszString)) {
            case Tavik_Chunk_StringReader::RESULT_STRING:
                Tavik_HashedLocalisedText::AddString(uHash, pwszString);
                break;
            case Tavik_Chunk_StringReader::RESULT_EMPTY:
                break;
            default:
                return false;
        }
    }
    return true;
}
