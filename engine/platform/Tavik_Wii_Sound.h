// The console half of the sound system: the dispatcher behind every Tavik_Sound_System::Platform*
// voice call. It keeps the console's record of each loaded index (a DSP sample held by Tavik_AX, or a
// streamed sound played by a video-kit stream object straight from its resource file), and for each of
// the 48 voice slots which back end runs it. It also owns the registry of files that streamed sounds
// are read from. Main thread only.
#pragma once

#include <cstdint>

#include "engine/sound/Tavik_Sound_System.h"

class Tavik_Wii_Bink;

// One file that streamed sounds are read from.
struct Tavik_Wii_Sound_Filename_Entry {
    static constexpr uint32_t PATH_LENGTH = 128;  // with the terminator
    int32_t m_iEntryNum = -1;                     // the disc's entry number, -1 none
    char m_acPath[PATH_LENGTH] = {};
};

// Where a streamed sound lies: its byte offset and size inside its file and the file's registry
// index (-1 none). Meaningful for status STATUS_STREAMED only.
struct Tavik_Wii_Sound_File_Data {
    uint32_t m_uOffset = 0;
    uint32_t m_uSize = 0;
    int32_t m_iFilenameIndex = -1;
};

class Tavik_Wii_Sound {
public:
    static constexpr int32_t NUM_VOICE_SLOTS = 48;
    static constexpr int32_t NUM_LOADED_SOUNDS = Tavik_Sound_System::MAX_LOADED_SOUNDS;
    static constexpr uint32_t MAX_FILENAMES = 4;

    // Per loaded index.
    enum LoadStatus : uint32_t {
        STATUS_FREE = 0,
        STATUS_PERMANENT_DSP = 1,  // a DSP sample kept by the reset point
        STATUS_DSP = 2,
        STATUS_STREAMED = 3,       // played by a stream object from its file
    };
    // Per voice slot: which back end runs it.
    enum SlotType : uint8_t {
        SLOT_STREAM = 0,  // the slot's stream object (s_axActiveBinks)
        SLOT_AX = 1,      // Tavik_AX
    };

    // Starts the DSP back end, the home-button menu's sound, the video kit and the streaming channels;
    // every loaded index free. Returns the number of voice slots.
    static int32_t Initialise();
    static void Shutdown();
    static void Update();
    // Everything loaded so far (samples and registry files) survives later resets.
    static void SetResetPoint();
    static void Reset();

    // The resource file is open at the sound's entry of iSize bytes: a "DSP" sample is read into
    // memory, a "BIK" sound only has its position recorded. False for a loaded index in use, a tag of
    // neither kind or a sample entry that does not check out.
    static bool LoadSoundFromResource(int32_t iFileHandle, int32_t iSize, int32_t iLoadedIndex);
    // False for a permanent or free index.
    static bool UnloadSound(int32_t iLoadedIndex);
    static bool CreateSound(int32_t iLoadedIndex, int32_t iSlot, bool bUnused1, bool bUnused2);
    static bool PlaySound(int32_t iSlot, bool bLoop);
    static bool DestroySound(int32_t iSlot);
    static bool PauseSound(int32_t iSlot);
    static bool UnpauseSound(int32_t iSlot);
    static bool IsSoundPlaying(int32_t iSlot);
    static bool SetSoundPitch(int32_t iSlot, float fPitch);
    // Volume 0 to 1, pan 0 left to 1 right, fade 0 behind to 1 ahead. Silent while the system pause is on.
    static bool SetSoundVolumePanAndFade(int32_t iSlot, float fVolume, float fPan, float fFade);

    // The registry of streamed-sound files (defined with the streamed-sound table,
    // Tavik_Wii_Sound_StreamedFiles.cpp). InitStreamedSounds registers the next file, refusing a fifth;
    // AddStreamingSoundData records one sound of the file registered last (the first word is unused).
    static bool InitStreamedSounds(const char* pszPath);
    static void AddStreamingSoundData(uint32_t uUnused, uint32_t uOffset, uint32_t uSize, Tavik_Sound_ID uID);

    static LoadStatus GetLoadStatus(int32_t iLoadedIndex);
    static SlotType GetSlotType(int32_t iSlot);

    static LoadStatus s_axSoundLoadStatus[NUM_LOADED_SOUNDS];
    static Tavik_Wii_Sound_File_Data s_axSoundFileData[NUM_LOADED_SOUNDS];
    static Tavik_Wii_Sound_Filename_Entry s_axSoundFilenames[MAX_FILENAMES];
    static uint32_t s_uNumFilenames;
    static uint32_t s_uPermanentFilenames;
    static uint8_t s_abActiveSoundTypes[NUM_VOICE_SLOTS];
    // One stream object per voice slot, constructed at program start.
    static Tavik_Wii_Bink s_axActiveBinks[NUM_VOICE_SLOTS];
};
