/*
 * Builds the models and the placed entities of two fixed guns, a flak cannon and a hell cannon.
 * Each model part is described as boxes and markers, then written as a one-bone skin with its
 * bounds, mesh and marker points, and simple clips are written beside the parts. The entities are
 * built inside out: a static object record goes into a usable object record, which goes into the
 * gun record that becomes the entity's data. Heights are negative upwards, as y points down.
 */
#include "tools/lib/DemoSpecialEmplacementWriter.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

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

constexpr uint16_t kFlakCannonType = 0x800B;
constexpr uint16_t kHellCannonType = 0x8039;
// The props' grey barrel metal.
constexpr int32_t kSpecialGunMetal = 0;

// The names the guns know only by hash.
constexpr uint32_t kTripodTop = 0x002E39A2u;
constexpr uint32_t kBarrelMount = 0xEC24958Du;
constexpr uint32_t kGunnerPlace = 3298;
constexpr uint32_t kFlakMuzzle0 = 0x3F323E0Eu;
constexpr uint32_t kFlakMuzzle1 = 0x3F323E14u;
constexpr uint32_t kGunnerPose = 0x7923D4E5u;
constexpr uint32_t kFlakFireClips[] = {0xD2D7705Fu, 0xD2D77065u, 0x80E786B1u, 0x80E786B7u};
constexpr uint32_t kHellMuzzle1 = 0x26296514u;
constexpr uint32_t kHellMuzzle0 = 0x25D4D80Eu;
constexpr uint32_t kHellElevation = 0x4152C358u;
constexpr uint32_t kHellRecoil1 = 0x4988CAD3u;
constexpr uint32_t kHellRecoil0 = 0xD9122470u;

// The writers take names while the guns look these things up by hash, so a name is obtained for
// each hash. Markers and clips share the same prefix.
std::string HashedName(uint32_t hash) { return NameForHash(hash, "gun_", ""); }

// One model part before it is written. Each box is a pair of minimum and maximum corners, and at
// least one box is required; markers may be empty.
struct SpecialGunPart {
    std::string skin;
    std::vector<std::pair<Tavik_Vector_3, Tavik_Vector_3>> boxes;
    std::vector<MarkerRecord> markers;
};

MarkerRecord SpecialGunMarker(uint32_t hash, const Tavik_Vector_3& position) {
    // The nine numbers are an identity rotation and the 0 after them is the part's only bone. The
    // gunner's place is named without the prefix that the other markers get.
    return MarkerRecord{position, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, hash == kGunnerPlace ? NameForHash(hash, "", "")
                                                                                      : HashedName(hash)};
}

// A one-bone skin drawn as boxes, with its collision box, section box and markers.
void AddSpecialGunPart(ChunkWriter& chunks, const SpecialGunPart& part) {
    // Starting from the first box rather than from zero keeps the origin out of the bounds unless
    // a box covers it, but it needs a non-empty list. The hell cannon's four boxes merge to x -1.2
    // to 1.2, y -2.2 to 0 and z -1.2 to 4.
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
    skin.name = part.skin;
    skin.smoothSkinRecords = 1;
    // The single bone has no parent, and it rests at the origin, so box and marker coordinates can
    // be given directly in the part's own space.
    skin.parents = {-1};
    skin.restFrames = {{{0.0f, 0.0f, 0.0f}, {}}};
    skin.collisionBox = bounds;
    SkeletalChunkWriter::Skin(chunks, skin);
    SkeletalChunkWriter::SectionBoxes(chunks, part.skin, {SectionBoxRecord{bounds}});
    SmoothSkinMesh mesh;
    mesh.skinName = part.skin;
    for (const auto& [minimum, maximum] : part.boxes) {
        // Bone 0 carries the full weight of 255, so each box moves rigidly with the bone.
        SkinnedMeshWriter::AddSmoothBox(mesh, minimum, maximum, {{0, 255}}, 0);
    }
    // This indexes the first material without adding one, so that entry has to exist by now.
    mesh.materials[0].material = kSpecialGunMetal;
    SkinnedMeshWriter::SmoothSkinResource(chunks, part.skin, mesh);
    if (!part.markers.empty()) {
        SkeletalChunkWriter::MarkerPoints(chunks, part.skin, part.markers);
    }
}

