/*
 * Collects draws into a fixed queue, gives each a 32-bit key, and at End links the items into a
 * binary tree that is walked in ascending key order. Opaque items get small keys built from kind
 * and texture, translucent ones large keys that shrink with distance, so opaque items come first
 * and the farthest translucent ones follow. The Add methods take a slot, fill the item and append
 * it to the queue. A full store is drawn on the spot and recording restarts, so sorting holds
 * within a batch and not across batches.
 */
#include "engine/render/Tavik_SortedRender.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Round.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "engine/render/Tavik_Shape_System.h"

bool Tavik_SortedRender::m_bActive = false;
uint32_t Tavik_SortedRender::s_uStorageUsed = 0;
Tavik_SortedRenderItem* Tavik_SortedRender::s_apxRenderQueue[kMaxQueueSize] = {};
int32_t Tavik_SortedRender::s_iQueueSize = 0;

namespace {

// One slot per queue entry, big enough for either item: the queue's limit bounds the slots, and the
// console-sized byte count bounds how many large items fit, so the host's larger items never overflow.
constexpr size_t kSlotSize = sizeof(Tavik_SortedRenderItem_Animation) > sizeof(Tavik_SortedRenderItem_Shape)
                                 ? sizeof(Tavik_SortedRenderItem_Animation)
                                 : sizeof(Tavik_SortedRenderItem_Shape);
constexpr size_t kSlotAlign = alignof(Tavik_SortedRenderItem_Animation) > alignof(Tavik_SortedRenderItem_Shape)
                                  ? alignof(Tavik_SortedRenderItem_Animation)
                                  : alignof(Tavik_SortedRenderItem_Shape);
struct alignas(kSlotAlign) Slot {
    unsigned char m_acBytes[kSlotSize];
};
// Raw bytes that items are constructed into by placement new. Nothing destroys the items; the next
// batch builds over them, so pointers from the queue or the tree are valid for one batch.
Slot s_acRenderItemStorage[Tavik_SortedRender::kMaxQueueSize];

// The cameras that exist, at most the stored ones.
int32_t CameraCount() {
    const int32_t iCount = Tavik_Camera::s_iNumberOfCameras;
    const int32_t iMax = static_cast<int32_t>(Tavik_Camera::kNumCameras);
    return iCount < 0 ? 0 : (iCount > iMax ? iMax : iCount);
}

// Hangs the item i of the queue under the root: right for a greater key, left for a smaller one, and on
// the j-th equal key met on the way by bit j of i, which spreads runs of equal keys over both sides.
void InsertIntoTree(Tavik_SortedRenderItem* pxRoot, Tavik_SortedRenderItem* pxItem, uint32_t uRecordingIndex) {
    Tavik_SortedRenderItem* pxNode = pxRoot;
    uint32_t uTies = 0;
    for (;;) {
        bool bRight;
        if (pxItem->m_uKey > pxNode->m_uKey) {
            bRight = true;
        } else if (pxItem->m_uKey < pxNode->m_uKey) {
            bRight = false;
        } else {
            // If every key met is equal, item 5 (binary 101) goes right, left, then right. Item 2
            // goes left of the root and so draws before item 0, which means equal keys do not keep
            // their recording order.
            bRight = uTies < 32 && ((uRecordingIndex >> uTies) & 1u) != 0;
            ++uTies;
        }
        // A reference to the parent's own link, so the assignment below hooks the item into the
        // tree.
        Tavik_SortedRenderItem*& pxChild = bRight ? pxNode->m_pxRight : pxNode->m_pxLeft;
        if (pxChild == nullptr) {
            pxChild = pxItem;
            return;
        }
        pxNode = pxChild;
    }
}

}  // namespace

// The recursion goes as deep as the tree is high. Nothing rebalances it, so items recorded in
// already sorted key order form a chain as long as the queue, at most 350.
void Tavik_SortedRenderItem::RenderRecursive() {
    if (m_pxLeft != nullptr) {
        m_pxLeft->RenderRecursive();
    }
    Render();
    if (m_pxRight != nullptr) {
        m_pxRight->RenderRecursive();
    }
}

