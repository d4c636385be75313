#include "tools/lib/DemoPillBoxWriter.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_Quat.h"
#include "tools/lib/DemoGunParts.h"
#include "tools/lib/DemoOneBoneClip.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/SkeletalChunkWriter.h"
#include "tools/lib/TurretRecordWriter.h"

namespace tools {

namespace {

constexpr uint16_t kPillBoxType = 0x8028;
// Names the game knows only by hash.
constexpr uint32_t kBodySkin = 0xE35BE9C5u;
constexpr uint32_t kBodyIdle = 0x2FD47BB9u;
constexpr uint32_t kBodyRise = 0xEC425129u;
constexpr uint32_t kGunSkin = 0x9C443FC6u;
constexpr uint32_t kGunIdle = 0xFDAD6107u;
constexpr uint32_t kGunRise = 0x46D493C8u;
constexpr uint32_t kPartSkin = 0x9C70E3D1u;
constexpr uint32_t kPartBrokenSkin = 0x4753A32Bu;
constexpr uint32_t kPartIdle = 0x6B6D2A9Cu;
constexpr uint32_t kPartBone = 0x2DE269CEu;
constexpr uint32_t kMuzzleMarker = 0x061FBECBu;
constexpr uint32_t kRiseMarker = 0x06891006u;
constexpr uint32_t kEmergeEvent = 0x80;
// The turret's flags: ignore allegiance group 2 and every other group, so it never takes a target.
constexpr uint32_t kIgnoreEveryone = 0x08000000u | 0x04000000u;
// How far below its place the pill box starts its rise: all of it is under the cover.
constexpr float kBuriedDepth = 2.6f;

std::string Name(uint32_t hash) { return NameForHash(hash, "pillbox_", ""); }

MarkerRecord Marker(uint32_t hash, const Tavik_Vector_3& position) {
    return DemoGunParts::Marker(Name(hash), position);
}

// A one-bone clip that moves the bone from one height to another over its length (y points down);
// events are flagged over the given span (fractions of the clip).
ClipRecord Clip(uint32_t hash, float duration, float fromY, float toY, std::vector<EventFlagRecord> events = {}) {
    return DemoOneBoneClip::Rise(Name(hash), duration, 5, fromY, toY, Tavik_Vector_3(0.0f, 1.0f, 0.0f), 0.0f,
                                 std::move(events));
}

}  // namespace

void DemoPillBoxWriter::AddModels(ChunkWriter& chunks) {
    // The bunker: a squat block on a wider collar; the rise's sound and dust come from its middle.
    DemoGunParts::AddPart(chunks, {Name(kBodySkin),
                                   {{{-0.95f, -1.5f, -0.95f}, {0.95f, 0.0f, 0.95f}},
                                    {{-1.3f, -0.4f, -1.3f}, {1.3f, 0.0f, 1.3f}}},
                                   {Marker(kRiseMarker, {0.0f, -0.8f, 0.0f})}});
    // The gun: a turret block on the bunker's roof with its barrel forward; the exposed part hangs on
    // its top, the laser and the muzzle flash start at the barrel's end.
    DemoGunParts::AddPart(chunks, {Name(kGunSkin),
                                   {{{-0.6f, -2.2f, -0.6f}, {0.6f, -1.5f, 0.6f}},
                                    {{-0.1f, -1.95f, 0.6f}, {0.1f, -1.75f, 1.9f}}},
                                   {Marker(kPartBone, {0.0f, -2.2f, -0.2f}), Marker(kMuzzleMarker, {0.0f, -1.85f, 1.9f})}});
    // The exposed part: a sensor box on the gun's top (the broken one is scorched flat).
    DemoGunParts::AddPart(chunks, {Name(kPartSkin), {{{-0.25f, -0.3f, -0.25f}, {0.25f, 0.0f, 0.25f}}}, {}});
    DemoGunParts::AddPart(chunks, {Name(kPartBrokenSkin), {{{-0.25f, -0.1f, -0.25f}, {0.25f, 0.0f, 0.25f}}}, {}});
    // Body and gun rise together from under the cover and break through near the end.
    const float rise = DemoPillBoxNames::kRiseSeconds;
    const float emerge = DemoPillBoxNames::kEmergeFraction;
    SkeletalChunkWriter::Anim(chunks, Clip(kBodyRise, rise, kBuriedDepth, 0.0f, {{kEmergeEvent, emerge, emerge}}));
    SkeletalChunkWriter::Anim(chunks, Clip(kGunRise, rise, kBuriedDepth, 0.0f));
    SkeletalChunkWriter::Anim(chunks, Clip(kBodyIdle, 2.0f, 0.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, Clip(kGunIdle, 2.0f, 0.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, Clip(kPartIdle, 2.0f, 0.0f, 0.0f));
}

void DemoPillBoxWriter::AddEntities(ChunkWriter& chunks) {
    PillBoxRecord pillBox;
    pillBox.turret.flags = kIgnoreEveryone;
    pillBox.turret.engine.position = DemoPillBoxNames::kPosition;
    const float yaw = DemoPillBoxNames::kRestYaw;
    pillBox.turret.engine.rotation = {0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw)};
    pillBox.turret.engine.skinHash = kBodySkin;
    pillBox.turret.engine.animationHash = kBodyIdle;
    EntityFileWriter::Entity(chunks, {.guid = DemoPillBoxNames::kGuid,
                                      .type = kPillBoxType,
                                      .data = TurretRecordWriter::PillBoxRecord(pillBox)});
}

}  // namespace tools
