// The game's choices for dynamic objects: by default they pass through non-solid polygons (0x0004)
// and through the game's own see-through-for-movement surfaces (0x1000).
#include "engine/physics/Tavik_Dynamic_Object.h"

uint16_t Tavik_Dynamic_Object::Project_GetDefaultIgnorePolyFlags() { return 0x1004u; }
