#include "game/player/KX_GameCamera.h"

float KX_GameCamera::GetStandardFOV() { return 0.0f; }
