// The demo disc's front-end tile set "graphics\frontend\frames.tvkBE": one small texture of plain
// shapes (solid, edge bands, corners, the page frame's dark bands and inside, a track, an arrow half,
// tab pieces, key outlines) and the tiles the menu pages draw from it. The pages know most tiles only
// by their name hash; those tiles are named with a found name of that hash, so the lookup by hash
// reaches them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/TplWriter.h"

namespace tools {

struct FrontEndTile {
    uint32_t hash = 0;  // what the pages look the tile up by
    std::string name;   // a name with that hash
    uint32_t cell = 0;  // the picture's cell in the tile texture
};

class FrontEndTileWriter {
public:
    // The texture's name as the tiles give it (the resource is stored under "textures\" + this).
    static constexpr const char* kTextureName = "frontend\\menu_tiles.tga";
    static constexpr uint32_t kCellPixels = 16;
    static constexpr uint32_t kCellsPerRow = 8;

    // Every tile of the set with its name; the hash-only ones are named "fe_" + letters + ".tga".
    static const std::vector<FrontEndTile>& Tiles();
    static TplImage MakeTexture();
    // The texture resource and the tile chunk.
    static void Chunks(ChunkWriter& writer);
};

// Writes "graphics\frontend\frames.tvkBE" into the disc folder (plain storage).
bool WriteFrontEndTiles(const std::string& discFolder);

}  // namespace tools
