// The client half of every automated turret: it forwards weapon messages to its own client weapon,
// keeps that weapon on the body and, while the turret is active, stands on the update list and on the
// player-side target lists (Vizaz and grenade launchers, radar, kill moves). The turret counts as
// hostile to every player. A derived class creates the weapon.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

class KX_Weapon;
struct Tavik_Message;

class KX_ClientEntity_AutomatedTurret : public KX_ClientEntity_PhysicalObject {
public:
    static constexpr uint16_t kMessageUpdate = 84;
    static constexpr uint16_t kMessageTracerFire = 0x804B;

    KX_ClientEntity_AutomatedTurret() = default;
    // Destroys the weapon and leaves the update list and the target lists.
    ~KX_ClientEntity_AutomatedTurret() override;

    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }
    // The update (84, at least 68 bytes; a short one is taken as none) and tracer fire (0x804B).
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    void MakeDead() override;

    bool IsActiveShown() const { return m_ucActive != 0; }
    KX_Weapon* GetWeapon() const { return m_pxWeapon; }
    const Tavik_Matrix_3x3& GetStartOrientation() const { return m_xStartOrientation; }

protected:
    // Joins (active) or leaves the update list and the four target lists.
    void SetListed(bool active);

    Tavik_Matrix_3x3 m_xStartOrientation;
    uint8_t m_ucActive = 0;
    KX_Weapon* m_pxWeapon = nullptr;

private:
    bool m_bListed = false;
};
