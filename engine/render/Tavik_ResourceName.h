// Checks on names that resource files hand the engine and that end up choosing a file on the disc
// (further resource files, textures, sounds). The disc already resolves names only inside its own
// folder; these checks refuse the forms that have no business in level data before anything is
// registered under them.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_ResourceName {
public:
    // Stored texture names carry a folder of eight characters and a separator in front.
    static constexpr uint32_t FOLDER_PREFIX_LENGTH = 9;

    // The name behind leading blanks and the nine-character folder prefix, or null when nothing would
    // be left (a shorter name is refused rather than read past).
    static const char* DropFolderPrefix(const char* pszName);

    // True for a relative disc name: not empty, no ".." component, no drive or device colon and, unless
    // bAllowRootSlash, no leading slash or backslash (texture names may start with one: they are always
    // looked up under the graphics folder).
    static bool IsConfined(const char* pszName, bool bAllowRootSlash);
};
