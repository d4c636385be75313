// A level's world chunks through the chunk loader: the structure (module list with collision meshes, box
// trees, links, reverb, start positions, render settings, light visibilities), the resource chunks
// (embedded resources other than textures, texture names, materials, texture animations, tiles, shapes,
// fragments; the level's geometry) and the atmosphere and sound chunks (fog, sky, lights, GI, weather, water, emitters, background sounds, music),
// each read by the reader its owning system registers at start-up. Every input starts from empty stores.
#include <cstdint>
#include <vector>

#include "engine/core/Tavik_FileAccess.h"
#include "engine/entity/Tavik_Fragment_System.h"
#include "engine/fx/Tavik_SpecialFX_System.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/platform/Tavik_GX_HierarchyRenderer.h"
#include "engine/platform/Tavik_GX_ShapeRenderer.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/render/Tavik_Chunk_LightVisibilities.h"
#include "engine/render/Tavik_Chunk_RenderSettings.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Lighting_System.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/render/Tavik_TextureAnimation_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_ModuleReverb_System.h"
#include "engine/sound/Tavik_ShapeSound_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "fuzz/FuzzSupport.h"
#include "tools/lib/AtmosphereWriter.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/LevelWorldWriter.h"
#include "tools/lib/ResourceChunkWriter.h"

using namespace tools;

namespace {

// Three modules (the middle one without collision data, the last one scenery), links that reach past the
// module count, start positions in every version, reverb, render settings and light visibilities.
std::vector<uint8_t> StructureChunks(uint32_t startVersion) {
    LevelWorld world;
    world.environmentName = "fuzz";
    world.modules.resize(3);
    world.modules[0].mesh = LevelWorldWriter::BoxRoom(20, 20, 5, -1, 0x0100);
    // With three modules the valid indices are 0 to 2, so 1 and 2 name real neighbours and 7 is
    // the link that points past the end.
    world.modules[0].links = {1, 2, 7};
    world.modules[2].position = {30, 0, 0};
    world.modules[2].mesh = LevelWorldWriter::BoxRoom(10, 10, 5);
    // The mesh has to be assigned before its version can be set through it. Only this module's
    // mesh is set to 4; the first module keeps the version BoxRoom gave it, so one stream can
    // carry both.
    world.modules[2].mesh->version = 4;
    world.modules[2].moduleFlags = LevelModule::kScenery;
    world.startPositionVersion = startVersion;
    // The second start stands at x = 30, where the third module was placed above. The slots used
    // are 0 and 2, which leaves a gap at 1.
    world.startPositions = {{.position = {1, -1, 1}, .slot = 0}, {.position = {30, -1, 0}, .slot = 2}};
    world.reflectanceMap = "envmap.tga";
    ChunkWriter chunks;
    LevelWorldWriter::World(chunks, world);
    LevelWorldWriter::LightVisibilities(chunks, 1, {0, 0, 0, 1});
    // The terminator closes the stream, so it comes after the last chunk and before the bytes are
    // taken. The other two builders end the same way.
    chunks.Terminator();
    return chunks.Data();
}

// Builds one stream that holds all the resource chunks, so a single seed reaches each of their
// readers in turn. Nothing varies between calls, unlike the builders that take versions.
std::vector<uint8_t> ResourceChunks() {
    ChunkWriter chunks;
    ResourceChunkWriter::TextureNames(chunks, {"textures\\wall.tga", "textures\\floor.tga"}, 2);
    // Two flag words, one for each of the two names written just before.
    ResourceChunkWriter::TextureFlags(chunks, {0x5E87u, 0x10000u}, 0);
    ResourceChunkWriter::Materials(chunks, {MaterialRecord{}, MaterialRecord{}}, 6);
    // A second materials chunk in the same stream, with one record and 1 as its last argument,
    // where the first has two records and 6.
    ResourceChunkWriter::Materials(chunks, {MaterialRecord{}}, 1);
    ResourceChunkWriter::TextureAnimation(chunks, "anim", {{.first = 1, .second = 2, .frames = {{}, {}}}}, 1);
    ResourceChunkWriter::TiledTexture(chunks, "tiles.tga", {{.name = "tile", .right = 16, .bottom = 16}});
    ResourceChunkWriter::ShapeData(chunks, 5, 1, Tavik_Bounding_Box(0, 1, 0, 1, 0, 1));
    ResourceChunkWriter::ShapeSounds(chunks, {{{1, 2, 3}}});
    ResourceChunkWriter::Fragment(chunks, {.typeID = 3, .fragments = {{.first = 1, .position = {1, 2, 3}}}});
    // An embedded resource is built in two layers: a data writer makes the payload for its kind,
    // and ResourceFile wraps those bytes with the kind and name. The kind and the data writer must
    // be changed together, or the payload no longer matches what the record announces.
    ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::SOUND_PROPERTIES,
                                               .name = "props",
                                               .data = ResourceChunkWriter::SoundPropertiesData({{.soundID = 4}})});
    ResourceChunkWriter::ResourceFile(
        chunks, {.kind = ResourceFileRecord::SOUND_ID_MAPPING,
                 .name = "ids",
                 .data = ResourceChunkWriter::SoundIDMappingData(1, {{.from = 1, .to = 2, .value = 3}})});
    ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::CONSOLE_RESOURCE,
                                               .parameter = 5,
                                               .name = "streams",
                                               .data = ResourceChunkWriter::StreamedSoundsData({{1, 2, 3}})});
    ResourceChunkWriter::ResourceFileList(chunks, 0, {1, 2, 3, 4});
    chunks.Terminator();
    return chunks.Data();
}

