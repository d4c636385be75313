/*
 * Drives a turret on the client from network messages. An update message sets the active flag,
 * which decides whether the turret sits in the update, targeting, radar and kill-move lists, and
 * then passes its physical part to the base class. The weapon belongs to the turret: it sees the
 * messages too, moves with the turret while active and is destroyed with it.
 */
#include "game/machines/KX_ClientEntity_AutomatedTurret.h"

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/machines/KX_Msg_AutomatedTurret_ClientUpdate.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_GrenadeLauncher.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"

KX_ClientEntity_AutomatedTurret::~KX_ClientEntity_AutomatedTurret() {
    KX_Weapon::DestroyWeapon(m_pxWeapon);
    m_pxWeapon = nullptr;
    // Leaves the lists before the object goes, so none keeps a pointer to it; does nothing if it
    // was not listed.
    SetListed(false);
}

void KX_ClientEntity_AutomatedTurret::SetListed(bool active) {
    // Repeated calls with the same state stop here, so the turret is never added to a list twice.
    if (active == m_bListed) {
        return;
    }
    m_bListed = active;
    if (active) {
        AddToUpdateableList();
        KX_Weapon_VizazLauncher::s_xVizazTargetList.AddToList(this);
        KX_Weapon_GrenadeLauncher::s_xGrenadeLauncherTargetList.AddToList(this);
        KX_HUD_Radar::s_xRadarList.AddToList(this);
        KX_ClientActor_Player::s_xKillMoveTargetList.AddToList(this);
    } else {
        RemoveFromUpdateableList(true);
        KX_Weapon_VizazLauncher::s_xVizazTargetList.Remove(this);
        KX_Weapon_GrenadeLauncher::s_xGrenadeLauncherTargetList.Remove(this);
        KX_HUD_Radar::RemoveFromRadarList(this);
        KX_ClientActor_Player::s_xKillMoveTargetList.Remove(this);
    }
}

bool KX_ClientEntity_AutomatedTurret::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return KX_ClientEntity_PhysicalObject::HandleMessage(message);
    }
    if (message->m_usID == kMessageTracerFire) {
        if (m_pxWeapon != nullptr) {
            m_pxWeapon->HandleMessage(message);
        }
        return true;
    }
    if (message->m_usID != kMessageUpdate) {
        return KX_ClientEntity_PhysicalObject::HandleMessage(message);
    }
    // The weapon gets the message before it is decoded here, so it sees even one whose read then
    // fails.
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->HandleMessage(message);
    }
    KX_Msg_AutomatedTurret_ClientUpdate update;
    if (!Tavik_MessageData::Read(*message, update)) {
        return true;
    }
    // Folds any non-zero byte to 1, so a 2 arriving while 1 is stored counts as no change.
    const uint8_t active = update.m_ucActive != 0 ? 1 : 0;
    if (active != m_ucActive) {
        SetListed(active != 0);
    }
    m_ucActive = active;
    ProcessClientUpdate(&update.m_xPhysical, message->m_fTime, true);
    return true;
}

void KX_ClientEntity_AutomatedTurret::Update() {
    Tavik_Entity::Update();
    if (m_ucActive != 0 && m_pxWeapon != nullptr) {
        m_pxWeapon->Update();
        m_pxWeapon->SetPositionAndOrientation(GetCurrentPosition(), GetCurrentOrientation());
    }
}

void KX_ClientEntity_AutomatedTurret::MakeDead() {
    // Health is tested before the base call, so the weapon resets only if the turret still had
    // some on entry.
    if (GetHealth() > 0.0f && m_pxWeapon != nullptr) {
        m_pxWeapon->Reset();
    }
    Tavik_ClientEntity_PhysicalObject::MakeDead();
}
