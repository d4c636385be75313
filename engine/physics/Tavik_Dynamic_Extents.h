// Where dynamic objects get their collision boxes from: the game installs a handler that answers per
// predefined box index, shape and entity; without one every request gets the default standing box.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/physics/Tavik_Collision_Box.h"

// (predefined box index, shape name hash, entity GUID) → a collision object that lives as long as the
// level; never null from the game's handler (a null answer is taken as the default box).
using Tavik_ExtentsHandler = const Tavik_Collision_Object* (*)(int32_t iIndex, uint32_t uShapeHash, uint32_t uGuid);

// A standing figure 1.8 tall with its feet at the origin (+y points down).
extern const Tavik_Collision_Box g_xDefaultBox;
// The third-person camera's box.
extern const Tavik_Collision_Box g_xCameraCollBox;

class Tavik_Dynamic_Extents {
public:
    static void SetExtentsHandler(Tavik_ExtentsHandler pfnHandler);
    static const Tavik_Collision_Object* GetCollisionObject(int32_t iIndex, uint32_t uShapeHash, uint32_t uGuid);
    static const Tavik_Collision_Object* GetDefaultBox();

    static Tavik_ExtentsHandler s_pfnProjectHandler;
};