// A one-bone clip: the bone still, or kicked back along z and returned over the clip.
ClipRecord SpecialGunClip(const std::string& name, float duration, float recoil) {
    ClipRecord clip;
    clip.name = name;
    clip.bones = 1;
    clip.duration = duration;
    ClipTrackRecord track;
    constexpr int kKeys = 3;
    for (int key = 0; key < kKeys; ++key) {
        // Key times are fractions of the clip, not seconds: 0, 0.5 and 1 whatever the duration.
        // The cast keeps the division from being done in integers, which would turn the middle key
        // into 0.
        const float time = static_cast<float>(key) / (kKeys - 1);
        track.keys.push_back({Tavik_Quat(), time});
        // Only the middle key is displaced, so the clip ends where it began. A recoil of 0.15
        // gives z of 0, -0.15 and 0; a recoil of 0 gives a still pose. Each key needs its own
        // position, so both lists grow together.
        track.positions.push_back({0.0f, 0.0f, key == 1 ? -recoil : 0.0f});
    }
    clip.tracks = {track};
    return clip;
}

// Two barrels side by side along z, their muzzles at the ends.
SpecialGunPart Barrels(const std::string& skin, float half) {
    // `half` is half a barrel's thickness. With 0.06 the first barrel spans x 0.12 to 0.24 and y
    // -0.16 to -0.04, and its muzzle marker sits at x 0.18, the centre of its end face. The third
    // box bridges the rear of both barrels; it reaches x 0.3, so a `half` above 0.09 would stick
    // out past it.
    return {skin,
            {{{0.12f, -0.1f - half, 0.0f}, {0.12f + 2.0f * half, -0.1f + half, 2.0f}},
             {{-0.12f - 2.0f * half, -0.1f - half, 0.0f}, {-0.12f, -0.1f + half, 2.0f}},
             {{-0.3f, -0.25f, -0.2f}, {0.3f, 0.05f, 0.3f}}},
            {SpecialGunMarker(kFlakMuzzle0, {0.12f + half, -0.1f, 2.0f}),
             SpecialGunMarker(kFlakMuzzle1, {-0.12f - half, -0.1f, 2.0f})}};
}

// The barrel mount marker is always present, while the gunner's place is added only on request.
// The tripod's top marker is at y -1, so for a body hung there the gunner's y of 1 comes back down
// to the tripod's foot.
SpecialGunPart Body(const std::string& skin, bool withGunnerPlace) {
    SpecialGunPart body{skin,
                        {{{-0.45f, -0.5f, -0.5f}, {0.45f, 0.0f, 0.5f}}, {{-0.55f, -0.7f, -0.1f}, {-0.45f, -0.3f, 0.3f}}},
                        {SpecialGunMarker(kBarrelMount, {0.0f, -0.35f, 0.3f})}};
    if (withGunnerPlace) {
        // The gunner sits behind the body, on the tripod's height.
        body.markers.push_back(SpecialGunMarker(kGunnerPlace, {0.0f, 1.0f, -0.9f}));
    }
    return body;
}

void AddFlakModels(ChunkWriter& chunks) {
    AddSpecialGunPart(chunks, {"AA_Gun_Platform", {{{-1.6f, -0.2f, -1.6f}, {1.6f, 0.0f, 1.6f}}}, {}});
    AddSpecialGunPart(chunks, {"AAGun_Tripod",
                               {{{-0.08f, -1.0f, -0.08f}, {0.08f, 0.0f, 0.08f}},
                                {{-0.9f, -0.08f, -0.08f}, {0.9f, 0.0f, 0.08f}},
                                {{-0.08f, -0.08f, -0.9f}, {0.08f, 0.0f, 0.9f}}},
                               {SpecialGunMarker(kTripodTop, {0.0f, -1.0f, 0.0f})}});
    AddSpecialGunPart(chunks, Body("AAGun_Body", true));
    AddSpecialGunPart(chunks, Barrels("AAGun_Barrel_Base", 0.06f));
    // The high variant has no gunner's place, and its barrels are slightly thinner.
    AddSpecialGunPart(chunks, Body("AAGun_Body_High", false));
    AddSpecialGunPart(chunks, Barrels("AAGun_Barrel_Base_High", 0.05f));
    SkeletalChunkWriter::Anim(chunks, SpecialGunClip(HashedName(kGunnerPose), 1.0f, 0.0f));
    for (uint32_t fire : kFlakFireClips) {
        SkeletalChunkWriter::Anim(chunks, SpecialGunClip(HashedName(fire), 0.2f, 0.15f));
    }
}

