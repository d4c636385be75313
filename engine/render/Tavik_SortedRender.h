// The depth-sorted render list of the entity pass: shapes and animated models drawn between Start and
// End are recorded, sorted (opaque ones grouped by kind and texture, translucent ones far to near, per
// camera) and drawn at End by calling the same entry points again with recording off.
// Everything lives in fixed static storage: nothing is allocated while recording or drawing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Animation;
class Tavik_Shape_Instance;

// The head every recorded item shares; items link into the sort tree in place.
class Tavik_SortedRenderItem {
public:
    enum KIND : int32_t {
        KIND_SHAPE = 0,
        // Both animation kinds are drawn the same way; they sort apart to group their textures.
        KIND_SMOOTH_SKIN = 1,
        KIND_HIERARCHY = 2,
    };

    // Draws the left subtree, this item, then the right subtree (keys ascending).
    void RenderRecursive();
    // Draws this item alone, through the entry point that recorded it.
    void Render();
    // The high half of an opaque item's key: the item's kind on this console.
    static uint32_t Platform_GetSortBias(int32_t iKind);

    int32_t m_iKind = KIND_SHAPE;
    uint32_t m_uKey = 0;
    Tavik_SortedRenderItem* m_pxLeft = nullptr;
    Tavik_SortedRenderItem* m_pxRight = nullptr;
    // The Tavik_Shape_Instance or the Tavik_Animation.
    void* m_pvObject = nullptr;
};

class Tavik_SortedRenderItem_Shape : public Tavik_SortedRenderItem {
public:
    uint32_t m_uCameraMask = 0;
};

// An animated model's arguments, handed back unchanged to the bone evaluation's Render.
class Tavik_SortedRenderItem_Animation : public Tavik_SortedRenderItem {
public:
    void Render();

    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    uint32_t m_uCameraMask = 0;
    uint32_t m_uFlags = 0;
    Tavik_Vector_3 m_xCentre;
    float m_fRadius = 0.0f;
};

class Tavik_SortedRender {
public:
    // The store is counted in the console's item sizes, so the batches break where the console's do
    // whatever the host's pointer size: 30,000 bytes hold 1,250 shape items or 326 animation items.
    static constexpr uint32_t kStorageSize = 30000;
    static constexpr uint32_t kShapeItemSize = 24;
    static constexpr uint32_t kAnimationItemSize = 92;
    static constexpr int32_t kMaxQueueSize = 350;
    // Translucent distances beyond this sort as this.
    static constexpr float kMaxSortDistance = 2000000.0f;

    // Recording on, queue and storage emptied.
    static void Start();
    // Recording off; sorts and draws everything recorded (nothing when recording was off or nothing was
    // recorded), then empties the queue.
    static void End();
    // Records a shape (nothing while recording is off).
    static void AddShape(Tavik_Shape_Instance* pxInstance, uint32_t uCameraMask);
    // Records an animated model, handed back unchanged to the bone evaluation's Render when drawn
    // (nothing while recording is off).
    static void AddAnimation(Tavik_Animation* animation, const Tavik_Vector_3& position,
                             const Tavik_Matrix_3x3& orientation, uint32_t cameraMask, uint32_t flags,
                             const Tavik_Vector_3& centre, float radius);

    // True between Start and End: renderers then hand their items to the list.
    static bool m_bActive;
    // Console bytes of the store in use, and the items in recording order.
    static uint32_t s_uStorageUsed;
    static Tavik_SortedRenderItem* s_apxRenderQueue[kMaxQueueSize];
    static int32_t s_iQueueSize;

private:
    // The opaque key: (sort bias << 16) | (texture index + 1).
    static uint32_t OpaqueKey(int32_t iKind, int32_t iTextureIndex);
    // The translucent key for the current camera and a world position: farther sorts first.
    static uint32_t TranslucentKey(const Tavik_Vector_3& xPosition);
    // Makes room for one item of the console size given (drawing what is recorded when full) and
    // returns the queue slot's storage.
    static void* TakeSlot(uint32_t uConsoleSize);
};
