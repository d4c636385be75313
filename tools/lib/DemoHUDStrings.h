// The demo disc's HUD texts in each of its languages: the hints of the hint table, the automatic hints
// and use prompts, the salvage and new-item messages, the selectors' item names, the multiplayer
// objective, the announcer's name and the bio-chip menu's petal labels.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tools {

class DemoHUDStrings {
public:
    // The texts by string id in the engine's language (french 1, spanish 4, american otherwise).
    static std::map<uint32_t, std::u16string> Strings(int32_t language);
};

}  // namespace tools
