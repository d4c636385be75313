#include "engine/text/Tavik_Chunk_Font_Kerning.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/text/Tavik_Font_System.h"

bool Tavik_Chunk_Font_Kerning::Process(Tavik_Chunk_Stream& xStream) {
    uint32_t uNumWords = 0;
    if (!xStream.ReadU32(uNumWords) || uNumWords > xStream.GetChunkBytesLeft() / 2u) {
        return false;
    }
    uint16_t* puWords = new (std::nothrow) uint16_t[uNumWords > 0 ? uNumWords : 1];
    if (puWords == nullptr) {
        return false;
    }
    for (uint32_t u = 0; u < uNumWords; ++u) {
        if (!xStream.ReadU16(puWords[u])) {
            delete[] puWords;
            return false;
        }
    }
    return Tavik_Font_System::StoreKerningData(puWords, uNumWords);
}
