#include "tools/lib/DemoBombardmentWriter.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/BombardmentRecordWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/SkeletalChunkWriter.h"
#include "tools/lib/SkinnedMeshWriter.h"
#include "tools/lib/VehicleRecordWriter.h"

namespace tools {

namespace {

constexpr uint16_t kAttackVirudType = 0x8037;
constexpr uint16_t kBombTargetType = 0x8041;
constexpr uint32_t kStraightPoint = 0x1;
constexpr uint32_t kAttackStart = 0x8000;
constexpr uint32_t kAttackEnd = 0x10000;
constexpr float kRaidHeight = -9.0f;  // y points down: four units above the top of the hall's walls
constexpr float kRaidZ = 7.0f;
constexpr uint32_t kRaidNoCannonSearch = 0x10000000u;
constexpr float kRaidSpeed = 2.0f;
constexpr int32_t kRaidHullMaterial = 0;
// The rail markers in firing order, and the cannon's.
constexpr uint32_t kRailMarkers[4] = {0x0D988782u, 0x0D989E08u, 0x0D988783u, 0x0D989E09u};
constexpr uint32_t kGunMarker = 0x00019140u;

std::string RaidSkinName() { return NameForHash(DemoBombardmentNames::kSkinHash, "demo_", ""); }

// A low engine drone of two close tones, looping.
std::vector<uint8_t> RaidEngineSample(double low, double high) {
    constexpr uint32_t kRate = 32000;
    std::vector<int16_t> pcm(kRate / 2, 0);
    const double turn = 2.0 * std::acos(-1.0);
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double seconds = static_cast<double>(i) / kRate;
        pcm[i] = static_cast<int16_t>(std::lround(4000.0 * std::sin(turn * low * seconds) + 2500.0 * std::sin(turn * high * seconds)));
    }
    return AdpcmEncoder::SoundBankEntry(pcm, kRate, true);
}

}  // namespace

void DemoBombardmentWriter::AddTrack(ChunkWriter& chunks) {
    // From beyond the hall's right to beyond its left (the nose along -x), high over its far end: the
    // opening view to the right, as the timer wakes it, finds it coming in; at 2 units a second it
    // bombards from 4 to 12 seconds after it wakes, passing above the troop dropship.
    VehicleTrack track{.name = DemoBombardmentNames::kTrack};
    for (float x : {16.0f, 8.0f, 0.0f, -8.0f, -16.0f}) {
        // A quarter turn about y: the nose along -x.
        track.points.push_back({.position = {x, kRaidHeight, kRaidZ},
                                .flags = kStraightPoint,
                                .orientation = {0.0f, -0.70710677f, 0.0f, 0.70710677f}});
    }
    track.points[1].flags |= kAttackStart;
    track.points[3].flags |= kAttackEnd;
    track.trackFlags = 0x1000;  // the end of the route: it stops there
    VehicleRecordWriter::Track(chunks, track);
}

void DemoBombardmentWriter::AddModels(ChunkWriter& chunks) {
    const std::string name = RaidSkinName();
    SkinRecord skin;
    skin.name = name;
    skin.smoothSkinRecords = 1;
    skin.parents = {-1};
    skin.restFrames = {{{0.0f, 0.0f, 0.0f}, {}}};
    skin.collisionBox = Tavik_Bounding_Box(-2.0f, 2.0f, -1.0f, 0.8f, -3.0f, 3.0f);
    SkeletalChunkWriter::Skin(chunks, skin);
    SmoothSkinMesh hull;
    hull.skinName = name;
    SkinnedMeshWriter::AddSmoothBox(hull, {-1.0f, -0.8f, -3.0f}, {1.0f, 0.6f, 3.0f}, {{0, 255}}, 0);
    SkinnedMeshWriter::AddSmoothBox(hull, {-3.0f, -0.3f, -1.0f}, {3.0f, -0.1f, 1.0f}, {{0, 255}}, 0);
    hull.materials[0].material = kRaidHullMaterial;
    SkinnedMeshWriter::SmoothSkinResource(chunks, name, hull);
    // Two rails under each stub wing, alternating sides; the cannon under the nose.
    const float railX[4] = {-2.5f, 2.5f, -1.8f, 1.8f};
    std::vector<MarkerRecord> markers;
    for (uint32_t rail = 0; rail < 4; ++rail) {
        markers.push_back(MarkerRecord{{railX[rail], 0.2f, 0.5f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0,
                                       NameForHash(kRailMarkers[rail], "demo_", "")});
    }
    markers.push_back(MarkerRecord{{0.0f, 0.8f, 2.8f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, NameForHash(kGunMarker, "demo_", "")});
    SkeletalChunkWriter::MarkerPoints(chunks, name, markers);
}

void DemoBombardmentWriter::AddSounds(ChunkWriter& chunks) {
    const double tones[2][2] = {{70.0, 73.0}, {140.0, 144.0}};
    for (uint32_t index = 0; index < 2; ++index) {
        ResourceChunkWriter::ResourceFile(
            chunks, {.kind = ResourceFileRecord::SOUND_BANK,
                     .parameter = DemoBombardmentNames::kEngineSounds[index],
                     .name = "sounds\\demo\\attack_virud_engine_" + std::to_string(index) + ".dsp",
                     .data = RaidEngineSample(tones[index][0], tones[index][1])});
    }
}

void DemoBombardmentWriter::AddEntities(ChunkWriter& chunks) {
    // Its cannon searches for nobody: the demo shows its missiles.
    AttackVirudPart dropship{.interval = DemoBombardmentNames::kMissileInterval, .flags = kRaidNoCannonSearch};
    dropship.vehicle.active = false;
    dropship.vehicle.speed = kRaidSpeed;
    dropship.vehicle.targetSpeed = kRaidSpeed;
    dropship.vehicle.startSpeed = kRaidSpeed;
    dropship.vehicle.trackName = DemoBombardmentNames::kTrack;
    dropship.vehicle.actor.charType = 28;
    dropship.vehicle.actor.skin = DemoBombardmentNames::kSkinHash;
    dropship.vehicle.actor.respawnHealth = 112.5f;
    dropship.vehicle.actor.engine.health = 112.5f;
    dropship.vehicle.actor.engine.position = {16.0f, kRaidHeight, kRaidZ};
    EntityFileWriter::Entity(chunks, {.guid = DemoBombardmentNames::kDropshipGuid, .type = kAttackVirudType,
                                      .data = BombardmentRecordWriter::AttackVirud(dropship)});
    // High in the air beyond the back wall: the missiles climb steeply away from the hall and burst far
    // out when their time runs out, away from anyone.
    EntityFileWriter::Entity(chunks, {.guid = DemoBombardmentNames::kTargetGuid, .type = kBombTargetType,
                                      .data = BombardmentRecordWriter::BombTarget({.box = {-10.0f, 10.0f, -70.0f, -60.0f, 25.0f, 35.0f}})});
}

}  // namespace tools
