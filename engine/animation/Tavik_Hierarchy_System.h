// Bone evaluation and skeleton draw dispatch: turns an animation instance into posed bones (culling
// sphere, per-camera test, blend of the playing clips, model or world space) and hands it to the skin or
// hierarchy renderer through the game's hooks. The static bone arrays and pointers are how renderers,
// attachments and effects read the skeleton of the one instance being drawn.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Animation;
class Tavik_Hierarchy_Skin;
class Tavik_Hierarchy_Tween;

class Tavik_Hierarchy_System {
public:
    // The bone arrays are fixed storage; a skin never has more bones.
    static constexpr int32_t kMaxBones = 80;

    // Render flags: the word passed with each instance.
    static constexpr uint32_t RENDERFLAG_NO_SOUNDS = 0x80000000u;          // read by the instance's update
    static constexpr uint32_t RENDERFLAG_NO_SHADOW = 0x40000000u;          // no projected shadow under a smooth skin
    static constexpr uint32_t RENDERFLAG_NO_MODULE_CULLING = 0x20000000u;  // skip the module-visibility test
    static constexpr uint32_t RENDERFLAG_NO_FRUSTUM_CULLING = 0x10000000u; // skip the camera-frustum test
    static constexpr uint32_t RENDERFLAG_WORLDSPACE_TWEEN = 0x08000000u;   // tween frames already in world space
    static constexpr uint32_t RENDERFLAG_BONES_ONLY = 0x02000000u;         // evaluate bones, do not draw
    static constexpr uint32_t RENDERFLAG_ALWAYS_UPDATE_BONES = 0x01000000u;  // evaluate even when unseen
    static constexpr uint32_t RENDERFLAG_DESTRUCTIBLE = 0x00000001u;       // rigid: the destructible-object draw

    // The draw hooks' signature (and that of their optional replacements).
    using RenderFunction = void (*)(const Tavik_Animation* instance, uint32_t cameraMask, uint32_t flags,
                                    const Tavik_Vector_3& centre, float radius);

    // Each calls the game's hook, then the console half (all six empty).
    static void Initialise();
    static void Reset();
    static void Shutdown();

    // Culls the instance per camera, evaluates its bones once per frame when seen (or when asked) and
    // draws it. Called by the instance's render once per draw.
    static void RenderAnimation(Tavik_Animation* instance, const Tavik_Vector_3& position,
                                const Tavik_Matrix_3x3& orientation, uint32_t flags);
    // Rest pose of bones firstBone..lastBone, then every playing clip blended over it in list order.
    static void UpdateBoneData(Tavik_Animation* instance, int32_t firstBone, int32_t lastBone);
    // The current tween store's output frames into s_axBonePos / s_axBoneOri (model or world space).
    static void BonesToWorldspaceFromTweenStorage();
    // Draws one instance for the cameras in the mask; the sorted renderer calls it again later with
    // setCurrent true, which makes the instance current first.
    static void Render(Tavik_Animation* instance, const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                       uint32_t cameraMask, uint32_t flags, const Tavik_Vector_3& centre, float radius,
                       bool setCurrent);

    // A bone of the current instance in world space.
    static Tavik_Vector_3 GetWorldspaceBonePos(int32_t bone);
    static Tavik_Matrix_3x3 GetWorldspaceBoneOri(int32_t bone);

    // The projected shadow of a smooth skin: one blob, or a blob fading into limb shadows near the one
    // camera.
    static void RenderGXShadow(uint32_t cameraMask, float alpha);

    // ---- The game's hooks ----
    static void Project_Initialise();
    static void Project_Reset();
    static void Project_Shutdown();
    // A new skin, or null when memory runs out.
    static Tavik_Hierarchy_Skin* Project_AllocateSkin();
    static void Project_RenderSkin(const Tavik_Animation* instance, uint32_t cameraMask, uint32_t flags,
                                  const Tavik_Vector_3& centre, float radius);
    static void Project_RenderHierarchy(const Tavik_Animation* instance, uint32_t cameraMask, uint32_t flags,
                                       const Tavik_Vector_3& centre, float radius);

    // ---- The console's halves ----
    static void Platform_Initialise();
    static void Platform_Reset();
    static void Platform_Shutdown();
    static void Platform_RenderSkin(const Tavik_Animation* instance, float alpha, int32_t textureOverride,
                                    uint32_t cameraMask, uint32_t flags, const Tavik_Vector_3& centre, float radius);
    static void Platform_RenderHierarchy(const Tavik_Animation* instance, uint32_t cameraMask, uint32_t flags,
                                         const Tavik_Vector_3& centre, float radius);

    // ---- The instance being processed (main thread only) ----
    static Tavik_Hierarchy_Skin* s_pxSkin;
    static const Tavik_Matrix_3x3* s_pxOri;  // the instance's world orientation
    static const Tavik_Vector_3* s_pxPos;    // the instance's world position
    static Tavik_Hierarchy_Tween* s_pxTweenStorage;
    static Tavik_Vector_3 s_axBonePos[kMaxBones];
    static Tavik_Matrix_3x3 s_axBoneOri[kMaxBones];  // row-major
    // True when the two arrays hold world-space bones, false for model space (relative to the
    // instance's position and orientation).
    static bool s_bBonesInWorldspace;
    // Only the current camera is considered, and the renderers draw for it alone.
    static bool s_bJustRenderForCurCam;
    // Neither camera frustum nor module visibility is tested.
    static bool s_bNoCulling;
    // False: bones are not re-evaluated (the root-only update placing the culling sphere still runs).
    static bool s_bBoneUpdatesEnabled;
    // Replacement draws used instead of the game's hooks when set (null by default).
    static RenderFunction s_pfnSkinRenderFunction;
    static RenderFunction s_pfnHierarchyRenderFunction;
};
