#include "game/player/KX_Player_Move_StartClimbDownToHang.h"

KX_Player_Move_StartClimbDownToHang::KX_Player_Move_StartClimbDownToHang(KX_Player_Movement_System* system) : KX_Player_Move(system, "StartClimbDownToHang") {}
