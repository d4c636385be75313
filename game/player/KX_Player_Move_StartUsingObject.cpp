#include "game/player/KX_Player_Move_StartUsingObject.h"

KX_Player_Move_StartUsingObject::KX_Player_Move_StartUsingObject(KX_Player_Movement_System* system) : KX_Player_Move(system, "StartUsingObject") {}
