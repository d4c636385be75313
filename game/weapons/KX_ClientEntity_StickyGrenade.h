// A sticky grenade, client half: it follows the server like any grenade and takes the stick message
// (0x808A). Stuck to a client actor with a skeleton that has the bone, it rides that bone (and the ragdoll
// when the victim dies), draws nothing itself, answers no ray and ticks down its last four seconds. Loose
// it leaves its trail and hums; either way it glows with a small blue light.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/weapons/KX_ClientEntity_Grenade.h"

struct Tavik_Message;
class Tavik_AnimationAttachment;

class KX_ClientEntity_StickyGrenade : public KX_ClientEntity_Grenade {
public:
    static constexpr uint16_t kClassification = 0x802F;
    static constexpr uint32_t kTrailEffect = 0xD5BB4DBE;
    static constexpr uint32_t kStuckModel = 0x10ED0D4E;
    static constexpr float kLooseLife = 120.0f;
    static constexpr float kStuckLife = 4.0f;
    static constexpr uint32_t kFlightSound = 1401;

    // Takes the classification the message carries (0x802F when it carries none) and keeps its data.
    explicit KX_ClientEntity_StickyGrenade(const Tavik_Message& message);
    ~KX_ClientEntity_StickyGrenade() override;
    // The client twin of the message's source entity: from an update it starts moving; from a stick
    // message (for a grenade this machine has not met) it takes its model and sticks at once. Null
    // without a message or memory.
    static KX_ClientEntity_StickyGrenade* Create(const Tavik_Message* message);

    // 0x808A is taken (also when short or refused); the rest go to the client grenade.
    bool HandleMessage(const Tavik_Message* message) override;
    // Keeps the attachment on a living skeleton (or the ragdoll), the tick only while stuck, the light
    // and the flight hum.
    void Update() override;
    // Stuck, the victim's skeleton draws it.
    void Render() override;
    // Stuck, rays pass it by.
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    float GetMaxLifeTime() const override { return IsStuck() ? kStuckLife : kLooseLife; }
    uint32_t GetTrailEffectHashID() const override { return kTrailEffect; }
    Tavik_Vector_3 GetTrailEffectPosition() const override;
    // Sticks to the bone of the client actor the stick message names; nothing for anything else.
    void AttachToEntity(const Tavik_Message& message);
    // The stuck grenade's world position from its attachment; false (position untouched) without one.
    bool GetAttachmentPosition(Tavik_Vector_3& position) const;

    bool IsStuck() const { return m_pxStuckAttachment != nullptr; }
    uint32_t GetStuckTo() const { return m_uStuckTo; }
    int32_t GetBone() const { return m_iBone; }
    int GetCorona() const { return m_iCorona; }
    int32_t GetFlightSound() const { return m_iFlightSound; }

private:
    void KeepAttachment();
    void DropAttachment();
    void UpdateCorona();
    void UpdateFlightSound();

    Tavik_AnimationAttachment* m_pxStuckAttachment = nullptr;
    uint32_t m_uStuckTo = 999;
    int32_t m_iBone = -1;
    int m_iCorona = -1;
    int32_t m_iFlightSound = -1;
};