void Tavik_SortedRenderItem::Render() {
    // The items have no virtual functions, so the kind decides both the cast of the object and the
    // derived type of the item. It has to match what was constructed in the slot.
    if (m_iKind == KIND_SHAPE) {
        static_cast<Tavik_Shape_Instance*>(m_pvObject)->Render(static_cast<Tavik_SortedRenderItem_Shape*>(this)->m_uCameraMask);
    } else {
        static_cast<Tavik_SortedRenderItem_Animation*>(this)->Render();
    }
}

void Tavik_SortedRenderItem_Animation::Render() {
    Tavik_Hierarchy_System::Render(static_cast<Tavik_Animation*>(m_pvObject), m_xPosition, m_xOrientation,
                                   m_uCameraMask, m_uFlags, m_xCentre, m_fRadius, true);
}

void Tavik_SortedRender::Start() {
    m_bActive = true;
    s_iQueueSize = 0;
    s_uStorageUsed = 0;
}

void Tavik_SortedRender::End() {
    if (!m_bActive) {
        return;
    }
    // Recording goes off before anything is drawn, because the draws pass through the entry points
    // that record while it is on.
    m_bActive = false;
    const int32_t iCount = s_iQueueSize;
    if (iCount > 0) {
        // The first recorded item serves as the root, whatever its key.
        Tavik_SortedRenderItem* const pxRoot = s_apxRenderQueue[0];
        for (int32_t iItem = 1; iItem < iCount; ++iItem) {
            InsertIntoTree(pxRoot, s_apxRenderQueue[iItem], static_cast<uint32_t>(iItem));
        }
        pxRoot->RenderRecursive();
    }
    s_iQueueSize = 0;
    s_uStorageUsed = 0;
}

uint32_t Tavik_SortedRender::OpaqueKey(int32_t iKind, int32_t iTextureIndex) {
    // Bias 2 with texture index 6 gives 0x20007. Adding 1 turns an index of -1 into 0, where its
    // sign bits would otherwise fill the bias half. Indices up to 65534 stay within the low half.
    return (Tavik_SortedRenderItem::Platform_GetSortBias(iKind) << 16) | static_cast<uint32_t>(iTextureIndex + 1);
}

uint32_t Tavik_SortedRender::TranslucentKey(const Tavik_Vector_3& xPosition) {
    const Tavik_CameraData* const pxCamera = Tavik_Camera::s_pxCurrentCamera;
    // With no current camera the distance counts as 0, which gives the highest key.
    float fDistance = pxCamera != nullptr ? (xPosition - pxCamera->m_xPosition).Length() : 0.0f;
    // Also catches a distance that is not a number, which would otherwise convert to anything.
    if (!(fDistance <= kMaxSortDistance)) {
        fDistance = kMaxSortDistance;
    }
    // Thousandths of a unit, subtracted from the top: a distance of 10 gives 4294957295 and a
    // distance of 1 gives 4294966295, so the farther item draws first. The distance cap keeps the
    // product at 2,000,000,000, which fits 32 bits and leaves even the farthest key at 2294967295.
    return 0xFFFFFFFFu - static_cast<uint32_t>(Tavik_RoundHalfAwayFromZero(fDistance * 1000.0f));
}

void* Tavik_SortedRender::TakeSlot(uint32_t uConsoleSize) {
    // For animation items the byte count gives out first: 326 take 29,992 bytes and one more would
    // pass 30,000. For shape items the limit of 350 entries comes first, at 8,400 bytes.
    if (s_uStorageUsed + uConsoleSize > kStorageSize || s_iQueueSize >= kMaxQueueSize) {
        End();
        Start();
    }
    // The index is read after a possible flush, which resets it to 0. The caller must store the
    // item and raise s_iQueueSize before taking another slot, or both would share this one.
    void* const pvSlot = &s_acRenderItemStorage[s_iQueueSize];
    s_uStorageUsed += uConsoleSize;
    return pvSlot;
}

