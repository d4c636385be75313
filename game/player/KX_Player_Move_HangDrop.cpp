#include "game/player/KX_Player_Move_HangDrop.h"

KX_Player_Move_HangDrop::KX_Player_Move_HangDrop(KX_Player_Movement_System* system) : KX_Player_Move(system, "HangDrop") {}
