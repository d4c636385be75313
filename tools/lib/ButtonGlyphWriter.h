// The demo disc's button glyphs "graphics\buttons.tvkBE": one texture of small pictures and a tile for
// each character that texts draw as a picture: the controller's buttons, pad and stick, the
// communicator and connection marks, the weapon and item icons, the encyclopaedia's page marks and the
// lobby's key and ready marks. The tiles are named as the game's glyph table names them, and each is 16
// pixels square, the menu font's height.
#pragma once

#include <string>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/IconCanvas.h"

namespace tools {

class ButtonGlyphWriter {
public:
    // The texture's name as the tiles give it (the resource is stored under "textures\" + this).
    static constexpr const char* kTextureName = "frontend\\buttons.tga";
    static constexpr uint32_t kGlyphPixels = 16;

    static const std::vector<IconSheetEntry>& Glyphs();
    static IconSheet MakeSheet();
    // The texture resource and the tile chunk.
    static void Chunks(ChunkWriter& writer);
};

// Writes "graphics\buttons.tvkBE" into the disc folder (plain storage).
bool WriteButtonGlyphs(const std::string& discFolder);

}  // namespace tools
