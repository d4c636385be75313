/*
 * Writes the demo level's patrol boat in three independent steps: its closed route, its
 * synthesised engine loop, and the boat together with its bomb target. The pieces are tied by the
 * constants in DemoPatrolBoatNames: the boat's record carries the same track name that AddTrack
 * gives the route. No state is kept between calls; each one adds to the ChunkWriter it is handed.
 * The target's box begins at x = 70, ten units past the route's eastern edge at x = 60.
 */
#include "tools/lib/DemoPatrolBoatWriter.h"

#include <cmath>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/BombardmentRecordWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/PatrolBoatRecordWriter.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/VehicleRecordWriter.h"

namespace tools {

namespace {

constexpr uint16_t kPatrolBoatType = 0x8025;
constexpr uint16_t kBombTargetType = 0x8041;
constexpr uint32_t kStraight = 0x1;
constexpr uint32_t kAttackStart = 0x8000;
constexpr uint32_t kLoopAndClosed = 0x10 | 0x20;
// The boat rides 1.25 above its track (y points down): the track lies under the water line.
constexpr float kTrackHeight = 1.25f;

// A low outboard drone, looping.
std::vector<uint8_t> OutboardSample() {
    // Half a second at this rate is 16000 samples, which hold exactly 45 turns of the 90 Hz tone
    // and 90 of the 180 Hz one. The wave so ends where it begins and loops without a jump; a new
    // pitch or length must keep whole turns.
    constexpr uint32_t kRate = 32000;
    std::vector<int16_t> pcm(kRate / 2, 0);
    const double turn = 2.0 * std::acos(-1.0);
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double seconds = static_cast<double>(i) / kRate;
        pcm[i] = static_cast<int16_t>(std::lround(4000.0 * std::sin(turn * 90.0 * seconds) +
                                                  2000.0 * std::sin(turn * 180.0 * seconds)));
    }
    return AdpcmEncoder::SoundBankEntry(pcm, kRate, true);
}

}  // namespace

void DemoPatrolBoatWriter::AddTrack(ChunkWriter& chunks) {
    // A closed loop on the water east of the hall.
    VehicleTrack track{.name = DemoPatrolBoatNames::kTrack};
    // Pairs of x and z. The first corner is also the boat's starting place in AddEntities, so the
    // two must move together.
    const float corners[4][2] = {{40.0f, -10.0f}, {60.0f, -10.0f}, {60.0f, 10.0f}, {40.0f, 10.0f}};
    for (const auto& corner : corners) {
        track.points.push_back({.position = {corner[0], kTrackHeight, corner[1]}, .flags = kStraight});
    }
    // The or keeps the straight flag: the point at (60, -10) ends up with 0x8001.
    track.points[1].flags |= kAttackStart;
    track.trackFlags = kLoopAndClosed;
    VehicleRecordWriter::Track(chunks, track);
}

void DemoPatrolBoatWriter::AddSounds(ChunkWriter& chunks) {
    ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::SOUND_BANK,
                                               .parameter = DemoPatrolBoatNames::kEngineSound,
                                               .name = "sounds\\demo\\patrol_boat_engine.dsp",
                                               .data = OutboardSample()});
}

void DemoPatrolBoatWriter::AddEntities(ChunkWriter& chunks) {
    PatrolBoatPart boat;
    boat.shellTimer = DemoPatrolBoatNames::kShellInterval;
    boat.shellInterval = DemoPatrolBoatNames::kShellInterval;
    boat.vehicle.active = true;
    boat.vehicle.speed = 4.0f;
    boat.vehicle.targetSpeed = 4.0f;
    boat.vehicle.startSpeed = 4.0f;
    boat.vehicle.trackName = DemoPatrolBoatNames::kTrack;
    boat.vehicle.actor.charType = 15;
    boat.vehicle.actor.skin = Tavik_GetHashID("patrol_boat");
    boat.vehicle.actor.respawnHealth = 200.0f;
    boat.vehicle.actor.engine.health = 200.0f;
    // Over the track's first corner, at y = 1.25 - 1.25 = 0.
    boat.vehicle.actor.engine.position = {40.0f, 0.0f, -10.0f};
    EntityFileWriter::Entity(chunks, {.guid = DemoPatrolBoatNames::kBoatGuid, .type = kPatrolBoatType,
                                      .data = PatrolBoatRecordWriter::Record(boat)});
    // Ground further out, so the bursts and their bomblets fall far from the hall.
    EntityFileWriter::Entity(chunks, {.guid = DemoPatrolBoatNames::kTargetGuid, .type = kBombTargetType,
                                      .flags = 0x2,
                                      .data = BombardmentRecordWriter::BombTarget(
                                          {.box = {70.0f, 76.0f, -1.0f, 0.0f, -3.0f, 3.0f}})});
}

}  // namespace tools
