// Positional sound emitters placed in the level, kept by key (GUID) as the level's emitter chunk
// delivers them. Only the keeping of the emitters is built; their per-frame step (taking and giving
// back sounds near the listener) comes with the sound system.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Phonon {
public:
    // Computes the range used for the hearing test: the cuboid's outer extent's length with the cuboid
    // fall-off, else the outer radius.
    void CalculateLargestRadius();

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
    bool m_bLooped = false;
    bool m_bSpatial = false;
    bool m_bCuboidFalloff = false;
    bool m_bActiveAtStart = true;
    bool m_bUseBoundingBox = false;
    bool m_bInvertBoundingBox = false;
    bool m_bUseOrientation = false;
    bool m_bRandomStartDelay = false;
    int32_t m_iSoundHandle = -1;
    float m_fDelayTimer = 0.0f;
    bool m_bSetupPending = false;
    bool m_bActive = false;
    float m_fCurrentVolume = 0.0f;
};

class Tavik_Phonon_Handler {
public:
    // Asks for the next free automatic key.
    static constexpr uint32_t AUTOMATIC_KEY = 999;

    // A new emitter under the key (AUTOMATIC_KEY: the next free automatic one), or null when the key is
    // taken or the heap has no room.
    Tavik_Phonon* AllocatePhonon(uint32_t uKey);
    Tavik_Phonon* GetDataByHash(uint32_t uKey) { return m_xTree.GetDataByHash(uKey); }
    uint32_t GetNumPhonons() const { return m_xTree.GetNumNodes(); }
    // Frees every emitter.
    void Clear() { m_xTree.Clear(); }

private:
    Tavik_TemplateHashTree<Tavik_Phonon> m_xTree;
};

class Tavik_Phonon_System {
public:
    static constexpr uint32_t FIRST_AUTOMATIC_GUID = 100000;

    // Registers the emitter chunk's reader.
    static void Initialise();
    // Every emitter gives back its sound (none hold one yet); the emitters remain.
    static void Silence();
    // Every emitter is freed.
    static void Shutdown();
    static void Reset();

    static Tavik_Phonon_Handler s_xHandler;
    static uint32_t s_uNextGuid;
    static float s_fVolumeScale;
    static bool s_bDisablePhonons;
    static uint32_t s_uNumPlayingPhonons;
};
