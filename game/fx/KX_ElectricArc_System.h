// Electric arcs: crackling links between two points, struck as a fresh short-lived beam segment almost
// every frame, optionally lit by a flickering blue-white light and heard as a looping crackle. Arcs are
// addressed by handles that only ever grow; owners move an arc's ends through GetArc every frame.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

struct Tavik_Photon;

class KX_SFX_ElectricArc {
public:
    static constexpr float kStrikeInterval = 0.005f;
    static constexpr float kSegmentLife = 0.05f;
    static constexpr uint32_t kCrackleSound = 0x6A7;

    KX_SFX_ElectricArc(const Tavik_Vector_3& start, const Tavik_Vector_3& end, int32_t handle, float life,
                       bool withLight, bool withSound);
    // Gives back the light and stops the crackle; segments already struck run out by themselves.
    ~KX_SFX_ElectricArc();
    KX_SFX_ElectricArc(const KX_SFX_ElectricArc&) = delete;
    KX_SFX_ElectricArc& operator=(const KX_SFX_ElectricArc&) = delete;

    // Once a frame: strikes a segment when the strike timer runs out, flickers the light, runs the life
    // down (a negative life never runs out) and keeps the crackle at the middle.
    void Update();

    float m_fLife = 0.0f;
    Tavik_Vector_3 m_xStart;
    Tavik_Vector_3 m_xEnd;
    Tavik_Photon* m_pxLight = nullptr;
    int32_t m_iSoundHandle = -1;
    int32_t m_iHandle = -1;
    bool m_bWithSound = false;
    float m_fStrikeTimer = kStrikeInterval;
};

class KX_ElectricArc_System {
public:
    static constexpr uint32_t kMaxArcs = 32;

    static void Initialise();
    // Destroys every live arc and frees the table; handles keep counting on.
    static void Reset();
    static void Shutdown();
    static void Update();

    // A new arc's handle, or -1 when 32 are live or memory is short. life < 0: held until destroyed.
    static int32_t CreateArc(const Tavik_Vector_3& start, const Tavik_Vector_3& end, float life, bool withLight,
                             bool withSound);
    // An unknown handle does nothing.
    static void DestroyArc(int32_t handle);
    // The live arc of a handle, or null.
    static KX_SFX_ElectricArc* GetArc(int32_t handle);
    static uint32_t GetNumberOfArcs() { return s_uNumCurrentArcs; }

    static KX_SFX_ElectricArc** s_ppxCurrentArcs;
    static uint32_t s_uNumCurrentArcs;
    static int32_t s_iNextHandle;

private:
    static void RemoveAt(uint32_t index);
};
