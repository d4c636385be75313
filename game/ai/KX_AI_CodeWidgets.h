// What every combat behaviour shares: tracking its threat from the NPC's knowledge and the team's
// threat positions, reporting it to the team, and pacing bursts and melee blows through the weapon
// manager. The behaviours keep the state these work on in their own fields and pass it in.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_AI_System;
struct KX_AI_Knowledge;
struct KX_AI_TM_SwitchState;

class KX_AI_CodeWidgets {
public:
    // 1 pausing between bursts, 2 shooting a burst; anything else is "not started" and turns into pausing.
    enum ShootingState : int32_t {
        SHOOTING_NOT_STARTED = 0,
        SHOOTING_PAUSING = 1,
        SHOOTING_BURST = 2,
    };

    // The eight compass points' unit vectors (0 is +z, then clockwise through +x).
    static const Tavik_Vector_3 axCompassPointVectors[8];
    // Points above 7 give point 0.
    static Tavik_Vector_3 GetVectorFromCompassPoint(uint32_t point);

    // The alert source a knowledge record stands for when it is reported to the team.
    static uint32_t AlertSourceOf(const KX_AI_Knowledge& record);

    // From the switch message when there is one, else from the best knowledge; the team records the
    // target and the threat position. False (fields untouched) with neither.
    static bool GetThreatDetails(KX_AI_System*& ai, uint32_t& threatGuid, Tavik_Vector_3& threatPosition,
                                 float& threatTime, bool& visible, float& visibleTime, KX_AI_TM_SwitchState* message);
    // Refreshes the details from the best knowledge, else from a newer team threat position at least 1 m
    // away; true when the GUID or the position changed.
    static bool UpdateThreatDetails(KX_AI_System*& ai, uint32_t& threatGuid, Tavik_Vector_3& threatPosition,
                                    float& threatTime, bool& visible, float& visibleTime);
    // One step of the burst and melee pacing; true only when a burst has just run out on its own.
    static bool UpdateShootState(KX_AI_System*& ai, ShootingState& state, float& burstPauseTimer,
                                 float& meleePauseTimer, uint32_t targetGuid, bool mayStart, bool keepFiring,
                                 bool fireNow, bool melee);

private:
    // The log names every burst that starts.
    static void StartBurst(KX_AI_System& ai, uint32_t targetGuid);
};
