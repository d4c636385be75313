#include "tools/lib/DemoEffectsWriter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/lib/ParticleTemplateWriter.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/TplWriter.h"

namespace tools {
namespace {

using console::gfx::TexelFormat;

constexpr uint16_t kSheet = 64;
constexpr uint16_t kCell = 32;

// Cover of one cell's shape at a texel (0 to 1), from the texel's place in the cell (-1 to 1 each way).
float Puff(float x, float y) {
    const float radius = std::sqrt(x * x + y * y);
    return std::sqrt(std::clamp(1.0f - radius, 0.0f, 1.0f));
}
float Spark(float x, float y) {
    // A bright core with a thin cross.
    const float core = std::clamp(1.0f - std::sqrt(x * x + y * y) * 2.5f, 0.0f, 1.0f);
    const float cross = std::max(std::clamp(1.0f - std::fabs(x) * 8.0f, 0.0f, 1.0f) * (1.0f - std::fabs(y)),
                                 std::clamp(1.0f - std::fabs(y) * 8.0f, 0.0f, 1.0f) * (1.0f - std::fabs(x)));
    return std::clamp(core + 0.8f * cross, 0.0f, 1.0f);
}
float Flame(float x, float y) {
    // A teardrop, round at the bottom (texture v grows down the cell) and pointed at the top.
    const float width = 0.75f * std::sqrt(std::clamp((y + 1.0f) * 0.5f, 0.0f, 1.0f));
    const float across = width > 0.0f ? std::fabs(x) / width : 1.0f;
    const float along = std::clamp(1.0f - std::fabs(y - 0.3f) / 1.3f, 0.0f, 1.0f);
    return std::clamp((1.0f - across) * 1.5f, 0.0f, 1.0f) * along;
}
float Glow(float x, float y) { return std::exp(-4.0f * (x * x + y * y)) * std::clamp(1.0f - std::sqrt(x * x + y * y), 0.0f, 1.0f); }

float CellCover(uint32_t column, uint32_t row, float x, float y) {
    if (row == 0) {
        return column == 0 ? Puff(x, y) : Spark(x, y);
    }
    return column == 0 ? Flame(x, y) : Glow(x, y);
}

PfxFrame Cell(uint32_t column, uint32_t row) {
    return {0.5f * static_cast<float>(column), 0.5f * static_cast<float>(row), 0.5f * static_cast<float>(column + 1),
            0.5f * static_cast<float>(row + 1), 0.0f};
}

PfxEffectSource Entry(const char* source, std::array<float, 3> offset = {0.0f, 0.0f, 0.0f}) {
    PfxEffectSource entry;
    entry.sourceTemplate = ParticleTemplateWriter::Hash(source);
    entry.offset = offset;
    return entry;
}

// Launch straight up (y points down): half a turn about x brings the local z axis to -y.
const std::array<float, 3> kUp = {0.5f, 0.0f, 0.0f};

void AddDust(ChunkWriter& chunks) {
    PfxParticleTemplate particle;
    particle.name = "demo_dust_particle";
    particle.colour = PfxCurve::Colour({{0.47f, 0.37f, 0.26f, 0.0f}, {0.45f, 0.35f, 0.25f, 0.85f},
                                        {0.43f, 0.35f, 0.27f, 0.6f}, {0.4f, 0.35f, 0.3f, 0.0f}});
    particle.size = PfxCurve::Float({0.25f, 0.5f, 0.75f});
    particle.rotation = PfxCurve::Float({0.0f, 0.3f});
    particle.sizeVariance = PfxCurve::Float({0.4f});
    particle.frames = {Cell(0, 0)};
    particle.blendMode = 1;
    particle.life = 2.4f;
    particle.lifeVariance = 1.0f;
    particle.flags = 0x00004000u | 0x00200000u;  // life variance, random spin
    ParticleTemplateWriter::Particle(chunks, particle);

    PfxSourceTemplate source;
    source.name = "demo_dust_source";
    source.speed = PfxCurve::Float({0.35f});
    source.speedVariance = PfxCurve::Float({0.6f});
    source.direction = PfxCurve::Vector({kUp});
    source.spread = PfxCurve::Vector({{0.3f, 0.3f, 0.0f}});
    source.rate = PfxCurve::Float({18.0f});
    source.turbulence = PfxCurve::Float({0.6f});
    source.turbulenceFrequency = 0.8f;
    source.drag = 0.6f;
    source.particleTemplate = ParticleTemplateWriter::Hash(particle.name);
    source.duration = 2.0f;
    source.maxParticles = 64;
    source.flags = 0x01000000u | 0x00400000u;  // turbulence, plain drag
    ParticleTemplateWriter::Source(chunks, source);

    PfxEffectTemplate effect;
    effect.name = DemoEffectNames::kDust;
    PfxEffectSource entry = Entry("demo_dust_source");
    entry.volume = {2, 0, {0.7f}};
    effect.sources = {entry};
    effect.duration = 2.0f;
    effect.flags = 0x40000000u | 0x02000000u;  // looping, pre-warmed
    ParticleTemplateWriter::Effect(chunks, effect);
}

void AddSparks(ChunkWriter& chunks) {
    PfxParticleTemplate particle;
    particle.name = "demo_sparks_particle";
    particle.colour = PfxCurve::Colour({{1.0f, 0.85f, 0.4f, 1.0f}, {1.0f, 0.55f, 0.12f, 0.9f}, {0.8f, 0.2f, 0.0f, 0.0f}});
    particle.size = PfxCurve::Float({0.07f, 0.04f});
    particle.frames = {Cell(1, 0)};
    particle.blendMode = 5;  // additive
    particle.life = 0.7f;
    particle.lifeVariance = 0.5f;
    particle.stretchTime = 0.04f;
    particle.flags = 0x40000000u | 0x00004000u;  // stretched along their flight, life variance
    ParticleTemplateWriter::Particle(chunks, particle);

    PfxSourceTemplate source;
    source.name = "demo_sparks_source";
    source.speed = PfxCurve::Float({4.5f});
    source.speedVariance = PfxCurve::Float({0.6f});
    source.direction = PfxCurve::Vector({kUp});
    source.spread = PfxCurve::Vector({{0.3f, 0.3f, 0.0f}});
    // Spurts: a burst of sparks at the start of each second, a trickle after it.
    source.rate = PfxCurve::Float({160.0f, 30.0f, 5.0f, 5.0f, 0.0f});
    source.chance = PfxCurve::Float({0.8f});
    source.force = PfxCurve::Float({1.0f});
    source.forceVector = {0.0f, 9.8f, 0.0f};
    source.restitution = 0.35f;
    source.friction = 2.0f;
    source.particleTemplate = ParticleTemplateWriter::Hash(particle.name);
    source.duration = 1.0f;
    source.maxParticles = 120;
    source.flags = 0x40000000u | 0x00200000u;  // bounce off the floor, fall
    ParticleTemplateWriter::Source(chunks, source);

    PfxEffectTemplate effect;
    effect.name = DemoEffectNames::kSparks;
    effect.sources = {Entry("demo_sparks_source")};
    effect.duration = 1.2f;
    effect.flags = 0x40000000u;
    ParticleTemplateWriter::Effect(chunks, effect);
}

void AddFire(ChunkWriter& chunks) {
    PfxParticleTemplate flame;
    flame.name = "demo_fire_particle";
    flame.colour = PfxCurve::Colour({{1.0f, 0.85f, 0.3f, 0.0f}, {1.0f, 0.6f, 0.1f, 0.9f}, {0.95f, 0.35f, 0.03f, 0.85f},
                                     {0.6f, 0.12f, 0.02f, 0.6f}, {0.15f, 0.12f, 0.1f, 0.0f}});
    flame.size = PfxCurve::Float({0.45f, 0.42f, 0.3f, 0.15f});
    flame.sizeVariance = PfxCurve::Float({0.35f});
    flame.frames = {Cell(0, 1)};
    flame.blendMode = 1;  // blended, so the flames show over a bright floor
    flame.life = 0.8f;
    flame.lifeVariance = 0.35f;
    flame.flags = 0x00004000u;
    ParticleTemplateWriter::Particle(chunks, flame);

    PfxParticleTemplate glow;
    glow.name = "demo_fire_glow";
    glow.colour = PfxCurve::Colour({{1.0f, 0.4f, 0.1f, 0.0f}, {1.0f, 0.35f, 0.05f, 0.2f}, {1.0f, 0.3f, 0.05f, 0.0f}});
    glow.size = PfxCurve::Float({0.9f, 1.1f});
    glow.frames = {Cell(1, 1)};
    glow.blendMode = 5;
    glow.life = 0.5f;
    ParticleTemplateWriter::Particle(chunks, glow);

    PfxSourceTemplate flames;
    flames.name = "demo_fire_source";
    flames.speed = PfxCurve::Float({1.7f});
    flames.speedVariance = PfxCurve::Float({0.4f});
    flames.direction = PfxCurve::Vector({kUp});
    flames.spread = PfxCurve::Vector({{0.07f, 0.07f, 0.0f}});
    flames.rate = PfxCurve::Float({50.0f});
    flames.turbulence = PfxCurve::Float({0.0f, 2.5f, 4.0f});
    flames.turbulenceFrequency = 1.5f;
    flames.particleTemplate = ParticleTemplateWriter::Hash(flame.name);
    flames.duration = 1.0f;
    flames.maxParticles = 100;
    flames.flags = 0x01000000u;
    ParticleTemplateWriter::Source(chunks, flames);

    PfxSourceTemplate glows;
    glows.name = "demo_fire_glow_source";
    glows.speed = PfxCurve::Float({0.0f});
    glows.rate = PfxCurve::Float({6.0f});
    glows.particleTemplate = ParticleTemplateWriter::Hash(glow.name);
    glows.duration = 1.0f;
    glows.maxParticles = 8;
    ParticleTemplateWriter::Source(chunks, glows);

    PfxEffectTemplate effect;
    effect.name = DemoEffectNames::kFire;
    PfxEffectSource base = Entry("demo_fire_source");
    base.volume = {2, 0, {0.3f}};
    effect.sources = {Entry("demo_fire_glow_source", {0.0f, -0.35f, 0.0f}), base};
    effect.duration = 1.0f;
    // A flickering orange light at the fire.
    effect.lightColour = PfxCurve::Colour({{1.0f, 0.55f, 0.2f, 1.0f}, {0.85f, 0.45f, 0.15f, 1.0f}, {1.0f, 0.55f, 0.2f, 1.0f}});
    effect.lightRange = PfxCurve::Float({4.5f, 4.0f, 4.6f});
    effect.flags = 0x40000000u | 0x80000000u | 0x02000000u;  // looping, lit, pre-warmed
    ParticleTemplateWriter::Effect(chunks, effect);
}

// The look of the flames of a burning body: the engine's bone fire emits and moves them itself and finds
// this template by its fixed hash, not by a name.
void AddBodyFire(ChunkWriter& chunks) {
    PfxParticleTemplate flame;
    flame.name = "demo_body_fire_particle";
    flame.colour = PfxCurve::Colour({{1.0f, 0.8f, 0.3f, 0.0f}, {1.0f, 0.6f, 0.1f, 0.85f}, {0.95f, 0.35f, 0.03f, 0.7f},
                                     {0.5f, 0.1f, 0.02f, 0.0f}});
    flame.size = PfxCurve::Float({0.22f, 0.2f, 0.12f});
    flame.sizeVariance = PfxCurve::Float({0.3f});
    flame.frames = {Cell(0, 1)};
    flame.blendMode = 1;
    flame.life = 0.5f;
    flame.flags = 0x00004000u;
    ParticleTemplateWriter::Particle(chunks, flame, DemoEffectNames::kBodyFireParticleHash);
}

// The glows the game's body effects crawl over a skeleton with: a blue-white shimmer where the beam rifle
// killed, a green-white crackle on a scrambled armour suit. The effects find their sources by fixed hashes;
// the sources loop (their volume is a bone's box, which the effect sets each frame).
void AddBodyEffect(ChunkWriter& chunks, const char* particleName, const PfxCurve& colour, uint32_t sourceHash) {
    PfxParticleTemplate glow;
    glow.name = particleName;
    glow.colour = colour;
    glow.size = PfxCurve::Float({0.08f, 0.12f, 0.04f});
    glow.frames = {Cell(1, 1)};
    glow.blendMode = 5;  // additive
    glow.life = 0.4f;
    ParticleTemplateWriter::Particle(chunks, glow);

    PfxSourceTemplate source;
    source.name = std::string(particleName) + "_source";
    source.speed = PfxCurve::Float({0.2f});
    source.direction = PfxCurve::Vector({kUp});
    source.rate = PfxCurve::Float({40.0f});
    source.particleTemplate = ParticleTemplateWriter::Hash(glow.name);
    // Longer than a hop: each hop starts the source again.
    source.duration = 1.0f;
    source.maxParticles = 32;
    ParticleTemplateWriter::Source(chunks, source, sourceHash);
}

}  // namespace

std::vector<uint8_t> DemoEffectsWriter::ParticleTexture() {
    TplImage colour = TplImage::Filled(kSheet, kSheet, TexelFormat::RGBA8, {255, 255, 255, 255});
    TplImage alpha = TplImage::Filled(kSheet, kSheet, TexelFormat::I8, {0, 0, 0, 0});
    for (uint32_t y = 0; y < kSheet; ++y) {
        for (uint32_t x = 0; x < kSheet; ++x) {
            const uint32_t column = x / kCell;
            const uint32_t row = y / kCell;
            const float cx = (static_cast<float>(x % kCell) + 0.5f) / (kCell * 0.5f) - 1.0f;
            const float cy = (static_cast<float>(y % kCell) + 0.5f) / (kCell * 0.5f) - 1.0f;
            const float cover = CellCover(column, row, cx, cy);
            const auto value = static_cast<uint8_t>(std::lround(255.0f * cover));
            alpha.Set(x, y, {value, value, value, value});
            // The flame's cell whitens towards its core; everything else stays white for the curves to tint.
            if (row == 1 && column == 0) {
                const auto warm = static_cast<uint8_t>(std::lround(200.0f + 55.0f * cover));
                colour.Set(x, y, {255, warm, warm, 255});
            }
        }
    }
    return WriteTpl({colour, alpha});
}

void DemoEffectsWriter::Add(ChunkWriter& chunks) {
    // Stored in the level under the textures folder, which the loader drops: it registers under its own
    // name before the templates that look it up.
    ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::TEXTURE,
                                               .name = std::string("textures\\") + DemoEffectNames::kTextureName,
                                               .data = ParticleTexture()});
    AddDust(chunks);
    AddSparks(chunks);
    AddFire(chunks);
    AddBodyFire(chunks);
    AddBodyEffect(chunks, "demo_beam_rifle_glow",
                  PfxCurve::Colour({{0.6f, 0.8f, 1.0f, 0.0f}, {0.5f, 0.75f, 1.0f, 0.9f}, {0.3f, 0.5f, 1.0f, 0.0f}}),
                  DemoEffectNames::kBeamRifleBodySourceHash);
    AddBodyEffect(chunks, "demo_scrambled_glow",
                  PfxCurve::Colour({{0.7f, 1.0f, 0.7f, 0.0f}, {0.5f, 1.0f, 0.6f, 0.9f}, {0.2f, 0.8f, 0.3f, 0.0f}}),
                  DemoEffectNames::kScrambledBodySourceHash);
}

}  // namespace tools
