#include "engine/text/Tavik_Chunk_HashedLocalisedText.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/text/Tavik_Chunk_StringReader.h"
#include "engine/text/Tavik_HashedLocalisedText.h"

bool Tavik_Chunk_HashedLocalisedText::Process(Tavik_Chunk_Stream& stream) {
    const int32_t count = static_cast<int32_t>(m_xHeader.GetExtraWord(0));
    if (count == 0) {
        return true;
    }
    if (count < 0) {
        return false;
    }
    // A hash and a length word per entry; the rest is text.
    const int64_t textBytes =
        Tavik_Chunk_StringReader::TextBytesFor(stream.GetChunkBytesLeft(), static_cast<uint32_t>(count), 8);
    if (textBytes < 0) {
        return false;
    }
    if (!Tavik_HashedLocalisedText::AllocateStorage(count, static_cast<uint32_t>(textBytes))) {
        return false;
    }
    Tavik_Chunk_StringReader reader(Tavik_HashedLocalisedText::GetBuffer(), Tavik_HashedLocalisedText::GetBufferUnits());
    return reader.ReadTable(stream, static_cast<uint32_t>(count), true,
                            [](uint32_t /*index*/, uint32_t hash, const char16_t* string) {
                                Tavik_HashedLocalisedText::AddString(hash, string);
                            });
}
