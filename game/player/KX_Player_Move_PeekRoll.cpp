#include "game/player/KX_Player_Move_PeekRoll.h"

KX_Player_Move_PeekRoll::KX_Player_Move_PeekRoll(KX_Player_Movement_System* system) : KX_Player_Move(system, "PeekRoll") {}
