/*
 * Builds a dropship for the demo level that flies a straight route and sets down two riders from
 * its middle. Separate methods append its track, its one-bone model with markers and clips, its
 * two engine loops and its entity records to the caller's chunks, and none of them keeps state
 * between calls. The pieces find each other only through shared names, hashes and guids: the
 * dropship's record names the track, the skin's hash and the two spawners, and each spawner names
 * its rider. A change to one of these values must therefore reach both sides.
 */
#include "tools/lib/DemoVehicleWriter.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/DemoNPCWriter.h"
#include "tools/lib/DemoOneBoneClip.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/LevelLogicRecordWriter.h"
#include "tools/lib/NPCRecordWriter.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/SkeletalChunkWriter.h"
#include "tools/lib/SkinnedMeshWriter.h"
#include "tools/lib/VehicleRecordWriter.h"

namespace tools {

namespace {

constexpr uint16_t kVirudType = 0x8024;
constexpr uint16_t kSpawnerType = 0x8023;
constexpr uint16_t kNPCType = 0x8001;
constexpr uint32_t kRivuInfantrymanType = 4;
constexpr uint32_t kRifle = 1;
constexpr uint32_t kAbseilPoint = 0x1000;
constexpr uint32_t kStraight = 0x1;
constexpr int32_t kHullMaterial = 0;  // the showcase soldiers' field cloth
constexpr float kFlightHeight = -6.0f;  // y points down: six units above the floor

// What the game knows of the dropship's model and its riders' clips only by their hashes.
constexpr uint32_t kSeatMarkers[2] = {0xC593B4CBu, 0xC593B4C8u};
constexpr uint32_t kCentreMarker = 0x2C929929u;
constexpr uint32_t kCruiseClip = 0x6C7B7CB7u;
constexpr uint32_t kDropClip = 0x35F68A53u;
constexpr uint32_t kSeatedClips[2] = {0x3FD2E597u, 0x3D1AB808u};
constexpr uint32_t kAbseilClips[2] = {0xEE2A50AFu, 0x3D4A2DC4u};

// The same hash has to give the same text wherever it is asked for, since the clips, the markers
// and the skin are written by name but looked up by hash.
std::string Named(uint32_t hash) { return NameForHash(hash, "demo_", ""); }

// A one-bone clip that sways the hull a little.
ClipRecord HullClip(uint32_t hash, float duration, float sway) {
    // The roll is about the hull's long axis, z, and sway is its greatest angle. The sine is zero
    // at whole values of time, so the hull starts level; at a time of 0.25 the cruise clip is at
    // its full 0.03.
    return DemoOneBoneClip::Sampled(Named(hash), duration, 5, [sway](float time, Tavik_Quat& roll, Tavik_Vector_3&) {
        roll.FromAxisAngle(Tavik_Vector_3(0.0f, 0.0f, 1.0f), sway * std::sin(6.2831853f * time));
    });
}

// The soldier's idle under another name and length: what a seated or roping rider plays.
ClipRecord RiderClip(uint32_t hash, float duration) {
    // Works on a copy of the idle, so the showcase's own clip stays as it is; the tracks are kept
    // and only the name and length differ.
    ClipRecord clip = DemoShowcaseWriter::SoldierIdle();
    clip.name = Named(hash);
    clip.duration = duration;
    return clip;
}

// A steady engine hum of two close tones, looping.
std::vector<uint8_t> EngineSample(double low, double high) {
    constexpr uint32_t kRate = 32000;
    // Half a second of sound: 32000 / 2 = 16000 samples.
    std::vector<int16_t> pcm(kRate / 2, 0);
    const double turn = 2.0 * std::acos(-1.0);
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double seconds = static_cast<double>(i) / kRate;
        // The two amplitudes add up to at most 8000, well inside the 16-bit range, so the
        // narrowing cast cannot overflow. Raising them must keep their sum below 32768.
        pcm[i] = static_cast<int16_t>(std::lround(5000.0 * std::sin(turn * low * seconds) + 3000.0 * std::sin(turn * high * seconds)));
    }
    return AdpcmEncoder::SoundBankEntry(pcm, kRate, true);
}

}  // namespace

void DemoVehicleWriter::AddTrack(ChunkWriter& chunks) {
    // Across the far end of the hall, hovering over its middle to put the riders down.
    VehicleTrack track{.name = DemoVehicleNames::kTrack};
    // The points run in flight order along x at a constant height and depth. The first is also
    // where the dropship's record places it.
    for (float x : {-11.0f, -6.0f, 0.0f, 6.0f, 11.0f}) {
        track.points.push_back({.position = {x, kFlightHeight, 9.0f}, .flags = kStraight});
    }
    // Index 2 is the point at x = 0, so adding or reordering points moves the drop. The flag is
    // added with OR to keep the straight flag: 0x1 becomes 0x1001.
    track.points[2].flags |= kAbseilPoint;
    track.trackFlags = 0x1000;  // the end of the route: it stops there
    VehicleRecordWriter::Track(chunks, track);
}

