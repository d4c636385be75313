#include "engine/entity/Tavik_ClassifiedList_System.h"

void Tavik_ClassifiedList_System::Initialise() {}
void Tavik_ClassifiedList_System::Shutdown() {}
