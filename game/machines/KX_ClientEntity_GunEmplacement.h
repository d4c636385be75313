// The client half shared by every gun emplacement: a usable object that a player can man.
// Not built yet: a shell that keeps the data of the message it is made from, and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"

struct Tavik_Message;
class KX_Weapon;

class KX_ClientEntity_GunEmplacement : public KX_ClientEntity_UsableStaticObject {
public:
    static constexpr uint16_t kClassification = 0x8019;

    // Takes the classification the message carries (0x8019 when it carries none) and keeps its data.
    explicit KX_ClientEntity_GunEmplacement(const Tavik_Message& message);

    // The gun the player fires while manning it (the HUD's reticles and heat gauge read it); the shell
    // holds none until the emplacements are built.
    KX_Weapon* GetWeapon() const { return m_pxWeapon; }

protected:
    KX_ClientEntity_GunEmplacement(const Tavik_Message& message, uint16_t classification);

    KX_Weapon* m_pxWeapon = nullptr;
};
