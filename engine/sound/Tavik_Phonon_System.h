// Positional sound emitters placed in the level (the level's emitter chunk makes them), kept by GUID.
// Each frame the sound system walks them: an emitter holds one of the core's sounds only while it is
// switched on and a listener is within its range, and gives the sound back the moment it is not, so
// hundreds of emitters cost sounds only near the listeners. A held sound loops continuously, plays
// one-shots at random intervals, or plays once when triggered, each shot at a random volume and pitch.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Phonon {
public:
    // A delay timer no shot reaches: a single-shot emitter waits for its next Trigger.
    static constexpr float NEVER = 1.0e30f;

    // Computes the range used for the hearing test: the cuboid's outer extent's length with the cuboid
    // fall-off, else the outer radius.
    void CalculateLargestRadius();
    // Switches the emitter on or off; an emitter that is off holds no sound.
    void Activate() { m_bActive = true; }
    void Deactivate() { m_bActive = false; }
    // Switches the emitter on and sounds it at the next update.
    void Trigger();
    // Moves the emitter and the sound it holds.
    void SetPosition(const Tavik_Vector_3& xPosition);
    // Whether it holds one of the core's sounds.
    bool HoldsSound() const { return m_iSoundHandle != -1; }

    uint32_t m_uGuid = 999;
    uint32_t m_uSoundID = 0;
    Tavik_Vector_3 m_xPosition;
    float m_fInnerRadius = 0.0f;
    float m_fOuterRadius = 0.0f;
    Tavik_Vector_3 m_xCuboidInnerExtent{5.0f, 5.0f, 5.0f};
    Tavik_Vector_3 m_xCuboidOuterExtent{10.0f, 10.0f, 10.0f};
    float m_fLargestRadius = 0.0f;
    Tavik_Bounding_Box m_xBoundingBox;
    Tavik_Quat m_xOrientation;
    float m_fMinDelay = 0.0f;
    float m_fMaxDelay = 0.0f;
    float m_fMinVolume = 0.0f;
    float m_fMaxVolume = 0.0f;
    float m_fMinPitch = 0.0f;
    float m_fMaxPitch = 0.0f;
    // Repeats: continuously when the maximum delay is 0, else one-shots between the two delays.
    bool m_bLooped = false;
    bool m_bSpatial = false;
    bool m_bCuboidFalloff = false;
    bool m_bActiveAtStart = true;
    bool m_bUseBoundingBox = false;
    bool m_bInvertBoundingBox = false;
    bool m_bUseOrientation = false;
    // Each time the emitter takes a sound, its delay starts at a random point of its range.
    bool m_bRandomStartDelay = false;
    // The core's handle while the emitter holds a sound, -1 otherwise.
    int32_t m_iSoundHandle = -1;
    // Seconds of game time to the next shot; runs only while the held sound is silent.
    float m_fDelayTimer = 0.0f;
    // The held sound still needs its position, fall-off and the rest.
    bool m_bSetupPending = false;
    bool m_bActive = false;
    // The last random volume chosen.
    float m_fCurrentVolume = 0.0f;
};

class Tavik_Phonon_Handler {
public:
    // Asks for the next free automatic key.
    static constexpr uint32_t AUTOMATIC_KEY = 999;

    // A new emitter under the GUID (AUTOMATIC_KEY: the next free automatic one), switched off, holding
    // no sound; the caller fills in the rest. Null while the emitters are being walked, when the GUID is
    // taken or when the heap has no room.
    Tavik_Phonon* AllocatePhonon(uint32_t uGuid);
    // The sound controllers find their emitter by GUID on every use; null when there is none.
    Tavik_Phonon* GetDataByHash(uint32_t uGuid) { return m_xTree.GetDataByHash(uGuid); }
    uint32_t GetNumPhonons() const { return m_xTree.GetNumNodes(); }
    bool IsTraversing() const { return m_bTraversing; }
    // Every emitter gives back its sound, then all are freed.
    void Clear();

    // The per-frame step of one emitter.
    void UpdatePhonon(uint32_t uGuid, Tavik_Phonon* pxPhonon);
    // Gives back the emitter's sound, if it holds one.
    void SilencePhonon(uint32_t uGuid, Tavik_Phonon* pxPhonon);
    // The sound system's frame step: every emitter's UpdatePhonon.
    void UpdateAllPhonons();
    void SilenceAllPhonons();

private:
    template <typename FN>
    void Traverse(FN&& fn);

    Tavik_TemplateHashTree<Tavik_Phonon> m_xTree;
    // Set while the emitters are walked: nothing is added to the tree under its walk.
    bool m_bTraversing = false;
};

class Tavik_Phonon_System {
public:
    static constexpr uint32_t FIRST_AUTOMATIC_GUID = 100000;

    // Registers the emitter chunk's reader.
    static void Initialise();
    // Every emitter gives back its sound; the emitters remain.
    static void Silence();
    // Every emitter gives back its sound, then all are freed. The automatic GUIDs go on counting.
    static void Shutdown();
    static void Reset();

    static Tavik_Phonon_Handler s_xHandler;
    static uint32_t s_uNextGuid;
    // Scales every emitter's random volume.
    static float s_fVolumeScale;
    // Set, every emitter gives back its sound at its next update and none takes one (pauses, loading,
    // menus and cutscenes).
    static bool s_bDisablePhonons;
    // Emitters whose held sound played in the last update.
    static uint32_t s_uNumPlayingPhonons;
};
