#include "game/weapons/KX_Upgradeable_Object.h"

void KX_Upgradeable_Object::Initialise() {}
