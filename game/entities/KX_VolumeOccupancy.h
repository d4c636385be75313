// Who stands in a volume trigger's volumes: the player, decoy and NPC walks that the game's advanced and
// counted volume triggers share. `inside(position)` is the trigger's own containment test.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/player/KX_ServerActor_Player.h"

namespace KX_VolumeOccupancy {

// The trigger's game flags: dead players and NPCs, and NPCs that are not active, do not count.
constexpr uint32_t kFlagLivingOnly = 0x80000000u;

// Counts the live players (in decoy mode or not, as asked) inside, alive ones only when livingOnly;
// stops at the first when firstOnly.
template <class Inside>
uint32_t CountPlayers(Inside inside, bool decoys, bool livingOnly, bool firstOnly) {
    uint32_t count = 0;
    Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::s_xList, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        const KX_ServerActor_Player* const player = iterator.GetCurrent();
        if (player == nullptr || player->IsDestroyed() || player->IsHoloDecoy() != decoys) {
            continue;
        }
        if (livingOnly && player->GetHealth() <= 0.0f) {
            continue;
        }
        if (inside(player->GetPosition())) {
            ++count;
            if (firstOnly) {
                break;
            }
        }
    }
    return count;
}

// Counts the NPCs inside; with livingOnly only active, living ones count.
template <class Inside>
uint32_t CountNPCs(Inside inside, bool livingOnly, bool firstOnly) {
    uint32_t count = 0;
    Tavik_Hashed_List_It<KX_ServerActor_NPC> iterator(KX_ServerActor_NPC::s_xList, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        const KX_ServerActor_NPC* const npc = iterator.GetCurrent();
        if (npc == nullptr || npc->IsDestroyed()) {
            continue;
        }
        if (livingOnly && (!npc->IsActive() || npc->GetHealth() <= 0.0f)) {
            continue;
        }
        if (inside(npc->GetPosition())) {
            ++count;
            if (firstOnly) {
                break;
            }
        }
    }
    return count;
}

// Whether every player is inside, in person and (with livingOnly) alive; true with no players at all.
template <class Inside>
bool AllPlayersInside(Inside inside, bool livingOnly) {
    Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::s_xList, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        const KX_ServerActor_Player* const player = iterator.GetCurrent();
        if (player == nullptr || player->IsDestroyed()) {
            continue;
        }
        if ((livingOnly && player->GetHealth() <= 0.0f) || player->IsHoloDecoy() || !inside(player->GetPosition())) {
            return false;
        }
    }
    return true;
}

}  // namespace KX_VolumeOccupancy
