#include "engine/animation/Tavik_Hierarchy_System.h"

bool Tavik_Hierarchy_System::s_bJustRenderForCurCam = false;

