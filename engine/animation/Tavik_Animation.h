// A posed instance of a skin: every visible actor, weapon, vehicle and animated prop owns one. It holds
// the playing clips (a primary, one-shots by handle and priority, older primaries still fading out), the
// tween store the bone evaluation builds the pose in, its attachments, and advances its clip timers at
// most once per frame however often it is drawn.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "engine/render/Tavik_TextureAnimation_System.h"

class Tavik_AnimationAttachment;
class Tavik_Bounding_Box;
class Tavik_Animation_IK_Solver;
class Tavik_Hierarchy_Anim;
class Tavik_Hierarchy_Skin;
class Tavik_Lighting_Solution;
struct Tavik_Hierarchy_Sound;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;

// World positions and orientations of every bone of one instance, for the bone queries.
extern Tavik_Vector_3 g_xBonePositionWorkspace[80];
extern Tavik_Matrix_3x3 g_xBoneOrientationWorkspace[80];

class Tavik_Animation {
public:
    static constexpr uint32_t NO_OWNER_GUID = 999;
    static constexpr uint32_t MAX_BONES = 80;
    static constexpr int MAX_HANDLE = 255;

    // Instance flags.
    static constexpr uint16_t INSTANCE_GROUND_CACHE_VALID = 0x8000;
    static constexpr uint16_t INSTANCE_NO_PROJECTED_SHADOW = 0x4000;
    static constexpr uint16_t INSTANCE_NO_FRUSTUM_TEST = 0x2000;
    static constexpr uint16_t INSTANCE_STATIC_LIGHTING = 0x1000;

    // Render flags this class reads or adds (the bone evaluation gives each its meaning).
    static constexpr uint32_t RENDER_NO_FRAME_SOUNDS = 0x80000000u;
    static constexpr uint32_t RENDER_NO_PROJECTED_SHADOW = 0x40000000u;
    static constexpr uint32_t RENDER_NO_FRUSTUM_TEST = 0x10000000u;

    static constexpr uint16_t MODULE_CACHE_END = 0xFFFF;
    static constexpr uint32_t MODULE_CACHE_SIZE = 8;

    // By skin name (null or an unknown name gives no skin) or name hash (0 gives no skin).
    explicit Tavik_Animation(const char* skinName);
    explicit Tavik_Animation(unsigned int skinHash);
    // The same skin as the other, and a copy of its primary, state and attachments.
    explicit Tavik_Animation(const Tavik_Animation* other);
    virtual ~Tavik_Animation();
    Tavik_Animation(const Tavik_Animation&) = delete;
    Tavik_Animation& operator=(const Tavik_Animation&) = delete;

    // Takes a fresh primary status (playing nothing) and returns every field to its start value.
    void Initialise();
    virtual void Copy(const Tavik_Animation* other, bool copySkin, bool copyAllStatuses, bool copyAttachments);

    void SetSkin(const char* name);
    // Hash 0 drops the skin. The tween store grows to the new skin's bone count, never shrinks; the
    // second argument has no effect.
    void SetSkin(unsigned int hash, bool unused = false);
    Tavik_Hierarchy_Skin* GetSkin() const { return m_pxSkin; }
    Tavik_Hierarchy_Tween& GetTweenStore() { return m_xTweenStore; }
    const Tavik_Hierarchy_Tween& GetTweenStore() const { return m_xTweenStore; }
    unsigned int GetLastBonesUpdateFrameStamp() const { return m_uBonesFrameStamp; }
    void ForceLastBonesUpdateFrameStamp(unsigned int frameStamp) { m_uBonesFrameStamp = frameStamp; }

