#include "tools/lib/DemoHeavyMachineGunWriter.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/GunEmplacementRecordWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/SkeletalChunkWriter.h"
#include "tools/lib/SkinnedMeshWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"

namespace tools {

namespace {

constexpr uint16_t kHeavyMachineGunType = 0x8019;
// The props' grey barrel metal.
constexpr int32_t kGunMetal = 0;

// The names the game knows only by hash.
constexpr uint32_t kLowBase = 0xCC6530B0u;
constexpr uint32_t kLowSwivel = 0xD8289E46u;
constexpr uint32_t kLowGun = 0x5FBB77DDu;
constexpr uint32_t kHighBase = 0x97B54A25u;
constexpr uint32_t kHighSwivel = 0x966B14B1u;
constexpr uint32_t kHighGun = 0xF3048948u;
constexpr uint32_t kSwivelMount = 0x0830ACA8u;
constexpr uint32_t kMuzzle = 0xC0AA4661u;
constexpr uint32_t kCasingPort = 0x99751884u;
constexpr uint32_t kCasingPortOther = 0x9975187Eu;
constexpr uint32_t kLowGunRest = 0xCC65FEF6u;
constexpr uint32_t kHighGunIdle = 0x97B6186Bu;
constexpr uint32_t kFireLeft = 0x096F6C1Bu;
constexpr uint32_t kFireRight = 0x5F1C5A68u;
constexpr uint32_t kOverheat = 0x58A519DBu;

std::string Name(uint32_t hash) { return NameForHash(hash, "hmg_", ""); }

struct Part {
    uint32_t skin;
    std::vector<std::pair<Tavik_Vector_3, Tavik_Vector_3>> boxes;
    std::vector<MarkerRecord> markers;
};

// A one-bone skin drawn as boxes, with its collision box, section box and markers.
void AddPart(ChunkWriter& chunks, const Part& part) {
    const std::string name = Name(part.skin);
    Tavik_Bounding_Box bounds(part.boxes.front().first, part.boxes.front().second);
    for (const auto& [minimum, maximum] : part.boxes) {
        bounds.minX = std::fmin(bounds.minX, minimum.x);
        bounds.minY = std::fmin(bounds.minY, minimum.y);
        bounds.minZ = std::fmin(bounds.minZ, minimum.z);
        bounds.maxX = std::fmax(bounds.maxX, maximum.x);
        bounds.maxY = std::fmax(bounds.maxY, maximum.y);
        bounds.maxZ = std::fmax(bounds.maxZ, maximum.z);
    }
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
    for (const auto& [minimum, maximum] : part.boxes) {
        SkinnedMeshWriter::AddSmoothBox(mesh, minimum, maximum, {{0, 255}}, 0);
    }
    mesh.materials[0].material = kGunMetal;
    SkinnedMeshWriter::SmoothSkinResource(chunks, name, mesh);
    if (!part.markers.empty()) {
        SkeletalChunkWriter::MarkerPoints(chunks, name, part.markers);
    }
}

MarkerRecord Marker(const std::string& name, const Tavik_Vector_3& position) {
    return MarkerRecord{position, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, name};
}

// A one-bone clip: the bone still, or (with a recoil) kicked back and returned over the clip.
ClipRecord Clip(const std::string& name, float duration, float recoil) {
    ClipRecord clip;
    clip.name = name;
    clip.bones = 1;
    clip.duration = duration;
    ClipTrackRecord track;
    constexpr int kKeys = 3;
    for (int key = 0; key < kKeys; ++key) {
        const float time = static_cast<float>(key) / (kKeys - 1);
        track.keys.push_back({Tavik_Quat(), time});
        track.positions.push_back({0.0f, 0.0f, key == 1 ? -recoil : 0.0f});
    }
    clip.tracks = {track};
    return clip;
}

// Base, swivel and gun of one detail; the high detail (the gunner's own view) has a finer barrel.
void AddDetail(ChunkWriter& chunks, uint32_t base, uint32_t swivel, uint32_t gun, float barrelHalf) {
    AddPart(chunks, {base,
                     {{{-0.06f, 0.0f, -0.06f}, {0.06f, 1.1f, 0.06f}},
                      {{-0.45f, 1.0f, -0.45f}, {0.45f, 1.1f, 0.45f}}},
                     {Marker(Name(kSwivelMount), {0.0f, 0.0f, 0.0f})}});
    AddPart(chunks, {swivel, {{{-0.2f, -0.12f, -0.2f}, {0.2f, 0.05f, 0.2f}}}, {Marker("gun", {0.0f, -0.2f, 0.0f})}});
    AddPart(chunks, {gun,
                     {{{-0.14f, -0.14f, -0.45f}, {0.14f, 0.08f, 0.25f}},
                      {{-barrelHalf, -0.06f - barrelHalf, 0.25f}, {barrelHalf, -0.06f + barrelHalf, 1.3f}}},
                     {Marker(Name(kMuzzle), {0.0f, -0.06f, 1.3f}),
                      Marker(Name(kCasingPort), {0.16f, -0.04f, 0.0f}),
                      Marker(Name(kCasingPortOther), {-0.16f, -0.04f, 0.0f})}});
}

}  // namespace

void DemoHeavyMachineGunWriter::AddModels(ChunkWriter& chunks) {
    AddDetail(chunks, kLowBase, kLowSwivel, kLowGun, 0.05f);
    AddDetail(chunks, kHighBase, kHighSwivel, kHighGun, 0.04f);
    SkeletalChunkWriter::Anim(chunks, Clip("standard_rest_anim", 1.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, Clip(Name(kLowGunRest), 1.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, Clip(Name(kHighGunIdle), 1.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, Clip(Name(kFireLeft), 0.1f, 0.05f));
    SkeletalChunkWriter::Anim(chunks, Clip(Name(kFireRight), 0.1f, 0.05f));
    SkeletalChunkWriter::Anim(chunks, Clip(Name(kOverheat), 2.0f, 0.02f));
}

void DemoHeavyMachineGunWriter::AddEntities(ChunkWriter& chunks) {
    const auto& place = DemoHeavyMachineGunPlacement::kPosition;
    const float yaw = DemoHeavyMachineGunPlacement::kRestYaw;
    UsableStaticObjectRecord usable;
    usable.engine = PhysicalObjectPart{.health = 500.0f};
    usable.engine.position = place;
    usable.engine.rotation = {0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw)};
    // The gunner stands 1.5 behind the gun, on the floor; the volume is a box round that place.
    const float useX = place[0] - 1.5f * std::sin(yaw);
    const float useZ = place[2] - 1.5f * std::cos(yaw);
    usable.usable.box = {useX - 0.8f, useX + 0.8f, -2.0f, 0.0f, useZ - 0.8f, useZ + 0.8f};
    usable.usable.usePosition = {useX, 0.0f, useZ};
    usable.usable.volumeCentre = {useX, -1.0f, useZ};
    usable.usable.useYaw = yaw;
    usable.usable.useAnim = 104;
    usable.usable.flags = 0xB0000000u;  // enabled, a toggle, switched on
    StaticObjectRecord body;
    body.physical = usable.engine;
    usable.staticRecord = StaticObjectRecordWriter::Record(body);

    GunEmplacementRecord gun;
    gun.version = 3;
    gun.packedRest = GunEmplacementRecordWriter::PackYaw(yaw);
    gun.usableStaticRecord = UsableStaticObjectRecordWriter::Record(usable);
    EntityFileWriter::Entity(chunks, {.guid = DemoHeavyMachineGunPlacement::kGuid,
                                      .type = kHeavyMachineGunType,
                                      .data = GunEmplacementRecordWriter::Record(gun)});
}

}  // namespace tools
