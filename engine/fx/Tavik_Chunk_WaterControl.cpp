/*
 * Loads the water environment's controls: a block of big-endian words, then the texture names.
 * Both are read into locals first, and only then are the words copied into the shared controls and
 * the textures registered. The version sets the block's length, and thus how many control words it
 * reaches.
 */
#include "engine/fx/Tavik_Chunk_WaterControl.h"

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_String.h"
#include "engine/fx/Tavik_Water_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"

uint32_t Tavik_Chunk_WaterControl::GetBlockSize(uint32_t uVersion) {
    switch (uVersion) {
        case 1: return 144;
        case 2: return 152;
        case 3: return 160;
        default: return 0;
    }
}

bool Tavik_Chunk_WaterControl::Process(Tavik_Chunk_Stream& xStream) {
    const uint32_t uVersion = m_xHeader.GetVersion();
    const uint32_t uBlockSize = GetBlockSize(uVersion);
    if (uBlockSize == 0) {
        return false;
    }
    // Sized for the longest block, version 3's; a longer one in GetBlockSize needs a larger buffer
    // here.
    uint8_t aucBlock[160];
    if (!Tavik_ChunkHasBytes(xStream, uBlockSize) || !xStream.ReadData(aucBlock, uBlockSize)) {
        return false;
    }
    Tavik_String axNames[Tavik_Water_System::NUM_TEXTURES];
    for (Tavik_String& xName : axNames) {
        if (!Tavik_ReadChunkString(xStream, xName)) {
            return false;
        }
    }
    if (!Tavik_SkipChunkString(xStream)) {
        return false;
    }

    Tavik_Water_System::Env_Water_Controls& xControls = Tavik_Water_System::s_xEnvController;
    for (uint32_t uByte = 0; uByte < uBlockSize; uByte += 4) {
        const uint32_t uBlockWord = uByte / 4;
        // The shift steps over control words 24-29: byte 92 is word 23 and stays 23, byte 96 is
        // block word 24 and goes to 30, and byte 156 goes to 45.
        const uint32_t uWord = uBlockWord < FIRST_SHIFTED_WORD ? uBlockWord : uBlockWord + SHIFT;
        if (uByte == FLAG_BYTE) {
            xControls.SetFlag(aucBlock[uByte]);  // three padding bytes follow it
        } else if (uByte == UNSIGNED_WORD_BYTE) {
            xControls.SetSigned(uWord, static_cast<int32_t>(Tavik_BigEndian::ReadU32(aucBlock + uByte)));
        } else {
            xControls.SetFloat(uWord, Tavik_BigEndian::ReadFloat(aucBlock + uByte));
        }
    }
    // Version 2's block ends at byte 152, so its last word lands in control word 43 and these two
    // need a value from here.
    if (uVersion < 3) {
        xControls.SetFloat(44, 1.0f);
        xControls.SetFloat(45, 1.0f);
    }
    // Texture names come from the level: registration resolves them only inside the disc.
    for (uint32_t u = 0; u < Tavik_Water_System::NUM_TEXTURES; ++u) {
        const char* const pszName = axNames[u].GetTextOrEmpty();
        // An empty name registers nothing and stores -1 as its handle.
        const int32_t iHandle = pszName[0] != '\0'
                                    ? Tavik_Texture_Management::AddTextureWithResetGroup(
                                          pszName, Tavik_Texture_Management::s_uCurResetGroup, nullptr)
                                    : -1;
        xControls.SetSigned(Tavik_Water_System::Env_Water_Controls::WORD_FIRST_TEXTURE + u, iHandle);
    }
    return true;
}
