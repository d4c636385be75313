/*
 * Writes the demo level's drone launcher with its team, lead drone and drones, as sounds, one-bone
 * models with clips, and entities. AddSounds, AddModels and AddEntities each append to the
 * caller's chunks and share no state but the constants. The entities name their skins and clips by
 * raw hash, while AddModels writes these under names found for the same hashes, which is how the
 * two meet. Guids tie the entities together: the launcher names the team, the team lists its
 * members, and each member names the team.
 */
#include "tools/lib/DemoDroneWriter.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Quat.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/DemoOneBoneClip.h"
#include "tools/lib/DroneRecordWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/SkeletalChunkWriter.h"
#include "tools/lib/SkinnedMeshWriter.h"

namespace tools {

namespace {

// Each type goes with one kind of record in AddEntities, so a type and the DroneRecordWriter call
// beside it have to be changed together.
constexpr uint16_t kTeamType = 0x8017;
constexpr uint16_t kDroneType = 0x8016;
constexpr uint16_t kLeadType = 0x8033;
constexpr uint16_t kLauncherType = 0x803D;
// The props' grey metal.
constexpr int32_t kMetal = 0;

// Names the game knows only by hash.
constexpr uint32_t kLauncherSkin = 0x4A54C06Eu;
constexpr uint32_t kOverlaySkin = 0xB44CEFD0u;
constexpr uint32_t kHeadSkin = 0x0B9F6AAFu;
constexpr uint32_t kLauncherIdle = 0x262A36C7u;
constexpr uint32_t kEmerge = 0x002F2EEFu;
constexpr uint32_t kOverlayClip = 0x39614F59u;
constexpr uint32_t kLaunchClip = 0x0034264Au;
constexpr uint32_t kSpentClip = 0x5C2A4CA9u;
constexpr uint32_t kHeadClip = 0x581FF49Au;
constexpr uint32_t kHeadMarker = 0xE5A85DFEu;
constexpr uint32_t kLightMarker = 0x061FBECBu;
constexpr uint32_t kEmergeSoundMarker = 0x06891006u;
// A flag for an event on the emerge clip, not a name hash like its neighbours, so it must not go
// through Name.
constexpr uint32_t kEmergeEvent = 0x80;
constexpr uint32_t kDroneSkin = 0x1B8FA7F2u;
constexpr uint32_t kDroneClip = 0xFAEEBBB3u;
constexpr uint32_t kCoronaMarkers[3] = {0xB3454E04u, 0xB3454E05u, 0xB3454E06u};
constexpr uint32_t kLeadSkin = 0xCF3181B9u;
constexpr uint32_t kLeadIdle = 0x9AF5002Du;
constexpr uint32_t kLeadAttack = 0x9AF7E6A3u;
constexpr uint32_t kLeadAfterAttack = 0xA4048D1Fu;
constexpr uint32_t kArcMarker = 0x28EA52CAu;

// Finds a text beginning with "drone_" that has the given hash. The chunks need a name where the
// entities store only the hash.
std::string Name(uint32_t hash) { return NameForHash(hash, "drone_", ""); }

// The nine numbers are the identity matrix: the marker is placed but not turned.
MarkerRecord Marker(uint32_t hash, const Tavik_Vector_3& position) {
    return MarkerRecord{position, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, Name(hash)};
}

// A one-bone skin drawn as boxes (y points down), with its collision box, section box and markers.
void AddPart(ChunkWriter& chunks, uint32_t skinHash, const std::vector<std::pair<Tavik_Vector_3, Tavik_Vector_3>>& boxes,
             const std::vector<MarkerRecord>& markers) {
    const std::string name = Name(skinHash);
    // The bounds start from the first box, so the list must not be empty. The loop then widens
    // them: the launcher's drum and collar together give -1.3 to 1.3 across and -1.4 to 0 in
    // height.
    Tavik_Bounding_Box bounds(boxes.front().first, boxes.front().second);
    for (const auto& [minimum, maximum] : boxes) {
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
    // The skin, its section box, its mesh and its markers are separate chunks that belong together
    // through this one name.
    SkeletalChunkWriter::Skin(chunks, skin);
    SkeletalChunkWriter::SectionBoxes(chunks, name, {SectionBoxRecord{bounds}});
    SmoothSkinMesh mesh;
    mesh.skinName = name;
    for (const auto& [minimum, maximum] : boxes) {
        SkinnedMeshWriter::AddSmoothBox(mesh, minimum, maximum, {{0, 255}}, 0);
    }
    mesh.materials[0].material = kMetal;
    SkinnedMeshWriter::SmoothSkinResource(chunks, name, mesh);
    // A part without markers, such as the overlay, gets no marker chunk.
    if (!markers.empty()) {
        SkeletalChunkWriter::MarkerPoints(chunks, name, markers);
    }
}

// A one-bone clip that moves the bone from one height to another (y points down) and turns it about y
// by the given angle over its length; events are flagged over the given span.
ClipRecord Clip(uint32_t hash, float duration, float fromY, float toY, float turn,
                std::vector<EventFlagRecord> events = {}) {
    // Going from 1.5 to 0 is a rise, since y points down. Equal heights with no turn hold the bone
    // still for the clip's length.
    return DemoOneBoneClip::Rise(Name(hash), duration, 5, fromY, toY, Tavik_Vector_3(0.0f, 1.0f, 0.0f), turn,
                                 std::move(events));
}

// A tone that warbles at the given rate, looping or not.
std::vector<uint8_t> Tone(double pitch, double warble, float seconds, bool loop) {
    constexpr uint32_t kRate = 32000;
    // The sample count is cut to a whole number: half a second at 32000 samples a second gives
    // 16000.
    std::vector<int16_t> pcm(static_cast<size_t>(seconds * kRate), 0);
    const double turn = 2.0 * std::acos(-1.0);
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double time = static_cast<double>(i) / kRate;
        // The depth swings between 0 and 1 and starts at 0.5, so the wave stays within 6000 either
        // way, well inside the 16-bit range.
        const double depth = 0.5 + 0.5 * std::sin(turn * warble * time);
        pcm[i] = static_cast<int16_t>(std::lround(6000.0 * depth * std::sin(turn * pitch * time)));
    }
    return AdpcmEncoder::SoundBankEntry(pcm, kRate, loop);
}

}  // namespace

void DemoDroneWriter::AddSounds(ChunkWriter& chunks) {
    // Pitch and warble are in cycles per second. A looping sample should hold whole cycles of
    // pitch and whole or half cycles of warble, so that its end meets its start without a step:
    // sample 1405 holds 75 cycles of pitch and half a cycle of warble, which brings the depth back
    // to 0.5 as the wave crosses zero.
    struct Sample {
        uint32_t id;
        double pitch;
        double warble;
        float seconds;
        bool loop;
    };
    const Sample samples[] = {{1325, 220.0, 2.0, 0.5f, true},  {1326, 260.0, 4.0, 0.5f, true},
                              {1327, 320.0, 8.0, 0.5f, true},  {1328, 400.0, 6.0, 0.3f, false},
                              {1329, 480.0, 10.0, 0.3f, false}, {1368, 70.0, 3.0, 0.5f, true},
                              {1376, 900.0, 40.0, 0.25f, false}, {1405, 150.0, 1.0, 0.5f, true}};
    for (const Sample& sample : samples) {
        // The id is stored as the resource's parameter and also makes the file name distinct, as
        // in "drone_1325.dsp"; a repeated id would repeat both.
        ResourceChunkWriter::ResourceFile(
            chunks, {.kind = ResourceFileRecord::SOUND_BANK,
                     .parameter = sample.id,
                     .name = "sounds\\demo\\drone_" + std::to_string(sample.id) + ".dsp",
                     .data = Tone(sample.pitch, sample.warble, sample.seconds, sample.loop)});
    }
}

void DemoDroneWriter::AddModels(ChunkWriter& chunks) {
    // The launcher: a squat drum with a collar, its head on top; the light looks out of the head.
    AddPart(chunks, kLauncherSkin,
            {{{-1.0f, -1.4f, -1.0f}, {1.0f, 0.0f, 1.0f}}, {{-1.3f, -0.3f, -1.3f}, {1.3f, 0.0f, 1.3f}}},
            {Marker(kHeadMarker, {0.0f, -1.4f, 0.0f}), Marker(kEmergeSoundMarker, {0.0f, -0.5f, 0.0f})});
    // The head's base is at y = 0, to fit the head marker on the drum's top at -1.4. The light
    // marker lies on the front face of the small box, at z = 0.9, so the head looks along +z.
    AddPart(chunks, kHeadSkin, {{{-0.45f, -0.6f, -0.45f}, {0.45f, 0.0f, 0.55f}}, {{-0.1f, -0.45f, 0.55f}, {0.1f, -0.25f, 0.9f}}},
            {Marker(kLightMarker, {0.0f, -0.35f, 0.9f})});
    // A thin slab 3.2 across, wider than the launcher's collar at 2.6, so it shows all round it.
    AddPart(chunks, kOverlaySkin, {{{-1.6f, -0.05f, -1.6f}, {1.6f, 0.0f, 1.6f}}}, {});
    // It rises from 1.5 below the floor; the crush comes as it breaks through (event times are fractions
    // of the clip).
    SkeletalChunkWriter::Anim(chunks, Clip(kEmerge, 2.0f, 1.5f, 0.0f, 0.0f, {{kEmergeEvent, 0.85f, 0.85f}}));
    // Holds height 0, where the emerge clip ends, so the launcher does not jump when one follows
    // the other.
    SkeletalChunkWriter::Anim(chunks, Clip(kLauncherIdle, 2.0f, 0.0f, 0.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, Clip(kLaunchClip, 1.0f, 0.0f, -0.1f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, Clip(kSpentClip, 2.0f, 0.0f, 0.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, Clip(kOverlayClip, 2.0f, 0.0f, 0.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, Clip(kHeadClip, 2.0f, 0.0f, 0.0f, 0.0f));

    // The drones: a small body with three lights; the lead is larger and carries the arc's emitter.
    AddPart(chunks, kDroneSkin, {{{-0.2f, -0.15f, -0.2f}, {0.2f, 0.15f, 0.2f}}},
            {Marker(kCoronaMarkers[0], {0.0f, -0.16f, 0.2f}), Marker(kCoronaMarkers[1], {0.2f, -0.16f, 0.0f}),
             Marker(kCoronaMarkers[2], {-0.2f, -0.16f, 0.0f})});
    // With y pointing down, the arc's marker at 0.3 is just under the body, whose underside is at
    // 0.25.
    AddPart(chunks, kLeadSkin, {{{-0.35f, -0.25f, -0.35f}, {0.35f, 0.25f, 0.35f}}},
            {Marker(kArcMarker, {0.0f, 0.3f, 0.3f})});
    // One full turn in a second: the clip ends facing the way it began, so repeating it shows no
    // jerk.
    SkeletalChunkWriter::Anim(chunks, Clip(kDroneClip, 1.0f, 0.0f, 0.0f, 6.2831853f));
    SkeletalChunkWriter::Anim(chunks, Clip(kLeadIdle, 2.0f, 0.0f, 0.0f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, Clip(kLeadAttack, 1.0f, 0.0f, -0.1f, 0.0f));
    // Starts at -0.1, where the attack clip leaves the lead, and brings it back down to 0; the two
    // heights have to be changed together.
    SkeletalChunkWriter::Anim(chunks, Clip(kLeadAfterAttack, 2.0f, -0.1f, 0.0f, 0.0f));
}

void DemoDroneWriter::AddEntities(ChunkWriter& chunks) {
    const auto& place = DemoDroneNames::kLauncherPosition;
    // A quarter turn and a half about y: its head's forward axis points at the start.
    const float yaw = std::atan2(-place[0], -place[2]);
    // The launch range also goes into the team's target radius below, which stays 10 larger when
    // the range is changed.
    DroneLauncherRecord launcher{.team = DemoDroneNames::kTeamGuid, .launchRange = DemoDroneNames::kLaunchRange};
    launcher.engine.position = place;
    // A turn about y as a quaternion, which takes half the angle. For a launcher at equal positive
    // x and z the yaw is -135 degrees, giving about -0.92 for y and 0.38 for w, and this turns +z
    // towards the origin.
    launcher.engine.rotation = {0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw)};
    launcher.engine.skinHash = kLauncherSkin;
    launcher.engine.animationHash = kLauncherIdle;
    EntityFileWriter::Entity(chunks, {.guid = DemoDroneNames::kLauncherGuid, .type = kLauncherType,
                                      .data = DroneRecordWriter::LauncherRecord(launcher)});

    // Hidden until the launch: the drones inside neither move nor take damage (the break-out's crush
    // would end them).
    DroneTeamRecord team{.launchPosition = place, .targetRadius = 10.0f + DemoDroneNames::kLaunchRange, .hidden = true};
    // The lead is the first member and the drones follow. The guids listed here have to be those
    // of the entities written below, which name this team in return.
    team.members = {DemoDroneNames::kLeadGuid};
    for (uint32_t guid : DemoDroneNames::kDroneGuids) {
        team.members.push_back(guid);
    }
    EntityFileWriter::Entity(chunks, {.guid = DemoDroneNames::kTeamGuid, .type = kTeamType,
                                      .data = DroneRecordWriter::TeamRecord(team)});

    // Inside the launcher, under the floor, until it sends them out.
    const std::array<float, 3> inside = {place[0], 1.0f, place[2]};
    LeadDroneRecord lead{.wanderRadius = 6.0f};
    // The lead's record wraps a drone's, so the team, position, skin and clip are set on the inner
    // record and only the wander radius on the outer.
    lead.drone.team = DemoDroneNames::kTeamGuid;
    lead.drone.engine.position = inside;
    lead.drone.engine.skinHash = kLeadSkin;
    lead.drone.engine.animationHash = kLeadIdle;
    EntityFileWriter::Entity(chunks, {.guid = DemoDroneNames::kLeadGuid, .type = kLeadType,
                                      .data = DroneRecordWriter::LeadRecord(lead)});
    // The drones differ only in their guid; they start at the same point as the lead, one unit
    // below the floor.
    for (uint32_t guid : DemoDroneNames::kDroneGuids) {
        DroneRecord drone{.team = DemoDroneNames::kTeamGuid};
        drone.engine.position = inside;
        drone.engine.skinHash = kDroneSkin;
        drone.engine.animationHash = kDroneClip;
        EntityFileWriter::Entity(chunks, {.guid = guid, .type = kDroneType, .data = DroneRecordWriter::DroneRecord(drone)});
    }
}

}  // namespace tools
