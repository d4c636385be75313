/*
 * Builds the demo rocket's three contributions to a chunk stream: a one-bone box skin, a
 * synthesised flight sound and an entity record. Each public method writes only its own part and
 * keeps no state between calls; what ties the parts together is the constants in
 * DemoRocketPlacement. The launch velocity is worked out from the start and target points, so
 * moving either one re-aims the rocket without further edits.
 */
#include "tools/lib/DemoRocketWriter.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ProjectileRecordWriter.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/SkeletalChunkWriter.h"
#include "tools/lib/SkinnedMeshWriter.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

namespace {

constexpr uint32_t kNoTarget = 999;
constexpr uint32_t kRocketSaveVersion = 0;

// Two seconds of a low roar: noise-like partials around 120 Hz with a slow flutter, fading in and out.
std::vector<uint8_t> RoarSample() {
    constexpr uint32_t kRate = 32000;
    std::vector<int16_t> pcm(kRate * 2, 0);
    const double turn = 2.0 * std::acos(-1.0);
    // The partials' amplitudes sum to 2.0 at most and the flutter peaks at 1.0, so samples stay
    // within 18000 and fit int16_t; louder partials or a higher gain must keep below 32767.
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double seconds = static_cast<double>(i) / kRate;
        // Fades in over the first eighth of a second and out over the last quarter. The 2.0 is the
        // clip's length in seconds and must change along with the buffer size.
        const double envelope = std::min(1.0, seconds * 8.0) * std::min(1.0, (2.0 - seconds) * 4.0);
        const double flutter = 0.7 + 0.3 * std::sin(turn * 9.0 * seconds);
        const double wave = std::sin(turn * 118.0 * seconds) + 0.6 * std::sin(turn * 237.0 * seconds + 1.0) +
                            0.4 * std::sin(turn * 611.0 * seconds + 2.0);
        pcm[i] = static_cast<int16_t>(std::lround(9000.0 * envelope * flutter * wave));
    }
    return AdpcmEncoder::SoundBankEntry(pcm, kRate, false);
}

// Scales the start-to-target offset to length kSpeed: (-12, 0.5, 18) is about 21.64 long, giving
// roughly (-11.1, 0.46, 16.6). The two points must differ, or the division is by zero.
std::array<float, 3> Velocity() {
    const auto& from = DemoRocketPlacement::kStart;
    const auto& to = DemoRocketPlacement::kTarget;
    const float dx = to[0] - from[0];
    const float dy = to[1] - from[1];
    const float dz = to[2] - from[2];
    const float scale = DemoRocketPlacement::kSpeed / std::sqrt(dx * dx + dy * dy + dz * dz);
    return {dx * scale, dy * scale, dz * scale};
}

}  // namespace

void DemoRocketWriter::AddModels(ChunkWriter& chunks) {
    // The skin and its mesh are written under this same name, which is searched for so that it
    // hashes to the kSkinHash the entity record carries.
    const std::string name = NameForHash(DemoRocketPlacement::kSkinHash, "demo_", "");
    SkeletalChunkWriter::Skin(chunks, {.name = name, .parents = {-1}, .restFrames = {{}}});
    SmoothSkinMesh mesh;
    // Nose along +z, the way the rocket faces its flight.
    SkinnedMeshWriter::AddSmoothBox(mesh, {-0.1f, -0.1f, -0.4f}, {0.1f, 0.1f, 0.4f}, {{0, 255}}, 0);
    SkinnedMeshWriter::SmoothSkinResource(chunks, name, mesh);
}

void DemoRocketWriter::AddSounds(ChunkWriter& chunks) {
    ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::SOUND_BANK,
                                               .parameter = DemoRocketPlacement::kFlightSound,
                                               .name = "sounds\\demo\\rocket_roar.dsp",
                                               .data = RoarSample()});
}

void DemoRocketWriter::AddEntities(ChunkWriter& chunks) {
    ServerProjectilePart rocket;
    rocket.engine.impulse = Velocity();
    rocket.engine.spinVelocity = {0.0f, 0.0f, 10.0f};
    rocket.engine.timer = DemoRocketPlacement::kTimerLeft;
    rocket.physical.position = DemoRocketPlacement::kStart;
    rocket.physical.skinHash = DemoRocketPlacement::kSkinHash;
    rocket.physical.bbIndex = 4;
    // The record is a plain byte sequence, so the order of these writes is its layout: version,
    // projectile, target point, then target entity.
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, kRocketSaveVersion);
    ProjectileRecordWriter::Projectile(data, rocket);
    TriggerRecordWriter::Floats(data, DemoRocketPlacement::kTarget);
    TriggerRecordWriter::U32(data, kNoTarget);
    EntityFileWriter::Entity(chunks, {.guid = DemoRocketPlacement::kRocketGuid,
                                      .type = DemoRocketPlacement::kRocketType,
                                      .data = data});
}

}  // namespace tools
