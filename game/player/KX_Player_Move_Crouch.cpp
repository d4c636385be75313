#include "game/player/KX_Player_Move_Crouch.h"

KX_Player_Move_Crouch::KX_Player_Move_Crouch(KX_Player_Movement_System* system) : KX_Player_Move(system, "Crouch") {}
