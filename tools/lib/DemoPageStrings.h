// The demo disc's texts of the pages a player opens in play and from the extras: the game-over titles,
// the multiplayer pause rows and their questions, the cheat names, the default profile names, the
// digipad's manufacture and upgrade items, and the few texts the front end asks for by a fixed id; and
// the demo level's objective texts, which live in a text page of their own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tools {

class DemoPageStrings {
public:
    // The localised text page the objective markers take their texts from.
    static constexpr uint32_t kObjectiveTextPage = 109815;

    // The pages' texts in a language (the engine's language numbers: 1 French, 4 Spanish, else American).
    static std::map<uint32_t, std::u16string> Strings(int32_t language);
    // The objective texts of the demo level, by the number its markers carry.
    static std::vector<std::u16string> ObjectiveStrings(int32_t language);
};

}  // namespace tools
