#include "tools/lib/DemoLevelWriter.h"

#include <bit>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "tools/lib/AILocationsWriter.h"
#include "tools/lib/AIZoneRecordWriter.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/AtmosphereWriter.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoEmpWriter.h"
#include "tools/lib/DemoSniperWriter.h"
#include "tools/lib/DemoBombardmentWriter.h"
#include "tools/lib/DemoPatrolBoatWriter.h"
#include "tools/lib/DemoDroneWriter.h"
#include "tools/lib/DemoDrillProbeWriter.h"
#include "tools/lib/DemoPillBoxWriter.h"
#include "tools/lib/DemoVehicleWriter.h"
#include "tools/lib/DemoInfantryWriter.h"
#include "tools/lib/DemoSquadWriter.h"
#include "tools/lib/DemoLevelLogicWriter.h"
#include "tools/lib/DemoMediaWriter.h"
#include "tools/lib/DemoPeripheryWriter.h"
#include "tools/lib/DemoMultiplayerWriter.h"
#include "tools/lib/DemoNPCWriter.h"
#include "tools/lib/DemoGrenadeWriter.h"
#include "tools/lib/DemoRocketWriter.h"
#include "tools/lib/DemoHeavyMachineGunWriter.h"
#include "tools/lib/DemoGunnerWriter.h"
#include "tools/lib/DemoCannonEmplacementWriter.h"
#include "tools/lib/DemoZovadazWriter.h"
#include "tools/lib/DemoPlayerSetupWriter.h"
#include "tools/lib/DemoProps.h"
#include "tools/lib/DemoTriggerCircuit.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/LevelLogicRecordWriter.h"
#include "tools/lib/LevelGeometryWriter.h"
#include "tools/lib/LevelWorldWriter.h"
#include "tools/lib/NavigationWriter.h"
#include "tools/lib/DemoCutsceneWriter.h"
#include "tools/lib/DemoDigipadWriter.h"
#include "tools/lib/DemoWaveWriter.h"
#include "tools/lib/DemoEffectsWriter.h"
#include "tools/lib/DemoMusicWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/DemoTurretWriter.h"
#include "tools/lib/DemoWorldEffectsWriter.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/SkeletalChunkWriter.h"
#include "tools/lib/TplWriter.h"

