/*
 * Registers the open resource file as a source of streamed sounds, then records where each sound
 * lies in it. The count is checked against the chunk before the file is registered, and the file
 * is registered before its entries are added.
 */
#include "engine/render/Tavik_Chunk_ResourceFile_Wii_StreamedSounds.h"

#include "engine/core/Tavik_FileAccess.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_Sound_System.h"

bool Tavik_Chunk_ResourceFile_Wii_StreamedSounds::Process(Tavik_Chunk_Stream& xStream) {
    int32_t iUnused = 0;
    int32_t iCount = 0;
    // The bytes left are divided, since multiplying the count by ENTRY_SIZE could overflow: with
    // 30 bytes left, at most 2 entries of 12 pass.
    if (xStream.GetChunkBytesLeft() < 8 || !xStream.ReadS32(iUnused) || !xStream.ReadS32(iCount) ||
        iCount <= 0 ||
        static_cast<uint32_t>(iCount) > xStream.GetChunkBytesLeft() / ENTRY_SIZE) {
        return false;
    }
    // The offsets point into the very file being read, which is the one registered.
    const char* pszFileName = Tavik_FileAccess::GetFilename(xStream.GetFileHandle());
    if (pszFileName == nullptr || pszFileName[0] == '\0' || !Tavik_Sound_System::InitStreamedSounds(pszFileName)) {
        return false;
    }
    for (int32_t iEntry = 0; iEntry < iCount; ++iEntry) {
        int32_t iSoundID = 0;
        int32_t iOffset = 0;
        int32_t iSize = 0;
        xStream >> iSoundID >> iOffset >> iSize;
        // Entries added before a failed read stay recorded.
        if (xStream.IsInError()) {
            return false;
        }
        Tavik_Sound_System::AddStreamingSoundData(Tavik_Sound_System::ASSIGN_ID, static_cast<uint32_t>(iOffset),
                                                  static_cast<uint32_t>(iSize), static_cast<uint32_t>(iSoundID));
    }
    return true;
}
