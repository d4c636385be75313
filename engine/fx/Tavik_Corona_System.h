// Coronas: the glow of a light source, a camera-facing square drawn additively at a point, fading with
// distance, with the viewing angle of directional lights and as the camera comes close. Owners (lights,
// attachments, static coronas) create one by handle, set its fields each frame they need to and let the
// corona system cull it per camera and draw it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/core/Tavik_TrackingHandlePool.h"

class Tavik_CameraData;

class Tavik_Corona {
public:
    static constexpr uint32_t FLAG_HIDDEN = 0x80000000u;
    // Drawn only in frames in which its owner set FLAG_UPDATED_THIS_FRAME.
    static constexpr uint32_t FLAG_PLACED_BY_ATTACHMENT = 0x40000000u;
    // Refreshed this frame; every render pass clears it.
    static constexpr uint32_t FLAG_UPDATED_THIS_FRAME = 0x20000000u;
    static constexpr uint32_t FLAG_PLACED_BY_ATTACHMENT_THIS_FRAME = FLAG_UPDATED_THIS_FRAME;
    static constexpr uint32_t FLAG_DIRECTIONAL = 0x10000000u;
    static constexpr uint32_t FLAG_IGNORES_DISTANCE = 0x04000000u;
    static constexpr uint32_t FLAG_NO_NEAR_FADE = 0x02000000u;
    static constexpr uint32_t FLAG_LINKED_TO_MODULES = 0x01000000u;
    static constexpr uint32_t kMaxModules = 4;
    static constexpr float kMaxDistance = 75.0f;
    static constexpr float kFadeStartDistance = 60.0f;
    static constexpr float kBehindBrightness = 64.0f;

    // The level modules whose boxes hold the position; an empty list (0xFFFF first) when there are none
    // or more than four.
    void CalculateModuleList();
    // Moves the corona; one linked to level modules has its module list recomputed when it actually moved.
    void SetPosition(const Tavik_Vector_3& position);

    // The cameras (bit per camera) that see it: distance, module visibility, frustum.
    uint32_t CalcCameraMask();
    // 0 to 255 for one camera: directional angle, distance fade from 60 to 75 units, near fade.
    float CalcBrightness(const Tavik_CameraData& camera) const;

    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xDirection;
    uint32_t m_uFlags = 0;
    float m_fSize = 0.0f;  // half the side of the square; also the culling radius and the near-fade distance
    int32_t m_iTextureIndex = 0;
    float m_afColour[3] = {};
    uint16_t m_ausModules[kMaxModules] = {0xFFFF, 0, 0, 0};
    int32_t m_iModuleHint = -1;
};

class Tavik_Corona_Handler {
public:
    static constexpr uint32_t kNodeSize = 16;

    // A zeroed corona's handle; -1 when memory ran out.
    int CreateCorona();
    // A new corona with the position, direction, flags, radius, texture and colour of the given one and
    // its module list computed; -1 when handle is not live or no corona could be made.
    int CopyCorona(int handle);
    // Frees the corona (a handle that is not live is ignored) and sets the handle to -1.
    void DestroyCorona(int& handle);
    // The record of a live handle; null for -1 or a freed handle.
    Tavik_Corona* GetCorona(int handle);
    // Frees every corona (between levels).
    void Reset();
    int GetNumLive() const;

    Tavik_TrackingHandlePool<Tavik_Corona> m_xPool{kNodeSize};
};

class Tavik_Corona_System {
public:
    static void Initialise();
    static void Shutdown();
    // Frees every corona (between levels).
    static void Reset();
    // Culls each corona per camera and draws the survivors.
    static void Render();

    // The console half.
    static void Platform_Initialise() {}
    static void Platform_Shutdown() {}
    static void Platform_RenderStart();
    static void Platform_RenderCorona(const Tavik_Corona& corona, uint32_t cameraMask);
    static void Platform_RenderEnd();

    static Tavik_Corona_Handler s_xHandler;
};
