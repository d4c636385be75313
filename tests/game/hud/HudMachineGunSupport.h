// A heavy machine gun emplacement for the HUD tests: its gun runs as hot as the test says, and the player
// mans it for as long as the emplacement lives.
#pragma once

#include <memory>

#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "game/hud/KX_HUD.h"
#include "game/machines/KX_ClientEntity_HeavyMachineGunEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon.h"

namespace hud_machine_gun_test {

class HotGun : public KX_Weapon {
public:
    HotGun() : KX_Weapon(0, 14) {}
    float GetOverheatingLevel() const override { return m_fHeat; }
    float m_fHeat = 0.0f;
};

// Made through ManMachineGun, which gives it its GUID.
class MannedMachineGun : public KX_ClientEntity_HeavyMachineGunEmplacement {
public:
    MannedMachineGun(KX_ClientActor_Player& player, HotGun& gun)
        : KX_ClientEntity_HeavyMachineGunEmplacement(CreateMessage()), m_xPlayer(player) {
        m_pxWeapon = &gun;
        m_xPlayer.SetTakeFocusObject(GetGuid());
    }
    // The test's gun is the test's own: the emplacement would destroy a weapon it owned.
    ~MannedMachineGun() override {
        m_pxWeapon = nullptr;
        m_xPlayer.SetTakeFocusObject(KX_ClientActor_Player::kGuidNone);
    }

private:
    static Tavik_Message CreateMessage() {
        Tavik_Message create{};
        create.m_usClassification = KX_HUD::kHeavyMachineGunClass;
        return create;
    }
    KX_ClientActor_Player& m_xPlayer;
};

// The entity's GUID is taken when its innermost base is built, before anything of the emplacement's own.
inline std::unique_ptr<MannedMachineGun> ManMachineGun(KX_ClientActor_Player& player, HotGun& gun, uint32_t guid) {
    Tavik_Entity_System::NextClientGuid = guid;
    return std::make_unique<MannedMachineGun>(player, gun);
}

}  // namespace hud_machine_gun_test
