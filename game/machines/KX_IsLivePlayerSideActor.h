// Whom a machine's guns may pick from the actors: those on the player's side, active and still alive.
#pragma once

class KX_ServerEntity_Actor;

// True for an active actor with health left whose character type falls in allegiance group 1 or 2 (the
// player's side); false for null.
bool KX_IsLivePlayerSideActor(const KX_ServerEntity_Actor* actor);
