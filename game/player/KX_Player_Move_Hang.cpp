#include "game/player/KX_Player_Move_Hang.h"

KX_Player_Move_Hang::KX_Player_Move_Hang(KX_Player_Movement_System* system) : KX_Player_Move(system, "Hang") {}
