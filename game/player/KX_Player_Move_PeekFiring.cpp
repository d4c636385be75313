#include "game/player/KX_Player_Move_PeekFiring.h"

KX_Player_Move_PeekFiring::KX_Player_Move_PeekFiring(KX_Player_Movement_System* system) : KX_Player_Move(system, "PeekFiring") {}
