// The demo disc's front-end pictures: the start-up logo's resource file "graphics\Quorvane.tvkBE" (its
// texture is known to the logo page only by a name hash), the loading screens' pictures (the world map,
// one local map per story level, the overlay, the front-end, multiplayer and legal pictures), the
// particle sheet whose soft dot draws the route, and the level page's campaign map and level pictures.
// Small pictures: the screens stretch them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/TplWriter.h"

namespace tools {

struct FrontEndPicture {
    std::string discName;  // e.g. "graphics/frontend/worldmap.tpl"
    std::vector<uint8_t> bytes;
};

// The name hash the logo page finds its picture by, and the texture name found for it.
constexpr uint32_t kLogoTextureHash = 0x3E0339F7u;
std::string LogoTextureName();

std::vector<FrontEndPicture> MakeFrontEndPictures();

// The level page's campaign map ("\frontend\lvl_map.tga", read from its picture file) and its pictures
// of the thirteen story levels: "graphics\frontend\levels.tvkBE" names them "\LevelShots\01.bmp" to
// "\LevelShots\13.bmp", and each one's texels are in its picture file.
constexpr const char* kCampaignMapFile = "graphics/frontend/lvl_map.tpl";
constexpr const char* kLevelShotsFile = "graphics/frontend/levels.tvkBE";
std::string LevelShotName(uint32_t level);  // level 1 to 13
std::string LevelShotFile(uint32_t level);

// The menus' pointer, "\frontend\wii\pointer.tga" in the start-up resource file "graphics\gfx.tvkBE"
// (the menu input finds it by the hash of that name without the extension): an aiming ring with a
// dark rim and a centre dot, open in the middle so that the label under it stays readable.
// The save banner's pictures that the console's data screen shows beside the game's save data:
// "graphics/nand_banner.tpl" (192 x 64) and "graphics/nand_icon.tpl" (48 x 48), both RGB5A3 as the
// banner file stores them.
TplImage MakeSaveBanner();
TplImage MakeSaveIcon();

constexpr const char* kPointerTextureName = "\\frontend\\wii\\pointer.tga";
TplImage MakePointer();

// Writes the pictures, the logo's resource file and the pointer's into the disc folder.
bool WriteFrontEndPictures(const std::string& discFolder);

}  // namespace tools
