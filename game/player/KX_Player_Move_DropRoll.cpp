#include "game/player/KX_Player_Move_DropRoll.h"

KX_Player_Move_DropRoll::KX_Player_Move_DropRoll(KX_Player_Movement_System* system) : KX_Player_Move(system, "DropRoll") {}
