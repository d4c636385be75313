// A player character (character type 3) as every machine sees it, client half: the soldier body plus
// the character's wall data (cover), its two virtual line-of-sight questions (which the local player
// answers from its per-frame cache) and the companion-chip animations.
// Not built yet beyond what the local player calls: no wall is ever found, the animations and the drop
// pod do nothing, and the line-of-sight questions go straight to the engine.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_ClientActor_GI.h"

struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;

class KX_ClientActor_Tolvo : public KX_ClientActor_GI {
public:
    static constexpr uint16_t kClassification = 0x8000;

    // Wall flags.
    static constexpr uint32_t kWallFlagHugging = 0x40000000u;
    static constexpr uint32_t kWallFlagFound = 0x10000000u;
    // The wall distance when no wall was found.
    static constexpr float kNoWallDistance = 1.0e30f;

    // What the last wall probe found.
    struct WallData {
        Tavik_Vector_3 m_xNormal;
        Tavik_Vector_3 m_xPoint;
        float m_fHeight = 0.0f;
        float m_fDistance = kNoWallDistance;
        float m_fSecondDistance = kNoWallDistance;
        float m_fLeftHeight = 0.0f;
        float m_fRightHeight = 0.0f;
        Tavik_Vector_3 m_xProbePoint;
        // A second height the probe measured above the wall (an overhang); 0 when none.
        float m_fSecondHeight = 0.0f;
    };

    KX_ClientActor_Tolvo();
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientActor_Tolvo* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                        int32_t textureIndex);

    // ---- Cover -----------------------------------------------------------------------------------------
    bool IsHugging() const { return (m_uWallFlags & kWallFlagHugging) != 0; }
    uint32_t GetWallFlags() const { return m_uWallFlags; }
    const WallData& GetWallData() const { return m_xWallData; }
    const Tavik_Vector_3& GetWallNormal() const { return m_xWallData.m_xNormal; }
    float GetWallDistance() const { return m_xWallData.m_fDistance; }
    // Probes for a wall along `direction` (the facing when null) and fills the wall data.
    virtual void DetectWalls(const Tavik_Vector_3* direction);
    // Leaves cover.
    virtual void StopHugging();

    // ---- Line of sight ---------------------------------------------------------------------------------
    // The character's probes ask through these; null for a null request or no answer.
    virtual const Tavik_LOS_OutputData* LOSTestAgainstEnvironment(const Tavik_LOS_InputData* input);
    virtual const Tavik_LOS_OutputData* LOSTestAgainstEverything(const Tavik_LOS_InputData* input);

    // ---- Animation -------------------------------------------------------------------------------------
    virtual void UpdateMotionAnims(const Tavik_Vector_3& velocity);
    // The Dazidi companion's animations (the inventory chip's gestures and the health pack).
    virtual void StartDazidiAnim(uint32_t hash, bool looped, bool blend);
    virtual void UpdateDazidiAnims();
    virtual void FinishDazidiAnim();
    // Whether a primary animation must be shown on the other machines.
    virtual bool NeedToSendAnimToActors(uint32_t primary) const;

    // ---- Other -----------------------------------------------------------------------------------------
    // The multiplayer drop pod the character arrives in.
    void RenderDropPod();
    bool ShouldMakeMovementNoise() const override;
    // The character's own part of a multiplayer forced death.
    virtual void ForceDeadForMultiplayer();
    // True for the hologram of the decoy bio-chip; a plain character never is one.
    virtual bool IsHoloDecoy() const { return false; }

    // Seconds the aim has been held.
    float m_fAimHoldTime = 0.0f;

protected:
    explicit KX_ClientActor_Tolvo(uint16_t classification);

    uint32_t m_uWallFlags = 0;
    WallData m_xWallData;
};
