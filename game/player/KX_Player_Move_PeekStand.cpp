#include "game/player/KX_Player_Move_PeekStand.h"

KX_Player_Move_PeekStand::KX_Player_Move_PeekStand(KX_Player_Movement_System* system) : KX_Player_Move(system, "PeekStand") {}
