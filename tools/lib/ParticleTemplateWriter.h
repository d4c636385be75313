// Writes the particle system's template chunks from readable descriptions: FXPT (how a particle looks),
// FXST (how a source emits) and FXET (an effect's sources, light and sound), each by chunk version, with
// their sampled curves in any of the stored forms. Tests and the demo disc describe their effects here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/lib/ChunkWriter.h"

namespace tools {

// A sampled curve: components floats per sample (1 float, 3 vector, 4 colour). The form word: 10002 the
// current form; 10000 or 10001 an old form with a key-point count after it (10001 with 12 further
// bytes); below 10000 an old form in which the word itself is the key-point count.
struct PfxCurve {
    uint32_t form = 10002;
    uint32_t keyPoints = 0;
    uint32_t components = 1;
    std::vector<float> samples;
    // Written in place of the real counts (for malformed fixtures).
    std::optional<uint32_t> sampleCountOverride;
    std::optional<uint32_t> keyPointCountOverride;

    static PfxCurve Float(std::vector<float> values) {
        PfxCurve curve;
        curve.samples = std::move(values);
        return curve;
    }
    static PfxCurve Vector(std::vector<std::array<float, 3>> values);
    static PfxCurve Colour(std::vector<std::array<float, 4>> values);
};

struct PfxFrame {
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f, time = 0.0f;
};

struct PfxParticleTemplate {
    std::string name = "particle";
    uint32_t version = 13;
    PfxCurve colour = PfxCurve::Colour({{1.0f, 1.0f, 1.0f, 1.0f}});
    PfxCurve size = PfxCurve::Float({0.1f});
    PfxCurve rotation = PfxCurve::Float({0.0f});
    PfxCurve sizeVariance = PfxCurve::Float({0.0f});
    std::vector<PfxFrame> frames = {PfxFrame{}};
    std::optional<uint32_t> frameCountOverride;
    uint32_t blendMode = 1;
    float life = 1.0f;
    float lifeVariance = 0.0f;
    float stretchTime = 0.0f;
    float fixedAngle = 0.0f;
    uint32_t angleCount = 0;
    float lightingAmount = 0.0f;
    float nearFadeFull = 0.0f;
    float nearFadeZero = 0.0f;
    uint32_t flags = 0;
    float farFadeStart = 100.0f;  // version 10 on
    float farFadeEnd = 200.0f;
    float frameRate = 1.0f;       // version 11 on
    std::string texture = "\\specialfx\\partclfx.tga";  // version 12 on
    float spare = 0.0f;           // version 13 on
};

struct PfxSourceTemplate {
    std::string name = "source";
    uint32_t version = 5;
    PfxCurve speed = PfxCurve::Float({1.0f});
    PfxCurve direction = PfxCurve::Vector({{0.0f, 0.0f, 0.0f}});
    PfxCurve speedVariance = PfxCurve::Float({0.0f});
    PfxCurve spread = PfxCurve::Vector({{0.0f, 0.0f, 0.0f}});
    PfxCurve rate = PfxCurve::Float({10.0f});
    PfxCurve chance = PfxCurve::Float({1.0f});
    PfxCurve force = PfxCurve::Float({0.0f});
    PfxCurve turbulence = PfxCurve::Float({0.0f});
    std::array<float, 3> forceVector = {0.0f, 0.0f, 0.0f};
    uint32_t particleTemplate = 0;  // name hash
    float duration = 1.0f;
    float drag = 0.0f;
    float restitution = 0.0f;
    float sourceBounce = 0.0f;
    float friction = 0.0f;
    float timeScale = 1.0f;
    float inheritVelocity = 0.0f;
    float turbulenceFrequency = 1.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float gatingDelay = 0.0f;
    uint32_t maxParticles = 32;
    int32_t parentSource = -1;  // version 5 on
    uint32_t flags = 0;
};

struct PfxVolume {
    uint32_t kind = 0;
    uint32_t flags = 0;
    std::vector<float> shape;  // 0, 6, 1 or 3 floats by kind
};

struct PfxEffectSource {
    uint32_t sourceTemplate = 0;  // name hash
    std::array<float, 3> offset = {0.0f, 0.0f, 0.0f};
    std::array<float, 9> orientation = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 3> velocity = {0.0f, 0.0f, 0.0f};
    float startTime = 0.0f;
    PfxVolume volume;
    int32_t group = 0;
};

struct PfxEffectTemplate {
    std::string name = "effect";
    uint32_t version = 14;
    PfxCurve lightColour = PfxCurve::Colour({{1.0f, 1.0f, 1.0f, 1.0f}});
    PfxCurve lightRange = PfxCurve::Float({0.0f});
    int32_t lightSource = -1;  // version 13 on
    std::vector<PfxEffectSource> sources;
    std::optional<uint32_t> sourceCountOverride;
    float duration = 1.0f;
    // Version 10 on: the names, and (when there are any) the numbers below as the version holds them.
    std::vector<std::string> soundNames;
    float minPitch = 1.0f, maxPitch = 1.0f;
    float innerRadius = 1.0f, outerRadius = 20.0f, volume = 1.0f;  // version 11 on
    float minDelay = 0.0f, maxDelay = 0.0f;                        // version 12 on
    uint32_t flags = 0;
    uint32_t skippedRecords = 0;  // version 7 on: 8-byte records the reader skips
};

class ParticleTemplateWriter {
public:
    static void Curve(ChunkWriter& chunks, const PfxCurve& curve);
    // Each chunk carries the template's name hash (of its name) in its header.
    static void Particle(ChunkWriter& chunks, const PfxParticleTemplate& record, std::optional<uint32_t> hash = {});
    static void Source(ChunkWriter& chunks, const PfxSourceTemplate& record, std::optional<uint32_t> hash = {});
    static void Effect(ChunkWriter& chunks, const PfxEffectTemplate& record, std::optional<uint32_t> hash = {});
    // The hash a name is registered under (the engine's name hash).
    static uint32_t Hash(const std::string& name);
};

}  // namespace tools
