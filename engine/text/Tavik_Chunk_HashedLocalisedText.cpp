/*
 * Loads strings named by hashes in two steps: the reader gathers the whole table in scratch
 * memory, then storage sized from the text really read is allocated and filled through AddString.
 */
#include "engine/text/Tavik_Chunk_HashedLocalisedText.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/text/Tavik_Chunk_StringReader.h"
#include "engine/text/Tavik_HashedLocalisedText.h"

bool Tavik_Chunk_HashedLocalisedText::Process(Tavik_Chunk_Stream& stream) {
    const int32_t count = static_cast<int32_t>(m_xHeader.GetExtraWord(0));
    if (count == 0) {
        return true;
    }
    // The count word is signed, so 0x80000000 and above stop here instead of reaching ReadTable as
    // a huge unsigned count.
    if (count < 0) {
        return false;
    }
    // Read whole before the current set is replaced: a chunk that does not read leaves it in place.
    Tavik_Chunk_StringReader reader;
    if (!reader.ReadTable(stream, static_cast<uint32_t>(count), true)) {
        return false;
    }
    if (!Tavik_HashedLocalisedText::AllocateStorage(count, reader.GetTextBytes())) {
        return false;
    }
    return reader.StoreInto(Tavik_HashedLocalisedText::GetBuffer(), Tavik_HashedLocalisedText::GetBufferUnits(),
                            [](uint32_t /*index*/, uint32_t hash, const char16_t* string) {
                                Tavik_HashedLocalisedText::AddString(hash, string);
                            });
}
