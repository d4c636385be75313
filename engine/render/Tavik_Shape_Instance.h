// One placed, drawable copy of a model: a static shape found by hash, or an animated skin the instance
// owns. Entities, attachments and debris hold one each to move, cull, light, draw and line-of-sight test
// what they show. A static shape culls itself per camera and draws through the shape's render hook (or
// queues itself in the sorted list); an animated skin hands its pose to its animation.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/render/Tavik_Lighting_Solution.h"

class Tavik_Animation;
class Tavik_Shape;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;

class Tavik_Shape_Instance {
public:
    // Flag bits.
    static constexpr uint32_t FLAG_FLAT_AMBIENT = 0x1;         // flat lighting from the ambient colour
    static constexpr uint32_t FLAG_NO_SHADOW = 0x2;            // animation render flag 0x40000000
    static constexpr uint32_t FLAG_DEFAULT_AMBIENT = 0x20;     // the lighting system's entity ambient colour
    static constexpr uint32_t FLAG_IGNORE_MODULES = 0x40;      // no module visibility; render flag 0x20000000
    static constexpr uint32_t FLAG_FLAT_GREY = 0x80;           // flat mid-grey lighting
    static constexpr uint32_t FLAG_KEEP_LIGHTING_PLACE = 0x100; // lighting stays where it was first placed
    static constexpr uint32_t FLAG_ROOT_MOTION = 0x200;        // apply the animation's root-motion offset
    static constexpr uint32_t FLAG_WORLDSPACE_TWEEN = 0x400;   // animation render flag 0x08000000
    static constexpr uint32_t FLAG_NO_SPHERE_TEST = 0x800;     // no camera sphere test; render flag 0x10000000

    static constexpr uint32_t NO_GUID = 999;
    static constexpr uint32_t kModuleListSize = 4;
    static constexpr uint16_t MODULE_LIST_END = 0xFFFF;
    // A position x of this value means never placed.
    static constexpr float kUnplaced = 1e30f;

    Tavik_Shape_Instance();
    explicit Tavik_Shape_Instance(unsigned int shapeHash);
    virtual ~Tavik_Shape_Instance();
    Tavik_Shape_Instance(const Tavik_Shape_Instance&) = delete;
    Tavik_Shape_Instance& operator=(const Tavik_Shape_Instance&) = delete;

    // Drops any owned animation; a different hash is stored and looked up (null when 0 or absent).
    void SetShape(unsigned int hash);
    // Turns the instance into an animated skin playing the clip (a static shape is dropped).
    void SetSkinAndAnimID(unsigned int skinHash, unsigned int animHash, int mode, float time);
    void ChangeAnimation(unsigned int animHash, int mode, float tween);
    void ChangeAnimation(unsigned int animHash, int mode, float a, float b, float c);
    bool IsShape() const { return m_pxShape != nullptr; }

    // Stores the placement; a static shape's world box follows its local box.
    void SetNewPosAndOri(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation);
    void CalculateModuleList();
    void InvalidateModuleList() { m_ausModuleList[0] = MODULE_LIST_END; }

    // Draws (or queues) the instance for the cameras in the mask; 0 works the cameras out by culling.
    void Render(unsigned int cameraMask);
    void RenderShadow(unsigned int /*cameraMask*/) {}
    // True when the ray hits the instance placed at the given pose nearer than the output's distance.
    bool LOSTest(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation, const Tavik_LOS_InputData* input,
                 Tavik_LOS_OutputData* output);
    unsigned int GetShapeOrSkinHashID() const;
    bool GetMarkerLocationFromHash(unsigned int hash, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation) const;
    // Puts the instance's lighting into the current render's lighting value.
    void UpdateLighting() const;
    void SetParentAnimation(Tavik_Animation* parent);
    void SetTextureAnimSequence(unsigned int sequence);
    void SetTextureAnimSpeed(float speed);
    void Platform_SetAmbientRGB(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
    void Platform_SetDefaultAmbientRGB() { m_uFlags |= FLAG_DEFAULT_AMBIENT; }

    // ---- Access ----
    unsigned int GetShapeHash() const { return m_uShapeHash; }
    Tavik_Shape* GetShape() const { return m_pxShape; }
    Tavik_Animation* GetAnimation() const { return m_pxAnimation; }
    Tavik_Animation* GetParentAnimation() const { return m_pxParentAnimation; }
    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    const Tavik_Bounding_Box& GetWorldBox() const { return m_xWorldBox; }
    const uint16_t* GetModuleList() const { return m_ausModuleList; }
    uint32_t GetAmbientRGB() const { return m_uAmbientRGB; }
    float GetAlpha() const { return m_fAlpha; }
    void SetAlpha(float alpha) { m_fAlpha = alpha; }
    float GetTimeStep() const { return m_fTimeStep; }
    void SetTimeStep(float timeStep) { m_fTimeStep = timeStep; }
    uint32_t GetFlags() const { return m_uFlags; }
    void SetFlags(uint32_t flags) { m_uFlags = flags; }
    void AddFlags(uint32_t flags) { m_uFlags |= flags; }
    void ClearFlags(uint32_t flags) { m_uFlags &= ~flags; }
    uint32_t GetOwnerGUID() const { return m_uOwnerGUID; }
    void SetOwnerGUID(uint32_t guid) { m_uOwnerGUID = guid; }
    uint32_t GetExclusiveCameraGUID() const { return m_uExclusiveCameraGUID; }
    void SetExclusiveCameraGUID(uint32_t guid) { m_uExclusiveCameraGUID = guid; }
    // The packed colour a static shape is drawn with (alpha in the top byte).
    uint32_t GetPackedColour() const;

private:
    // Whether the current camera's view may hold the shape's bounding sphere.
    bool SphereTest() const;
    // The cameras (bit c for camera c) that see the static shape.
    uint32_t CullForCameras();
    // The pose moved by the primary clip's root motion when flag 0x200 asks for it and there is one.
    void ApplyRootMotion(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const;
    void DestroyAnimation();

    // Fields in record order.
    unsigned int m_uShapeHash = 0;
    Tavik_Shape* m_pxShape = nullptr;
    Tavik_Animation* m_pxAnimation = nullptr;
    Tavik_Animation* m_pxParentAnimation = nullptr;
    int32_t m_iModuleHint = -1;
    uint16_t m_ausModuleList[kModuleListSize] = {MODULE_LIST_END, MODULE_LIST_END, MODULE_LIST_END, MODULE_LIST_END};
    Tavik_Bounding_Box m_xWorldBox{1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
    Tavik_Vector_3 m_xPosition{kUnplaced, kUnplaced, kUnplaced};
    Tavik_Matrix_3x3 m_xOrientation;
    uint32_t m_uAmbientRGB = 0;
    float m_fAlpha = 1.0f;
    float m_fTimeStep = -1.0f;
    uint32_t m_uFlags = FLAG_DEFAULT_AMBIENT;
    uint32_t m_uOwnerGUID = NO_GUID;
    uint32_t m_uExclusiveCameraGUID = NO_GUID;
    mutable Tavik_Lighting_Solution m_xLightingSolution{true, false};
    // The lighting solution's position has been set once (what flag 0x100 keeps).
    mutable bool m_bLightingPlaced = false;
    // The pose last handed to the animation: the bone evaluation keeps pointers to it while it draws.
    Tavik_Vector_3 m_xRenderPosition;
    Tavik_Matrix_3x3 m_xRenderOrientation;
};
