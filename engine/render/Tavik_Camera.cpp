#include "engine/render/Tavik_Camera.h"

float Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio = 4.0f / 3.0f;

void Tavik_Camera::SetToDefaults() {}
void Tavik_Camera::SetPhysicalScreenAspectRatio(float ratio) { s_fPhysicalScreenXOverYAspectRatio = ratio; }
