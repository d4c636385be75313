// Finds a short name with a given name hash (h = h * 31 + c over the lower-cased bytes, the engine's
// resource-name hash), so that data known to the program only by a hash can be given a name that
// reaches it: the name is the prefix, a few lower-case letters and the suffix.
//
//     const std::string name = tools::NameForHash(0x67C6D900, "fe_", ".tga");
//     // Tavik_GetHashID(name.c_str()) == 0x67C6D900
#pragma once

#include <cstdint>
#include <string>

namespace tools {

// The engine's name hash of a name (A-Z folded to a-z, backslash counted as '/').
uint32_t HashOfName(const std::string& name);

// The shortest name prefix + letters + suffix whose hash is the given one, with at most maxLetters
// lower-case letters (at most 8); among names of that length, the first in alphabetical order. The
// search meets in the middle, so eight letters cost two tables of 26^4 entries. Empty when no name of
// that shape has the hash.
std::string NameForHash(uint32_t hash, const std::string& prefix, const std::string& suffix, uint32_t maxLetters = 8);

}  // namespace tools
