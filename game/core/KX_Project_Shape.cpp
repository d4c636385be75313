// The game's side of shapes: an instance draws through the console's shape renderer unchanged.
#include "engine/render/Tavik_Shape_System.h"

void Tavik_Shape::Project_Render(const Tavik_Shape_Instance* pxInstance, uint32_t uPackedColour, uint32_t uCameraMask) {
    Platform_Render(pxInstance, uPackedColour, uCameraMask);
}
