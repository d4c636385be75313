// The helpers every combat behaviour shares, so that every kind of NPC tracks its threat, reports it
// to its AI team and paces its fire alike. The behaviours keep the state these work on in their own
// fields and pass it by reference.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_AI_System;
struct KX_AI_Knowledge;
struct KX_AI_TM_SwitchState;

// The eight compass points around a threat, clockwise from +z.
enum KX_AI_CompassPoints : uint32_t {
    KX_AI_COMPASS_N = 0,
    KX_AI_COMPASS_NE = 1,
    KX_AI_COMPASS_E = 2,
    KX_AI_COMPASS_SE = 3,
    KX_AI_COMPASS_S = 4,
    KX_AI_COMPASS_SW = 5,
    KX_AI_COMPASS_W = 6,
    KX_AI_COMPASS_NW = 7,
    KX_AI_COMPASS_NONE = 8,
};

class KX_AI_CodeWidgets {
public:
    // 1 pausing between bursts, 2 shooting a burst; anything else is turned into pausing at the next call.
    enum ShootingState : int32_t {
        SHOOTING_NOT_STARTED = 0,
        SHOOTING_PAUSING = 1,
        SHOOTING_BURST = 2,
    };

    static const Tavik_Vector_3 axCompassPointVectors[8];

    // Fills the threat details from a switch-state message, or else from the best knowledge; false (and
    // the fields unchanged) when there is neither. The team learns the NPC's target and its position.
    static bool GetThreatDetails(KX_AI_System*& ai, unsigned& threatGuid, Tavik_Vector_3& threatPosition,
                                 float& threatTime, bool& visible, float& visibleTime, KX_AI_TM_SwitchState* message);
    // True when the threat GUID or its position changed; a team-mate's newer sighting moves a lost threat.
    static bool UpdateThreatDetails(KX_AI_System*& ai, unsigned& threatGuid, Tavik_Vector_3& threatPosition,
                                    float& threatTime, bool& visible, float& visibleTime);
    // Bursts and pauses of the NPC's weapon, or melee blows while the target is in reach. True only when a
    // burst has just run out normally.
    static bool UpdateShootState(KX_AI_System*& ai, ShootingState& state, float& burstTimer, float& meleeTimer,
                                 unsigned targetGuid, bool mayStart, bool keepFiring, bool fireNow, bool melee);
    // Values above 7 give point 0.
    static Tavik_Vector_3 GetVectorFromCompassPoint(KX_AI_CompassPoints point);
    // Keeps an unseen threat's trail for the fighting behaviours that give it up by time: while the NPC
    // sees something the unseen timer is 0; otherwise it grows by the slice, the threat is taken where
    // its actor now is (not visible), and where it was when first unseen is kept. True when the threat
    // is lost: its actor is gone or dead, or it has been unseen past stayedLimit (within about 3.2 m of
    // where it was last seen) or past movedLimit (further away).
    static bool TrackUnseenThreat(KX_AI_System& ai, uint32_t threatGuid, bool& visible, Tavik_Vector_3& threatPosition,
                                  float& unseenTimer, Tavik_Vector_3& lastSeenPosition, float stayedLimit,
                                  float movedLimit);
    // Two NPCs going to the same spot: whether a friend closer than 3 m already stands within 1.4 m of
    // where this NPC's route ends, and nearer to it than this NPC, so that this one should stop there.
    static bool FriendStandsAtRouteEnd(KX_AI_System& ai);
    // What alerted the NPC, as the team files it, for a knowledge record.
    static uint32_t GetAlertSource(const KX_AI_Knowledge& knowledge);
    // Starts a burst of the NPC's weapon at the target; the log names every burst that starts.
    static void StartBurst(KX_AI_System& ai, unsigned targetGuid);
};
