/*
 * Vets names from level data by scanning their characters alone, without touching the disc.
 * Nothing is copied: the pointer handed back lies inside the caller's string and is good only as
 * long as that string is.
 */
#include "engine/render/Tavik_ResourceName.h"

#include <cstring>

#include "engine/resource/Tavik_Chunk_Stream.h"

const char* Tavik_ResourceName::DropFolderPrefix(const char* pszName) {
    if (pszName == nullptr) {
        return nullptr;
    }
    while (*pszName == ' ') {
        ++pszName;
    }
    // Looks at each skipped byte for the terminator, so the later read at index 9 stays inside the
    // string: "textures/a" gives "a".
    for (uint32_t uIndex = 0; uIndex < FOLDER_PREFIX_LENGTH; ++uIndex) {
        if (pszName[uIndex] == '\0') {
            return nullptr;
        }
    }
    const char* pszRest = pszName + FOLDER_PREFIX_LENGTH;
    return *pszRest != '\0' ? pszRest : nullptr;
}

bool Tavik_ResourceName::IsConfined(const char* pszName, bool bAllowRootSlash) {
    if (pszName == nullptr || pszName[0] == '\0') {
        return false;
    }
    if (!bAllowRootSlash && (pszName[0] == '/' || pszName[0] == '\\')) {
        return false;
    }
    const char* pszComponent = pszName;
    for (const char* pszScan = pszName;; ++pszScan) {
        const char c = *pszScan;
        if (c == ':') {
            return false;
        }
        if (c == '/' || c == '\\' || c == '\0') {
            // Only a component of exactly two dots is refused: "a/../b" fails at its second slash,
            // while "a/..b" passes.
            if (pszScan - pszComponent == 2 && pszComponent[0] == '.' && pszComponent[1] == '.') {
                return false;
            }
            if (c == '\0') {
                return true;
            }
            pszComponent = pszScan + 1;
        }
    }
}
