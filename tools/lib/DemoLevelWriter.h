// The demo disc's story level: "envs\level_01.wii" and its entity file "envs\level_01.entBE". The level
// holds a file-info chunk, its world (two connected rooms as modules with collision meshes, their box
// trees, links, reverb and two start positions), its drawn geometry (textured, shaded floors and walls
// with their materials), its atmosphere (fog, sky, lights, sun), its sounds (two samples and the
// emitters that play them), the props' models, the level's entities (a start point for the player, a
// small trigger circuit and the props of DemoProps: a plain and a destructible prop, a door the circuit
// opens and a flickering lamp), the static messages that wire the circuit and a generated animated
// character (skin, clips and animation table), and the showcase's smooth-skinned soldier and props
// (DemoShowcaseWriter), and the particle templates of dust, sparks and fire (DemoEffectsWriter); the
// entity file holds the same entities, which a restart reloads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class ChunkWriter;

// The demo hall's plan, in metres (x east, z north, y down): the hall, square round the origin, the side
// room to its east whose west wall is the hall's east wall, the hall's low cover wall and the pillar by
// its south-east corner (each a box between two corners). Both rooms' walls are 5 high.
struct DemoHallPlan {
    static constexpr float kHallSize = 20.0f;
    static constexpr float kSideRoomCentreX = 15.0f;
    static constexpr float kSideRoomSize = 10.0f;
    static constexpr float kWallHeight = 5.0f;
    static constexpr float kCoverWallX0 = -2.3f;
    static constexpr float kCoverWallX1 = -2.0f;
    static constexpr float kCoverWallZ0 = -3.0f;
    static constexpr float kCoverWallZ1 = 7.0f;
    static constexpr float kPillarX0 = 6.0f;
    static constexpr float kPillarX1 = 6.4f;
    static constexpr float kPillarZ0 = -6.0f;
    static constexpr float kPillarZ1 = -5.0f;
};

// The chunk stream (the bytes after the magic) of the demo level file and of its entity file.
std::vector<uint8_t> DemoLevelChunks();
std::vector<uint8_t> DemoLevelEntityChunks();
// The demo hall without its story: its world, geometry, atmosphere and sounds, the player's set-up and
// models, and the entities the caller adds (a multiplayer map's start points).
std::vector<uint8_t> DemoHallChunks(void (*addEntities)(ChunkWriter&));

// Writes both files into the disc folder. Returns false when a file could not be written.
bool WriteDemoLevel(const std::string& discFolder);

}  // namespace tools
