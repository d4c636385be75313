// The name hash by which textures, shapes, animations, sounds, environments and templates are found.
// Case and the kind of slash do not matter: "Graphics\Wall" and "graphics/wall" hash alike.
#pragma once

#include "engine/core/Tavik_Base.h"

// h = h * 31 + c over the name's bytes taken as signed 8-bit values, with A-Z folded to a-z and '\'
// read as '/'. A null name hashes to 0.
uint32_t Tavik_GetHashID(const char* pszName);

// The same over the part of the name before its last '.' (wherever that dot is, even in a directory
// name); a name without a dot is hashed whole.
uint32_t Tavik_GetHashID_IgnoreExtension(const char* pszName);
