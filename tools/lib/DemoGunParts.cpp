/*
 * Builds the pieces a gun emplacement is assembled from, for a caller that supplies names, boxes
 * and numbers. Models go straight into the chunk writer, while markers, clips and the usable
 * record are returned for the caller to place. The skin name is what ties a part's skin, section
 * box, mesh and markers together, so all of them are written under the same string.
 */
#include "tools/lib/DemoGunParts.h"

#include <cmath>

#include "engine/core/Tavik_Bounding_Box.h"
#include "tools/lib/SkinnedMeshWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"

namespace tools {

namespace {
// The props' grey barrel metal.
constexpr int32_t kGunMetal = 0;
}  // namespace

void DemoGunParts::AddPart(ChunkWriter& chunks, const DemoGunPart& part) {
    // Seeded from the first box rather than from zeros, so a part lying away from the origin isn't
    // stretched to include it; this is why the list may not be empty.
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
    skin.parents = {-1};
    skin.restFrames = {{{0.0f, 0.0f, 0.0f}, {}}};
    skin.collisionBox = bounds;
    SkeletalChunkWriter::Skin(chunks, skin);
    SkeletalChunkWriter::SectionBoxes(chunks, part.skin, {SectionBoxRecord{bounds}});
    SmoothSkinMesh mesh;
    mesh.skinName = part.skin;
    for (const auto& [minimum, maximum] : part.boxes) {
        SkinnedMeshWriter::AddSmoothBox(mesh, minimum, maximum, {{0, 255}}, 0);
    }
    mesh.materials[0].material = kGunMetal;
    SkinnedMeshWriter::SmoothSkinResource(chunks, part.skin, mesh);
    // A part without markers gets no marker chunk at all.
    if (!part.markers.empty()) {
        SkeletalChunkWriter::MarkerPoints(chunks, part.skin, part.markers);
    }
}

MarkerRecord DemoGunParts::Marker(const std::string& name, const Tavik_Vector_3& position) {
    // The nine numbers are an identity matrix, the same read by rows or by columns.
    return MarkerRecord{position, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, name};
}

ClipRecord DemoGunParts::Clip(const std::string& name, float duration, float recoil) {
    ClipRecord clip;
    clip.name = name;
    clip.bones = 1;
    clip.duration = duration;
    ClipTrackRecord track;
    constexpr int kKeys = 3;
    for (int key = 0; key < kKeys; ++key) {
        // Key times are fractions of the clip, 0, 0.5 and 1, whatever its duration; the cast comes
        // first because integer division would give 0, 0, 1.
        const float time = static_cast<float>(key) / (kKeys - 1);
        track.keys.push_back({Tavik_Quat(), time});
        // Only the middle key is displaced, so the clip starts and ends at rest and can repeat
        // without a jump.
        track.positions.push_back({0.0f, 0.0f, key == 1 ? -recoil : 0.0f});
    }
    clip.tracks = {track};
    return clip;
}

std::vector<uint8_t> DemoGunParts::UsableRecord(const std::array<float, 3>& place, float yaw) {
    UsableStaticObjectRecord usable;
    usable.engine = PhysicalObjectPart{.health = 500.0f};
    usable.engine.position = place;
    // A turn about y as a quaternion x, y, z, w, hence the half angle: yaw -pi/2 gives about (0,
    // -0.707, 0, 0.707).
    usable.engine.rotation = {0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw)};
    // Steps back against the forward axis: a gun at x 3, z 2 with yaw -pi/2 puts the gunner at x
    // 4.5, z 2. DemoGunnerWriter repeats the 1.5 for his starting place, so change both together.
    const float useX = place[0] - 1.5f * std::sin(yaw);
    const float useZ = place[2] - 1.5f * std::cos(yaw);
    // Pairs of low and high per axis; y grows downwards, so -2 to 0 is the space from the floor up
    // to two units above it.
    usable.usable.box = {useX - 0.8f, useX + 0.8f, -2.0f, 0.0f, useZ - 0.8f, useZ + 0.8f};
    usable.usable.usePosition = {useX, 0.0f, useZ};
    usable.usable.volumeCentre = {useX, -1.0f, useZ};
    usable.usable.useYaw = yaw;
    usable.usable.useAnim = 104;
    usable.usable.flags = 0xB0000000u;  // enabled, a toggle, switched on
    StaticObjectRecord body;
    // Copied only once health, position and rotation are set, so the nested static record agrees
    // with the outer one.
    body.physical = usable.engine;
    usable.staticRecord = StaticObjectRecordWriter::Record(body);
    return UsableStaticObjectRecordWriter::Record(usable);
}

}  // namespace tools
