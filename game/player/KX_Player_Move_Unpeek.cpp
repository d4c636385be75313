#include "game/player/KX_Player_Move_Unpeek.h"

KX_Player_Move_Unpeek::KX_Player_Move_Unpeek(KX_Player_Movement_System* system) : KX_Player_Move(system, "Unpeek") {}
