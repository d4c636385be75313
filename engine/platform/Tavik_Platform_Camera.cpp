// The console half of the cameras: the clip planes that 3D drawing uses.
#include "engine/render/Tavik_Camera.h"

void Tavik_CameraData::Platform_InitialiseNearFarClip() {
    m_fFarClip = 3000.0f;
    m_fNearClip = 0.1f;
}
