#include "game/player/KX_Player_Move_DoorwaySkip.h"

KX_Player_Move_DoorwaySkip::KX_Player_Move_DoorwaySkip(KX_Player_Movement_System* system) : KX_Player_Move(system, "DoorwaySkip") {}
