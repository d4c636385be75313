#include "engine/menu/Tavik_MenuSystem.h"

int32_t Tavik_MenuSystem::s_iNumCurrentLayers = 0;
int32_t Tavik_MenuSystem::s_iLastAction = 0;

bool Tavik_MenuSystem::HandleMessage(const Tavik_MenuAction& xAction, void* /*pxLayer*/) {
    s_iLastAction = xAction.m_iAction;
    if (xAction.m_iAction == ACTION_CLOSE_ALL || xAction.m_iAction == ACTION_CLOSE_ALL_AT_ONCE) {
        ClearLayers();
        return true;
    }
    return false;
}

void Tavik_MenuSystem::Update() {}

bool Tavik_MenuSystem::IsAnyCurrentLayers() { return s_iNumCurrentLayers > 0; }

void Tavik_MenuSystem::PushLayer() { ++s_iNumCurrentLayers; }

void Tavik_MenuSystem::ClearLayers() { s_iNumCurrentLayers = 0; }
