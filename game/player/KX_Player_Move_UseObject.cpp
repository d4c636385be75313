#include "game/player/KX_Player_Move_UseObject.h"

KX_Player_Move_UseObject::KX_Player_Move_UseObject(KX_Player_Movement_System* system) : KX_Player_Move(system, "UseObject") {}
