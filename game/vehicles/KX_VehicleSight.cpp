/*
 * Picks targets and paces fire for vehicles by walking the server's actor and player lists and
 * testing each candidate for distance, state, angle and finally line of sight. Both searches
 * finish with ClearView, so the ray against the level is cast only for candidates that passed the
 * cheaper tests. The functions keep no state of their own: the hold, last check and target belong
 * to the caller and are changed through references.
 */
#include "game/vehicles/KX_VehicleSight.h"

#include <cmath>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Tactical_System.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Weapon.h"

namespace {

float SightLength(const Tavik_Vector_3& vector) {
    return std::sqrt(vector.x * vector.x + vector.y * vector.y + vector.z * vector.z);
}

}  // namespace

bool KX_VehicleSight::ClearView(const Tavik_Vector_3& origin, const Tavik_Vector_3& direction, float length,
                                uint32_t ignoreGuid) {
    Tavik_LOS_InputData input;
    input.m_xOrigin = origin;
    input.m_xDirection = direction;
    input.m_uIgnoreGUID = ignoreGuid;
    input.m_fMaxDistance = length;
    const Tavik_LOS_OutputData* const hit = Tavik_LOS::TestAgainstEnvironment(input);
    // A hit at exactly the length still blocks, and one beyond it does not.
    return hit == nullptr || !hit->m_bHitEnvironment || !(hit->m_fDistance <= length);
}

const KX_ServerEntity_Actor* KX_VehicleSight::FindCannonTarget(const Tavik_Vector_3& muzzle,
                                                               const Tavik_Vector_3& forward, float range,
                                                               uint32_t lookerGuid) {
    for (Tavik_Hashed_List_ConstIt<KX_ServerEntity_Actor> it(KX_ServerEntity_Actor::s_xList); !it.Done(); it.Next()) {
        const KX_ServerEntity_Actor* const actor = it.GetCurrent();
        if (actor->GetGuid() == lookerGuid) {
            continue;
        }
        const Tavik_Vector_3 offset = actor->GetPosition() - muzzle;
        const float distance = SightLength(offset);
        // The negated comparisons also refuse a distance that is not a number, and a zero distance
        // is refused here because the next step divides by it.
        if (!(distance <= range) || KX_AI_Tactical_System::CharTypeToAllegiance(actor->GetCharType()) == 0 ||
            !actor->IsActive() || !(actor->GetHealth() > 0.0f) || !(distance > 0.0f)) {
            continue;
        }
        const Tavik_Vector_3 direction = offset * (1.0f / distance);
        // Both vectors must be of unit length for the dot product to be a cosine. With forward (0,
        // 0, 1), an offset of (1, 0, 4) gives about 0.97 and passes, while (3, 0, 4) gives 0.8 and
        // is skipped.
        if (!(direction.x * forward.x + direction.y * forward.y + direction.z * forward.z > kCannonCone)) {
            continue;
        }
        if (ClearView(muzzle, direction, distance < 2.0f ? 0.1f : distance, lookerGuid)) {
            return actor;
        }
    }
    return nullptr;
}

KX_ServerActor_Player* KX_VehicleSight::FindNearPlayer(const Tavik_Vector_3& position, float range,
                                                       uint32_t lookerGuid) {
    for (Tavik_Hashed_List_ConstIt<KX_ServerActor_Player> it(KX_ServerActor_Player::s_xList); !it.Done(); it.Next()) {
        KX_ServerActor_Player* const player = it.GetCurrent();
        const Tavik_Vector_3 offset = player->GetPosition() - position;
        const float distance = SightLength(offset);
        if (!(distance < range) || !(player->GetHealth() > 0.0f)) {
            continue;
        }
        // A player exactly at the position has no direction, so a fixed upward one stands in and
        // avoids dividing by zero.
        const Tavik_Vector_3 direction = distance > 0.0f ? offset * (1.0f / distance) : Tavik_Vector_3(0.0f, 1.0f, 0.0f);
        // Stopping 2 short ignores level geometry close to the player: at distance 10 the ray is
        // tested to 8, so a hit at 9 does not hide them.
        if (ClearView(position, direction, distance < 2.0f ? 0.1f : distance - 2.0f, lookerGuid)) {
            return player;
        }
    }
    return nullptr;
}

Tavik_Quat KX_VehicleSight::Slerp(const Tavik_Quat& from, Tavik_Quat to, float t) {
    float dot = from.Dot(to);
    // A quaternion and its negation are the same rotation, so flipping one end turns the hull the
    // shorter way.
    if (dot <= 0.0f) {
        to = Tavik_Quat(-to.x, -to.y, -to.z, -to.w);
        dot = -dot;
    }
    float a = 1.0f - t;
    float b = t;
    // Close to 1 the sine approaches zero and the division would break down, so the plain weights
    // 1 - t and t are kept.
    if (dot < 0.999451f) {
        const float angle = std::acos(dot > 1.0f ? 1.0f : dot);
        const float sine = std::sin(angle);
        a = std::sin((1.0f - t) * angle) / sine;
        b = std::sin(t * angle) / sine;
    }
    Tavik_Quat result(a * from.x + b * to.x, a * from.y + b * to.y, a * from.z + b * to.z, a * from.w + b * to.w);
    result.Normalise();
    return result;
}

const KX_ServerEntity_Actor* KX_VehicleSight::FindCannonTargetAhead(const Tavik_Vector_3& muzzle,
                                                                    const Tavik_Matrix_3x3& orientation, float range,
                                                                    uint32_t lookerGuid) {
    const Tavik_Vector_3 forward(orientation.m[0][2], orientation.m[1][2], orientation.m[2][2]);
    return FindCannonTarget(muzzle, forward, range, lookerGuid);
}

bool KX_VehicleSight::CannonSearchDue(float slice, float interval, float& hold, float& lastCheck, uint32_t& target) {
    // The call that ends the hold still returns false. With a hold of 3.0 and slices of 0.5, six
    // calls return false, the sixth also setting the target to 999, and the seventh is the first
    // to reach the interval test.
    if (hold > 0.0f) {
        hold -= slice;
        if (hold <= 0.0f) {
            hold = 0.0f;
            target = 999;
        }
        return false;
    }
    const float now = Tavik_Timers::s_fLocalScaledTime;
    if (now - lastCheck < interval) {
        return false;
    }
    lastCheck = now;
    return true;
}

void KX_VehicleSight::AimCannon(KX_Weapon& cannon, const Tavik_Vector_3& aim) {
    Tavik_Matrix_3x3 orientation;
    Tavik_Maths::OrientationFromDirection(orientation, aim);
    cannon.SetOrientation(orientation);
    cannon.RequestBurstFire();
}
