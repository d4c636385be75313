#include "game/player/KX_Player_Move_PeekGrenade.h"

KX_Player_Move_PeekGrenade::KX_Player_Move_PeekGrenade(KX_Player_Movement_System* system) : KX_Player_Move(system, "PeekGrenade") {}
