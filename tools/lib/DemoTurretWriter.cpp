#include "tools/lib/DemoTurretWriter.h"

#include <cmath>
#include <string>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "tools/lib/DemoGunParts.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/SkinnedMeshWriter.h"

namespace tools {

namespace {

using Names = DemoTurretNames;

constexpr float kTwoPi = 6.28318531f;
// The props' materials (the level's file-local numbers after the props' own chunk): the barrel metal of
// the legs and the mast, the door's blue-grey panel of the head.
constexpr int32_t kMetalMaterial = 0;
constexpr int32_t kPanelMaterial = 2;
constexpr uint32_t kMetalSlot = 0;
constexpr uint32_t kPanelSlot = 1;

// The legs' feet spread round the hub: one straight back, under the rifle's stock, two forward either side.
constexpr float kLegAzimuths[Names::kLegs] = {3.14159265f, 1.04719755f, -1.04719755f};
// A leg's swing away from straight down: standing, its foot on the floor below the hub's height; folded,
// it points up beside the mast, splayed a little.
const float kStandingLegAngle = std::acos(Names::kStandingHubHeight / Names::kLegLength);
constexpr float kFoldedLegAngle = 2.61799388f;  // 150 degrees
constexpr float kLegHalfWidth = 0.03f;
// The mast slides out of a sleeve on the hub; its lower end stays inside the sleeve when it stands and
// clear of the floor when it is folded.
constexpr float kSleeveHeight = 0.3f;
constexpr float kMastLength = 0.48f;
// The head: a housing on the mast's top, the rifle lying on it along the head's forward axis.
constexpr float kHeadHeight = 0.2f;
const Tavik_Vector_3 kHousingMin(-0.12f, -kHeadHeight, -0.25f);
const Tavik_Vector_3 kHousingMax(0.12f, 0.0f, 0.25f);
// The rifle's model hangs from its grip: its body spans 0.16 above to 0.06 below the grip, and its
// barrel ends 0.7 ahead of it, in line with the body's middle.
const Tavik_Vector_3 kGunOnHead(0.0f, -kHeadHeight - 0.06f, 0.0f);
const Tavik_Vector_3 kMuzzleOnHead(0.0f, -kHeadHeight - 0.11f, 0.72f);
constexpr int kUnfoldKeys = 11;
constexpr int kHeadTurnKeys = 9;

// The turn that swings a leg lying along +y (down) by angle towards its azimuth's outward direction.
Tavik_Quat LegTurn(int32_t leg, float angle) {
    const float azimuth = kLegAzimuths[leg];
    return AboutAxis(Tavik_Vector_3(std::cos(azimuth), 0.0f, -std::sin(azimuth)), angle);
}

float Smooth(float from, float to, float t) {
    const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return from + (to - from) * clamped * clamped * (3.0f - 2.0f * clamped);
}

// A box given in its bone's frame, turned and moved to where that bone stands at rest, following only it.
void AddBoneBox(SmoothSkinMesh& mesh, const Tavik_Vector_3& minimum, const Tavik_Vector_3& maximum, uint8_t bone,
                const Tavik_Matrix_3x3& turn, const Tavik_Vector_3& place, uint32_t slot) {
    const size_t first = mesh.vertices.size();
    SkinnedMeshWriter::AddSmoothBox(mesh, minimum, maximum, {{bone, 255}}, slot);
    for (size_t index = first; index < mesh.vertices.size(); ++index) {
        mesh.vertices[index].position = place + turn * mesh.vertices[index].position;
        mesh.vertices[index].normal = turn * mesh.vertices[index].normal;
    }
}

// A clip of the tripod over keys evenly spaced from its start to its end, each key the pose at that
// fraction of the unfold; the floor point and the head keep their rest frames.
ClipRecord UnfoldClip(uint32_t hash, float duration, float from, float to, int keys) {
    ClipRecord clip;
    clip.name = NameForHash(hash, "tripod_", "");
    clip.bones = Names::kBones;
    clip.duration = duration;
    clip.tracks.resize(Names::kBones);
    for (int key = 0; key < keys; ++key) {
        const float time = static_cast<float>(key) / static_cast<float>(keys - 1);
        const std::vector<RestFrameRecord> pose = DemoTurretWriter::TripodPose(from + (to - from) * time);
        for (int32_t bone = 0; bone < Names::kBones; ++bone) {
            if (bone == Names::kRootBone || bone == Names::kHeadBone) {
                continue;
            }
            clip.tracks[bone].keys.push_back({pose[bone].orientation, time});
            clip.tracks[bone].positions.push_back(pose[bone].position);
        }
    }
    return clip;
}

}  // namespace

std::vector<RestFrameRecord> DemoTurretWriter::TripodPose(float unfolded) {
    // The legs swing out and down first, lifting the hub; then the mast slides up.
    const float legs = Smooth(0.0f, 1.0f, unfolded / 0.6f);
    const float mast = Smooth(0.0f, 1.0f, (unfolded - 0.4f) / 0.6f);
    const float hubHeight = Names::kFoldedHubHeight + (Names::kStandingHubHeight - Names::kFoldedHubHeight) * legs;
    const float mastHeight = Names::kFoldedMastHeight + (Names::kStandingMastHeight - Names::kFoldedMastHeight) * mast;
    std::vector<RestFrameRecord> pose(Names::kBones);
    pose[Names::kHubBone].position = {0.0f, -hubHeight, 0.0f};
    for (int32_t leg = 0; leg < Names::kLegs; ++leg) {
        pose[Names::kFirstLegBone + leg].orientation =
            LegTurn(leg, kFoldedLegAngle + (kStandingLegAngle - kFoldedLegAngle) * legs);
    }
    pose[Names::kMastBone].position = {0.0f, hubHeight - mastHeight, 0.0f};
    return pose;
}

SkinRecord DemoTurretWriter::TripodSkin() {
    SkinRecord skin;
    skin.name = Names::kTripodSkin;
    skin.smoothSkinRecords = 1;
    skin.parents = {-1, Names::kRootBone, Names::kHubBone, Names::kHubBone, Names::kHubBone, Names::kHubBone,
                    Names::kMastBone};
    skin.restFrames = TripodPose(1.0f);
    skin.collisionBox = Tavik_Bounding_Box(-0.45f, 0.45f, -(Names::kStandingMastHeight + 0.45f), 0.0f, -0.5f, 0.8f);
    return skin;
}

std::vector<ClipRecord> DemoTurretWriter::TripodClips() {
    ClipRecord folded = UnfoldClip(Names::kFoldedClip, 2.0f, 0.0f, 0.0f, 2);
    ClipRecord unfold = UnfoldClip(Names::kUnfoldClip, 1.5f, 0.0f, 1.0f, kUnfoldKeys);
    // Played backwards through the same poses, so that a switch half-way continues from the mirrored point.
    ClipRecord fold = UnfoldClip(Names::kFoldClip, 1.5f, 1.0f, 0.0f, kUnfoldKeys);
    ClipRecord head;
    head.name = NameForHash(Names::kHeadTurnClip, "tripod_", "");
    head.bones = Names::kBones;
    head.duration = 4.0f;
    head.tracks.resize(Names::kBones);
    ClipTrackRecord& turn = head.tracks[Names::kHeadBone];
    turn.constantPosition = true;
    turn.positions = {{0.0f, 0.0f, 0.0f}};
    for (int key = 0; key < kHeadTurnKeys; ++key) {
        const float time = static_cast<float>(key) / static_cast<float>(kHeadTurnKeys - 1);
        turn.keys.push_back({AboutAxis(Tavik_Vector_3(0.0f, 1.0f, 0.0f), kTwoPi * time), time});
    }
    return {folded, unfold, fold, head};
}

std::vector<MarkerRecord> DemoTurretWriter::TripodMarkers() {
    static const std::string muzzle = NameForHash(Names::kMuzzleMarker, "tripod_", "");
    return {MarkerRecord{kGunOnHead, {1, 0, 0, 0, 1, 0, 0, 0, 1}, Names::kHeadBone, Names::kGunMarker},
            MarkerRecord{kMuzzleOnHead, {1, 0, 0, 0, 1, 0, 0, 0, 1}, Names::kHeadBone, muzzle}};
}

void DemoTurretWriter::AddModels(ChunkWriter& chunks) {
    const SkinRecord skin = TripodSkin();
    SkeletalChunkWriter::Skin(chunks, skin);
    const Tavik_Vector_3 hub = skin.restFrames[Names::kHubBone].position;
    const Tavik_Vector_3 mastTop = hub + skin.restFrames[Names::kMastBone].position;
    const Tavik_Matrix_3x3 none = Tavik_Quat().ToMatrix();

    SmoothSkinMesh mesh;
    mesh.skinName = Names::kTripodSkin;
    // The hub's collar and its sleeve, the legs from the hub to their feet, the mast down from the head.
    AddBoneBox(mesh, {-0.1f, -0.06f, -0.1f}, {0.1f, 0.06f, 0.1f}, Names::kHubBone, none, hub, kMetalSlot);
    AddBoneBox(mesh, {-0.055f, -kSleeveHeight, -0.055f}, {0.055f, 0.0f, 0.055f}, Names::kHubBone, none, hub, kMetalSlot);
    for (int32_t leg = 0; leg < Names::kLegs; ++leg) {
        AddBoneBox(mesh, {-kLegHalfWidth, 0.0f, -kLegHalfWidth}, {kLegHalfWidth, Names::kLegLength, kLegHalfWidth},
                   static_cast<uint8_t>(Names::kFirstLegBone + leg),
                   skin.restFrames[Names::kFirstLegBone + leg].orientation.ToMatrix(), hub, kMetalSlot);
    }
    AddBoneBox(mesh, {-0.035f, 0.0f, -0.035f}, {0.035f, kMastLength, 0.035f}, Names::kMastBone, none, mastTop,
               kMetalSlot);
    AddBoneBox(mesh, kHousingMin, kHousingMax, Names::kHeadBone, none, mastTop, kPanelSlot);
    mesh.materials[kMetalSlot].material = kMetalMaterial;
    mesh.materials[kPanelSlot].material = kPanelMaterial;
    SkinnedMeshWriter::SmoothSkinResource(chunks, Names::kTripodSkin, mesh);

    // Each bone's section in its own frame (the floor point has none): they give the tripod its culling
    // sphere, its shadow and the boxes a shot is tested against.
    const SectionBoxRecord legBox{{-kLegHalfWidth, kLegHalfWidth, 0.0f, Names::kLegLength, -kLegHalfWidth, kLegHalfWidth}};
    SkeletalChunkWriter::SectionBoxes(
        chunks, Names::kTripodSkin,
        {SectionBoxRecord{{-0.05f, 0.05f, -0.05f, 0.0f, -0.05f, 0.05f}, 0},
         SectionBoxRecord{{-0.1f, 0.1f, -kSleeveHeight, 0.06f, -0.1f, 0.1f}}, legBox, legBox, legBox,
         SectionBoxRecord{{-0.035f, 0.035f, 0.0f, kMastLength, -0.035f, 0.035f}},
         SectionBoxRecord{{kHousingMin.x, kHousingMax.x, kMuzzleOnHead.y - 0.11f, 0.0f, -0.45f, kMuzzleOnHead.z}}});
    SkeletalChunkWriter::MarkerPoints(chunks, Names::kTripodSkin, TripodMarkers());
    for (const ClipRecord& clip : TripodClips()) {
        SkeletalChunkWriter::Anim(chunks, clip);
    }

    // The pedestal: a column on a foot plate under the same head, turning whole with its turret; it rests
    // on the shared still clip the heavy machine gun's parts already bring.
    const float top = -Names::kStandingMastHeight;
    static const std::string muzzle = NameForHash(Names::kMuzzleMarker, "tripod_", "");
    DemoGunParts::AddPart(chunks, {Names::kPedestalSkin,
                                   {{{-0.35f, -0.06f, -0.35f}, {0.35f, 0.0f, 0.35f}},
                                    {{-0.06f, top, -0.06f}, {0.06f, 0.0f, 0.06f}},
                                    {{kHousingMin.x, top + kHousingMin.y, kHousingMin.z}, {kHousingMax.x, top, kHousingMax.z}}},
                                   {MarkerRecord{{0.0f, top + kGunOnHead.y, 0.0f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0,
                                                 Names::kGunMarker},
                                    DemoGunParts::Marker(muzzle, {0.0f, top + kMuzzleOnHead.y, kMuzzleOnHead.z})}});
}

}  // namespace tools
