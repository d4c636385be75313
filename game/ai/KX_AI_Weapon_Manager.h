// The part of an NPC's AI that handles its weapon: bursts, reloads, aiming and grenades.
// Not built yet beyond what others read of it: the weapon it holds and when it last attacked.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_AI_System;
class KX_Weapon;

class KX_AI_Weapon_Manager {
public:
    void SetOwner(KX_AI_System* owner) { m_pxOwner = owner; }
    void SetWeapon(KX_Weapon* weapon) { m_pxWeapon = weapon; }
    KX_Weapon* GetWeapon() const { return m_pxWeapon; }
    // True when it has its owner.
    bool VerifySystem() const { return m_pxOwner != nullptr; }
    void Update() {}
    void SwitchAllGuidKnowledge(uint32_t /*a*/, uint32_t /*b*/) {}
    // Stops the burst being fired and any shooting asked for.
    void AbortShootCommands(bool /*immediately*/) { ++m_uAbortCount; }
    // Local scaled time of its last attack (far in the past before any).
    float GetLastAttackTime() const { return m_fLastAttackTime; }
    void SetLastAttackTime(float time) { m_fLastAttackTime = time; }
    // How many times its shooting was called off.
    uint32_t GetAbortCount() const { return m_uAbortCount; }
    // The command being carried out: 0 none, 1 a panic burst. Firing comes with the weapon handling;
    // until then a command is only recorded.
    static constexpr int32_t kCommandPanicBurst = 1;
    int32_t GetCommand() const { return m_iCommand; }
    void PanicShootBurst() { m_iCommand = kCommandPanicBurst; }
    void AbortAllCommands() {
        m_iCommand = 0;
        ++m_uAbortCount;
    }

private:
    KX_AI_System* m_pxOwner = nullptr;
    KX_Weapon* m_pxWeapon = nullptr;
    float m_fLastAttackTime = -1.0e9f;
    uint32_t m_uAbortCount = 0;
    int32_t m_iCommand = 0;
};
