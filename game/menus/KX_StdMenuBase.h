// The base of the standard menu pages. Not built yet: a shell with its real name that keeps what the
// front-end driver reads from it.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_StdMenuBase {
public:
    // The standard pages' drawing at the end of the frame, after every layer.
    static bool RenderEnd();

    // A settings page holds changes that are not accepted yet.
    static bool s_bChanged;
};