// Body and barrels are one skin on one bone here, unlike the flak cannon's separate parts, so a
// recoil clip played on it shifts the whole model. Each muzzle marker is the centre of its
// barrel's end: x 0.45 to 0.75 gives 0.6.
void AddHellCannonModels(ChunkWriter& chunks) {
    AddSpecialGunPart(chunks, {"hell_cannon",
                               {{{-1.2f, -0.4f, -1.2f}, {1.2f, 0.0f, 1.2f}},
                                {{-0.9f, -2.2f, -1.0f}, {0.9f, -0.4f, 1.0f}},
                                {{0.45f, -1.8f, 1.0f}, {0.75f, -1.5f, 4.0f}},
                                {{-0.75f, -1.8f, 1.0f}, {-0.45f, -1.5f, 4.0f}}},
                               {SpecialGunMarker(kHellMuzzle1, {0.6f, -1.65f, 4.0f}),
                                SpecialGunMarker(kHellMuzzle0, {-0.6f, -1.65f, 4.0f})}});
    SkeletalChunkWriter::Anim(chunks, SpecialGunClip("hell_cannon_rest", 1.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, SpecialGunClip(HashedName(kHellElevation), 1.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, SpecialGunClip(HashedName(kHellRecoil1), 0.3f, 0.3f));
    SkeletalChunkWriter::Anim(chunks, SpecialGunClip(HashedName(kHellRecoil0), 0.3f, 0.3f));
}

// The gun's record: its usable part with a use place 1.5 behind it, switched on; its own limits kept.
std::vector<uint8_t> SpecialGunRecord(const std::array<float, 3>& place, float yaw, float minPitch, float maxPitch) {
    UsableStaticObjectRecord usable;
    usable.engine = PhysicalObjectPart{.health = 500.0f};
    usable.engine.position = place;
    // A turn about y as a quaternion with w last, hence the half angles: yaw 0 gives (0, 0, 0, 1).
    usable.engine.rotation = {0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw)};
    // Forward is (sin yaw, cos yaw) in x and z, so subtracting it steps behind the gun. At yaw 0
    // the use place is 1.5 lower in z; at a quarter turn it is 1.5 lower in x.
    const float useX = place[0] - 1.5f * std::sin(yaw);
    const float useZ = place[2] - 1.5f * std::cos(yaw);
    // The order is minimum then maximum for each axis. The heights are absolute, from the floor at
    // y = 0 to 2 above it, so they suit a gun standing on y = 0.
    usable.usable.box = {useX - 0.8f, useX + 0.8f, -2.0f, 0.0f, useZ - 0.8f, useZ + 0.8f};
    usable.usable.usePosition = {useX, 0.0f, useZ};
    usable.usable.volumeCentre = {useX, -1.0f, useZ};
    usable.usable.useYaw = yaw;
    usable.usable.useAnim = 104;
    usable.usable.flags = 0xB0000000u;  // enabled, a toggle, switched on
    StaticObjectRecord body;
    // Copied after the position and rotation are set, so that the nested static record and the
    // usable record agree on them.
    body.physical = usable.engine;
    usable.staticRecord = StaticObjectRecordWriter::Record(body);

    GunEmplacementRecord gun;
    gun.version = 3;
    // Half a turn either way lets the gun swing all the way round; only the pitch differs between
    // the guns.
    gun.minYaw = -3.14159265f;
    gun.maxYaw = 3.14159265f;
    gun.minPitch = minPitch;
    gun.maxPitch = maxPitch;
    gun.packedRest = GunEmplacementRecordWriter::PackYaw(yaw);
    gun.usableStaticRecord = UsableStaticObjectRecordWriter::Record(usable);
    return GunEmplacementRecordWriter::Record(gun);
}

}  // namespace

void DemoSpecialEmplacementWriter::AddModels(ChunkWriter& chunks) {
    AddFlakModels(chunks);
    AddHellCannonModels(chunks);
}

void DemoSpecialEmplacementWriter::AddEntities(ChunkWriter& chunks) {
    // The pitch limits are in radians: about 13 to 81 degrees here, and about -6 to 30 degrees for
    // the hell cannon below.
    EntityFileWriter::Entity(chunks, {.guid = DemoFlakCannonPlacement::kGuid,
                                      .type = kFlakCannonType,
                                      .data = SpecialGunRecord(DemoFlakCannonPlacement::kPosition,
                                                               DemoFlakCannonPlacement::kRestYaw, 0.2268928f,
                                                               1.4137167f)});
    EntityFileWriter::Entity(chunks, {.guid = DemoHellCannonPlacement::kGuid,
                                      .type = kHellCannonType,
                                      .data = SpecialGunRecord(DemoHellCannonPlacement::kPosition,
                                                               DemoHellCannonPlacement::kRestYaw, -0.1f, 0.5235988f)});
}

}  // namespace tools
