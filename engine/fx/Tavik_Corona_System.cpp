/*
 * Draws the glows of lights from one shared pool and works out which cameras see each of them.
 * Render walks the pool, leaves out hidden records and attachment records not refreshed since the
 * last pass, asks the others for a camera mask and hands those with a nonzero mask to the platform
 * half. For a corona linked to modules, the mask rests on the module list stored earlier, when it
 * was moved or copied.
 */
#include "engine/fx/Tavik_Corona_System.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "engine/physics/Tavik_Module_System.h"

Tavik_Corona_Handler Tavik_Corona_System::s_xHandler;

// The box has no size, so the tree test looks for modules that hold the point itself. The first
// negative entry ends the list and all after it become 0xFFFF: 5, 9, -1, -1 is stored as 5, 9,
// 0xFFFF, 0xFFFF.
void Tavik_Corona::CalculateModuleList() {
    const Tavik_Bounding_Box box(m_xPosition, m_xPosition);
    Tavik_Module_System::s_xHandler.TestModuleTree(box, &Tavik_Module_Handler::CullingListModuleCallback);
    int16_t modules[Tavik_Module_Handler::kFixedCullingListLength] = {-1, -1, -1, -1};
    Tavik_Module_Handler::FillModuleList(modules);
    bool ended = false;
    for (uint32_t entry = 0; entry < kMaxModules; ++entry) {
        ended = ended || modules[entry] < 0;
        m_ausModules[entry] = ended ? 0xFFFF : uint16_t(modules[entry]);
    }
}

void Tavik_Corona::SetPosition(const Tavik_Vector_3& position) {
    if (position == m_xPosition) {
        return;
    }
    m_xPosition = position;
    // Writing m_xPosition directly, or setting the link flag after the move, leaves the old list
    // in place; CalculateModuleList must then be called separately.
    if ((m_uFlags & FLAG_LINKED_TO_MODULES) != 0) {
        CalculateModuleList();
    }
}

uint32_t Tavik_Corona::CalcCameraMaskThroughModules() {
    uint32_t mask = 0;
    const uint32_t savedCamera = Tavik_Camera::s_uCameraIndex;
    const int32_t cameras = Tavik_Camera::s_iNumberOfCameras;
    for (int32_t camera = 0; camera < cameras && camera < static_cast<int32_t>(Tavik_Camera::kNumCameras); ++camera) {
        const Tavik_CameraData& data = Tavik_Camera::s_axCameraStorage[camera];
        const Tavik_Vector_3 offset = m_xPosition - data.m_xPosition;
        if (!IsWithinDistance(offset)) {
            continue;
        }
        // Both module tests below answer for the current camera, so it is switched before them.
        // The distance test comes first and spares far cameras the switch.
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(camera));
        bool visible = false;
        if (m_ausModules[0] != 0xFFFF) {
            for (uint32_t entry = 0; entry < kMaxModules && m_ausModules[entry] != 0xFFFF; ++entry) {
                visible = visible || Tavik_Module_System::s_xHandler.IsModuleVisibleForCurrentCamera(m_ausModules[entry]);
            }
        } else {
            // More modules than the list holds, or none: the box test decides.
            visible = Tavik_Module_System::s_xHandler.DoesBBIntersectVisibleModule(
                Tavik_Bounding_Box(m_xPosition, m_xPosition), m_iModuleHint);
        }
        if (visible && IsInView(data, offset)) {
            mask |= 1u << camera;
        }
    }
    Tavik_Camera::SetCurrentCamera(savedCamera);
    return mask;
}

int Tavik_Corona_Handler::CreateCorona() {
    const int handle = m_xPool.AllocateHandle();
    if (Tavik_Corona* const corona = m_xPool.Lookup(handle)) {
        *corona = Tavik_Corona{};
    }
    return handle;
}

int Tavik_Corona_Handler::CopyCorona(int handle) {
    // Checked before anything is created, so a dead handle does not cost a new record.
    if (GetCorona(handle) == nullptr) {
        return -1;
    }
    const int copy = CreateCorona();
    Tavik_Corona* const target = GetCorona(copy);
    // The source is looked up again: the lookup cache now holds the copy.
    const Tavik_Corona* const source = GetCorona(handle);
    if (target == nullptr || source == nullptr) {
        return -1;
    }
    target->m_xPosition = source->m_xPosition;
    target->m_xDirection = source->m_xDirection;
    target->m_uFlags = source->m_uFlags;
    target->m_fSize = source->m_fSize;
    target->m_iTextureIndex = source->m_iTextureIndex;
    for (uint32_t channel = 0; channel < 3; ++channel) {
        target->m_afColour[channel] = source->m_afColour[channel];
    }
    // The list is not among the copied fields, so it is computed here whether or not the link flag
    // is set. m_iModuleHint keeps its default of -1.
    target->CalculateModuleList();
    return copy;
}

void Tavik_Corona_Handler::DestroyCorona(int& handle) {
    if (handle != -1) {
        m_xPool.ReleaseHandle(handle);
    }
    handle = -1;
}

Tavik_Corona* Tavik_Corona_Handler::GetCorona(int handle) { return m_xPool.Lookup(handle); }

void Tavik_Corona_Handler::Reset() { m_xPool.Clear(); }

int Tavik_Corona_Handler::GetNumLive() const { return m_xPool.GetCountInUse(); }

void Tavik_Corona_System::Initialise() {
    s_xHandler.Reset();
    Platform_Initialise();
}

void Tavik_Corona_System::Shutdown() {
    Platform_Shutdown();
    s_xHandler.Reset();
}

void Tavik_Corona_System::Reset() { s_xHandler.Reset(); }

void Tavik_Corona_System::Render() {
    Platform_RenderStart();
    s_xHandler.m_xPool.ForEach([](Tavik_Corona* corona, int32_t /*handle*/) {
        if ((corona->m_uFlags & Tavik_Corona::FLAG_PLACED_BY_ATTACHMENT) != 0 &&
            (corona->m_uFlags & Tavik_Corona::FLAG_UPDATED_THIS_FRAME) == 0) {
            return true;
        }
        // Cleared before the hidden test, so a hidden attachment corona uses up its refresh as
        // well.
        corona->m_uFlags &= ~Tavik_Corona::FLAG_UPDATED_THIS_FRAME;
        if ((corona->m_uFlags & Tavik_Corona::FLAG_HIDDEN) != 0) {
            return true;
        }
        const uint32_t mask = corona->CalcCameraMask();
        if (mask != 0) {
            Platform_RenderCorona(*corona, mask);
        }
        return true;
    });
    Platform_RenderEnd();
}