// The three versions change only the sky, phonon and music chunks; everything else is the same in
// each stream built here. Each call therefore tries three version choices at once.
std::vector<uint8_t> AtmosphereChunks(uint32_t skyVersion, uint32_t phononVersion, uint32_t musicVersion) {
    ChunkWriter chunks;
    AtmosphereWriter::Fog(chunks, {.distanceFog = true, .graphFog = true, .nearPlane = 1, .farPlane = 10});
    SkyBoxRecord sky;
    sky.slots = {"a", "b", "c", "d", "e", "f", "g", "h"};
    sky.clouds = true;
    // One object with a hash and one whose hash is zero, so both cases stand in the same list.
    sky.objects = {{.hash = 5, .word = 1, .extra = 2}, {.hash = 0}};
    AtmosphereWriter::SkyBox(chunks, sky, skyVersion);
    LightsRecord lights;
    lights.lights.resize(2);
    // Only the second light gets bit 29; the first keeps the record's default flags.
    lights.lights[1].flags = 1u << 29;
    AtmosphereWriter::Lights(chunks, lights);
    AtmosphereWriter::GISolution(chunks, {.samples = {{}, {}}});
    AtmosphereWriter::Weather(chunks, {.oldRecordCount = 1}, 9);
    AtmosphereWriter::WaterPacket(chunks, {.type = 1, .vertices = {{}, {}, {}}});
    AtmosphereWriter::WaterControl(chunks, {}, 2);
    AtmosphereWriter::Phonons(chunks, {PhononRecord{.name = "emitter"}, PhononRecord{}}, phononVersion, true);
    BackgroundSoundsRecord sounds;
    sounds.defaultFileName = "wind";
    // The boxes run along the first axis from 0 to 5, 10 to 15 and 20 to 25, so no two of them
    // overlap. All three sounds share one file name.
    for (int index = 0; index < 3; ++index) {
        BackgroundSoundRecord sound;
        sound.fileName = "sound";
        sound.volume = Tavik_Bounding_Box(index * 10.0f, index * 10.0f + 5, 0, 5, 0, 5);
        sounds.sounds.push_back(sound);
    }
    AtmosphereWriter::BackgroundSounds(chunks, sounds);
    MusicStateRecord state;
    state.name = "calm";
    state.files = {{.name = "music\\calm"}};
    // The same state goes in twice, so the list holds two entries named "calm" with equal
    // contents.
    AtmosphereWriter::MetaMusic(chunks, {state, state}, musicVersion);
    chunks.Terminator();
    return chunks.Data();
}

