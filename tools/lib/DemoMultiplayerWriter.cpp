#include "tools/lib/DemoMultiplayerWriter.h"

#include "tools/lib/DemoString.h"

#include <filesystem>
#include <fstream>

#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/LevelLogicRecordWriter.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/SkeletalChunkWriter.h"
#include "tools/lib/SkinnedMeshWriter.h"
#include "tools/lib/TextFileWriter.h"
#include "tools/lib/TplWriter.h"

namespace tools {

namespace {

constexpr uint16_t kStartPointType = 41;
// The characters' armour colours (characters 1 to 3; the player's own skin is the showcase's).
constexpr std::array<uint8_t, 4> kArmour[4] = {
    {55, 70, 110, 255}, {120, 60, 40, 255}, {60, 110, 60, 255}, {110, 100, 50, 255}};
constexpr std::array<uint8_t, 4> kHelmetColour = {210, 190, 70, 255};

// The texts of the player count, multiplayer, lobby, scores and game-over pages.
constexpr DemoString kStrings[] = {
    {61, u"Split screen", u"\u00C9cran partag\u00E9", u"Pantalla dividida"},
    {63, u"Multiplayer", u"Multijoueur", u"Multijugador"},
    {319, u"Network game", u"Partie en r\u00E9seau", u"Partida en red"},
    {366, u"1 player", u"1 joueur", u"1 jugador"},
    {320, u"2 players", u"2 joueurs", u"2 jugadores"},
    {321, u"3 players", u"3 joueurs", u"3 jugadores"},
    {322, u"4 players", u"4 joueurs", u"4 jugadores"},
    {299, u"Start", u"Commencer", u"Empezar"},
    {305, u"Scores", u"Scores", u"Puntuaciones"},
    {306, u"Player", u"Joueur", u"Jugador"},
    {309, u"Score", u"Score", u"Puntos"},
    {311, u"Players", u"Joueurs", u"Jugadores"},
    {312, u"Time limit", u"Limite de temps", u"L\u00EDmite de tiempo"},
    {313, u"Friendly fire", u"Tir ami", u"Fuego amigo"},
    {315, u"Lives", u"Vies", u"Vidas"},
    {316, u"min", u"min", u"min"},
    {317, u"No limit", u"Sans limite", u"Sin l\u00EDmite"},
    {323, u"Remove this player from the game?", u"Retirer ce joueur de la partie ?", u"\u00BFQuitar a este jugador?"},
    {364, u"Starting the game...", u"La partie commence...", u"Empieza la partida..."},
    {365, u"Joined. Waiting for the host...", u"Connect\u00E9. En attente de l'h\u00F4te...",
     u"Conectado. Esperando al anfitri\u00F3n..."},
    {617, u"You have left the game.", u"Vous avez quitt\u00E9 la partie.", u"Has salido de la partida."},
    {618, u"Map", u"Carte", u"Mapa"},
    {619, u"The Hall", u"La Salle", u"La Sala"},
    {620, u"The Yards", u"Les Chantiers", u"Los Astilleros"},
    {621, u"The Docks", u"Les Docks", u"Los Muelles"},
    {622, u"The Keep", u"Le Donjon", u"La Torre"},
    {623, u"The Pass", u"Le Col", u"El Paso"},
    {917, u"Progressive", u"Progressif", u"Progresivo"},
    {918, u"Stronghold", u"Forteresse", u"Fortaleza"},
    {919, u"Map type", u"Type de carte", u"Tipo de mapa"},
    {50, u"Mirror world", u"Monde miroir", u"Mundo espejo"},
    {434, u"Tolvo", u"Tolvo", u"Tolvo"},
    {435, u"Zoru", u"Zoru", u"Zoru"},
    {436, u"Dodeza", u"Dodeza", u"Dodeza"},
    {437, u"Dazidi", u"Dazidi", u"Dazidi"},
    {440, u"Scope", u"Lunette", u"Mira"},
    {441, u"Inventory", u"Inventaire", u"Inventario"},
    // The underslung weapon's label and names share a line of the players tab's right column with two
    // blanks' room at least between them: a short label in French and Spanish ("lanceur": the launcher
    // under the rifle, whose kills the players tab counts as the launcher's; "auxiliar": the weapon beside
    // the rifle), a short name in English.
    {443, u"Underslung", u"Lanceur", u"Auxiliar"},
    {444, u"None", u"Aucun", u"Ninguno"},
    {445, u"Basic", u"Simple", u"B\u00E1sico"},
    {446, u"Good", u"Bon", u"Bueno"},
    {447, u"Advanced", u"Avanc\u00E9", u"Avanzado"},
    {448, u"Expert", u"Expert", u"Experto"},
    {452, u"Radar", u"Radar", u"Radar"},
    {453, u"Short range", u"Courte port\u00E9e", u"Corto alcance"},
    {454, u"Long range", u"Longue port\u00E9e", u"Largo alcance"},
    {458, u"Special", u"Sp\u00E9cial", u"Especial"},
    {684, u"Decoy", u"Leurre", u"Se\u00F1uelo"},
    {456, u"Heavy armour", u"Armure lourde", u"Armadura pesada"},
    {685, u"Fast healing", u"Soins rapides", u"Curaci\u00F3n r\u00E1pida"},
    {457, u"Silent step", u"Pas silencieux", u"Paso silencioso"},
    {459, u"Grenade gun", u"Lance-grenades", u"Lanzagranadas"},
    {460, u"Mine layer", u"Lance-mines", u"Lanzaminas"},
    {461, u"Flamer", u"Lance-flammes", u"Lanzallamas"},
    {462, u"Shock gun", u"Canon \u00E0 choc", u"Aturdidor"},
    {463, u"Character", u"Personnage", u"Personaje"},
    {601, u"Chat", u"Discussion", u"Charla"},
    // Short enough in each language for the lobby's four tab titles to fit its strip at full size: titles
    // drawn smaller to fit come out soft, under 3:1 in 16:9 ("Opciones de juego" did).
    {602, u"Game options", u"Options de jeu", u"Ajustes de juego"},
    {625, u"A: start the game", u"A : commencer la partie", u"A: empezar la partida"},
    {962, u"A: back to the game", u"A : retour au jeu", u"A: volver al juego"},
    {626, u"Character", u"Personnage", u"Personaje"},
    {627, u"Kills", u"\u00C9liminations", u"Bajas"},
    {628, u"Deaths", u"Morts", u"Muertes"},
    {629, u"Team kills", u"Tirs alli\u00E9s", u"Bajas aliadas"},
    {630, u"Suicides", u"Suicides", u"Suicidios"},
    {631, u"Grenades", u"Grenades", u"Granadas"},
    {632, u"Mines", u"Mines", u"Minas"},
    {633, u"Launcher kills", u"\u00C9lim. au lanceur", u"Bajas con lanzador"},
    {634, u"Kill moves", u"Coups de gr\u00E2ce", u"Remates"},
    {635, u"Round won", u"Manche gagn\u00E9e", u"Ronda ganada"},
    {636, u"Round lost", u"Manche perdue", u"Ronda perdida"},
    {637, u"Bonus", u"Bonus", u"Bonificaci\u00F3n"},
    {638, u"Lives left", u"Vies restantes", u"Vidas restantes"},
    {639, u"Seconds left", u"Secondes restantes", u"Segundos restantes"},
    {955, u"Every life was used", u"Toutes les vies sont perdues", u"Se gastaron todas las vidas"},
    {956, u"Time ran out", u"Temps \u00E9coul\u00E9", u"Se acab\u00F3 el tiempo"},
    {957, u"The objective was lost", u"L'objectif est perdu", u"Se perdi\u00F3 el objetivo"},
    {958, u"The host left", u"L'h\u00F4te est parti", u"El anfitri\u00F3n se fue"},
};

SmoothSkinMesh HelmetMesh(int32_t material) {
    SmoothSkinMesh mesh;
    mesh.skinName = DemoMultiplayerNames::Helmet();
    SkinnedMeshWriter::AddSmoothBox(mesh, {-0.15f, -0.29f, -0.15f}, {0.15f, -0.08f, 0.15f}, {{0, 255}}, 0);
    mesh.materials[0].material = material;
    return mesh;
}

SkinRecord HelmetSkin() {
    SkinRecord skin;
    skin.name = DemoMultiplayerNames::Helmet();
    skin.smoothSkinRecords = 1;
    skin.parents = {-1};
    skin.restFrames = {{{0.0f, 0.0f, 0.0f}, {}}};
    skin.collisionBox = Tavik_Bounding_Box(-0.15f, 0.15f, -0.29f, -0.08f, -0.15f, 0.15f);
    return skin;
}

ClipRecord HoldClip(const char* name, uint32_t bones) {
    ClipRecord clip = DemoShowcaseWriter::SoldierIdle();
    clip.name = name;
    if (bones == 1) {
        // The helmet's one bone stays where the marker holds it.
        clip.bones = 1;
        clip.tracks.resize(1);
        clip.tracks[0].positions = {Tavik_Vector_3(0.0f, 0.0f, 0.0f)};
    }
    return clip;
}

void WriteFile(const std::string& discFolder, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::path(discFolder) / name;
    std::filesystem::create_directories(path.parent_path());
    ResourceFileWriter::WriteHostFile(path.string(), bytes);
}

std::vector<uint8_t> Stored(ChunkWriter& chunks) {
    chunks.Terminator();
    return ResourceFileWriter::Store(chunks.Data(), ResourceFileWriter::Storage::Plain);
}

// The lobby's picture of the hall: floor, walls and the pool seen from above.
TplImage MapPicture() {
    TplImage image = TplImage::Filled(64, 48, console::gfx::TexelFormat::RGBA8, {110, 100, 85, 255});
    for (uint32_t y = 0; y < 48; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            const bool wall = x < 3 || x > 60 || y < 3 || y > 44;
            const bool pool = x > 36 && x < 52 && y > 24 && y < 38;
            const bool line = (x + y) % 8 == 0;
            if (wall) {
                image.Set(x, y, {60, 55, 50, 255});
            } else if (pool) {
                image.Set(x, y, {50, 90, 140, 255});
            } else if (line) {
                image.Set(x, y, {125, 115, 98, 255});
            }
        }
    }
    return image;
}

}  // namespace

