// Where the game flow meets the players' characters: the local players' client actors that a join
// request describes, and the server players that a join or an entity-file reload puts into the level.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_ServerActor_Player;

class KX_PlayerActors {
public:
    // The health a player has before any profile or set-up raises it.
    static constexpr float kInitialMaxHealth = 100.0f;
    // Every player's health in a multiplayer game.
    static constexpr float kMultiplayerHealth = 125.0f;

    // Local player `index`'s client actor: its GUID (999 when there is none) and health.
    static void GetLocalPlayer(uint32_t index, uint32_t& guid, float& health);
    // The most health a joining player may bring.
    static float GetMaximumHealth();
    // Finds or creates the server player for a join: health, death and skin as the game type wants.
    static KX_ServerActor_Player* JoinServerPlayer(uint32_t guid, float health, int32_t mpCharacter, bool multiplayer);
    // Creates the server player at a valid start point, else at the origin.
    static KX_ServerActor_Player* CreateServerPlayer(uint32_t guid);
    // After an entity-file reload: recreates the server players the file does not hold.
    static void RecreateServerPlayers();
    // The server players (on the server) and then every player character's client actor.
    static void MakeAllPlayersDeadForMultiplayer(bool server);
};