namespace tools {

namespace {

// Level entity types and GUIDs of the demo level.
constexpr uint16_t kStartPointType = 41;
constexpr uint32_t kStartPointGuid = 5000;
constexpr uint32_t kFileInfoBufferSize = 4096;
constexpr uint16_t kGuardZoneType = 0x8012;
constexpr uint16_t kCombatZoneType = 0x8029;
constexpr uint16_t kOpenpointType = 0x8034;
constexpr uint32_t kGuardZoneGuid = 5700;
constexpr uint32_t kCombatZoneGuid = 5701;
constexpr uint32_t kOpenpointGuid = 5702;
constexpr uint16_t kTeamType = 0x8003;
constexpr uint32_t kTeamGuid = 5703;
// The guards of the hall and its sniper; their NPC records use these GUIDs and the team's GUID.
constexpr uint32_t kTeamMemberGuids[] = {5710, 5711, 5712, 5713};

// The AI's places in the hall: a guard zone of four points around the middle, each facing outwards, a
// combat zone over the hall, an openpoint in its north-west corner looking south-east, and the team of
// the hall's guards.
void AddAIPlaces(ChunkWriter& chunks) {
    std::vector<uint8_t> guardZone;
    AIZoneRecordWriter::GuardZone(guardZone, {.points = {{.position = {4, 0, 0}, .facing = {1, 0, 0}},
                                                         {.position = {0, 0, 4}, .facing = {0, 0, 1}},
                                                         {.position = {-4, 0, 0}, .facing = {-1, 0, 0}},
                                                         {.position = {0, 0, -4}, .facing = {0, 0, -1}}}});
    EntityFileWriter::Entity(chunks, {.guid = kGuardZoneGuid, .type = kGuardZoneType, .flags = 0x2, .data = guardZone});
    std::vector<uint8_t> combatZone;
    AIZoneRecordWriter::CombatZone(combatZone, {.centre = {0, 0, 0}, .radius = 12.0f});
    EntityFileWriter::Entity(chunks, {.guid = kCombatZoneGuid, .type = kCombatZoneType, .flags = 0x2, .data = combatZone});
    std::vector<uint8_t> openpoint;
    AIZoneRecordWriter::Openpoint(openpoint, {.position = {-8, 0, -8}, .facing = {0.70710677f, 0, 0.70710677f}});
    EntityFileWriter::Entity(chunks, {.guid = kOpenpointGuid, .type = kOpenpointType, .flags = 0x2, .data = openpoint});
    // One team of three guards and the sniper, no more than two of whom go after one threat.
    std::vector<uint8_t> team;
    AITeamRecord teamRecord;
    for (uint32_t guid : kTeamMemberGuids) {
        teamRecord.members.push_back({.guid = guid});
    }
    teamRecord.parameters = {2, 2, 2, 2, 2};
    AIZoneRecordWriter::Team(team, teamRecord);
    EntityFileWriter::Entity(chunks, {.guid = kTeamGuid, .type = kTeamType, .flags = 0x2, .data = team});
}

// The level's entities: one start point where the world's first start position is (just above the floor), facing
// along the identity orientation.
void AddLevelEntities(ChunkWriter& chunks) {
    EntityFileWriter::Entity(chunks, {.guid = kStartPointGuid,
                                      .type = kStartPointType,
                                      .data = LevelLogicRecordWriter::StartPoint({.position = {0.0f, -0.2f, 0.0f}})});
    AddDemoTriggerCircuit(chunks);
    DemoLevelLogicWriter::AddEntities(chunks, DemoLevelLogicFirstBlock());
    DemoMediaWriter::AddEntities(chunks, DemoMediaFirstBlock());
    DemoPeripheryWriter::AddEntities(chunks);
    DemoProps::AddEntities(chunks);
    DemoGrenadeWriter::AddEntities(chunks);
    DemoRocketWriter::AddEntities(chunks);
    DemoNPCWriter::AddEntities(chunks);
    DemoInfantryWriter::AddEntities(chunks);
    DemoSquadWriter::AddEntities(chunks);
    DemoEmpWriter::AddEntities(chunks, DemoEmpFirstBlock());
    DemoVehicleWriter::AddEntities(chunks);
    DemoBombardmentWriter::AddEntities(chunks);
    DemoPatrolBoatWriter::AddEntities(chunks);
    DemoSniperWriter::AddEntities(chunks);
    AddAIPlaces(chunks);
    DemoCutsceneWriter::AddEntities(chunks);
    DemoHeavyMachineGunWriter::AddEntities(chunks);
    DemoGunnerWriter::AddEntities(chunks);
    DemoCannonEmplacementWriter::AddEntities(chunks);
    DemoZovadazWriter::AddEntities(chunks);
    DemoWaveWriter::AddEntities(chunks);
    DemoDroneWriter::AddEntities(chunks);
    DemoDrillProbeWriter::AddEntities(chunks);
    DemoPillBoxWriter::AddEntities(chunks);
}

// Reverb types of the two rooms: a large hall and a small side room.
constexpr uint32_t kHallReverb = 2;
// A free wall 1.0 high in the hall, to take cover behind and vault: its sides are marked for vaulting
// (0x200) and as cover that goes on (0x100), so only its ends are edges.
constexpr float kCoverWallX0 = DemoHallPlan::kCoverWallX0;
constexpr float kCoverWallX1 = DemoHallPlan::kCoverWallX1;
constexpr float kCoverWallZ0 = DemoHallPlan::kCoverWallZ0;
constexpr float kCoverWallZ1 = DemoHallPlan::kCoverWallZ1;
constexpr float kCoverWallHeight = 1.0f;
constexpr uint16_t kCoverWallSideFlags = 0x300;
// A pillar by the hall's south-east corner whose sides are cover marked as a doorway's side (0x900): a
// held peek there can skip across.
constexpr float kDoorwayPillarX0 = DemoHallPlan::kPillarX0;
constexpr float kDoorwayPillarX1 = DemoHallPlan::kPillarX1;
constexpr float kDoorwayPillarZ0 = DemoHallPlan::kPillarZ0;
constexpr float kDoorwayPillarZ1 = DemoHallPlan::kPillarZ1;
constexpr float kDoorwayPillarHeight = 2.5f;
constexpr uint16_t kDoorwayPillarSideFlags = 0x900;
constexpr uint32_t kSideRoomReverb = 1;

// The level's structure: a hall 20 wide and deep around the origin and a side room 10 across to its
// east, whose walls meet at x = 10; each room sees the other. Both are open boxes (a floor at y = 0 and
// walls 5 high; y points down). Start position 0 stands in the hall, 1 in the side room.
LevelWorld DemoWorld() {
    LevelWorld world;
    world.environmentName = "level_01";
    LevelModule hall;
    hall.name = "hall";
    hall.mesh = LevelWorldWriter::BoxRoom(DemoHallPlan::kHallSize, DemoHallPlan::kHallSize, DemoHallPlan::kWallHeight);
    LevelWorldWriter::AddBlock(*hall.mesh, kCoverWallX0, kCoverWallX1, kCoverWallZ0, kCoverWallZ1, kCoverWallHeight,
                               kCoverWallSideFlags, 0);
    LevelWorldWriter::AddBlock(*hall.mesh, kDoorwayPillarX0, kDoorwayPillarX1, kDoorwayPillarZ0, kDoorwayPillarZ1,
                               kDoorwayPillarHeight, kDoorwayPillarSideFlags, 0);
    hall.links = {1};
    hall.reverb = kHallReverb;
    LevelModule sideRoom;
    sideRoom.name = "side_room";
    sideRoom.position = {DemoHallPlan::kSideRoomCentreX, 0.0f, 0.0f};
    sideRoom.mesh =
        LevelWorldWriter::BoxRoom(DemoHallPlan::kSideRoomSize, DemoHallPlan::kSideRoomSize, DemoHallPlan::kWallHeight);
    sideRoom.links = {0};
    sideRoom.reverb = kSideRoomReverb;
    world.modules = {hall, sideRoom};
    world.startPositions = {{.position = {0.0f, -0.2f, 0.0f}, .slot = 0},
                            {.position = {15.0f, -0.2f, 0.0f}, .slot = 1}};
    return world;
}

// The level's drawn geometry: the two rooms' floors and walls, textured (a checked floor, a brick wall)
// and with baked shading, one mesh per module in module order.
TplImage DemoTexture(bool wall) {
    constexpr uint16_t kSize = 32;
    TplImage image = TplImage::Filled(kSize, kSize, console::gfx::TexelFormat::RGBA8, {0, 0, 0, 255});
    image.wrapS = image.wrapT = 1;
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            if (wall) {
                const bool mortar = y % 8 == 0 || (x + (y / 8 % 2) * 8) % 16 == 0;
                image.Set(x, y, mortar ? std::array<uint8_t, 4>{200, 195, 185, 255} : std::array<uint8_t, 4>{150, 70, 50, 255});
            } else {
                const bool light = (x / 8 + y / 8) % 2 == 0;
                image.Set(x, y, light ? std::array<uint8_t, 4>{170, 170, 160, 255} : std::array<uint8_t, 4>{90, 95, 100, 255});
            }
        }
    }
    return image;
}

