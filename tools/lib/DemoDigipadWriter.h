// The demo disc's content for the digipad: "graphics\frontend\digi_icons.tvkBE", loaded at start-up
// with the front end's tiles, holds the manufacture and upgrade items' icons (tiles the pages know only
// by name hash, written under found names) and the demo level's map picture; the level's HUD-map chunk
// places that picture over the hall and its side room, north up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/IconCanvas.h"

namespace tools {

struct DemoDigipadNames {
    static constexpr const char* kFile = "graphics/frontend/digi_icons.tvkBE";
    static constexpr const char* kIconTexture = "frontend\\digi_icons.tga";
    static constexpr const char* kMapTexture = "frontend\\digimap_level_01.tga";
    static constexpr const char* kMapTile = "digimap_level_01.tga";
};

class DemoDigipadWriter {
public:
    // The world point at the map picture's centre and the world extents (along x, along z) the picture
    // covers: the hall (20 by 20 round the origin), the side room to its east and the ground round them,
    // with the objective beyond the hall's north wall; the extents keep the proportions of the map's
    // place on the page, so a metre is as long across as up.
    static constexpr std::array<float, 3> kMapOrigin = {5.0f, 0.0f, 0.0f};
    static constexpr float kMapWidth = 60.0f;
    static constexpr float kMapDepth = 28.0f;
    // Texels of the map picture per metre.
    static constexpr uint32_t kMapTexelsPerMetre = 4;

    // The items' icons: one for each tile name hash the manufacture cells and the upgrade records ask
    // for, under a found name with that hash.
    static const std::vector<IconSheetEntry>& Icons();
    static TplImage MakeMapPicture();
    // The HUD-map chunk of the demo level.
    static void AddLevelMap(ChunkWriter& chunks);
    // The icon file's chunks: both textures and their tiles.
    static void IconFileChunks(ChunkWriter& writer);
    static bool Write(const std::string& discFolder);
};

}  // namespace tools
