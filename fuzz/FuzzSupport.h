// What every fuzz target shares: a quiet console, and the seed mode. Run with "--write-seeds DIR" a
// target writes the inputs its writers make into DIR (the corpus it starts from) and exits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Seeds = std::vector<std::vector<uint8_t>>;

// Defined by each target: its seed inputs, made by the tools/ writers.
Seeds MakeSeeds();

// Silences the console's reports; call once from the target's initialiser.
void Quiet();

}  // namespace fuzz