void AddLevelGeometry(ChunkWriter& chunks) {
    // The third is the lamp glow's texture, which the glow names by its place in this list.
    ResourceChunkWriter::TextureNames(chunks, {"demo_floor.tga", "demo_wall.tga", DemoWorldEffectNames::kGlowTexture});
    DemoWorldEffectsWriter::FloorAndWall(chunks, "demo_floor.tga", DemoTexture(false), "demo_wall.tga", DemoTexture(true));
    LevelGeometry geometry;
    geometry.meshes.push_back(LevelGeometryWriter::BoxRoom({0.0f, 0.0f, 0.0f}, DemoHallPlan::kHallSize,
                                                           DemoHallPlan::kHallSize, DemoHallPlan::kWallHeight, 0, 1));
    LevelGeometryWriter::AddBlock(geometry.meshes.back(), kCoverWallX0, kCoverWallX1, kCoverWallZ0, kCoverWallZ1,
                                  kCoverWallHeight, 1);
    LevelGeometryWriter::AddBlock(geometry.meshes.back(), kDoorwayPillarX0, kDoorwayPillarX1, kDoorwayPillarZ0,
                                  kDoorwayPillarZ1, kDoorwayPillarHeight, 1);
    geometry.meshes.push_back(LevelGeometryWriter::BoxRoom({DemoHallPlan::kSideRoomCentreX, 0.0f, 0.0f},
                                                           DemoHallPlan::kSideRoomSize, DemoHallPlan::kSideRoomSize,
                                                           DemoHallPlan::kWallHeight, 0, 1));
    LevelGeometryWriter::Resource(chunks, "level_01", geometry);
}

// The texture-list index of the lamp glow's texture.
constexpr uint32_t kGlowTextureIndex = 2;

