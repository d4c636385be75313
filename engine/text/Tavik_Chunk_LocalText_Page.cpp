#include "engine/text/Tavik_Chunk_LocalText_Page.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/text/Tavik_Chunk_StringReader.h"
#include "engine/text/Tavik_LocalisedText.h"

bool Tavik_Chunk_LocalText_Page::Process(Tavik_Chunk_Stream& stream) {
    const uint32_t version = m_xHeader.GetVersion();
    if (version > 5) {
        return false;
    }
    const uint32_t pageID = m_xHeader.GetExtraWord(0);
    const uint32_t count = m_xHeader.GetExtraWord(1);
    int32_t language = TAVIK_LANGUAGE_ENGLISH;
    if (version == 5 && !stream.ReadS32(language)) {
        return false;
    }
    if (language != static_cast<int32_t>(Tavik_LocalisedText::GetCurrentLanguage())) {
        return false;
    }
    if (version >= 4) {
        char name[NAME_CAPACITY];
        if (!stream.ReadString(name, NAME_CAPACITY)) {
            return false;
        }
    }
    // A page loaded twice keeps its first strings: they point into its buffer, which must therefore
    // not be written again.
    if (Tavik_LocalisedText::GetPage(pageID) != nullptr) {
        return true;
    }
    // Read whole first, so that a page that does not read takes no slot and no memory.
    Tavik_Chunk_StringReader reader;
    if (!reader.ReadTable(stream, count, false)) {
        return false;
    }
    Tavik_LocalisedText_Page* page = Tavik_LocalisedText::AddPage(pageID, count, reader.GetTextBytes());
    if (page == nullptr || page->GetBuffer() == nullptr) {
        return false;
    }
    return reader.StoreInto(page->GetBuffer(), page->GetBufferUnits(),
                            [page](uint32_t index, uint32_t /*hash*/, const char16_t* string) {
                                page->AddString(static_cast<int32_t>(index), string);
                            });
}
