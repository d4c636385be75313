// The registry of files that streamed sounds are read from: at most four (the permanent ones and the
// level's), each named once by its disc entry number. A table or bank entry records where its sound
// lies in the file registered last; such a region is checked against the file before it is kept.
#include <cstring>

#include "console/disc.h"
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/platform/Tavik_Wii_Sound.h"
#include "engine/sound/Tavik_Sound_System.h"

Tavik_Wii_Sound_Filename_Entry Tavik_Wii_Sound::s_axSoundFilenames[Tavik_Wii_Sound::MAX_FILENAMES];
uint32_t Tavik_Wii_Sound::s_uNumFilenames = 0;
uint32_t Tavik_Wii_Sound::s_uPermanentFilenames = 0;

namespace {

// Each registered file's length in bytes (0 when it is not on the disc), for the region checks.
uint32_t g_auFileLength[Tavik_Wii_Sound::MAX_FILENAMES] = {};

uint32_t DiscFileLength(int32_t iEntryNum) {
    console::disc::FileInfo xFile;
    if (iEntryNum < 0 || !console::disc::FastOpen(iEntryNum, &xFile)) {
        return 0;
    }
    const uint32_t uLength = xFile.length;
    console::disc::Close(&xFile);
    return uLength;
}

// The loaded index the sound was recorded under, or -1 when it was skipped.
int32_t RecordStreamedSound(uint32_t uOffset, uint32_t uSize, Tavik_Sound_ID uID) {
    if (Tavik_Wii_Sound::s_uNumFilenames == 0) {
        return -1;  // no file to stream it from
    }
    const uint32_t uFile = Tavik_Wii_Sound::s_uNumFilenames - 1;
    // The region lies inside its file, or the kit would be pointed past it.
    if (uSize == 0 || static_cast<uint64_t>(uOffset) + uSize > g_auFileLength[uFile]) {
        return -1;
    }
    const int32_t iLoaded = Tavik_Sound_System::SoundLoadedByPlatformCode(uID);
    // An id that could not be registered has no loaded index: nothing may be written at -1.
    if (iLoaded < 0 || iLoaded >= Tavik_Wii_Sound::NUM_LOADED_SOUNDS) {
        return -1;
    }
    Tavik_Wii_Sound_File_Data& xData = Tavik_Wii_Sound::s_axSoundFileData[iLoaded];
    xData.m_uOffset = uOffset;
    xData.m_uSize = uSize;
    xData.m_iFilenameIndex = static_cast<int32_t>(uFile);
    Tavik_Wii_Sound::s_axSoundLoadStatus[iLoaded] = Tavik_Wii_Sound::STATUS_STREAMED;
    return iLoaded;
}

}  // namespace

bool Tavik_Wii_Sound::InitStreamedSounds(const char* pszPath) {
    // A fifth file is refused rather than written past the registry.
    if (pszPath == nullptr || s_uNumFilenames >= MAX_FILENAMES) {
        return false;
    }
    Tavik_Wii_Sound_Filename_Entry& xEntry = s_axSoundFilenames[s_uNumFilenames];
    Tavik_PrintfToBfrArgs(xEntry.m_acPath, Tavik_Wii_Sound_Filename_Entry::PATH_LENGTH, true, "%s", pszPath);
    for (char& cCharacter : xEntry.m_acPath) {
        if (cCharacter == '\\') {
            cCharacter = '/';
        }
    }
    // The name resolves inside the disc's folder only; a file that is not there gets -1 and its sounds
    // are skipped.
    xEntry.m_iEntryNum = console::disc::ConvertPathToEntryNum(xEntry.m_acPath);
    g_auFileLength[s_uNumFilenames] = DiscFileLength(xEntry.m_iEntryNum);
    ++s_uNumFilenames;
    return true;
}

void Tavik_Wii_Sound::AddStreamingSoundData(uint32_t /*uUnused*/, uint32_t uOffset, uint32_t uSize, Tavik_Sound_ID uID) {
    RecordStreamedSound(uOffset, uSize, uID);
}

bool Tavik_Sound_System::Platform_InitStreamedSounds(const char* pszPath) {
    return Tavik_Wii_Sound::InitStreamedSounds(pszPath);
}

int32_t Tavik_Sound_System::Platform_AddStreamingSoundData(uint32_t /*uUnused*/, uint32_t uOffset, uint32_t uSize,
                                                          Tavik_Sound_ID uID) {
    return RecordStreamedSound(uOffset, uSize, uID);
}