// The atmosphere: grey distance fog, a sky of hills and clouds, ambient light with one lamp over the hall,
// the wall lamp's glow, a sun, and a pool of water in the hall.
void AddAtmosphere(ChunkWriter& chunks) {
    AtmosphereWriter::Fog(chunks, {.distanceFog = true,
                                   .colour = {0.5f, 0.5f, 0.55f, 1.0f},
                                   .nearPlane = 20.0f,
                                   .farPlane = 200.0f,
                                   .valueAtFarPlane = 1.0f,
                                   .skyboxBlend = 0.5f});
    DemoWorldEffectsWriter::SkyBox(chunks);
    LightsRecord lights;
    lights.ambient = {0.2f, 0.2f, 0.2f};
    lights.entityAmbient = {0.3f, 0.3f, 0.3f};
    lights.bottomAmbient = {0.1f, 0.1f, 0.1f};
    LightRecord lamp;
    lamp.position = {0.0f, -4.0f, 0.0f};
    lights.lights.push_back(lamp);
    AtmosphereWriter::Lights(chunks, lights);
    DemoWorldEffectsWriter::GlowTexture(chunks);
    DemoWorldEffectsWriter::LampGlow(chunks, kGlowTextureIndex);
    DemoWorldEffectsWriter::Water(chunks);
    // The light that actors standing in the rooms are lit by: the same soft light everywhere, brighter
    // from above. Every probe's quantised terms are 0 with a scale of 0, so each term is its offset (per
    // colour channel: constant, x, y, z; y points down).
    GISolutionRecord solution;
    for (uint32_t channel = 0; channel < 3; ++channel) {
        solution.firstValues[channel * 4 + 0] = std::bit_cast<uint32_t>(0.42f);
        solution.firstValues[channel * 4 + 2] = std::bit_cast<uint32_t>(-0.18f);
    }
    for (const Tavik_Vector_3& probe : {Tavik_Vector_3(0.0f, -1.0f, 0.0f), Tavik_Vector_3(0.0f, -1.0f, 0.0f),
                                        Tavik_Vector_3(15.0f, -1.0f, 0.0f)}) {
        solution.samples.push_back({std::bit_cast<uint32_t>(probe.x), std::bit_cast<uint32_t>(probe.y),
                                    std::bit_cast<uint32_t>(probe.z), 0u, 0u, 0u});
    }
    AtmosphereWriter::GISolution(chunks, solution);
    WeatherRecord weather;
    weather.sunPosition = {1000.0f, -2000.0f, 500.0f};
    weather.sunColour = {1.0f, 0.95f, 0.8f};
    weather.glowTint = 0xFFFFF0E0u;
    weather.glowLevel = 0.5f;
    AtmosphereWriter::Weather(chunks, weather);
}

// Sound ids of the level's two samples.
constexpr uint32_t kHallHumSound = 0x00DE0001u;
constexpr uint32_t kSideRoomDripSound = 0x00DE0002u;
constexpr uint32_t kHallHumEmitter = DemoMediaGuids::kHallHumEmitter;
constexpr uint32_t kSideRoomDripEmitter = 6002;

// The level's two samples as the console's sound-bank entries (DSP-ADPCM at 32 kHz). The hum is three
// harmonics of 125 Hz, a whole number of periods so that its loop is seamless; the drip a falling
// blip that dies away within a fifth of a second.
std::vector<uint8_t> HallHumSample() {
    constexpr uint32_t kRate = 32000;
    constexpr uint32_t kPeriod = kRate / 125;
    std::vector<int16_t> pcm(kPeriod * 16);
    const double turn = 2.0 * std::acos(-1.0);
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double phase = turn * static_cast<double>(i % kPeriod) / kPeriod;
        pcm[i] = static_cast<int16_t>(
            std::lround(9000.0 * std::sin(phase) + 4000.0 * std::sin(2.0 * phase) + 1500.0 * std::sin(3.0 * phase)));
    }
    return AdpcmEncoder::SoundBankEntry(pcm, kRate, true);
}

std::vector<uint8_t> DripSample() {
    constexpr uint32_t kRate = 32000;
    std::vector<int16_t> pcm(kRate / 5);
    const double turn = 2.0 * std::acos(-1.0);
    double phase = 0.0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double seconds = static_cast<double>(i) / kRate;
        phase += turn * (1800.0 - 3000.0 * seconds) / kRate;
        pcm[i] = static_cast<int16_t>(std::lround(20000.0 * std::exp(-seconds * 30.0) * std::sin(phase)));
    }
    return AdpcmEncoder::SoundBankEntry(pcm, kRate, false);
}

