#include "tools/lib/DemoShowcaseWriter.h"

#include <cmath>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Quat.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ShapeMeshWriter.h"
#include "tools/lib/TplWriter.h"

namespace tools {

namespace {

// The backpack's model and marker, and its rest clip: names whose hashes are the fixed ids the game
// looks them up by.
const std::string& BackpackName() {
    static const std::string name = NameForHash(DemoShowcaseNames::kBackpackHash, "demo_", "");
    return name;
}
const std::string& BackpackRestName() {
    static const std::string name = NameForHash(DemoShowcaseNames::kBackpackRestHash, "demo_", "");
    return name;
}

constexpr int kSoldierBones = 9;
// The bones' frames relative to their parents (unrotated at rest): root (pelvis), spine, head, right
// arm, left arm, right leg, left leg, right foot, left foot (the body faces +z, so +x is his right). The
// feet carry no vertices; they mark where the legs meet the floor, so the legs cast their shadows down to it.
const int32_t kSoldierParents[kSoldierBones] = {-1, 0, 1, 1, 1, 0, 0, 5, 6};
const Tavik_Vector_3 kSoldierOffsets[kSoldierBones] = {
    {0.0f, -1.0f, 0.0f},  {0.0f, -0.15f, 0.0f}, {0.0f, -0.7f, 0.0f}, {0.32f, -0.65f, 0.0f}, {-0.32f, -0.65f, 0.0f},
    {0.12f, 0.0f, 0.0f},  {-0.12f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},  {0.0f, 1.0f, 0.0f},
};

// The file's own material numbers for the showcase (after its own texture and material chunks).
constexpr int32_t kSoldierMaterial = 0;
constexpr int32_t kCrateMaterial = 1;
constexpr int32_t kStoneMaterial = 2;
constexpr int32_t kArmourMaterial = 3;

using Weights = std::vector<std::pair<uint8_t, uint8_t>>;

// A box whose vertices take `near` where `blended(position)` holds and `far` elsewhere.
template <typename Blended>
void AddBlendedBox(SmoothSkinMesh& mesh, const Tavik_Vector_3& minimum, const Tavik_Vector_3& maximum,
                   const Weights& plain, const Weights& blend, Blended&& blended) {
    const size_t first = mesh.vertices.size();
    SkinnedMeshWriter::AddSmoothBox(mesh, minimum, maximum, plain, 0);
    for (size_t index = first; index < mesh.vertices.size(); ++index) {
        if (blended(mesh.vertices[index].position)) {
            mesh.vertices[index].weights = blend;
        }
    }
}

TplImage Fabric() {
    TplImage image = TplImage::Filled(16, 16, console::gfx::TexelFormat::RGBA8, {85, 95, 60, 255});
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            if ((x + y) % 4 == 0) image.Set(x, y, {75, 85, 52, 255});
        }
    }
    image.wrapS = image.wrapT = 1;
    return image;
}

// The soldier's second fabric: dark red with a darker weave, worn by the models that name it as their
// skin texture (red, so it stands apart from the olive under any light).
TplImage RedFabric() {
    TplImage image = TplImage::Filled(16, 16, console::gfx::TexelFormat::RGBA8, {150, 30, 30, 255});
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            if ((x + y) % 4 == 0) image.Set(x, y, {115, 20, 20, 255});
        }
    }
    image.wrapS = image.wrapT = 1;
    return image;
}

// The player's armour: slate blue with a lighter weave.
TplImage Armour() {
    TplImage image = TplImage::Filled(16, 16, console::gfx::TexelFormat::RGBA8, {55, 70, 110, 255});
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            if ((x + y) % 4 == 0) image.Set(x, y, {80, 98, 140, 255});
        }
    }
    image.wrapS = image.wrapT = 1;
    return image;
}

TplImage Planks() {
    TplImage image = TplImage::Filled(32, 32, console::gfx::TexelFormat::RGBA8, {150, 105, 60, 255});
    for (uint32_t y = 0; y < 32; ++y) {
        for (uint32_t x = 0; x < 32; ++x) {
            const bool edge = x < 2 || x > 29 || y < 2 || y > 29;
            const bool seam = y % 8 == 0;
            if (edge) image.Set(x, y, {95, 65, 35, 255});
            else if (seam) image.Set(x, y, {120, 82, 45, 255});
        }
    }
    image.wrapS = image.wrapT = 1;
    return image;
}

TplImage Stone() {
    TplImage image = TplImage::Filled(16, 16, console::gfx::TexelFormat::RGBA8, {140, 140, 150, 255});
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            if ((x * 7 + y * 3) % 11 == 0) image.Set(x, y, {115, 115, 125, 255});
        }
    }
    image.wrapS = image.wrapT = 1;
    return image;
}

