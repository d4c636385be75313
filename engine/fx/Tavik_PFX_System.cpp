#include "engine/fx/Tavik_PFX_System.h"

Tavik_PFX_Handler Tavik_PFX_System::s_xHandler;

Tavik_PFX_Entity_Effect* Tavik_PFX_Handler::GetEffect(uint32_t /*handle*/) const { return nullptr; }
void Tavik_PFX_System::ClearAllEffects() {}
