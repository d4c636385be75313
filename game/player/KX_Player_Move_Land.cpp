#include "game/player/KX_Player_Move_Land.h"

KX_Player_Move_Land::KX_Player_Move_Land(KX_Player_Movement_System* system) : KX_Player_Move(system, "Land") {}
