/*
 * Replaces the current language's string table. Version and language are checked first, then the
 * table is read into scratch memory, and only after that are the pointer array and text buffer
 * allocated and filled.
 */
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
    // Version 3 has no language word, so it keeps this starting value and passes the comparison
    // below.
    int32_t language = static_cast<int32_t>(Tavik_LocalisedText::GetCurrentLanguage());
    if (version == 4 && !stream.ReadS32(language)) {
        return false;
    }
    if (language != static_cast<int32_t>(Tavik_LocalisedText::GetCurrentLanguage())) {
        return false;
    }
    // The table is read whole before the current one is replaced, so a chunk that does not read
    // leaves the strings as they were.
    Tavik_Chunk_StringReader reader;
    if (!reader.ReadTable(stream, count, false)) {
        return false;
    }
    if (!Tavik_LocalisedText::AllocateStringPtrArray(count)) {
        return false;
    }
    char16_t* buffer = Tavik_LocalisedText::AllocateStringBuffer(reader.GetTextBytes());
    if (buffer == nullptr) {
        return false;
    }
    // Entries without text are skipped but keep their index: lengths 3, 0, 2 give AddString the
    // indices 0 and 2.
    return reader.StoreInto(buffer, Tavik_LocalisedText::GetStringBufferUnits(),
                            [](uint32_t index, uint32_t /*hash*/, const char16_t* string) {
                                Tavik_LocalisedText::AddString(index, string);
                            });
}
