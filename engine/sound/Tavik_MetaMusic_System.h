// The level's adaptive music: tracks, each with thirteen musical states (an intro, three moods, an
// ending per mood and the transitions between moods) that list music files, as the level's music chunk
// delivers them. Only the keeping of the tracks is built; the queue, the playing and the zones come
// with the music system.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"

class Tavik_Chunk_Stream;

struct Tavik_MetaMusic_File {
    Tavik_String m_xName;
    float m_fVolume = 1.0f;
};

class Tavik_MetaMusic {
public:
    static constexpr uint32_t NUM_STATES = 13;
    static constexpr uint32_t NUM_MAIN_STATES = 3;  // states 4, 7 and 10
    static constexpr uint32_t FLAG_SHUFFLE = 0x10000000u;

    struct StateEntry {
        int32_t m_iFirstFile = 0;
        int32_t m_iNumFiles = 0;  // 0: nothing for this state
        float m_fFadeInTime = 0.0f;
        float m_fFadeOutTime = 0.0f;
    };

    Tavik_MetaMusic() = default;
    ~Tavik_MetaMusic() { delete[] m_pxFiles; }
    Tavik_MetaMusic(const Tavik_MetaMusic&) = delete;
    Tavik_MetaMusic& operator=(const Tavik_MetaMusic&) = delete;
    // Moves hand the file array over.
    Tavik_MetaMusic(Tavik_MetaMusic&& xOther) noexcept { *this = static_cast<Tavik_MetaMusic&&>(xOther); }
    Tavik_MetaMusic& operator=(Tavik_MetaMusic&& xOther) noexcept;

    // Takes over a file array (allocated with new[]), freeing any earlier one.
    void SetFiles(Tavik_MetaMusic_File* pxFiles, int32_t iNumFiles);

    Tavik_String m_xName;
    uint32_t m_uID = 0;
    float m_fIdleTimeLimit = 0.0f;
    float m_afTempo[NUM_MAIN_STATES] = {};        // beats per minute of states 4, 7 and 10
    float m_afBeatsPerBar[NUM_MAIN_STATES] = {};
    float m_fVolume = 1.0f;
    StateEntry m_axStates[NUM_STATES];
    int32_t m_iNumFiles = 0;
    Tavik_MetaMusic_File* m_pxFiles = nullptr;
    int32_t m_iDefaultState = 4;
    uint32_t m_uFlags = 0;
};

class Tavik_MetaMusic_Handler {
public:
    // Reads what a music chunk carries after its tracks (the music zones); true on success.
    using TailReader = bool (*)(Tavik_Chunk_Stream& xStream);

    Tavik_MetaMusic_Handler() = default;
    ~Tavik_MetaMusic_Handler() { Clear(); }
    Tavik_MetaMusic_Handler(const Tavik_MetaMusic_Handler&) = delete;
    Tavik_MetaMusic_Handler& operator=(const Tavik_MetaMusic_Handler&) = delete;

    // Takes over a track array (allocated with new[]), freeing any earlier one.
    void SetTracks(Tavik_MetaMusic* pxTracks, int32_t iNumTracks);
    void Clear();
    int32_t GetNumTracks() const { return m_iNumTracks; }
    // The track at an index, or null outside the array.
    const Tavik_MetaMusic* GetTrack(int32_t iIndex) const;

    // The zone side installs its reader here; null (none yet) makes a chunk with a tail fail.
    void SetTailReader(TailReader pfnReader) { m_pfnTailReader = pfnReader; }
    TailReader GetTailReader() const { return m_pfnTailReader; }
    uint32_t GetHandlerIndex() const { return m_uHandlerIndex; }

private:
    int32_t m_iNumTracks = 0;
    Tavik_MetaMusic* m_pxTracks = nullptr;
    TailReader m_pfnTailReader = nullptr;
    uint32_t m_uHandlerIndex = 0;
};

class Tavik_MetaMusic_System {
public:
    // Registers the music chunk's reader.
    static void Initialise();
    // Stops the track and frees the tracks.
    static void Shutdown();
    static void Reset();
    static void StopTrack(bool bImmediately);
    static void Update();
    // Pause levels nest with Unpause; the release form stops the music instead of pausing it.
    static void Pause(bool bImmediately);
    static void PauseAndReleaseSound(bool bImmediately);
    static void Unpause();

    static Tavik_MetaMusic_Handler s_xHandler;
};
