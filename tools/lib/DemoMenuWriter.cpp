#include "tools/lib/DemoMenuWriter.h"

#include <array>
#include <bit>
#include <cmath>
#include <exception>
#include <filesystem>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/AtmosphereWriter.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/DemoWorldEffectsWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/LevelGeometryWriter.h"
#include "tools/lib/LevelWorldWriter.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/TplWriter.h"

namespace tools {

namespace {

using Names = DemoMenuNames;

constexpr uint32_t kFileInfoBufferSize = 4096;

// The scene loops and shows no letterbox bars; it cannot be skipped (there is nothing to skip to).
constexpr uint32_t kLoop = 0x2;
constexpr uint16_t kControllerType = 3;

// The lab's surfaces: a floor of pale blue-grey tiles and walls of dark panels with a light seam.
TplImage LabTexture(bool wall) {
    constexpr uint16_t kSize = 32;
    TplImage image = TplImage::Filled(kSize, kSize, console::gfx::TexelFormat::RGBA8, {0, 0, 0, 255});
    image.wrapS = image.wrapT = 1;
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            if (wall) {
                const bool seam = x % 16 == 0 || y == 20;
                image.Set(x, y, seam ? std::array<uint8_t, 4>{120, 200, 230, 255} : std::array<uint8_t, 4>{55, 70, 95, 255});
            } else {
                const bool grout = x % 16 == 0 || y % 16 == 0;
                image.Set(x, y, grout ? std::array<uint8_t, 4>{80, 90, 100, 255} : std::array<uint8_t, 4>{165, 180, 195, 255});
            }
        }
    }
    return image;
}

// One room of the lab, open to the sky, centred on the origin with its floor at y = 0 (y points down).
void AddWorld(ChunkWriter& chunks) {
    LevelWorld world;
    world.environmentName = Names::kEnvironment;
    LevelModule room;
    room.name = "lab";
    room.mesh = LevelWorldWriter::BoxRoom(Names::kRoomWidth, Names::kRoomWidth, Names::kRoomHeight);
    world.modules = {room};
    world.startPositions = {{.position = {0.0f, -0.2f, 3.0f}, .slot = 0}};
    LevelWorldWriter::World(chunks, world);
}

void AddGeometry(ChunkWriter& chunks) {
    ResourceChunkWriter::TextureNames(chunks, {"menu_lab_floor.tga", "menu_lab_wall.tga"});
    DemoWorldEffectsWriter::FloorAndWall(chunks, "menu_lab_floor.tga", LabTexture(false), "menu_lab_wall.tga",
                                         LabTexture(true));
    LevelGeometry geometry;
    geometry.meshes.push_back(
        LevelGeometryWriter::BoxRoom({0.0f, 0.0f, 0.0f}, Names::kRoomWidth, Names::kRoomWidth, Names::kRoomHeight, 0, 1));
    LevelGeometryWriter::Resource(chunks, Names::kEnvironment, geometry);
}

// The demo level's sky over the open room, a soft ambient light and one lamp hanging over the middle,
// and the light the soldier is lit by: the same everywhere, brighter from above.
void AddAtmosphere(ChunkWriter& chunks) {
    DemoWorldEffectsWriter::SkyBox(chunks);
    LightsRecord lights;
    lights.ambient = {0.25f, 0.27f, 0.3f};
    lights.entityAmbient = {0.35f, 0.35f, 0.35f};
    lights.bottomAmbient = {0.1f, 0.1f, 0.12f};
    LightRecord lamp;
    lamp.position = {0.0f, -3.5f, 0.0f};
    lights.lights.push_back(lamp);
    AtmosphereWriter::Lights(chunks, lights);
    GISolutionRecord solution;
    for (uint32_t channel = 0; channel < 3; ++channel) {
        solution.firstValues[channel * 4 + 0] = std::bit_cast<uint32_t>(0.45f);
        solution.firstValues[channel * 4 + 2] = std::bit_cast<uint32_t>(-0.2f);
    }
    solution.samples.push_back({std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(-1.0f),
                                std::bit_cast<uint32_t>(0.0f), 0u, 0u, 0u});
    AtmosphereWriter::GISolution(chunks, solution);
}


}  // namespace