// The crouched gaits and the cover, climbing and use moves' slots in the player's table: a pose each (crouched or standing,
// bent or straight), with root motion where the move carries the player (the roll out of a peek, the
// doorway skip, the vaults and their landings, the climbs).
struct CoverClip {
    uint32_t slot;
    bool crouched;
    float bend;
    float duration;
    Tavik_Vector_3 travel;
};

// Setting the rifle down on its tripod and taking it back up: the player kneels, and half-way through the
// event hands the rifle to the placement volume (0x100) or takes it back (0x800).
struct TripodUseClip {
    uint32_t slot;
    uint32_t event;
};
constexpr TripodUseClip kTripodUseClips[] = {{91, 0x100}, {92, 0x800}};

const std::vector<CoverClip>& CoverClips() {
    static const std::vector<CoverClip> clips = [] {
        std::vector<CoverClip> list;
        const Tavik_Vector_3 none;
        // The crouched walk, walk back and run, carried by their root motion.
        list.push_back({7, true, 0.6f, 1.0f, {0.0f, 0.0f, 1.2f}});
        list.push_back({8, true, 0.6f, 1.0f, {0.0f, 0.0f, -1.0f}});
        list.push_back({9, true, 0.6f, 1.0f, {0.0f, 0.0f, 2.4f}});
        // Hugging, leaning out, held leans, aiming out and back: standing and crouched forms.
        for (const uint32_t slot : {10u, 11u, 12u, 13u, 14u, 15u, 16u, 47u, 48u, 51u, 52u, 89u, 111u, 112u, 115u,
                                    116u, 72u, 73u, 74u, 83u, 84u, 85u, 102u, 103u, 93u, 131u}) {
            list.push_back({slot, false, 0.3f, 0.6f, none});
        }
        for (const uint32_t slot : {19u, 20u, 21u, 22u, 23u, 24u, 25u, 26u, 27u, 49u, 50u, 53u, 54u, 90u, 113u, 114u,
                                    117u, 118u, 75u, 76u, 77u, 86u, 87u, 88u, 99u, 100u, 101u, 146u, 147u}) {
            list.push_back({slot, true, 0.6f, 0.6f, none});
        }
        // The roll out of a peek (right: 58, 59; left: 60, 61) and the doorway skip.
        list.push_back({58, true, 0.9f, 0.8f, {-2.0f, 0.0f, 0.0f}});
        list.push_back({59, true, 0.9f, 0.8f, {-2.0f, 0.0f, 0.0f}});
        list.push_back({60, true, 0.9f, 0.8f, {2.0f, 0.0f, 0.0f}});
        list.push_back({61, true, 0.9f, 0.8f, {2.0f, 0.0f, 0.0f}});
        for (const uint32_t slot : {17u, 18u, 28u, 29u}) {
            list.push_back({slot, slot >= 28u, 0.6f, 0.8f, {slot == 17u || slot == 28u ? -2.0f : 2.0f, 0.0f, 0.0f}});
        }
        // Vaults over the wall and their landings beyond it.
        for (const uint32_t slot : {30u, 31u, 55u, 56u, 62u, 63u}) {
            list.push_back({slot, false, 0.8f, 0.8f, {0.0f, 0.0f, 1.8f}});
        }
        for (uint32_t slot = 123; slot <= 130; ++slot) {
            list.push_back({slot, true, 0.6f, 0.5f, {0.0f, 0.0f, 0.6f}});
        }
        // Climbing onto the top, up into the hang, hanging, up from it, dropping from it, down into it.
        for (const uint32_t slot : {32u, 33u, 34u, 142u, 143u, 144u}) {
            const float height = slot == 32u || slot == 142u ? 1.0f : (slot == 33u || slot == 143u ? 1.5f : 2.0f);
            list.push_back({slot, slot >= 142u, 0.8f, 1.0f, {0.0f, -height, 0.8f}});
        }
        list.push_back({35, false, 0.2f, 1.0f, {0.0f, -1.0f, 0.3f}});
        list.push_back({36, false, 0.2f, 1.0f, none});
        list.push_back({37, false, 0.8f, 1.0f, {0.0f, -2.0f, 0.8f}});
        list.push_back({145, true, 0.8f, 1.0f, {0.0f, -2.0f, 0.8f}});
        list.push_back({57, false, 0.4f, 0.8f, {0.0f, 2.0f, -0.3f}});
        list.push_back({78, false, 0.4f, 1.0f, {0.0f, 2.0f, 0.5f}});
        return list;
    }();
    return clips;
}

}  // namespace