void Tavik_SortedRender::AddShape(Tavik_Shape_Instance* pxInstance, uint32_t uCameraMask) {
    if (!m_bActive || pxInstance == nullptr) {
        return;
    }
    const Tavik_Shape* const pxShape = pxInstance->GetShape();
    const auto Record = [&](uint32_t uKey, uint32_t uMask) {
        auto* const pxItem = new (TakeSlot(kShapeItemSize)) Tavik_SortedRenderItem_Shape;
        pxItem->m_iKind = Tavik_SortedRenderItem::KIND_SHAPE;
        pxItem->m_uKey = uKey;
        pxItem->m_pvObject = pxInstance;
        pxItem->m_uCameraMask = uMask;
        s_apxRenderQueue[s_iQueueSize++] = pxItem;
    };
    // One item can serve the whole camera mask here, since an opaque key does not depend on the
    // camera. A missing shape or an alpha other than exactly 1 takes the per-camera path below.
    if (pxInstance->GetAlpha() == 1.0f && pxShape != nullptr && pxShape->Platform_IsOpaque()) {
        const int32_t iTexture = Tavik_Material_System::GetTextureID(pxShape->Platform_GetMaterialIdx(), 0);
        Record(OpaqueKey(Tavik_SortedRenderItem::KIND_SHAPE, iTexture), uCameraMask);
        return;
    }
    int32_t iLowest = -1;
    // Counting down leaves the lowest recorded camera current at the end. With three cameras and a
    // mask of binary 101, items are made for camera 2 and then camera 0.
    for (int32_t iCamera = CameraCount() - 1; iCamera >= 0; --iCamera) {
        const uint32_t uBit = 1u << iCamera;
        if ((uCameraMask & uBit) == 0) {
            continue;
        }
        // The slot first: a full store draws what it holds, which moves the current camera.
        auto* const pxItem = new (TakeSlot(kShapeItemSize)) Tavik_SortedRenderItem_Shape;
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iCamera));
        pxItem->m_iKind = Tavik_SortedRenderItem::KIND_SHAPE;
        pxItem->m_uKey = TranslucentKey(pxInstance->GetPosition());
        pxItem->m_pvObject = pxInstance;
        pxItem->m_uCameraMask = uBit;
        s_apxRenderQueue[s_iQueueSize++] = pxItem;
        iLowest = iCamera;
    }
    if (iLowest >= 0) {
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iLowest));
    }
}

void Tavik_SortedRender::AddAnimation(Tavik_Animation* animation, const Tavik_Vector_3& position,
                                      const Tavik_Matrix_3x3& orientation, uint32_t cameraMask, uint32_t flags,
                                      const Tavik_Vector_3& centre, float radius) {
    if (!m_bActive || animation == nullptr || animation->GetSkin() == nullptr) {
        return;
    }
    const Tavik_Hierarchy_Skin* const pxSkin = animation->GetSkin();
    const int32_t iKind =
        pxSkin->IsSmoothSkin() ? Tavik_SortedRenderItem::KIND_SMOOTH_SKIN : Tavik_SortedRenderItem::KIND_HIERARCHY;
    const auto Record = [&](uint32_t uKey, uint32_t uMask) {
        auto* const pxItem = new (TakeSlot(kAnimationItemSize)) Tavik_SortedRenderItem_Animation;
        pxItem->m_iKind = iKind;
        pxItem->m_uKey = uKey;
        pxItem->m_pvObject = animation;
        pxItem->m_xPosition = position;
        pxItem->m_xOrientation = orientation;
        pxItem->m_uCameraMask = uMask;
        pxItem->m_uFlags = flags;
        pxItem->m_xCentre = centre;
        pxItem->m_fRadius = radius;
        s_apxRenderQueue[s_iQueueSize++] = pxItem;
        return pxItem;
    };
    if (animation->GetAlpha() == 1.0f && pxSkin->Platform_IsOpaque()) {
        Record(OpaqueKey(iKind, pxSkin->Platform_GetTextureIndex()), cameraMask);
        return;
    }
    // The camera index the list was asked for, before any camera is switched to measure.
    const uint32_t uAskedCamera = Tavik_Camera::s_uCameraIndex;
    int32_t iLowest = -1;
    for (int32_t iCamera = CameraCount() - 1; iCamera >= 0; --iCamera) {
        const uint32_t uBit = 1u << iCamera;
        if ((cameraMask & uBit) == 0 ||
            (Tavik_Hierarchy_System::s_bJustRenderForCurCam && static_cast<uint32_t>(iCamera) != uAskedCamera)) {
            continue;
        }
        // Recorded with a placeholder key, because taking the slot may draw a full batch and move
        // the current camera. The real key is filled in once the camera is set, before the next
        // slot is taken and so before a sort can read it.
        Tavik_SortedRenderItem_Animation* const pxItem = Record(0, uBit);
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iCamera));
        pxItem->m_uKey = TranslucentKey(position);
        iLowest = iCamera;
    }
    if (iLowest >= 0) {
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iLowest));
    }
}
