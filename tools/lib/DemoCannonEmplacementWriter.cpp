/*
 * Puts two gun emplacements into a level in two passes, one for models and one for entity records.
 * In the model pass, small builders describe each part as boxes plus named markers, DemoGunParts
 * writes the parts, and the clips follow. The entity pass runs both guns through CannonRecord, so
 * their records differ only in place, rest yaw and pitch limits. Nothing is kept between the
 * passes: all output goes to the ChunkWriter handed in. Positions use y pointing down, so negative
 * y is up, and the barrels point along +z.
 */
#include "tools/lib/DemoCannonEmplacementWriter.h"

#include <string>
#include <vector>

#include "tools/lib/DemoGunParts.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/GunEmplacementRecordWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/SkeletalChunkWriter.h"

namespace tools {

namespace {

constexpr uint16_t kFlakCannonType = 0x800B;
constexpr uint16_t kHellCannonType = 0x8039;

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

// Markers and clips are written with string names while the constants hold hashes, so each hash is
// turned into a name here. Markers and clips share the one prefix.
std::string HashedName(uint32_t hash) { return NameForHash(hash, "gun_", ""); }

// The gunner's place takes its own branch and does not get the prefix of the other markers.
MarkerRecord CannonMarker(uint32_t hash, const Tavik_Vector_3& position) {
    return DemoGunParts::Marker(hash == kGunnerPlace ? NameForHash(hash, "", "") : HashedName(hash), position);
}

// Two barrels side by side along z, their muzzles at the ends.
DemoGunPart Barrels(const std::string& skin, float half) {
    // The half thickness grows each barrel outwards from a fixed inner face at 0.12, so the gap
    // between them stays 0.24. With 0.06 the right barrel spans x 0.12 to 0.24 and its muzzle sits
    // at 0.18, the centre of the end face; a changed box needs its marker moved too.
    return {skin,
            {{{0.12f, -0.1f - half, 0.0f}, {0.12f + 2.0f * half, -0.1f + half, 2.0f}},
             {{-0.12f - 2.0f * half, -0.1f - half, 0.0f}, {-0.12f, -0.1f + half, 2.0f}},
             {{-0.3f, -0.25f, -0.2f}, {0.3f, 0.05f, 0.3f}}},
            {CannonMarker(kFlakMuzzle0, {0.12f + half, -0.1f, 2.0f}),
             CannonMarker(kFlakMuzzle1, {-0.12f - half, -0.1f, 2.0f})}};
}

DemoGunPart Body(const std::string& skin, bool withGunnerPlace) {
    DemoGunPart body{skin,
                     {{{-0.45f, -0.5f, -0.5f}, {0.45f, 0.0f, 0.5f}}, {{-0.55f, -0.7f, -0.1f}, {-0.45f, -0.3f, 0.3f}}},
                     {CannonMarker(kBarrelMount, {0.0f, -0.35f, 0.3f})}};
    // The 1.0 cancels the tripod top's -1.0: with the body standing on that marker, the place
    // comes out at y = 0, level with the tripod's foot.
    if (withGunnerPlace) {
        // The gunner sits behind the body, on the tripod's height.
        body.markers.push_back(CannonMarker(kGunnerPlace, {0.0f, 1.0f, -0.9f}));
    }
    return body;
}

// The High body and barrels reuse the marker hashes of the plain pair, so the same lookups fit
// both. They differ in having thinner barrels and no gunner's place.
void AddFlakModels(ChunkWriter& chunks) {
    DemoGunParts::AddPart(chunks, {"AA_Gun_Platform", {{{-1.6f, -0.2f, -1.6f}, {1.6f, 0.0f, 1.6f}}}, {}});
    DemoGunParts::AddPart(chunks, {"AAGun_Tripod",
                                   {{{-0.08f, -1.0f, -0.08f}, {0.08f, 0.0f, 0.08f}},
                                    {{-0.9f, -0.08f, -0.08f}, {0.9f, 0.0f, 0.08f}},
                                    {{-0.08f, -0.08f, -0.9f}, {0.08f, 0.0f, 0.9f}}},
                                   {CannonMarker(kTripodTop, {0.0f, -1.0f, 0.0f})}});
    DemoGunParts::AddPart(chunks, Body("AAGun_Body", true));
    DemoGunParts::AddPart(chunks, Barrels("AAGun_Barrel_Base", 0.06f));
    DemoGunParts::AddPart(chunks, Body("AAGun_Body_High", false));
    DemoGunParts::AddPart(chunks, Barrels("AAGun_Barrel_Base_High", 0.05f));
    SkeletalChunkWriter::Anim(chunks, DemoGunParts::Clip(HashedName(kGunnerPose), 1.0f, 0.0f));
    for (uint32_t fire : kFlakFireClips) {
        SkeletalChunkWriter::Anim(chunks, DemoGunParts::Clip(HashedName(fire), 0.2f, 0.15f));
    }
}

// One skin holds the whole gun, so both muzzles are in its own space, centred on the barrel ends:
// x 0.45 to 0.75 gives 0.6. Muzzle 1 is on the +x side here, whereas on the flak cannon that side
// has muzzle 0.
void AddHellCannonModels(ChunkWriter& chunks) {
    DemoGunParts::AddPart(chunks, {"hell_cannon",
                                   {{{-1.2f, -0.4f, -1.2f}, {1.2f, 0.0f, 1.2f}},
                                    {{-0.9f, -2.2f, -1.0f}, {0.9f, -0.4f, 1.0f}},
                                    {{0.45f, -1.8f, 1.0f}, {0.75f, -1.5f, 4.0f}},
                                    {{-0.75f, -1.8f, 1.0f}, {-0.45f, -1.5f, 4.0f}}},
                                   {CannonMarker(kHellMuzzle1, {0.6f, -1.65f, 4.0f}),
                                    CannonMarker(kHellMuzzle0, {-0.6f, -1.65f, 4.0f})}});
    SkeletalChunkWriter::Anim(chunks, DemoGunParts::Clip("hell_cannon_rest", 1.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, DemoGunParts::Clip(HashedName(kHellElevation), 1.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, DemoGunParts::Clip(HashedName(kHellRecoil1), 0.3f, 0.3f));
    SkeletalChunkWriter::Anim(chunks, DemoGunParts::Clip(HashedName(kHellRecoil0), 0.3f, 0.3f));
}

// The gun's record: its usable part with a use place 1.5 behind it, switched on; its own limits kept.
std::vector<uint8_t> CannonRecord(const std::array<float, 3>& place, float yaw, float minPitch, float maxPitch) {
    GunEmplacementRecord gun;
    gun.version = 3;
    // Angles are in radians; these limits allow a half turn either way, so any rest yaw from -pi
    // to pi lies within them.
    gun.minYaw = -3.14159265f;
    gun.maxYaw = 3.14159265f;
    gun.minPitch = minPitch;
    gun.maxPitch = maxPitch;
    // The yaw goes into the record twice, packed as the rest direction and again through the
    // usable part, so both must come from the same value.
    gun.packedRest = GunEmplacementRecordWriter::PackYaw(yaw);
    gun.usableStaticRecord = DemoGunParts::UsableRecord(place, yaw);
    return GunEmplacementRecordWriter::Record(gun);
}

}  // namespace

void DemoCannonEmplacementWriter::AddModels(ChunkWriter& chunks) {
    AddFlakModels(chunks);
    AddHellCannonModels(chunks);
}

void DemoCannonEmplacementWriter::AddEntities(ChunkWriter& chunks) {
    // The pitch limits are 13 and 81 degrees, a range that leaves out zero.
    EntityFileWriter::Entity(chunks, {.guid = DemoFlakCannonPlacement::kGuid,
                                      .type = kFlakCannonType,
                                      .data = CannonRecord(DemoFlakCannonPlacement::kPosition,
                                                               DemoFlakCannonPlacement::kRestYaw, 0.2268928f,
                                                               1.4137167f)});
    // A rest yaw of pi turns the +z barrels to face -z, from z = 45 back towards the hall. It
    // equals the upper yaw limit, so narrowing that limit would shut out the rest direction.
    EntityFileWriter::Entity(chunks, {.guid = DemoHellCannonPlacement::kGuid,
                                      .type = kHellCannonType,
                                      .data = CannonRecord(DemoHellCannonPlacement::kPosition,
                                                               DemoHellCannonPlacement::kRestYaw, -0.1f, 0.5235988f)});
}

}  // namespace tools