SkinRecord DemoShowcaseWriter::SoldierSkin(const char* name) {
    SkinRecord skin;
    skin.name = name;
    skin.smoothSkinRecords = 1;
    skin.parents.assign(kSoldierParents, kSoldierParents + kSoldierBones);
    for (const Tavik_Vector_3& offset : kSoldierOffsets) {
        skin.restFrames.push_back({offset, {}});
    }
    skin.collisionBox = Tavik_Bounding_Box(-0.45f, 0.45f, -2.1f, 0.0f, -0.2f, 0.2f);
    skin.mirrorTable = {0, 1, 2, 4, 3, 6, 5, 8, 7};
    return skin;
}

std::vector<SectionBoxRecord> DemoShowcaseWriter::SoldierSectionBoxes() {
    return {
        {{-0.2f, 0.2f, -0.15f, 0.1f, -0.12f, 0.12f}},   // pelvis
        {{-0.25f, 0.25f, -0.65f, 0.0f, -0.15f, 0.15f}},  // torso
        {{-0.12f, 0.12f, -0.25f, 0.0f, -0.12f, 0.12f}},  // head
        {{-0.06f, 0.06f, 0.0f, 0.65f, -0.06f, 0.06f}},   // arms hang down from the shoulders
        {{-0.06f, 0.06f, 0.0f, 0.65f, -0.06f, 0.06f}},
        {{-0.08f, 0.08f, 0.0f, 1.0f, -0.08f, 0.08f}},    // legs down to the floor
        {{-0.08f, 0.08f, 0.0f, 1.0f, -0.08f, 0.08f}},
        {{-0.06f, 0.06f, -0.08f, 0.0f, -0.08f, 0.16f}},  // feet
        {{-0.06f, 0.06f, -0.08f, 0.0f, -0.08f, 0.16f}},
    };
}

ClipRecord DemoShowcaseWriter::SoldierIdle() {
    ClipRecord clip;
    clip.name = DemoShowcaseNames::kSoldierIdle;
    clip.bones = kSoldierBones;
    clip.duration = 2.0f;
    const Tavik_Vector_3 xAxis(1.0f, 0.0f, 0.0f);
    const Tavik_Vector_3 yAxis(0.0f, 1.0f, 0.0f);
    constexpr int kKeys = 9;
    for (int bone = 0; bone < kSoldierBones; ++bone) {
        ClipTrackRecord track;
        track.constantPosition = true;
        track.positions = {kSoldierOffsets[bone]};
        for (int key = 0; key < kKeys; ++key) {
            const float time = static_cast<float>(key) / (kKeys - 1);
            const float swing = std::sin(2.0f * 3.14159265f * time);
            Tavik_Quat orientation;
            switch (bone) {
                case 1: orientation = AboutAxis(yAxis, 0.12f * swing); break;
                case 2: orientation = AboutAxis(yAxis, -0.3f * swing); break;
                case 3: orientation = AboutAxis(xAxis, 0.45f * swing); break;
                case 4: orientation = AboutAxis(xAxis, -0.45f * swing); break;
                case 5: orientation = AboutAxis(xAxis, -0.15f * swing); break;
                case 6: orientation = AboutAxis(xAxis, 0.15f * swing); break;
                default: break;
            }
            track.keys.push_back({orientation, time});
        }
        clip.tracks.push_back(track);
    }
    return clip;
}

ClipRecord DemoShowcaseWriter::PlayerClip(const char* name, float duration, float speed, float legSwing,
                                          float armSwing, float raise) {
    ClipRecord clip;
    clip.name = name;
    clip.bones = kSoldierBones;
    clip.duration = duration;
    clip.speed = speed;
    const Tavik_Vector_3 xAxis(1.0f, 0.0f, 0.0f);
    constexpr int kKeys = 9;
    for (int bone = 0; bone < kSoldierBones; ++bone) {
        ClipTrackRecord track;
        track.constantPosition = true;
        track.positions = {kSoldierOffsets[bone]};
        for (int key = 0; key < kKeys; ++key) {
            const float time = static_cast<float>(key) / (kKeys - 1);
            const float swing = std::sin(2.0f * 3.14159265f * time);
            Tavik_Quat orientation;
            switch (bone) {
                case 3: orientation = AboutAxis(xAxis, armSwing * swing); break;
                // The right arm carries the rifle: raised forward by `raise` while aiming.
                case 4: orientation = AboutAxis(xAxis, -raise - armSwing * swing); break;
                case 5: orientation = AboutAxis(xAxis, -legSwing * swing); break;
                case 6: orientation = AboutAxis(xAxis, legSwing * swing); break;
                default: break;
            }
            track.keys.push_back({orientation, time});
        }
        clip.tracks.push_back(track);
    }
    return clip;
}

