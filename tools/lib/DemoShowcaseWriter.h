// The demo level's showcase models: a small smooth-skinned soldier (a seven-bone skeleton, its mesh of
// blended boxes and a looped idle clip) and three props (two crates and a pillar as shapes), with their
// own textures and materials. The game's showcase stand-in (--showcase) places them by these names. The
// same soldier in darker armour is the local player's skin, which the player's actor draws wherever the
// level places it.
#pragma once

#include "game/core/KX_NameIDs.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/SkeletalChunkWriter.h"
#include "tools/lib/SkinnedMeshWriter.h"

namespace tools {

struct DemoShowcaseNames {
    static constexpr const char* kSoldierSkin = "demo_soldier";
    static constexpr const char* kSoldierIdle = "demo_soldier_idle";
    // A second fabric for the soldier's skin: a model given this texture wears dark red in place of olive.
    static constexpr const char* kSoldierSecondTexture = "demo_fabric_red.tga";
    static constexpr const char* kCrate = "demo_crate";
    static constexpr const char* kSmallCrate = "demo_crate_small";
    static constexpr const char* kPillar = "demo_pillar";
    // The local player's own skin: the soldier's skeleton and mesh in the player's armour.
    static constexpr const char* kPlayerSkin = "tolvo_skirmer";
    // The player's clips, played through its animation table.
    static constexpr const char* kPlayerRest = "tolvo_rest";
    static constexpr const char* kPlayerWalk = "tolvo_walk";
    static constexpr const char* kPlayerJog = "tolvo_jog";
    static constexpr const char* kPlayerRun = "tolvo_run";
    static constexpr const char* kPlayerWalkStart = "tolvo_walk_start";
    static constexpr const char* kPlayerRunStart = "tolvo_run_start";
    static constexpr const char* kPlayerAimRest = "tolvo_aim_rest";
    static constexpr const char* kPlayerAimWalk = "tolvo_aim_walk";
    // The grenade throw's two layers: the arm drawn back with the grenade shown, then thrown forward,
    // letting go part way.
    static constexpr const char* kPlayerGrenadeRaise = "tolvo_grenade_raise";
    static constexpr const char* kPlayerGrenadeThrow = "tolvo_grenade_throw";
    static constexpr uint32_t kGrenadeRaiseLayer = 16;
    static constexpr uint32_t kGrenadeThrowLayer = 17;
    // The player's crouch, fall and landing, and its dives and rolls (root motion), by table slot.
    static constexpr const char* kPlayerMovePrefix = "tolvo_move_";
    // The player's rifle model, named by the skin hash the rifle answers.
    static constexpr uint32_t kRifleSkinHash = 0xB6678FDFu;
    // The backpack companion the player carries (its own one-bone model, the player's marker it hangs
    // from, and its looping rest clip) and the two belt grenades' model and markers, known to the game by
    // these hashes. The backpack's ids are fixed ids, not the hashes of its names.
    static constexpr uint32_t kBackpackHash = KX_NameID::kDazidi;
    static constexpr uint32_t kBackpackRestHash = KX_NameID::kDazidiRest;
    static constexpr uint32_t kBeltGrenadeModelHash = 0x56B18C74u;
    static constexpr uint32_t kBeltGrenadeLeftMarkerHash = 0x34BA6C58u;
    static constexpr uint32_t kBeltGrenadeRightMarkerHash = 0x62E97FEBu;
};

class DemoShowcaseWriter {
public:
    // The soldier's skeleton (y points down: it stands on y = 0 with its head near y = -2).
    static SkinRecord SoldierSkin(const char* name = DemoShowcaseNames::kSoldierSkin);
    static std::vector<SectionBoxRecord> SoldierSectionBoxes();
    // Arms swinging, spine and head turning a little, over a two-second loop.
    static ClipRecord SoldierIdle();
    // The soldier's mesh in the rest pose: boxes for pelvis, torso, head, arms and legs; the torso's
    // lower half, the arms' tops and the legs' tops blend with the bone they hang from.
    static SmoothSkinMesh SoldierMesh(int32_t material, const char* skinName = DemoShowcaseNames::kSoldierSkin);

    // A clip of the player's skeleton: legs and arms swinging over one cycle, the right arm raised by
    // `raise` radians, moving the body forward at `speed`.
    static ClipRecord PlayerClip(const char* name, float duration, float speed, float legSwing, float armSwing,
                                 float raise);
    // A clip of one of the player's moves: the pelvis lowered from `dropFrom` to `dropTo` and the legs
    // bent from `bendFrom` to `bendTo` over the clip, the body turned about `turnAxis` by `turn` radians
    // in all, and, for a non-zero `travel`, a movement track carrying the body that far.
    static ClipRecord PlayerMoveClip(uint32_t slot, float duration, float dropFrom, float dropTo, float bendFrom,
                                     float bendTo, const Tavik_Vector_3& turnAxis, float turn,
                                     const Tavik_Vector_3& travel);
    // Every move clip of the player's table.
    static std::vector<ClipRecord> PlayerMoveClips();
    // The backpack's skin and its rest clip, a slow bob.
    static SkinRecord BackpackSkin();
    static ClipRecord BackpackRest();
    // The markers on the player's skeleton: the weapon hand, the backpack on the back and the two belt
    // grenades at the hips.
    static std::vector<MarkerRecord> PlayerMarkers();
    // The grenade layers' clips, with the events that show the grenade in the hand and let it go.
    static std::vector<ClipRecord> PlayerGrenadeClips();
    // The player's animation table (the skin's hash): rest and gaits, with the rifle lowered and aimed, the
    // moves' slots, and in every row the grenade throw's layers.
    static ExportedAnimationTableRecord PlayerAnimTable();

    // Everything above, the props and the textures and materials they use, appended to a level.
    static void Add(ChunkWriter& chunks);
};

}  // namespace tools
