#include "game/fx/KX_ElectricArc_System.h"

void KX_ElectricArc_System::Initialise() {}
void KX_ElectricArc_System::Reset() {}
void KX_ElectricArc_System::Shutdown() {}
void KX_ElectricArc_System::Update() {}
