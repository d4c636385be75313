/*
 * Writes one heavy machine gun in two halves: its models and clips, and the entity record that
 * places it. Both details share one set of shapes, marker names and clips, and differ in their
 * skin names and barrel thickness. Base, swivel and gun are separate skins meant to be stacked
 * through their markers, so a box moved in one part usually needs its marker moved too.
 */
#include "tools/lib/DemoHeavyMachineGunWriter.h"

#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/DemoGunParts.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/GunEmplacementRecordWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/SkeletalChunkWriter.h"

namespace tools {

namespace {

constexpr uint16_t kHeavyMachineGunType = 0x8019;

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

// The chunk records take strings, so a name has to be found for each hash; the same hash is passed
// wherever a skin, marker or clip is meant to be the same one.
std::string Name(uint32_t hash) { return NameForHash(hash, "hmg_", ""); }

// Base, swivel and gun of one detail; the high detail (the gunner's own view) has a finer barrel.
void AddDetail(ChunkWriter& chunks, uint32_t base, uint32_t swivel, uint32_t gun, float barrelHalf) {
    // The origin is the pivot and y grows downwards, so the post reaches from the pivot down 1.1
    // to the foot plate's underside. With the placement's y of -1.1 that lands on the floor at 0;
    // change the height in both places.
    DemoGunParts::AddPart(chunks, {Name(base),
                                   {{{-0.06f, 0.0f, -0.06f}, {0.06f, 1.1f, 0.06f}},
                                    {{-0.45f, 1.0f, -0.45f}, {0.45f, 1.1f, 0.45f}}},
                                   {DemoGunParts::Marker(Name(kSwivelMount), {0.0f, 0.0f, 0.0f})}});
    // The gun's mount sits 0.2 above the pivot, clear of the swivel's box, whose top is at -0.12.
    DemoGunParts::AddPart(chunks, {Name(swivel),
                                   {{{-0.2f, -0.12f, -0.2f}, {0.2f, 0.05f, 0.2f}}},
                                   {DemoGunParts::Marker("gun", {0.0f, -0.2f, 0.0f})}});
    // The barrel is centred on y -0.06 and ends at z 1.3, exactly where the muzzle marker stands;
    // a half width of 0.05 spans y -0.11 to -0.01. The casing ports lie 0.02 outside the body's
    // sides at 0.14.
    DemoGunParts::AddPart(chunks, {Name(gun),
                                   {{{-0.14f, -0.14f, -0.45f}, {0.14f, 0.08f, 0.25f}},
                                    {{-barrelHalf, -0.06f - barrelHalf, 0.25f}, {barrelHalf, -0.06f + barrelHalf, 1.3f}}},
                                   {DemoGunParts::Marker(Name(kMuzzle), {0.0f, -0.06f, 1.3f}),
                                    DemoGunParts::Marker(Name(kCasingPort), {0.16f, -0.04f, 0.0f}),
                                    DemoGunParts::Marker(Name(kCasingPortOther), {-0.16f, -0.04f, 0.0f})}});
}

}  // namespace

void DemoHeavyMachineGunWriter::AddModels(ChunkWriter& chunks) {
    AddDetail(chunks, kLowBase, kLowSwivel, kLowGun, 0.05f);
    AddDetail(chunks, kHighBase, kHighSwivel, kHighGun, 0.04f);
    // With no recoil all three keys hold the bone at the origin, so this is a still pose.
    SkeletalChunkWriter::Anim(chunks, DemoGunParts::Clip("standard_rest_anim", 1.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, DemoGunParts::Clip(Name(kLowGunRest), 1.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, DemoGunParts::Clip(Name(kHighGunIdle), 1.0f, 0.0f));
    // Both firing clips have the same motion, 0.05 back along z at half time and home again by
    // 0.1; only their names differ.
    SkeletalChunkWriter::Anim(chunks, DemoGunParts::Clip(Name(kFireLeft), 0.1f, 0.05f));
    SkeletalChunkWriter::Anim(chunks, DemoGunParts::Clip(Name(kFireRight), 0.1f, 0.05f));
    SkeletalChunkWriter::Anim(chunks, DemoGunParts::Clip(Name(kOverheat), 2.0f, 0.02f));
}

void DemoHeavyMachineGunWriter::AddEntities(ChunkWriter& chunks) {
    const auto& place = DemoHeavyMachineGunPlacement::kPosition;
    const float yaw = DemoHeavyMachineGunPlacement::kRestYaw;
    GunEmplacementRecord gun;
    gun.version = 3;
    // Rest direction and usable record are made from the same yaw, so the gun points away from the
    // place its gunner stands.
    gun.packedRest = GunEmplacementRecordWriter::PackYaw(yaw);
    // The gunner stands 1.5 behind the gun, on the floor; the volume is a box round that place.
    gun.usableStaticRecord = DemoGunParts::UsableRecord(place, yaw);
    // The gunner's AI block names his post by this same guid constant, which keeps the two records
    // linked if the number changes.
    EntityFileWriter::Entity(chunks, {.guid = DemoHeavyMachineGunPlacement::kGuid,
                                      .type = kHeavyMachineGunType,
                                      .data = GunEmplacementRecordWriter::Record(gun)});
}

}  // namespace tools