// Not called directly here: it is handed to fuzz::LoadResourceFile as the set-up step. A store
// added here also needs its Reset in ResetStores, or what one input loaded would still be there
// for the next.
void InitialiseStores() {
    Tavik_FileAccess::Initialise();
    Tavik_Environment_System::Initialise();
    Tavik_Module_System::Initialise();
    Tavik_Material_System::Initialise();
    Tavik_Texture_Management::Initialise();
    Tavik_TiledTextureManagement::Initialise();
    Tavik_TextureAnimation_System::Initialise();
    Tavik_GI_Solution::Initialise();
    Tavik_Lighting_System::Initialise();
    Tavik_Sound_System::Initialise();
    Tavik_SpecialFX_System::Initialise();
    Tavik_Shape_System::Initialise();
    Tavik_Fragment_System::Initialise();
    Tavik_ShapeSound_System::Initialise();
    Tavik_ModuleReverb_System::Initialise();
    // The renderer's start-up brings up the graphics back end; only its two level readers are wanted.
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("REND"), &Tavik_RunChunkReader<Tavik_Chunk_RenderSettings>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("LVIS"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_LightVisibilities>);
    // Embedded resources except textures.
    fuzz::ReadResourceFilesWithoutTextures();
}

// Between inputs, as between levels.
void ResetStores() {
    // Modules and environment go first; the other stores then follow roughly the reverse of their
    // start-up order, with fragments before shapes, texture animations before textures, and
    // materials last.
    Tavik_Module_System::Reset();
    Tavik_Environment_System::Reset();
    Tavik_ModuleReverb_System::Reset();
    Tavik_ShapeSound_System::Reset();
    Tavik_Fragment_System::Reset();
    Tavik_Shape_System::Reset();
    Tavik_Lighting_System::Reset();
    Tavik_GI_Solution::Reset();
    Tavik_Sound_System::Reset();
    Tavik_SpecialFX_System::Reset();
    Tavik_TextureAnimation_System::Reset();
    Tavik_TiledTextureManagement::Reset();
    Tavik_Texture_Management::Reset();
    Tavik_Material_System::Reset();
    // The level's meshes went to the renderers as they loaded.
    Tavik_GX_ShapeRenderer::Reset();
    Tavik_GX_HierarchyRenderer::Reset();
    Tavik_GX_SmoothSkinRenderer::Reset();
}

}  // namespace

// Gives eight seeds: the demo level, the resource stream, three structure streams that differ in
// start position version, and three atmosphere streams.
fuzz::Seeds fuzz::MakeSeeds() {
    std::vector<std::vector<uint8_t>> streams = {DemoLevelChunks(), ResourceChunks()};
    for (uint32_t version : {1u, 2u, 3u}) {
        streams.push_back(StructureChunks(version));
    }
    // Sky, phonon and music versions, in that order. The three calls share no value in any
    // position, so three versions of each chunk are covered without building every combination.
    streams.push_back(AtmosphereChunks(10, 8, 6));
    streams.push_back(AtmosphereChunks(3, 5, 1));
    streams.push_back(AtmosphereChunks(7, 11, 4));
    // The builders return bare chunk streams, while the entry point below loads whole resource
    // files, so the streams are turned into files here.
    return PlainResourceFiles(streams);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Clearing depends on the result: the stores are reset only when the load returns true, and
    // after false they are left as they are.
    if (fuzz::LoadResourceFile("level.wii", data, size, InitialiseStores)) {
        ResetStores();
    }
    // Zero whatever the load returned, so libFuzzer may keep the input in its corpus either way.
    return 0;
}
