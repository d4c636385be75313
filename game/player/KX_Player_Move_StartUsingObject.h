// The local player's walk to an object it has asked to use: to the object's use position, turned to
// its use yaw. A rifle bio-chip volume wants the rifle in hand (any other weapon is put away, none
// gives the rifle back) and is told of the player on every poll while switched on; an unmanned Zovadaz
// emplacement wants the weapon put away; an object whose focus the player already holds is used where
// the player stands.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_ClientActor_Player;
class KX_ClientEntity_BiochipPlacementVolume;
class KX_ClientEntity_GunEmplacement;
class KX_ClientEntity_TakeFocusObject;
class KX_ClientEntity_UsableObject;

class KX_Player_Move_StartUsingObject : public KX_Player_Move_Position {
public:
    static constexpr uint16_t kProperties = 0x2CD0;
    static constexpr uint16_t kMessageRifleChipUser = 0x809E;
    static constexpr uint32_t kRifleChip = 2;
    static constexpr uint16_t kClassZovadaz = 0x8035;

    explicit KX_Player_Move_StartUsingObject(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    KX_Player_Move* Update() override;
    bool HasFinished() const override;
    void Abort() override;

    uint32_t GetObjectGUID() const { return m_uObjectGUID; }

    // The live usable object with the GUID; null for 999 or none.
    static KX_ClientEntity_UsableObject* FindUsable(uint32_t guid);
    // The bio-chip placement volume of the rifle's chip with the GUID, or null.
    static KX_ClientEntity_BiochipPlacementVolume* FindRifleChipVolume(uint32_t guid);
    // The Zovadaz emplacement with the GUID, or null.
    static KX_ClientEntity_GunEmplacement* FindZovadaz(uint32_t guid);
    static KX_ClientEntity_TakeFocusObject* FindTakeFocus(uint32_t guid);

private:
    uint32_t m_uObjectGUID = 999;
};
