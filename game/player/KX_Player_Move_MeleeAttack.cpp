#include "game/player/KX_Player_Move_MeleeAttack.h"

KX_Player_Move_MeleeAttack::KX_Player_Move_MeleeAttack(KX_Player_Movement_System* system) : KX_Player_Move(system, "MeleeAttack") {}
