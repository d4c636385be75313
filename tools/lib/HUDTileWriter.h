// The demo disc's HUD tile set: one texture of plain shapes (the radar's disc, ring, north mark, dot,
// arrow and facing arc, the message box's frame pieces, a digit strip, the weapon box with its health bar,
// cross, rifle, frag and infinity icons, the reticle's circle and cross, a solid cell for the rest) and
// the 158 tiles the HUD draws, spread over the four HUD files as the game loads them:
// "graphics\HUD\HUD.tvkBE" (the texture and most tiles), "...\distort\distort.tvkBE" (the distorted
// forms), "...\sniper\sniper.tvkBE" (the scope) and "...\sniper\sniper2.tvkBE" (the Vizaz reticle).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/TplWriter.h"

namespace tools {

class HUDTileWriter {
public:
    static constexpr const char* kTextureName = "hud\\hud_tiles.tga";
    static constexpr uint32_t kTextureSize = 256;

    enum File : uint32_t { FILE_HUD = 0, FILE_DISTORT = 1, FILE_SNIPER = 2, FILE_SNIPER2 = 3, FILE_COUNT = 4 };

    // The disc name of a file ("graphics/HUD/HUD.tvkBE" and so on).
    static std::string FileName(File file);
    // Every tile of the set, in the HUD's table order, with the file it is stored in.
    static std::vector<std::pair<TileRecord, File>> Tiles();
    static TplImage MakeTexture();
    // The chunks of one file: the texture resource first in the HUD file, then its tiles.
    static void Chunks(ChunkWriter& writer, File file);
};

// Writes the four HUD files into the disc folder (plain storage).
bool WriteHUDTiles(const std::string& discFolder);

}  // namespace tools
