#include "tools/lib/DemoDrillProbeWriter.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Quat.h"
#include "tools/lib/DemoGunParts.h"
#include "tools/lib/DemoNPCWriter.h"
#include "tools/lib/DemoOneBoneClip.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/DrillProbeRecordWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/LevelLogicRecordWriter.h"
#include "tools/lib/NPCRecordWriter.h"
#include "tools/lib/ParticleTemplateWriter.h"
#include "tools/lib/ShapeMeshWriter.h"
#include "tools/lib/SkeletalChunkWriter.h"

namespace tools {

namespace {

constexpr uint16_t kProbeType = 0x8049;
constexpr uint16_t kSpawnerType = 0x8023;
constexpr uint16_t kNPCType = 0x8001;
constexpr uint32_t kRivuInfantrymanType = 4;
constexpr uint32_t kRifle = 1;

// The probe's flags: its guns never fire, it sinks back once its soldiers are out, and they climb out
// in slot order (each slot's own exit clip, so they leave at two different places).
constexpr uint32_t kGunsOff = 0x40000000u;
constexpr uint32_t kRetreatWhenEmpty = 0x20000000u;
constexpr uint32_t kOrderedExits = 0x10000000u;

// Names the game knows only by hash.
constexpr uint32_t kProbeSkin = 0x8EB7D2CCu;
constexpr uint32_t kEmergeClip = 0x97A0C7C6u;
constexpr uint32_t kSurfacedClip = 0x458D870Bu;
constexpr uint32_t kFirstRetreatClip = 0x6B789557u;
constexpr uint32_t kFinalRetreatClip = 0xFF55C754u;
constexpr uint32_t kGunMarkers[2] = {0x034E1FD9u, 0xAA6749A4u};
constexpr uint32_t kHeapSkin = 0xAE3EEB4Fu;
constexpr uint32_t kHeapStartClip = 0xBF27D9EAu;
constexpr uint32_t kHeapEndClip = 0x9B636B78u;
constexpr uint32_t kHeapMarker = 0xB0A1CDC8u;
constexpr uint32_t kHeapShape = 0xD4C26194u;
constexpr uint32_t kGunSkin = 0xF5E64D4Du;
constexpr uint32_t kDustEffect = 0x434EE4F6u;
// The climbing-out clips: five by slot or at random, and the athletic figures' own.
constexpr uint32_t kExitClips[6] = {0x4D415D4Bu, 0x025F423Eu, 0x025F423Fu, 0x025F4240u, 0x025F4241u, 0xBF9F86A4u};
// The event on the surfaced clip at which the soldiers start to climb out.
constexpr uint32_t kClimbOutEvent = 0x02000000u;

// How far below the floor the probe waits (y points down): deeper than its body is tall.
constexpr float kBuried = 5.5f;

std::string Name(uint32_t hash) { return NameForHash(hash, "probe_", ""); }

// A one-bone clip that moves the body from one depth to another and spins it about its long axis (z)
// by the given angle over its length; events are flagged at fractions of the clip.
ClipRecord BodyClip(uint32_t hash, float duration, float fromY, float toY, float spin,
                    std::vector<EventFlagRecord> events = {}) {
    return DemoOneBoneClip::Rise(Name(hash), duration, 9, fromY, toY, Tavik_Vector_3(0.0f, 0.0f, 1.0f), spin,
                                 std::move(events));
}

// A soldier's climb out of the probe: the idle's limbs, carried along the path (in the probe's frame,
// y down) by the clip's movement track, over two seconds.
ClipRecord ExitClip(uint32_t hash, float duration, const std::vector<Tavik_Vector_3>& path) {
    ClipRecord clip = DemoShowcaseWriter::SoldierIdle();
    clip.name = Name(hash);
    clip.duration = duration;
    clip.movementTrack = true;
    ClipTrackRecord track;
    for (size_t key = 0; key < path.size(); ++key) {
        const float time = static_cast<float>(key) / static_cast<float>(path.size() - 1);
        track.keys.push_back({Tavik_Quat(), time});
        track.positions.push_back(path[key]);
    }
    clip.tracks.push_back(track);
    return clip;
}

// The dust thrown up round the hole: the demo's dust source, spread over the heap, for four seconds.
void AddDust(ChunkWriter& chunks) {
    PfxEffectTemplate effect;
    effect.name = "demo_probe_dust";
    for (const std::array<float, 3>& offset :
         {std::array<float, 3>{0.0f, 0.0f, 0.0f}, std::array<float, 3>{0.0f, 0.0f, 3.0f},
          std::array<float, 3>{1.5f, 0.0f, -1.5f}, std::array<float, 3>{-1.5f, 0.0f, 4.5f}}) {
        PfxEffectSource entry;
        entry.sourceTemplate = ParticleTemplateWriter::Hash("demo_dust_source");
        entry.offset = offset;
        entry.volume = {2, 0, {1.2f}};
        effect.sources.push_back(entry);
    }
    effect.duration = 4.0f;
    ParticleTemplateWriter::Effect(chunks, effect, kDustEffect);
}

}  // namespace

void DemoDrillProbeWriter::AddModels(ChunkWriter& chunks) {
    // The body fills the probe's body box: a hull 4 wide and 3.5 tall from its tail (z -3) to its
    // shoulders, a drill head tapering in two steps to its nose at z 6, a hatch on top and the two guns'
    // mounts on its shoulders, looking ahead.
    DemoGunParts::AddPart(chunks, {.skin = Name(kProbeSkin),
                                   .boxes = {{{-2.0f, -3.5f, -3.0f}, {2.0f, 0.0f, 3.5f}},
                                             {{-1.5f, -3.0f, 3.5f}, {1.5f, -0.5f, 4.8f}},
                                             {{-0.8f, -2.4f, 4.8f}, {0.8f, -1.1f, 6.0f}},
                                             {{-0.8f, -4.0f, -0.5f}, {0.8f, -3.5f, 1.5f}},
                                             {{1.6f, -4.1f, 2.4f}, {2.2f, -3.5f, 3.2f}},
                                             {{-2.2f, -4.1f, 2.4f}, {-1.6f, -3.5f, 3.2f}}},
                                   .markers = {DemoGunParts::Marker(Name(kGunMarkers[0]), {1.9f, -4.2f, 2.8f}),
                                               DemoGunParts::Marker(Name(kGunMarkers[1]), {-1.9f, -4.2f, 2.8f})}});
    // It bores up from below the floor spinning its head round, waits (its soldiers start to climb out
    // a little after it has stopped) and sinks again.
    SkeletalChunkWriter::Anim(chunks, BodyClip(kEmergeClip, 3.0f, kBuried, 0.0f, 12.566371f));
    SkeletalChunkWriter::Anim(chunks, BodyClip(kSurfacedClip, 3.0f, 0.0f, 0.0f, 0.0f, {{kClimbOutEvent, 0.2f, 0.2f}}));
    SkeletalChunkWriter::Anim(chunks, BodyClip(kFirstRetreatClip, 1.0f, 0.0f, 0.5f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, BodyClip(kFinalRetreatClip, 3.0f, 0.0f, kBuried, -12.566371f));

    // The spoil heap round the hole: low mounds along both sides and across the nose; its collision
    // shape is the slab they stand on, solid once the probe is up.
    DemoGunParts::AddPart(chunks, {.skin = Name(kHeapSkin),
                                   .boxes = {{{-2.5f, -0.4f, -3.0f}, {-2.0f, 0.0f, 6.0f}},
                                             {{2.0f, -0.4f, -3.0f}, {2.5f, 0.0f, 6.0f}},
                                             {{-2.5f, -0.3f, 6.0f}, {2.5f, 0.0f, 6.5f}}},
                                   .markers = {DemoGunParts::Marker(Name(kHeapMarker), {0.0f, -0.2f, 1.5f})}});
    // The heap heaves up as the probe breaks through and settles where it is.
    SkeletalChunkWriter::Anim(chunks, BodyClip(kHeapStartClip, 3.0f, 0.4f, 0.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, BodyClip(kHeapEndClip, 1.0f, 0.0f, 0.0f, 0.0f));
    ShapeMeshWriter::Shape(chunks, kHeapShape,
                           {.collisionMesh = ShapeMeshWriter::BoxCollision({-2.5f, -0.4f, -3.0f}, {2.5f, 0.0f, 6.5f})});

    // The guns: a short barrel on a block (they play the shared rest clip).
    DemoGunParts::AddPart(chunks, {.skin = Name(kGunSkin),
                                   .boxes = {{{-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}},
                                             {{-0.06f, -0.06f, 0.2f}, {0.06f, 0.06f, 0.9f}}},
                                   .markers = {}});

    // The soldiers climb up onto the hull, over its right side (+x) and down to the floor beside it, the
    // first amidships, the second by the drill head and a second later; the other exits go down the left
    // side or off the nose.
    const float out = 3.3f;
    const auto climb = [](float side, float along, float outward) {
        return std::vector<Tavik_Vector_3>{{0.0f, -2.5f, along}, {0.0f, -4.0f, along}, {side * 1.8f, -4.0f, along},
                                           {side * 2.6f, -2.0f, along}, {side * outward, 0.0f, along}};
    };
    SkeletalChunkWriter::Anim(chunks, ExitClip(kExitClips[0], 2.0f, climb(1.0f, 2.5f, out)));
    SkeletalChunkWriter::Anim(chunks, ExitClip(kExitClips[1], 3.0f, climb(1.0f, 4.5f, out)));
    SkeletalChunkWriter::Anim(chunks, ExitClip(kExitClips[2], 2.0f, climb(-1.0f, 2.5f, out)));
    SkeletalChunkWriter::Anim(chunks, ExitClip(kExitClips[3], 3.0f, climb(-1.0f, 4.5f, out)));
    SkeletalChunkWriter::Anim(chunks, ExitClip(kExitClips[4], 2.5f, {{0.0f, -2.5f, 1.0f}, {0.0f, -4.0f, 1.0f},
                                                               {0.0f, -4.0f, 4.0f}, {0.0f, -2.0f, 6.2f},
                                                               {0.0f, 0.0f, 7.0f}}));
    SkeletalChunkWriter::Anim(chunks, ExitClip(kExitClips[5], 2.0f, climb(1.0f, 3.5f, out)));

    AddDust(chunks);
}

void DemoDrillProbeWriter::AddEntities(ChunkWriter& chunks) {
    const auto& place = DemoDrillProbeNames::kPosition;
    DrillProbeRecord probe;
    probe.engine.position = place;
    probe.engine.rotation = {0.0f, std::sin(0.5f * DemoDrillProbeNames::kYaw), 0.0f,
                             std::cos(0.5f * DemoDrillProbeNames::kYaw)};
    probe.passengers = {DemoDrillProbeNames::kSpawnerGuids[0], DemoDrillProbeNames::kSpawnerGuids[1], 999, 999};
    probe.flags = kGunsOff | kRetreatWhenEmpty | kOrderedExits;
    EntityFileWriter::Entity(chunks, {.guid = DemoDrillProbeNames::kProbeGuid, .type = kProbeType,
                                      .data = DrillProbeRecordWriter::Record(probe)});
    for (uint32_t slot = 0; slot < 2; ++slot) {
        // The probe moves each spawner to where its soldier's figure ends its climb before spawning.
        EntityFileWriter::Entity(
            chunks, {.guid = DemoDrillProbeNames::kSpawnerGuids[slot],
                     .type = kSpawnerType,
                     .flags = 0x2,
                     .data = LevelLogicRecordWriter::Spawner({.orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                                              .position = place,
                                                              .npcs = {DemoDrillProbeNames::kPassengerGuids[slot]},
                                                              .templateName = DemoNPCNames::kRivuTemplate})});
        NPCRecord soldier;
        soldier.actor.charType = kRivuInfantrymanType;
        soldier.actor.skin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
        soldier.actor.engine.position = {static_cast<float>(slot) * 2.0f, 0.0f, -230.0f};
        soldier.templateHash = Tavik_GetHashID(DemoNPCNames::kRivuTemplate);
        soldier.flags = 0;
        soldier.weaponType = kRifle;
        soldier.weaponRecord = NPCRecordWriter::WeaponRecord(30);
        EntityFileWriter::Entity(chunks, {.guid = DemoDrillProbeNames::kPassengerGuids[slot], .type = kNPCType,
                                          .data = NPCRecordWriter::Record(soldier)});
    }
}

}  // namespace tools