void DemoMenuWriter::AddCutscene(ChunkWriter& chunks) {
    CutsceneWriter::Cutscene scene;
    scene.name = Names::kCutscene;
    scene.duration = Names::kDuration;
    scene.flags = kLoop;
    scene.skins.entries = {{0, DemoShowcaseNames::kSoldierSkin}};
    scene.animations.entries = {{0, DemoShowcaseNames::kSoldierIdle}};
    scene.actorCount = 4;
    CutsceneWriter::WriteCutscene(chunks, scene);

    // The camera goes once round the soldier per loop, at head height a little over four units away,
    // and comes back to where it started.
    constexpr int kSteps = 8;
    constexpr float kRadius = 4.5f;
    constexpr float kHeight = -1.9f;
    std::vector<std::array<float, 3>> circle;
    std::vector<float> times;
    for (int step = 0; step <= kSteps; ++step) {
        const float angle = 2.0f * 3.14159265f * static_cast<float>(step) / kSteps;
        circle.push_back({kRadius * std::sin(angle), kHeight, kRadius * std::cos(angle)});
        times.push_back(Names::kDuration * static_cast<float>(step) / kSteps);
    }
    CutsceneWriter::WriteActorChunk(chunks, {.kind = CutsceneWriter::kCameraActor, .trackCount = 1, .name = "menu_cam", .target = "menu_look"});
    CutsceneWriter::WriteTrack(chunks, CutsceneWriter::PathTrack("menu_cam_orbit", circle, times, CutsceneWriter::kTrackKeepVertical | CutsceneWriter::kTrackArcLengths));
    CutsceneWriter::WriteActorChunk(chunks, {.kind = CutsceneWriter::kCameraTargetActor, .trackCount = 1, .name = "menu_look"});
    CutsceneWriter::WriteTrack(chunks, CutsceneWriter::PathTrack("menu_look_hold", {{0.0f, -1.1f, 0.0f}, {0.0f, -1.1f, 0.0f}},
                                             {0.0f, Names::kDuration}));

    // The soldier stands in the middle, breathing through his idle loop.
    CutsceneWriter::WriteActorChunk(chunks, {.kind = CutsceneWriter::kHierarchyActor, .trackCount = 1, .name = "menu_soldier", .skin = 0,
                                             .animation = 0, .mode = 1});
    CutsceneWriter::WriteTrack(chunks, CutsceneWriter::PathTrack("menu_soldier_stand", {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
                                             {0.0f, Names::kDuration}));

    // A crate beside him slides out and back once per loop.
    CutsceneWriter::WriteActorChunk(chunks, {.kind = CutsceneWriter::kShapeActor, .trackCount = 1, .name = "menu_crate",
                                             .shapeHash = Tavik_GetHashID(DemoShowcaseNames::kCrate), .shapeFlags = 0});
    CutsceneWriter::WriteTrack(chunks, CutsceneWriter::PathTrack("menu_crate_slide", {{1.8f, 0.0f, 1.5f}, {1.8f, 0.0f, -1.5f}, {1.8f, 0.0f, 1.5f}},
                                             {0.0f, Names::kDuration / 2.0f, Names::kDuration}));
}

void DemoMenuWriter::AddEntities(ChunkWriter& chunks) {
    ChunkWriter controller;
    controller.U32(7).S32(0).S32(0);  // record version; the entity base: version 0, no events
    controller.String(Names::kCutscene).U32(0).Float(0.0f).U32(0xFFFFFFFFu);
    EntityFileWriter::Entity(chunks, {.guid = Names::kControllerGuid, .type = kControllerType, .data = controller.Data()});
}

std::vector<uint8_t> DemoMenuWriter::Chunks() {
    ChunkWriter chunks;
    chunks.Begin("FNFO").U32(kFileInfoBufferSize).End();
    AddWorld(chunks);
    AddGeometry(chunks);
    AddAtmosphere(chunks);
    // The soldier's and the crates' models come before the cutscene that shows them.
    DemoShowcaseWriter::Add(chunks);
    AddCutscene(chunks);
    AddEntities(chunks);
    chunks.Terminator();
    return chunks.Data();
}

bool DemoMenuWriter::Write(const std::string& discFolder) {
    try {
        const std::vector<uint8_t> file = ResourceFileWriter::Store(Chunks(), ResourceFileWriter::Storage::Plain);
        for (const char* name : {Names::kFile, Names::kCreditsFile}) {
            const std::filesystem::path path = std::filesystem::path(discFolder) / name;
            std::filesystem::create_directories(path.parent_path());
            ResourceFileWriter::WriteHostFile(path.string(), file);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace tools