void DemoVehicleWriter::AddModels(ChunkWriter& chunks) {
    const std::string skinName = Named(DemoVehicleNames::kSkinHash);
    SkinRecord skin;
    skin.name = skinName;
    skin.smoothSkinRecords = 1;
    skin.parents = {-1};
    skin.restFrames = {{{0.0f, 0.0f, 0.0f}, {}}};
    // With y pointing down, this reaches 1.0 above the origin and 0.6 below it.
    skin.collisionBox = Tavik_Bounding_Box(-1.5f, 1.5f, -1.0f, 0.6f, -2.5f, 2.5f);
    SkeletalChunkWriter::Skin(chunks, skin);
    SmoothSkinMesh hull;
    hull.skinName = skinName;
    // Both boxes follow bone 0 at full weight, so the hull moves rigidly with the skeleton's only
    // bone. The second box is a thin crosspiece, wider than the body.
    SkinnedMeshWriter::AddSmoothBox(hull, {-1.2f, -0.8f, -2.5f}, {1.2f, 0.5f, 2.5f}, {{0, 255}}, 0);
    SkinnedMeshWriter::AddSmoothBox(hull, {-2.2f, -0.6f, -0.6f}, {2.2f, -0.4f, 0.6f}, {{0, 255}}, 0);
    // Slot 0 is the last argument of both boxes above, so this one entry covers the whole hull.
    hull.materials[0].material = kHullMaterial;
    SkinnedMeshWriter::SmoothSkinResource(chunks, skinName, hull);
    // The riders sit on the hull's sides; the ropes hang from its middle.
    SkeletalChunkWriter::MarkerPoints(chunks, skinName,
                                      {MarkerRecord{{-1.6f, 0.4f, 0.5f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, Named(kSeatMarkers[0])},
                                       MarkerRecord{{1.6f, 0.4f, -0.5f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, Named(kSeatMarkers[1])},
                                       MarkerRecord{{0.0f, 0.5f, 0.0f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, Named(kCentreMarker)}});
    SkeletalChunkWriter::Anim(chunks, HullClip(kCruiseClip, 2.0f, 0.03f));
    SkeletalChunkWriter::Anim(chunks, HullClip(kDropClip, 2.0f, 0.01f));
    for (uint32_t seat = 0; seat < 2; ++seat) {
        SkeletalChunkWriter::Anim(chunks, RiderClip(kSeatedClips[seat], 2.0f));
        // The roping clips differ in length by seat: 1.5 for seat 0 and 2.0 for seat 1.
        SkeletalChunkWriter::Anim(chunks, RiderClip(kAbseilClips[seat], 1.5f + 0.5f * static_cast<float>(seat)));
    }
}

void DemoVehicleWriter::AddSounds(ChunkWriter& chunks) {
    const double tones[2][2] = {{55.0, 58.0}, {110.0, 113.0}};
    for (uint32_t index = 0; index < 2; ++index) {
        ResourceChunkWriter::ResourceFile(
            chunks, {.kind = ResourceFileRecord::SOUND_BANK,
                     .parameter = DemoVehicleNames::kEngineSounds[index],
                     .name = "sounds\\demo\\virud_engine_" + std::to_string(index) + ".dsp",
                     .data = EngineSample(tones[index][0], tones[index][1])});
    }
}

void DemoVehicleWriter::AddEntities(ChunkWriter& chunks) {
    VirudPart virud;
    virud.flags = 0xC0000000u;  // seats 0 and 1 carry riders
    // Entries go by seat, so the two real spawners must stay first to match the seats set in the
    // flags.
    virud.spawners = {DemoVehicleNames::kSpawnerGuids[0], DemoVehicleNames::kSpawnerGuids[1], 999, 999};
    virud.vehicle.active = false;
    // All three speeds are equal, so the dropship has no difference to make up between its start
    // and its target.
    virud.vehicle.speed = 6.0f;
    virud.vehicle.targetSpeed = 6.0f;
    virud.vehicle.startSpeed = 6.0f;
    virud.vehicle.trackName = DemoVehicleNames::kTrack;
    virud.vehicle.actor.charType = 14;
    virud.vehicle.actor.skin = DemoVehicleNames::kSkinHash;
    virud.vehicle.actor.respawnHealth = 200.0f;
    virud.vehicle.actor.engine.health = 200.0f;
    // Repeats the track's first point; move both together, or the dropship no longer starts on its
    // route.
    virud.vehicle.actor.engine.position = {-11.0f, kFlightHeight, 9.0f};
    EntityFileWriter::Entity(chunks, {.guid = DemoVehicleNames::kVirudGuid, .type = kVirudType,
                                      .data = VehicleRecordWriter::VirudRecord(virud)});
    // The seat index pairs each spawner with its rider, in the same order as the dropship's
    // spawner list.
    for (uint32_t seat = 0; seat < 2; ++seat) {
        // The spawners wait for the riders; the dropship puts them where the riders land.
        EntityFileWriter::Entity(
            chunks, {.guid = DemoVehicleNames::kSpawnerGuids[seat],
                     .type = kSpawnerType,
                     .flags = 0x2,
                     .data = LevelLogicRecordWriter::Spawner({.orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                                              .position = {0.0f, 0.0f, 9.0f},
                                                              .npcs = {DemoVehicleNames::kRiderGuids[seat]},
                                                              .templateName = DemoNPCNames::kRivuTemplate})});
        NPCRecord rider;
        rider.actor.charType = kRivuInfantrymanType;
        rider.actor.skin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
        // The riders are parked far from the hall, at z = -210 against the route's 9, and two
        // units apart so that they do not overlap: x is 0 for seat 0 and 2 for seat 1.
        rider.actor.engine.position = {static_cast<float>(seat) * 2.0f, 0.0f, -210.0f};
        // The same template as the spawner's, here by hash where the spawner gives its name;
        // change both together.
        rider.templateHash = Tavik_GetHashID(DemoNPCNames::kRivuTemplate);
        rider.flags = 0;
        rider.weaponType = kRifle;
        rider.weaponRecord = NPCRecordWriter::WeaponRecord(30);
        EntityFileWriter::Entity(chunks, {.guid = DemoVehicleNames::kRiderGuids[seat], .type = kNPCType,
                                          .data = NPCRecordWriter::Record(rider)});
    }
}

}  // namespace tools
