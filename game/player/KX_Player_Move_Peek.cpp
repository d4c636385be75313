#include "game/player/KX_Player_Move_Peek.h"

KX_Player_Move_Peek::KX_Player_Move_Peek(KX_Player_Movement_System* system) : KX_Player_Move(system, "Peek") {}
