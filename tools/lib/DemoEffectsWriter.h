// The demo level's particle effects: dust, sparks and fire, as particle, source and effect templates, the
// particle template of a burning body's flames, the sources of the two body glows, and the particle texture they share ("\specialfx\partclfx.tga", a sheet of four cells: a soft puff,
// a spark, a flame and a glow, white in colour with the shapes in its alpha map). The level carries the
// texture before the templates that use it.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoEffectNames {
    static constexpr const char* kDust = "demo_dust";
    static constexpr const char* kSparks = "demo_sparks";
    static constexpr const char* kFire = "demo_fire";
    static constexpr const char* kTextureName = "\\specialfx\\partclfx.tga";
    // The particle template the engine's bone fire draws its flames with.
    static constexpr uint32_t kBodyFireParticleHash = 0x48E6F853u;
    // The sources of the game's two body effects (the beam rifle's glow, the scrambled suit's crackle).
    static constexpr uint32_t kBeamRifleBodySourceHash = 0x4E6618E7u;
    static constexpr uint32_t kScrambledBodySourceHash = 0xAC18EA47u;
};

class DemoEffectsWriter {
public:
    // The texture file: the colour image and its alpha map.
    static std::vector<uint8_t> ParticleTexture();
    // The texture and the templates, appended to a level.
    static void Add(ChunkWriter& chunks);
};

}  // namespace tools
