// The demo disc's multiplayer content: the demo hall as the first multiplayer map (its start points for
// two players, the characters' skins), the lobby's map picture, the front end's character models for
// the lobby's preview, and the multiplayer pages' texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/core/KX_NameIDs.h"
#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoMultiplayerNames {
    static constexpr const char* kMapFile = "envs/mp_01.wii";
    static constexpr const char* kMapEntityFile = "envs/mp_01.entBE";
    static constexpr const char* kMapPictureFile = "graphics/frontend/mplevel.tvkBE";
    static constexpr const char* kMapPicture = "\\levelshots\\mp01.bmp";
    static constexpr const char* kMapPictureTpl = "graphics/levelshots/mp01.tpl";
    static constexpr const char* kCharacterFile = "misc/FEChars.tvkBE";
    // The four characters' skins, the helmet character 1 wears (its model and its marker on the
    // character), and the preview's clips. Character 1's skin and the helmet are looked up by fixed ids
    // that are not the hashes of their names: they are written under found names with those hashes.
    static constexpr const char* kCharacterSkins[4] = {"tolvo_skirmer", nullptr, "GI_Dodeza", "GI_Dazidi"};
    static constexpr uint32_t kZoruSkinHash = KX_NameID::kGIZoru;
    static constexpr uint32_t kHelmetHash = KX_NameID::kZoru;
    // The name a character's skin is written under, and the helmet's.
    static std::string CharacterSkin(uint32_t character);
    static std::string Helmet();
    static constexpr const char* kIdle = "TolvoIdle";
    static constexpr const char* kHelmetRest = "standard_rest_anim";
    // The map's two start points: either side of the hall's middle, facing along it.
    static constexpr uint32_t kStartPointGuids[2] = {5000, 5001};
};

class DemoMultiplayerWriter {
public:
    // The multiplayer pages' texts in the language.
    static std::map<uint32_t, std::u16string> Strings(int32_t language);
    // The map's entities (its start points), in the map file and its separate entity file alike.
    static void AddMapEntities(ChunkWriter& chunks);
    // The skins of characters 1 to 3 and the helmet, on the player's skeleton, with the helmet's marker.
    static void AddCharacterSkins(ChunkWriter& chunks, bool withFrontEndClips);
    // Writes the map, its entity file, the map picture and the character file into the disc folder.
    static bool Write(const std::string& discFolder);
};

}  // namespace tools
