/*
 * Rules out null, inactive and dead actors first, then maps the character type to its allegiance
 * group and accepts two of the groups.
 */
#include "game/machines/KX_IsLivePlayerSideActor.h"

#include <cstdint>

#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Tactical_System.h"

bool KX_IsLivePlayerSideActor(const KX_ServerEntity_Actor* actor) {
    if (actor == nullptr || !actor->IsActive() || actor->GetHealth() <= 0.0f) {
        return false;
    }
    const int32_t group = KX_AI_Tactical_System::CharTypeToAllegiance(actor->GetCharType());
    return group == 1 || group == 2;
}