std::string DemoMultiplayerNames::CharacterSkin(uint32_t character) {
    if (character == 1) {
        static const std::string zoru = NameForHash(kZoruSkinHash, "gi_", "");
        return zoru;
    }
    return character < 4 ? kCharacterSkins[character] : "";
}

std::string DemoMultiplayerNames::Helmet() {
    static const std::string helmet = NameForHash(kHelmetHash, "helmet_", "");
    return helmet;
}

std::map<uint32_t, std::u16string> DemoMultiplayerWriter::Strings(int32_t language) {
    return DemoString::Map(kStrings, language);
}

void DemoMultiplayerWriter::AddMapEntities(ChunkWriter& chunks) {
    // The two start points face each other from the hall's south and north ends, east of the low wall,
    // 17 apart: each player arrives with the other ahead of him, far enough off for the marker over the
    // other's head to show (it fades out nearer than 20 and is gone within 13).
    const std::array<float, 3> positions[2] = {{-1.5f, -0.2f, -8.5f}, {1.5f, -0.2f, 8.5f}};
    const std::array<float, 9> facings[2] = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {-1, 0, 0, 0, 1, 0, 0, 0, -1}};
    // Where each player's camera stands while his drop pod comes down: 4 ahead of the start point (the
    // wall is too near behind it), to its side and 2.5 up, looking back at the pod.
    const std::array<float, 3> cameras[2] = {{-3.0f, -2.5f, -4.5f}, {3.0f, -2.5f, 4.5f}};
    for (uint32_t point = 0; point < 2; ++point) {
        EntityFileWriter::Entity(chunks, {.guid = DemoMultiplayerNames::kStartPointGuids[point],
                                          .type = kStartPointType,
                                          .data = LevelLogicRecordWriter::StartPoint({.position = positions[point],
                                                                                      .orientation = facings[point],
                                                                                      .secondPoint = cameras[point]})});
    }
}

