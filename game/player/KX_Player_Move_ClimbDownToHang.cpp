#include "game/player/KX_Player_Move_ClimbDownToHang.h"

KX_Player_Move_ClimbDownToHang::KX_Player_Move_ClimbDownToHang(KX_Player_Movement_System* system) : KX_Player_Move(system, "ClimbDownToHang") {}
