// The planted rifle's turret in the demo level: the tripod the player's planted rifle stands on (a hub
// on three legs, a mast that slides out of the hub's sleeve and a head that carries the rifle), drawn
// as boxes, with its folded rest, its unfold and fold clips and the head's full turn; and the plain
// pedestal a rifle placed in a fixed mount stands on. The game knows the clips and the head's muzzle
// only by hash; the turret's NPC templates name these skins.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Tavik_Vector_3.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/SkeletalChunkWriter.h"

namespace tools {

struct DemoTurretNames {
    // The tripod that unfolds, of the template "Dodeza_Tripod", and the pedestal of "Dodeza".
    static constexpr const char* kTripodSkin = "tripod";
    static constexpr const char* kPedestalSkin = "turret";
    // The clips by the hashes the turret plays them by.
    static constexpr uint32_t kFoldedClip = 0x22D2EC39u;
    static constexpr uint32_t kUnfoldClip = 0xA4A5CA3Fu;
    static constexpr uint32_t kFoldClip = 0x7F5E247Cu;
    static constexpr uint32_t kHeadTurnClip = 0x54599DEEu;
    // Where the rifle sits on the head, and the end of its barrel there.
    static constexpr const char* kGunMarker = "gun";
    static constexpr uint32_t kMuzzleMarker = 0xC0AA4661u;

    // The tripod's bones: the floor point it stands on, the hub, three legs, the mast and the head.
    static constexpr int32_t kRootBone = 0;
    static constexpr int32_t kHubBone = 1;
    static constexpr int32_t kFirstLegBone = 2;
    static constexpr int32_t kLegs = 3;
    static constexpr int32_t kMastBone = 5;
    static constexpr int32_t kHeadBone = 6;
    static constexpr int32_t kBones = 7;
    static constexpr float kLegLength = 0.55f;
    // Heights of the hub and of the mast's top above the floor, folded and standing (y points down).
    static constexpr float kFoldedHubHeight = 0.15f;
    static constexpr float kStandingHubHeight = 0.45f;
    static constexpr float kFoldedMastHeight = 0.5f;
    static constexpr float kStandingMastHeight = 1.2f;
};

class DemoTurretWriter {
public:
    // The tripod's skeleton, standing unfolded at rest.
    static SkinRecord TripodSkin();
    // The tripod's pose a fraction of the way through its unfold (0 folded, 1 standing): each bone's
    // place and turn relative to its parent.
    static std::vector<RestFrameRecord> TripodPose(float unfolded);
    // Folded rest (looped, still), unfold, fold (the unfold backwards) and the head's full turn.
    static std::vector<ClipRecord> TripodClips();
    static std::vector<MarkerRecord> TripodMarkers();

    // Both skins, their meshes, markers and clips, appended to a level after the props' materials.
    static void AddModels(ChunkWriter& chunks);
};

}  // namespace tools
