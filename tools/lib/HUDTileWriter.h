// The demo disc's HUD tile set: a picture for each of the 158 tiles the HUD draws (and the multiplayer
// player marker, which the HUD finds by hash alone), packed without overlap onto two small grey-and-alpha
// textures, and spread over the four HUD files as the game loads them: "graphics\HUD\HUD.tvkBE" (the main
// texture and most tiles), "...\distort\distort.tvkBE" (the forms an EMP shows), "...\sniper\sniper.tvkBE"
// (the scope texture and its tiles) and "...\sniper\sniper2.tvkBE" (the Vizaz reticle). The HUD tints
// every tile, so the pictures are white shapes with alpha; darker greys stay dark under any tint.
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
    // The two textures: the main sheet and the sniper scope's, which holds the large scope pieces.
    enum Sheet : uint32_t { SHEET_MAIN = 0, SHEET_SCOPE = 1, SHEET_COUNT = 2 };
    static constexpr const char* kTextureName = "hud\\hud_tiles.tga";
    static constexpr const char* kScopeTextureName = "hud\\hud_scope.tga";
    static constexpr uint32_t kMainWidth = 512;
    static constexpr uint32_t kMainHeight = 512;
    static constexpr uint32_t kScopeWidth = 512;
    static constexpr uint32_t kScopeHeight = 512;

    enum File : uint32_t { FILE_HUD = 0, FILE_DISTORT = 1, FILE_SNIPER = 2, FILE_SNIPER2 = 3, FILE_COUNT = 4 };

    // The tile the multiplayer HUD puts over other players: a name of this set's own, chosen so that it
    // carries the hash the HUD looks the marker up by.
    static constexpr const char* kPlayerMarkerTileName = "player_marker_btcxztwd.tga";

    // A tile's place: its sheet and its rectangle there in texels.
    struct Placement {
        std::string name;
        File file;
        Sheet sheet;
        uint32_t x, y, width, height;
    };

    // The disc name of a file ("graphics/HUD/HUD.tvkBE" and so on).
    static std::string FileName(File file);
    // Every tile of the set: the HUD's 158 in its table order, then the player marker.
    static std::vector<Placement> Layout();
    // Every tile of the set as its record, with the file it is stored in.
    static std::vector<std::pair<TileRecord, File>> Tiles();
    // A sheet's picture as RGBA8 texels; the files store it as grey and alpha.
    static TplImage MakeTexture(Sheet sheet = SHEET_MAIN);
    // The chunks of one file: the texture resource first in the HUD and sniper files, then the tiles.
    static void Chunks(ChunkWriter& writer, File file);
};

// Writes the four HUD files into the disc folder (plain storage).
bool WriteHUDTiles(const std::string& discFolder);

}  // namespace tools