ClipRecord DemoShowcaseWriter::PlayerMoveClip(uint32_t slot, float duration, float dropFrom, float dropTo,
                                              float bendFrom, float bendTo, const Tavik_Vector_3& turnAxis, float turn,
                                              const Tavik_Vector_3& travel) {
    ClipRecord clip;
    clip.name = std::string(DemoShowcaseNames::kPlayerMovePrefix) + std::to_string(slot);
    clip.bones = kSoldierBones;
    clip.duration = duration;
    const Tavik_Vector_3 xAxis(1.0f, 0.0f, 0.0f);
    constexpr int kKeys = 9;
    const bool moves = travel.LengthSquared() > 0.0f;
    for (int bone = 0; bone < kSoldierBones; ++bone) {
        ClipTrackRecord track;
        track.constantPosition = bone != 0;
        for (int key = 0; key < kKeys; ++key) {
            const float time = static_cast<float>(key) / (kKeys - 1);
            const float bend = bendFrom + (bendTo - bendFrom) * time;
            Tavik_Quat orientation;
            switch (bone) {
                case 0: {
                    // y points down: a positive drop lowers the pelvis.
                    const float drop = dropFrom + (dropTo - dropFrom) * time;
                    track.positions.push_back(kSoldierOffsets[0] + Tavik_Vector_3(0.0f, drop, 0.0f));
                    orientation = AboutAxis(turnAxis, turn * time);
                    break;
                }
                case 5: orientation = AboutAxis(xAxis, -bend); break;
                case 6: orientation = AboutAxis(xAxis, -bend); break;
                case 7: orientation = AboutAxis(xAxis, 2.0f * bend); break;
                case 8: orientation = AboutAxis(xAxis, 2.0f * bend); break;
                default: break;
            }
            track.keys.push_back({orientation, time});
        }
        if (bone != 0) {
            track.positions = {kSoldierOffsets[bone]};
        }
        clip.tracks.push_back(track);
    }
    if (moves) {
        clip.movementTrack = true;
        clip.speed = travel.Length() / duration;
        ClipTrackRecord track;
        for (int key = 0; key < kKeys; ++key) {
            const float time = static_cast<float>(key) / (kKeys - 1);
            track.keys.push_back({Tavik_Quat(), time});
            track.positions.push_back(travel * time);
        }
        clip.tracks.push_back(track);
    }
    return clip;
}

