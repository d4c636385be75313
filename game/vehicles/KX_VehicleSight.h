// What the armed dropships share when they look for something to shoot or to hover at: the first enemy
// ahead of the cannon in clear view, the first living player close by in clear view, and the turn of
// a hovering hull towards its wanted orientation. Only the level's geometry blocks the view.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_ServerActor_Player;
class KX_ServerEntity_Actor;
class KX_Weapon;
class Tavik_Matrix_3x3;

class KX_VehicleSight {
public:
    // cos 22.5 degrees: the cannon's cone about the nose.
    static constexpr float kCannonCone = 0.92388f;

    // Whether the level leaves the ray from the origin along the unit direction clear up to length.
    static bool ClearView(const Tavik_Vector_3& origin, const Tavik_Vector_3& direction, float length,
                          uint32_t ignoreGuid);
    // The first server actor in list order, other than the looker, within range of the muzzle, of an
    // allegiance other than 0 (so never the dropships' own side), active and alive, inside the cone
    // about the unit forward axis and in clear view (the length the distance, 0.1 below 2); null when
    // none is.
    static const KX_ServerEntity_Actor* FindCannonTarget(const Tavik_Vector_3& muzzle, const Tavik_Vector_3& forward,
                                                         float range, uint32_t lookerGuid);
    // The cannon target search ahead of the hull: the cone about the orientation's third axis.
    static const KX_ServerEntity_Actor* FindCannonTargetAhead(const Tavik_Vector_3& muzzle,
                                                              const Tavik_Matrix_3x3& orientation, float range,
                                                              uint32_t lookerGuid);
    // The pacing of a cannon's target search: while a target is held the hold runs down by the slice
    // (letting the target go, 999, at its end); otherwise a search is due once the interval has passed
    // since the last, which the call then marks as now. True when a search is due.
    static bool CannonSearchDue(float slice, float interval, float& hold, float& lastCheck, uint32_t& target);
    // Turns the cannon along the aim and asks it for a burst.
    static void AimCannon(KX_Weapon& cannon, const Tavik_Vector_3& aim);
    // The first server player in list order nearer than range, alive and in clear view from the position
    // (the length the distance less 2, 0.1 below 2); null when none is.
    static KX_ServerActor_Player* FindNearPlayer(const Tavik_Vector_3& position, float range, uint32_t lookerGuid);
    // The shorter-way spherical interpolation by t, linear when the two are nearly the same, normalised.
    static Tavik_Quat Slerp(const Tavik_Quat& from, Tavik_Quat to, float t);
};
