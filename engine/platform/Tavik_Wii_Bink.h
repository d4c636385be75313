// Video-kit playback on the console: stream objects that play the sound of one video-kit file (a whole
// file for the two streaming channels, or a file embedded in a resource file for a voice slot), opened
// by a worker thread through a ring of open tasks and stepped once per frame on the main thread; and
// PlayFMV, which plays a full-motion video full screen in a loop of its own.
#pragma once

#include "console/disc.h"
#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Mutex.h"

struct BINK;

// One queued open. The worker fills the handle and sets done; the owner collects it (or releases it,
// and the worker closes what it opened). A task stays held until its owner collects or releases it, so
// the ring never hands it to another object before that.
struct Tavik_Wii_Bink_Open_Task {
    BINK* m_pxHandle = nullptr;
    console::disc::FileInfo m_xFileInfo;
    uint32_t m_uOffset = 0;  // where the video lies inside the file
    uint32_t m_uSize = 0;    // its size in bytes; 0: to the end of the file
    Tavik_Mutex m_xMutex;
    uint8_t m_bCancelled = 0;
    uint8_t m_bDone = 0;
    uint8_t m_bHeld = 0;       // an object owns the task (queued and not yet collected or released)
    // OS time at queuing: on the virtual clock an open completes a fixed number of frames later. The whole
    // time, not the tick: the owner may next look after a modal loop longer than the tick's wrap.
    uint64_t m_uQueuedTime = 0;
};

class Tavik_Wii_Bink {
public:
    static constexpr uint32_t FLAG_LOOP = 0x80000000u;
    static constexpr uint32_t FLAG_FINISHED = 0x40000000u;
    static constexpr uint32_t FLAG_PLAY_PENDING = 0x20000000u;

    static constexpr uint32_t OPEN_QUEUE_SIZE = 8;
    static constexpr uint32_t OPEN_THREAD_STACK_SIZE = 8192;
    // On the virtual clock an open is collected this many frames after it was queued.
    static constexpr uint32_t OPEN_LATENCY_FRAMES = 3;
    // The kit's volume never goes below this while the system pause is off.
    static constexpr int32_t MIN_VOLUME = 100;
    // Longest video name PlayFMV takes: "FMV/" + name + ".bik" fits 128 characters.
    static constexpr uint32_t MAX_FMV_NAME_LENGTH = 119;
    static constexpr uint32_t FMV_PATH_SIZE = 128;

    // What PlayFMV passes to its size callback before playback; the callback may change them.
    struct Movie_Render_Params {
        bool m_bWidescreen = false;
        float m_fMovieWidth = 0.0f;
        float m_fMovieHeight = 0.0f;
        float m_fFrameX = 0.0f;
        float m_fFrameY = 0.0f;
        float m_fFrameWidth = 0.0f;
        float m_fFrameHeight = 0.0f;
        float m_fDestX = 0.0f;
        float m_fDestY = 0.0f;
        float m_fDestWidth = 0.0f;
        float m_fDestHeight = 0.0f;
    };
    using SizeCallback = void (*)(Movie_Render_Params& xParams);
    using TimeCallback = void (*)(float fSeconds);

    Tavik_Wii_Bink();
    ~Tavik_Wii_Bink();
    Tavik_Wii_Bink(const Tavik_Wii_Bink&) = delete;
    Tavik_Wii_Bink& operator=(const Tavik_Wii_Bink&) = delete;

    // Starts the open worker (once; later calls do nothing).
    static void Initialise();
    // -1 when the video file does not exist (or the name is too long or leaves the disc), 0 otherwise.
    static int32_t PlayFMV(const char* pszName, int32_t iSoundTrack, bool bSkippable, SizeCallback pfnSize,
                           TimeCallback pfnTime);

    // Opens a whole disc file: false when it is not on the disc, else CreateFromResource(entry, 0).
    bool Create(const char* pszPath);
    // Queues the open of the video at a byte offset of a disc file (uSize bytes; 0: to the file's end).
    // False when the disc will not open the entry or the ring has no free task.
    bool CreateFromResource(int32_t iEntryNum, uint32_t uOffset, uint32_t uSize = 0);
    void Update();
    void Play(bool bLoop);
    void Stop();
    void Pause();
    void Resume();
    void Release();
    void SetVolume(float fVolume);
    void UpdateVolume();
    void SetSoundGroup(int32_t iGroup) { m_iSoundGroup = iGroup; }

    // Seconds; -1.0 while an open is pending (and after an open that failed).
    float GetLength() const { return m_fLength; }
    float GetPosition() const;
    bool IsFinished() const { return (m_uFlags & FLAG_FINISHED) != 0; }

    // For tests and the voice path.
    BINK* GetHandle() const { return m_pxHandle; }
    bool IsOpenPending() const { return m_pxTask != nullptr; }
    uint32_t GetFlags() const { return m_uFlags; }
    int32_t GetSoundGroup() const { return m_iSoundGroup; }
    float GetVolume() const { return m_fVolume; }
    // The kit's volume for this object now: 32768 x volume x group volume, at least MIN_VOLUME.
    int32_t GetStreamVolume() const;
    // Tasks queued and not yet finished by the worker.
    static uint32_t GetOutstandingOpens();
    // Waits until the worker has finished every queued open (tests; returns at once without a worker).
    static void WaitUntilOpensDone();

    static Tavik_Wii_Bink_Open_Task s_axOpenQueue[OPEN_QUEUE_SIZE];
    static volatile uint32_t s_uQueueHead;
    static volatile uint32_t s_uQueueTail;
    static Tavik_Mutex s_xQueueMutex;
    static bool s_bInitialised;
    static void* s_puRGBResizeBuffer;

private:
    static void* OpenThreadFunc(void* pvArgument);
    void ApplyStreamVolume();
    void CloseFile();

    BINK* m_pxHandle = nullptr;
    console::disc::FileInfo m_xFileInfo;
    uint32_t m_uUserData = 0;  // the stream's byte offset inside the file
    float m_fVolume = 0.0f;
    float m_fLength = 0.0f;
    int32_t m_iSoundGroup = 0;
    uint32_t m_uFlags = 0;
    Tavik_Wii_Bink_Open_Task* m_pxTask = nullptr;
};
