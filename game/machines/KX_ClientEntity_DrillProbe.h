// The drill probe, client half, made from its create message (0x8099): the probe's model, a second model
// with the effect that follows it, the two gun models turning toward the server's aim, and up to four
// passenger figures that climb out when the probe's animation signals them. The server half on the same
// console reads this twin's animation ends and the passengers' last drawn poses to pace itself.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/core/KX_NameIDs.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/machines/KX_Msg_DrillProbe.h"

class KX_Weapon;
class Tavik_Animation;
class Tavik_Dynamic_Object;
struct Tavik_Message;

class KX_ClientEntity_DrillProbe : public KX_ClientEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 0x8049;
    static constexpr uint32_t kSlots = 4;
    static constexpr uint32_t kSecondSkin = 0xAE3EEB4Fu;
    static constexpr uint32_t kSecondStartAnim = 0xBF27D9EAu;
    static constexpr uint32_t kSecondEndAnim = 0x9B636B78u;
    static constexpr uint32_t kEffectMarker = 0xB0A1CDC8u;
    static constexpr uint32_t kEffectTemplate = 0x434EE4F6u;
    static constexpr uint32_t kGunSkin = 0xF5E64D4Du;
    static constexpr uint32_t kAccessoryBone = 0xC4E5F934u;
    static constexpr uint32_t kAccessorySkin = 0xAD913FBBu;
    static constexpr uint32_t kSergeantAccessorySkin = 0x687F1E9Cu;
    static constexpr uint32_t kSergeantSkin = KX_NameID::kRivuSarge;
    static constexpr uint32_t kAthleticExit = 0xBF9F86A4u;
    static constexpr uint32_t kExitEvent = 0x02000000u;
    static constexpr uint32_t kExitAnims[5] = {0x4D415D4Bu, 0x025F423Eu, 0x025F423Fu, 0x025F4240u, 0x025F4241u};
    static constexpr float kGunTurnRate = 4.0f;

    // One gun: its client weapon and the gun model's aim, turned toward the server's aim each frame.
    class Gun {
    public:
        Gun(uint32_t ownerGuid, uint32_t weaponId, uint32_t marker);
        ~Gun();
        Gun(const Gun&) = delete;
        Gun& operator=(const Gun&) = delete;

        void Update();
        // The server's latest aim; the first one sets the drawn aim too.
        void SetTargetAim(const Tavik_Vector_3& aim);

        KX_Weapon* GetWeapon() const { return m_pxWeapon; }
        const Tavik_Vector_3& GetAim() const { return m_xAim; }
        const Tavik_Vector_3& GetTargetAim() const { return m_xTargetAim; }
        uint32_t GetMarker() const { return m_uMarker; }

    private:
        KX_Weapon* m_pxWeapon = nullptr;
        Tavik_Vector_3 m_xAim;
        Tavik_Vector_3 m_xTargetAim;
        uint32_t m_uMarker;
        uint32_t m_uOwner;
        bool m_bFirstUpdate = true;
    };

    // Under the GUID the entity system holds for the create message.
    KX_ClientEntity_DrillProbe(const KX_Msg_DrillProbe_Create& create, float time);
    ~KX_ClientEntity_DrillProbe() override;

    // The exit animations of the table and the athletic figure's own.
    static bool IsPassengerExitAnim(uint32_t hash);

    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    bool IsCurrentlySuitableForAutoaim(uint32_t /*aimerGuid*/) const override { return false; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return false; }
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    void Render() override;

    Tavik_Animation* GetSecondModel() const { return m_pxSecondModel; }
    Tavik_Animation* GetPassenger(uint32_t slot) const { return slot < kSlots ? m_apxPassengers[slot] : nullptr; }
    // Where the passenger's figure was last drawn (the origin and identity before it was ever drawn).
    Tavik_Vector_3 GetPassengerPosition(uint32_t slot) const {
        return slot < kSlots ? m_axPassengerPositions[slot] : Tavik_Vector_3();
    }
    Tavik_Quat GetPassengerRotation(uint32_t slot) const {
        return slot < kSlots ? m_axPassengerRotations[slot] : Tavik_Quat();
    }
    const Gun& GetGun(uint32_t index) const { return index == 0 ? m_xGun1 : m_xGun2; }
    uint32_t GetEffect() const { return m_uEffect; }
    bool HasOrderedExits() const { return m_bOrderedExits; }
    Tavik_Dynamic_Object* GetSecondCollision() const { return m_pxSecondCollision; }
    Tavik_Dynamic_Object* GetBodyCollision() const { return m_pxBodyCollision; }

    // The passengers still inside start climbing out: the athletic figure's own exit, the slot's entry
    // of the table with ordered exits, else distinct random entries. The model's exit event calls it.
    void StartPassengerExits();

    static Tavik_Hashed_List<KX_ClientEntity_DrillProbe> s_xList;

private:
    void MakePassenger(uint32_t slot, const KX_Msg_DrillProbe_Create& create);

    Gun m_xGun1;
    Gun m_xGun2;
    Tavik_Animation* m_pxSecondModel = nullptr;
    Tavik_Animation* m_apxPassengers[kSlots] = {};
    Tavik_Vector_3 m_axPassengerPositions[kSlots];
    Tavik_Quat m_axPassengerRotations[kSlots];
    uint32_t m_uEffect = 0;
    Tavik_Dynamic_Object* m_pxSecondCollision = nullptr;
    Tavik_Dynamic_Object* m_pxBodyCollision = nullptr;
    bool m_bOrderedExits = false;
};
