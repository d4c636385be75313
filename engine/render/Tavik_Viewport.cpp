/*
 * Starting values for a 640 by 480 picture, centred at 320, 240.
 */
#include "engine/render/Tavik_Viewport.h"

int32_t Tavik_Viewport::Width = 640;
int32_t Tavik_Viewport::Height = 480;
float Tavik_Viewport::CentreX = 320.0f;
float Tavik_Viewport::CentreY = 240.0f;
