#include "engine/text/Tavik_Chunk_Font_Kerning.h"

#include <new>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/resource/Tavik_Chunk_GrowingBuffer.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/text/Tavik_Font_System.h"

bool Tavik_Chunk_Font_Kerning::Process(Tavik_Chunk_Stream& xStream) {
    uint32_t uNumWords = 0;
    if (!xStream.ReadU32(uNumWords) || uNumWords > xStream.GetChunkBytesLeft() / 2u) {
        return false;
    }
    // The words are read before the table is allocated: in a compressed file the chunk's size does not
    // vouch for the count.
    Tavik_Chunk_GrowingBuffer xWords;
    if (!xWords.Append(xStream, uNumWords * 2u)) {
        return false;
    }
    uint16_t* puWords = new (std::nothrow) uint16_t[uNumWords > 0 ? uNumWords : 1];
    if (puWords == nullptr) {
        return false;
    }
    for (uint32_t u = 0; u < uNumWords; ++u) {
        puWords[u] = Tavik_BigEndian::ReadU16(xWords.GetData() + 2u * u);
    }
    return Tavik_Font_System::StoreKerningData(puWords, uNumWords);
}
