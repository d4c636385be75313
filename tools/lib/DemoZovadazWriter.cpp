/*
 * Puts a rocket launcher into a level in two independent halves. AddModels writes a one-bone skin,
 * hangs its section box, mesh and muzzle marker on the same name, and adds four motionless clips.
 * AddEntities wraps records from the inside out: the physical part goes into a static object, that
 * into a usable one, that into the gun emplacement, whose bytes become the entity's data.
 */
#include "tools/lib/DemoZovadazWriter.h"

#include <cmath>
#include <string>

#include "engine/core/Tavik_Bounding_Box.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/GunEmplacementRecordWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/SkeletalChunkWriter.h"
#include "tools/lib/SkinnedMeshWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"

namespace tools {

namespace {

constexpr uint16_t kZovadazType = 0x8035;
// The props' grey barrel metal.
constexpr int32_t kGunMetal = 0;
// The names the game knows only by hash: the launcher's skin and its muzzle.
constexpr uint32_t kLauncherSkin = 0xFD926A5Bu;
constexpr uint32_t kMuzzle = 0xC0AA4661u;
// The tube rests at shoulder height (y grows downwards) and points along +z.
constexpr float kTubeLow = -1.3f;
constexpr float kTubeHigh = -1.5f;
constexpr float kTubeFront = 0.8f;

std::string Name(uint32_t hash) { return NameForHash(hash, "zov_", ""); }

// A one-bone clip whose bone stays still.
ClipRecord Clip(const std::string& name, float duration) {
    ClipRecord clip;
    clip.name = name;
    clip.bones = 1;
    clip.duration = duration;
    ClipTrackRecord track;
    // Two equal keys, at 0 and 1 whatever the clip's duration, give the bone the same pose.
    for (int key = 0; key < 2; ++key) {
        track.keys.push_back({Tavik_Quat(), static_cast<float>(key)});
        track.positions.push_back({0.0f, 0.0f, 0.0f});
    }
    clip.tracks = {track};
    return clip;
}

}  // namespace

void DemoZovadazWriter::AddModels(ChunkWriter& chunks) {
    const std::string name = Name(kLauncherSkin);
    // As y grows downwards, the smaller number is the upper end: the post runs from -1.3 down to
    // the floor at 0, and the tube, from -1.5 to -1.3, rests on it.
    const Tavik_Vector_3 postLow(-0.05f, kTubeLow, -0.05f);
    const Tavik_Vector_3 postHigh(0.05f, 0.0f, 0.05f);
    const Tavik_Vector_3 tubeLow(-0.09f, kTubeHigh, -0.6f);
    const Tavik_Vector_3 tubeHigh(0.09f, kTubeLow, kTubeFront);
    // Encloses post and tube together, so a change to either has to be carried over here: x and z
    // come from the wider tube, y runs from its top to the post's foot.
    const Tavik_Bounding_Box bounds(-0.09f, 0.09f, kTubeHigh, 0.0f, -0.6f, kTubeFront);
    SkinRecord skin;
    skin.name = name;
    skin.smoothSkinRecords = 1;
    skin.parents = {-1};
    skin.restFrames = {{{0.0f, 0.0f, 0.0f}, {}}};
    skin.collisionBox = bounds;
    SkeletalChunkWriter::Skin(chunks, skin);
    SkeletalChunkWriter::SectionBoxes(chunks, name, {SectionBoxRecord{bounds}});
    SmoothSkinMesh mesh;
    mesh.skinName = name;
    SkinnedMeshWriter::AddSmoothBox(mesh, postLow, postHigh, {{0, 255}}, 0);
    SkinnedMeshWriter::AddSmoothBox(mesh, tubeLow, tubeHigh, {{0, 255}}, 0);
    mesh.materials[0].material = kGunMetal;
    SkinnedMeshWriter::SmoothSkinResource(chunks, name, mesh);
    // The muzzle sits in the middle of the tube's front end, at y 0.5 * (-1.3 - 1.5) = -1.4 and z
    // 0.8, unturned.
    SkeletalChunkWriter::MarkerPoints(
        chunks, name,
        {MarkerRecord{{0.0f, 0.5f * (kTubeLow + kTubeHigh), kTubeFront}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, Name(kMuzzle)}});
    SkeletalChunkWriter::Anim(chunks, Clip("zovadaz_pick_up", 1.0f));
    SkeletalChunkWriter::Anim(chunks, Clip("zovadaz_drop", 1.0f));
    SkeletalChunkWriter::Anim(chunks, Clip("zovadaz_shoot", 0.5f));
    SkeletalChunkWriter::Anim(chunks, Clip("zovadaz_death", 1.0f));
}

void DemoZovadazWriter::AddEntities(ChunkWriter& chunks) {
    const auto& place = DemoZovadazPlacement::kPosition;
    const float yaw = DemoZovadazPlacement::kRestYaw;
    UsableStaticObjectRecord usable;
    usable.engine = PhysicalObjectPart{.health = 500.0f};
    usable.engine.position = place;
    usable.engine.rotation = {0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw)};
    // The holder stands where the launcher is; the volume is a box round that place.
    usable.usable.box = {place[0] - 0.8f, place[0] + 0.8f, -2.0f, 0.0f, place[2] - 0.8f, place[2] + 0.8f};
    // With the launcher at (7, 0, -7) the box spans x 6.2 to 7.8 and z -7.8 to -6.2; the centre's
    // y of -1 is halfway between -2 and 0.
    usable.usable.usePosition = {place[0], 0.0f, place[2]};
    usable.usable.volumeCentre = {place[0], -1.0f, place[2]};
    usable.usable.useYaw = yaw;
    usable.usable.useAnim = 122;
    // Enabled and a toggle, put down (switched off) until someone picks it up.
    usable.usable.flags = 0xA0000000u;
    StaticObjectRecord body;
    // Copied only once health, position and rotation are set; a later change to usable.engine
    // would not reach the static record.
    body.physical = usable.engine;
    usable.staticRecord = StaticObjectRecordWriter::Record(body);

    GunEmplacementRecord launcher;
    launcher.version = 3;
    // 0.6981317 radians is 40 degrees, so both yaw and pitch may go 40 degrees either way.
    launcher.minYaw = -0.6981317f;
    launcher.maxYaw = 0.6981317f;
    launcher.minPitch = -0.6981317f;
    launcher.maxPitch = 0.6981317f;
    launcher.packedRest = GunEmplacementRecordWriter::PackYaw(yaw);
    launcher.usableStaticRecord = UsableStaticObjectRecordWriter::Record(usable);
    EntityFileWriter::Entity(chunks, {.guid = DemoZovadazPlacement::kGuid,
                                      .type = kZovadazType,
                                      .data = GunEmplacementRecordWriter::Record(launcher)});
}

}  // namespace tools
