#include "game/player/KX_Player_Move_GrenadeBlindFire.h"

KX_Player_Move_GrenadeBlindFire::KX_Player_Move_GrenadeBlindFire(KX_Player_Movement_System* system) : KX_Player_Move(system, "GrenadeBlindFire") {}
