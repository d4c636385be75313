// The demo level's world effects: the sky box's six faces (a sky over distant hills, seen over the hall's
// open walls), a pool of water in the hall with its texture and the water's bump map, the glow of the
// wall lamp, and the beam tile file the tracers, aim beams and arcs are drawn from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/TplWriter.h"

namespace tools {

struct DemoWorldEffectNames {
    // Sky faces by face: below, front, back, left, right, above.
    static constexpr const char* kSkyFaces[6] = {"demo_sky_down.tga", "demo_sky_front.tga", "demo_sky_back.tga",
                                                 "demo_sky_left.tga", "demo_sky_right.tga", "demo_sky_up.tga"};
    static constexpr const char* kWaterTexture = "demo_water.tga";
    static constexpr const char* kGlowTexture = "demo_glow.tga";
    static constexpr const char* kBeamTileFile = "graphics/beams.tvkBE";
    static constexpr const char* kBeamTexture = "beams.tpl";
    static constexpr const char* kBumpMapFile = "graphics/water_bumpmap.tpl";
};

// The pool: a square of water a little above the hall's floor, to the right of the start position, where
// the camera looks down on it steeply enough to see the sky mirrored over the walls.
struct DemoPool {
    static constexpr float kLeft = 1.5f;
    static constexpr float kRight = 7.5f;
    static constexpr float kNear = -2.0f;
    static constexpr float kFar = 4.0f;
    static constexpr float kHeight = -0.02f;  // y points down
    static constexpr uint32_t kModule = 0;    // the hall
    static constexpr uint32_t kCells = 6;     // cells a side
};

class DemoWorldEffectsWriter {
public:
    // The sky faces' textures (as level resources); the sky chunk names them.
    static void SkyTextures(ChunkWriter& chunks);
    // The six sky textures and the sky box that shows them, in a warm white.
    static void SkyBox(ChunkWriter& chunks);
    // A room's two materials, the floor on texture slot 0 and the walls on slot 1, and their textures
    // (file names under textures\\).
    static void FloorAndWall(ChunkWriter& chunks, const std::string& floorFile, const TplImage& floor,
                             const std::string& wallFile, const TplImage& wall);
    static TplImage SkyFace(uint32_t face);
    // The water's controls (naming the water texture), its texture and the pool's packet.
    static void Water(ChunkWriter& chunks);
    // The glow texture as a level resource; it must also stand in the level's texture list at glowIndex.
    static void GlowTexture(ChunkWriter& chunks);
    // The wall lamp's glow (CRNA), with the glow texture's index in the level's list.
    static void LampGlow(ChunkWriter& chunks, uint32_t glowIndex);
    // The beam tile file (its texture and tiles) and the water's bump map, into the disc folder.
    static std::vector<uint8_t> BeamTileFile();
    static std::vector<uint8_t> BumpMapTpl();
};

}  // namespace tools
