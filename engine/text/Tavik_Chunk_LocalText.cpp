#include "engine/text/Tavik_Chunk_LocalText.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/text/Tavik_Chunk_StringReader.h"
#include "engine/text/Tavik_LocalisedText.h"

bool Tavik_Chunk_LocalText::Process(Tavik_Chunk_Stream& stream) {
    const uint32_t version = m_xHeader.GetVersion();
    if (version < 3 || version > 4) {
        return false;
    }
    const uint32_t count = m_xHeader.GetExtraWord(0);
    int32_t language = static_cast<int32_t>(Tavik_LocalisedText::GetCurrentLanguage());
    if (version == 4 && !stream.ReadS32(language)) {
        return false;
    }
    if (language != static_cast<int32_t>(Tavik_LocalisedText::GetCurrentLanguage())) {
        return false;
    }
    // What is left after a length word per string is the text; a count the chunk cannot hold is refused
    // before anything is allocated.
    const int64_t textBytes = Tavik_Chunk_StringReader::TextBytesFor(stream.GetChunkBytesLeft(), count, 4);
    if (textBytes < 0) {
        return false;
    }
    if (!Tavik_LocalisedText::AllocateStringPtrArray(count)) {
        return false;
    }
    char16_t* buffer = Tavik_LocalisedText::AllocateStringBuffer(static_cast<uint32_t>(textBytes));
    if (buffer == nullptr) {
        return false;
    }
    Tavik_Chunk_StringReader reader(buffer, Tavik_LocalisedText::GetStringBufferUnits());
    return reader.ReadTable(stream, count, false, [](uint32_t index, uint32_t /*hash*/, const char16_t* string) {
        Tavik_LocalisedText::AddString(index, string);
    });
}
