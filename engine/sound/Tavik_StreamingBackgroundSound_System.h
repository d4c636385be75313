// The level's streamed background ambience: a level-wide default sound and ambience volumes (an inner
// and an outer box, turned about the outer box's centre, each with its own file), with a box tree over
// the volumes, as the level's background-sound chunk delivers them. Only the keeping of the data is
// built; choosing and streaming the sounds around the listener is not built yet: its Update, Pause
// and Unpause, which the sound system calls each frame, do nothing until it is.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_String.h"

class Tavik_AABB_Tree;

class Tavik_StreamingBackgroundSound {
public:
    Tavik_String m_xFilename;     // empty: a silent volume
    uint32_t m_uFilenameHash = 0;  // 0 for an empty name
    float m_fVolume = 0.0f;
    Tavik_Bounding_Box m_xInnerBox;
    Tavik_Bounding_Box m_xOuterBox;
    Tavik_Quat m_xOrientation;  // about the outer box's centre
    uint32_t m_uMixer = 0;
};

class Tavik_StreamingBackgroundSound_System {
public:
    static constexpr uint32_t NUM_ACTIVE_SLOTS = 2;
    static constexpr uint32_t FLAG_GIVES_WAY_TO_MUSIC = 0x1;

    struct ActiveSound {
        int32_t m_iVolumeIndex = -1;  // -2: the default ambience
        uint32_t m_uFilenameHash = 0;
        uint32_t m_uUnused = 0;
        int32_t m_iHandle = -1;
        float m_fLastVolume = 0.0f;
        float m_fFadeInTimeLeft = 0.0f;
    };

    // Registers the background-sound chunk's reader; no default name, volume 1.0, empty slots.
    static void Initialise();
    // Frees the volumes and the tree, then starts afresh as Initialise does.
    static void Reset();
    static void Shutdown();
    static void Update();
    static void Pause();
    static void Unpause();
    static void StopAll();
    static void NotifyMusicStarting(bool bFade);

    // Takes over a level's volumes (allocated with new[]) and their tree (allocated with new), freeing
    // any earlier ones.
    static void SetSounds(Tavik_StreamingBackgroundSound* pxSounds, int32_t iCount, Tavik_AABB_Tree* pxTree);

    static Tavik_String s_xDefaultFilename;
    static uint32_t s_uDefaultFilenameHash;
    static float s_fDefaultVolume;
    static uint32_t s_uDefaultMixer;
    static uint32_t s_uFlags;
    static int32_t s_iNumberOfSounds;
    static Tavik_StreamingBackgroundSound* s_pxSounds;
    static Tavik_AABB_Tree* s_pxVolumeTree;
    static bool s_bFadeOut;
    static float s_fFadeTimer;
    static ActiveSound s_axActiveSound[NUM_ACTIVE_SLOTS];

private:
    static void SetStartValues();
    static void FreeSounds();
};
