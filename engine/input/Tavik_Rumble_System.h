// Controller rumble. Game code starts rumble effects either for one player (HUD rumbles: recoil,
// being hit, menu clicks) or at a world position (world rumbles, felt by every player whose rumbler is
// close enough, weaker with distance). Each frame every active rumble advances, the strengths are
// summed per player, scaled by the player's multiplier and clamped to 0 .. 1; the console half turns
// each player's strength into on/off pulses of the remote's motor.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/input/Tavik_Rumble.h"
#include "engine/core/Tavik_Vector_3.h"

struct Tavik_HUDRumble_Template {
    float m_fMaximumLevel = 0.0f;
    float m_fMinimumLevel = 0.0f;
    float m_fRate = 0.0f;
    int32_t m_iPlays = 0;  // negative: for ever; 0: never sounds
    Tavik_Platform_Rumble* m_pxEffect = nullptr;

    void Create(Tavik_Platform_Rumble* pxEffect, float fMaximumLevel, float fMinimumLevel, float fRate, int32_t iPlays);
};

struct Tavik_WorldRumble_Template {
    float m_fMaximumLevel = 0.0f;
    float m_fMinimumLevel = 0.0f;
    float m_fRate = 0.0f;
    int32_t m_iPlays = 0;
    Tavik_Platform_Rumble* m_pxEffect = nullptr;
    float m_fOuterRadius = 0.0f;  // world units
    float m_fInnerRadius = 0.0f;

    void Create(Tavik_Platform_Rumble* pxEffect, float fMaximumLevel, float fMinimumLevel, float fRate, int32_t iPlays,
                float fOuterRadius, float fInnerRadius);
};

// The playing part shared by HUD and world rumbles.
class Tavik_ActiveRumble {
public:
    bool HasEffect() const;
    // Back to the start of the effect's first step.
    void Restart();
    // Advances by fTimeStep seconds and answers the strength; a negative answer means the effect ended,
    // its magnitude being the part of the time step left unused.
    float Update(float fTimeStep);

    Tavik_Platform_Rumble* m_pxEffect = nullptr;
    float m_fMaximumLevel = 0.0f;
    float m_fMinimumLevel = 0.0f;
    float m_fRate = 0.0f;
    bool m_bHeld = false;  // a held rumble is neither advanced nor heard
    bool m_bStarted = false;
    int32_t m_iPlays = 0;
    int32_t m_iHandle = -1;
    float m_fPosition = 0.0f;  // progress within the current step
    int32_t m_iRepeatsLeft = 0;
    Tavik_Rumble_Step* m_pxCurrentStep = nullptr;
};

class Tavik_HUDRumble : public Tavik_ActiveRumble {
public:
    uint8_t m_uPlayerIndex = 0;  // 0 to 3
    bool m_bPlaysWhilePaused = false;  // started while the game was paused
};

class Tavik_WorldRumble : public Tavik_ActiveRumble {
public:
    Tavik_Vector_3 m_xPosition;
    float m_fOuterRadius = 0.0f;
    float m_fInnerRadius = 0.0f;
};

struct Tavik_RumbleUser {
    uint32_t m_uRumblerGUID = 999;  // the player's entity; 999 for none
    int32_t m_iControllerIndex = 0;
    float m_fMultiplier = 0.0f;
};

class Tavik_Rumble_System {
public:
    static constexpr uint32_t MAX_PLAYERS = 4;
    static constexpr uint32_t NO_RUMBLER = 999;

    using HUDRumblePool = Tavik_RumbleHandlePool<Tavik_HUDRumble>;
    using WorldRumblePool = Tavik_RumbleHandlePool<Tavik_WorldRumble>;
    using PlatformRumblePool = Tavik_RumbleHandlePool<Tavik_Platform_Rumble>;
    using ProjectIsRumbleActive = bool (*)(uint32_t uPlayerSlot);
    using ProjectGetRumblerPosition = bool (*)(uint32_t uGUID, Tavik_Vector_3& xPosition);

    static void Initialise();
    static void Shutdown();
    // The slot's player (0 to 3) feels rumbles at the rumbler's position, at full strength.
    static void AddPlayer(uint32_t uSlot, uint32_t uRumblerGUID);
    // A slot of 4 or more is ignored.
    static void SetPlayerRumbleMultiplier(uint32_t uSlot, float fMultiplier);
    // Player numbers 1 to 4; the new rumble's handle, or -1.
    static int32_t AddHUDRumble(int32_t iPlayerNumber, const Tavik_HUDRumble_Template& xTemplate, bool bHeld);
    static int32_t AddWorldRumble(const Tavik_Vector_3& xPosition, const Tavik_WorldRumble_Template& xTemplate,
                                  bool bHeld);
    // Ends every rumble, clears the pause and switches the motors off.
    static void StopAllRumbling();
    // Takes the frame time, then Update2.
    static void Update();
    static void Update2();
    // Whether the game is paused (the system pause or a time scale of 0 or less).
    static bool IsGamePaused();

    // Game hooks.
    static void Project_Initialise();
    static void Project_Shutdown();
    static void PlatformProject_Initialise();
    static void PlatformProject_Shutdown();

    // Console half.
    static void Platform_Initialise();
    static void Platform_Shutdown();
    static void Platform_PlayCurrentRumbles();
    static void Platform_StopAllRumbles();

    static HUDRumblePool* s_pxHUDRumbleList;
    static WorldRumblePool* s_pxWorldRumbleList;
    static PlatformRumblePool* s_pxDynamicPlatformRumbleList;
    static Tavik_RumbleUser s_axCurrentUsers[MAX_PLAYERS];
    static float s_fCurrentMotorMagnitudes[MAX_PLAYERS];
    static float s_fCurrentTimeSlice;
    static bool s_bPaused;  // while set nothing advances and the motors stay off
    static bool s_bInitialised;
    static ProjectIsRumbleActive s_pfnProjectIsRumbleActive;
    static ProjectGetRumblerPosition s_pfnProjectGetRumblerPosition;

    static Tavik_Platform_Rumble* TAVIK_STANDARD_RUMBLE_HEARTBEAT;
    static Tavik_Platform_Rumble* TAVIK_STANDARD_RUMBLE_HIT;
    static Tavik_Platform_Rumble* TAVIK_STANDARD_RUMBLE_EXPLOSION;
    static Tavik_Platform_Rumble* TAVIK_STANDARD_RUMBLE_SINGLESHOT;
};
