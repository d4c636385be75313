// Where dynamic objects get their extents from.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Dynamic_Object;
class Tavik_Bounding_Box;
using Tavik_ExtentsHandler = bool (*)(Tavik_Dynamic_Object* object, Tavik_Bounding_Box* box);

class Tavik_Dynamic_Extents {
public:
    static void SetExtentsHandler(Tavik_ExtentsHandler handler);
};
