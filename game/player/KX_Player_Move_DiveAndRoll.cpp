#include "game/player/KX_Player_Move_DiveAndRoll.h"

KX_Player_Move_DiveAndRoll::KX_Player_Move_DiveAndRoll(KX_Player_Movement_System* system) : KX_Player_Move(system, "DiveAndRoll") {}