std::vector<ClipRecord> DemoShowcaseWriter::PlayerMoveClips() {
    const Tavik_Vector_3 none;
    const Tavik_Vector_3 xAxis(1.0f, 0.0f, 0.0f);
    const Tavik_Vector_3 zAxis(0.0f, 0.0f, 1.0f);
    constexpr float kTurn = 6.2831853f;
    constexpr float kCrouchDrop = 0.45f;
    constexpr float kCrouchBend = 0.9f;
    std::vector<ClipRecord> clips = {
        PlayerMoveClip(5, 0.4f, 0.0f, kCrouchDrop, 0.0f, kCrouchBend, xAxis, 0.0f, none),              // crouch down
        PlayerMoveClip(6, 2.0f, kCrouchDrop, kCrouchDrop, kCrouchBend, kCrouchBend, xAxis, 0.0f, none),  // crouched
        PlayerMoveClip(38, 1.0f, 0.0f, 0.0f, 0.3f, 0.3f, xAxis, 0.0f, none),                          // falling
        PlayerMoveClip(39, 0.5f, kCrouchDrop, 0.0f, kCrouchBend, 0.0f, xAxis, 0.0f, none),              // landing
        PlayerMoveClip(46, 0.8f, kCrouchDrop, kCrouchDrop, kCrouchBend, kCrouchBend, xAxis, kTurn, {0.0f, 0.0f, 2.0f}),
        PlayerMoveClip(94, 0.8f, 0.3f, 0.0f, 0.6f, 0.0f, zAxis, -kTurn, {-2.0f, 0.0f, 0.0f}),       // roll left
        PlayerMoveClip(95, 0.8f, 0.3f, 0.0f, 0.6f, 0.0f, zAxis, kTurn, {2.0f, 0.0f, 0.0f}),         // roll right
        PlayerMoveClip(96, 0.8f, 0.3f, 0.0f, 0.6f, 0.0f, xAxis, -kTurn, {0.0f, 0.0f, -2.0f}),       // roll back
        PlayerMoveClip(97, 0.8f, 0.3f, 0.0f, 0.6f, 0.0f, xAxis, kTurn, {0.0f, 0.0f, 2.0f}),         // drop roll
        PlayerMoveClip(98, 0.8f, 0.3f, 0.0f, 0.6f, 0.0f, xAxis, kTurn, {0.0f, 0.0f, 2.4f}),         // roll forward
        PlayerMoveClip(134, 0.8f, kCrouchDrop, kCrouchDrop, kCrouchBend, kCrouchBend, xAxis, -kTurn, {0.0f, 0.0f, -2.0f}),
        PlayerMoveClip(135, 0.6f, 0.3f, 0.0f, 0.6f, 0.0f, xAxis, 0.0f, none),                         // dodge in place
        PlayerMoveClip(148, 0.8f, kCrouchDrop, kCrouchDrop, kCrouchBend, kCrouchBend, xAxis, kTurn, {0.0f, 0.0f, 2.4f}),
        PlayerMoveClip(149, 0.8f, kCrouchDrop, kCrouchDrop, kCrouchBend, kCrouchBend, zAxis, -kTurn, {-2.0f, 0.0f, 0.0f}),
        PlayerMoveClip(150, 0.8f, kCrouchDrop, kCrouchDrop, kCrouchBend, kCrouchBend, zAxis, kTurn, {2.0f, 0.0f, 0.0f}),
    };
    for (const CoverClip& cover : CoverClips()) {
        const float drop = cover.crouched ? kCrouchDrop : 0.0f;
        clips.push_back(PlayerMoveClip(cover.slot, cover.duration, drop, drop, cover.bend, cover.bend, xAxis, 0.0f,
                                       cover.travel));
    }
    for (const TripodUseClip& use : kTripodUseClips) {
        ClipRecord clip = PlayerMoveClip(use.slot, 1.2f, 0.3f, 0.3f, 0.6f, 0.6f, xAxis, 0.0f, none);
        clip.eventFlags = {{.flags = use.event, .startTime = 0.5f, .endTime = 0.5f}};
        clips.push_back(clip);
    }
    return clips;
}

SkinRecord DemoShowcaseWriter::BackpackSkin() {
    SkinRecord skin;
    skin.name = BackpackName();
    skin.smoothSkinRecords = 1;
    skin.parents = {-1};
    skin.restFrames = {{{0.0f, 0.0f, 0.0f}, {}}};
    skin.collisionBox = Tavik_Bounding_Box(-0.18f, 0.18f, -0.25f, 0.25f, -0.22f, 0.0f);
    return skin;
}

ClipRecord DemoShowcaseWriter::BackpackRest() {
    ClipRecord clip;
    clip.name = BackpackRestName();
    clip.bones = 1;
    clip.duration = 3.0f;
    constexpr int kKeys = 5;
    ClipTrackRecord track;
    for (int key = 0; key < kKeys; ++key) {
        const float time = static_cast<float>(key) / (kKeys - 1);
        track.keys.push_back({AboutAxis(Tavik_Vector_3(1.0f, 0.0f, 0.0f), 0.05f * std::sin(6.2831853f * time)), time});
        track.positions.push_back({0.0f, 0.02f * std::sin(6.2831853f * time), 0.0f});
    }
    clip.tracks.push_back(track);
    return clip;
}

