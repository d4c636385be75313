#include "engine/entity/Tavik_StaticMessage_System.h"

void Tavik_StaticMessage_System::Initialise() {}
void Tavik_StaticMessage_System::Shutdown() {}
void Tavik_StaticMessage_System::Reset() {}
