#include "game/player/KX_Player_Move_Mantel.h"

KX_Player_Move_Mantel::KX_Player_Move_Mantel(KX_Player_Movement_System* system) : KX_Player_Move(system, "Mantel") {}