std::vector<MarkerRecord> DemoShowcaseWriter::PlayerMarkers() {
    // The weapon hangs from the right hand, at the end of the arm that hangs from bone 3, on the outer side
    // of the arm: a marker on the arm's own axis would put the rifle inside the arm's box, hidden from the
    // camera behind the player. The backpack sits on the spine (bone 1) behind the torso's box, the belt
    // grenades on the pelvis (bone 0) at either hip. The eyes are on the head (bone 2), two thirds of the
    // way up its box and at its face: the camera looks out from them, enemies aim at them and the other
    // players' markers hang above them. The chest is in the middle of the torso (bone 1), where enemies see
    // him in the open and their guns aim. The feet are where the legs meet the floor (bones 7 and 8), under
    // the ankles: his steps land there, a peek round cover leans out over one, and a player stepping out of
    // his drop pod stands halfway between them, on the start point itself.
    static const std::string left = NameForHash(DemoShowcaseNames::kBeltGrenadeLeftMarkerHash, "", "");
    static const std::string right = NameForHash(DemoShowcaseNames::kBeltGrenadeRightMarkerHash, "", "");
    return {
        MarkerRecord{{0.13f, 0.62f, 0.1f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 3, "hand_right"},
        MarkerRecord{{0.0f, -0.38f, -0.15f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, BackpackName()},
        MarkerRecord{{0.23f, 0.0f, 0.04f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, left},
        MarkerRecord{{-0.23f, 0.0f, 0.04f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, right},
        MarkerRecord{{0.0f, -0.16f, 0.1f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 2, "eyes"},
        MarkerRecord{{0.0f, -0.4f, 0.02f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, "chest"},
        MarkerRecord{{0.0f, 0.0f, 0.0f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 7, "foot_right"},
        MarkerRecord{{0.0f, 0.0f, 0.0f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 8, "foot_left"},
    };
}

std::vector<ClipRecord> DemoShowcaseWriter::PlayerGrenadeClips() {
    // The player's event flags: 0x800000 shows the grenade in the hand, 0x80000 lets it go.
    constexpr uint32_t kShowGrenade = 0x800000;
    constexpr uint32_t kReleaseGrenade = 0x80000;
    ClipRecord raise = PlayerClip(DemoShowcaseNames::kPlayerGrenadeRaise, 0.4f, 0.0f, 0.0f, 0.0f, -0.8f);
    raise.eventFlags = {{.flags = kShowGrenade, .startTime = 0.2f, .endTime = 0.2f}};
    ClipRecord release = PlayerClip(DemoShowcaseNames::kPlayerGrenadeThrow, 0.6f, 0.0f, 0.0f, 0.0f, 1.2f);
    release.eventFlags = {{.flags = kReleaseGrenade, .startTime = 0.3f, .endTime = 0.3f}};
    return {raise, release};
}

ExportedAnimationTableRecord DemoShowcaseWriter::PlayerAnimTable() {
    // Rows are the character's primary animation numbers: 0 rest, 1 walk, 3 run, 40 jog, 43 and 44 the
    // first steps from standing into a walk and into a jog or run; state 0 with the rifle lowered, state 1
    // aiming it; and the moves' slots (crouching, falling and landing, dives and rolls, cover, climbing and
    // using objects), the same in both. Column 0 is the row's own clip, the others the secondary layers; only
    // the grenade throw's layers have clips, and every other layer's cell reads as absent, as outside the table.
    constexpr uint32_t kRows = 151;
    constexpr uint32_t kColumns = DemoShowcaseNames::kGrenadeThrowLayer + 1;
    constexpr uint32_t kAbsent = 0xDB3;
    ExportedAnimationTableRecord table;
    table.tableHash = Tavik_GetHashID(DemoShowcaseNames::kPlayerSkin);
    table.states = 2;
    table.rows = kRows;
    table.columns = kColumns;
    table.entries.assign(table.states * kRows * kColumns, kAbsent);
    const auto cell = [&](uint32_t state, uint32_t row, uint32_t column) -> uint32_t& {
        return table.entries[(state * kRows + row) * kColumns + column];
    };
    for (uint32_t state = 0; state < table.states; ++state) {
        for (uint32_t row = 0; row < kRows; ++row) {
            cell(state, row, 0) = 0;
            cell(state, row, DemoShowcaseNames::kGrenadeRaiseLayer) = Tavik_GetHashID(DemoShowcaseNames::kPlayerGrenadeRaise);
            cell(state, row, DemoShowcaseNames::kGrenadeThrowLayer) = Tavik_GetHashID(DemoShowcaseNames::kPlayerGrenadeThrow);
        }
    }
    const struct {
        uint32_t row;
        const char* clips[2];
    } cells[] = {
        {0, {DemoShowcaseNames::kPlayerRest, DemoShowcaseNames::kPlayerAimRest}},
        {1, {DemoShowcaseNames::kPlayerWalk, DemoShowcaseNames::kPlayerAimWalk}},
        {3, {DemoShowcaseNames::kPlayerRun, DemoShowcaseNames::kPlayerAimWalk}},
        {40, {DemoShowcaseNames::kPlayerJog, DemoShowcaseNames::kPlayerAimWalk}},
        {43, {DemoShowcaseNames::kPlayerWalkStart, DemoShowcaseNames::kPlayerAimWalk}},
        {44, {DemoShowcaseNames::kPlayerRunStart, DemoShowcaseNames::kPlayerAimWalk}},
    };
    for (const auto& entry : cells) {
        for (uint32_t state = 0; state < table.states; ++state) {
            cell(state, entry.row, 0) = Tavik_GetHashID(entry.clips[state]);
        }
    }
    std::vector<uint32_t> moveSlots = {5u, 6u, 38u, 39u, 46u, 94u, 95u, 96u, 97u, 98u, 134u, 135u, 148u, 149u, 150u};
    for (const CoverClip& cover : CoverClips()) {
        moveSlots.push_back(cover.slot);
    }
    for (const TripodUseClip& use : kTripodUseClips) {
        moveSlots.push_back(use.slot);
    }
    for (const uint32_t slot : moveSlots) {
        const std::string name = std::string(DemoShowcaseNames::kPlayerMovePrefix) + std::to_string(slot);
        for (uint32_t state = 0; state < table.states; ++state) {
            cell(state, slot, 0) = Tavik_GetHashID(name.c_str());
        }
    }
    return table;
}

SmoothSkinMesh DemoShowcaseWriter::SoldierMesh(int32_t material, const char* skinName) {
    SmoothSkinMesh mesh;
    mesh.skinName = skinName;
    const auto only = [](uint8_t bone) { return Weights{{bone, 255}}; };
    const auto never = [](const Tavik_Vector_3&) { return false; };
    AddBlendedBox(mesh, {-0.2f, -1.15f, -0.12f}, {0.2f, -0.9f, 0.12f}, only(0), only(0), never);
    AddBlendedBox(mesh, {-0.24f, -1.8f, -0.14f}, {0.24f, -1.15f, 0.14f}, only(1),
                  SkinnedMeshWriter::Weights({{1, 0.6f}, {0, 0.4f}}),
                  [](const Tavik_Vector_3& p) { return p.y > -1.3f; });
    AddBlendedBox(mesh, {-0.12f, -2.1f, -0.12f}, {0.12f, -1.85f, 0.12f}, only(2), only(2), never);
    for (const float side : {1.0f, -1.0f}) {
        const uint8_t arm = side > 0.0f ? 3 : 4;
        const uint8_t leg = side > 0.0f ? 5 : 6;
        const float armInner = side * 0.26f;
        const float armOuter = side * 0.38f;
        AddBlendedBox(mesh, {std::fmin(armInner, armOuter), -1.8f, -0.06f}, {std::fmax(armInner, armOuter), -1.15f, 0.06f},
                      only(arm), SkinnedMeshWriter::Weights({{arm, 0.7f}, {1, 0.3f}}),
                      [](const Tavik_Vector_3& p) { return p.y < -1.7f; });
        const float legInner = side * 0.04f;
        const float legOuter = side * 0.2f;
        AddBlendedBox(mesh, {std::fmin(legInner, legOuter), -1.0f, -0.08f}, {std::fmax(legInner, legOuter), 0.0f, 0.08f},
                      only(leg), SkinnedMeshWriter::Weights({{leg, 0.7f}, {0, 0.3f}}),
                      [](const Tavik_Vector_3& p) { return p.y < -0.9f; });
    }
    mesh.materials[0].material = material;
    return mesh;
}

void DemoShowcaseWriter::Add(ChunkWriter& chunks) {
    // A file-local texture and material numbering of the showcase's own, read after the level's.
    // The red fabric is in no material: only the models that name it wear it.
    ResourceChunkWriter::TextureNames(chunks, {"demo_fabric.tga", "demo_planks.tga", "demo_stone.tga", "demo_armour.tga",
                                               DemoShowcaseNames::kSoldierSecondTexture});
    MaterialRecord fabric;
    fabric.layers[0].textureA = 0;
    MaterialRecord planks;
    planks.layers[0].textureA = 1;
    MaterialRecord stone;
    stone.layers[0].textureA = 2;
    MaterialRecord armour;
    armour.layers[0].textureA = 3;
    ResourceChunkWriter::Materials(chunks, {fabric, planks, stone, armour});
    const std::pair<const char*, TplImage> textures[] = {
        {"textures\\demo_fabric.tga", Fabric()}, {"textures\\demo_planks.tga", Planks()}, {"textures\\demo_stone.tga", Stone()},
        {"textures\\demo_armour.tga", Armour()}, {"textures\\demo_fabric_red.tga", RedFabric()}};
    for (const auto& [name, image] : textures) {
        ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::TEXTURE, .name = name, .data = WriteTpl({image})});
    }

    SkeletalChunkWriter::Skin(chunks, SoldierSkin());
    SkeletalChunkWriter::SectionBoxes(chunks, DemoShowcaseNames::kSoldierSkin, SoldierSectionBoxes());
    SkeletalChunkWriter::Anim(chunks, SoldierIdle());
    SkinnedMeshWriter::SmoothSkinResource(chunks, DemoShowcaseNames::kSoldierSkin, SoldierMesh(kSoldierMaterial));

    // The opening cutscene's soldier carries a small crate in his right hand.
    SkeletalChunkWriter::MarkerPoints(chunks, DemoShowcaseNames::kSoldierSkin,
                                      {MarkerRecord{{0.0f, 0.6f, 0.05f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 3, "prop_r"}});

    SkeletalChunkWriter::Skin(chunks, SoldierSkin(DemoShowcaseNames::kPlayerSkin));
    SkeletalChunkWriter::SectionBoxes(chunks, DemoShowcaseNames::kPlayerSkin, SoldierSectionBoxes());
    SkinnedMeshWriter::SmoothSkinResource(chunks, DemoShowcaseNames::kPlayerSkin,
                                          SoldierMesh(kArmourMaterial, DemoShowcaseNames::kPlayerSkin));
    // The player's gaits move the body by their speeds (metres per second); aiming holds the rifle arm up.
    SkeletalChunkWriter::Anim(chunks, PlayerClip(DemoShowcaseNames::kPlayerRest, 2.0f, 0.0f, 0.0f, 0.05f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, PlayerClip(DemoShowcaseNames::kPlayerWalk, 1.2f, 1.28f, 0.35f, 0.3f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, PlayerClip(DemoShowcaseNames::kPlayerJog, 0.8f, 3.363f, 0.55f, 0.45f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, PlayerClip(DemoShowcaseNames::kPlayerRun, 0.6f, 5.017f, 0.7f, 0.6f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, PlayerClip(DemoShowcaseNames::kPlayerWalkStart, 0.3f, 0.9f, 0.2f, 0.15f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, PlayerClip(DemoShowcaseNames::kPlayerRunStart, 0.3f, 2.2f, 0.35f, 0.25f, 0.0f));
    SkeletalChunkWriter::Anim(chunks, PlayerClip(DemoShowcaseNames::kPlayerAimRest, 2.0f, 0.0f, 0.0f, 0.0f, 1.4f));
    SkeletalChunkWriter::Anim(chunks, PlayerClip(DemoShowcaseNames::kPlayerAimWalk, 1.2f, 1.28f, 0.35f, 0.0f, 1.4f));
    for (const ClipRecord& clip : PlayerMoveClips()) {
        SkeletalChunkWriter::Anim(chunks, clip);
    }
    for (const ClipRecord& clip : PlayerGrenadeClips()) {
        SkeletalChunkWriter::Anim(chunks, clip);
    }
    SkeletalChunkWriter::ExportedAnimationTable(chunks, PlayerAnimTable());
    SkeletalChunkWriter::MarkerPoints(chunks, DemoShowcaseNames::kPlayerSkin, PlayerMarkers());
    // The backpack: a box pack in field cloth, bobbing on its rest clip.
    SkeletalChunkWriter::Skin(chunks, BackpackSkin());
    SmoothSkinMesh backpack;
    backpack.skinName = BackpackName();
    SkinnedMeshWriter::AddSmoothBox(backpack, {-0.18f, -0.25f, -0.22f}, {0.18f, 0.25f, 0.0f}, Weights{{0, 255}}, 0);
    backpack.materials[0].material = kSoldierMaterial;
    SkinnedMeshWriter::SmoothSkinResource(chunks, BackpackName(), backpack);
    SkeletalChunkWriter::Anim(chunks, BackpackRest());
    // The belt grenades: small boxes under the model hash the character's table names.
    static const std::string beltGrenade = NameForHash(DemoShowcaseNames::kBeltGrenadeModelHash, "demo_", "");
    ShapeMeshWriter::BoxModel(chunks, beltGrenade.c_str(), {-0.05f, -0.06f, -0.05f}, {0.05f, 0.06f, 0.05f},
                              kCrateMaterial);
    // The rifle is known to the game by its skin's hash only: a name with that hash reaches it.
    static const std::string rifleName = NameForHash(DemoShowcaseNames::kRifleSkinHash, "", "");
    ShapeMeshWriter::BoxModel(chunks, rifleName.c_str(), {-0.06f, -0.16f, -0.45f}, {0.06f, 0.06f, 0.7f}, kCrateMaterial);

    ShapeMeshWriter::BoxModel(chunks, DemoShowcaseNames::kCrate,
                              {-0.5f, -1.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, kCrateMaterial);
    ShapeMeshWriter::BoxModel(chunks, DemoShowcaseNames::kSmallCrate,
                              {-0.3f, -0.6f, -0.3f}, {0.3f, 0.0f, 0.3f}, kCrateMaterial);
    ShapeMeshWriter::BoxModel(chunks, DemoShowcaseNames::kPillar,
                              {-0.25f, -3.0f, -0.25f}, {0.25f, 0.0f, 0.25f}, kStoneMaterial);
}

}  // namespace tools