void DemoMultiplayerWriter::AddCharacterSkins(ChunkWriter& chunks, bool withFrontEndClips) {
    // A file-local numbering of textures and materials: one armour per character and the helmet's.
    ResourceChunkWriter::TextureNames(chunks, {"mp_armour_0.tga", "mp_armour_1.tga", "mp_armour_2.tga", "mp_armour_3.tga",
                                               "mp_helmet.tga"});
    std::vector<MaterialRecord> materials(5);
    for (uint32_t texture = 0; texture < 5; ++texture) {
        materials[texture].layers[0].textureA = texture;
    }
    ResourceChunkWriter::Materials(chunks, materials);
    for (uint32_t texture = 0; texture < 5; ++texture) {
        TplImage image = TplImage::Filled(8, 8, console::gfx::TexelFormat::RGBA8,
                                          texture < 4 ? kArmour[texture] : kHelmetColour);
        image.wrapS = image.wrapT = 1;
        const std::string name = texture < 4 ? "textures\\mp_armour_" + std::to_string(texture) + ".tga"
                                             : std::string("textures\\mp_helmet.tga");
        ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::TEXTURE, .name = name, .data = WriteTpl({image})});
    }
    // The player's skin is the showcase's on a map; the front end brings its own.
    for (uint32_t character = withFrontEndClips ? 0 : 1; character < 4; ++character) {
        const std::string name = DemoMultiplayerNames::CharacterSkin(character);
        const char* const skin = name.c_str();
        SkeletalChunkWriter::Skin(chunks, DemoShowcaseWriter::SoldierSkin(skin));
        SkeletalChunkWriter::SectionBoxes(chunks, skin, DemoShowcaseWriter::SoldierSectionBoxes());
        SkinnedMeshWriter::SmoothSkinResource(chunks, skin,
                                              DemoShowcaseWriter::SoldierMesh(static_cast<int32_t>(character), skin));
        std::vector<MarkerRecord> markers = DemoShowcaseWriter::PlayerMarkers();
        if (character == 1) {
            markers.push_back(MarkerRecord{{0.0f, 0.0f, 0.0f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 2, DemoMultiplayerNames::Helmet()});
        }
        SkeletalChunkWriter::MarkerPoints(chunks, skin, markers);
    }
    SkeletalChunkWriter::Skin(chunks, HelmetSkin());
    SkinnedMeshWriter::SmoothSkinResource(chunks, DemoMultiplayerNames::Helmet(), HelmetMesh(4));
    SkeletalChunkWriter::Anim(chunks, HoldClip(DemoMultiplayerNames::kHelmetRest, 1));
    if (withFrontEndClips) {
        SkeletalChunkWriter::Anim(chunks, HoldClip(DemoMultiplayerNames::kIdle, 0));
    }
}

bool DemoMultiplayerWriter::Write(const std::string& discFolder) {
    try {
        WriteFile(discFolder, DemoMultiplayerNames::kMapFile,
                  ResourceFileWriter::Store(DemoHallChunks(&DemoMultiplayerWriter::AddMapEntities),
                                            ResourceFileWriter::Storage::Plain));
        ChunkWriter entities;
        AddMapEntities(entities);
        WriteFile(discFolder, DemoMultiplayerNames::kMapEntityFile, Stored(entities));

        ChunkWriter picture;
        ResourceChunkWriter::TextureNames(picture, {DemoMultiplayerNames::kMapPicture});
        WriteFile(discFolder, DemoMultiplayerNames::kMapPictureFile, Stored(picture));
        WriteFile(discFolder, DemoMultiplayerNames::kMapPictureTpl, WriteTpl({MapPicture()}));

        ChunkWriter characters;
        AddCharacterSkins(characters, true);
        WriteFile(discFolder, DemoMultiplayerNames::kCharacterFile, Stored(characters));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace tools
