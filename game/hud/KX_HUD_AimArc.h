// The aim arc the HUD shows while the player aims a throw: the ballistic path a grenade or a micro mine
// would take, ending where a body of the thrown object's size first meets something, drawn as a flat
// additive ribbon in the world by the effects' late pass.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_HUD;
class Tavik_Dynamic_Object;

class KX_HUD_AimArc {
public:
    enum TYPE : int32_t {
        TYPE_GRENADE = 0,
        TYPE_MICRO_MINE = 1,
        TYPE_COUNT = 2,
    };

    // Launch parameters closer than this (squared distance, position and velocity alike) are the same.
    static constexpr float kLaunchTolerance = 0.0001f;
    static constexpr uint32_t kMaxPoints = 800;
    // Half the ribbon's width.
    static constexpr float kHalfWidth = 0.375f;
    static constexpr int32_t kBodyBox = 20;

    // One point of the ribbon's centre line.
    struct Point {
        Tavik_Vector_3 m_xPosition;
        float m_fV = 0.0f;
        uint8_t m_ucAlpha = 0;
    };

    explicit KX_HUD_AimArc(KX_HUD* hud = nullptr);
    ~KX_HUD_AimArc();
    KX_HUD_AimArc(const KX_HUD_AimArc&) = delete;
    KX_HUD_AimArc& operator=(const KX_HUD_AimArc&) = delete;

    // Switching on simulates and shows the whole arc at the next update.
    void SetActive(bool on);
    bool IsActive() const { return m_bActive; }
    void SetType(TYPE type);
    TYPE GetType() const { return m_eType; }
    // Unchanged within the tolerance: nothing to simulate again.
    void SetLaunchParameters(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity);
    void Update();
    void Render();
    // Inactive, the body given back (made again on the next activation).
    void Reset();

    float CalcHeightAtTime(float time) const;
    void CalcPosAtTime(float time, Tavik_Vector_3* out) const;
    const Tavik_RGBA& GetColour() const;
    float Platform_GetNominalFrameRate() const;
    // The ribbon's centre line for the shown time: at most kMaxPoints points; returns the count.
    uint32_t BuildPoints(Point (&points)[kMaxPoints]) const;
    // The ribbon's half-width vector: flat, across the throw; zero for a throw straight up or down.
    Tavik_Vector_3 GetSideVector() const;

    bool IsDirty() const { return m_bDirty; }
    float GetShownTime() const { return m_fShownTime; }
    float GetFlightTime() const { return m_fFlightTime; }
    float GetPhase() const { return m_fPhase; }
    // The simulated moves of the last simulation (tests and the benchmark read them).
    uint32_t GetSimulationMoves() const { return m_uSimulationMoves; }
    const Tavik_Dynamic_Object* GetBody() const { return m_pxBody; }
    int32_t GetTexture(TYPE type) const { return m_aiTextures[type < TYPE_COUNT ? type : 0]; }

private:
    void CreateBody();
    void Simulate();
    void Platform_Render(const Point* points, uint32_t count, const Tavik_Vector_3& side, uint32_t colour);

    KX_HUD* m_pxHUD = nullptr;
    int32_t m_aiTextures[TYPE_COUNT] = {-1, -1};
    bool m_bActive = false;
    TYPE m_eType = TYPE_GRENADE;
    bool m_bDirty = true;
    Tavik_Vector_3 m_xLaunchPosition;
    Tavik_Vector_3 m_xLaunchVelocity;
    float m_fShownTime = 0.0f;
    float m_fFlightTime = 0.0f;
    float m_fPhase = 0.0f;
    Tavik_Dynamic_Object* m_pxBody = nullptr;
    uint32_t m_uSimulationMoves = 0;
};
