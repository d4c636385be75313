#include "game/player/KX_Player_Move_BlindFire.h"

KX_Player_Move_BlindFire::KX_Player_Move_BlindFire(KX_Player_Movement_System* system) : KX_Player_Move(system, "BlindFire") {}
