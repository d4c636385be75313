// Shared pieces of the menu tests: a layer that records what the system does to it, a scripted input
// device, and a fixture that runs the menu system on a fixed frame time with the game's hooks replaced.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuElement.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/menu/Tavik_MenuSystem.h"

namespace menu_test {

// Closes every current layer at once and lets the menu system unlink them (layers that live in a test's
// body must be gone before the body ends).
inline void CloseEverything() {
    const Tavik_MenuAction xCloseNow{.m_uType = TAVIK_MENUACTION_CLOSE_ALL_NOW};
    Tavik_MenuSystem::HandleMessage(&xCloseNow, nullptr);
    Tavik_MenuSystem::Update();
}

// A layer that logs activation, deactivation, drawing and the updates in which it read input.
class RecordingLayer : public Tavik_MenuLayer {
public:
    RecordingLayer(std::string name, std::vector<std::string>* log) : m_sName(std::move(name)), m_pxLog(log) {}

    bool OnActivate() override {
        ++m_iActivations;
        Note("activate");
        return Tavik_MenuLayer::OnActivate();
    }
    bool OnDeactivate() override {
        ++m_iDeactivations;
        Note("deactivate");
        return Tavik_MenuLayer::OnDeactivate();
    }
    bool Render() override {
        Note("draw");
        return Tavik_MenuLayer::Render();
    }
    bool HandleControllerInput(int32_t /*iDevice*/) override {
        m_bReadInput = true;
        return m_bConsumeInput;
    }
    bool DoItemAction(uint32_t uItem) override {
        m_auItems.push_back(uItem);
        return m_bItemResult;
    }
    bool ShouldUseLowerLayerAlphaFade() override { return m_bUseLowerLayerFade; }

    void Note(const char* what) {
        if (m_pxLog != nullptr) {
            m_pxLog->push_back(m_sName + " " + what);
        }
    }

    std::string m_sName;
    std::vector<std::string>* m_pxLog;
    int m_iActivations = 0;
    int m_iDeactivations = 0;
    bool m_bReadInput = false;
    bool m_bConsumeInput = false;
    bool m_bItemResult = true;
    bool m_bUseLowerLayerFade = false;
    std::vector<uint32_t> m_auItems;
};

// An input device whose answers the test sets: a vector for every press type, and one-frame presses.
class ScriptedDevice : public Tavik_MenuInputDevice {
public:
    explicit ScriptedDevice(bool bPointerMode = false) : Tavik_MenuInputDevice(bPointerMode) {}

    Tavik_Vector_2 GetCurrentVector(PressType /*eType*/) override { return m_xVector; }
    bool IsPrimaryKeyDepressed(PressType eType) override { return eType == PRESS_PRESSED && m_bPrimary; }
    bool IsBackKeyDepressed(PressType eType) override { return eType == PRESS_PRESSED && m_bBack; }
    bool Update() override {
        ++m_iUpdates;
        return true;
    }
    bool Render() override {
        ++m_iRenders;
        return true;
    }

    Tavik_Vector_2 m_xVector;
    bool m_bPrimary = false;
    bool m_bBack = false;
    int m_iUpdates = 0;
    int m_iRenders = 0;
};

// An element with a fixed size, for pointer and direction tests.
class BoxElement : public Tavik_MenuElement {
public:
    BoxElement(Tavik_MenuLayer* pxLayer, Tavik_Vector_2 xCentre, Tavik_Vector_2 xExtent, const Tavik_MenuAction* pxClick)
        : Tavik_MenuElement(pxLayer), m_xExtent(xExtent) {
        SetCentrePos(xCentre);
        SetClickAction(pxClick);
    }
    Tavik_Vector_2 GetExtent() override { return m_xExtent; }
    bool OnSelect(int32_t /*iDevice*/) override {
        ++m_iSelects;
        return true;
    }
    bool OnDeselect(int32_t /*iDevice*/) override {
        ++m_iDeselects;
        return true;
    }
    Tavik_Vector_2 m_xExtent;
    int m_iSelects = 0;
    int m_iDeselects = 0;
};

// The menu system with one scripted device, the game's hooks replaced by a recorder, and frames of
// 0.25 s, so a one-second transition takes four updates.
class MenuSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_xHooks->pfnProject_Initialise = [] { return true; };
        m_xHooks->pfnProject_HandleMessage = &RecordHook;
        s_auHookTypes.clear();
        s_uHookHandles = UINT32_MAX;
        m_fSavedFrameTime = Tavik_Timers::s_fFrameTime;
        Tavik_Timers::s_fFrameTime = 0.25f;
        Tavik_MenuLayer::s_fTransitionTime = 1.0f;
        Tavik_MenuInputDevice* const apxDevices[] = {&m_xDevice};
        Tavik_MenuSystem::SetInputDevices(apxDevices, 1);
        ASSERT_TRUE(Tavik_MenuSystem::Initialise());
    }
    void TearDown() override {
        CloseEverything();
        Tavik_MenuSystem::Shutdown();
        Tavik_MenuSystem::SetInputDevices(nullptr, 0);
        Tavik_Timers::s_fFrameTime = m_fSavedFrameTime;
    }

    static bool RecordHook(const Tavik_MenuAction& xAction, Tavik_MenuLayer* /*pxCaller*/) {
        s_auHookTypes.push_back(xAction.m_uType);
        return xAction.m_uType == s_uHookHandles;
    }

    // Runs a number of system updates.
    static void Frames(int iCount) {
        for (int i = 0; i < iCount; ++i) {
            Tavik_MenuSystem::Update();
        }
    }

    // The current layers bottom to top as "name phase", e.g. "A 2, B 1".
    static std::string Stack() {
        std::string sStack;
        for (auto* pxNode = Tavik_MenuSystem::s_apxCurrentLayers.GetHead(); pxNode != nullptr; pxNode = pxNode->m_pxNext) {
            const auto* pxLayer = static_cast<const RecordingLayer*>(pxNode->m_xData);
            if (!sStack.empty()) {
                sStack += ", ";
            }
            sStack += pxLayer->m_sName + " " + std::to_string(pxLayer->m_ePhase);
        }
        return sStack;
    }

    Tavik_ProjectHooksOverride<Tavik_MenuSystem::ProjectHooks> m_xHooks{Tavik_MenuSystem::s_xProjectHooks};
    ScriptedDevice m_xDevice;
    float m_fSavedFrameTime = 0.0f;

    static inline std::vector<uint32_t> s_auHookTypes;
    static inline uint32_t s_uHookHandles = UINT32_MAX;
};

}  // namespace menu_test
