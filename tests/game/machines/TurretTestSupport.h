// What the automated turret and pill box tests build on: the drone world (recorded network, standing
// characters), a plain turret with the pill box cannon and a pill box whose sight and emergence the test
// decides.
#pragma once

#include <set>

#include "game/machines/KX_ServerEntity_AutomatedTurret.h"
#include "game/machines/KX_ServerEntity_PillBox.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/machines/DroneTestSupport.h"

namespace turret_test {

// A turret with the pill box cannon whose line of sight is blocked only for the GUIDs the test names.
class TestTurret : public KX_ServerEntity_AutomatedTurret {
public:
    explicit TestTurret(uint32_t guid)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_AutomatedTurret(guid) {
        m_pxWeapon = KX_Weapon::CreateServerWeapon(guid, 14);
    }
    ~TestTurret() override { KX_Weapon::DestroyWeapon(m_pxWeapon); }
    void DropWeapon() {
        KX_Weapon::DestroyWeapon(m_pxWeapon);
        m_pxWeapon = nullptr;
    }

    std::set<uint32_t> m_xBlocked;

protected:
    bool LineOfSightHits(const Tavik_Vector_3&, const Tavik_Vector_3&, float, uint32_t guid) const override {
        return m_xBlocked.count(guid) == 0;
    }
};

class TestPillBox : public KX_ServerEntity_PillBox {
public:
    explicit TestPillBox(uint32_t guid)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_PillBox(guid) {}
    void DropWeapon() {
        KX_Weapon::DestroyWeapon(m_pxWeapon);
        m_pxWeapon = nullptr;
    }

    bool m_bEmerged = false;

protected:
    bool HasEmergedThisFrame() const override { return m_bEmerged; }
    bool LineOfSightHits(const Tavik_Vector_3&, const Tavik_Vector_3&, float, uint32_t) const override { return true; }
};

class TurretWorld : public drone_test::DroneWorld {
protected:
    void SetUp() override {
        drone_test::DroneWorld::SetUp();
        KX_ServerEntity_AutomatedTurret::s_fScramblerRadiusSqrd = -1.0f;
    }
    void TearDown() override {
        KX_ServerEntity_AutomatedTurret::s_fScramblerRadiusSqrd = -1.0f;
        drone_test::DroneWorld::TearDown();
    }
};

}  // namespace turret_test
