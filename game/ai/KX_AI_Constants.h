// The AI's shared tuning: the ranges of the noises that AI hears, and the distances, times and angles
// that senses, tactics and behaviours agree on. Distances in metres, squared distances in square metres,
// times in seconds, angles in radians.
#pragma once

#include "engine/core/Tavik_Vector_3.h"

// Names ending in _SQ hold squares, to be compared with a squared length, which spares the square
// root. Comparing one with a plain distance would give a wrong range without any error.
struct KX_AI_Constants {
    // The world's y axis points down.
    static const Tavik_Vector_3 xUp;

    static constexpr float fRICOCHET_SOUND_RANGE = 15.0f;
    static constexpr float fGUNSHOT_SOUND_RANGE = 30.0f;
    static constexpr float fSILENCED_GUNSHOT_SOUND_RANGE = 2.0f;
    static constexpr float fSNIPERSHOT_SOUND_RANGE = 40.0f;
    static constexpr float fSILENCED_SNIPERSHOT_SOUND_RANGE = 2.0f;
    static constexpr float fPLAYER_FOOTSTEP_SOUND_RANGE = 15.0f;
    static constexpr float fGRENADE_EXPLOSION_SOUND_RANGE = 40.0f;
    // 3 m squared.
    static constexpr float fMAX_STAND_AND_FIGHT_RANGE_SQ = 9.0f;
    // 1.5 m squared, so melee reach is half the stand-and-fight range.
    static constexpr float fMAX_MELEE_RANGE_SQ = 2.25f;
    static constexpr float fMIN_GRENADE_RANGE = 15.0f;
    // The square of fMIN_GRENADE_RANGE (15 * 15). Nothing ties the two together, so change both at
    // once.
    static constexpr float fMIN_GRENADE_RANGE_SQ = 225.0f;
    // 40 m squared; with the minimum above, the grenade band runs from 15 m to 40 m.
    static constexpr float fMAX_GRENADE_RANGE_SQ = 1600.0f;
    // The lower end of a span; keep it no greater than the maximum below.
    static constexpr float fMELEE_PAUSE_TIME_MIN = 1.5f;
    static constexpr float fMELEE_PAUSE_TIME_MAX = 2.0f;
    // 0.5 m squared.
    static constexpr float fCLOSE_ENOUGH_DIST_SQ = 0.25f;
    static constexpr float fINJURED_HEALTH_RECHARGE_DELAY = 15.0f;
    static constexpr float fCOVER_SEARCH_DISTANCE = 20.0f;
    static constexpr float fCLOSE_COVER_SEARCH_DISTANCE = 10.0f;
    static constexpr float fEMPL_SEARCH_DISTANCE = 20.0f;
    static constexpr float fOPEN_SEARCH_DISTANCE = 20.0f;
    // 15 m squared, a value of its own although it equals the minimum grenade range squared.
    static constexpr float fZOVADAZ_SUICIDE_RANGE_SQ = 225.0f;
    static constexpr float fCOVERING_FIRE_MOVE_LEAST_DISTANCE = 5.0f;
    static constexpr float fATTACK_SEPERATION_DISTANCE_MIN = 4.0f;
    static constexpr float fDODGE_DIRECTION_CHECK_DISTANCE = 15.0f;
    static constexpr float fBLINDFIRE_CULL_DISTANCE = 30.0f;
    static constexpr float fBLINDFIRE_TIME_LAG = 2.0f;
    static constexpr float fINVESTIGATING_SHOUT_PAUSE_MIN = 6.0f;
    static constexpr float fINVESTIGATING_SHOUT_PAUSE_MAX = 9.0f;
    static constexpr float fLEAVE_EMPL_FORWARD_DISTANCE = 10.0f;
    static constexpr float fLEAVE_EMPL_BACK_DISTANCE = 15.0f;
    static constexpr float fMICROMINE_DANGEROUS_AREA_LIFETIME = 20.0f;
    static constexpr float fAREA_SEARCH_MIN_RADIUS = 7.5f;
    static constexpr float fAREA_SEARCH_MAX_RADIUS = 12.5f;
    // Pi, a half turn: the largest angle there can be between two headings.
    static constexpr float fDEFAULT_MAX_TURN_DELTA = 3.14159265f;
    // 5 m squared.
    static constexpr float fMAX_GASP_RANGE_SQ = 25.0f;
};
