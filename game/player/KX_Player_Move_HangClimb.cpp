#include "game/player/KX_Player_Move_HangClimb.h"

KX_Player_Move_HangClimb::KX_Player_Move_HangClimb(KX_Player_Movement_System* system) : KX_Player_Move(system, "HangClimb") {}
