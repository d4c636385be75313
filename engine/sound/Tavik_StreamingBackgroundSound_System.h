// The level's streamed background ambience: a level-wide default sound and ambience volumes (an inner
// and an outer box, turned about the outer box's centre, each with its own file), with a box tree over
// the volumes. Around the listener the two heaviest distinct files stream on two channels, blended by
// each volume's linear fall-off between its boxes; they give way to music that needs a channel.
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

    // 1 inside the inner box, 0 outside the outer one, a linear fall-off per axis between them; the
    // point is turned into the volume's own frame about the outer box's centre first.
    float GetVolumeWeighting(const Tavik_Vector_3& xPosition) const;
};

class Tavik_StreamingBackgroundSound_System {
public:
    static constexpr uint32_t NUM_ACTIVE_SLOTS = 2;
    static constexpr uint32_t FLAG_GIVES_WAY_TO_MUSIC = 0x1;
    static constexpr int32_t DEFAULT_INDEX = -2;
    static constexpr float FADE_TIME = 0.5f;
    static constexpr float RETEST_TIME = 0.25f;

    struct FoundSound {
        int32_t m_iVolumeIndex = -1;
        float m_fWeight = 0.0f;
        uint32_t m_uFilenameHash = 0;
    };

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
    static FoundSound s_axFoundSound[NUM_ACTIVE_SLOTS];
    static Tavik_Vector_3 s_xTestPosition;
    static float s_fRetestTimer;

    // Chooses the two heaviest distinct files at the test position and starts what is not playing.
    static void TestVolumeTree();
    // The candidates alone: the default and the two heaviest distinct files at the test position.
    static void FindHeaviestSounds();
    static const char* Platform_ConvertFilename(const char* pszName) { return pszName; }

private:
    static bool VolumeTreeCallback(uint32_t uIndex);
    static void PlaySound(int32_t iIndex);
    static void ReleaseSlot(ActiveSound& xSlot);
    static void OpenStream(ActiveSound& xSlot, const Tavik_String& xName);
    static float WeightOf(int32_t iIndex);
    static void SetStartValues();
    static void FreeSounds();
};
