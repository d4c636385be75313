#include "game/core/KX_PlayerActors.h"

#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ServerEntity_StartPoint.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_ServerActor_Player.h"

namespace {

constexpr uint32_t kGuidNone = 999;

// A multiplayer player enters play through the respawn: dead, wearing his character's skin.
void MakeReadyForRespawn(KX_ServerActor_Player& player, float restoreHealth, int32_t mpCharacter) {
    player.SetRespawnHealth(restoreHealth);
    player.MakeDeadByMessage(nullptr);
    player.SetHealth(0.0f);
    player.SetSkin(KX_GameRules::GetCharacterSkin(mpCharacter));
}

}  // namespace

void KX_PlayerActors::GetLocalPlayer(uint32_t index, uint32_t& guid, float& health) {
    const KX_ClientActor_Player* const player = KX_Game_Core::GetLocalPlayerByIdx(index);
    guid = player != nullptr ? player->GetGUID() : kGuidNone;
    health = player != nullptr ? player->GetHealth() : 0.0f;
}

float KX_PlayerActors::GetMaximumHealth() {
    if (KX_Settings::s_eGameType != 0) {
        return kMultiplayerHealth;
    }
    // A story player's maximum grows with the profile; the local players' own maximum is the bound.
    float maximum = kInitialMaxHealth;
    for (uint32_t index = 0; index < KX_Settings::kMaxLocalPlayers; ++index) {
        const KX_ClientActor_Player* const player = KX_Game_Core::GetLocalPlayerByIdx(index);
        if (player != nullptr && player->m_fMaxHealth > maximum) {
            maximum = player->m_fMaxHealth;
        }
    }
    return maximum;
}

KX_ServerActor_Player* KX_PlayerActors::CreateServerPlayer(uint32_t guid) {
    // The start point chosen for the player comes first, in every kind of game: a multiplayer player who
    // joins or is rebuilt after a restart waits for his respawn where the level lets players start, not at
    // the level's first start position. Then the environment's start position 0; a level with neither
    // starts the player at the origin, facing along the identity orientation.
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    const Tavik_Environment* const environment = Tavik_Environment_System::s_pxCurrentEnvironment;
    const KX_ServerEntity_StartPoint* const startPoint = KX_ServerEntity_StartPoint::GetValidStartPoint(guid);
    bool crouched = false;
    if (startPoint != nullptr) {
        position = startPoint->GetPosition();
        orientation = startPoint->GetOrientation();
        crouched = startPoint->IsCrouched();
    } else if (environment != nullptr && environment->GetStartPosition(0) != nullptr) {
        position = *environment->GetStartPosition(0);
        orientation = *environment->GetStartOrientation(0);
    }
    return KX_ServerActor_Player::Create(guid, position, orientation, crouched);
}

KX_ServerActor_Player* KX_PlayerActors::JoinServerPlayer(uint32_t guid, float health, int32_t mpCharacter,
                                                         bool multiplayer) {
    KX_ServerActor_Player* player = KX_ServerActor_Player::FindLive(guid);
    if (player == nullptr) {
        player = CreateServerPlayer(guid);
    }
    if (player == nullptr) {
        return nullptr;
    }
    if (!multiplayer) {
        player->SetRespawnHealth(health);
        player->SetHealth(health);
    } else {
        MakeReadyForRespawn(*player, health, mpCharacter);
    }
    return player;
}

void KX_PlayerActors::RecreateServerPlayers() {
    if (KX_Settings::s_eGameType != 0) {
        // The score table's players come back dead, to enter play through the respawn, in the skin of the
        // character they joined with.
        for (uint32_t index = 0; index < KX_MP_Scoring::GetNumberOfPlayers(); ++index) {
            const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfoByIndex(index);
            const uint32_t guid = info != nullptr ? info->GetPlayerId() : kGuidNone;
            if (guid == kGuidNone || KX_ServerActor_Player::FindLive(guid) != nullptr) {
                continue;
            }
            KX_ServerActor_Player* const player = CreateServerPlayer(guid);
            if (player != nullptr) {
                MakeReadyForRespawn(*player, kMultiplayerHealth, info->m_eCharacter);
            }
        }
        return;
    }
    for (uint32_t index = 0; index < KX_Settings::s_uNumberOfLocalPlayers && index < KX_Settings::kMaxLocalPlayers;
         ++index) {
        const KX_ClientActor_Player* const client = KX_Game_Core::GetLocalPlayerByIdx(index);
        const uint32_t guid = client != nullptr ? client->GetGUID() : kGuidNone;
        if (guid == kGuidNone || KX_ServerActor_Player::FindLive(guid) != nullptr) {
            continue;
        }
        KX_ServerActor_Player* const player = CreateServerPlayer(guid);
        if (player != nullptr) {
            const float health = client != nullptr ? client->GetHealth() : kInitialMaxHealth;
            player->SetRespawnHealth(health);
            player->SetHealth(health);
        }
    }
}

void KX_PlayerActors::MakeAllPlayersDeadForMultiplayer(bool server) {
    if (server) {
        Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::GetList(), false);
        for (; !iterator.Done(); iterator.Next(false)) {
            if (iterator.GetCurrent() != nullptr) {
                iterator.GetCurrent()->MakeDeadByMessage(nullptr);
            }
        }
    }
    // Every machine forces its player characters dead, the local players and the others' alike.
    Tavik_Hashed_List_It<KX_ClientEntity_Actor> iterator(KX_ClientEntity_Actor::s_xList, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        if (auto* const character = dynamic_cast<KX_ClientActor_Tolvo*>(iterator.GetCurrent())) {
            character->ForceDeadForMultiplayer();
        }
    }
}
