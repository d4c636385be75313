#include "game/player/KX_Player_Move_UnpeekFiring.h"

KX_Player_Move_UnpeekFiring::KX_Player_Move_UnpeekFiring(KX_Player_Movement_System* system) : KX_Player_Move(system, "UnpeekFiring") {}
