#include "engine/fx/Tavik_Corona_System.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "engine/physics/Tavik_Module_System.h"

Tavik_Corona_Handler Tavik_Corona_System::s_xHandler;

void Tavik_Corona_System::Initialise() { s_xHandler.Reset(); }
void Tavik_Corona_System::Shutdown() { s_xHandler.Reset(); }
void Tavik_Corona_System::Reset() { s_xHandler.Reset(); }
void Tavik_Corona_System::Render() {}

void Tavik_Corona::CalculateModuleList() {
    const Tavik_Vector_3 reach(m_fSize, m_fSize, m_fSize);
    const Tavik_Bounding_Box box(m_xPosition - reach, m_xPosition + reach);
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
    if ((m_uFlags & FLAG_LINKED_TO_MODULES) != 0) {
        CalculateModuleList();
    }
}

int Tavik_Corona_Handler::CreateCorona() {
    for (int handle = 0; handle < kMaxCoronas; ++handle) {
        if (!m_abLive[handle]) {
            m_axCoronas[handle] = Tavik_Corona{};
            m_abLive[handle] = true;
            return handle;
        }
    }
    return -1;
}

int Tavik_Corona_Handler::CopyCorona(int handle) {
    const Tavik_Corona* const source = GetCorona(handle);
    if (source == nullptr) {
        return -1;
    }
    const int copy = CreateCorona();
    if (copy >= 0) {
        m_axCoronas[copy] = *source;
    }
    return copy;
}

void Tavik_Corona_Handler::DestroyCorona(int& handle) {
    if (GetCorona(handle) != nullptr) {
        m_abLive[handle] = false;
    }
    handle = -1;
}

Tavik_Corona* Tavik_Corona_Handler::GetCorona(int handle) {
    if (handle < 0 || handle >= kMaxCoronas || !m_abLive[handle]) {
        return nullptr;
    }
    return &m_axCoronas[handle];
}

void Tavik_Corona_Handler::Reset() {
    for (bool& live : m_abLive) {
        live = false;
    }
}

int Tavik_Corona_Handler::GetNumLive() const {
    int count = 0;
    for (const bool live : m_abLive) {
        count += live ? 1 : 0;
    }
    return count;
}
