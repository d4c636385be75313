// The demo disc's pictures for marks painted onto the level: the characters' soft shadow and the decal
// textures (bullet hole; a sheet with blood and scorch marks; a footprint). Decal pictures are neutral
// grey where they leave the surface as it is, since decals multiply the surface by twice their colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct MarkTexture {
    std::string discName;  // e.g. "graphics/graphicnovel/shadow.tpl"
    std::vector<uint8_t> bytes;
};

std::vector<MarkTexture> MakeMarkTextures();

}  // namespace tools
