#include "game/player/KX_Player_Move_StartShootVizaz.h"

KX_Player_Move_StartShootVizaz::KX_Player_Move_StartShootVizaz(KX_Player_Movement_System* system) : KX_Player_Move(system, "StartShootVizaz") {}
