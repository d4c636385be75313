#include "game/player/KX_Player_Move_ShootVizaz.h"

KX_Player_Move_ShootVizaz::KX_Player_Move_ShootVizaz(KX_Player_Movement_System* system) : KX_Player_Move(system, "ShootVizaz") {}
