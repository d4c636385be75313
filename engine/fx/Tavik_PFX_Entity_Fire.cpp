#include "engine/fx/Tavik_PFX_Entity_Fire.h"

uint32_t Tavik_PFX_Entity_Fire::Create(const Tavik_Vector_3& /*position*/, uint32_t /*guid*/) { return 0; }