// The level's sounds: a hum looping by the hall's start position, heard from the hall only, and a drip in
// the side room at random intervals, heard only inside it. A camera walking from the hall into the side
// room leaves the hum's range and enters the drip's.
void AddSounds(ChunkWriter& chunks) {
    ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::SOUND_BANK,
                                               .parameter = kHallHumSound,
                                               .name = "sounds\\demo\\hall_hum.dsp",
                                               .data = HallHumSample()});
    ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::SOUND_BANK,
                                               .parameter = kSideRoomDripSound,
                                               .name = "sounds\\demo\\drip.dsp",
                                               .data = DripSample()});
    PhononRecord hum;
    hum.soundID = kHallHumSound;
    hum.position = {0.0f, -2.0f, 3.0f};
    hum.innerRadius = 2.0f;
    hum.outerRadius = 12.0f;
    hum.minVolume = hum.maxVolume = 0.6f;
    hum.minPitch = hum.maxPitch = 1.0f;
    hum.flags = PhononRecord::LOOPED | PhononRecord::SPATIAL | PhononRecord::ACTIVE_AT_START;
    hum.guid = kHallHumEmitter;
    PhononRecord drip;
    drip.soundID = kSideRoomDripSound;
    drip.position = {15.0f, -1.0f, 0.0f};
    drip.innerRadius = 1.0f;
    drip.outerRadius = 6.0f;
    drip.minDelay = 1.5f;
    drip.maxDelay = 4.0f;
    drip.minVolume = 0.5f;
    drip.maxVolume = 0.9f;
    drip.minPitch = 0.9f;
    drip.maxPitch = 1.1f;
    drip.flags = PhononRecord::LOOPED | PhononRecord::SPATIAL | PhononRecord::ACTIVE_AT_START |
                 PhononRecord::RANDOM_START_DELAY;
    drip.guid = kSideRoomDripEmitter;
    AtmosphereWriter::Phonons(chunks, {hum, drip}, 11);
}

// The AI's waypoints, one unit above the floor: a grid of six in the hall (3 by 2, 12 apart) and two
// in the side room, reached from the hall's east pair; two cover points by the hall's corner waypoints.
void AddNavigation(ChunkWriter& chunks) {
    NavigationGraph graph;
    constexpr float kHeight = -1.0f;
    for (float z : {-6.0f, 6.0f}) {
        for (float x : {-6.0f, 0.0f, 6.0f}) {
            graph.waypoints.push_back({.position = {x, kHeight, z}, .radius = 2.0f});
        }
    }
    graph.waypoints.push_back({.position = {13.0f, kHeight, 0.0f}, .radius = 1.5f});
    graph.waypoints.push_back({.position = {17.0f, kHeight, 0.0f}, .radius = 1.5f});
    const std::pair<uint16_t, uint16_t> connections[] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {0, 3},
                                                         {1, 4}, {2, 5}, {2, 6}, {5, 6}, {6, 7}};
    for (const auto& [a, b] : connections) {
        NavigationWriter::Connect(graph, a, b);
    }
    graph.waypoints[0].coverIndexCount = 1;
    graph.waypoints[5].coverIndexCount = 1;
    graph.coverIndices = {0, 1};
    graph.coverpoints = {{.position = {-9.0f, kHeight, -9.0f}}, {.position = {9.0f, kHeight, 9.0f}}};
    NavigationWriter::Write(chunks, graph);
}

// Cover in the hall's four corners, each facing the middle: the south-west and north-east ones are low
// walls to fire over, the other two tall ones with a spot on either side to step out to.
void AddAILocations(ChunkWriter& chunks) {
    constexpr float kCorner = 8.5f;
    constexpr float kDiagonal = 0.70710677f;
    AILocations locations;
    locations.coverpoints = {
        {.position = {-kCorner, 0, -kCorner}, .facing = {kDiagonal, 0, kDiagonal}, .lowCover = true},
        {.position = {kCorner, 0, kCorner}, .facing = {-kDiagonal, 0, -kDiagonal}, .lowCover = true},
        {.position = {kCorner, 0, -kCorner},
         .facing = {-kDiagonal, 0, kDiagonal},
         .emergePoints = {{kCorner - 1.5f, 0, -kCorner}, {kCorner, 0, -kCorner + 1.5f}}},
        {.position = {-kCorner, 0, kCorner},
         .facing = {kDiagonal, 0, -kDiagonal},
         .emergePoints = {{-kCorner + 1.5f, 0, kCorner}, {-kCorner, 0, kCorner - 1.5f}}},
    };
    AILocationsWriter::Write(chunks, locations);
}

}  // namespace

