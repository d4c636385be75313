// The demo disc's pictures of the throw's aim arc: a grenade's and a micro mine's ribbon texture, bright
// along the middle and fading to the edges, with soft bands along the ribbon that the arc scrolls outwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct AimArcTexture {
    std::string discName;  // e.g. "graphics/specialfx/grenade_arc.tpl"
    std::vector<uint8_t> bytes;
};

std::vector<AimArcTexture> MakeAimArcTextures();

}  // namespace tools
