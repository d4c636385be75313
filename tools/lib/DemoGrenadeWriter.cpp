/*
 * Puts a grenade with its fuse already running and an explosive crate into the demo level, along
 * with the grenade's model and ticking sound. The sound is synthesised and encoded here; the model
 * is a plain box filed under a name found for a fixed hash, and the grenade's record refers to it
 * by that same hash. The crate's model is one of the props and is not added here, so the level
 * needs it from elsewhere.
 */
#include "tools/lib/DemoGrenadeWriter.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/DemoProps.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ProjectileRecordWriter.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ShapeMeshWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"

namespace tools {

namespace {

constexpr uint16_t kStaticObjectType = 7;
constexpr uint16_t kFragGrenadeType = 0x8002;
constexpr uint32_t kFragModelHash = 0x3378B801;
constexpr uint32_t kFragUpgradeType = 7;
// The hazard-striped material of the props' models.
constexpr int32_t kHazardMaterial = 1;

// A click of 1.5 kHz dying away within a few milliseconds, then silence to a quarter of a second: looped
// it ticks four times a second, faster as its pitch rises.
std::vector<uint8_t> TickSample() {
    constexpr uint32_t kRate = 32000;
    std::vector<int16_t> pcm(kRate / 4, 0);
    const double turn = 2.0 * std::acos(-1.0);
    // The click fills 640 of the 8000 samples, 20 ms or 30 whole periods of the tone. By then the
    // envelope is down to exp(-8), which leaves about 6 of the 18000, so the step to silence is
    // tiny.
    for (size_t i = 0; i < kRate / 50; ++i) {
        const double seconds = static_cast<double>(i) / kRate;
        pcm[i] = static_cast<int16_t>(std::lround(18000.0 * std::exp(-seconds * 400.0) * std::sin(turn * 1500.0 * seconds)));
    }
    return AdpcmEncoder::SoundBankEntry(pcm, kRate, true);
}

}  // namespace

void DemoGrenadeWriter::AddModels(ChunkWriter& chunks) {
    const std::string name = NameForHash(kFragModelHash, "demo_", "");
    // With y pointing down, the box reaches from 0.24 above its origin to the origin itself, so it
    // stands on the position the grenade is given.
    ShapeMeshWriter::BoxModel(chunks, name.c_str(), {-0.12f, -0.24f, -0.12f}, {0.12f, 0.0f, 0.12f}, kHazardMaterial);
}

void DemoGrenadeWriter::AddSounds(ChunkWriter& chunks) {
    ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::SOUND_BANK,
                                               .parameter = DemoGrenadePlacement::kTickSound,
                                               .name = "sounds\\demo\\grenade_tick.dsp",
                                               .data = TickSample()});
}

void DemoGrenadeWriter::AddEntities(ChunkWriter& chunks) {
    StaticObjectRecord crate;
    crate.statics.destructibility = DestructibilityPart{.radius = 3.0f, .damage = 40.0f};
    // This replaces the whole body, so it has to come before health, position and shape are set,
    // or it would wipe them out.
    crate.physical = StaticObjectRecord::DefaultPropBody();
    crate.physical.health = DemoGrenadePlacement::kCrateHealth;
    crate.physical.position = DemoGrenadePlacement::kCrate;
    crate.physical.shapeHash = Tavik_GetHashID(DemoPropNames::kExplosiveCrate);
    EntityFileWriter::Entity(chunks, {.guid = DemoGrenadePlacement::kCrateGuid,
                                      .type = kStaticObjectType,
                                      .data = StaticObjectRecordWriter::Record(crate)});

    ServerProjectilePart grenade;
    grenade.engine.timer = DemoGrenadePlacement::kFuseLeft;
    grenade.physical.position = DemoGrenadePlacement::kGrenade;
    grenade.physical.shapeHash = kFragModelHash;
    EntityFileWriter::Entity(chunks, {.guid = DemoGrenadePlacement::kGrenadeGuid,
                                      .type = kFragGrenadeType,
                                      .data = ProjectileRecordWriter::UpgradeableGrenade(
                                          grenade, {.objectType = kFragUpgradeType})});
}

}  // namespace tools
