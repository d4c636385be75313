#include "game/player/KX_Player_Move_UnBlindFire.h"

KX_Player_Move_UnBlindFire::KX_Player_Move_UnBlindFire(KX_Player_Movement_System* system) : KX_Player_Move(system, "UnBlindFire") {}
