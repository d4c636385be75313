// A multiplayer pickup, client half. It decides for the local player whether a use is granted (the
// weapon that fires the ammunition must be owned, the inventory must have room), fills the inventory,
// shows the messages and plays the sounds; only a granted use reaches the server, which hides the pickup
// for the respawn delay. It is drawn, offered and shown on the radar only while the server says enabled.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/core/KX_NameIDs.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"

class KX_HUD;
struct KX_Msg_MP_Pickup_Create;
struct Tavik_Message;

class KX_ClientEntity_MP_Pickup : public KX_ClientEntity_UsableStaticObject {
public:
    static constexpr uint16_t kClassification = 0x800E;
    static constexpr uint16_t kMessageCreate = 0x8054;
    static constexpr uint16_t kMessageDestroy = 2;
    static constexpr uint32_t kHealthPackType = 11;
    static constexpr uint32_t kNumTypes = 12;
    static constexpr uint32_t kBlipColour = 0xFF808080u;

    // Player animations and sounds of a use.
    static constexpr uint32_t kRefusedAnim = 104;
    static constexpr uint32_t kRefusedSound = 1704;
    static constexpr uint32_t kPickedUpSound = 1707;
    // HUD texts of a refusal.
    static constexpr int32_t kNoWeaponText = 1012;
    static constexpr int32_t kInventoryFullText = 1010;
    // The backpack on the player's model and the animation it plays on a pickup.
    static constexpr uint32_t kBackpackAttachment = KX_NameID::kDazidi;
    static constexpr uint32_t kBackpackPickupAnim = 0xCA594DEAu;
    static constexpr float kUseDistance = 1.5f;

    // Type 11 until the create message sets it; joins the radar list and handles the message.
    explicit KX_ClientEntity_MP_Pickup(const Tavik_Message& message);
    ~KX_ClientEntity_MP_Pickup() override;
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_MP_Pickup* Create(const Tavik_Message* message);

    // 0x8054: the create message (a short one is taken as none). 2: destroyed. The rest goes to the usable
    // static object.
    bool HandleMessage(const Tavik_Message* message) override;
    // Drawn only while enabled.
    void Render() override;
    // The type, then the usable static object's processing; the model is lit flat grey.
    void ProcessPickupCreateMessage(const KX_Msg_MP_Pickup_Create& data, float time);

    // Grants the pickup to a local player with an inventory and a HUD (see the source) and only then
    // sends the use; a refusal returns animation 104 and sends nothing.
    uint32_t Use(uint32_t userGuid) override;
    // False while disabled or inert; otherwise the usable object's test.
    bool CanUse(uint32_t userGuid) const override;
    bool ShouldRenderBlip() const override;
    uint32_t GetBlipColour() const override { return kBlipColour; }
    // The type's use prompt; the picked-up text. Null for micro mines and an inert pickup.
    const char16_t* GetUseMessage(uint32_t index) const override;
    const char16_t* GetOnUseMessage() const;
    // On the line from the pickup to a live user actor, at most 1.5 from the pickup, facing it.
    void GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) override;
    float GetUseOrientation(uint32_t userGuid) override;

    uint32_t GetPickupType() const { return m_uType; }
    // A type outside 0..11 came in the create message: nothing is offered or granted.
    bool IsInert() const { return m_uType >= kNumTypes; }

    // Where a user stands to use an object at objectPosition: on the line to the user, at most
    // kUseDistance from the object, facing it. False for 999 or a user that is no live client actor.
    static bool FindUsePlace(const Tavik_Vector_3& objectPosition, uint32_t userGuid, Tavik_Vector_3& position,
                             float& yaw);

private:
    // Plays the refusal and shows its text; the animation the player plays.
    static uint32_t Refuse(KX_HUD* hud, int32_t text);

    uint32_t m_uType = kHealthPackType;
};
