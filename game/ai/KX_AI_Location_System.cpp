#include "game/ai/KX_AI_Location_System.h"

void KX_AI_Location_System::Initialise() {}
