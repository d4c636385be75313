#include "engine/render/Tavik_Shadow_System.h"

void Tavik_Shadow_System::Render() {}
