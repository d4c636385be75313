/*
 * Defines the shared up vector, one unit along negative y.
 */
#include "game/ai/KX_AI_Constants.h"

const Tavik_Vector_3 KX_AI_Constants::xUp(0.0f, -1.0f, 0.0f);