std::vector<uint8_t> DemoLevelChunks() {
    ChunkWriter chunks;
    chunks.Begin("FNFO").U32(kFileInfoBufferSize).End();
    LevelWorldWriter::World(chunks, DemoWorld());
    AddLevelGeometry(chunks);
    AddAtmosphere(chunks);
    AddSounds(chunks);
    DemoGrenadeWriter::AddSounds(chunks);
    DemoVehicleWriter::AddSounds(chunks);
    DemoBombardmentWriter::AddSounds(chunks);
    DemoPatrolBoatWriter::AddSounds(chunks);
    DemoDroneWriter::AddSounds(chunks);
    DemoRocketWriter::AddSounds(chunks);
    AddRifleSounds(chunks);
    AddDemoPlayerSetup(chunks);
    AddDemoTriggerMessages(chunks);
    AddNavigation(chunks);
    AddAILocations(chunks);
    DemoDigipadWriter::AddLevelMap(chunks);
    // The props' shapes come before the entities that stand on them: a body takes its collision from its
    // shape when it is made.
    DemoProps::AddModels(chunks);
    DemoGrenadeWriter::AddModels(chunks);
    DemoVehicleWriter::AddModels(chunks);
    DemoVehicleWriter::AddTrack(chunks);
    DemoBombardmentWriter::AddModels(chunks);
    DemoBombardmentWriter::AddTrack(chunks);
    DemoPatrolBoatWriter::AddTrack(chunks);
    DemoRocketWriter::AddModels(chunks);
    DemoNPCWriter::AddTemplates(chunks);
    DemoHeavyMachineGunWriter::AddModels(chunks);
    DemoCannonEmplacementWriter::AddModels(chunks);
    DemoZovadazWriter::AddModels(chunks);
    DemoDroneWriter::AddModels(chunks);
    DemoDrillProbeWriter::AddModels(chunks);
    DemoPillBoxWriter::AddModels(chunks);
    DemoTurretWriter::AddModels(chunks);
    AddLevelEntities(chunks);
    SkeletalChunkWriter::Character(chunks, SkeletalChunkWriter::MakeCharacter());
    DemoShowcaseWriter::Add(chunks);
    DemoEffectsWriter::Add(chunks);
    DemoMusicWriter::Add(chunks);
    DemoCutsceneWriter::Add(chunks);
    DemoWaveWriter::Add(chunks);
    chunks.Terminator();
    return chunks.Data();
}

std::vector<uint8_t> DemoLevelEntityChunks() {
    ChunkWriter chunks;
    AddLevelEntities(chunks);
    chunks.Terminator();
    return chunks.Data();
}

std::vector<uint8_t> DemoHallChunks(void (*addEntities)(ChunkWriter&)) {
    ChunkWriter chunks;
    chunks.Begin("FNFO").U32(kFileInfoBufferSize).End();
    LevelWorldWriter::World(chunks, DemoWorld());
    AddLevelGeometry(chunks);
    AddAtmosphere(chunks);
    AddSounds(chunks);
    DemoGrenadeWriter::AddSounds(chunks);
    AddRifleSounds(chunks);
    AddDemoPlayerSetup(chunks);
    AddNavigation(chunks);
    DemoProps::AddModels(chunks);
    DemoGrenadeWriter::AddModels(chunks);
    if (addEntities != nullptr) {
        addEntities(chunks);
    }
    DemoShowcaseWriter::Add(chunks);
    DemoMultiplayerWriter::AddCharacterSkins(chunks, false);
    DemoEffectsWriter::Add(chunks);
    chunks.Terminator();
    return chunks.Data();
}

bool WriteDemoLevel(const std::string& discFolder) {
    try {
        std::filesystem::create_directories(std::filesystem::path(discFolder) / "envs");
        ResourceFileWriter::WriteHostFile(
            (std::filesystem::path(discFolder) / "envs" / "level_01.wii").string(),
            ResourceFileWriter::Store(DemoLevelChunks(), ResourceFileWriter::Storage::Plain));
        ResourceFileWriter::WriteHostFile(
            (std::filesystem::path(discFolder) / "envs" / "level_01.entBE").string(),
            ResourceFileWriter::Store(DemoLevelEntityChunks(), ResourceFileWriter::Storage::Plain));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace tools