    // ---- Per frame ------------------------------------------------------------------------------------------
    // Advances every status's timer, at most once per frame; dt -1 is the frame's game time step.
    void UpdateTimers(float dt);
    // Draws the instance and advances its timers (before or after drawing, as the instance chooses);
    // the call that advanced the timers plays the frame sounds unless render flag 0x80000000 is given.
    void Update(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation, float dt, unsigned int renderFlags);
    // The drawing half of Update alone.
    void Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation, unsigned int renderFlags);
    void RenderShadow(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation, unsigned int renderFlags);
    // Runs the IK solver once per frame after the last bone has been evaluated.
    void UpdateIK();

    // ---- Sounds -----------------------------------------------------------------------------------------------
    void PlaySoundsForLastFrame() const;
    void PlaySound(int soundIndex, const Tavik_Hierarchy_Anim& clip, const Tavik_Vector_3& position) const;
    const Tavik_Hierarchy_Sound* GetSoundPropertiesFromAnimSoundID(int soundIndex) const;
    // Where a frame sound's record goes to be played: the sound system's one-shot for the record's sound
    // (nothing when no sound of that name is loaded). Tests listen here.
    using FrameSoundFunction = void (*)(const Tavik_Hierarchy_Sound& record, const Tavik_Vector_3& position);
    static void PlayFrameSoundThroughSoundSystem(const Tavik_Hierarchy_Sound& record, const Tavik_Vector_3& position);
    static FrameSoundFunction s_pfnFrameSoundFunction;

    // ---- Appearance -------------------------------------------------------------------------------------------
    void SetAlpha(float alpha, bool toAttachments);
    void SetRGB(float red, float green, float blue, bool toAttachments);
    float GetAlpha() const { return m_fAlpha; }
    // A texture index that takes the place of the skin's first material texture when the instance is drawn
    // as a smooth skin (a soldier in another uniform); -1 keeps the skin's own. Rigid skins ignore it.
    void SetSkinTexture(int32_t textureIndex) { m_iSkinTexture = textureIndex; }
    int32_t GetSkinTexture() const { return m_iSkinTexture; }

    // ---- Playing the primary ----------------------------------------------------------------------------------
    void StartAnim(const char* name, bool looped, bool tween, bool reverse);
    void StartAnim(unsigned int hash, bool looped, bool tween, bool reverse);
    void StartAnim(const char* name, bool looped, float tweenTime, bool reverse, float delay);
    void StartAnim(unsigned int hash, bool looped, float tweenTime, bool reverse, float delay);
    // The main entry: a hash naming no clip changes nothing; hash 0 makes the primary play nothing.
    void StartAnim2(const char* name, int mode, float tweenTime, float delay);
    void StartAnim2(unsigned int hash, int mode, float tweenTime, float delay);
    void PlayAnimToPos(const char* name, float start, float end, int mode, float tweenTime);
    void PlayAnimToPos(unsigned int hash, float start, float end, int mode, float tweenTime);
    void PlayAnimToPos(unsigned int hash, float end, float tweenTime, bool unused);
    // Makes room for an animated tween; the tween weight the new primary starts with.
    float InsertPrimaryAnimationForAnimatedTween(const Tavik_Hierarchy_Anim* clip, float start, int mode);

    // ---- One-shots --------------------------------------------------------------------------------------------
    // The new handle (1..255), or -1 when the skin, the clip, a handle or a status record is missing.
    int AddOneShotAnim2(const char* name, float weight, int mode, float delay);
    int AddOneShotAnim2(unsigned int hash, float weight, int mode, float delay);
    int PlayOneShotAnimToPos(const char* name, float weight, float start, float end, int mode);
    int PlayOneShotAnimToPos(unsigned int hash, float weight, float start, float end, int mode);
    // One more than the largest handle in use while that is at most 255, else the lowest free one; -1
    // when all 256 are taken.
    int GetNewAnimationHandle() const;
    void RemoveOneShotAnim(int handle);
    void RemoveAllOneShotAnims();
    void ChangeOneShotAnimWeighting(int handle, float weight);
    void ChangeOneShotAnimPriority(int handle, int priority);
    unsigned int GetFlagsForLastFrame(int handle) const;
    unsigned int GetFlagsForAllAnimsLastFrame(bool includeTweeningOut) const;

    // ---- Per-handle timers (the first status with the handle; defaults when none has it) -------------------
    float GetTimer(int handle) const;
    void SetTimer(float time, int handle);
    void SetLooped(bool looped, int handle);
    bool GetLooped(int handle) const;
    void SetAutoRemove(bool autoRemove, int handle);
    void SetPaused(bool paused, int handle);
    bool GetPaused(int handle) const;
    void SetAnimDuration(float duration, int handle);
    void SetAnimDurationBySpeed(float speed, int handle);
    void SetTweenOut(bool tweenOut, int handle);
    void SetTweenDuration(float duration, int handle);
    void SetTimeDelay(float delay, int handle);
    float GetEndTime(int handle) const;
    // True when no status has the handle.
    bool HasFinished(int handle) const;
    void SetEndTime(float endTime);
    unsigned int GetPrimaryAnimHashID() const;
    bool GetVelocity(Tavik_Vector_3* velocity) const;

    // ---- Queries on the posed skeleton ---------------------------------------------------------------------
    // Every pose query answers from the output frames the bone evaluation last left in the tween store, and
    // fails (leaving its outputs unwritten) without a skin, for an index outside the skin, or while the
    // tween store holds no pose. World-space bones (tween header bit 14) come back in world space.
    bool GetMarkerLocation(int marker, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation, bool world) const;
    bool GetMarkerLocation(const char* name, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation,
                           bool world) const;
    // This skin's first marker with the hash, else the first attached instance that has it (placed through
    // its attachment).
    bool GetMarkerLocationFromHash(unsigned int hash, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation,
                                   bool world) const;
    // The skin, or any instance attached below it (depth first), has a marker with the hash.
    bool HasMarker(unsigned int hash) const;
    bool GetBoneLocation(int bone, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation, bool world) const;
    // The bone's section mesh box, else its section box when that is in use; null without a skin, for a
    // bone outside the skin, or when neither exists.
    const Tavik_Bounding_Box* GetBoneBB(int bone) const;
    // An object-space transform expressed in the bone's frame.
    bool GetBoneRelativePositionAndOrientation(const Tavik_Vector_3& position, const Tavik_Quat& rotation, int bone,
                                               Tavik_Vector_3& outPosition, Tavik_Quat& outRotation) const;
    // The root bone's output position when there is a pose.
    bool GetOffsetFromCompassPoint(Tavik_Vector_3& out) const;
    // World transforms of every bone (at most 80) into g_xBonePositionWorkspace / g_xBoneOrientationWorkspace.
    void UpdateBoneWorkspace(const Tavik_Hierarchy_Tween& tween, const Tavik_Vector_3& position,
                             const Tavik_Matrix_3x3& orientation) const;

    // ---- Line of sight --------------------------------------------------------------------------------------------
    // The ray against the bones (section meshes or boxes), or a sphere of the skin's radius without a pose,
    // then the attachments that take part. A hit counts only when nearer than output->m_fDistance; the
    // output's part is the bone (or the attachment's bone) and its sub-part the attachment's ID.
    bool LOSTest(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation, const Tavik_LOS_InputData* input,
                 Tavik_LOS_OutputData* output) const;

    // ---- Ground and visibility --------------------------------------------------------------------------------
    // The ground's world y under the root of the parent chain (cached until it moves); offset receives it
    // relative to the root's y. maxDistance 0 searches 10000 units.
    float GetGroundYPosition(float* offset, float maxDistance) const;
    int GetGroundMaterialID() const;
    // Whether the instance overlaps a module the current camera sees (module list cached for 8 frames).
    bool IsInModuleVisibleToCurCam(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) const;
    static void IntersectingModuleCallback(unsigned int module);
    // Render flag that asks for flat lighting from the tint.
    static constexpr uint32_t RENDER_FLAT_LIGHTING = 0x04000000u;
    // Puts this instance's lighting into Tavik_GI_Solution::s_xSHForCurrentRender (a linked instance is lit
    // as its root).
    void UpdateLighting(unsigned int renderFlags) const;

    // ---- Linked instances ---------------------------------------------------------------------------------------
    // Hangs child on the marker (here or on anything attached); the attachment is deleted when unlinked,
    // and with deleteChild the child dies with this instance. False for a null child or a missing marker.
    bool LinkAnimation(Tavik_Animation* child, const char* markerName, bool deleteChild, int id);
    bool LinkAnimation(Tavik_Animation* child, unsigned int markerHash, bool deleteChild, int id);
    bool LinkAnimation_BoneRelativeObjectSpace(Tavik_Animation* child, const Tavik_Vector_3& position,
                                               const Tavik_Quat& rotation, int bone, bool deleteChild, int id);
    // Finds child's attachment depth first and unlinks it; false when not found.
    bool UnlinkAnimation(Tavik_Animation* child);
    void UnlinkAllAnimations(bool deleteThem);
    // Depth first through attached instances' attachments.
    Tavik_AnimationAttachment* GetAttachmentFromMarkerIndex(int marker) const;
    Tavik_AnimationAttachment* GetAttachmentByID(int id);
    const Tavik_AnimationAttachment* GetAttachmentByID(int id) const;
    // Follows the parent links to the instance with no parent and answers its owner GUID.
    unsigned int GetRootParentEntityGUID() const;
    // Every attachment's cached position from the current pose.
    void UpdateAttachmentLocations() const;

    // ---- Status list ------------------------------------------------------------------------------------------
    Tavik_AnimationStatus* GetStatusList() const { return m_pxStatusList; }
    Tavik_AnimationStatus* GetPrimaryStatus() const { return m_pxPrimaryStatus; }
    // The first status with the handle, from the list head; null when none.
    Tavik_AnimationStatus* FindStatus(int handle) const;
    Tavik_AnimationAttachment* GetAttachments() const { return m_pxAttachments; }
    bool IsPosable() const { return m_bPosable; }

    // Fields in record order.
    bool m_bTimersBeforeRender = false;
    bool m_bPosable = false;
    Tavik_Animation_IK_Solver* m_pxIKSolver = nullptr;
    uint32_t m_uIKFrameStamp = 0;
    bool m_bIKEnabled = true;
    Tavik_Hierarchy_Skin* m_pxSkin = nullptr;
    uint32_t m_uTimersFrameStamp = 0xFFFFFFFFu;
    uint32_t m_uBonesFrameStamp = 0xFFFFFFFFu;
    Tavik_Hierarchy_Tween m_xTweenStore;
    Tavik_AnimationStatus* m_pxStatusList = nullptr;
    Tavik_AnimationStatus* m_pxPrimaryStatus = nullptr;
    Tavik_AnimationAttachment* m_pxAttachments = nullptr;
    uint32_t m_uOwnerGUID = NO_OWNER_GUID;
    float m_afRGB[3] = {1.0f, 1.0f, 1.0f};
    float m_fAlpha = 1.0f;
    int32_t m_iSkinTexture = -1;  // -1 none; copied with the instance
    Tavik_TextureAnimationController m_xTextureAnimation;
    Tavik_Vector_3 m_xPosition;
    Tavik_Quat m_xOrientation;
    // Caches the const queries fill.
    mutable float m_fGroundOffset = 0.0f;
    mutable int16_t m_sGroundMaterial = -1;
    mutable uint16_t m_usInstanceFlags = 0;
    Tavik_Animation* m_pxParent = nullptr;
    mutable uint16_t m_ausModuleCache[MODULE_CACHE_SIZE] = {MODULE_CACHE_END};
    mutable Tavik_Vector_3 m_xModuleCachePosition;
    mutable uint32_t m_uModuleCacheExpiry = 0;
    // Created on demand by the lighting query; owned.
    mutable Tavik_Lighting_Solution* m_pxLightingSolution = nullptr;
    Tavik_Vector_3 m_xBoundingSphereCentre;
    float m_fBoundingSphereRadius = 0.0f;

protected:
    // A pool record, pre-initialised; null when the pool is exhausted.
    static Tavik_AnimationStatus* AllocateStatus();
    static void FreeStatus(Tavik_AnimationStatus* status);
    // Unlinks the status from the list and returns it to the pool (the primary pointer is cleared when it
    // was the primary).
    void RemoveStatus(Tavik_AnimationStatus* status);
    // Play calls shared by the name and hash forms.
    void StartPrimary(const Tavik_Hierarchy_Anim* clip, int mode, float tweenTime, float start, bool writeDelay,
                      float delay);
    int InsertOneShot(const Tavik_Hierarchy_Anim* clip);

private:
    void ConstructCommon(unsigned int skinHash);
};
